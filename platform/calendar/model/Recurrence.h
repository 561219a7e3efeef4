#pragma once
// Recurrence expansion: plain functions, no store, no widget.
//
// Rules:
// - daily: every `interval` days from PatternStartDate, or, with "every
//   work day", each day whose bit is in the work-week mask;
// - weekly: the days of the day mask in every `interval`-th week, weeks
//   counted from the week (starting on firstDayOfWeek) that holds
//   PatternStartDate;
// - monthly on a day: day 29-31 of a shorter month falls on its last day;
// - n-th weekday kind (types 4 and 6): the ordinal-th day of the month whose
//   bit is in the day mask, ordinal 5 = the last such day;
// - yearly on a date: 29 February falls on 28 February in common years;
// - no occurrence before PatternStartDate; end by date includes that day;
//   "after N" counts every generated occurrence, exceptions (changed or
//   deleted) included;
// - invalid values (see RecurrenceOptions::isValid, an end method other
//   than 0-2, an invalid start or end date, a count below 1) give nothing.
// Every loop is bounded by the requested range and a hard cap, never by the
// pattern alone.
//
// Occurrence times are wall-clock: EventStartTime on each date, and the end
// EventDuration minutes later on the wall clock, so a series keeps its time
// across daylight-saving changes; a start or end that the spring change
// skips falls on the first valid time after the gap.

#include "platform/calendar/model/CalendarTypes.h"

#include <QDate>
#include <QDateTime>
#include <QList>

#include <utility>

namespace cadrelle::calendar {

// The calendar's week as the series see it: the days of "every work day",
// and the day that starts the weeks an every-N-weeks series counts.
struct ExpansionSettings {
    int workWeekMask = 62;  // day-mask bits of the work week (Monday to Friday)
    int firstDayOfWeek = 2; // Sunday = 1 ... Saturday = 7; Monday by default
    bool operator==(const ExpansionSettings&) const = default;
};

// Hard cap on the dates one call returns or walks through.
constexpr int MaxExpansionSteps = 4'000'000;

// The days of the month of `year`/`month` whose bit is in dayMask: the
// ordinal-th (1-4) or, for 5, the last; invalid date when there is none.
QDate nthDayOfMonth(int year, int month, int ordinal, int dayMask);

// The dates of the pattern's occurrences between from and to (both
// included), in order.
QList<QDate> occurrenceDates(const RecurrencePattern& pattern, const QDate& from, const QDate& to,
                             const ExpansionSettings& settings = {});

// The local date-time that shows `time` on `date`: a time that the spring
// change of daylight saving skips (02:00 to 03:00 in France) becomes the
// first time after the gap (03:00), never an invalid date-time; a time the
// autumn change repeats is always the same one of its two instances.
QDateTime wallClockTime(const QDate& date, const QTime& time);

// Wall-clock end of an occurrence: start plus `minutes` on the wall clock
// (a result in the spring gap as wallClockTime says).
QDateTime wallClockAdd(const QDateTime& start, qint64 minutes);

// The series of a master as shown in [from, to): new occurrence events
// (RecurrenceState 2, the master's values, RExceptionStartTimeOrig/EndTimeOrig
// set to their own times, linked to the pattern) for dates without an
// exception, then the pattern's non-deleted exceptions that overlap the
// range. An event overlaps when it starts before `to` and ends after
// `from` (a zero-length one when it starts in the range).
QList<CalendarEventPtr> expandSeries(const CalendarEventPtr& master, const QDateTime& from,
                                     const QDateTime& to, const ExpansionSettings& settings = {});

// Whether [start, end) overlaps [from, to) as above.
bool overlapsRange(const QDateTime& start, const QDateTime& end, const QDateTime& from,
                   const QDateTime& to);

// Which exceptions of a series a read of [from, to) needs to show it: those
// whose original start is on the days the expansion walks through (they
// replace or remove an occurrence there), from firstDay's start to before
// endDay's start: from the first day an occurrence of the series' duration
// can reach into the range from, to the range's last day, a day more on
// each side; and, not deleted, those that overlap [from, to) themselves
// (moved there from elsewhere). A store's read of a range gives at least
// these with each series it gives. Every store takes its bounds from here
// (an SQL read binds firstDay and endDay as dates, and the range as for
// plain appointments).
struct NeededExceptions {
    QDate firstDay;
    QDate endDay;
    QDateTime from;
    QDateTime to;
    // Whether the read needs this exception of the series.
    bool contains(const CalendarEvent& exception) const;
};
// For a series whose occurrences last durationMinutes (negative counts as
// 0); a read of several series at once passes the longest duration.
NeededExceptions neededExceptions(qint64 durationMinutes, const QDateTime& from,
                                  const QDateTime& to);
NeededExceptions neededExceptions(const RecurrencePattern& pattern, const QDateTime& from,
                                  const QDateTime& to);

// The days, first and last included, of neededExceptions' original starts.
std::pair<QDate, QDate> exceptionDays(const RecurrencePattern& pattern, const QDateTime& from,
                                      const QDateTime& to);
// neededExceptions(pattern, from, to).contains(exception).
bool exceptionNeededFor(const CalendarEvent& exception, const RecurrencePattern& pattern,
                        const QDateTime& from, const QDateTime& to);

} // namespace cadrelle::calendar
