/*
 * Holds one series' pattern and its exceptions, in two structures kept in step: a list in the
 * order of adding and a hash by original start for look-ups. Adding, removing and clearing change
 * both. A pair of range bounds records whether the exceptions are all of the series' or only those
 * of a read range, and copies carry these bounds along.
 */
#include "platform/calendar/model/RecurrencePattern.h"

#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/model/Recurrence.h"

#include <limits>

namespace cadrelle::calendar {

RecurrencePatternPtr RecurrencePattern::create(int id) {
    auto pattern = std::make_shared<RecurrencePattern>();
    pattern->RecurrencePatternID = id;
    return pattern;
}

// A null master clears the link but leaves MasterEventID, so a detached pattern still names its
// series.
void RecurrencePattern::setMasterEvent(const CalendarEventPtr& master) {
    master_ = master;
    if (master)
        MasterEventID = master->EventID;
}

// Date and time of day as the wall clock shows them (sameWallClock): an
// invalid date or time has a key of its own.
RecurrencePattern::WallClockKey RecurrencePattern::keyOf(const QDateTime& originalStart) {
    const QDate date = originalStart.date();
    const QTime time = originalStart.time();
    return {date.isValid() ? date.toJulianDay() : std::numeric_limits<qint64>::min(),
            time.isValid() ? time.msecsSinceStartOfDay() : -1};
}

void RecurrencePattern::addException(const CalendarEventPtr& exception) {
    if (!exception)
        return;
    // Done before the key is taken, so that the key comes from the original start the event has as
    // an exception.
    if (exception->RecurrenceState != RecurrenceException)
        exception->makeAsRException();
    const WallClockKey key = keyOf(exception->RExceptionStartTimeOrig);
    const auto same = byOriginalStart_.find(key);
    if (same != byOriginalStart_.end()) {
        // The replacement takes the old exception's position in the list, so the order of adding
        // stays.
        const qsizetype at = exceptions_.indexOf(*same);
        if (at >= 0)
            exceptions_[at] = exception;
        else
            exceptions_.append(exception);
        *same = exception;
    } else {
        exceptions_.append(exception);
        byOriginalStart_.insert(key, exception);
    }
    // shared_from_this() needs the pattern to be owned by a shared pointer already, as create()
    // arranges.
    exception->attachPattern(shared_from_this(), false);
}

void RecurrencePattern::removeException(const CalendarEventPtr& exception) {
    if (!exception || !exceptions_.removeAll(exception))
        return;
    // Searches the index by event and not by key, so the entry goes even if the original start no
    // longer matches the key it was filed under.
    for (auto it = byOriginalStart_.begin(); it != byOriginalStart_.end();)
        it = *it == exception ? byOriginalStart_.erase(it) : std::next(it);
}

void RecurrencePattern::removeAllExceptions() {
    exceptions_.clear();
    byOriginalStart_.clear();
    // Clears the range as well: an empty list then means that the series has no exceptions, not
    // that some were left unread.
    holdAllExceptions();
}

void RecurrencePattern::holdExceptionsOf(const QDateTime& from, const QDateTime& to) {
    exceptionsFrom_ = from;
    exceptionsTo_ = to;
}

bool RecurrencePattern::takesIn(const CalendarEvent& stored) const {
    return holdsAllExceptions() ||
           exceptionNeededFor(stored, *this, exceptionsFrom_, exceptionsTo_);
}

CalendarEventPtr RecurrencePattern::findException(const QDateTime& originalStart) const {
    return byOriginalStart_.value(keyOf(originalStart));
}

void RecurrencePattern::assignValues(const RecurrencePattern& other) {
    MasterEventID = other.MasterEventID;
    EventStartTime = other.EventStartTime;
    EventDuration = other.EventDuration;
    PatternStartDate = other.PatternStartDate;
    PatternEndMethod = other.PatternEndMethod;
    PatternEndDate = other.PatternEndDate;
    PatternEndAfterOccurrences = other.PatternEndAfterOccurrences;
    Options = other.Options;
    customProperties = other.customProperties;
}

RecurrencePatternPtr RecurrencePattern::cloneDetached() const {
    auto copy = create(RecurrencePatternID);
    copy->assignValues(*this);
    // Each exception is copied into a new event, and addException files it in the copy's own index
    // and ties it to the copy, so the two patterns share no exception.
    for (const CalendarEventPtr& exception : exceptions_) {
        auto exceptionCopy = CalendarEvent::create();
        exceptionCopy->assignValues(*exception);
        copy->addException(exceptionCopy);
    }
    copy->exceptionsFrom_ = exceptionsFrom_;
    copy->exceptionsTo_ = exceptionsTo_;
    return copy;
}

} // namespace cadrelle::calendar
