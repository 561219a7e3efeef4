#include "platform/calendar/store/CustomStore.h"

#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/model/RecurrencePattern.h"
#include "platform/calendar/store/CustomStoreHandler.h"

#include <QSet>

#include <exception>

namespace cadrelle::calendar {

namespace {
const QString StateProperty = QStringLiteral("process_RecurrenceState");
const QString PatternProperty = QStringLiteral("process_RecurrencePatternID");
constexpr int MaxDays = 366;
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

bool CustomStore::save(QString* error) {
    return ready(error);
}

void CustomStore::close() {
    open_ = false;
    knownMasters_.clear();
}

// Turns the stored state carried in custom properties into a master with
// its pattern.
bool CustomStore::complete(const CalendarEventPtr& event, QString* error) {
    const QVariant state = event->customProperties.value(StateProperty);
    const QVariant patternId = event->customProperties.value(PatternProperty);
    event->customProperties.remove(StateProperty);
    event->customProperties.remove(PatternProperty);
    if (state.isValid())
        event->RecurrenceState = state.toInt();
    if (event->RecurrenceState != RecurrenceMaster)
        return true;
    const int id = patternId.isValid() ? patternId.toInt() : knownMasters_.value(event->EventID);
    RecurrencePatternPtr pattern;
    if (!request("read a recurrence pattern", error, [&] {
            handler_->onReadPattern(id, pattern);
            return true;
        }))
        return false;
    if (!pattern) {
        event->RecurrenceState = RecurrenceNone;
        return true;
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
            if (!event || seen.contains(event->EventID))
                continue;
            seen.insert(event->EventID);
            if (!complete(event, error))
                return false;
            out.append(event);
        }
    }
    for (auto it = knownMasters_.cbegin(); it != knownMasters_.cend(); ++it) {
        if (seen.contains(it.key()))
            continue;
        CalendarEventPtr master;
        if (!readEvent(it.key(), master, error))
            return false;
        if (master && master->RecurrenceState == RecurrenceMaster)
            out.append(master);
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
    if (out && knownMasters_.contains(id) && !out->customProperties.contains(StateProperty))
        out->RecurrenceState = RecurrenceMaster;
    return !out || complete(out, error);
}

bool CustomStore::addEvent(CalendarEvent& event, QString* error) {
    const CalendarEventPtr handle = event.shared_from_this();
    int newId = 0;
    if (!request("add an appointment", error, [&] {
            bool result = false;
            handler_->onCreateEvent(handle, newId, result);
            return result;
        }))
        return false;
    event.EventID = newId;
    if (event.RecurrenceState == RecurrenceMaster && event.recurrencePattern())
        knownMasters_.insert(newId, event.recurrencePattern()->RecurrencePatternID);
    return true;
}

bool CustomStore::updateEvent(const CalendarEvent& event, QString* error) {
    const CalendarEventPtr handle =
        std::const_pointer_cast<CalendarEvent>(event.shared_from_this());
    if (event.RecurrenceState == RecurrenceMaster && event.recurrencePattern())
        knownMasters_.insert(event.EventID, event.recurrencePattern()->RecurrencePatternID);
    else
        knownMasters_.remove(event.EventID);
    return request("change an appointment", error, [&] {
        bool result = false;
        handler_->onUpdateEvent(handle, result);
        return result;
    });
}

bool CustomStore::deleteEvent(const CalendarEvent& event, QString* error) {
    const CalendarEventPtr handle =
        std::const_pointer_cast<CalendarEvent>(event.shared_from_this());
    knownMasters_.remove(event.EventID);
    return request("delete an appointment", error, [&] {
        bool result = false;
        handler_->onDeleteEvent(handle, result);
        return result;
    });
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

bool CustomStore::readSchedules(Schedules& out, QString*) {
    out = schedules_;
    return true;
}

bool CustomStore::writeSchedules(const Schedules& schedules, QString*) {
    schedules_ = schedules;
    return true;
}

bool CustomStore::readReminderStates(QHash<ReminderKey, ReminderState>& out, QString*) {
    out = reminders_;
    return true;
}

bool CustomStore::writeReminderState(const ReminderKey& key, const ReminderState& state, QString*) {
    reminders_.insert(key, state);
    return true;
}

} // namespace cadrelle::calendar
