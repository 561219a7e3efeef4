// The MySQL calendar store on a real MariaDB server: every column through a
// round trip (also with ANSI_QUOTES and NO_BACKSLASH_ESCAPES), texts stored
// byte for byte, patterns and exceptions, the requests' answers, reads
// bounded by their days (an appointment on the days it overlaps, a series
// with the exceptions of the range only), failures of the server, and two
// agenda processes sharing one store.
#include "databases/sqlstore/providerMySQL.h"

#include "MariaDbTest.h"
#include "TestSupport.h"
#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/model/Recurrence.h"
#include "platform/calendar/model/RecurrencePattern.h"
#include "platform/calendar/reminders/CalendarReminders.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/calendar/store/StoreColumns.h"
#include "platform/ui/RecordingUi.h"

#include <QProcess>
#include <QSet>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>

// These tests drive the MySQL calendar store on a live MariaDB server, both directly through its
// request methods and through a calendar attached to it. A case typically writes by one path and
// reads by another, such as a second attached calendar, raw SQL or a helper process, so that what
// it checks comes from the tables and not from objects still in memory. MySqlStoreTest supplies
// the attaching, the raw rows and the raw column reads that the cases build on. Cases about older
// tables drop the read columns step by step and attach a new store after each step, so their
// checks run in a fixed order.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

using namespace cadrelle;
using namespace cadrelle::calendar;
using cadrelle::testing::MariaDbTest;
using databases::providerMySQL;

namespace {

// Assigning sql_mode replaces the whole list of modes of the session. With ANSI_QUOTES a
// double-quoted text is an identifier, and with NO_BACKSLASH_ESCAPES a backslash is an ordinary
// character, so statements that quote with double quotes or escape with backslashes change their
// meaning.
const QString AnsiModes =
    QStringLiteral("INITSTMT=SET SESSION sql_mode='ANSI_QUOTES,NO_BACKSLASH_ESCAPES'");

// The result is in local time, and months and days count from 1. Leaving out the hour gives
// midnight, so at(2024, 3, 11) and at(2024, 3, 12) are the two bounds of one day.
QDateTime at(int y, int m, int d, int h = 0, int min = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

// A calendar attached to the store as OpenProvider attaches it.
struct Attached {
    // Members are destroyed in reverse order of declaration. Swapping these two would destroy the
    // store first, while the calendar attached to it still exists.
    providerMySQL store;
    CalendarDataProvider calendar; // declared last: goes first
};

// Order and duplicates are kept as the list has them. Cases that compare several subjects without
// caring about the order sort the result first.
QStringList subjects(const QList<CalendarEventPtr>& events) {
    QStringList list;
    for (const auto& e : events)
        list << e->Subject;
    return list;
}

// Every difference is reported, not just the first, because the checks are EXPECT ones. The fields
// that tie an exception to its series are not compared here; the pattern case checks those on its
// own.
void expectSameEvent(const CalendarEvent& a, const CalendarEvent& b) {
    EXPECT_EQ(a.EventID, b.EventID);
    EXPECT_EQ(a.Subject, b.Subject);
    EXPECT_EQ(a.Location, b.Location);
    EXPECT_EQ(a.Body, b.Body);
    EXPECT_EQ(a.IsMeeting, b.IsMeeting);
    EXPECT_EQ(a.IsPrivate, b.IsPrivate);
    EXPECT_EQ(a.LabelID, b.LabelID);
    EXPECT_EQ(a.BusyStatus, b.BusyStatus);
    EXPECT_EQ(a.ImportanceLevel, b.ImportanceLevel);
    // Date and time are compared apart, because QDateTime's own equality compares instants. In the
    // repeated hour of an autumn change, 02:30 names two instants an hour apart; what must survive
    // the store is the wall-clock reading.
    EXPECT_EQ(a.StartDateTime.date(), b.StartDateTime.date());
    EXPECT_EQ(a.StartDateTime.time(), b.StartDateTime.time());
    EXPECT_EQ(a.EndDateTime.date(), b.EndDateTime.date());
    EXPECT_EQ(a.EndDateTime.time(), b.EndDateTime.time());
    EXPECT_EQ(a.IsAllDayEvent, b.IsAllDayEvent);
    EXPECT_EQ(a.IsReminder, b.IsReminder);
    EXPECT_EQ(a.ReminderMinutesBeforeStart, b.ReminderMinutesBeforeStart);
    EXPECT_EQ(a.ReminderSoundFile, b.ReminderSoundFile);
    EXPECT_EQ(a.RecurrenceState, b.RecurrenceState);
    EXPECT_TRUE(a.customProperties == b.customProperties)
        << a.customProperties.saveToXml().toStdString() << " / "
        << b.customProperties.saveToXml().toStdString();
    EXPECT_TRUE(a.customIcons == b.customIcons);
    EXPECT_EQ(a.ScheduleID, b.ScheduleID);
}

// The shared base of the store cases. It adds no set-up of its own to MariaDbTest, just helpers:
// attach() for the store as the program uses it, insertRow() and column() for the same tables
// without the store in between.
class MySqlStoreTest : public MariaDbTest {
  protected:
    // Opens the store, gives it its calendar, then opens the calendar with the same connection
    // string. The extra text reaches both, so session modes hold for each of them. Failures are
    // EXPECT ones because gtest's ASSERT macros cannot leave a function that returns a value; a
    // caller therefore gets the pair back even when opening failed.
    std::unique_ptr<Attached> attach(const QString& extra = {}) {
        // The pair lives on the heap because the store is handed the address of the calendar
        // beside it: returning the pointer moves neither object, so that address stays good.
        auto a = std::make_unique<Attached>();
        EXPECT_TRUE(a->store.OpenDB(connectionString(extra))) << a->store.lastError().toStdString();
        a->store.SetCalendar(&a->calendar);
        a->calendar.setConnectionString(connectionString(extra));
        EXPECT_TRUE(a->calendar.open()) << a->calendar.lastError().toStdString();
        return a;
    }

    // A raw row of CalendarEvents; the columns not given take plain values.
    int insertRow(QMap<QString, QVariant> columns) {
        // The defaults are filled in one by one. A row given just a start on 1 May keeps the
        // default end of 6 May 10:00, so a case whose start lies after that must give its own end
        // too.
        const QMap<QString, QVariant> defaults = {
            {QStringLiteral("Subject"), QStringLiteral("row")},
            {QStringLiteral("StartDateTime"), at(2024, 5, 6, 9)},
            {QStringLiteral("EndDateTime"), at(2024, 5, 6, 10)}};
        for (auto it = defaults.begin(); it != defaults.end(); ++it)
            if (!columns.contains(it.key()))
                columns.insert(it.key(), it.value());
        // One mark per column. QMap holds its keys sorted, and both keys() and the loop that binds
        // the values follow that order, so names and values pair up. With IsMeeting alone given,
        // the order is EndDateTime, IsMeeting, StartDateTime, Subject. The names go into the
        // statement as they are; the values are bound.
        QStringList marks(columns.size(), QStringLiteral("?"));
        QSqlQuery q(sql());
        EXPECT_TRUE(q.prepare(QStringLiteral("INSERT INTO CalendarEvents (") +
                              columns.keys().join(QStringLiteral(", ")) +
                              QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) +
                              QStringLiteral(")")));
        for (const QVariant& v : columns)
            q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        // The server keeps LAST_INSERT_ID() for each connection, so it is asked through sql() just
        // as the insert was. Through another connection it would not tell the id of this row.
        QSqlQuery id(sql());
        EXPECT_TRUE(id.exec(QStringLiteral("SELECT LAST_INSERT_ID()")) && id.next());
        return id.value(0).toInt();
    }

    // Reads the first column of the first matching row. The name may be any SQL expression, such
    // as HEX(Body) or COUNT(*), since all three parts are pasted into the statement. When no row
    // matches, the invalid QVariant reads as 0 or as an empty text, so a caller needing the row to
    // exist has to establish that separately.
    QVariant column(const QString& table, const QString& name, const QString& where) {
        QSqlQuery q(sql());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT ") + name + QStringLiteral(" FROM ") + table +
                           QStringLiteral(" WHERE ") + where))
            << q.lastError().text().toStdString();
        return q.next() ? q.value(0) : QVariant();
    }
};

// The range runs from midnight to the next midnight. Each call populates the calendar again, which
// is what lets a case see changes that another calendar or process made since the last call. A
// failed read is reported and the calendar's current list is still returned.
QList<CalendarEventPtr> readDay(Attached& a, const QDate& day) {
    EXPECT_TRUE(
        a.calendar.populate(QDateTime(day, QTime(0, 0)), QDateTime(day.addDays(1), QTime(0, 0))))
        << a.calendar.lastError().toStdString();
    return a.calendar.events();
}

// Builds an event that is not stored yet, with a value in each field that expectSameEvent compares
// except the id and the recurrence state. The texts mix accents, the euro sign, both kinds of
// quotes and backslashes, so a fault in encoding or in quoting shows as a difference.
CalendarEventPtr richEvent(CalendarDataProvider& calendar) {
    auto e = calendar.createEvent();
    e->Subject = QStringLiteral("Réunion à 8 € \"citée\" l'été \\ fin");
    e->Location = QStringLiteral("C:\\Cabinet\\Salle \"B\"");
    // The two line breaks are real ones, while the backslash followed by the letter n must come
    // back as those two characters. The quote, the semicolon and the dashes would end a text
    // pasted into a statement; bound as a value, they are plain characters.
    e->Body =
        QStringLiteral("Ligne 1\r\nLigne 2 \\n pas un saut\r\n'; DROP TABLE CalendarEvents; --");
    e->IsMeeting = true;
    e->IsPrivate = true;
    e->LabelID = 17;
    e->BusyStatus = 3;
    e->ImportanceLevel = 2;
    // The repeated hour of the autumn change in Paris.
    e->StartDateTime = at(2023, 10, 29, 2, 30);
    e->EndDateTime = at(2023, 10, 29, 3, 15);
    // The flag is set although neither time is midnight. The round trip thus shows that flag and
    // times are stored as given, without one being derived from the other.
    e->IsAllDayEvent = true;
    e->IsReminder = true;
    e->ReminderMinutesBeforeStart = 45;
    e->ReminderSoundFile = QStringLiteral("/sons/alarme \"douce\".wav");
    e->customProperties.setValue(QStringLiteral("xtpMarkupText"),
                                 QStringLiteral("<b>Motif & « suivi »</b>\\"));
    e->customProperties.setValue(QStringLiteral("Compteur"), 12);
    e->customIcons.add(-1);
    e->customIcons.add(3);
    e->ScheduleID = 4;
    return e;
}

} // namespace

// Two QStringLists are equal only when they have the same names at the same positions, so a column
// moved within the table fails as surely as one renamed. The order matters because the data helper
// is addressed by column number.
TEST_F(MySqlStoreTest, LiveTablesKeepTheColumnOrderOfEventsMdb) {
    const auto columns = [this](const QString& table) {
        QSqlQuery q(sql());
        // The condition is never true, so no row comes back, yet the result still describes its
        // columns. The check therefore needs no data in the tables.
        EXPECT_TRUE(
            q.exec(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE 1 = 0")));
        QStringList names;
        for (int i = 0; i < q.record().count(); ++i)
            names << q.record().fieldName(i);
        return names;
    };
    // Table Event of Events.mdb without its creation and change times.
    EXPECT_EQ(columns(QStringLiteral("CalendarEvents")),
              eventColumns().mid(0, EventColumn::Count - 2));
    EXPECT_EQ(columns(QStringLiteral("CalendarRecurrencePatterns")), patternColumns());
}

// The parameter chooses the session modes: false keeps those of the server, true adds AnsiModes to
// the connection string. Each case reads it with GetParam() and passes the result to attach().
class MySqlModes : public MySqlStoreTest, public ::testing::WithParamInterface<bool> {};

// One calendar writes, raw SQL looks at the row, and a second calendar reads it back. The same
// event is then changed, saved twice and read again, so the update statement is covered as well as
// the insert.
TEST_P(MySqlModes, EveryEventColumnRoundTrips) {
    const QString extra = GetParam() ? AnsiModes : QString();
    if (GetParam()) {
        // The session really runs with the modes that break the quoted texts.
        QSqlDatabase probe =
            QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("probe"));
        // The probe is built from the same text and by the same conversion as the store's own
        // connection. If the driver ignored the initial statement, the case would otherwise run in
        // the default modes and pass without having tested anything.
        probe.setDatabaseName(databases::SqlCalendarProvider::odbcDatabaseName(odbcText(extra)));
        ASSERT_TRUE(probe.open());
        QSqlQuery mode(probe);
        ASSERT_TRUE(mode.exec(QStringLiteral("SELECT @@SESSION.sql_mode")) && mode.next());
        EXPECT_TRUE(mode.value(0).toString().contains(QStringLiteral("ANSI_QUOTES")));
        EXPECT_TRUE(mode.value(0).toString().contains(QStringLiteral("NO_BACKSLASH_ESCAPES")));
        probe.close();
        probe = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("probe"));
    }
    auto writer = attach(extra);
    const CalendarEventPtr written = richEvent(writer->calendar);
    ASSERT_TRUE(writer->calendar.addEvent(written)) << writer->calendar.lastError().toStdString();
    // Adding fills in the id the server gave the row. The raw reads below need it for their
    // condition.
    ASSERT_GT(written->EventID, 0);

    // The texts are stored as they are, not as SQL quoting would leave them.
    const QString where = QStringLiteral("EventID = %1").arg(written->EventID);
    EXPECT_EQ(column(QStringLiteral("CalendarEvents"), QStringLiteral("Subject"), where).toString(),
              written->Subject);
    EXPECT_EQ(column(QStringLiteral("CalendarEvents"), QStringLiteral("Body"), where).toString(),
              written->Body);
    // True is stored as 1. Reading is more lenient: the case on stored flags shows that other
    // values than 0 read as true too.
    EXPECT_EQ(column(QStringLiteral("CalendarEvents"), QStringLiteral("IsMeeting"), where).toInt(),
              1);
    // The column holds the wall-clock time. A conversion to UTC on the way in would store 00:30 or
    // 01:30 for this Paris night, depending on which of the two 02:30 was meant.
    EXPECT_EQ(column(QStringLiteral("CalendarEvents"), QStringLiteral("StartDateTime"), where)
                  .toDateTime()
                  .time(),
              QTime(2, 30));

    // This second calendar has its own store and connection and has never seen the written object,
    // so what it shows was read from the tables.
    auto reader = attach(extra);
    const QList<CalendarEventPtr> read = readDay(*reader, QDate(2023, 10, 29));
    ASSERT_EQ(read.size(), 1);
    expectSameEvent(*written, *read[0]);

    // A change of every column, and an unchanged save.
    written->Subject = QStringLiteral("Changé \"encore\" \\");
    // Several changes go back to false, empty or zero. An update that passed over such values
    // would leave the old ones behind, for example 4 in ScheduleID, and the second reading would
    // differ from the event.
    written->IsPrivate = false;
    written->customIcons.clear();
    written->ScheduleID = 0;
    ASSERT_TRUE(writer->calendar.changeEvent(written))
        << writer->calendar.lastError().toStdString();
    ASSERT_TRUE(writer->calendar.changeEvent(written))
        << writer->calendar.lastError().toStdString();
    const QList<CalendarEventPtr> again = readDay(*reader, QDate(2023, 10, 29));
    ASSERT_EQ(again.size(), 1);
    expectSameEvent(*written, *again[0]);
}

// What the server holds, byte for byte: every text column of an event and
// of a pattern has exactly the text's characters (no trailing NUL, nothing
// at all for an empty text), after an add and after a change.
TEST_P(MySqlModes, TextsAreStoredWithExactlyTheirCharacters) {
    auto a = attach(GetParam() ? AnsiModes : QString());
    // These are column numbers counted from 1, as eventColumnValue takes them. The list of names
    // counts from 0, hence the c - 1 below.
    const QList<int> textColumns = {1, 2, 3, 14, 20, 21};
    // Compares each text twice. The hexadecimal form shows the UTF-8 bytes, in upper case as HEX()
    // writes them; CHAR_LENGTH shows the characters. For "été.wav" that is 9 bytes but 7
    // characters. QString::size() counts UTF-16 units, so texts added here must stay within
    // characters of one unit, which excludes emoji, for the lengths to agree.
    const auto expectExact = [&](const CalendarEvent& e, const char* when) {
        const QString where = QStringLiteral("EventID = %1").arg(e.EventID);
        for (int c : textColumns) {
            const QString name = databases::SQLDataHelper::eventColumnNames()[c - 1];
            const QString text = databases::SQLDataHelper::eventColumnValue(e, c).toString();
            const QString hex = QString::fromLatin1(text.toUtf8().toHex().toUpper());
            EXPECT_EQ(
                column(QStringLiteral("CalendarEvents"), "HEX(" + name + ")", where).toString(),
                hex)
                << when << " " << name.toStdString();
            EXPECT_EQ(column(QStringLiteral("CalendarEvents"), "CHAR_LENGTH(" + name + ")", where)
                          .toInt(),
                      text.size())
                << when << " " << name.toStdString();
        }
    };

    auto e = a->calendar.createEvent();
    e->Subject = QStringLiteral("Serie");
    e->Location = QStringLiteral("Salle 1");
    e->Body = QString();
    e->ReminderSoundFile = QStringLiteral("été.wav");
    e->StartDateTime = at(2024, 5, 6, 9);
    e->EndDateTime = at(2024, 5, 6, 10);
    ASSERT_TRUE(a->calendar.addEvent(e)) << a->calendar.lastError().toStdString();
    const QString where = QStringLiteral("EventID = %1").arg(e->EventID);
    // The expected bytes are spelled out, so this check does not depend on the conversion
    // expectExact uses: seven characters, seven bytes. A NUL stored behind the text would add 00
    // at the end.
    EXPECT_EQ(
        column(QStringLiteral("CalendarEvents"), QStringLiteral("HEX(Location)"), where).toString(),
        QStringLiteral("53616C6C652031"));
    // LENGTH counts bytes, so a lone NUL stored for the empty text would give 1.
    EXPECT_EQ(
        column(QStringLiteral("CalendarEvents"), QStringLiteral("LENGTH(Body)"), where).toInt(), 0);
    // The pattern has no wildcard after the word, so it matches only a text that really ends
    // there. With a NUL behind it the row would not be found, which is how a stray byte would show
    // to other programs that search the table.
    EXPECT_EQ(column(QStringLiteral("CalendarEvents"), QStringLiteral("COUNT(*)"),
                     QStringLiteral("Subject LIKE '%Serie'"))
                  .toInt(),
              1);
    expectExact(*e, "added");

    // The roles are swapped for the update: the subject becomes empty and the body, empty before,
    // now ends with a line break, which has to be kept and not trimmed.
    e->Subject = QString();
    e->Location = QStringLiteral("Salle 2 « bis »");
    e->Body = QStringLiteral("Ligne\r\n");
    e->customIcons.add(3);
    e->customProperties.setValue(QStringLiteral("Note"), QStringLiteral("x"));
    ASSERT_TRUE(a->calendar.changeEvent(e)) << a->calendar.lastError().toStdString();
    expectExact(*e, "changed");

    auto master = a->calendar.createEvent();
    master->Subject = QStringLiteral("Série");
    master->StartDateTime = at(2024, 5, 7, 9);
    master->EndDateTime = at(2024, 5, 7, 9, 30);
    const RecurrencePatternPtr p = master->createRecurrence();
    p->Options.type = RecurrenceDaily;
    p->Options.interval = 1;
    ASSERT_TRUE(a->calendar.addEvent(master)) << a->calendar.lastError().toStdString();
    // The expected text is taken after the add, from the pattern as it now stands, and so is the
    // id used to find its row.
    const QString pattern = databases::SQLDataHelper::patternColumnValue(*p, 12).toString();
    const QString ofPattern =
        QStringLiteral("RecurrencePatternID = %1").arg(p->RecurrencePatternID);
    EXPECT_EQ(column(QStringLiteral("CalendarRecurrencePatterns"),
                     QStringLiteral("HEX(CustomPropertiesXMLData)"), ofPattern)
                  .toString(),
              QString::fromLatin1(pattern.toUtf8().toHex().toUpper()));
    // Only the pattern has changed, not the event. Saving the master must still write the
    // pattern's row; the expected text is worked out anew because the one above predates the note.
    p->customProperties.setValue(QStringLiteral("Note"), QStringLiteral("l'été"));
    ASSERT_TRUE(a->calendar.changeEvent(master)) << a->calendar.lastError().toStdString();
    EXPECT_EQ(column(QStringLiteral("CalendarRecurrencePatterns"),
                     QStringLiteral("HEX(CustomPropertiesXMLData)"), ofPattern)
                  .toString(),
              QString::fromLatin1(databases::SQLDataHelper::patternColumnValue(*p, 12)
                                      .toString()
                                      .toUtf8()
                                      .toHex()
                                      .toUpper()));
}

// Rows written by earlier builds end their texts with a NUL byte; they read
// as they always have, without it.
TEST_F(MySqlStoreTest, TextsStoredWithATrailingNulReadWithoutIt) {
    // The rows are made with plain SQL because the store no longer writes such texts, as the case
    // above shows. The body is a lone NUL, so dropping it must leave an empty text.
    exec(QStringLiteral("INSERT INTO CalendarEvents (Subject, Location, Body, StartDateTime, "
                        "EndDateTime) VALUES (CONCAT('Serie', CHAR(0)), CONCAT('Salle 1', "
                        "CHAR(0)), CHAR(0), '2024-05-06 09:00:00', '2024-05-06 10:00:00')"));
    auto a = attach();
    const QList<CalendarEventPtr> read = readDay(*a, QDate(2024, 5, 6));
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read[0]->Subject, QStringLiteral("Serie"));
    EXPECT_EQ(read[0]->Location, QStringLiteral("Salle 1"));
    EXPECT_EQ(read[0]->Body, QString());
}

// Runs each parameterised case of MySqlModes twice, those defined further down included. The
// function turns the parameter into the end of the test's name, so a failure tells which modes
// were active.
INSTANTIATE_TEST_SUITE_P(SqlModes, MySqlModes, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "AnsiQuotes" : "Default"; });

TEST_F(MySqlStoreTest, StoredFlagsOtherThanOneReadAsTrue) {
    // The values cover each way a flag may have been written: -1 and 2 must both read as true like
    // 1, and 0 alone as false. Comparing the column with 1 when reading would lose the first two.
    const int id = insertRow({{QStringLiteral("IsMeeting"), -1},
                              {QStringLiteral("IsPrivate"), 2},
                              {QStringLiteral("IsAllDayEvent"), 0},
                              {QStringLiteral("IsReminder"), 1}});
    auto a = attach();
    CalendarEventPtr e;
    a->store.onReadEvent(id, e);
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->IsMeeting);
    EXPECT_TRUE(e->IsPrivate);
    EXPECT_FALSE(e->IsAllDayEvent);
    EXPECT_TRUE(e->IsReminder);
    // The store passes the row's recurrence state along as a custom property under this name. A
    // plain appointment carries 0, a master 1, as the day request below shows.
    EXPECT_EQ(e->customProperties.value(QStringLiteral("process_RecurrenceState")).toInt(), 0);
}

// Stores three daily series, one for each end method, then moves one occurrence of the first and
// deletes another. A second store reads masters and patterns directly, and the second calendar
// finally shows the two days concerned.
TEST_P(MySqlModes, PatternsWithEachEndMethodAndTheirExceptions) {
    const QString extra = GetParam() ? AnsiModes : QString();
    auto writer = attach(extra);
    // Each series gets both an end date and a count, including the one its method does not use.
    // That is what lets the reading below tell an ignored column from one never written. The
    // methods count 0, 1, 2 in this order, which also sets the subject's number and the starting
    // hour: 9, 10 and 11.
    const struct {
        int method;
        QDate endDate;
        int count;
    } series[] = {{PatternEndByDate, QDate(2024, 6, 28), 10},
                  {PatternEndAfterCount, QDate(), 4},
                  {PatternNoEnd, QDate(2031, 1, 1), 6}};
    QList<int> ids;
    for (const auto& s : series) {
        auto master = writer->calendar.createEvent();
        master->Subject = QStringLiteral("Série %1 \"q\"").arg(s.method);
        master->StartDateTime = at(2024, 6, 3, 9 + s.method);
        master->EndDateTime = master->StartDateTime.addSecs(1800);
        const RecurrencePatternPtr p = master->createRecurrence();
        p->PatternEndMethod = s.method;
        p->PatternEndDate = s.endDate;
        p->PatternEndAfterOccurrences = s.count;
        p->Options.type = RecurrenceDaily;
        p->Options.interval = 1;
        p->customProperties.setValue(QStringLiteral("Note"), QStringLiteral("l'été \\ \"x\""));
        ASSERT_TRUE(writer->calendar.addEvent(master))
            << writer->calendar.lastError().toStdString();
        ids << master->EventID;
    }
    // Both end columns are written whatever the method.
    EXPECT_EQ(column(QStringLiteral("CalendarRecurrencePatterns"), QStringLiteral("PatternEndDate"),
                     QStringLiteral("PatternEndMethod = 2"))
                  .toDate(),
              QDate(2031, 1, 1));
    EXPECT_EQ(column(QStringLiteral("CalendarRecurrencePatterns"),
                     QStringLiteral("PatternEndAfterOccurrences"),
                     QStringLiteral("PatternEndMethod = 2"))
                  .toInt(),
              6);

    // One occurrence of the first series moved, another one deleted.
    QList<CalendarEventPtr> shown = readDay(*writer, QDate(2024, 6, 4));
    // The three series all show on this day, so the subject picks the first one, and the state
    // makes sure it is a computed occurrence rather than a stored exception.
    CalendarEventPtr moved;
    for (const auto& e : shown)
        if (e->RecurrenceState == RecurrenceOccurrence &&
            e->Subject.startsWith(QStringLiteral("Série 0")))
            moved = e;
    ASSERT_TRUE(moved);
    moved->StartDateTime = at(2024, 6, 4, 15);
    moved->EndDateTime = at(2024, 6, 4, 16);
    moved->Subject = QStringLiteral("Déplacé");
    // Saving an occurrence does not touch the master's times. It becomes an exception row with its
    // new time, 15:00, that also remembers the original 09:00 to 09:30; this is what tells the
    // series which of its occurrences to leave out.
    ASSERT_TRUE(writer->calendar.changeEvent(moved)) << writer->calendar.lastError().toStdString();
    shown = readDay(*writer, QDate(2024, 6, 5));
    CalendarEventPtr removed;
    for (const auto& e : shown)
        if (e->RecurrenceState == RecurrenceOccurrence &&
            e->Subject.startsWith(QStringLiteral("Série 0")))
            removed = e;
    ASSERT_TRUE(removed);
    // Deleting an occurrence adds a row instead of removing one: an exception marked as deleted,
    // holding the original start. Without it the pattern would produce the occurrence again at the
    // next read.
    ASSERT_TRUE(writer->calendar.deleteEvent(removed))
        << writer->calendar.lastError().toStdString();

    auto reader = attach(extra);
    for (int i = 0; i < 3; ++i) {
        CalendarEventPtr master;
        reader->store.onReadEvent(ids[i], master);
        ASSERT_TRUE(master);
        RecurrencePatternPtr p;
        // Reading a series takes two steps: the master's row tells its pattern's id through a
        // custom property, then the pattern is read by that id and brings its exceptions along.
        reader->store.onReadPattern(
            master->customProperties.value(QStringLiteral("process_RecurrencePatternID")).toInt(),
            p);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->MasterEventID, ids[i]);
        EXPECT_EQ(p->EventStartTime, QTime(9 + series[i].method, 0));
        EXPECT_EQ(p->EventDuration, 30);
        EXPECT_EQ(p->PatternStartDate, QDate(2024, 6, 3));
        EXPECT_EQ(p->PatternEndMethod, series[i].method);
        EXPECT_EQ(p->Options.type, RecurrenceDaily);
        EXPECT_EQ(p->customProperties.value(QStringLiteral("Note")).toString(),
                  QStringLiteral("l'été \\ \"x\""));
        // Only the column of the end method is read.
        EXPECT_EQ(p->PatternEndDate,
                  series[i].method == PatternEndByDate ? QDate(2024, 6, 28) : QDate());
        // The third series stored 6 and still reads 10, so 10 is what a pattern holds when its
        // count is not taken from the table. In the same way its stored date of 1 January 2031
        // comes back as no date.
        EXPECT_EQ(p->PatternEndAfterOccurrences, series[i].method == PatternEndAfterCount ? 4 : 10);
        if (i > 0) {
            EXPECT_TRUE(p->exceptions().isEmpty());
            continue;
        }
        ASSERT_EQ(p->exceptions().size(), 2);
        for (const auto& exception : p->exceptions()) {
            EXPECT_EQ(exception->RecurrenceState, RecurrenceException);
            if (exception->RExceptionDeleted) {
                EXPECT_EQ(exception->RExceptionStartTimeOrig, at(2024, 6, 5, 9));
            } else {
                EXPECT_EQ(exception->Subject, QStringLiteral("Déplacé"));
                EXPECT_EQ(exception->StartDateTime, at(2024, 6, 4, 15));
                EXPECT_EQ(exception->RExceptionStartTimeOrig, at(2024, 6, 4, 9));
                EXPECT_EQ(exception->RExceptionEndTimeOrig, at(2024, 6, 4, 9, 30));
            }
        }
    }
    // The other agenda shows the moved occurrence and not the deleted one.
    EXPECT_EQ(
        subjects(readDay(*reader, QDate(2024, 6, 4))).filter(QStringLiteral("Déplacé")).size(), 1);
    // The other two series still have their occurrence on this day, so the list is not empty; the
    // filter looks for the first series alone.
    EXPECT_EQ(
        subjects(readDay(*reader, QDate(2024, 6, 5))).filter(QStringLiteral("Série 0")).size(), 0);
}

// No OpenDB call is made here. Requests for events leave the list empty, creating answers false,
// and nothing throws, unlike on a connection that was open and then lost.
TEST_F(MySqlStoreTest, NeverOpenedProviderAnswersAsClosed) {
    providerMySQL store;
    CalendarDataProvider calendar;
    store.SetCalendar(&calendar);
    QList<CalendarEventPtr> events;
    store.onRetrieveDayEvents(QDate(2024, 5, 6), events);
    store.onGetUpcomingEvents(at(2024, 5, 6, 8), 60, events);
    EXPECT_TRUE(events.isEmpty());
    auto e = calendar.createEvent();
    // An id no server would give, so that a store that wrote to it, even just a 0, would be
    // noticed.
    int newId = -7;
    bool result = true;
    store.onCreateEvent(e, newId, result);
    EXPECT_FALSE(result);
    EXPECT_EQ(newId, -7);
    // Both starting values are tried because the closed store must leave the flag as the caller
    // set it. With one value alone, a store that always answered the same could not be told from
    // one that does not answer.
    for (bool given : {true, false}) {
        bool deleted = given;
        store.onDeleteEvent(e, deleted);
        EXPECT_EQ(deleted, given);
    }
}

TEST_F(MySqlStoreTest, DayRequestComparesDaysOnlyAndSkipsExceptionsAndUnreadableRows) {
    // This one starts the evening before and ends the morning after, so neither of its ends lies
    // on the requested day. A condition on the start or the end alone would miss it.
    const int across = insertRow({{QStringLiteral("Subject"), QStringLiteral("across")},
                                  {QStringLiteral("StartDateTime"), at(2023, 12, 31, 23)},
                                  {QStringLiteral("EndDateTime"), at(2024, 1, 2, 1)}});
    insertRow({{QStringLiteral("Subject"), QStringLiteral("exception")},
               {QStringLiteral("StartDateTime"), at(2024, 1, 1, 9)},
               {QStringLiteral("EndDateTime"), at(2024, 1, 1, 10)},
               {QStringLiteral("RecurrenceState"), 3}});
    // The XML is cut off in the middle of a tag. One row that cannot be read must not cost the
    // caller the rest of the day: it is left out and the store's warning says so.
    insertRow(
        {{QStringLiteral("Subject"), QStringLiteral("broken")},
         {QStringLiteral("StartDateTime"), at(2024, 1, 1, 11)},
         {QStringLiteral("EndDateTime"), at(2024, 1, 1, 12)},
         {QStringLiteral("CustomPropertiesXMLData"), QStringLiteral("<CustomProperties><oops")}});
    // The request answers with the master as a row and does not work out occurrences, so it needs
    // no pattern; none is inserted here for the number 5. The number travels to the caller as a
    // custom property, checked below.
    insertRow({{QStringLiteral("Subject"), QStringLiteral("master")},
               {QStringLiteral("StartDateTime"), at(2024, 1, 1, 23, 59)},
               {QStringLiteral("EndDateTime"), at(2024, 1, 2, 0, 30)},
               {QStringLiteral("RecurrenceState"), 1},
               {QStringLiteral("RecurrencePatternID"), 5}});
    // The two neighbours of the day. This one starts exactly at the midnight that ends the day,
    // the next one ends at 23:59 of the evening before; neither belongs to the answer.
    insertRow({{QStringLiteral("Subject"), QStringLiteral("next day")},
               {QStringLiteral("StartDateTime"), at(2024, 1, 2, 0, 0)},
               {QStringLiteral("EndDateTime"), at(2024, 1, 2, 1)}});
    insertRow({{QStringLiteral("Subject"), QStringLiteral("day before")},
               {QStringLiteral("StartDateTime"), at(2023, 12, 31, 8)},
               {QStringLiteral("EndDateTime"), at(2023, 12, 31, 23, 59)}});

    auto a = attach();
    QList<CalendarEventPtr> events;
    a->store.onRetrieveDayEvents(QDate(2024, 1, 1), events);
    EXPECT_EQ(subjects(events), QStringList({QStringLiteral("across"), QStringLiteral("master")}));
    ASSERT_FALSE(events.isEmpty());
    EXPECT_EQ(events[0]->EventID, across);
    EXPECT_EQ(events[1]->customProperties.value(QStringLiteral("process_RecurrenceState")).toInt(),
              1);
    EXPECT_EQ(
        events[1]->customProperties.value(QStringLiteral("process_RecurrencePatternID")).toInt(),
        5);
    EXPECT_TRUE(a->store.lastWarning().contains(QStringLiteral("skipped")));
}

TEST_F(MySqlStoreTest, UpcomingRequestFindsMastersThroughTheirExceptions) {
    // With 60 minutes the window closes at 09:00. What counts is the start less the reminder's
    // minutes: for "due", 09:10 less 15 minutes is 08:55, within the window.
    const QDateTime from = at(2024, 5, 6, 8);
    // Due by 9:00 on its own reminder.
    insertRow({{QStringLiteral("Subject"), QStringLiteral("due")},
               {QStringLiteral("StartDateTime"), at(2024, 5, 6, 9, 10)},
               {QStringLiteral("IsReminder"), 1},
               {QStringLiteral("ReminderMinutesBeforeStart"), 15}});
    // Due long ago: no lower bound.
    insertRow({{QStringLiteral("Subject"), QStringLiteral("overdue")},
               {QStringLiteral("StartDateTime"), at(2024, 5, 1, 9)},
               {QStringLiteral("IsReminder"), 1}});
    // Starts at 09:30 with 15 minutes of warning, so its reminder falls at 09:15, after the window
    // has closed.
    insertRow({{QStringLiteral("Subject"), QStringLiteral("later")},
               {QStringLiteral("StartDateTime"), at(2024, 5, 6, 9, 30)},
               {QStringLiteral("IsReminder"), 1},
               {QStringLiteral("ReminderMinutesBeforeStart"), 15}});
    // Its start at 08:30 lies well within the window, but without the reminder flag the time plays
    // no part.
    insertRow({{QStringLiteral("Subject"), QStringLiteral("no reminder")},
               {QStringLiteral("StartDateTime"), at(2024, 5, 6, 8, 30)}});
    // A master without a reminder of its own whose exception has one.
    insertRow({{QStringLiteral("Subject"), QStringLiteral("master")},
               {QStringLiteral("StartDateTime"), at(2024, 5, 1, 9)},
               {QStringLiteral("RecurrenceState"), 1},
               {QStringLiteral("RecurrencePatternID"), 8}});
    // The exception is due, yet the answer holds its master and not the exception itself: the two
    // are linked by pattern number 8. The caller gets the series and can find the exception
    // through it.
    insertRow({{QStringLiteral("Subject"), QStringLiteral("its exception")},
               {QStringLiteral("StartDateTime"), at(2024, 5, 6, 8, 50)},
               {QStringLiteral("RecurrenceState"), 3},
               {QStringLiteral("RecurrencePatternID"), 8},
               {QStringLiteral("IsReminder"), 1}});
    // The counterpart: a master like the one above, but with no exception under its number 9. It
    // must stay out, so the link has to go by the pattern's number and not merely by the existence
    // of a due exception.
    insertRow({{QStringLiteral("Subject"), QStringLiteral("other master")},
               {QStringLiteral("StartDateTime"), at(2024, 5, 1, 9)},
               {QStringLiteral("RecurrenceState"), 1},
               {QStringLiteral("RecurrencePatternID"), 9}});

    auto a = attach();
    QList<CalendarEventPtr> events;
    a->store.onGetUpcomingEvents(from, 60, events);
    EXPECT_EQ(subjects(events), QStringList({QStringLiteral("due"), QStringLiteral("overdue"),
                                             QStringLiteral("master")}));
}

TEST_F(MySqlStoreTest, MissingIdsGiveNothingAndVanishedRowsAreNotSaved) {
    auto a = attach();
    CalendarEventPtr event;
    a->store.onReadEvent(9999, event);
    EXPECT_FALSE(event);
    RecurrencePatternPtr pattern;
    a->store.onReadPattern(9999, pattern);
    EXPECT_FALSE(pattern);

    auto e = a->calendar.createEvent();
    e->Subject = QStringLiteral("même");
    e->StartDateTime = at(2024, 5, 6, 9);
    e->EndDateTime = at(2024, 5, 6, 10);
    int id = 0;
    bool result = false;
    a->store.onCreateEvent(e, id, result);
    ASSERT_TRUE(result);
    // The store hands the new id back through its argument and leaves the event alone. The
    // calendar normally copies it over; called directly, the test has to, or the update would not
    // know its row.
    e->EventID = id;
    // Saving without a change answers true (the server reports no row changed).
    result = false;
    a->store.onUpdateEvent(e, result);
    EXPECT_TRUE(result);
    exec(QStringLiteral("DELETE FROM CalendarEvents"));
    // Now the row is gone. The server again reports that no row changed, as for the unchanged save
    // above, but this time the answer must be false: the store has to tell the two apart.
    a->store.onUpdateEvent(e, result);
    EXPECT_FALSE(result);

    auto p = RecurrencePattern::create(4242);
    a->store.onUpdatePattern(p, result);
    EXPECT_FALSE(result);
}

TEST_F(MySqlStoreTest, FailedOpeningShowsTheDriversDescriptionOnly) {
    // Created before the failing calls so that it collects the messages the store shows, instead
    // of a window waiting for a click.
    ui::RecordingUi ui;
    providerMySQL store;
    CalendarDataProvider calendar;
    store.SetCalendar(&calendar);
    EXPECT_FALSE(store.OpenDB(QStringLiteral("Provider=Custom;DSN=Calendar_Nowhere")));
    EXPECT_FALSE(store.OpenDB(connectionString(QStringLiteral("UID=nobody;PWD=s3cr3t-word"))));
    EXPECT_FALSE(store.OpenDB(QStringLiteral("Provider=Custom")));
    // Each failed opening shows exactly one message, whatever failed: an unknown data source, a
    // refused login or a text with no data source at all.
    ASSERT_EQ(ui.messages().size(), 3u);
    for (const auto& m : ui.messages()) {
        EXPECT_TRUE(m.text.startsWith(QStringLiteral("Cannot open SQL Server DB: ")))
            << m.text.toStdString();
        // The fixed beginning is 27 characters long, its final space included, so a longer text
        // means that the driver's description follows.
        EXPECT_GT(m.text.size(), 27) << "the description is missing";
        EXPECT_FALSE(m.text.contains(QStringLiteral("s3cr3t"))) << m.text.toStdString();
        EXPECT_FALSE(m.text.contains(QStringLiteral("Provider="))) << m.text.toStdString();
        EXPECT_EQ(m.style, ui::vbOKOnly);
        EXPECT_TRUE(m.title.isEmpty());
    }
    QList<CalendarEventPtr> events;
    store.onRetrieveDayEvents(QDate(2024, 5, 6), events);
    EXPECT_TRUE(events.isEmpty());
    bool result = true;
    int id = 0;
    // A store whose opening failed answers just as one that was never opened.
    store.onCreateEvent(calendar.createEvent(), id, result);
    EXPECT_FALSE(result);

    // The calendar's own connection string, "DSN=" included, opens.
    EXPECT_TRUE(store.OpenDB(connectionString()));
    // The same object can be opened after its failures, and success shows nothing: the count stays
    // at three.
    EXPECT_EQ(ui.messages().size(), 3u);
}

TEST_F(MySqlStoreTest, TwoAgendaProcessesShareTheStore) {
    auto a = attach();
    const QDate day(2024, 5, 6);
    // Runs the helper program to its end and returns what it printed. The connection string comes
    // first, then the command and its arguments. Being another process, it shares nothing with
    // this calendar except the tables. The wait is at most two minutes.
    auto peer = [&](const QStringList& arguments) {
        QProcess p;
        p.start(cadrelle::testing::binFolder() + QStringLiteral("/sqlstore_peer"),
                QStringList{connectionString()} + arguments);
        EXPECT_TRUE(p.waitForFinished(120000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    // This first read matters: the calendar has already seen the day as empty when the other
    // process adds to it. A calendar that kept that answer would fail the reads that follow.
    EXPECT_TRUE(readDay(*a, day).isEmpty());
    const QString added =
        peer({QStringLiteral("add"), QStringLiteral("Peer"), QStringLiteral("1")});
    // The helper prints the id, a space, then the subject. Anything else converts to 0, and the
    // next line stops the case before a wrong id is used for the change and the deletion.
    const int id = added.section(QLatin1Char(' '), 0, 0).toInt();
    ASSERT_GT(id, 0) << added.toStdString();
    EXPECT_EQ(subjects(readDay(*a, day)), QStringList{QStringLiteral("Peer-1")});
    peer({QStringLiteral("change"), QString::number(id), QStringLiteral("Changé ailleurs")});
    EXPECT_EQ(subjects(readDay(*a, day)), QStringList{QStringLiteral("Changé ailleurs")});

    auto mine = a->calendar.createEvent();
    mine->Subject = QStringLiteral("Ici");
    mine->StartDateTime = at(2024, 5, 6, 14);
    mine->EndDateTime = at(2024, 5, 6, 15);
    ASSERT_TRUE(a->calendar.addEvent(mine));
    // The other direction: the helper lists one subject per line and must see both its own changed
    // appointment and the one just added here.
    EXPECT_EQ(peer({QStringLiteral("list")}).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              QStringList({QStringLiteral("Changé ailleurs"), QStringLiteral("Ici")}));

    peer({QStringLiteral("delete"), QString::number(id)});
    EXPECT_EQ(subjects(readDay(*a, day)), QStringList{QStringLiteral("Ici")});
}

// Both processes add 200 events at the same time to the same table. Each must learn the id of its
// own row; an id looked up as the highest in the table, for instance, could be the other's.
TEST_F(MySqlStoreTest, InterleavedAddsEachGetTheirOwnId) {
    auto a = attach();
    QProcess other;
    other.start(
        cadrelle::testing::binFolder() + QStringLiteral("/sqlstore_peer"),
        {connectionString(), QStringLiteral("add"), QStringLiteral("B"), QStringLiteral("200")});
    // Waits for the start only, so that the loop below runs while the helper is adding too.
    // Waiting for its end here would put the adds one after the other and test nothing shared.
    ASSERT_TRUE(other.waitForStarted());
    QMap<int, QString> ids;
    for (int i = 1; i <= 200; ++i) {
        auto e = a->calendar.createEvent();
        e->Subject = QStringLiteral("A-%1").arg(i);
        e->StartDateTime = at(2024, 5, 7, 8).addSecs(60 * i);
        e->EndDateTime = e->StartDateTime.addSecs(600);
        ASSERT_TRUE(a->calendar.addEvent(e)) << a->calendar.lastError().toStdString();
        // An id met twice within this process is caught here; one shared between the two processes
        // is caught when the helper's output is read.
        ASSERT_FALSE(ids.contains(e->EventID));
        ids.insert(e->EventID, e->Subject);
    }
    ASSERT_TRUE(other.waitForFinished(180000));
    ASSERT_EQ(other.exitCode(), 0) << other.readAllStandardError().toStdString();
    for (const QString& line : QString::fromUtf8(other.readAllStandardOutput())
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const int id = line.section(QLatin1Char(' '), 0, 0).toInt();
        ASSERT_FALSE(ids.contains(id)) << id;
        // Takes everything behind the first space, so a subject containing spaces would stay
        // whole.
        ids.insert(id, line.section(QLatin1Char(' '), 1));
    }
    ASSERT_EQ(ids.size(), 400);
    QSqlQuery rows(sql());
    ASSERT_TRUE(rows.exec(QStringLiteral("SELECT EventID, Subject FROM CalendarEvents")));
    int count = 0;
    while (rows.next()) {
        ++count;
        // Distinct ids are not enough: two processes could have swapped theirs. The table tells
        // which subject each id really has, and an id unknown to both gives an empty text here,
        // which matches no subject written.
        EXPECT_EQ(ids.value(rows.value(0).toInt()), rows.value(1).toString());
    }
    EXPECT_EQ(count, 400);
}

namespace {

// Keeps what overlaps the range and writes it as "subject | start | end". Filtering makes a read
// that took more than the range comparable with one that did not, and sorting removes differences
// of order. The expected beginnings in the case below rely on this format.
QStringList shownIn(const QList<CalendarEventPtr>& events, const QDateTime& from,
                    const QDateTime& to) {
    QStringList list;
    for (const CalendarEventPtr& e : events)
        if (overlapsRange(e->StartDateTime, e->EndDateTime, from, to))
            list << QStringLiteral("%1 | %2 | %3")
                        .arg(e->Subject, e->StartDateTime.toString(Qt::ISODate),
                             e->EndDateTime.toString(Qt::ISODate));
    list.sort();
    return list;
}

} // namespace

// The reads of tables with the read columns touch only what can meet their
// days, and show what the unbounded reads of tables without them show: the
// same rows read both ways, the columns dropped in between.
class MySqlBoundedReads : public MySqlStoreTest {
  protected:
    // Fills the tables with rows that are hard to find by a search bounded in time: long,
    // inverted, moved far away, or with a length that changed. The 20000 rows of history come from
    // MariaDB's sequence tables, one every four hours from January 2014 to February 2023, so that
    // a scan would cost something and an index is worth using.
    void fill(Attached& a) {
        const auto add = [&](const QString& subject, const QDateTime& start, const QDateTime& end,
                             bool reminder = false) {
            auto e = a.calendar.createEvent();
            e->Subject = subject;
            e->StartDateTime = start;
            e->EndDateTime = end;
            e->IsReminder = reminder;
            e->ReminderMinutesBeforeStart = 30;
            EXPECT_TRUE(a.calendar.addEvent(e)) << a.calendar.lastError().toStdString();
            return e;
        };
        // Years of history, written by another program.
        exec(QStringLiteral(
            "INSERT INTO CalendarEvents (Subject, StartDateTime, EndDateTime) SELECT 'histoire', "
            "'2014-01-06 09:00:00' + INTERVAL seq * 4 HOUR, '2014-01-06 09:20:00' + INTERVAL "
            "seq * 4 HOUR FROM seq_1_to_20000"));
        // Covers all the March and early April days looked at, though it starts eight weeks before
        // them. A search that went back by a few days from the range would miss it.
        add(QStringLiteral("long"), at(2024, 1, 15, 8), at(2024, 4, 20, 18));
        add(QStringLiteral("minuit"), at(2024, 3, 11, 23, 30), at(2024, 3, 12, 0, 30));
        // With the 30 minutes that add() sets, the reminder falls at 08:30 and is due when look()
        // checks at 08:45. The next one is six days older and must be due as well.
        add(QStringLiteral("rappel"), at(2024, 3, 12, 9), at(2024, 3, 12, 9, 20), true);
        add(QStringLiteral("rappel ancien"), at(2024, 3, 6, 9), at(2024, 3, 6, 9, 20), true);

        auto weekly = a.calendar.createEvent();
        weekly->Subject = QStringLiteral("lundi jeudi");
        weekly->StartDateTime = at(2019, 1, 7, 9);
        weekly->EndDateTime = at(2019, 1, 7, 9, 30);
        weekly->IsReminder = true;
        RecurrencePatternPtr p = weekly->createRecurrence();
        p->PatternStartDate = QDate(2019, 1, 7);
        p->EventStartTime = QTime(9, 0);
        p->EventDuration = 30;
        p->Options.type = RecurrenceWeekly;
        // Bit 2 is Monday and 16 is Thursday. The series has no end, so the range in June 2031
        // must still show it.
        p->Options.dayMask = 2 | 16;
        p->PatternEndMethod = PatternNoEnd;
        ASSERT_TRUE(a.calendar.addEvent(weekly)) << a.calendar.lastError().toStdString();

        auto five = a.calendar.createEvent();
        five->Subject = QStringLiteral("cinq jours");
        five->StartDateTime = at(2024, 3, 8, 11);
        five->EndDateTime = at(2024, 3, 8, 11, 45);
        p = five->createRecurrence();
        p->PatternStartDate = QDate(2024, 3, 8);
        p->EventStartTime = QTime(11, 0);
        p->EventDuration = 45;
        p->Options.type = RecurrenceDaily;
        p->PatternEndMethod = PatternEndAfterCount;
        p->PatternEndAfterOccurrences = 5;
        ASSERT_TRUE(a.calendar.addEvent(five)) << a.calendar.lastError().toStdString();
        // The occurrence to move has no row yet; populating its day is what produces an object for
        // it that can be changed and saved.
        ASSERT_TRUE(a.calendar.populate(at(2024, 3, 9), at(2024, 3, 10)));
        for (const CalendarEventPtr& e : a.calendar.events())
            if (e->Subject == QStringLiteral("cinq jours")) {
                e->Subject = QStringLiteral("cinq jours déplacé");
                // Five days from 8 March end on 12 March. The moved occurrence lies far behind
                // that, so the read of 1 June must reach a series that is already over by its
                // pattern.
                e->StartDateTime = at(2024, 6, 1, 9);
                e->EndDateTime = at(2024, 6, 1, 9, 30);
                e->IsReminder = true;
                ASSERT_TRUE(a.calendar.changeEvent(e)) << a.calendar.lastError().toStdString();
            }

        // Series written by another program: masters with the times of their
        // first occurrence only, a yearly one ended by a date, a monthly one
        // ended by a count.
        exec(QStringLiteral(
            "INSERT INTO CalendarRecurrencePatterns (RecurrencePatternID, MasterEventID, "
            "EventStartTime, EventDuration, PatternStartDate, PatternEndMethod, PatternEndDate, "
            "PatternEndAfterOccurrences, OptionsData1, OptionsData2, OptionsData3, OptionsData4) "
            "VALUES (901, 90001, '1899-12-30 14:00:00', 60, '2020-03-11', 0, '2030-12-31', 0, 5, "
            "1, 0, 311), (902, 90002, '1899-12-30 16:00:00', 60, '2023-05-31', 1, "
            "'1899-12-30', 12, 3, 1, 0, 131)"));
        // Master and pattern name each other, so both rows get ids chosen by hand. "le 31" has
        // twelve occurrences from May 2023, the last in April 2024, a month without a 31st: it
        // shows on 30 April, which is why a range starts on the 29th.
        exec(QStringLiteral(
            "INSERT INTO CalendarEvents (EventID, Subject, StartDateTime, EndDateTime, "
            "RecurrenceState, RecurrencePatternID, IsReminder) VALUES (90001, 'chaque 11 mars', "
            "'2020-03-11 14:00:00', '2020-03-11 15:00:00', 1, 901, 1), (90002, 'le 31', "
            "'2023-05-31 16:00:00', '2023-05-31 17:00:00', 1, 902, 0)"));
        // Rows of another program: one in the hour the spring change skips,
        // one ending the day before it starts.
        exec(QStringLiteral(
            "INSERT INTO CalendarEvents (Subject, StartDateTime, EndDateTime) VALUES ('heure "
            "d''été', '2026-03-29 02:30:00', '2026-03-29 03:30:00'), ('à l''envers', "
            "'2024-03-13 15:00:00', '2024-03-12 16:00:00')"));

        // An end typed with a wrong year, three years of all-day leave, a
        // length changed by edits.
        add(QStringLiteral("trente-six ans"), at(2026, 12, 18, 9), at(2062, 12, 18, 9, 30));
        // Ends at the midnight that begins 2030, so its last day is 31 December 2029. The range in
        // February 2028 lies entirely inside it.
        auto leave = a.calendar.createEvent();
        leave->Subject = QStringLiteral("congé de trois ans");
        leave->StartDateTime = at(2027, 1, 1);
        leave->EndDateTime = at(2030, 1, 1);
        leave->IsAllDayEvent = true;
        ASSERT_TRUE(a.calendar.addEvent(leave)) << a.calendar.lastError().toStdString();
        const CalendarEventPtr elastic =
            add(QStringLiteral("élastique"), at(2024, 3, 14, 9), at(2024, 3, 14, 9, 30));
        // The end moves to September, back to the same morning, then to 20 March. What is stored
        // about the length has to follow each save: were the September end still in effect, the
        // appointment would show on 1 August, one of the ranges of look().
        for (const QDateTime& end : {at(2024, 9, 1, 9), at(2024, 3, 14, 10), at(2024, 3, 20, 12)}) {
            elastic->EndDateTime = end;
            ASSERT_TRUE(a.calendar.changeEvent(elastic)) << a.calendar.lastError().toStdString();
        }
        // Twenty years of a weekly series, its first occurrence moved before
        // its start, its last after its end, one a year moved by an hour;
        // and a series whose first day's time the spring change skips.
        const auto series = [&](const QString& subject, const QDate& start, const QTime& time,
                                const std::function<void(RecurrencePattern&)>& shape) {
            auto master = a.calendar.createEvent();
            master->Subject = subject;
            master->StartDateTime = wallClockTime(start, time);
            master->EndDateTime = wallClockAdd(master->StartDateTime, 30);
            RecurrencePatternPtr q = master->createRecurrence();
            q->PatternStartDate = start;
            q->EventStartTime = time;
            q->EventDuration = 30;
            shape(*q);
            ASSERT_TRUE(a.calendar.addEvent(master)) << a.calendar.lastError().toStdString();
        };
        series(QStringLiteral("vingt ans"), QDate(2004, 1, 5), QTime(17, 0),
               [](RecurrencePattern& q) {
                   q.Options.type = RecurrenceWeekly;
                   q.Options.dayMask = 2;
                   q.PatternEndMethod = PatternEndByDate;
                   q.PatternEndDate = QDate(2023, 12, 25);
               });
        // On this day the clock jumps from 02:00 to 03:00, so 02:30 does not exist. The expected
        // list shows the first occurrence at 03:00, and the plain row inserted above with the same
        // stored time likewise.
        series(QStringLiteral("série d'été"), QDate(2026, 3, 29), QTime(2, 30),
               [](RecurrencePattern& q) {
                   q.Options.type = RecurrenceDaily;
                   q.PatternEndMethod = PatternEndAfterCount;
                   q.PatternEndAfterOccurrences = 3;
               });
        // Finds an occurrence by its exact start and its original subject, then saves it under a
        // new subject and time. The change of subject means the same occurrence cannot be found
        // and moved a second time.
        const auto move = [&](const QDateTime& start, const QDateTime& to) {
            ASSERT_TRUE(a.calendar.populate(QDateTime(start.date(), QTime(0, 0)),
                                            QDateTime(start.date().addDays(1), QTime(0, 0))));
            CalendarEventPtr found;
            for (const CalendarEventPtr& e : a.calendar.events())
                if (e->Subject == QStringLiteral("vingt ans") && e->StartDateTime == start)
                    found = e;
            ASSERT_TRUE(found) << start.toString(Qt::ISODate).toStdString();
            found->Subject = QStringLiteral("vingt ans déplacé");
            found->StartDateTime = to;
            found->EndDateTime = to.addSecs(1800);
            ASSERT_TRUE(a.calendar.changeEvent(found)) << a.calendar.lastError().toStdString();
        };
        // June 2003 is seven months before the series begins, and the target of the next call, May
        // 2026, over two years after it ends. Both days are among the ranges, so the series must
        // be found from outside its own period.
        move(at(2004, 1, 5, 17), at(2003, 6, 2, 10));
        move(at(2023, 12, 25, 17), at(2026, 5, 4, 10));
        // The loop takes one year in three from 2005 to 2020, six in all, and moves the occurrence
        // of the first Monday of June from 17:00 to 18:00. For 2014 that is 2 June, which the
        // expected list names together with the untouched 9 June.
        for (int year = 2005; year <= 2022; year += 3) {
            QDate june(year, 6, 1);
            while (june.dayOfWeek() != 1)
                june = june.addDays(1);
            move(QDateTime(june, QTime(17, 0)), QDateTime(june, QTime(18, 0)));
        }
        // Refreshes the server's index statistics after the mass inserts. The choice between an
        // index and a scan rests on them, and the case that reads the plans depends on that
        // choice.
        exec(QStringLiteral("ANALYZE TABLE CalendarEvents, CalendarRecurrencePatterns"));
    }

    // What each range shows and which reminders are due, as the calendar
    // sees it.
    QStringList look(Attached& a) {
        const struct {
            QDateTime from, to;
        } ranges[] = {{at(2024, 3, 11), at(2024, 3, 12)},   {at(2024, 3, 11), at(2024, 3, 18)},
                      {at(2024, 4, 29), at(2024, 5, 2)},    {at(2024, 6, 1), at(2024, 6, 2)},
                      {at(2025, 3, 11), at(2025, 3, 12)},   {at(2031, 6, 2), at(2031, 6, 9)},
                      {at(2014, 2, 3), at(2014, 2, 4)},     {at(2024, 3, 13), at(2024, 3, 14)},
                      {at(2024, 8, 1), at(2024, 8, 2)},     {at(2044, 6, 6), at(2044, 6, 13)},
                      {at(2062, 12, 18), at(2062, 12, 19)}, {at(2028, 2, 1), at(2028, 3, 1)},
                      {at(2014, 6, 1), at(2014, 7, 1)},     {at(2003, 6, 2), at(2003, 6, 3)},
                      {at(2026, 5, 4), at(2026, 5, 5)},     {at(2026, 3, 29), at(2026, 3, 30)}};
        QStringList seen;
        for (const auto& r : ranges) {
            EXPECT_TRUE(a.calendar.populate(r.from, r.to)) << a.calendar.lastError().toStdString();
            seen << r.from.toString(Qt::ISODate) << shownIn(a.calendar.events(), r.from, r.to);
        }
        CalendarReminders reminders(a.calendar);
        reminders.setMonitoring(true);
        // At 08:45 on 12 March the appointment of 09:00 is due by its 30 minutes, and so is the
        // weekly occurrence of the day before. The one on Thursday 14 March is not yet.
        EXPECT_TRUE(reminders.check(at(2024, 3, 12, 8, 45))) << reminders.lastError().toStdString();
        for (const auto& reminder : reminders.all())
            seen << QStringLiteral("due: ") + reminder->event()->Subject + QLatin1Char(' ') +
                        reminder->event()->StartDateTime.toString(Qt::ISODate);
        return seen;
    }
};

TEST_F(MySqlBoundedReads, ShowTheSameAsUnboundedReadsOfTheSameRows) {
    QStringList bounded;
    {
        // The store lives in a block of its own so that it is closed before the table is altered.
        // Each shape of the tables gets a newly attached store, whose two answers tell which shape
        // it found.
        auto a = attach();
        EXPECT_TRUE(a->store.hasBoundedReads());
        EXPECT_TRUE(a->store.hasLongEnds());
        fill(*a);
        bounded = look(*a);
    }
    // Equal lists prove nothing if both lack the same entry, so the first list is also held
    // against these beginnings. Where the exact hour does not matter, as for "histoire", the text
    // stops after the T of the date.
    for (const char* expected : {"long | 2024-01-15T08:00:00",
                                 "minuit | 2024-03-11T23:30:00",
                                 "cinq jours | 2024-03-11T11:00:00",
                                 "lundi jeudi | 2024-03-14T09:00:00",
                                 "le 31 | 2024-04-30T16:00:00",
                                 "cinq jours déplacé | 2024-06-01T09:00:00",
                                 "chaque 11 mars | 2025-03-11T14:00:00",
                                 "lundi jeudi | 2031-06-05T09:00:00",
                                 "histoire | 2014-02-03T",
                                 "due: rappel 2024-03-12T09:00:00",
                                 "due: rappel ancien 2024-03-06T09:00:00",
                                 "due: lundi jeudi 2024-03-11T09:00:00",
                                 "à l'envers | 2024-03-13T15:00:00",
                                 "élastique | 2024-03-14T09:00:00",
                                 "trente-six ans | 2026-12-18T09:00:00",
                                 "congé de trois ans | 2027-01-01T00:00:00",
                                 "vingt ans | 2014-06-09T17:00:00",
                                 "vingt ans déplacé | 2014-06-02T18:00:00",
                                 "vingt ans déplacé | 2003-06-02T10:00:00",
                                 "vingt ans déplacé | 2026-05-04T10:00:00",
                                 "heure d'été | 2026-03-29T03:00:00",
                                 "série d'été | 2026-03-29T03:00:00"})
        EXPECT_TRUE(std::any_of(bounded.cbegin(), bounded.cend(),
                                [&](const QString& s) { return s.startsWith(expected); }))
            << expected << "\n"
            << bounded.join('\n').toStdString();

    // Tables made before the long appointments' column find them by length.
    exec(QStringLiteral("ALTER TABLE CalendarEvents DROP COLUMN LongEnd"));
    {
        auto b = attach();
        EXPECT_TRUE(b->store.hasBoundedReads());
        EXPECT_FALSE(b->store.hasLongEnds());
        EXPECT_EQ(look(*b), bounded);
    }
    // Dropping these two columns, the length and the end day of the series, leaves the tables
    // without any of the read columns. The result must equal the very first list, not merely the
    // one before.
    exec(QStringLiteral("ALTER TABLE CalendarEvents DROP COLUMN LengthSeconds"));
    exec(QStringLiteral("ALTER TABLE CalendarRecurrencePatterns DROP COLUMN SeriesEndDay"));
    auto b = attach();
    EXPECT_FALSE(b->store.hasBoundedReads());
    EXPECT_EQ(look(*b), bounded);
}

// The bounded statements use the tables' indexes, never a scan of a table.
TEST_F(MySqlBoundedReads, EveryStatementUsesAnIndex) {
    {
        auto a = attach();
        fill(*a);
    }
    using P = databases::SqlCalendarProvider;
    // The values in the order the statements bind them: earliest start,
    // last start (or end of the day), the day (or the time reminders are due
    // by), and again.
    const QStringList values = {QStringLiteral("'2024-03-04 00:00:00'"),
                                QStringLiteral("'2024-03-12 00:00:00'"),
                                QStringLiteral("'2024-03-11 00:00:00'")};
    // The expression for the time a reminder falls due, in MySQL's dialect. The statements on
    // upcoming events take it as an argument, so the plans checked are for this store's own form.
    const QString R = databases::SQLDataHelper::reminderTimeSQL(databases::StoreKindMySql);
    const QStringList statements = {
        P::longestPlainSQL(),
        P::longestLeadSQL(),
        P::rangePlainSQL(),
        P::rangeLongPlainSQL(),
        P::rangeLongPlainByLengthSQL(),
        P::rangeMastersSQL(),
        P::rangeSeriesSQL(QStringLiteral("TO_DAYS(?)")),
        P::upcomingPlainSQL(R),
        P::upcomingMastersSQL(R),
        P::upcomingSeriesSQL(QStringLiteral("TO_DAYS(?)"), R),
    };
    for (const QString& statement : statements) {
        // EXPLAIN is run on plain text, so each question mark is replaced by a literal. The count
        // starts anew for each statement and wraps after three values; it fits as long as the
        // statements bind their values in that repeating order.
        QString sql;
        int bound = 0;
        for (const QChar c : statement)
            sql += c == QLatin1Char('?') ? values[bound++ % values.size()] : QString(c);
        QSqlQuery plan(this->sql());
        ASSERT_TRUE(plan.exec(QStringLiteral("EXPLAIN ") + sql))
            << plan.lastError().text().toStdString() << "\n"
            << sql.toStdString();
        const int type = plan.record().indexOf(QStringLiteral("type"));
        const int table = plan.record().indexOf(QStringLiteral("table"));
        // The plan has a row for each table the statement reads. Type ALL means that the whole
        // table is scanned, which is what must not happen on either table.
        while (plan.next())
            EXPECT_NE(plan.value(type).toString(), QStringLiteral("ALL"))
                << plan.value(table).toString().toStdString() << " in " << sql.toStdString();
    }
    // The exceptions of a series that a range needs, by their original start
    // (idxExceptions) or meeting the range, as a read of 11 March binds them.
    const int series = column(QStringLiteral("CalendarRecurrencePatterns"),
                              QStringLiteral("MIN(RecurrencePatternID)"), QStringLiteral("1 = 1"))
                           .toInt();
    const QString id = QString::number(series);
    // Eleven values for three partial queries, each beginning with the id of the series. Here the
    // values do not repeat in a simple cycle, so they are listed one by one in the order they are
    // bound.
    const QStringList bound = {id,
                               QStringLiteral("'2024-03-09 00:00:00'"),
                               QStringLiteral("'2024-03-13 00:00:00'"),
                               id,
                               QStringLiteral("'2024-03-10 00:00:00'"),
                               QStringLiteral("'2024-03-12 00:00:00'"),
                               QStringLiteral("'2024-03-11 00:00:00'"),
                               QStringLiteral("'2024-03-11 00:00:00'"),
                               id,
                               QStringLiteral("'2024-03-11 00:00:00'"),
                               QStringLiteral("'2024-03-12 00:00:00'")};
    for (const bool byLongEnd : {true, false}) {
        QString sql;
        int next = 0;
        for (const QChar c : P::rangeExceptionsSQL(byLongEnd))
            sql += c == QLatin1Char('?') ? bound[next++] : QString(c);
        // Both forms of the statement must take exactly these values. If one gains or loses a
        // parameter, the case stops here instead of explaining a statement with the dates in the
        // wrong places.
        ASSERT_EQ(next, bound.size());
        QSqlQuery plan(this->sql());
        ASSERT_TRUE(plan.exec(QStringLiteral("EXPLAIN ") + sql))
            << plan.lastError().text().toStdString() << "\n"
            << sql.toStdString();
        const int type = plan.record().indexOf(QStringLiteral("type"));
        const int table = plan.record().indexOf(QStringLiteral("table"));
        const int key = plan.record().indexOf(QStringLiteral("key"));
        QStringList keys;
        while (plan.next()) {
            // A name in angle brackets stands for a temporary result. Reading it through in full
            // is normal, so it says nothing about the real tables.
            if (plan.value(table).toString().startsWith(QLatin1Char('<')))
                continue; // the union's result
            EXPECT_NE(plan.value(type).toString(), QStringLiteral("ALL")) << sql.toStdString();
            keys << plan.value(key).toString();
        }
        // The first key belongs to the part that looks by original start, and that one must use
        // this very index. For the other parts it is enough not to scan. Without any row in the
        // plan, value(0) gives an empty text and the check fails.
        EXPECT_EQ(keys.value(0), QStringLiteral("idxExceptions")) << sql.toStdString();
    }
}

// An appointment shows on the days it overlaps: one ending at midnight is
// not on the next day, in the store's answer to a day's request and in the
// calendar, on tables with the read columns (long appointments found by
// LongEnd or by their length) and without them.
TEST_F(MySqlStoreTest, AnAppointmentShowsOnlyOnTheDaysItOverlaps) {
    // The days are written out by hand, not computed, so the cases state the rule: the end is
    // excluded, and "soirée", which ends at midnight, stays on the 9th. An appointment without
    // length would cover nothing by that rule, and counts on the day it starts.
    const struct {
        const char* subject;
        QDateTime start, end;
        QList<int> days; // of March 2024
    } cases[] = {
        {"jour entier", at(2024, 3, 9), at(2024, 3, 10), {9}},
        {"trois jours entiers", at(2024, 3, 9), at(2024, 3, 12), {9, 10, 11}},
        {"soirée", at(2024, 3, 9, 22), at(2024, 3, 10), {9}},
        {"un jour et demi", at(2024, 3, 9, 12), at(2024, 3, 11), {9, 10}},
        {"nuit", at(2024, 3, 9, 23), at(2024, 3, 10, 1), {9, 10}},
        {"sans durée à minuit", at(2024, 3, 10), at(2024, 3, 10), {10}},
        {"commence à minuit", at(2024, 3, 12), at(2024, 3, 12, 0, 30), {12}},
    };
    {
        auto writer = attach();
        for (const auto& c : cases) {
            auto e = writer->calendar.createEvent();
            e->Subject = QString::fromUtf8(c.subject);
            e->StartDateTime = c.start;
            e->EndDateTime = c.end;
            // The first two cases alone get the all-day flag. The last condition keeps out the one
            // without length, whose start and end are both midnight.
            e->IsAllDayEvent =
                c.start.time() == QTime(0, 0) && c.end.time() == QTime(0, 0) && c.end > c.start;
            ASSERT_TRUE(writer->calendar.addEvent(e)) << writer->calendar.lastError().toStdString();
        }
    }
    const auto check = [&](const char* tables, bool answerToo) {
        auto a = attach();
        // The 8th and the 13th have no case of their own, so both edges are checked for
        // appointments that spill over to a neighbouring day.
        for (int day = 8; day <= 13; ++day) {
            QStringList expected;
            for (const auto& c : cases)
                if (c.days.contains(day))
                    expected << QString::fromUtf8(c.subject);
            expected.sort();
            QStringList shown = subjects(readDay(*a, QDate(2024, 3, day)));
            shown.sort();
            EXPECT_EQ(shown, expected) << tables << ", " << day << " March";
            if (!answerToo)
                continue;
            QList<CalendarEventPtr> answer;
            a->store.onRetrieveDayEvents(QDate(2024, 3, day), answer);
            QStringList answered = subjects(answer);
            answered.sort();
            EXPECT_EQ(answered, expected) << tables << ", the answer for " << day << " March";
        }
        // A week and a month read take each once, and only those.
        ASSERT_TRUE(a->calendar.populate(at(2024, 3, 10), at(2024, 3, 17)));
        // "jour entier" and "soirée" end exactly where this range begins and must be absent.
        // "trois jours entiers" covers two of its days and must still be listed once.
        QStringList week = subjects(a->calendar.events());
        week.sort();
        EXPECT_EQ(week, QStringList({"commence à minuit", "nuit", "sans durée à minuit",
                                     "trois jours entiers", "un jour et demi"}))
            << tables;
    };
    check("with LongEnd", true);
    exec(QStringLiteral("ALTER TABLE CalendarEvents DROP COLUMN LongEnd"));
    check("without LongEnd", true);
    exec(QStringLiteral("ALTER TABLE CalendarEvents DROP COLUMN LengthSeconds"));
    exec(QStringLiteral("ALTER TABLE CalendarRecurrencePatterns DROP COLUMN SeriesEndDay"));
    // The day text of such tables compares days only: the calendar keeps what
    // overlaps.
    check("without the read columns", false);
}

// A store whose only plain appointment ends before it starts (an older
// build's row, or another program's): it shows on its start day, its week
// and its month, never elsewhere.
TEST_F(MySqlStoreTest, AnAppointmentEndingBeforeItStartsAloneShowsOnItsStartDay) {
    // The row goes in by plain SQL with an end a full day before its start. With nothing else in
    // the table, no other appointment can widen what a read takes and bring this one in by chance.
    insertRow({{QStringLiteral("Subject"), QStringLiteral("à l'envers")},
               {QStringLiteral("StartDateTime"), at(2024, 3, 9, 8)},
               {QStringLiteral("EndDateTime"), at(2024, 3, 8, 8)}});
    // The complete tables come first, since the columns are dropped and not restored. Both shapes
    // must give the same answers from the same row.
    for (const bool bounded : {true, false}) {
        if (!bounded) {
            exec(QStringLiteral("ALTER TABLE CalendarEvents DROP COLUMN LongEnd"));
            exec(QStringLiteral("ALTER TABLE CalendarEvents DROP COLUMN LengthSeconds"));
            exec(QStringLiteral("ALTER TABLE CalendarRecurrencePatterns DROP COLUMN SeriesEndDay"));
        }
        auto a = attach();
        EXPECT_EQ(a->store.hasBoundedReads(), bounded);
        const struct {
            const char* name;
            QDateTime from, to;
            bool shows;
        } ranges[] = {
            {"its start day", at(2024, 3, 9), at(2024, 3, 10), true},
            {"its week", at(2024, 3, 4), at(2024, 3, 11), true},
            {"its month", at(2024, 3, 1), at(2024, 4, 1), true},
            {"the day it ends", at(2024, 3, 8), at(2024, 3, 9), false},
            {"the day after", at(2024, 3, 10), at(2024, 3, 11), false},
        };
        // The start decides. The week and the month contain both ends, but the two single days
        // around it show that the stored end, 8 March, attracts nothing.
        for (const auto& r : ranges) {
            ASSERT_TRUE(a->calendar.populate(r.from, r.to))
                << a->calendar.lastError().toStdString();
            EXPECT_EQ(subjects(a->calendar.events()),
                      r.shows ? QStringList{QStringLiteral("à l'envers")} : QStringList{})
                << r.name << (bounded ? "" : ", tables without the read columns");
        }
    }
}

// A read of a day or a month takes only the exceptions of a long series that
// it needs, and shows the same as before: occurrences moved by an hour or
// deleted, one moved after the series' end, one moved into a block of three
// days. A series changed from such a read keeps every exception, and its row
// still reaches the occurrence moved far from it.
TEST_F(MySqlStoreTest, ARangeReadTakesOnlyTheExceptionsOfTheRange) {
    // The series has 1094 daily occurrences, numbered 0 to 1093 from its first day. Numbers 0 to
    // 1087 become exceptions, which leaves the last six, from 26 to 31 December 2024.
    const QDate first(2022, 1, 3), last(2024, 12, 31);
    int patternId = 0;
    {
        auto writer = attach();
        auto master = writer->calendar.createEvent();
        master->Subject = QStringLiteral("série");
        master->StartDateTime = QDateTime(first, QTime(9, 0));
        master->EndDateTime = QDateTime(first, QTime(9, 30));
        const RecurrencePatternPtr p = master->createRecurrence();
        p->Options.type = RecurrenceDaily;
        p->PatternEndMethod = PatternEndByDate;
        p->PatternEndDate = last;
        ASSERT_TRUE(writer->calendar.addEvent(master))
            << writer->calendar.lastError().toStdString();
        patternId = p->RecurrencePatternID;
        // Every occurrence but the last six moved by an hour, one in five of
        // them deleted, as another workstation wrote them over the years.
        exec(QStringLiteral(
                 "INSERT INTO CalendarEvents (Subject, StartDateTime, EndDateTime, "
                 "RecurrenceState, RecurrencePatternID, RExceptionStartTimeOrig, "
                 "RExceptionEndTimeOrig, ISRecurrenceExceptionDeleted) SELECT 'déplacée', "
                 "'2022-01-03 10:00:00' + INTERVAL seq DAY, '2022-01-03 10:30:00' + INTERVAL "
                 "seq DAY, 3, %1, '2022-01-03 09:00:00' + INTERVAL seq DAY, '2022-01-03 "
                 "09:30:00' + INTERVAL seq DAY, seq % 5 = 4 FROM seq_0_to_1087")
                 .arg(patternId));
        // Two of the last six moved far: after the series' end, and into a
        // block of three days.
        const auto move = [&](const QDate& day, const QDateTime& to, int minutes) {
            // Reads the day and takes the occurrence the pattern still produces there. Only one of
            // the last six days can give one, since the others already have an exception row.
            CalendarEventPtr occurrence;
            for (const CalendarEventPtr& e : readDay(*writer, day))
                if (e->RecurrenceState == RecurrenceOccurrence)
                    occurrence = e;
            ASSERT_TRUE(occurrence) << day.toString(Qt::ISODate).toStdString();
            occurrence->Subject = QStringLiteral("loin");
            occurrence->StartDateTime = to;
            occurrence->EndDateTime = to.addSecs(60 * minutes);
            ASSERT_TRUE(writer->calendar.changeEvent(occurrence))
                << writer->calendar.lastError().toStdString();
        };
        move(QDate(2024, 12, 27), at(2025, 3, 3, 15), 30);
        // The length is 4320 minutes, so the block runs from 1 April 08:00 to 4 April 08:00. It is
        // later looked for on 2 April, a day on which it neither starts nor ends.
        move(QDate(2024, 12, 28), at(2025, 4, 1, 8), 3 * 1440);
    }
    const auto storedExceptions = [&] {
        return column(QStringLiteral("CalendarEvents"), QStringLiteral("COUNT(*)"),
                      QStringLiteral("RecurrenceState = 3"))
            .toInt();
    };
    ASSERT_EQ(storedExceptions(), 1088 + 2);
    // What a day shows: the occurrence moved by an hour, nothing when
    // deleted, the series' own in its last days.
    const auto expectedOn = [&](const QDate& day) {
        // The day's number decides. 1 June 2023 is number 514, which leaves 4 when divided by 5:
        // deleted, so nothing shows. 14 June is 527, which leaves 2: moved to 10:00. From 1088 on
        // the series' own time applies, except on 27 and 28 December, whose occurrences went
        // elsewhere; this function is not meant for those two days.
        const qint64 n = first.daysTo(day);
        if (n < 0 || day > last)
            return QStringList();
        if (n >= 1088)
            return QStringList{QStringLiteral("série 09:00")};
        return n % 5 == 4 ? QStringList() : QStringList{QStringLiteral("déplacée 10:00")};
    };
    // Counts an appointment on the day it starts only, so one list read for a whole month can be
    // checked day by day.
    const auto shownOn = [](const QList<CalendarEventPtr>& events, const QDate& day) {
        QStringList list;
        for (const CalendarEventPtr& e : events)
            if (e->StartDateTime.date() == day)
                list << e->Subject + e->StartDateTime.toString(QStringLiteral(" hh:mm"));
        return list;
    };

    // The same checks are repeated for each shape of the tables and after a change of the series.
    // Each run attaches a new store, so nothing read before can help it.
    const auto look = [&](const char* tables) {
        auto a = attach();
        for (const QDate& day : {QDate(2022, 1, 3), QDate(2023, 6, 14), QDate(2023, 6, 15),
                                 QDate(2024, 2, 29), QDate(2024, 12, 26), QDate(2024, 12, 31)}) {
            const QList<CalendarEventPtr> events = readDay(*a, day);
            EXPECT_EQ(shownOn(events, day), expectedOn(day))
                << tables << ", " << day.toString(Qt::ISODate).toStdString();
            for (const CalendarEventPtr& e : events)
                if (const RecurrencePatternPtr p = e->recurrencePattern()) {
                    // A pattern read for a day says that it does not hold all its exceptions, and
                    // it carries at most six of the 1090. Whoever saves such a pattern must not
                    // take the absent ones for deleted.
                    EXPECT_FALSE(p->holdsAllExceptions()) << tables;
                    EXPECT_LE(p->exceptions().size(), 6) << tables;
                }
        }
        ASSERT_TRUE(a->calendar.populate(at(2023, 6, 1), at(2023, 7, 1)));
        for (QDate day(2023, 6, 1); day.month() == 6; day = day.addDays(1))
            EXPECT_EQ(shownOn(a->calendar.events(), day), expectedOn(day))
                << tables << ", the month, " << day.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(subjects(readDay(*a, QDate(2025, 3, 3))), QStringList{QStringLiteral("loin")})
            << tables;
        EXPECT_EQ(subjects(readDay(*a, QDate(2025, 4, 2))), QStringList{QStringLiteral("loin")})
            << tables;
        // The occurrence of this day now lies in March 2025. The read must load that exception by
        // its original start, although its new time is far away; otherwise the pattern would show
        // the series at 09:00 as if nothing had moved.
        EXPECT_TRUE(readDay(*a, QDate(2024, 12, 27)).isEmpty()) << tables;

        // The store's answer for a day, by itself.
        RecurrencePatternPtr p;
        bool answered = false;
        // The flag tells that the store answered the request itself. The pattern it hands over
        // holds just the part of the exceptions that the range needs.
        a->store.onReadPatternForRange(patternId, at(2023, 6, 15), at(2023, 6, 16), p, answered);
        EXPECT_TRUE(answered);
        ASSERT_TRUE(p);
        QStringList originals;
        for (const CalendarEventPtr& e : p->exceptions())
            originals << e->RExceptionStartTimeOrig.toString(Qt::ISODate);
        originals.sort();
        // The day itself and two days on either side, by original start. The one of 16 June is
        // number 529, a deleted occurrence: it is included too, since its row is what keeps the
        // occurrence from showing.
        EXPECT_EQ(originals,
                  QStringList({"2023-06-13T09:00:00", "2023-06-14T09:00:00", "2023-06-15T09:00:00",
                               "2023-06-16T09:00:00", "2023-06-17T09:00:00"}))
            << tables;
    };
    look("with LongEnd");

    // The series changed from a day's read.
    {
        auto a = attach();
        CalendarEventPtr master;
        // The series is reached through an occurrence on its last day, so the master comes with a
        // pattern that holds few of its exceptions. That is the state in which a user would change
        // it.
        for (const CalendarEventPtr& e : readDay(*a, QDate(2024, 12, 31)))
            if (const RecurrencePatternPtr p = e->recurrencePattern())
                master = p->masterEvent();
        ASSERT_TRUE(master);
        master->Location = QStringLiteral("Salle 2");
        ASSERT_TRUE(a->calendar.changeEvent(master)) << a->calendar.lastError().toStdString();
    }
    // Saving the master from such a partial pattern must neither remove nor double the rows it did
    // not hold. The look that follows checks that they are still found as well as stored.
    EXPECT_EQ(storedExceptions(), 1088 + 2);
    look("after a change of the series");

    exec(QStringLiteral("ALTER TABLE CalendarEvents DROP COLUMN LongEnd"));
    look("without LongEnd");
    exec(QStringLiteral("ALTER TABLE CalendarEvents DROP COLUMN LengthSeconds"));
    exec(QStringLiteral("ALTER TABLE CalendarRecurrencePatterns DROP COLUMN SeriesEndDay"));
    look("without the read columns");
}

// A server of its own, stopped in the middle of the work.
TEST(MySqlStoreServerLoss, FailuresWithoutACrash) {
    QString whyNot;
    // Without a usable server the case is skipped and gives the reason. It does not derive from
    // the fixture, so it has to ask for itself.
    if (!cadrelle::testing::MariaDbTest::available(&whyNot))
        GTEST_SKIP() << whyNot.toStdString();
    // A separate server, because this case stops it halfway. Stopping one that other cases use
    // would make them fail in turn.
    cadrelle::testing::MariaDbInstance own;
    QString error;
    ASSERT_TRUE(
        cadrelle::testing::startMariaDb(QStringLiteral(CADRELLE_MARIADB_TABLES), own, &error))
        << error.toStdString();
    const QSettings odbc(own.odbcIni(), QSettings::IniFormat);
    // The password is read from the settings written for this server. Database, user and password
    // are filled in by one call, which replaces them in a single pass, so a percent sign with a
    // digit inside the password is not taken for another place to fill.
    const QString connection =
        QStringLiteral(
            "Provider=Custom;DRIVER={MariaDB};SERVER=127.0.0.1;PORT=%1;DATABASE=%2;UID=%3;PWD=%4")
            .arg(own.port)
            .arg(own.database, own.user,
                 odbc.value(QStringLiteral("Calendar_MySQL/Password")).toString());
    {
        ui::RecordingUi ui;
        // Calendar and store are destroyed at the end of this block, when the server has long been
        // stopped. Closing a dead connection must work without a crash too.
        Attached a;
        ASSERT_TRUE(a.store.OpenDB(connection)) << a.store.lastError().toStdString();
        a.store.SetCalendar(&a.calendar);
        a.calendar.setConnectionString(connection);
        ASSERT_TRUE(a.calendar.open());
        auto e = a.calendar.createEvent();
        e->Subject = QStringLiteral("avant");
        e->StartDateTime = at(2024, 5, 6, 9);
        e->EndDateTime = at(2024, 5, 6, 10);
        ASSERT_TRUE(a.calendar.addEvent(e)) << a.calendar.lastError().toStdString();

        cadrelle::testing::stopMariaDb(own);

        // From here on the two levels behave differently. The calendar's methods answer false and,
        // for the read, leave a description in lastError(); the store's own methods, called
        // further down, throw.
        EXPECT_FALSE(a.calendar.populate(at(2024, 5, 6, 0), at(2024, 5, 7, 0)));
        EXPECT_FALSE(a.calendar.lastError().isEmpty());
        e->Subject = QStringLiteral("après");
        EXPECT_FALSE(a.calendar.changeEvent(e));
        auto f = a.calendar.createEvent();
        f->StartDateTime = at(2024, 5, 6, 11);
        f->EndDateTime = at(2024, 5, 6, 12);
        EXPECT_FALSE(a.calendar.addEvent(f));
        // The failed add must leave the event without an id, or it would pass for a stored one.
        EXPECT_EQ(f->EventID, 0);
        EXPECT_FALSE(a.calendar.deleteEvent(e));
        bool result = false;
        // A lost connection is an error and throws, whereas a store that was never opened quietly
        // leaves the flag alone. The flag stays false here, so nobody can take the deletion for
        // done.
        EXPECT_THROW(a.store.onDeleteEvent(e, result), std::runtime_error);
        EXPECT_FALSE(result);
        QList<CalendarEventPtr> events;
        EXPECT_THROW(a.store.onRetrieveDayEvents(QDate(2024, 5, 6), events), std::runtime_error);
    }
}
