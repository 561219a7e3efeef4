/*
 * Keeps a view's second time scale in step with a zone. Setting a zone stores it with the view,
 * subscribes to changes of the shown days, and applies the offset, which each later change works
 * out anew from the stored zone.
 */
#include "platform/calendar/views/dialogs/SecondTimeScale.h"

#include "platform/calendar/timezones/SecondTimeZone.h"
#include "platform/calendar/views/CalendarView.h"

namespace cadrelle::calendar {

namespace {

constexpr const char* FollowingProperty = "cadrelleSecondScaleFollowsDays";

// Noon keeps clear of the night hours in which clocks usually change. Without a valid date, the
// present moment is used.
QDateTime offsetMoment(const CalendarView& view) {
    const QDate day = view.anchorDate();
    return day.isValid() ? QDateTime(day, QTime(12, 0)) : QDateTime::currentDateTime();
}

void applyOffset(CalendarView& view) {
    if (!secondTimeZone(&view))
        return; // an offset set without a zone is the caller's own
    view.setSecondTimeScale(view.secondTimeScaleShown(), view.secondTimeScaleCaption(),
                            secondTimeScaleOffset(view));
}

} // namespace

int secondTimeScaleOffset(const CalendarView& view) {
    const std::optional<TimeZoneInfo> zone = secondTimeZone(&view);
    if (!zone)
        return 0;
    const QDateTime moment = offsetMoment(view);
    return offsetBetweenZones(TimeZoneInfo::current(moment.date().year()), *zone, moment);
}

void setSecondTimeScaleZone(CalendarView& view, const std::optional<TimeZoneInfo>& zone) {
    setSecondTimeZone(&view, zone);
    // The property marks the connection as made, so setting a zone again does not add a second
    // one.
    if (!view.property(FollowingProperty).toBool()) {
        view.setProperty(FollowingProperty, true);
        // With the view as context object too, the connection ends with it and the captured
        // reference cannot outlive it.
        QObject::connect(&view, &CalendarView::shownDaysChanged, &view,
                         [&view] { applyOffset(view); });
    }
    applyOffset(view);
}

} // namespace cadrelle::calendar
