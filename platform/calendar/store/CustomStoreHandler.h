#pragma once
// The ten data requests of a "Provider=Custom;" store, answered by a handler
// (the SQL Server and MySQL stores). The data provider raises them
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
