// A reminder object kept across a new check of the due reminders (the batch
// of the reminder window works on such a snapshot) still dismisses its own
// occurrence, and no other one.
#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/model/RecurrencePattern.h"
#include "platform/calendar/reminders/CalendarReminders.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

using namespace cadrelle::calendar;
using cadrelle::testing::TempFolder;

namespace {

QDateTime at(int day, int hour, int minute = 0) {
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute));
}

} // namespace

TEST(EarlierReminders, DismissTheirOwnOccurrenceAfterTheListWasReadAgain) {
    TempFolder folder;
    CalendarDataProvider provider;
    provider.setConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source='" +
                                 folder.file("Events.mdb") + "';");
    ASSERT_TRUE(provider.create()) << provider.lastError().toStdString();
    auto series = provider.createEvent();
    series->Subject = "Série";
    series->StartDateTime = at(16, 9);
    series->EndDateTime = at(16, 9, 30);
    series->IsReminder = true;
    series->ReminderMinutesBeforeStart = 15;
    series->createRecurrence()->Options.type = RecurrenceDaily;
    ASSERT_TRUE(provider.addEvent(series));

    CalendarReminders reminders(provider);
    QList<int> actions;
    QObject::connect(&reminders, &CalendarReminders::remindersNotice,
                     [&](int action, const CalendarReminderPtr&) { actions << action; });
    reminders.setMonitoring(true);
    ASSERT_TRUE(reminders.check(at(17, 8, 50)));
    const QList<CalendarReminderPtr> snapshot = reminders.all(); // the 16th and the 17th
    ASSERT_EQ(snapshot.size(), 2);
    ASSERT_TRUE(reminders.check(at(17, 8, 51))); // read again: new objects
    ASSERT_FALSE(reminders.all().contains(snapshot[1]));

    ASSERT_TRUE(snapshot[1]->dismiss()); // the 17th
    ASSERT_EQ(reminders.count(), 1);
    EXPECT_EQ(reminders.item(0)->event()->StartDateTime, at(16, 9));
    ASSERT_TRUE(reminders.check(at(17, 8, 52)));
    ASSERT_EQ(reminders.count(), 1); // stored: the 17th stays dismissed
    EXPECT_EQ(reminders.item(0)->event()->StartDateTime, at(16, 9));

    // Dismissed meanwhile by the list itself: the earlier object still says
    // yes, and nothing else is touched.
    ASSERT_TRUE(reminders.item(0)->dismiss());
    EXPECT_TRUE(snapshot[0]->dismiss());
    ASSERT_TRUE(reminders.check(at(18, 8, 50)));
    ASSERT_EQ(reminders.count(), 1);
    EXPECT_EQ(reminders.item(0)->event()->StartDateTime, at(18, 9));
    EXPECT_EQ(actions, (QList<int>{3, 5, 5, 3}));
}

TEST(EarlierReminders, SnoozeTheirOwnOccurrenceFromTheCollectionsClock) {
    TempFolder folder;
    CalendarDataProvider provider;
    provider.setConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source='" +
                                 folder.file("Events.mdb") + "';");
    ASSERT_TRUE(provider.create()) << provider.lastError().toStdString();
    for (const char* subject : {"A", "B"}) {
        auto event = provider.createEvent();
        event->Subject = subject;
        event->StartDateTime = at(17, 10);
        event->EndDateTime = at(17, 10, 30);
        event->IsReminder = true;
        event->ReminderMinutesBeforeStart = 15;
        ASSERT_TRUE(provider.addEvent(event));
    }
    CalendarReminders reminders(provider);
    QDateTime now = at(17, 9, 50);
    reminders.setClock([&now] { return now; });
    reminders.setMonitoring(true); // checks at once, as of the clock
    ASSERT_EQ(reminders.count(), 2);
    const QList<CalendarReminderPtr> snapshot = reminders.all();
    ASSERT_TRUE(reminders.check());
    ASSERT_TRUE(snapshot[0]->snooze(10)); // until 10:00
    ASSERT_EQ(reminders.count(), 1);
    EXPECT_EQ(reminders.item(0)->event()->Subject, "B");
    now = at(17, 9, 59);
    ASSERT_TRUE(reminders.check());
    EXPECT_EQ(reminders.count(), 1);
    now = at(17, 10, 0);
    ASSERT_TRUE(reminders.check());
    EXPECT_EQ(reminders.count(), 2);
}
