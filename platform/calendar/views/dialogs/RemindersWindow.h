#pragma once
// The calendar kit's own reminders window (modeless): the due reminders of a
// calendar, with "Fermer tout" (dismiss all), "Fermer" (dismiss the selected
// one) and "Répéter" (snooze the selected one by the duration chosen in the
// reminder-duration list).
//
// Controls (object names): lstReminders (subject and start of each due
// reminder, in the collection's order), cmbSnooze (default "5 minutes"),
// cmdDismissAll, cmdDismiss, cmdSnooze.
//
// The list follows every reminders notice, whoever caused it. The window
// hides itself once an action of its own leaves no reminder due. A failed
// write of the shared reminder state is reported in a message box and the
// reminder stays in the list.

#include "platform/calendar/reminders/CalendarReminders.h"

#include <QPointer>
#include <QWidget>

class QComboBox;
class QPushButton;
class QTreeWidget;

namespace cadrelle::calendar {

class RemindersWindow : public QWidget {
    Q_OBJECT
  public:
    explicit RemindersWindow(CalendarReminders& reminders, QWidget* parent = nullptr);

    CalendarReminders* reminders() const { return reminders_; }
    // Rebuilds the list from the collection's due reminders; the first one
    // is selected, the buttons are enabled only when there is one.
    void refresh();

  private:
    CalendarReminderPtr selectedReminder() const;
    void dismissSelected();
    void snoozeSelected();
    void dismissAll();
    void afterAction(bool ok);

    QPointer<CalendarReminders> reminders_;
    QTreeWidget* list_ = nullptr;
    QComboBox* snoozeDuration_ = nullptr;
    QPushButton* dismissAll_ = nullptr;
    QPushButton* dismiss_ = nullptr;
    QPushButton* snooze_ = nullptr;
};

} // namespace cadrelle::calendar
