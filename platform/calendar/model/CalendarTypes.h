#pragma once
// Shared handles and small enumerations of the calendar model.

#include <QDateTime>

#include <memory>

namespace cadrelle::calendar {

class CalendarEvent;
class RecurrencePattern;
using CalendarEventPtr = std::shared_ptr<CalendarEvent>;
using RecurrencePatternPtr = std::shared_ptr<RecurrencePattern>;

// RecurrenceState of an event.
enum RecurrenceStateValue : int {
    RecurrenceNone = 0,
    RecurrenceMaster = 1,
    RecurrenceOccurrence = 2,
    RecurrenceException = 3,
};

// PatternEndMethod of a pattern.
enum PatternEndMethodValue : int {
    PatternEndByDate = 0,
    PatternEndAfterCount = 1,
    PatternNoEnd = 2,
};

// Whether two date-times show the same date and time on the wall clock
// (whatever instance of a repeated autumn hour each one is).
inline bool sameWallClock(const QDateTime& a, const QDateTime& b) {
    return a.date() == b.date() && a.time() == b.time();
}

} // namespace cadrelle::calendar
