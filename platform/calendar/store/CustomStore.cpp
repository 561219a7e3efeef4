/*
 * Keeps events and recurrence patterns by passing their reads and writes to a handler. Those calls
 * go through request, which needs a handler and an earlier open, and turns a refusal or a
 * std::exception into an error text. Events read back pass through complete, which attaches a
 * master's pattern and restores its first day's times; writeEvent does the reverse and gives the
 * master's row the span of its series. knownMasters_ links master events to pattern ids between
 * calls. Schedules and reminder data stay in this object and never reach the handler.
 */
#include "platform/calendar/store/CustomStore.h"

#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/model/Recurrence.h"
#include "platform/calendar/model/RecurrencePattern.h"
#include "platform/calendar/store/CustomStoreHandler.h"

#include <QSet>

#include <exception>

namespace cadrelle::calendar {

namespace {
const QString StateProperty = QStringLiteral("process_RecurrenceState");
const QString PatternProperty = QStringLiteral("process_RecurrencePatternID");
constexpr int MaxDays = 366;
// The end of a series without end, as far as the SQL servers' dates go.
const QDate LastDay(9999, 12, 31);

// The start of the pattern's first day, as the wall clock shows it (a time
// the spring change skips falls after the gap, as in the expansion).
QDateTime firstStart(const RecurrencePattern& p) {
    return wallClockTime(p.PatternStartDate, p.EventStartTime);
}

// Its end: the duration counted from the pattern's time, as the expansion
// counts it.
QDateTime firstEnd(const RecurrencePattern& p) {
    return wallClockAdd(QDateTime(p.PatternStartDate, p.EventStartTime, Qt::UTC),
                        std::max(0, p.EventDuration));
}

// The last day an occurrence of the pattern may start on: its end date, a
// day no count of occurrences can pass, or the last day for no end.
QDate lastPossibleDay(const RecurrencePattern& p) {
    const QDate start = p.PatternStartDate;
    if (p.PatternEndMethod == PatternEndByDate)
        return std::min(std::max(p.PatternEndDate, start), LastDay);
    if (p.PatternEndMethod != PatternEndAfterCount)
        return LastDay;
    // The extra period leaves room for a first occurrence later than the start day. Ten
    // occurrences every 2 weeks give (10 + 1) * 2 = 22 periods, so the bound is 154 days after the
    // start.
    const qint64 periods =
        (qint64(std::max(1, p.PatternEndAfterOccurrences)) + 1) * std::max(1, p.Options.interval);
    if (periods > 400000)
        return LastDay;
    QDate last;
    switch (p.Options.type) {
    case RecurrenceDaily:
        // Weekends make a series of work days last longer than one day per occurrence, so a week
        // is allowed for each: 5 occurrences at interval 1 give 6 periods, or 42 days.
        last = start.addDays(p.Options.everyWorkDay ? 7 * periods : periods);
        break;
    case RecurrenceWeekly:
        last = start.addDays(7 * periods);
        break;
    case RecurrenceMonthly:
    case RecurrenceMonthNth:
        last = start.addMonths(static_cast<int>(periods));
        break;
    default:
        last = start.addYears(static_cast<int>(std::min<qint64>(periods, 9999)));
        break;
    }
    return last.isValid() ? std::min(last, LastDay) : LastDay;
}

// Whether an exception lies inside the days its pattern alone reaches.
bool insidePattern(const CalendarEvent& exception, const RecurrencePattern& p) {
    // The whole days of the duration, plus one, are added to the last day, so the limit is a
    // midnight: 90 minutes add 0 + 1 days, 2880 minutes add 2 + 1.
    const QDateTime end(lastPossibleDay(p).addDays(p.EventDuration / 1440 + 1), QTime(0, 0));
    return exception.StartDateTime >= firstStart(p) && exception.EndDateTime <= end;
}

// The span a master's row is written with (see the header), with the
// exceptions of the pattern and the stored ones it lacks.
std::pair<QDateTime, QDateTime> seriesSpan(const CalendarEvent& master, const RecurrencePattern& p,
                                           const QList<CalendarEventPtr>& stored) {
    // From here on each step can only widen the span, so the row covers at least the master's own
    // times and the pattern's first start.
    QDateTime from = std::min(master.StartDateTime, firstStart(p));
    const QDate last = lastPossibleDay(p);
    QDateTime to = last == LastDay ? QDateTime(LastDay, QTime(0, 0))
                                   : wallClockAdd(QDateTime(last, p.EventStartTime),
                                                  std::max(0, p.EventDuration));
    to = std::max(to, master.EndDateTime);
    // An exception that stands in both lists with the same times changes nothing, as min and max
    // give the same result. Deleted ones do not stretch the row.
    for (const QList<CalendarEventPtr>* exceptions : {&p.exceptions(), &stored})
        for (const CalendarEventPtr& exception : *exceptions) {
            if (exception->RExceptionDeleted)
                continue;
            from = std::min(from, exception->StartDateTime);
            to = std::max(to, exception->EndDateTime);
        }
    return {from, to};
}

} // namespace

CustomStore::CustomStore(CustomStoreHandler* handler) : handler_(handler) {}

bool CustomStore::ready(QString* error) const {
    if (!handler_) {
        *error = QStringLiteral("No handler answers the requests of the custom calendar store");
        return false;
    }
    if (!open_) {
        *error = QStringLiteral("The calendar store is not open");
        return false;
    }
    return true;
}

// The text in what completes the message, as in "failed to read an appointment". Callbacks without
// a result return true from their lambda, so only an exception makes them fail; anything thrown
// that is not a std::exception passes on to the caller. error must not be null.
template <class F> bool CustomStore::request(const char* what, QString* error, F&& call) {
    if (!ready(error))
        return false;
    try {
        if (call())
            return true;
        *error = QStringLiteral("The custom calendar store failed to %1").arg(QLatin1String(what));
    } catch (const std::exception& failure) {
        *error = QStringLiteral("The custom calendar store failed to %1: %2")
                     .arg(QLatin1String(what), QString::fromUtf8(failure.what()));
    }
    return false;
}

bool CustomStore::open(QString* error) {
    if (!handler_) {
        *error = QStringLiteral("No handler answers the requests of the custom calendar store");
        return false;
    }
    open_ = true;
    return true;
}

// Each write has gone to the handler by the time its method returns, so there is nothing to flush
// and only readiness is tested.
bool CustomStore::save(QString* error) {
    return ready(error);
}

void CustomStore::close() {
    // Schedules, reminder states and takings outlast close; the master ids are dropped and learned
    // again from later reads and writes.
    open_ = false;
    knownMasters_.clear();
}

// Turns the stored state carried in custom properties into a master with
// its pattern: for the range [from, to) when given and the handler answers
// that, else whole.
bool CustomStore::complete(const CalendarEventPtr& event, QString* error, const QDateTime& from,
                           const QDateTime& to) {
    const QVariant state = event->customProperties.value(StateProperty);
    const QVariant patternId = event->customProperties.value(PatternProperty);
    // Both properties are taken out so that they do not remain among the event's own. Without a
    // state property the event keeps the RecurrenceState it came with, which readEvent makes use
    // of.
    event->customProperties.remove(StateProperty);
    event->customProperties.remove(PatternProperty);
    if (state.isValid())
        event->RecurrenceState = state.toInt();
    if (event->RecurrenceState != RecurrenceMaster)
        return true;
    const int id = patternId.isValid() ? patternId.toInt() : knownMasters_.value(event->EventID);
    RecurrencePatternPtr pattern;
    bool forRange = false;
    if (from.isValid() && !request("read a recurrence pattern", error, [&] {
            handler_->onReadPatternForRange(id, from, to, pattern, forRange);
            return true;
        }))
        return false;
    // When the range callback leaves forRange false, pattern is cleared first, so that nothing
    // left in it survives, and the whole pattern is read instead.
    if (!forRange && !request("read a recurrence pattern", error, [&] {
            pattern = nullptr;
            handler_->onReadPattern(id, pattern);
            return true;
        }))
        return false;
    if (forRange && pattern)
        pattern->holdExceptionsOf(from, to);
    // A master whose pattern is not found goes on as a plain event with the times of its row.
    if (!pattern) {
        event->RecurrenceState = RecurrenceNone;
        return true;
    }
    // The row spans the series; the master's own times are its first day's.
    if (pattern->PatternStartDate.isValid()) {
        event->StartDateTime = firstStart(*pattern);
        event->EndDateTime = firstEnd(*pattern);
    }
    event->attachPattern(pattern, true);
    pattern->setMasterEvent(event);
    knownMasters_.insert(event->EventID, pattern->RecurrencePatternID);
    return true;
}

bool CustomStore::readRange(const QDateTime& from, const QDateTime& to,
                            QList<CalendarEventPtr>& out, QString* error) {
    out.clear();
    const QDate first = from.date();
    // The end is exclusive: from 1 March 00:00 to 2 March 00:00 asks for 1 March alone. When both
    // are the same midnight, last falls before first, so no day is read and the result is empty.
    const QDate last = to.addSecs(-1).date();
    if (first.daysTo(last) >= MaxDays) {
        *error =
            QStringLiteral("The custom calendar store reads at most %1 days at once").arg(MaxDays);
        return false;
    }
    QSet<int> seen;
    for (QDate day = first; day <= last; day = day.addDays(1)) {
        QList<CalendarEventPtr> events;
        if (!request("read the appointments of a day", error, [&] {
                handler_->onRetrieveDayEvents(day, events);
                return true;
            }))
            return false;
        for (const CalendarEventPtr& event : events) {
            // An event that covers several days can come back for each of them; the first copy
            // counts.
            if (!event || seen.contains(event->EventID))
                continue;
            seen.insert(event->EventID);
            if (!complete(event, error, from, to))
                return false;
            // Masters stay in whatever their times, since complete may have just moved them to the
            // first day of the series, which can lie long before the range. Other events of a day
            // can still miss the hours asked for.
            if (event->RecurrenceState != RecurrenceMaster &&
                !overlapsRange(event->StartDateTime, event->EndDateTime, from, to))
                continue;
            out.append(event);
        }
    }
    return true;
}

bool CustomStore::readUpcoming(const QDateTime& from, int periodMinutes,
                               QList<CalendarEventPtr>& out, QString* error) {
    out.clear();
    QList<CalendarEventPtr> events;
    if (!request("read the upcoming reminders", error, [&] {
            handler_->onGetUpcomingEvents(from, periodMinutes, events);
            return true;
        }))
        return false;
    for (const CalendarEventPtr& event : events) {
        // An event whose pattern cannot be read is left out, and the others still come back.
        if (!event || !complete(event, error))
            continue;
        out.append(event);
    }
    return true;
}

bool CustomStore::readEvent(int id, CalendarEventPtr& out, QString* error) {
    out = nullptr;
    if (!request("read an appointment", error, [&] {
            handler_->onReadEvent(id, out);
            return true;
        }))
        return false;
    // A known master can come back without its state property; marking it here lets complete find
    // its pattern id through knownMasters_.
    if (out && knownMasters_.contains(id) && !out->customProperties.contains(StateProperty))
        out->RecurrenceState = RecurrenceMaster;
    return !out || complete(out, error);
}

// Writes a row, a new one when newId is given: a master's with the span of
// its series, an exception's widening its master's row when it lies
// outside it.
bool CustomStore::writeEvent(const CalendarEvent& event, int* newId, QString* error) {
    const RecurrencePatternPtr pattern = event.recurrencePattern();
    CalendarEventPtr handle = std::const_pointer_cast<CalendarEvent>(event.shared_from_this());
    if (event.RecurrenceState == RecurrenceMaster && pattern &&
        pattern->PatternStartDate.isValid()) {
        // A pattern read for a range lacks exceptions the row must still reach.
        RecurrencePatternPtr stored;
        if (!pattern->holdsAllExceptions() && !request("read a recurrence pattern", error, [&] {
                handler_->onReadPattern(pattern->RecurrencePatternID, stored);
                return true;
            }))
            return false;
        // The wide span goes into a copy, so the caller's master keeps the times of its first day.
        handle = event.clone();
        std::tie(handle->StartDateTime, handle->EndDateTime) =
            seriesSpan(event, *pattern, stored ? stored->exceptions() : QList<CalendarEventPtr>());
    }
    // The create callback may replace id, which reaches newId only after success, so a refused add
    // does not assign a new id to the caller's event.
    int id = event.EventID;
    if (!request(newId ? "add an appointment" : "change an appointment", error, [&] {
            bool result = false;
            if (newId)
                handler_->onCreateEvent(handle, id, result);
            else
                handler_->onUpdateEvent(handle, result);
            return result;
        }))
        return false;
    if (newId)
        *newId = id;
    // Recorded only once the handler has accepted the row. An event that is no longer a master
    // loses its entry, or readEvent would go on taking it for one.
    if (event.RecurrenceState == RecurrenceMaster && pattern)
        knownMasters_.insert(id, pattern->RecurrencePatternID);
    else
        knownMasters_.remove(id);
    // This has to follow the write of the exception: widenSeries reads the master and its pattern
    // again from the handler, and the new span can take in the exception only if it is stored by
    // then.
    if (event.RecurrenceState == RecurrenceException && pattern && !event.RExceptionDeleted &&
        !insidePattern(event, *pattern))
        return widenSeries(event, error);
    return true;
}

bool CustomStore::widenSeries(const CalendarEvent& exception, QString* error) {
    const RecurrencePatternPtr pattern = exception.recurrencePattern();
    CalendarEventPtr master;
    if (!pattern || !readEvent(pattern->MasterEventID, master, error))
        return false;
    if (!master || master->RecurrenceState != RecurrenceMaster)
        return true; // the series went meanwhile: nothing to widen
    // Writing the master back as read is enough, since writeEvent computes its span anew. A master
    // is no exception, so this does not lead to another widening.
    return writeEvent(*master, nullptr, error);
}

bool CustomStore::addEvent(CalendarEvent& event, QString* error) {
    return writeEvent(event, &event.EventID, error);
}

bool CustomStore::updateEvent(const CalendarEvent& event, QString* error) {
    return writeEvent(event, nullptr, error);
}

bool CustomStore::deleteEvent(const CalendarEvent& event, QString* error) {
    const CalendarEventPtr handle =
        std::const_pointer_cast<CalendarEvent>(event.shared_from_this());
    knownMasters_.remove(event.EventID);
    if (!request("delete an appointment", error, [&] {
            bool result = false;
            handler_->onDeleteEvent(handle, result);
            return result;
        }))
        return false;
    // The takings go only after the handler has deleted the event. erase returns the next
    // iterator, so the loop head advances nothing itself.
    for (auto it = takings_.begin(); it != takings_.end();)
        it = it.key().eventId == event.EventID ? takings_.erase(it) : std::next(it);
    return true;
}

bool CustomStore::addPattern(RecurrencePattern& pattern, QString* error) {
    const RecurrencePatternPtr handle = pattern.shared_from_this();
    int newId = 0;
    if (!request("add a recurrence pattern", error, [&] {
            bool result = false;
            handler_->onCreatePattern(handle, newId, result);
            return result;
        }))
        return false;
    // Set only after success, so a refused add leaves the pattern's id as it was.
    pattern.RecurrencePatternID = newId;
    return true;
}

bool CustomStore::updatePattern(const RecurrencePattern& pattern, QString* error) {
    const RecurrencePatternPtr handle =
        std::const_pointer_cast<RecurrencePattern>(pattern.shared_from_this());
    return request("change a recurrence pattern", error, [&] {
        bool result = false;
        handler_->onUpdatePattern(handle, result);
        return result;
    });
}

bool CustomStore::deletePattern(const RecurrencePattern& pattern, QString* error) {
    const RecurrencePatternPtr handle =
        std::const_pointer_cast<RecurrencePattern>(pattern.shared_from_this());
    return request("delete a recurrence pattern", error, [&] {
        bool result = false;
        handler_->onDeletePattern(handle, result);
        return result;
    });
}

// Answered from memory without asking ready, so it succeeds even with the store closed or no
// handler set.
bool CustomStore::readSchedules(Schedules& out, QString*) {
    out = schedules_;
    return true;
}

bool CustomStore::writeSchedules(const Schedules& schedules, QString*) {
    schedules_ = schedules;
    return true;
}

bool CustomStore::readReminderStates(const QList<ReminderKey>& keys,
                                     QHash<ReminderKey, ReminderState>& out, QString*) {
    out.clear();
    for (const ReminderKey& key : keys) {
        // A key without a stored state is simply absent from out, and that is no error.
        const auto found = reminders_.constFind(key);
        if (found != reminders_.cend())
            out.insert(key, *found);
    }
    return true;
}

bool CustomStore::writeReminderState(const ReminderKey& key, const ReminderState& state, QString*) {
    reminders_.insert(key, state);
    return true;
}

bool CustomStore::readReminderTaking(const ReminderKey& key, std::optional<ReminderTaking>& out,
                                     QString*) {
    const auto found = takings_.constFind(key);
    out = found == takings_.cend() ? std::nullopt : std::optional<ReminderTaking>(*found);
    return true;
}

bool CustomStore::writeReminderTaking(const ReminderKey& key,
                                      const std::optional<ReminderTaking>& taking, QString*) {
    // An empty taking removes the entry, so readReminderTaking gives nullopt for that key again.
    if (taking)
        takings_.insert(key, *taking);
    else
        takings_.remove(key);
    return true;
}

// With allOccurrences each state of the same event goes, whatever else its key holds; without it,
// only the state under the equal key.
bool CustomStore::clearReminderState(const ReminderKey& key, bool allOccurrences, QString*) {
    for (auto it = reminders_.begin(); it != reminders_.end();)
        it = it.key() == key || (allOccurrences && it.key().eventId == key.eventId)
                 ? reminders_.erase(it)
                 : std::next(it);
    return true;
}

} // namespace cadrelle::calendar
