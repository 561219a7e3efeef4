#pragma once
// The ten data requests of a "Provider=Custom;" store, answered by a handler
// (the SQL Server and MySQL stores), and one optional request that a
// handler may leave unanswered. The data provider raises them
// synchronously, one at a time, on the calling thread.
//
// Results: `result` starts false; a write counts as done only when the
// handler sets it true. A handler may also throw std::exception; the
// provider reports its text as the operation's failure. Reads hand back
// objects made with CalendarDataProvider::createEventWithId /
// createPatternWithId. An event read with the custom properties
// "process_RecurrenceState" and "process_RecurrencePatternID" is taken as a
// stored master (state 1) of that pattern; the provider removes the two
// properties after reading them.

#include "platform/calendar/model/CalendarTypes.h"

#include <QDate>
#include <QDateTime>
#include <QList>

namespace cadrelle::calendar {

// The reminders look at events that start at most this many days before the
// start of an upcoming request: a handler may leave out earlier ones.
constexpr int UpcomingLookBackDays = 7;

class CustomStoreHandler {
  public:
    virtual ~CustomStoreHandler() = default;

    // The plain events and masters of one day, appended to `events`.
    virtual void onRetrieveDayEvents(const QDate& day, QList<CalendarEventPtr>& events) = 0;
    virtual void onReadEvent(int eventId, CalendarEventPtr& event) = 0;
    // The pattern with its exceptions (RecurrencePattern::addException).
    virtual void onReadPattern(int patternId, RecurrencePatternPtr& pattern) = 0;
    // Optional: the pattern for a read of [from, to), with at least the
    // exceptions that range needs (exceptionNeededFor, Recurrence.h), so
    // that a read of a day does not take every exception of years of a
    // series. A handler that answers sets `answered` (and leaves `pattern`
    // null when there is no such pattern); one that leaves it false, as
    // this default does, is asked onReadPattern instead.
    virtual void onReadPatternForRange(int /*patternId*/, const QDateTime& /*from*/,
                                       const QDateTime& /*to*/, RecurrencePatternPtr& /*pattern*/,
                                       bool& /*answered*/) {}
    virtual void onCreateEvent(const CalendarEventPtr& event, int& newEventId, bool& result) = 0;
    virtual void onUpdateEvent(const CalendarEventPtr& event, bool& result) = 0;
    virtual void onDeleteEvent(const CalendarEventPtr& event, bool& result) = 0;
    virtual void onCreatePattern(const RecurrencePatternPtr& pattern, int& newPatternId,
                                 bool& result) = 0;
    virtual void onUpdatePattern(const RecurrencePatternPtr& pattern, bool& result) = 0;
    virtual void onDeletePattern(const RecurrencePatternPtr& pattern, bool& result) = 0;
    // Events whose reminders fall due by start + periodMinutes (the masters
    // of the series among them); those that start before start less
    // UpcomingLookBackDays may be left out.
    virtual void onGetUpcomingEvents(const QDateTime& start, int periodMinutes,
                                     QList<CalendarEventPtr>& events) = 0;
};

} // namespace cadrelle::calendar
