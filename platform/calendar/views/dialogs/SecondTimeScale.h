#pragma once
// The second time scale of a day view set from a zone object: the zone is
// kept with the view, and the scale's offset is the difference between the
// machine's zone and that zone on the day the view shows (at noon). The
// offset is worked out again whenever the shown days change, so a scale set
// in winter reads right on a summer day.

#include "platform/calendar/timezones/TimeZoneInfo.h"

#include <optional>

namespace cadrelle::calendar {

class CalendarView;

// Offset in minutes of the view's second scale for its stored zone on its
// shown day; 0 without a stored zone.
int secondTimeScaleOffset(const CalendarView& view);

// Keeps `zone` (none: clears it) as the zone of the view's second scale and
// applies the offset at once and at every later change of the shown days.
// The scale's shown flag and caption stay as they are.
void setSecondTimeScaleZone(CalendarView& view, const std::optional<TimeZoneInfo>& zone);

} // namespace cadrelle::calendar
