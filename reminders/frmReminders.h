#pragma once
// The two reminder windows, one design: frmReminders (plain) and
// frmReminderSMS (mail and SMS reminders on), which also sends a reminder
// e-mail and an SMS for every due reminder in one batch.
//
// Both are modeless, owned by the main window, created at the first call
// (OnReminders loads the window without showing it) and again after they
// were closed; fixed-size dialog windows without a close box, titled
// "Rappels" until their first update; "Retour" closes them.
//
// Differences (frmReminders | frmReminderSMS):
// - btnDismiss shown | hidden;
// - btnDismissAll dismisses all at once | asks "Êtes-vous sur de vouloir
//   rejeter tous les rappels affichés ? " first;
// - btnSnooze snoozes the selected reminder, the window stays | asks
//   "Êtes-vous sur de vouloir repousser tous les rappels de " + the text +
//   "? ", snoozes every due reminder and closes the window;
// - no batch | Btn_Ok sends the batch (ReminderBatch.h) with its progress
//   bar, its status line lblStatus and one line per reminder in lstResults;
// - the text above the snooze list (ReminderListTexts.h).
//
// Decisions of this implementation:
// - every row keeps its own reminder object: dismiss, snooze and open act
//   on the reminder of the selected row, never on "the item at the same
//   position" of a collection that may have changed since the list was
//   built;
// - one batch at a time: while it runs, Btn_Ok, btnSnooze, btnDismissAll,
//   btnOpenItem and btnCancel are disabled, a click that reaches a handler
//   anyway is refused, the window refuses to close (whenIdle() runs what
//   must wait for its end, such as closing the main window), and the
//   calendar's notices are ignored; once the batch is over the handled
//   reminders are dismissed and the list is rebuilt once;
// - several reminders (dismiss all, snooze all, the batch's dismissals)
//   are one write to the store and one rebuild of the list; when the store
//   refuses, every reminder stays as it was and a message box says so (the
//   mail and SMS window then stays open after a snooze);
// - a reminder that cannot be dismissed or snoozed (the store refused the
//   write) says so in a message box; so does one that another workstation
//   dismissed or snoozed since the list showed it: nothing is written, and
//   the list shows what is stored;
// - the batch takes each reminder just before sending it and skips those
//   another workstation sent, dismissed, snoozed or is sending; what went
//   out is dismissed, the takings of the rest are let go.

#include "reminders/ReminderServices.h"

#include "platform/calendar/reminders/CalendarReminders.h"
#include "platform/forms/Form.h"

#include <QList>

#include <functional>

class QComboBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QTreeWidget;

namespace cadrelle::reminders {

class frmReminders : public forms::Form {
    Q_OBJECT
  public:
    // mailAndSms: frmReminderSMS; otherwise frmReminders.
    frmReminders(bool mailAndSms, ReminderServices services, QObject* parent = nullptr);
    ~frmReminders() override;

    bool isMailAndSms() const { return mailAndSms_; }

    // The calendar's reminders notice: 2 empties the list, 3 to 6 rebuild
    // it from the calendar; then the controls are brought up to date. Any
    // other action does nothing. Loads the window (without showing it) when
    // it is not loaded. Ignored while a batch runs.
    void OnReminders(int Action, const calendar::CalendarReminderPtr& Reminder);

    // True while the batch runs.
    bool isSending() const { return sending_; }
    // Runs `then` once no batch runs: at once when none does, else right
    // after the batch.
    void whenIdle(std::function<void()> then);

    // The handlers of the controls (the same as clicking them).
    void btnDismiss_Click();
    void btnDismissAll_Click();
    void btnOpenItem_Click();
    void btnSnooze_Click();
    void btnCancel_Click();
    void Btn_Ok_Click();

    // Controls while loaded (objectName = member's name).
    QTreeWidget* ctrlReminders = nullptr;
    QLabel* txtDescription1 = nullptr;
    QLabel* txtDescription2 = nullptr;
    QLabel* lblSnooze = nullptr;
    QComboBox* cmbSnooze = nullptr;
    QWidget* btnDismiss = nullptr;
    QWidget* btnDismissAll = nullptr;
    QWidget* btnOpenItem = nullptr;
    QWidget* btnSnooze = nullptr;
    QWidget* btnCancel = nullptr;
    // frmReminderSMS only.
    QWidget* Btn_Ok = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* lblStatus = nullptr;
    QListWidget* lstResults = nullptr;

  protected:
    void design(forms::FormWindow& window) override;
    void onLoad() override;
    void onQueryUnload(bool& cancel, forms::UnloadMode mode) override;
    void onUnload() override;

  private:
    void RefreshReminderList();
    void UpdateReminderControls();
    void emptyList();
    // The reminder of the selected row, or null.
    calendar::CalendarReminderPtr selectedReminder() const;
    void setBatchControls(bool sending);
    void runBatch();
    void reportFailure(bool ok, const QString& what);
    QDateTime now() const;

    bool mailAndSms_;
    ReminderServices services_;
    QList<calendar::CalendarReminderPtr> rows_;
    bool sending_ = false;
    QList<std::function<void()>> whenIdle_;
};

} // namespace cadrelle::reminders
