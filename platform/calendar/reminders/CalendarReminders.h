#pragma once
// The reminders of a calendar: which reminders are due, snooze, dismiss and
// dismiss all, and the reminders notice.
//
// A reminder belongs to a single event with IsReminder set, to an
// exception with IsReminder set, or to an occurrence of a series whose
// master has IsReminder set. It falls due at start minus
// ReminderMinutesBeforeStart. Dismissed and snoozed-until state lives in
// the store (shared by the workstations): for a single event under its id,
// for an occurrence under the master's id and the occurrence's original
// start. Dismissing or snoozing writes only that state: no event changes
// and no changed notice is raised.
//
// Decisions: a check looks at events starting from LookBackDays (7) days
// before now up to the longest lead time (two weeks) after it, so a
// reminder nobody dismissed stays due for a week after its appointment.
// While monitoring is on, a timer checks every CheckIntervalMs; check() may
// also be called directly.
//
// Notice actions: 2 monitoring stopped, 3 reminders fell due, 4 snoozed,
// 5 dismissed, 6 all dismissed.

#include "platform/calendar/model/CalendarTypes.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

namespace cadrelle::calendar {

struct ReminderKey;

class CalendarDataProvider;
class CalendarReminders;

enum ReminderAction : int {
    ReminderMonitoringStopped = 2,
    ReminderFired = 3,
    ReminderSnoozed = 4,
    ReminderDismissed = 5,
    ReminderAllDismissed = 6,
};

class CalendarReminder {
  public:
    CalendarEventPtr event() const { return event_; }
    // The lead time in minutes (the event's ReminderMinutesBeforeStart).
    int minutesBeforeStart() const { return minutes_; }
    // When the reminder fell due (start minus the lead time).
    QDateTime dueTime() const { return due_; }
    // Snoozes / dismisses through the owning collection (see there). A
    // reminder kept from an earlier check acts on its own occurrence (the
    // entry of the current list for it, or, when none is listed, just its
    // stored state), never on another one.
    bool snooze(int minutes);
    bool dismiss();

  private:
    friend class CalendarReminders;
    CalendarReminders* owner_ = nullptr;
    CalendarEventPtr event_;
    int minutes_ = 0;
    QDateTime due_;
    int eventId_ = 0;
    double occurrence_ = 0;
};
using CalendarReminderPtr = std::shared_ptr<CalendarReminder>;

class CalendarReminders : public QObject {
    Q_OBJECT
  public:
    static constexpr int LookBackDays = 7;
    static constexpr int LookAheadMinutes = 20160;
    static constexpr int CheckIntervalMs = 30000;

    explicit CalendarReminders(CalendarDataProvider& provider, QObject* parent = nullptr);

    // Monitoring on checks at once and then periodically; off empties the
    // list and raises action 2.
    void setMonitoring(bool on);
    bool monitoring() const { return monitoring_; }

    // The clock of the periodic check and of the calls that take no time
    // (the wall clock by default; null goes back to it).
    void setClock(std::function<QDateTime()> clock);

    // Recomputes the due reminders as of `now` (the store's shared state
    // included). Raises action 3 once when a reminder is due that was not
    // in the list before. False (list unchanged) when the store cannot be
    // read. Does nothing while monitoring is off.
    bool check(const QDateTime& now);
    bool check(); // as of the clock

    int count() const { return static_cast<int>(due_.size()); }
    CalendarReminderPtr item(int index) const { return due_.value(index); }
    const QList<CalendarReminderPtr>& all() const { return due_; }

    // Snoozes a due reminder by `minutes` from now (at least 1): it leaves
    // the list until then; raises action 4.
    bool snooze(const CalendarReminderPtr& reminder, int minutes, const QDateTime& now);
    bool snooze(const CalendarReminderPtr& reminder, int minutes); // from the clock's now
    // Dismisses a due reminder for good; raises action 5.
    bool dismiss(const CalendarReminderPtr& reminder);
    // Dismisses every due reminder; raises action 6 once.
    bool dismissAll();

    // Several reminders in one write to the store: all of them, or none when
    // the store refuses one (the list stays as it was, no notice, and
    // lastError() says why). Each reminder acts on its own occurrence, as
    // CalendarReminder's own dismiss and snooze do, so reminders kept from
    // an earlier check (a batch's snapshot) are welcome. One notice after
    // the write: action 5 (dismiss) or 4 (snooze) with no reminder; an empty
    // list writes nothing and raises nothing.
    bool dismiss(const QList<CalendarReminderPtr>& reminders);
    bool snooze(const QList<CalendarReminderPtr>& reminders, int minutes); // from the clock's now
    QString lastError() const { return lastError_; }

  signals:
    void remindersNotice(int action, const CalendarReminderPtr& reminder);

  private:
    friend class CalendarReminder;
    bool actOnOwn(const CalendarReminder& reminder, bool dismissed, int minutes);
    bool writeState(const CalendarReminder& reminder, bool dismissed, const QDateTime& until);
    bool writeStates(const QList<CalendarReminderPtr>& reminders, bool dismissed,
                     const QDateTime& until);
    // The same state for every key, in one write.
    bool writeKeys(const QList<ReminderKey>& keys, bool dismissed, const QDateTime& until);
    void takeFromList(const QList<CalendarReminderPtr>& reminders);

    CalendarDataProvider& provider_;
    bool monitoring_ = false;
    QList<CalendarReminderPtr> due_;
    QTimer timer_;
    QString lastError_;
    std::function<QDateTime()> clock_ = [] { return QDateTime::currentDateTime(); };
};

} // namespace cadrelle::calendar
