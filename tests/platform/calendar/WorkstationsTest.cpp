/*
 * Exercises a calendar store used by several workstations at once, together with the reminders
 * raised from it. The test process plays one workstation and a helper program plays the other;
 * they meet through the store file, so what one writes reaches the other at its next check or
 * populate. Other tests insert rows directly, damage the file or lock it, then look at what the
 * provider reports and what is left on disk. Reminder checks are given their time as an argument
 * instead of reading the clock, which makes the due times repeatable.
 */
#include "SqlRowsHandler.h"

#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/model/RecurrencePattern.h"
#include "platform/calendar/reminders/CalendarReminders.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/jet/Database.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QSet>

using namespace cadrelle::calendar;
using cadrelle::testing::TempFolder;

namespace {

QDateTime at(int day, int hour, int minute = 0) {
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute));
}

// The single quotes keep a semicolon in the folder's path from ending the value.
QString mdb(const TempFolder& folder) {
    return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source='" + folder.file("Events.mdb") + "';";
}

// Runs the second workstation; returns its standard output, trimmed.
QString peer(const QStringList& arguments) {
    QProcess process;
    process.start(cadrelle::testing::binFolder() + "/calendar_peer", arguments);
    // Returning only after the helper has ended means its changes are in the store before the test
    // goes on. The limit of 30 seconds keeps a stuck helper from blocking the run.
    EXPECT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Builds a half-hour event that is not yet in any store. Its reminder falls due the given minutes
// before the start: 10:00 with 15 is due at 9:45.
CalendarEventPtr reminded(const QString& subject, const QDateTime& start, int minutes) {
    auto event = CalendarEvent::create();
    event->Subject = subject;
    event->StartDateTime = start;
    event->EndDateTime = start.addSecs(1800);
    event->IsReminder = true;
    event->ReminderMinutesBeforeStart = minutes;
    return event;
}

} // namespace

TEST(Reminders, DueSnoozeDismissAndDismissAllWithTheirActionsInOrder) {
    TempFolder folder;
    CalendarDataProvider provider;
    provider.setConnectionString(mdb(folder));
    ASSERT_TRUE(provider.create()) << provider.lastError().toStdString();
    // Due times on the 17th: A at 9:45, B at 10:00 and the series at 8:30. C matches A but has its
    // reminder switched off, so it must never show up.
    ASSERT_TRUE(provider.addEvent(reminded("A", at(17, 10), 15)));
    ASSERT_TRUE(provider.addEvent(reminded("B", at(17, 11), 60)));
    auto silent = reminded("C", at(17, 10), 15);
    silent->IsReminder = false;
    ASSERT_TRUE(provider.addEvent(silent));
    auto series = reminded("Série", at(17, 9), 30);
    series->createRecurrence()->Options.type = RecurrenceDaily;
    ASSERT_TRUE(provider.addEvent(series));

    // Stays 0 to the end: snoozing and dismissing are not announced as changes to the events.
    int changed = 0;
    QObject::connect(&provider, &CalendarDataProvider::eventChanged, [&](auto) { ++changed; });
    CalendarReminders reminders(provider);
    QList<int> actions;
    // Connected before monitoring starts, so the recorded list holds the notices from the very
    // beginning.
    QObject::connect(&reminders, &CalendarReminders::remindersNotice,
                     [&](int action, const CalendarReminderPtr&) { actions << action; });
    auto subjects = [&] {
        QStringList list;
        for (const auto& reminder : reminders.all())
            list << reminder->event()->Subject;
        return list.join(",").toStdString();
    };

    reminders.setMonitoring(true);
    // At 9:55 the series (8:30) and A (9:45) are due and B (10:00) is not. The series was added
    // last yet comes first, so the list does not follow the order of adding.
    ASSERT_TRUE(reminders.check(at(17, 9, 55)));
    EXPECT_EQ(subjects(), "Série,A");
    EXPECT_EQ(reminders.item(1)->minutesBeforeStart(), 15);
    // Ten minutes from 9:55 brings A back at 10:05: it is absent from the check at 10:00 and
    // present again at 10:06.
    ASSERT_TRUE(reminders.snooze(reminders.item(1), 10, at(17, 9, 55)));
    EXPECT_EQ(subjects(), "Série");
    ASSERT_TRUE(reminders.check(at(17, 10, 0)));
    EXPECT_EQ(subjects(), "Série,B");
    // B fell due at 10:00 and A's snooze ended at 10:05, yet A stands ahead of B, so the end of a
    // snooze does not decide the place in the list.
    ASSERT_TRUE(reminders.check(at(17, 10, 6)));
    EXPECT_EQ(subjects(), "Série,A,B"); // in the order they fell due
    ASSERT_TRUE(reminders.item(0)->dismiss());
    EXPECT_EQ(subjects(), "A,B");
    ASSERT_TRUE(reminders.check(at(17, 10, 7))); // nothing new: no notice
    ASSERT_TRUE(reminders.dismissAll());
    EXPECT_EQ(reminders.count(), 0);
    // A later check must not bring back what was dismissed, although the start times are still
    // close.
    ASSERT_TRUE(reminders.check(at(17, 10, 8)));
    EXPECT_EQ(reminders.count(), 0);
    // The next day's occurrence of the series has its own reminder.
    ASSERT_TRUE(reminders.check(at(18, 8, 45)));
    EXPECT_EQ(subjects(), "Série");
    reminders.setMonitoring(false);
    // Read alongside the calls above: 3 for each of the four checks that brought up something new,
    // 4 for the snooze, 5 for the single dismissal, 6 for dismissing the rest and 2 when
    // monitoring stops. The checks at 10:07 and 10:08 add nothing.
    EXPECT_EQ(actions, (QList<int>{3, 4, 3, 3, 5, 6, 3, 2}));
    EXPECT_EQ(changed, 0);
}

TEST(Workstations, TwoProcessesSeeEachOthersDismissals) {
    TempFolder folder;
    CalendarDataProvider provider;
    provider.setConnectionString(mdb(folder));
    ASSERT_TRUE(provider.create());
    ASSERT_TRUE(provider.addEvent(reminded("A", at(17, 10), 15)));
    CalendarReminders reminders(provider);
    reminders.setMonitoring(true);
    ASSERT_TRUE(reminders.check(at(17, 9, 50)));
    ASSERT_EQ(reminders.count(), 1);

    // A is due since 9:45, so the helper finds one reminder to dismiss at 9:50 and prints 1.
    EXPECT_EQ(peer({mdb(folder), "dismiss", "2026-12-17T09:50"}), "1");
    // This process still holds A's reminder from its last check; the new check has to notice the
    // dismissal stored by the other one.
    ASSERT_TRUE(reminders.check(at(17, 9, 51)));
    EXPECT_EQ(reminders.count(), 0);

    // And the other way round.
    EXPECT_FALSE(peer({mdb(folder), "add", "B", "2026-12-17T10:30", "30"}).isEmpty());
    ASSERT_TRUE(reminders.check(at(17, 10, 20)));
    ASSERT_EQ(reminders.count(), 1);
    ASSERT_TRUE(reminders.dismissAll());
    // With B dismissed here, the helper has nothing left to dismiss one minute later.
    EXPECT_EQ(peer({mdb(folder), "dismiss", "2026-12-17T10:21"}), "0");
}

TEST(Workstations, ASecondProcessAddsChangesAndDeletesWhileTheFirstRereads) {
    TempFolder folder;
    CalendarDataProvider provider;
    provider.setConnectionString(mdb(folder));
    ASSERT_TRUE(provider.create());
    // Counts the three kinds of event signal. Changes made by the other process are picked up by
    // populate without any of them, so the count ends at 0.
    int notices = 0;
    QObject::connect(&provider, &CalendarDataProvider::eventAdded, [&](auto) { ++notices; });
    QObject::connect(&provider, &CalendarDataProvider::eventChanged, [&](auto) { ++notices; });
    QObject::connect(&provider, &CalendarDataProvider::eventDeleted, [&](auto) { ++notices; });
    const QDateTime from = at(14, 0), to = at(21, 0);
    ASSERT_TRUE(provider.populate(from, to));
    EXPECT_TRUE(provider.events().isEmpty());

    peer({mdb(folder), "add", "Dupont", "2026-12-16T09:00", "30"});
    ASSERT_TRUE(provider.populate(from, to));
    // The same range is asked for again, but the store has changed since, so the read may not be
    // skipped.
    EXPECT_FALSE(provider.wasSkipped());
    ASSERT_EQ(provider.events().size(), 1);
    const CalendarEventPtr held = provider.events()[0];
    EXPECT_EQ(held->Subject, "Dupont");

    ASSERT_TRUE(provider.populate(from, to));
    // Nothing was written between the two reads, so the second is skipped and the list stands.
    EXPECT_TRUE(provider.wasSkipped());

    peer({mdb(folder), "rename", "Dupont", "Durand"});
    ASSERT_TRUE(provider.populate(from, to));
    ASSERT_EQ(provider.events().size(), 1);
    // The event is refreshed in place: a caller that kept the pointer sees the new subject without
    // looking the event up again.
    EXPECT_EQ(provider.events()[0], held);
    EXPECT_EQ(held->Subject, "Durand");

    peer({mdb(folder), "delete", "Durand"});
    ASSERT_TRUE(provider.populate(from, to));
    EXPECT_TRUE(provider.events().isEmpty());
    EXPECT_EQ(notices, 0);
}

TEST(Workstations, ACorruptEventsMdbIsReportedAndLeftUnchanged) {
    TempFolder folder;
    // Begins with the text of a real SQLite header, so a glance at the first bytes is not enough
    // to reject it; the 4096 bytes after it make no valid database.
    QByteArray garbage("SQLite format 3");
    garbage.append(QByteArray(4096, '\x5a'));
    cadrelle::testing::writeBytes(folder.file("Events.mdb"), garbage);
    CalendarDataProvider provider;
    provider.setConnectionString(mdb(folder));
    EXPECT_FALSE(provider.open());
    EXPECT_TRUE(provider.lastError().contains("Events.mdb")) << provider.lastError().toStdString();
    // A damaged file must not be taken for a missing one and replaced by an empty store.
    EXPECT_FALSE(provider.create());
    EXPECT_EQ(cadrelle::testing::readBytes(folder.file("Events.mdb")), garbage);
}

TEST(Workstations, ALockedEventsMdbIsReportedAndLeftUnchanged) {
    TempFolder folder;
    {
        CalendarDataProvider maker;
        maker.setConnectionString(mdb(folder));
        ASSERT_TRUE(maker.create());
        auto event = CalendarEvent::create();
        event->Subject = "A";
        event->StartDateTime = at(16, 9);
        event->EndDateTime = at(16, 10);
        ASSERT_TRUE(maker.addEvent(event));
        // Closed before the bytes are read, so the copy to compare with is the finished file.
        maker.close();
    }
    const QByteArray before = cadrelle::testing::readBytes(folder.file("Events.mdb"));
    // Another machine holds the file's lock bytes (as during its commit).
    QProcess holder;
    // A separate process is needed because POSIX record locks do not conflict within one process.
    // The helper locks 514 bytes from offset 0x40000000, where SQLite keeps its lock bytes; a lock
    // may lie beyond the end of a small file.
    holder.start("/usr/bin/python3", {"-c",
                                      "import fcntl,sys,time\n"
                                      "f=open(sys.argv[1],'r+b')\n"
                                      "fcntl.lockf(f,fcntl.LOCK_EX,512+2,0x40000000)\n"
                                      "print('locked',flush=True)\n"
                                      "time.sleep(60)\n",
                                      folder.file("Events.mdb")});
    // Waits for the line "locked". Opening earlier could get in before the lock is taken.
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    CalendarDataProvider provider;
    provider.setConnectionString(mdb(folder));
    // The lock may be met while opening or not until the first read, so the test accepts a failure
    // at either step and rejects only success at both.
    const bool opened = provider.open();
    bool readable = false;
    if (opened)
        readable = provider.populate(at(14, 0), at(21, 0));
    // The holder is ended before the expectations run and the file is read back, so the lock is
    // gone by then.
    holder.kill();
    holder.waitForFinished();
    EXPECT_FALSE(opened && readable);
    EXPECT_FALSE(provider.lastError().isEmpty());
    EXPECT_EQ(cadrelle::testing::readBytes(folder.file("Events.mdb")), before);
}

TEST(Workstations, TheEventTableKeepsItsDocumentedColumnOrder) {
    // The web client copies rows into table Event by position.
    TempFolder folder;
    CalendarDataProvider provider;
    provider.setConnectionString(mdb(folder));
    ASSERT_TRUE(provider.create());
    // The provider lets go of the file before its structure is read directly.
    provider.close();
    const auto db = cadrelle::jet::Database::open(folder.file("Events.mdb"));
    const auto table = db.tableDef("Event");
    ASSERT_TRUE(table);
    QStringList names;
    for (const auto& field : table->fields)
        names << field.name;
    // Names are compared together with their places. Spellings such as RemainderSoundFile belong
    // to the table too, so correcting one would break this check just as moving a column would.
    EXPECT_EQ(
        names.join(",").toStdString(),
        "EventID,Subject,Location,Body,IsMeeting,IsPrivate,LabelID,BusyStatus,"
        "ImportanceLevel,StartDateTime,EndDateTime,IsAllDayEvent,IsReminder,"
        "ReminderMinutesBeforeStart,RemainderSoundFile,RecurrenceState,RecurrencePatternID,"
        "RExceptionStartTimeOrig,RExceptionEndTimeOrig,ISRecurrenceExceptionDeleted,"
        "CustomPropertiesXMLData,CustomIconsIDs,ScheduleID,CreationTime,LastModificationTime");
    EXPECT_FALSE(table->fields[0].isAutoIncrement()); // rows are copied in with their ids
}

TEST(Workstations, RowsCopiedInWithTheirIdsAreReadAndNewIdsStayAbove) {
    TempFolder folder;
    CalendarDataProvider provider;
    provider.setConnectionString(mdb(folder));
    ASSERT_TRUE(provider.create());
    {
        // The inner block closes this direct connection before the provider reads. The dates
        // between # signs are Jet literals, which this database layer accepts.
        auto db = cadrelle::jet::Database::open(folder.file("Events.mdb"));
        db.execute("INSERT INTO Event (EventID, Subject, StartDateTime, EndDateTime, "
                   "RecurrenceState) VALUES (500, 'Copié', #2026/12/16 09:00:00#, "
                   "#2026/12/16 09:30:00#, 0)");
    }
    ASSERT_TRUE(provider.populate(at(14, 0), at(21, 0)));
    ASSERT_EQ(provider.events().size(), 1);
    EXPECT_EQ(provider.events()[0]->EventID, 500);
    auto added = CalendarEvent::create();
    added->StartDateTime = at(16, 10);
    added->EndDateTime = at(16, 11);
    ASSERT_TRUE(provider.addEvent(added));
    // The new id is one above the highest in the table, 500, even though that row never passed
    // through the provider. Counting from the provider's own additions would risk a clash.
    EXPECT_EQ(added->EventID, 501);
}

TEST(Workstations, TwoProcessesAddingToOneXmlFileLoseNothingAndShareNoId) {
    TempFolder folder;
    const QString xml = "Provider=XML;Data Source='" + folder.file("agenda.xml") + "';";
    {
        // The file exists before the two processes start, so the test concerns adding to a store
        // and not creating it.
        CalendarDataProvider maker;
        maker.setConnectionString(xml);
        ASSERT_TRUE(maker.create());
    }
    QProcess one, two;
    // Both are started before either is waited for, so their writing can overlap.
    for (QProcess* p : {&one, &two})
        p->start(cadrelle::testing::binFolder() + "/calendar_peer", {xml, "addmany", "300"});
    for (QProcess* p : {&one, &two}) {
        ASSERT_TRUE(p->waitForFinished(240000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }
    CalendarDataProvider reader;
    reader.setConnectionString(xml);
    ASSERT_TRUE(reader.open());
    ASSERT_TRUE(reader.populate(QDateTime(QDate(2027, 3, 1), QTime(0, 0)),
                                QDateTime(QDate(2027, 4, 1), QTime(0, 0))));
    // The two sizes catch different failures: a process that overwrites the other's additions
    // leaves fewer than 600 events, while an id given twice leaves 600 events but a smaller set.
    QSet<int> ids;
    for (const auto& event : reader.events())
        ids.insert(event->EventID);
    EXPECT_EQ(reader.events().size(), 600);
    EXPECT_EQ(ids.size(), 600);
}

TEST(Workstations, ASeriesOfACustomSqlStoreShowsInItsFourthWeekAfterARestart) {
    TempFolder folder;
    const QString rows = SqlRowsHandler::connectionFor(folder.file("calendar.db"));
    // The series begins on Tuesday 1 December at 10:00 and recurs weekly, so it falls on the 1st,
    // 8th, 15th and 22nd.
    EXPECT_FALSE(peer({rows, "weekly", "Kiné", "2026-12-01T10:00", "30"}).isEmpty());
    // Another workstation, started after the series was written.
    CalendarDataProvider provider;
    SqlRowsHandler handler(provider, folder.file("calendar.db"));
    provider.setConnectionString(rows);
    provider.setCustomHandler(&handler);
    ASSERT_TRUE(provider.open());
    // The week holds the fourth occurrence but not the series' first day, so the store has to find
    // a series that began before the range.
    ASSERT_TRUE(provider.populate(at(21, 0), at(28, 0)));
    ASSERT_EQ(provider.events().size(), 1);
    EXPECT_EQ(provider.events()[0]->StartDateTime, at(22, 10));
    EXPECT_EQ(provider.events()[0]->RecurrenceState, RecurrenceOccurrence);
    // The series' own first day still shows it with the master's times.
    ASSERT_TRUE(provider.populate(at(1, 0), at(2, 0)));
    ASSERT_EQ(provider.events().size(), 1);
    // The event listed is an occurrence; its master is reached through the recurrence pattern and
    // keeps the times of the first day.
    const auto master = provider.events()[0]->recurrencePattern()->masterEvent();
    ASSERT_TRUE(master);
    EXPECT_EQ(master->StartDateTime, at(1, 10));
    EXPECT_EQ(master->EndDateTime, at(1, 10, 30));
}
