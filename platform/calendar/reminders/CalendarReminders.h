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
// Several workstations act on the same states. A snooze or a dismissal is
// written only while the stored state of its reminder is still the one
// read with it (what the list showed): when another workstation dismissed
// or snoozed it since, nothing is written, the list is read again (with a
// notice) and the call fails with a French text saying so; a reminder
// already dismissed is dismissed again without a word. The mail and SMS
// batch takes each reminder (take()) just before its mail or SMS goes, so
// that two workstations never send the same one; a taking lapses after
// takingSeconds(), so a workstation killed while sending leaves the
// reminder due again.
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
#include "platform/calendar/store/StoreBackend.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace cadrelle::calendar {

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
    // The stored state read with it (none: nothing stored).
    std::optional<ReminderState> stored_;
};
using CalendarReminderPtr = std::shared_ptr<CalendarReminder>;

class CalendarReminders : public QObject {
    Q_OBJECT
  public:
    static constexpr int LookBackDays = 7;
    static constexpr int LookAheadMinutes = 20160;
    static constexpr int CheckIntervalMs = 30000;
    static constexpr int DefaultTakingSeconds = 300;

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
    // The same as of the clock, for the windows that show the list (when
    // shown, at the calendar's refresh): when no reminder came but the list
    // changed otherwise (another workstation dismissed or snoozed one),
    // raises action 5 with no reminder, so that they show what is stored.
    bool reread();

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
    // lastError() says why) or another workstation changed one since it
    // was read (the list is read again, see the head of this file). Each
    // reminder acts on its own occurrence, as CalendarReminder's own
    // dismiss and snooze do, so reminders kept from an earlier check (a
    // batch's snapshot) are welcome. One notice after the write: action 5
    // (dismiss) or 4 (snooze) with no reminder; an empty list writes
    // nothing and raises nothing.
    bool dismiss(const QList<CalendarReminderPtr>& reminders);
    bool snooze(const QList<CalendarReminderPtr>& reminders, int minutes); // from the clock's now
    QString lastError() const { return lastError_; }
    // Whether the last snooze or dismissal failed because another
    // workstation changed a reminder's state first (the list was read
    // again).
    bool lastChangedElsewhere() const { return changedElsewhere_; }

    // The batch's hold on a reminder it is about to send: taken in the
    // store, as of the clock, only while it is still due and no other
    // workstation holds it (see ReminderTakeOutcome); false when the store
    // cannot be written (lastError()).
    bool take(const CalendarReminderPtr& reminder, ReminderTakeOutcome* outcome);
    // Lets go of this workstation's takings of the reminders (a reminder
    // that was not sent is at once due for any workstation).
    bool release(const QList<CalendarReminderPtr>& reminders);
    // Dismisses reminders this workstation sent, whatever was stored
    // meanwhile (a reminder that went out is never due again); one notice
    // (action 5) as dismiss() of a list. Their takings are kept until
    // release().
    bool dismissSent(const QList<CalendarReminderPtr>& reminders);
    // How long a taking lasts.
    void setTakingSeconds(int seconds) { takingSeconds_ = seconds; }
    int takingSeconds() const { return takingSeconds_; }

  signals:
    void remindersNotice(int action, const CalendarReminderPtr& reminder);

  private:
    friend class CalendarReminder;
    bool actOnOwn(const CalendarReminder& reminder, bool dismissed, int minutes);
    // The same state for every reminder, in one write made only while each
    // stored state is still the one read with it; on a change elsewhere the
    // list is read again.
    bool writeStates(const QList<const CalendarReminder*>& reminders, bool dismissed,
                     const QDateTime& until);
    enum class Notice { WhenFresh, WhenChanged, Always };
    bool check(const QDateTime& now, Notice notice);
    void takeFromList(const QList<CalendarReminderPtr>& reminders);

    CalendarDataProvider& provider_;
    bool monitoring_ = false;
    QList<CalendarReminderPtr> due_;
    QTimer timer_;
    QString lastError_;
    bool changedElsewhere_ = false;
    int takingSeconds_ = DefaultTakingSeconds;
    // This collection's name in its takings: the machine, the process and a
    // random part.
    QString workstation_;
    std::function<QDateTime()> clock_ = [] { return QDateTime::currentDateTime(); };
};

} // namespace cadrelle::calendar
