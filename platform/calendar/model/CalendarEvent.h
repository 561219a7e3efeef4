#pragma once
// A calendar event (appointment), handled through CalendarEventPtr, a shared
// handle: the data provider keeps one object per stored event and updates it
// in place when it re-reads the store, so a dialog or a pop-up menu that
// holds a handle keeps a valid, current object across refreshes.
//
// Members carry the names of the store columns. Times are wall-clock local
// times (QDateTime in local time); stores keep them as OLE dates.
//
// Recurrence: a master (RecurrenceState 1) owns its pattern; occurrences
// (2) are made by expansion and are never stored as such; an exception (3)
// is a changed or deleted occurrence stored with the start and end the
// occurrence had (RExceptionStartTimeOrig/EndTimeOrig).

#include "platform/calendar/model/CalendarTypes.h"
#include "platform/calendar/model/CustomIcons.h"
#include "platform/calendar/model/CustomProperties.h"

#include <QDateTime>
#include <QString>

namespace cadrelle::calendar {

class CalendarEvent : public std::enable_shared_from_this<CalendarEvent> {
  public:
    static CalendarEventPtr create(int id = 0);
    ~CalendarEvent();

    int EventID = 0; // given by the store when added; 0 before
    QString Subject;
    QString Location;
    QString Body;
    bool IsMeeting = false;
    bool IsPrivate = false;
    int LabelID = 0;
    int BusyStatus = 0;
    int ImportanceLevel = 1;
    QDateTime StartDateTime;
    QDateTime EndDateTime;
    bool IsAllDayEvent = false;
    bool IsReminder = false;
    int ReminderMinutesBeforeStart = 15;
    QString ReminderSoundFile; // kept in the column RemainderSoundFile
    int ScheduleID = 0;
    int RecurrenceState = RecurrenceNone;
    QDateTime CreationTime;         // set by the store when the event is added
    QDateTime LastModificationTime; // set by the store at every add and change
    QDateTime RExceptionStartTimeOrig;
    QDateTime RExceptionEndTimeOrig;
    bool RExceptionDeleted = false;
    CustomProperties customProperties;
    CustomIcons customIcons;

    // The pattern of a master, occurrence or exception; null for a plain
    // event (and for an exception not yet attached to a pattern).
    RecurrencePatternPtr recurrencePattern() const;

    // What names this appointment whatever its list position or its present
    // times (the views' selection, the reminders' state): its own id and no
    // occurrence for a plain event or a master; for an occurrence or an
    // exception, the id of its series' master and the start the occurrence
    // had in the series (RExceptionStartTimeOrig), which a move keeps.
    int identityEventId() const;
    QDateTime identityOccurrence() const;

    // A detached copy that the caller may change freely: same id and
    // values; a recurring event's copy comes with a copy of its series
    // (pattern, master and exceptions), so nothing reaches the original
    // until the copy is stored through the data provider.
    CalendarEventPtr clone() const;

    // Makes this plain event the master of a new series: a pattern with
    // default values (weekly on the start's weekday, every week, no end,
    // starting on the start's date at its time, lasting as long as the
    // event). Returns the pattern. A recurring event keeps its pattern.
    RecurrencePatternPtr createRecurrence();
    // Takes the series from a pattern: its fields are copied into this
    // master's pattern, and start and end become the first day's times.
    void updateRecurrence(const RecurrencePatternPtr& pattern);
    // Makes this master a plain event again (the pattern is dropped).
    void removeRecurrence();
    // Turns this event into a recurrence exception (RecurrenceState 3). An
    // occurrence keeps its series and its original start and end; any other
    // event keeps the original times it already carries.
    void makeAsRException();

    // Copies every value (not the pattern links) from another event; the
    // data provider refreshes its live objects with it.
    void assignValues(const CalendarEvent& other);

    // Used by RecurrencePattern and the data provider to link events.
    void attachPattern(const RecurrencePatternPtr& pattern, bool owning);

  private:
    RecurrencePatternPtr strongPattern_;           // masters and occurrences
    std::weak_ptr<RecurrencePattern> weakPattern_; // exceptions inside their pattern
    bool holdsDetachedSeries_ = false;             // a clone that keeps its copied master alive
};

} // namespace cadrelle::calendar
