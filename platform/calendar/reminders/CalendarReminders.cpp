/*
 * Works out which reminders are due and carries out snoozing, dismissing and taking them against
 * the shared store. A check gathers upcoming events, keeps those whose lead time has been reached,
 * drops the ones stored as dismissed or still snoozed, and replaces the due list in one step.
 * Actions write to the store first and change the list and raise a notice only once the write
 * succeeded. Each reminder carries the stored state it was read with, which snoozes and ordinary
 * dismissals give back to the store as the state they expect.
 */
#include "platform/calendar/reminders/CalendarReminders.h"

#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/model/RecurrencePattern.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/calendar/store/StoreBackend.h"

#include <QCoreApplication>
#include <QSet>
#include <QSysInfo>
#include <QUuid>

#include <algorithm>

namespace cadrelle::calendar {

// The owner is held as a plain pointer, so the collection must outlive any reminder used this way.
bool CalendarReminder::snooze(int minutes) {
    return owner_ && owner_->actOnOwn(*this, false, minutes);
}

bool CalendarReminder::dismiss() {
    return owner_ && owner_->actOnOwn(*this, true, 0);
}

// The random part keeps two collections in one process apart, as well as a later process that gets
// the same id.
CalendarReminders::CalendarReminders(CalendarDataProvider& provider, QObject* parent)
    : QObject(parent), provider_(provider),
      workstation_(QSysInfo::machineHostName() + QLatin1Char('/') +
                   QString::number(QCoreApplication::applicationPid()) + QLatin1Char('/') +
                   QUuid::createUuid().toString(QUuid::WithoutBraces)) {
    timer_.setInterval(CheckIntervalMs);
    connect(&timer_, &QTimer::timeout, this, [this] { check(); });
}

void CalendarReminders::setClock(std::function<QDateTime()> clock) {
    clock_ = clock ? std::move(clock) : [] { return QDateTime::currentDateTime(); };
}

bool CalendarReminders::check() {
    return check(clock_());
}

// The flag is set before check(), which does nothing while monitoring is off. On stopping, the
// list is emptied before the notice, so listeners already find it empty. Setting the same value
// again has no effect.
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
    return check(now, Notice::WhenFresh);
}

bool CalendarReminders::reread() {
    return check(clock_(), Notice::WhenChanged);
}

// The work behind every check. The new list is built on the side, and due_ is replaced only after
// both the events and their states were read, so a failed read leaves the old list standing.
bool CalendarReminders::check(const QDateTime& now, Notice notice) {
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
        // An occurrence follows its master's flag; its own counts only when the pattern or the
        // master cannot be reached.
        if (event->RecurrenceState == RecurrenceOccurrence) {
            const RecurrencePatternPtr pattern = event->recurrencePattern();
            const CalendarEventPtr master = pattern ? pattern->masterEvent() : nullptr;
            wanted = master ? master->IsReminder : event->IsReminder;
        }
        // The master stands for the whole series; its occurrences bring their own reminders.
        if (!wanted || event->RecurrenceState == RecurrenceMaster)
            continue;
        // A start of 10:00 with a lead of 15 minutes falls due at 09:45, and a check at exactly
        // 09:45 already includes it.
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
    // What the list showed until now, so that new reminders can be told from those whose stored
    // state changed.
    QHash<QPair<int, double>, std::optional<ReminderState>> statesBefore;
    for (const CalendarReminderPtr& reminder : due_)
        statesBefore.insert({reminder->eventId_, reminder->occurrence_}, reminder->stored_);
    QList<CalendarReminderPtr> due;
    bool fresh = false;
    // Changed otherwise: a reminder left, or its stored state is not the one
    // read before (another workstation acted on it).
    bool changed = false;
    for (const Candidate& candidate : fallen) {
        const ReminderKey& key = candidate.key;
        const auto found = states.constFind(key);
        const ReminderState state = found != states.cend() ? *found : ReminderState{};
        // A snooze ends at its very minute and second: one until 10:05:00 is due again in a check
        // at 10:05:00.
        if (state.dismissed || (state.snoozedUntil.isValid() && state.snoozedUntil > now))
            continue;
        auto reminder = std::make_shared<CalendarReminder>();
        reminder->owner_ = this;
        reminder->event_ = candidate.event;
        reminder->minutes_ = candidate.event->ReminderMinutesBeforeStart;
        reminder->due_ = candidate.dueAt;
        reminder->eventId_ = key.eventId;
        reminder->occurrence_ = key.occurrence;
        // Stays empty when nothing is stored, which is itself the state a later write will expect.
        if (found != states.cend())
            reminder->stored_ = *found;
        const auto was = statesBefore.constFind({key.eventId, key.occurrence});
        // A snoozed reminder has left the list, so when its snooze runs out it counts as new here
        // and is announced again.
        if (was == statesBefore.cend())
            fresh = true;
        else if (*was != reminder->stored_)
            changed = true;
        due.append(reminder);
    }
    std::sort(due.begin(), due.end(),
              [](const auto& a, const auto& b) { return a->due_ < b->due_; });
    // This matters only when nothing is fresh. Every reminder found was then listed before, so a
    // different size means that some have left.
    changed = changed || due.size() != due_.size();
    due_ = due;
    // New reminders take precedence over the other notices. The one passed along is the earliest
    // due in the whole list, not necessarily a new one.
    if (fresh)
        emit remindersNotice(ReminderFired, due_.isEmpty() ? nullptr : due_.first());
    else if ((changed && notice == Notice::WhenChanged) || notice == Notice::Always)
        emit remindersNotice(ReminderDismissed, nullptr);
    return true;
}

namespace {

// Now plus the minutes (at least 1), to the whole second.
QDateTime snoozedUntil(const QDateTime& now, int minutes) {
    // Snoozing by 0 minutes at 10:00:20.700 counts as 1 minute and gives 10:01:20.
    const QDateTime until = now.addSecs(qint64(std::max(1, minutes)) * 60);
    return QDateTime(until.date(),
                     QTime(until.time().hour(), until.time().minute(), until.time().second()));
}

// The pointers are borrowed: the list given must stay alive while they are used. Null entries are
// left out.
QList<const CalendarReminder*> pointers(const QList<CalendarReminderPtr>& reminders) {
    QList<const CalendarReminder*> list;
    for (const CalendarReminderPtr& reminder : reminders) {
        if (reminder)
            list.append(reminder.get());
    }
    return list;
}

} // namespace

bool CalendarReminders::snooze(const CalendarReminderPtr& reminder, int minutes) {
    return snooze(reminder, minutes, clock_());
}

// Accepts only an object that is in the current list, compared by pointer. One kept from an
// earlier check is refused here without a new error text; its own snooze() goes by occurrence
// instead.
bool CalendarReminders::snooze(const CalendarReminderPtr& reminder, int minutes,
                               const QDateTime& now) {
    if (!reminder || !due_.contains(reminder))
        return false;
    if (!writeStates({reminder.get()}, false, snoozedUntil(now, minutes)))
        return false;
    // The list changes only after the store has accepted the state, so a failed write leaves the
    // reminder due.
    due_.removeAll(reminder);
    emit remindersNotice(ReminderSnoozed, reminder);
    return true;
}

bool CalendarReminders::dismiss(const CalendarReminderPtr& reminder) {
    if (!reminder || !due_.contains(reminder))
        return false;
    if (!writeStates({reminder.get()}, true, {}))
        return false;
    due_.removeAll(reminder);
    emit remindersNotice(ReminderDismissed, reminder);
    return true;
}

bool CalendarReminders::actOnOwn(const CalendarReminder& reminder, bool dismissed, int minutes) {
    // Written against the state read with this object (what its holder
    // showed), also when the list was read again since.
    if (!writeStates({&reminder}, dismissed,
                     dismissed ? QDateTime() : snoozedUntil(clock_(), minutes)))
        return false;
    // The entry of the current list for the same occurrence, if any, leaves
    // the list; no longer listed (dismissed or snoozed meanwhile here), the
    // list does not change.
    const auto same =
        std::find_if(due_.begin(), due_.end(), [&reminder](const CalendarReminderPtr& r) {
            return r->eventId_ == reminder.eventId_ && r->occurrence_ == reminder.occurrence_;
        });
    if (same == due_.end())
        return true;
    // The handle is copied before the erase, because the notice still needs the entry. It may be a
    // newer object than the reminder acted on.
    const CalendarReminderPtr listed = *same;
    due_.erase(same);
    emit remindersNotice(dismissed ? ReminderDismissed : ReminderSnoozed, listed);
    return true;
}

bool CalendarReminders::writeStates(const QList<const CalendarReminder*>& reminders, bool dismissed,
                                    const QDateTime& until) {
    // Reset first, so that the flag speaks of this write and not of an earlier one.
    changedElsewhere_ = false;
    if (reminders.isEmpty())
        return true;
    StoreBackend* store = provider_.backend();
    if (!store) {
        lastError_ = QStringLiteral("The calendar store is not open");
        return false;
    }
    ReminderState state;
    state.dismissed = dismissed;
    state.snoozedUntil = until;
    QList<ReminderStateWrite> writes;
    // Each write pairs the new state with the stored state this reminder was read with, which the
    // store compares before changing anything.
    for (const CalendarReminder* reminder : reminders)
        writes.append({{reminder->eventId_, reminder->occurrence_}, reminder->stored_, state});
    bool changed = false;
    QString error;
    if (!store->writeReminderStatesIf(writes, &changed, &error)) {
        lastError_ = error;
        return false;
    }
    if (changed) {
        changedElsewhere_ = true;
        lastError_ = reminders.size() == 1
                         ? QStringLiteral("il a été rejeté ou repoussé sur un autre poste depuis "
                                          "l'affichage de la liste. La liste a été relue.")
                         : QStringLiteral("un rappel a été rejeté ou repoussé sur un autre poste "
                                          "depuis l'affichage de la liste. La liste a été relue.");
        // The check may set lastError_ itself if its read fails, so the reason for the refusal is
        // kept and put back afterwards.
        const QString why = lastError_;
        // Always asks for a notice even if the new list looks the same, so that windows redraw;
        // while monitoring is off the check does nothing.
        check(clock_(), Notice::Always);
        lastError_ = why;
        return false;
    }
    provider_.noteOwnWrite();
    return true;
}

// Removes the entries of the same occurrences as the reminders given.
void CalendarReminders::takeFromList(const QList<CalendarReminderPtr>& reminders) {
    // Matches by event id and occurrence rather than by pointer, since a check made meanwhile puts
    // new objects in the list for the same occurrences.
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
    // A single write covers the whole list, so on failure none of the reminders leaves it and no
    // notice of dismissal follows.
    if (!writeStates(pointers(reminders), true, {}))
        return false;
    takeFromList(reminders);
    emit remindersNotice(ReminderDismissed, nullptr);
    return true;
}

bool CalendarReminders::snooze(const QList<CalendarReminderPtr>& reminders, int minutes) {
    if (reminders.isEmpty())
        return true;
    if (!writeStates(pointers(reminders), false, snoozedUntil(clock_(), minutes)))
        return false;
    takeFromList(reminders);
    emit remindersNotice(ReminderSnoozed, nullptr);
    return true;
}

bool CalendarReminders::dismissAll() {
    // A copy, because writeStates may replace due_ while its borrowed pointers are in use. With
    // nothing due, nothing is written but the notice is still raised.
    const QList<CalendarReminderPtr> all = due_;
    if (!writeStates(pointers(all), true, {}))
        return false;
    takeFromList(all);
    emit remindersNotice(ReminderAllDismissed, nullptr);
    return true;
}

// The return value tells only whether the store could do its work; whether this workstation got
// the reminder is in the outcome. The due list is not touched.
bool CalendarReminders::take(const CalendarReminderPtr& reminder, ReminderTakeOutcome* outcome) {
    StoreBackend* store = provider_.backend();
    if (!reminder || !store) {
        lastError_ = QStringLiteral("The calendar store is not open");
        return false;
    }
    // The clock is read once, so that the taking's start and end agree: taken at 12:00:00 with 300
    // seconds, it lapses at 12:05:00. It lasts at least one second.
    const QDateTime now = clock_();
    QString error;
    if (!store->takeReminder({reminder->eventId_, reminder->occurrence_}, workstation_, now,
                             now.addSecs(std::max(1, takingSeconds_)), outcome, &error)) {
        lastError_ = error;
        return false;
    }
    provider_.noteOwnWrite();
    return true;
}

bool CalendarReminders::release(const QList<CalendarReminderPtr>& reminders) {
    StoreBackend* store = provider_.backend();
    if (!store) {
        lastError_ = QStringLiteral("The calendar store is not open");
        return false;
    }
    QList<ReminderKey> keys;
    for (const CalendarReminder* reminder : pointers(reminders))
        keys.append({reminder->eventId_, reminder->occurrence_});
    QString error;
    // The workstation's name goes along with the keys, so that the store can tell this
    // collection's takings from those of others.
    if (!store->releaseReminders(keys, workstation_, &error)) {
        lastError_ = error;
        return false;
    }
    provider_.noteOwnWrite();
    return true;
}

// Sends no expected state, unlike dismiss(): the message has already gone out, so a snooze stored
// meanwhile elsewhere must not bring the reminder back. Hence there is no refusal for a change
// elsewhere and no reading again of the list.
bool CalendarReminders::dismissSent(const QList<CalendarReminderPtr>& reminders) {
    if (reminders.isEmpty())
        return true;
    StoreBackend* store = provider_.backend();
    if (!store) {
        lastError_ = QStringLiteral("The calendar store is not open");
        return false;
    }
    QList<std::pair<ReminderKey, ReminderState>> states;
    for (const CalendarReminderPtr& reminder : reminders) {
        if (reminder)
            states.append({{reminder->eventId_, reminder->occurrence_}, {true, {}}});
    }
    QString error;
    if (!store->writeReminderStates(states, &error)) {
        lastError_ = error;
        return false;
    }
    provider_.noteOwnWrite();
    // Runs after the write, so a store failure leaves the reminders in the list.
    takeFromList(reminders);
    emit remindersNotice(ReminderDismissed, nullptr);
    return true;
}

} // namespace cadrelle::calendar
