#include "platform/calendar/model/RecurrencePattern.h"

#include "platform/calendar/model/CalendarEvent.h"

namespace cadrelle::calendar {

RecurrencePatternPtr RecurrencePattern::create(int id) {
    auto pattern = std::make_shared<RecurrencePattern>();
    pattern->RecurrencePatternID = id;
    return pattern;
}

void RecurrencePattern::setMasterEvent(const CalendarEventPtr& master) {
    master_ = master;
    if (master)
        MasterEventID = master->EventID;
}

void RecurrencePattern::addException(const CalendarEventPtr& exception) {
    if (!exception)
        return;
    if (exception->RecurrenceState != RecurrenceException)
        exception->makeAsRException();
    for (int i = 0; i < exceptions_.size(); ++i) {
        const CalendarEventPtr& existing = exceptions_[i];
        if (existing == exception ||
            sameWallClock(existing->RExceptionStartTimeOrig, exception->RExceptionStartTimeOrig)) {
            exceptions_[i] = exception;
            exception->attachPattern(shared_from_this(), false);
            return;
        }
    }
    exceptions_.append(exception);
    exception->attachPattern(shared_from_this(), false);
}

void RecurrencePattern::removeException(const CalendarEventPtr& exception) {
    exceptions_.removeAll(exception);
}

void RecurrencePattern::removeAllExceptions() {
    exceptions_.clear();
}

CalendarEventPtr RecurrencePattern::findException(const QDateTime& originalStart) const {
    for (const CalendarEventPtr& exception : exceptions_)
        if (sameWallClock(exception->RExceptionStartTimeOrig, originalStart))
            return exception;
    return nullptr;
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
    for (const CalendarEventPtr& exception : exceptions_) {
        auto exceptionCopy = CalendarEvent::create();
        exceptionCopy->assignValues(*exception);
        copy->addException(exceptionCopy);
    }
    return copy;
}

} // namespace cadrelle::calendar
