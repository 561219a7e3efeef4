/*
 * Moves display values both ways between a CalendarDisplay and the calendar's active view. Reading
 * copies the view's range, hours and options into the struct. Applying goes the other way,
 * skipping or bounding values out of range, and finishes by announcing the options to the view.
 * Always-show bits build up over successive applies, so removing one takes clearAlwaysShow()
 * first.
 */
#include "settings/CalendarSettings.h"

#include "platform/calendar/views/CalendarControl.h"

#include <algorithm>

namespace cadrelle::settings {

CalendarDisplay readCalendarDisplay(const calendar::CalendarControl& calendar) {
    const calendar::CalendarView& view = *calendar.activeView();
    const calendar::CalendarOptions& o = view.options;
    CalendarDisplay d;
    d.workWeekMask = view.viewRange().workWeekMask;
    d.firstDayOfWeek = view.viewRange().firstDayOfWeek;
    d.timeScale = view.timeScaleMinutes();
    d.workDayStart = view.workDayStart();
    d.workDayEnd = view.workDayEnd();
    d.weekShowTimeAsClock = o.weekShowTimeAsClock;
    d.weekShowEndTime = o.weekShowEndTime;
    d.monthShowTimeAsClock = o.monthShowTimeAsClock;
    d.monthShowEndTime = o.monthShowEndTime;
    d.monthCompressWeekendDays = o.monthCompressWeekendDays;
    d.monthWeeks = view.viewRange().monthWeeks;
    d.alwaysShow = o.alwaysShowTimes;
    d.addNewTooltip = o.enableAddNewTooltip;
    d.addNewTooltipText = o.addNewTooltipText;
    return d;
}

void applyCalendarDisplay(const CalendarDisplay& d, calendar::CalendarControl& calendar,
                          const std::function<void(int)>& setToolTipsMode) {
    calendar::CalendarView& view = *calendar.activeView();
    // Taken before the range and hours are set, so that the same view type can be put back
    // afterwards whatever those setters do to it.
    const calendar::ViewType kept = calendar.viewType();

    calendar::ViewRange range = view.viewRange();
    // The mask has no "keep" value: 0 is applied as it stands. Monday to Friday is 2 + 4 + 8 + 16
    // + 32 = 62.
    range.workWeekMask = d.workWeekMask;
    if (d.firstDayOfWeek >= 1 && d.firstDayOfWeek <= 7)
        range.firstDayOfWeek = d.firstDayOfWeek;
    // Out-of-range counts are bounded rather than skipped: 1 becomes 2 and 9 becomes 6.
    range.monthWeeks = std::clamp(d.monthWeeks, 2, 6);
    if (d.timeScale > 0)
        view.setTimeScaleMinutes(d.timeScale);

    calendar::CalendarOptions& o = view.options;
    o.weekShowTimeAsClock = d.weekShowTimeAsClock;
    o.weekShowEndTime = d.weekShowEndTime;
    o.monthShowTimeAsClock = d.monthShowTimeAsClock;
    o.monthShowEndTime = d.monthShowEndTime;
    o.monthCompressWeekendDays = d.monthCompressWeekendDays;
    view.setViewRange(range);
    view.setWorkDayHours(d.workDayStart.value_or(view.workDayStart()),
                         d.workDayEnd.value_or(view.workDayEnd()));
    // Bits are only added: one set before stays until the set is cleared.
    for (int bit : {calendar::AlwaysShowWeekStart, calendar::AlwaysShowWeekEnd,
                    calendar::AlwaysShowMonthStart, calendar::AlwaysShowMonthEnd})
        if (d.alwaysShow & bit)
            o.alwaysShowTimes |= bit;
    calendar.setViewType(kept);
    // The function may be empty, and calling an empty std::function would throw.
    if (d.toolTipsMode >= 0 && setToolTipsMode)
        setToolTipsMode(d.toolTipsMode);
    o.enableAddNewTooltip = d.addNewTooltip;
    o.addNewTooltipText = d.addNewTooltipText;
    // The options above are written straight into the view's member, so this call has to follow
    // the last of them.
    view.optionsChanged();
}

void clearAlwaysShow(calendar::CalendarControl& calendar) {
    calendar.activeView()->options.alwaysShowTimes = 0;
    calendar.activeView()->optionsChanged();
}

} // namespace cadrelle::settings
