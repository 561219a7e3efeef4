// The kit's own reminders window acts on the calendar's reminders: snooze
// by the chosen duration, dismiss one, dismiss all; its list follows every
// reminders notice, and what it does is kept in the store.
#include "DialogsFixture.h"
#include "ModalDriver.h"

#include "platform/calendar/reminders/CalendarReminders.h"
#include "platform/calendar/views/dialogs/RemindersWindow.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>

using namespace cadrelle::calendar;
using cadrelle::testing::child;
using cadrelle::testing::DialogsFixture;

namespace {

struct RemindersFixture : DialogsFixture {
    QDateTime now = QDateTime::currentDateTime();
    CalendarEventPtr addDue(const QString& subject, int minutesFromNow) {
        CalendarEventPtr e = provider->createEvent();
        e->Subject = subject;
        e->StartDateTime = now.addSecs(qint64(minutesFromNow) * 60);
        e->EndDateTime = e->StartDateTime.addSecs(1800);
        e->IsReminder = true;
        e->ReminderMinutesBeforeStart = 15;
        EXPECT_TRUE(provider->addEvent(e));
        return e;
    }
    QStringList listed(QWidget* window) const {
        QStringList subjects;
        auto* list = child<QTreeWidget>(window, "lstReminders");
        for (int k = 0; list && k < list->topLevelItemCount(); ++k)
            subjects << list->topLevelItem(k)->text(0);
        return subjects;
    }
};

} // namespace

TEST(KitRemindersWindow, SnoozeDismissAndDismissAllActOnTheRemindersAndTheStore) {
    RemindersFixture f;
    f.addDue("Dupont", 5);
    f.addDue("Martin", 6);
    f.addDue("Durand", 7);
    CalendarReminders reminders(*f.provider);
    reminders.setMonitoring(true);
    ASSERT_EQ(reminders.count(), 3);
    QSignalSpy notices(&reminders, &CalendarReminders::remindersNotice);

    f.dialogs.showRemindersWindow(reminders);
    QWidget* w = f.dialogs.remindersWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Rappels");
    EXPECT_EQ(f.listed(w), QStringList({"Dupont", "Martin", "Durand"}));
    EXPECT_EQ(child<QComboBox>(w, "cmbSnooze")->currentText(), "5 minutes");

    // Snooze the second by ten minutes.
    auto* list = child<QTreeWidget>(w, "lstReminders");
    list->setCurrentItem(list->topLevelItem(1));
    child<QComboBox>(w, "cmbSnooze")->setCurrentText("10 minutes");
    child<QPushButton>(w, "cmdSnooze")->click();
    ASSERT_EQ(notices.count(), 1);
    EXPECT_EQ(notices[0][0].toInt(), ReminderSnoozed);
    EXPECT_EQ(f.listed(w), QStringList({"Dupont", "Durand"}));

    // Dismiss the first (selected after the refresh).
    child<QPushButton>(w, "cmdDismiss")->click();
    EXPECT_EQ(notices.last()[0].toInt(), ReminderDismissed);
    EXPECT_EQ(f.listed(w), QStringList({"Durand"}));

    child<QPushButton>(w, "cmdDismissAll")->click();
    EXPECT_EQ(notices.last()[0].toInt(), ReminderAllDismissed);
    EXPECT_TRUE(f.listed(w).isEmpty());
    EXPECT_FALSE(w->isVisible()); // nothing left to remind

    // Another workstation's reminders read the state from the store: only
    // the snoozed one comes back, once its ten minutes have passed.
    CalendarDataProvider other;
    ASSERT_TRUE(other.setConnectionString(f.connection()));
    ASSERT_TRUE(other.open());
    CalendarReminders elsewhere(other);
    elsewhere.setMonitoring(true);
    EXPECT_EQ(elsewhere.count(), 0);
    ASSERT_TRUE(elsewhere.check(f.now.addSecs(11 * 60)));
    ASSERT_EQ(elsewhere.count(), 1);
    EXPECT_EQ(elsewhere.item(0)->event()->Subject, "Martin");
}

TEST(KitRemindersWindow, TheListFollowsNoticesFromElsewhereAndButtonsNeedAReminder) {
    RemindersFixture f;
    f.addDue("Dupont", 5);
    CalendarReminders reminders(*f.provider);
    reminders.setMonitoring(true);
    f.dialogs.showRemindersWindow(reminders);
    QWidget* w = f.dialogs.remindersWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(child<QPushButton>(w, "cmdDismiss")->isEnabled());

    f.addDue("Martin", 8);
    ASSERT_TRUE(reminders.check());
    EXPECT_EQ(f.listed(w), QStringList({"Dupont", "Martin"}));

    ASSERT_TRUE(reminders.dismissAll());
    EXPECT_TRUE(f.listed(w).isEmpty());
    for (const char* name : {"cmdDismiss", "cmdDismissAll", "cmdSnooze"})
        EXPECT_FALSE(child<QPushButton>(w, name)->isEnabled()) << name;

    // Shown again, the same window comes back; closing it deletes it.
    f.dialogs.showRemindersWindow(reminders);
    EXPECT_EQ(f.dialogs.remindersWindow(), w);
    f.dialogs.closeRemindersWindow();
    EXPECT_EQ(f.dialogs.remindersWindow(), nullptr);
}
