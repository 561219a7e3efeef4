#pragma once
// A recurrence pattern, handled through RecurrencePatternPtr (a shared
// handle kept current across re-reads, like events).
//
// EventStartTime is the time of day of every occurrence, EventDuration its
// length in minutes, PatternStartDate the first day of the series. The end
// is a date (method 0, that day included), a number of occurrences (1) or
// none (2). Exceptions belong to the pattern; the master is linked weakly
// (the master owns the pattern).
//
// A pattern read for a range holds only the exceptions that range needs
// (exceptionNeededFor, Recurrence.h): holdsAllExceptions() tells. What it
// lacks was then not read, never removed: only removeAllExceptions()
// removes the series' stored exceptions when the pattern is stored.

#include "platform/calendar/model/CalendarTypes.h"
#include "platform/calendar/model/CustomProperties.h"
#include "platform/calendar/model/RecurrenceOptions.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QTime>

namespace cadrelle::calendar {

class RecurrencePattern : public std::enable_shared_from_this<RecurrencePattern> {
  public:
    static RecurrencePatternPtr create(int id = 0);

    int RecurrencePatternID = 0; // given by the store
    int MasterEventID = 0;
    QTime EventStartTime = QTime(0, 0);
    int EventDuration = 30; // minutes
    QDate PatternStartDate;
    int PatternEndMethod = PatternNoEnd;
    QDate PatternEndDate;
    int PatternEndAfterOccurrences = 10;
    RecurrenceOptions Options;
    CustomProperties customProperties;

    // The master event, or null when the pattern is not (or no longer)
    // attached to one.
    CalendarEventPtr masterEvent() const { return master_.lock(); }
    void setMasterEvent(const CalendarEventPtr& master);
    // Holds a copied series' master for a detached copy (see
    // CalendarEvent::clone); null releases it.
    void keepMasterAlive(const CalendarEventPtr& master) { masterKeep_ = master; }

    // The exceptions held, in the order they were added.
    const QList<CalendarEventPtr>& exceptions() const { return exceptions_; }
    // Adds an exception (made one if it is not); an exception with the same
    // original start is replaced. An exception's original start must not
    // change while the pattern holds it.
    void addException(const CalendarEventPtr& exception);
    void removeException(const CalendarEventPtr& exception);
    // Removes every exception: the series has none, whatever was held.
    void removeAllExceptions();
    // The exception whose occurrence started at originalStart, or null.
    // Starts are compared as the wall clock shows them (date and time), so
    // either instance of a time the autumn change repeats names the one
    // occurrence at that time. A look-up in an index, whatever the count.
    CalendarEventPtr findException(const QDateTime& originalStart) const;

    // Whether the pattern holds every exception its series has (true but
    // for a pattern a store read for a range, see above); a copy says the
    // same as its original.
    bool holdsAllExceptions() const { return !exceptionsFrom_.isValid(); }
    // Marks the exceptions held as those a read of [from, to) needs, or as
    // every one.
    void holdExceptionsOf(const QDateTime& from, const QDateTime& to);
    void holdAllExceptions() { exceptionsFrom_ = exceptionsTo_ = QDateTime(); }
    // The range the exceptions held were read for (invalid when all are).
    QDateTime exceptionsFrom() const { return exceptionsFrom_; }
    QDateTime exceptionsTo() const { return exceptionsTo_; }
    // Whether a stored exception of the series is among those the pattern
    // was read with: it holds all, or the range they were read for needs it.
    bool takesIn(const CalendarEvent& stored) const;

    // Copies every field but the id, the master and the exceptions.
    void assignValues(const RecurrencePattern& other);
    // A copy of the fields and of every exception, linked to no master.
    RecurrencePatternPtr cloneDetached() const;

  private:
    // The exceptions by their original start on the wall clock.
    using WallClockKey = QPair<qint64, int>;
    static WallClockKey keyOf(const QDateTime& originalStart);

    std::weak_ptr<CalendarEvent> master_;
    QList<CalendarEventPtr> exceptions_;
    QHash<WallClockKey, CalendarEventPtr> byOriginalStart_;
    QDateTime exceptionsFrom_, exceptionsTo_;
    CalendarEventPtr masterKeep_;
};

} // namespace cadrelle::calendar
