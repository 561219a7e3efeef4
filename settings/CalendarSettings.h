#pragma once
// The display values of the calendar that the "Calendrier" tab of the
// settings dialog shows and applies: work week and first day, the day
// view's time scale, working-day start and end, the week and month view
// switches, the month view's weeks, the always-show set, the add-tooltip
// and the tooltip mode. None of them is stored: they last until the
// program closes.
//
// readCalendarDisplay() takes them from the live calendar;
// applyCalendarDisplay() is the dialog's ApplySettings on them, which the
// web client runs on its own calendar too.

#include <QString>
#include <QTime>

#include <functional>
#include <optional>

namespace cadrelle::calendar {
class CalendarControl;
}

namespace cadrelle::settings {

// The ten time scales of the lists, in order.
inline constexpr int kTimeScales[10] = {5, 6, 10, 15, 20, 30, 45, 60, 90, 120};

struct CalendarDisplay {
    int workWeekMask = 0;              // Sunday 1 ... Saturday 64
    int firstDayOfWeek = 0;            // 1 Sunday ... 7 Saturday; 0: keep the calendar's
    int timeScale = 0;                 // minutes; 0: keep the calendar's
    std::optional<QTime> workDayStart; // none: keep the calendar's
    std::optional<QTime> workDayEnd;
    bool weekShowTimeAsClock = false;
    bool weekShowEndTime = false;
    bool monthShowTimeAsClock = false;
    bool monthShowEndTime = false;
    bool monthCompressWeekendDays = false;
    int monthWeeks = 6; // 2..6
    // The always-show bits (1 month start, 2 month end, 4 week start, 8
    // week end): read, the calendar's set; applied, the bits added.
    int alwaysShow = 0;
    int toolTipsMode = -1; // 0, 1, 2; -1: keep
    bool addNewTooltip = true;
    QString addNewTooltipText;
};

// The calendar's values (toolTipsMode left at -1: it is the main window's).
CalendarDisplay readCalendarDisplay(const calendar::CalendarControl& calendar);

// ApplySettings: remembers the view type; sets the work week (emptied,
// then the days given), the first day (when given), the time scale (when
// given), the five view switches, the month view's weeks, the working-day
// start and end (each when given); adds the always-show bits given,
// never removes one (only clearAlwaysShow() does); sets the view type
// back; hands the tooltip mode (when given) to setToolTipsMode; sets the
// add-tooltip switch and text.
void applyCalendarDisplay(const CalendarDisplay& d, calendar::CalendarControl& calendar,
                          const std::function<void(int)>& setToolTipsMode);

// "Remise à zéro des anciennes options": the always-show set becomes 0.
void clearAlwaysShow(calendar::CalendarControl& calendar);

} // namespace cadrelle::settings
