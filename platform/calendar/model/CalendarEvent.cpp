/*
 * Keeps an event's values apart from its links to a recurrence pattern, and manages who keeps whom
 * alive. An event holds its pattern either strongly or through a weak pointer, and
 * recurrencePattern() hides the difference. Cloning copies the values and then builds a separate
 * series around the copy, while createRecurrence(), updateRecurrence() and removeRecurrence() turn
 * an event into a master and back. Events must be owned by a shared pointer, as create() arranges,
 * because createRecurrence() calls shared_from_this().
 */
#include "platform/calendar/model/CalendarEvent.h"

#include "platform/calendar/model/RecurrencePattern.h"
#include "platform/text/VbValues.h"

namespace cadrelle::calendar {

CalendarEventPtr CalendarEvent::create(int id) {
    auto event = std::make_shared<CalendarEvent>();
    event->EventID = id;
    return event;
}

// A cloned occurrence or exception has a pattern that holds the copied master, which in turn holds
// the pattern. Releasing the master here breaks that cycle; otherwise neither would be freed.
CalendarEvent::~CalendarEvent() {
    if (holdsDetachedSeries_ && strongPattern_)
        strongPattern_->keepMasterAlive(nullptr);
}

RecurrencePatternPtr CalendarEvent::recurrencePattern() const {
    if (strongPattern_)
        return strongPattern_;
    return weakPattern_.lock();
}

int CalendarEvent::identityEventId() const {
    if (RecurrenceState != RecurrenceOccurrence && RecurrenceState != RecurrenceException)
        return EventID;
    const RecurrencePatternPtr pattern = recurrencePattern();
    // An exception with id 12 in the series of master 7 answers 7. With no pattern, or a master
    // not yet stored (id 0), its own id has to serve.
    return pattern && pattern->MasterEventID != 0 ? pattern->MasterEventID : EventID;
}

QDateTime CalendarEvent::identityOccurrence() const {
    return RecurrenceState == RecurrenceOccurrence || RecurrenceState == RecurrenceException
               ? RExceptionStartTimeOrig
               : QDateTime();
}

void CalendarEvent::attachPattern(const RecurrencePatternPtr& pattern, bool owning) {
    // A copy moved onto another series (an exception added to a live
    // pattern) lets go of the detached series it kept alive.
    if (holdsDetachedSeries_ && strongPattern_ && strongPattern_ != pattern) {
        strongPattern_->keepMasterAlive(nullptr);
        holdsDetachedSeries_ = false;
    }
    // A non-owning link leaves only the weak pointer, so an exception held by its pattern does not
    // keep that pattern alive in return.
    strongPattern_ = owning ? pattern : nullptr;
    weakPattern_ = pattern;
}

// Both clone() and in-place refreshes rely on this list: a field added to the class must be added
// here too, or it is lost in both.
void CalendarEvent::assignValues(const CalendarEvent& other) {
    EventID = other.EventID;
    Subject = other.Subject;
    Location = other.Location;
    Body = other.Body;
    IsMeeting = other.IsMeeting;
    IsPrivate = other.IsPrivate;
    LabelID = other.LabelID;
    BusyStatus = other.BusyStatus;
    ImportanceLevel = other.ImportanceLevel;
    StartDateTime = other.StartDateTime;
    EndDateTime = other.EndDateTime;
    IsAllDayEvent = other.IsAllDayEvent;
    IsReminder = other.IsReminder;
    ReminderMinutesBeforeStart = other.ReminderMinutesBeforeStart;
    ReminderSoundFile = other.ReminderSoundFile;
    ScheduleID = other.ScheduleID;
    RecurrenceState = other.RecurrenceState;
    CreationTime = other.CreationTime;
    LastModificationTime = other.LastModificationTime;
    RExceptionStartTimeOrig = other.RExceptionStartTimeOrig;
    RExceptionEndTimeOrig = other.RExceptionEndTimeOrig;
    RExceptionDeleted = other.RExceptionDeleted;
    customProperties = other.customProperties;
    customIcons = other.customIcons;
}

CalendarEventPtr CalendarEvent::clone() const {
    auto copy = create();
    copy->assignValues(*this);
    const RecurrencePatternPtr pattern = recurrencePattern();
    if (!pattern || RecurrenceState == RecurrenceNone)
        return copy;
    RecurrencePatternPtr patternCopy = pattern->cloneDetached();
    // A copied master needs no keepMasterAlive(): the caller holds the copy, and the copy owns its
    // pattern.
    if (RecurrenceState == RecurrenceMaster) {
        copy->attachPattern(patternCopy, true);
        patternCopy->setMasterEvent(copy);
        return copy;
    }
    if (const CalendarEventPtr master = pattern->masterEvent()) {
        auto masterCopy = create();
        masterCopy->assignValues(*master);
        masterCopy->attachPattern(patternCopy, true);
        patternCopy->setMasterEvent(masterCopy);
        // Nothing else holds the copied master: the copy keeps it alive for
        // as long as the copy lives (released in the destructor).
        patternCopy->keepMasterAlive(masterCopy);
        // Set before attachPattern() below, which leaves it alone because the copy has no strong
        // pattern yet.
        copy->holdsDetachedSeries_ = true;
    }
    // The copied series has its own entry for this exception. It is taken out, found by original
    // start, so that the clone alone stands for that occurrence.
    if (RecurrenceState == RecurrenceException)
        patternCopy->removeException(patternCopy->findException(RExceptionStartTimeOrig));
    copy->attachPattern(patternCopy, true);
    return copy;
}

RecurrencePatternPtr CalendarEvent::createRecurrence() {
    if (RecurrenceState != RecurrenceNone && recurrencePattern())
        return recurrencePattern();
    auto pattern = RecurrencePattern::create();
    pattern->EventStartTime = StartDateTime.time();
    // Whole minutes, regardless of which end comes first: 9:00 to 10:30 is 5400 seconds, so 90. An
    // invalid start or end gives 30.
    const qint64 minutes = StartDateTime.isValid() && EndDateTime.isValid()
                               ? qAbs(StartDateTime.secsTo(EndDateTime)) / 60
                               : 30;
    pattern->EventDuration = static_cast<int>(minutes);
    pattern->PatternStartDate = StartDateTime.date();
    pattern->Options.type = RecurrenceWeekly;
    pattern->Options.interval = 1;
    // One bit per weekday, counted from Sunday = 1 as in VB: Wednesday is 4 and gives 1 << 3 = 8.
    // Without a valid start the mask is 2, Monday.
    pattern->Options.dayMask =
        StartDateTime.isValid() ? 1 << (text::vbWeekday(StartDateTime.date()) - 1) : 2;
    pattern->Options.dayOfMonth = StartDateTime.isValid() ? StartDateTime.date().day() : 1;
    pattern->Options.month = StartDateTime.isValid() ? StartDateTime.date().month() : 1;
    pattern->MasterEventID = EventID;
    RecurrenceState = RecurrenceMaster;
    attachPattern(pattern, true);
    pattern->setMasterEvent(shared_from_this());
    return pattern;
}

void CalendarEvent::updateRecurrence(const RecurrencePatternPtr& pattern) {
    if (!pattern)
        return;
    RecurrencePatternPtr own = recurrencePattern();
    if (RecurrenceState != RecurrenceMaster || !own)
        own = createRecurrence();
    // A caller may have edited this event's own pattern and passed it back; then there is nothing
    // to copy, but the times below still follow it.
    if (own != pattern)
        own->assignValues(*pattern);
    // Set again after the copy, so the series names this event whichever pattern the values came
    // from.
    own->MasterEventID = EventID;
    if (own->PatternStartDate.isValid()) {
        StartDateTime = QDateTime(own->PatternStartDate, own->EventStartTime);
        // A 9:00 start with duration 90 ends at 10:30. Widening to 64 bits first keeps the
        // multiplication from overflowing.
        EndDateTime = StartDateTime.addSecs(qint64(own->EventDuration) * 60);
    }
}

void CalendarEvent::removeRecurrence() {
    // Only a master clears the pattern's link back to it, and does so before letting go of the
    // pattern. An occurrence or exception just detaches itself, leaving the master link in place.
    if (RecurrenceState == RecurrenceMaster) {
        if (const RecurrencePatternPtr pattern = recurrencePattern())
            pattern->setMasterEvent(nullptr);
    }
    attachPattern(nullptr, false);
    RecurrenceState = RecurrenceNone;
}

void CalendarEvent::makeAsRException() {
    // Original times are recorded only when absent, so a repeated call keeps them. For an
    // occurrence without them, call this before changing its start or end, or the changed times
    // are taken as the original ones.
    if (RecurrenceState == RecurrenceOccurrence && !RExceptionStartTimeOrig.isValid()) {
        RExceptionStartTimeOrig = StartDateTime;
        RExceptionEndTimeOrig = EndDateTime;
    }
    RecurrenceState = RecurrenceException;
}

} // namespace cadrelle::calendar
