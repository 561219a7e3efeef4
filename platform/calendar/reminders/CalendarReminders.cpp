#include "platform/calendar/reminders/CalendarReminders.h"

#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/model/RecurrencePattern.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/calendar/store/StoreBackend.h"

#include <QSet>

#include <algorithm>

namespace cadrelle::calendar {

bool CalendarReminder::snooze(int minutes) {
    return owner_ && owner_->actOnOwn(*this, false, minutes);
}

bool CalendarReminder::dismiss() {
    return owner_ && owner_->actOnOwn(*this, true, 0);
}

CalendarReminders::CalendarReminders(CalendarDataProvider& provider, QObject* parent)
    : QObject(parent), provider_(provider) {
    timer_.setInterval(CheckIntervalMs);
    connect(&timer_, &QTimer::timeout, this, [this] { check(); });
}

void CalendarReminders::setClock(std::function<QDateTime()> clock) {
    clock_ = clock ? std::move(clock) : [] { return QDateTime::currentDateTime(); };
}

bool CalendarReminders::check() {
    return check(clock_());
}

void CalendarReminders::setMonitoring(bool on) {
    if (on == monitoring_)
        return;
    monitoring_ = on;
    if (on) {
        timer_.start();
        check();
        return;
    }
    timer_.stop();
    due_.clear();
    emit remindersNotice(ReminderMonitoringStopped, nullptr);
}

bool CalendarReminders::check(const QDateTime& now) {
    if (!monitoring_)
        return true;
    QList<CalendarEventPtr> candidates;
    if (!provider_.upcomingEvents(now, LookAheadMinutes, LookBackDays, candidates)) {
        lastError_ = provider_.lastError();
        return false;
    }
    // The reminders that have fallen due by now, before their stored state:
    // only their keys are looked up (the state table holds every reminder
    // the practice ever dismissed).
    struct Candidate {
        CalendarEventPtr event;
        QDateTime dueAt;
        ReminderKey key;
    };
    QList<Candidate> fallen;
    QList<ReminderKey> keys;
    for (const CalendarEventPtr& event : candidates) {
        bool wanted = event->IsReminder;
        if (event->RecurrenceState == RecurrenceOccurrence) {
            const RecurrencePatternPtr pattern = event->recurrencePattern();
            const CalendarEventPtr master = pattern ? pattern->masterEvent() : nullptr;
            wanted = master ? master->IsReminder : event->IsReminder;
        }
        if (!wanted || event->RecurrenceState == RecurrenceMaster)
            continue;
        const QDateTime dueAt =
            event->StartDateTime.addSecs(-qint64(event->ReminderMinutesBeforeStart) * 60);
        if (dueAt > now)
            continue;
        fallen.append({event, dueAt, reminderKeyOf(*event)});
        keys.append(fallen.last().key);
    }
    QHash<ReminderKey, ReminderState> states;
    QString error;
    if (!provider_.backend() || !provider_.backend()->readReminderStates(keys, states, &error)) {
        lastError_ = error.isEmpty() ? provider_.lastError() : error;
        return false;
    }
    QSet<QPair<int, double>> before;
    for (const CalendarReminderPtr& reminder : due_)
        before.insert({reminder->eventId_, reminder->occurrence_});
    QList<CalendarReminderPtr> due;
    bool fresh = false;
    for (const Candidate& candidate : fallen) {
        const ReminderKey& key = candidate.key;
        const ReminderState state = states.value(key);
        if (state.dismissed || (state.snoozedUntil.isValid() && state.snoozedUntil > now))
            continue;
        auto reminder = std::make_shared<CalendarReminder>();
        reminder->owner_ = this;
        reminder->event_ = candidate.event;
        reminder->minutes_ = candidate.event->ReminderMinutesBeforeStart;
        reminder->due_ = candidate.dueAt;
        reminder->eventId_ = key.eventId;
        reminder->occurrence_ = key.occurrence;
        fresh = fresh || !before.contains({key.eventId, key.occurrence});
        due.append(reminder);
    }
    std::sort(due.begin(), due.end(),
              [](const auto& a, const auto& b) { return a->due_ < b->due_; });
    due_ = due;
    if (fresh)
        emit remindersNotice(ReminderFired, due_.isEmpty() ? nullptr : due_.first());
    return true;
}

bool CalendarReminders::writeState(const CalendarReminder& reminder, bool dismissed,
                                   const QDateTime& until) {
    return writeKeys({{reminder.eventId_, reminder.occurrence_}}, dismissed, until);
}

namespace {

// Now plus the minutes (at least 1), to the whole second.
QDateTime snoozedUntil(const QDateTime& now, int minutes) {
    const QDateTime until = now.addSecs(qint64(std::max(1, minutes)) * 60);
    return QDateTime(until.date(),
                     QTime(until.time().hour(), until.time().minute(), until.time().second()));
}

} // namespace

bool CalendarReminders::snooze(const CalendarReminderPtr& reminder, int minutes) {
    return snooze(reminder, minutes, clock_());
}

bool CalendarReminders::snooze(const CalendarReminderPtr& reminder, int minutes,
                               const QDateTime& now) {
    if (!reminder || !due_.contains(reminder))
        return false;
    if (!writeState(*reminder, false, snoozedUntil(now, minutes)))
        return false;
    due_.removeAll(reminder);
    emit remindersNotice(ReminderSnoozed, reminder);
    return true;
}

bool CalendarReminders::dismiss(const CalendarReminderPtr& reminder) {
    if (!reminder || !due_.contains(reminder))
        return false;
    if (!writeState(*reminder, true, {}))
        return false;
    due_.removeAll(reminder);
    emit remindersNotice(ReminderDismissed, reminder);
    return true;
}

bool CalendarReminders::actOnOwn(const CalendarReminder& reminder, bool dismissed, int minutes) {
    // The entry of the current list for the same occurrence: this object
    // itself, or its successor when the list was read again since.
    const auto same =
        std::find_if(due_.begin(), due_.end(), [&reminder](const CalendarReminderPtr& r) {
            return r->eventId_ == reminder.eventId_ && r->occurrence_ == reminder.occurrence_;
        });
    if (same != due_.end())
        return dismissed ? dismiss(*same) : snooze(*same, minutes);
    // No longer listed (dismissed or snoozed meanwhile, here or elsewhere):
    // its state is written all the same; the list does not change.
    return writeState(reminder, dismissed,
                      dismissed ? QDateTime() : snoozedUntil(clock_(), minutes));
}

bool CalendarReminders::writeStates(const QList<CalendarReminderPtr>& reminders, bool dismissed,
                                    const QDateTime& until) {
    QList<ReminderKey> keys;
    for (const CalendarReminderPtr& reminder : reminders) {
        if (reminder)
            keys.append({reminder->eventId_, reminder->occurrence_});
    }
    return keys.isEmpty() || writeKeys(keys, dismissed, until);
}

bool CalendarReminders::writeKeys(const QList<ReminderKey>& keys, bool dismissed,
                                  const QDateTime& until) {
    StoreBackend* store = provider_.backend();
    if (!store) {
        lastError_ = QStringLiteral("The calendar store is not open");
        return false;
    }
    ReminderState state;
    state.dismissed = dismissed;
    state.snoozedUntil = until;
    QList<std::pair<ReminderKey, ReminderState>> states;
    for (const ReminderKey& key : keys)
        states.append({key, state});
    QString error;
    if (!store->writeReminderStates(states, &error)) {
        lastError_ = error;
        return false;
    }
    provider_.noteOwnWrite();
    return true;
}

// Removes the entries of the same occurrences as the reminders given.
void CalendarReminders::takeFromList(const QList<CalendarReminderPtr>& reminders) {
    QSet<QPair<int, double>> keys;
    for (const CalendarReminderPtr& reminder : reminders) {
        if (reminder)
            keys.insert({reminder->eventId_, reminder->occurrence_});
    }
    due_.removeIf([&keys](const CalendarReminderPtr& r) {
        return keys.contains({r->eventId_, r->occurrence_});
    });
}

bool CalendarReminders::dismiss(const QList<CalendarReminderPtr>& reminders) {
    if (reminders.isEmpty())
        return true;
    if (!writeStates(reminders, true, {}))
        return false;
    takeFromList(reminders);
    emit remindersNotice(ReminderDismissed, nullptr);
    return true;
}

bool CalendarReminders::snooze(const QList<CalendarReminderPtr>& reminders, int minutes) {
    if (reminders.isEmpty())
        return true;
    if (!writeStates(reminders, false, snoozedUntil(clock_(), minutes)))
        return false;
    takeFromList(reminders);
    emit remindersNotice(ReminderSnoozed, nullptr);
    return true;
}

bool CalendarReminders::dismissAll() {
    const QList<CalendarReminderPtr> all = due_;
    if (!writeStates(all, true, {}))
        return false;
    takeFromList(all);
    emit remindersNotice(ReminderAllDismissed, nullptr);
    return true;
}

} // namespace cadrelle::calendar
