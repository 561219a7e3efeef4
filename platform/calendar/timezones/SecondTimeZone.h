#pragma once
// The zone of a calendar's second time scale, kept with the calendar widget
// itself (as a dynamic property of the object), so that every time-zone
// dialog, made afresh at each opening, finds the zone chosen before, with
// the daylight adjustment the user left on or off.

#include "platform/calendar/timezones/TimeZoneInfo.h"

#include <optional>

class QObject;

namespace cadrelle::calendar {

// The zone set on this calendar; none when never set (or a null object).
std::optional<TimeZoneInfo> secondTimeZone(const QObject* calendar);
// Sets (or with none, clears) the zone of this calendar's second scale.
void setSecondTimeZone(QObject* calendar, const std::optional<TimeZoneInfo>& zone);

} // namespace cadrelle::calendar
