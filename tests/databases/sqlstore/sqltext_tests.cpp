// The SQL calendar store's texts, checked against golden texts: literals,
// the four write texts, the day and upcoming-reminder texts, the connection
// text, the prepared twins the MySQL store executes, the SQL Server store's
// statements, the range reads, and the copies into a record.
#include "databases/sqlstore/SQLDataHelper.h"
#include "databases/sqlstore/providerMySQL.h"
#include "databases/sqlstore/providerSQLServer.h"

#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/model/RecurrencePattern.h"

#include <QSqlField>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include <stdexcept>

// Builds statements, bound values and record copies from fixed sample objects and compares them
// with expected results, without opening a database. sampleEvent() and samplePattern() supply the
// values, and crlf() gives the golden texts the line ends of the literal statements. Some
// expectations build on others: the prepared insert has to equal the literal insert with
// placeholders in place of its values. Column order ties the parts together, because placeholders
// and bound values are matched by position alone. GoogleTest picks up this PrintTo overload to
// show a QString in a failure message.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace cadrelle::databases {
// Forwards to the padding helper, so that the tests reach it through this one struct in the
// helper's own namespace.
struct SQLDataHelperTestAccess {
    static QString pad(int n) { return SQLDataHelper::PadTwoDigits(n); }
};
} // namespace cadrelle::databases

using namespace cadrelle::databases;
using namespace cadrelle::calendar;

namespace {

// Golden texts are written with plain line ends; the store's are CR LF.
QString crlf(const char* text) {
    // Each line feed gains a carriage return, so the input must hold plain line feeds: a CR LF
    // passed in would come out as CR CR LF. Decoding as UTF-8 keeps the accents and the euro sign
    // of the golden texts.
    return QString::fromUtf8(text).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

// The subject holds a double quote, a backslash and an apostrophe, and the body a line break, so
// one event exercises the quoting as well. Fields left unset matter too: the golden texts show
// them as 0, as an empty text or, for the two exception times, as 1899-12-30.
CalendarEventPtr sampleEvent() {
    auto e = CalendarEvent::create(42);
    e->Subject = QStringLiteral("Dr \"House\" \\ l'été");
    e->Location = QStringLiteral("Salle 1");
    e->Body = QStringLiteral("Ligne 1\r\nLigne 2");
    e->IsMeeting = true;
    e->LabelID = 3;
    e->BusyStatus = 2;
    e->ImportanceLevel = 1;
    e->StartDateTime = QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3));
    e->EndDateTime = QDateTime(QDate(2024, 3, 5), QTime(10, 0));
    e->IsReminder = true;
    e->ReminderMinutesBeforeStart = 15;
    e->ScheduleID = 2;
    return e;
}

// The pattern's id 7 and its master's id 42 differ, so a statement that swapped them would fail.
// PatternEndDate stays unset because the series ends after a count, which lets the golden texts
// show how a null date is written.
RecurrencePatternPtr samplePattern() {
    auto p = RecurrencePattern::create(7);
    p->MasterEventID = 42;
    p->EventStartTime = QTime(9, 30);
    p->EventDuration = 45;
    p->PatternStartDate = QDate(2024, 3, 4);
    p->PatternEndMethod = PatternEndAfterCount;
    p->PatternEndAfterOccurrences = 10;
    p->Options.type = RecurrenceWeekly;
    p->Options.interval = 2;
    p->Options.dayMask = 2 + 8; // Monday, Wednesday
    return p;
}

} // namespace

TEST(SqlLiterals, PadTwoDigitsAndDateTimes) {
    // Two digits are a minimum width and not a limit: 9 gains a zero, while 2024 passes whole.
    const struct {
        int n;
        const char* text;
    } pads[] = {{0, "00"}, {9, "09"}, {10, "10"}, {2024, "2024"}};
    for (const auto& c : pads)
        EXPECT_EQ(SQLDataHelperTestAccess::pad(c.n), QString::fromLatin1(c.text)) << c.n;

    // Fractions of a second are cut off and not rounded: 23:59:59.900 on 31 December stays
    // 23:59:59, where rounding up would move it into the next year. A null date becomes
    // 1899-12-30, the zero day of OLE Automation dates, so the statement still holds a valid
    // literal.
    const struct {
        QDateTime value;
        const char* text;
    } dates[] = {
        {QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3)), "{ts'2024-03-05 09:07:03'}"},
        {QDateTime(QDate(2024, 1, 1), QTime(0, 0)), "{ts'2024-01-01 00:00:00'}"},
        {QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59, 900)), "{ts'2023-12-31 23:59:59'}"},
        // The repeated hour of autumn keeps its wall-clock time.
        {QDateTime(QDate(2023, 10, 29), QTime(2, 30)), "{ts'2023-10-29 02:30:00'}"},
        {QDateTime(), "{ts'1899-12-30 00:00:00'}"},
    };
    for (const auto& c : dates)
        EXPECT_EQ(SQLDataHelper::MakeSQLDateTime(c.value), QString::fromLatin1(c.text));
}

TEST(SqlLiterals, TextsQuotedWithBackslashes) {
    // Backslash and double quote each get a backslash in front; apostrophes, line breaks and other
    // characters pass unchanged. The input a\"b becomes "a\\\"b": two characters for the
    // backslash, then two for the quote. Escaping quotes first and backslashes afterwards would
    // double the quote's own backslash too, and the quote would then end the literal early.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", R"("")"},   {R"(\)", R"("\\")"},        {R"(")", R"("\"")"},
        {"'", R"("'")"}, {R"(a\"b)", R"("a\\\"b")"}, {"l'été\r\n€", "\"l'été\r\n€\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SQLDataHelper::MakeSQLstr(QString::fromUtf8(c.in)), QString::fromUtf8(c.out))
            << c.in;
}

TEST(SqlLiterals, GetDsnDropsSixteenCharacters) {
    // The cut goes by length and does not look at the text, as the second case shows with sixteen
    // arbitrary characters. Exactly sixteen characters leave an empty string, whereas the fifteen
    // of "Provider=Custom" are too few and throw.
    EXPECT_EQ(SQLDataHelper::GetDSN(QStringLiteral("Provider=Custom;DSN=Calendar_MySQL")),
              QStringLiteral("DSN=Calendar_MySQL"));
    EXPECT_EQ(SQLDataHelper::GetDSN(QStringLiteral("0123456789ABCDEFDSN=x")),
              QStringLiteral("DSN=x"));
    EXPECT_EQ(SQLDataHelper::GetDSN(QStringLiteral("Provider=Custom;")), QString());
    EXPECT_THROW(SQLDataHelper::GetDSN(QStringLiteral("Provider=Custom")), std::invalid_argument);
}

TEST(SqlLiterals, OdbcNameWithoutItsDsnPrefix) {
    // Qt's ODBC driver puts "DSN=" before a name that contains neither "DRIVER=" nor "SERVER=", so
    // a prefix left in place would appear twice. The prefix is matched without regard to case.
    // "DSN=x;Server=db" keeps its prefix, because the driver passes a text with a server entry on
    // as it stands.
    const struct {
        const char* text;
        const char* name;
    } cases[] = {
        {"DSN=Calendar_MySQL", "Calendar_MySQL"},
        {"dsn=Calendar_MySQL;UID=agenda", "Calendar_MySQL;UID=agenda"},
        {"DRIVER={MariaDB};SERVER=db;DATABASE=cal", "DRIVER={MariaDB};SERVER=db;DATABASE=cal"},
        {"DSN=x;Server=db", "DSN=x;Server=db"},
        {"Calendar_MySQL", "Calendar_MySQL"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SqlCalendarProvider::odbcDatabaseName(QString::fromLatin1(c.text)),
                  QString::fromLatin1(c.name));
}

TEST(SqlTexts, EventInsertAndUpdate) {
    const CalendarEventPtr e = sampleEvent();
    // The blank at the end of most golden lines belongs to the statement, so an editor that trims
    // line ends breaks this test. EventID is missing from the column list since the database
    // assigns it. The text ends with a semicolon and a line break.
    EXPECT_EQ(
        SQLDataHelper::MakeCreateEventSQL(*e),
        crlf(
            R"(INSERT INTO CalendarEvents (Subject, Location, Body, IsMeeting, IsPrivate, LabelID, BusyStatus, ImportanceLevel, StartDateTime, EndDateTime, IsAllDayEvent, IsReminder, ReminderMinutesBeforeStart, RemainderSoundFile, RecurrenceState, RecurrencePatternID, RExceptionStartTimeOrig, RExceptionEndTimeOrig, ISRecurrenceExceptionDeleted, CustomPropertiesXMLData, CustomIconsIDs, ScheduleID) 
VALUES("Dr \"House\" \\ l'été", 
"Salle 1", 
"Ligne 1
Ligne 2", 
1, 
0, 
3, 
2, 
1, 
{ts'2024-03-05 09:07:03'}, 
{ts'2024-03-05 10:00:00'}, 
0, 
1, 
15, 
"", 
0, 
0, 
{ts'1899-12-30 00:00:00'}, 
{ts'1899-12-30 00:00:00'}, 
0, 
"", 
"", 
2);
)"));
    // The assignments follow the column order of the insert, and the id 42 appears just in the
    // WHERE clause. Unlike the insert, this text ends at the semicolon without a line break.
    EXPECT_EQ(SQLDataHelper::MakeUpdateEventSQL(*e), crlf(R"(UPDATE CalendarEvents SET 
Subject = "Dr \"House\" \\ l'été", 
Location = "Salle 1", 
Body = "Ligne 1
Ligne 2", 
IsMeeting = 1, 
IsPrivate = 0, 
LabelID = 3, 
BusyStatus = 2, 
ImportanceLevel = 1, 
StartDateTime = {ts'2024-03-05 09:07:03'}, 
EndDateTime = {ts'2024-03-05 10:00:00'}, 
IsAllDayEvent = 0, 
IsReminder = 1, 
ReminderMinutesBeforeStart = 15, 
RemainderSoundFile = "", 
RecurrenceState = 0, 
RecurrencePatternID = 0, 
RExceptionStartTimeOrig = {ts'1899-12-30 00:00:00'}, 
RExceptionEndTimeOrig = {ts'1899-12-30 00:00:00'}, 
ISRecurrenceExceptionDeleted = 0, 
CustomPropertiesXMLData = "", 
CustomIconsIDs = "", 
ScheduleID = 2 
WHERE EventID = 42;)"));
}

TEST(SqlTexts, PatternInsertAndUpdate) {
    const RecurrencePatternPtr p = samplePattern();
    // The expected option words come from the same toWords() that packs the options, so this test
    // checks their place and order in the statement and not the packing itself.
    const auto words = p->Options.toWords();
    // The fourth word also ends with a comma, because CustomPropertiesXMLData follows it in the
    // value list.
    const QString w = QStringLiteral("%1, \r\n%2, \r\n%3, \r\n%4, \r\n")
                          .arg(words[0])
                          .arg(words[1])
                          .arg(words[2])
                          .arg(words[3]);
    // The start time 09:30 has no day of its own and is written on 1899-12-30, while the start
    // date is written at midnight. The unset end date still gets a value, as the column list is
    // fixed. This insert ends with a blank and no line break, unlike the event insert.
    EXPECT_EQ(SQLDataHelper::MakeCreatePatternSQL(*p),
              crlf(R"(INSERT INTO CalendarRecurrencePatterns (MasterEventID, 
EventStartTime, 
EventDuration, 
PatternStartDate, 
PatternEndMethod, 
PatternEndDate, 
PatternEndAfterOccurrences, 
OptionsData1, 
OptionsData2, 
OptionsData3, 
OptionsData4, 
CustomPropertiesXMLData) 
VALUES(42, 
{ts'1899-12-30 09:30:00'}, 
45, 
{ts'2024-03-04 00:00:00'}, 
1, 
{ts'1899-12-30 00:00:00'}, 
10, 
)") + w + QStringLiteral("\"\"); "));
    const QString update = SQLDataHelper::MakeUpdatePatternSQL(*p);
    // The WHERE clause starts with a blank on its own line and has no closing semicolon, which
    // differs from the event update.
    EXPECT_EQ(update, crlf(R"(UPDATE CalendarRecurrencePatterns SET 
MasterEventID = 42, 
EventStartTime = {ts'1899-12-30 09:30:00'}, 
EventDuration = 45, 
PatternStartDate = {ts'2024-03-04 00:00:00'}, 
PatternEndMethod = 1, 
PatternEndDate = {ts'1899-12-30 00:00:00'}, 
PatternEndAfterOccurrences = 10, 
)") + QStringLiteral("OptionsData1 = %1, \r\nOptionsData2 = %2, \r\nOptionsData3 = %3, \r\n"
                     "OptionsData4 = %4, \r\nCustomPropertiesXMLData = \"\" \r\n"
                     " WHERE RecurrencePatternID = 7")
                              .arg(words[0])
                              .arg(words[1])
                              .arg(words[2])
                              .arg(words[3]));
}

TEST(SqlTexts, UpdateTextsHaveACommaAfterEveryAssignmentButTheLast) {
    const QStringList eventLines =
        SQLDataHelper::MakeUpdateEventSQL(*sampleEvent()).split(QStringLiteral("\r\n"));
    // "UPDATE ... SET", the assignments, "WHERE ..." (the body's own CR LF
    // splits one assignment in two).
    int commas = 0;
    for (const QString& line : eventLines)
        commas += line.endsWith(QStringLiteral(", ")) ? 1 : 0;
    // There are 22 assignments, so 21 commas. The split body does not disturb the count: its first
    // half ends in "Ligne 1" without a comma, and its second half carries the one that belongs to
    // the assignment.
    EXPECT_EQ(commas, 21);
    // The update has no line break after its WHERE line, so the second entry from the end is the
    // last assignment.
    EXPECT_TRUE(eventLines[eventLines.size() - 2].startsWith(QStringLiteral("ScheduleID = ")));
    EXPECT_TRUE(eventLines[eventLines.size() - 2].endsWith(QStringLiteral("2 ")));

    const QStringList patternLines =
        SQLDataHelper::MakeUpdatePatternSQL(*samplePattern()).split(QStringLiteral("\r\n"));
    commas = 0;
    for (const QString& line : patternLines)
        commas += line.endsWith(QStringLiteral(", ")) ? 1 : 0;
    // Twelve pattern columns give eleven commas.
    EXPECT_EQ(commas, 11);
    EXPECT_EQ(patternLines[patternLines.size() - 2],
              QStringLiteral("CustomPropertiesXMLData = \"\" "));
}

TEST(SqlTexts, PatternIdWrittenForMastersAndExceptionsOnly) {
    auto master = CalendarEvent::create(5);
    master->StartDateTime = QDateTime(QDate(2024, 3, 4), QTime(9, 0));
    master->EndDateTime = master->StartDateTime.addSecs(1800);
    const RecurrencePatternPtr pattern = master->createRecurrence();
    // Nothing is stored in this test, so the pattern gets its id by hand; 7 is then easy to tell
    // from the 0 written for the other states.
    pattern->RecurrencePatternID = 7;
    QSqlRecord record;
    for (const QString& name : SQLDataHelper::eventColumnNames())
        record.append(QSqlField(name));
    // The stored id depends on the state and not on whether a pattern is attached: the loop
    // attaches the same pattern in all four cases. The states with 0 and with 7 alternate, and the
    // record is reused, so a copy that left the field untouched for an occurrence would still show
    // the master's 7.
    const struct {
        int state;
        int stored;
    } cases[] = {{RecurrenceNone, 0},
                 {RecurrenceMaster, 7},
                 {RecurrenceOccurrence, 0},
                 {RecurrenceException, 7}};
    for (const auto& c : cases) {
        auto e = CalendarEvent::create(9);
        e->attachPattern(pattern, false);
        // Set after attaching the pattern, so that the state of the case is the one in force when
        // the texts are built.
        e->RecurrenceState = c.state;
        const QString id = QString::number(c.stored);
        EXPECT_TRUE(SQLDataHelper::MakeUpdateEventSQL(*e).contains(
            QStringLiteral("\r\nRecurrencePatternID = ") + id + QStringLiteral(", \r\n")))
            << c.state;
        // The insert names no column beside a value, so the place is found by its neighbours: the
        // state, then the id, then the first exception time.
        EXPECT_TRUE(SQLDataHelper::MakeCreateEventSQL(*e).contains(
            QStringLiteral("\r\n") + QString::number(c.state) + QStringLiteral(", \r\n") + id +
            QStringLiteral(", \r\n{ts'")))
            << c.state;
        SQLDataHelper helper;
        ASSERT_TRUE(helper.PutEventToRS(*e, record));
        EXPECT_EQ(record.value(QStringLiteral("RecurrencePatternID")).toInt(), c.stored) << c.state;
        // Index 15 is the sixteenth column, RecurrencePatternID, counted from zero.
        EXPECT_EQ(SQLDataHelper::PrepareCreateEventSQL(*e).values[15].toInt(), c.stored);
    }
}

TEST(SqlTexts, DayText) {
    // Dates are compared by year, then month, then day, so the time of day plays no part. An
    // appointment from 31 December 2023 23:00 to 1 January 2024 01:00 is found: its start passes
    // on the year, its end on the day. States 0 and 1 are read, which leaves out exceptions. AND
    // binds tighter than OR in SQL, so the month and day tests need no brackets of their own. The
    // runs of blanks within a line are part of the text.
    EXPECT_EQ(SQLDataHelper::MakeRetrieveDayEventsSQL(QDate(2024, 1, 1)),
              crlf(R"(SELECT * FROM CalendarEvents WHERE 
 ( RecurrenceState = 0 OR 
   RecurrenceState = 1) AND 
( YEAR(StartDateTime) < 2024
  OR ( YEAR(StartDateTime) = 2024 AND 
       ( MONTH(StartDateTime) < 1 OR          MONTH(StartDateTime) = 1 AND 
         DAY(StartDateTime) <= 1
     ) ) )AND 
( YEAR(EndDateTime) > 2024
  OR ( YEAR(EndDateTime) = 2024 AND 
       (MONTH(EndDateTime) > 1 OR         MONTH(EndDateTime) = 1 AND 
        DAY(EndDateTime) >= 1
     ) ) ) 
)"));
}

TEST(SqlTexts, UpcomingTexts) {
    const QDateTime from(QDate(2024, 3, 31), QTime(1, 30)); // the night of the spring change
    const QString head = crlf(R"(SELECT * FROM CalendarEvents WHERE 
(RecurrenceState = 0 OR 
 RecurrenceState = 1) 
)");
    // With the last argument false no reminder condition is added, so neither the kind nor the
    // time span changes the text.
    for (int kind : {4, 5, 7})
        EXPECT_EQ(SQLDataHelper::MakeGetUpcomingEventsSQL(kind, from, 60, false), head) << kind;
    // Subtracting the reminder minutes needs a dialect's own date function, which exists here for
    // kinds 4 and 5. Other kinds yield the text "err", so a caller has to check for it before
    // executing the result.
    EXPECT_EQ(SQLDataHelper::MakeGetUpcomingEventsSQL(7, from, 60, true), QStringLiteral("err"));
    EXPECT_EQ(SQLDataHelper::MakeGetUpcomingEventsSQL(0, from, 60, true), QStringLiteral("err"));

    // 60 minutes on the wall clock: 02:30, although that hour is skipped here.
    const char* body = R"( AND 
 ( IsReminder <> 0 OR 
     ( RecurrenceState = 1 AND 
       RecurrencePatternID IN 
         ( SELECT RecurrencePatternID  FROM CalendarEvents 
           WHERE 
             RecurrenceState = 3 AND 
             IsReminder <> 0 AND 
         %R <= {ts'2024-03-31 02:30:00'}
         ) 
     ) 
 ) AND 
%R <= {ts'2024-03-31 02:30:00'})";
    // The moment a reminder falls due, as SQL Server computes it: the start less the reminder
    // minutes. It replaces both marks in the body, for a series' exceptions in the inner query and
    // for the row itself in the last condition. A start at 02:45 with 15 minutes gives 02:30 and
    // is still included, as the comparison is <=. A master without a reminder can qualify through
    // an exception that has one.
    const QString sqlServer =
        QStringLiteral(" DATEADD(\"n\", -1 * ReminderMinutesBeforeStart, StartDateTime) ");
    const QString mySql =
        QStringLiteral(" ADDDATE(StartDateTime, INTERVAL -1*ReminderMinutesBeforeStart MINUTE) ");
    EXPECT_EQ(SQLDataHelper::MakeGetUpcomingEventsSQL(4, from, 60, true),
              head + crlf(body).replace(QStringLiteral("%R"), sqlServer));
    // Apart from the date function, the MySQL text has to match the SQL Server one character for
    // character.
    EXPECT_EQ(SQLDataHelper::MakeGetUpcomingEventsSQL(5, from, 60, true),
              head + crlf(body).replace(QStringLiteral("%R"), mySql));
}

TEST(SqlTexts, PreparedTwinsBindInColumnOrder) {
    const CalendarEventPtr e = sampleEvent();
    const SqlStatement insert = SQLDataHelper::PrepareCreateEventSQL(*e);
    // The literal text with every value replaced by "?"; a text goes as its
    // UTF-8 bytes that the server reads back as characters, so that the
    // driver's string binding (which counts a closing NUL) never reaches it.
    const QString text = QStringLiteral("CONVERT(? USING utf8mb4), \r\n");
    const QString other = QStringLiteral("?, \r\n");
    // The expectation reuses the literal text up to "VALUES(" and then lists the placeholders by
    // column: 3 texts, 10 other values, the sound file, 5 other values, 2 texts and the schedule,
    // 22 in all. A new column therefore has to be added to these counts as well.
    QString expected = SQLDataHelper::MakeCreateEventSQL(*e);
    expected = expected.left(expected.indexOf(QStringLiteral("VALUES("))) +
               QStringLiteral("VALUES(") + text.repeated(3) + other.repeated(10) + text +
               other.repeated(5) + text.repeated(2) + QStringLiteral("?);\r\n");
    EXPECT_EQ(insert.text, expected);
    ASSERT_EQ(insert.values.size(), 22);
    EXPECT_EQ(insert.values[0].typeId(), QMetaType::QByteArray);
    EXPECT_EQ(insert.values[0].toByteArray(), e->Subject.toUtf8());
    EXPECT_EQ(insert.values[2].toByteArray(), e->Body.toUtf8());
    EXPECT_EQ(insert.values[3].toInt(), 1);
    // A date is bound as a date value and not as its literal text, with the seconds kept.
    EXPECT_EQ(insert.values[8].toDateTime().time(), QTime(9, 7, 3));
    EXPECT_EQ(insert.values[21].toInt(), 2);

    const SqlStatement update = SQLDataHelper::PrepareUpdateEventSQL(*e);
    EXPECT_TRUE(update.text.startsWith(
        QStringLiteral("UPDATE CalendarEvents SET \r\nSubject = CONVERT(? USING utf8mb4), \r\n")));
    EXPECT_TRUE(update.text.endsWith(QStringLiteral("ScheduleID = ? \r\nWHERE EventID = ?;")));
    // The 22 column values are followed by the EventID, because the placeholder of the WHERE
    // clause comes last and binding goes by position.
    ASSERT_EQ(update.values.size(), 23);
    EXPECT_EQ(update.values.last().toInt(), 42);

    const SqlStatement pattern = SQLDataHelper::PrepareUpdatePatternSQL(*samplePattern());
    EXPECT_TRUE(pattern.text.endsWith(
        QStringLiteral("CustomPropertiesXMLData = CONVERT(? USING utf8mb4) \r\n WHERE "
                       "RecurrencePatternID = ?")));
    // Twelve columns and the id of the WHERE clause.
    ASSERT_EQ(pattern.values.size(), 13);
    EXPECT_EQ(pattern.values.last().toInt(), 7);
    EXPECT_EQ(SQLDataHelper::PrepareCreatePatternSQL(*samplePattern()).values.size(), 12);
    // MySQL keeps this value per connection, so the query has to run on the connection that did
    // the insert.
    EXPECT_EQ(providerMySQL::lastInsertIdSQL(), QStringLiteral("SELECT LAST_INSERT_ID()"));
}

// SQL Server gets each text as its UTF-16 bytes, read back as characters by
// the statement, for the reason the MySQL twins give.
TEST(SqlTexts, SqlServerStatements) {
    // The inner cast takes the parameter as raw bytes; the outer one reads them as NVARCHAR, which
    // is UTF-16 in little-endian order. The bound bytes must therefore have exactly that encoding.
    const QString T = QStringLiteral("CAST(CAST(? AS VARBINARY(MAX)) AS NVARCHAR(MAX))");
    EXPECT_EQ(providerSQLServer::selectEventRecordSQL(),
              QStringLiteral("SELECT * FROM CalendarEvents WHERE EventID = ?"));
    // OUTPUT makes the insert itself return the new id as a result row, so no second query is
    // needed to learn it. Six columns are texts and get the double cast; the other sixteen take a
    // plain placeholder.
    EXPECT_EQ(providerSQLServer::insertEventSQL(),
              QStringLiteral(
                  "INSERT INTO CalendarEvents (Subject, Location, Body, IsMeeting, IsPrivate, "
                  "LabelID, BusyStatus, ImportanceLevel, StartDateTime, EndDateTime, "
                  "IsAllDayEvent, IsReminder, ReminderMinutesBeforeStart, RemainderSoundFile, "
                  "RecurrenceState, RecurrencePatternID, RExceptionStartTimeOrig, "
                  "RExceptionEndTimeOrig, ISRecurrenceExceptionDeleted, CustomPropertiesXMLData, "
                  "CustomIconsIDs, ScheduleID) OUTPUT INSERTED.EventID VALUES (%T, %T, %T, ?, ?, "
                  "?, ?, ?, ?, ?, ?, ?, ?, %T, ?, ?, ?, ?, ?, %T, %T, ?)")
                  .replace(QStringLiteral("%T"), T));
    // The values come in the order of the insert, so one list serves both statements, with the
    // EventID appended for the update.
    EXPECT_EQ(providerSQLServer::updateEventSQL(),
              QStringLiteral(
                  "UPDATE CalendarEvents SET Subject = %T, Location = %T, Body = %T, "
                  "IsMeeting = ?, IsPrivate = ?, LabelID = ?, BusyStatus = ?, "
                  "ImportanceLevel = ?, StartDateTime = ?, EndDateTime = ?, IsAllDayEvent = ?, "
                  "IsReminder = ?, ReminderMinutesBeforeStart = ?, RemainderSoundFile = %T, "
                  "RecurrenceState = ?, RecurrencePatternID = ?, RExceptionStartTimeOrig = ?, "
                  "RExceptionEndTimeOrig = ?, ISRecurrenceExceptionDeleted = ?, "
                  "CustomPropertiesXMLData = %T, CustomIconsIDs = %T, ScheduleID = ? "
                  "WHERE EventID = ?")
                  .replace(QStringLiteral("%T"), T));
    EXPECT_EQ(
        providerSQLServer::selectPatternRecordSQL(),
        QStringLiteral("SELECT * FROM CalendarRecurrencePatterns WHERE RecurrencePatternID = ?"));
    // Eleven plain placeholders and one text, in the column order of the pattern.
    EXPECT_EQ(providerSQLServer::insertPatternSQL(),
              QStringLiteral("INSERT INTO CalendarRecurrencePatterns (MasterEventID, "
                             "EventStartTime, EventDuration, PatternStartDate, PatternEndMethod, "
                             "PatternEndDate, PatternEndAfterOccurrences, OptionsData1, "
                             "OptionsData2, OptionsData3, OptionsData4, CustomPropertiesXMLData) "
                             "OUTPUT INSERTED.RecurrencePatternID VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
                             "?, ?, ?, ") +
                  T + QStringLiteral(")"));
    EXPECT_EQ(providerSQLServer::updatePatternSQL(),
              QStringLiteral("UPDATE CalendarRecurrencePatterns SET MasterEventID = ?, "
                             "EventStartTime = ?, EventDuration = ?, PatternStartDate = ?, "
                             "PatternEndMethod = ?, PatternEndDate = ?, "
                             "PatternEndAfterOccurrences = ?, OptionsData1 = ?, OptionsData2 = ?, "
                             "OptionsData3 = ?, OptionsData4 = ?, CustomPropertiesXMLData = ") +
                  T + QStringLiteral(" WHERE RecurrencePatternID = ?"));

    // What is bound: a text's UTF-16 (little-endian) bytes and nothing more,
    // an empty text as no byte at all (never Null); other values as they are.
    const struct {
        QString text;
        // The lengths are given because the bytes contain NULs, at which a plain C string would
        // end: seven characters make 14 bytes. In the first text \0001 is the NUL \000 followed by
        // the digit 1, since an octal escape takes at most three digits. é is U+00E9 and becomes
        // E9 00; a character beyond U+FFFF takes two units, so four bytes.
        QByteArray bytes;
    } texts[] = {{QStringLiteral("Salle 1"), QByteArray("S\0a\0l\0l\0e\0 \0001\0", 14)},
                 {QStringLiteral("é"), QByteArray("\xE9\0", 2)},
                 {QString::fromUtf8("\xF0\x9D\x84\x9E"), QByteArray("\x34\xD8\x1E\xDD", 4)},
                 {QString(), QByteArray("")}};
    for (const auto& t : texts) {
        const QVariant bound = providerSQLServer::boundValue(QVariant(t.text));
        EXPECT_EQ(bound.typeId(), QMetaType::QByteArray) << t.text.toStdString();
        EXPECT_EQ(bound.toByteArray(), t.bytes) << t.text.toStdString();
        // Checked separately, because QByteArray's comparison treats a null array and an empty one
        // as equal.
        EXPECT_FALSE(bound.toByteArray().isNull());
    }
    EXPECT_EQ(providerSQLServer::boundValue(QVariant(42)), QVariant(42));
    const QDateTime when(QDate(2024, 5, 6), QTime(9, 0), Qt::UTC);
    EXPECT_EQ(providerSQLServer::boundValue(QVariant(when)), QVariant(when));
}

// The range reads both SQL stores execute (SQL Server as MariaDB, which
// tests them live): an appointment meets a range when it starts before the
// range ends and ends after it starts (one without length, or ending before
// it starts, when it starts in it); a series' exceptions are those with
// their original start on the days looked at, and those not deleted that
// meet the range.
TEST(SqlTexts, RangeReadStatements) {
    using P = SqlCalendarProvider;
    // A length of at most 86400 seconds, one day, is what allows a lower bound on the start: such
    // an appointment cannot reach a range if it starts more than a day before it. The last two
    // placeholders cover ends: from 09:00 to 09:00 in a range from 09:00 fails the first test, as
    // the end is not later, but passes the second by its start.
    const QString ordinary =
        QStringLiteral("RecurrenceState = %1 AND StartDateTime >= ? AND StartDateTime < ? AND "
                       "(EndDateTime > ? OR (EndDateTime <= StartDateTime AND StartDateTime >= "
                       "?)) AND LengthSeconds <= 86400");
    EXPECT_EQ(P::rangePlainSQL(), QStringLiteral("SELECT * FROM CalendarEvents WHERE ") +
                                      ordinary.arg(0) + QStringLiteral(" ORDER BY EventID"));
    // Takes the appointments the previous text leaves out, without a lower bound on the start. The
    // range start is bound first and the range end second.
    EXPECT_EQ(P::rangeLongPlainSQL(),
              QStringLiteral("SELECT * FROM CalendarEvents WHERE RecurrenceState = 0 AND LongEnd > "
                             "? AND StartDateTime < ? ORDER BY EventID"));
    // The same read without the LongEnd column, for which the length and the end stand in.
    // Together with rangePlainSQL() it splits the rows at 86400 seconds, so no appointment is read
    // twice.
    EXPECT_EQ(P::rangeLongPlainByLengthSQL(),
              QStringLiteral("SELECT * FROM CalendarEvents WHERE RecurrenceState = 0 AND "
                             "LengthSeconds > 86400 AND EndDateTime > ? AND StartDateTime < ? "
                             "ORDER BY EventID"));
    // UNION ALL does not remove duplicates: an exception moved from 09:00 to 11:00 on a day looked
    // at comes from this branch and again from a branch below. This branch has no test for
    // deletion, so a deleted exception is returned too and can mark its original place.
    const QString byOriginal = QStringLiteral(
        "SELECT * FROM CalendarEvents WHERE RecurrenceState = 3 AND RecurrencePatternID = ? AND "
        "RExceptionStartTimeOrig >= ? AND RExceptionStartTimeOrig < ? UNION ALL ");
    const QString meeting = QStringLiteral("SELECT * FROM CalendarEvents WHERE RecurrencePatternID "
                                           "= ? AND ISRecurrenceExceptionDeleted = 0 AND ");
    // Eleven values are bound: the pattern id with the two original-start limits, then the id with
    // four limits, then the id with two. Both forms of the statement take them in the same order.
    EXPECT_EQ(P::rangeExceptionsSQL(true),
              byOriginal + meeting + ordinary.arg(3) + QStringLiteral(" UNION ALL ") + meeting +
                  QStringLiteral("RecurrenceState = 3 AND LongEnd > ? AND StartDateTime < ?"));
    EXPECT_EQ(P::rangeExceptionsSQL(false),
              byOriginal + meeting + ordinary.arg(3) + QStringLiteral(" UNION ALL ") + meeting +
                  QStringLiteral("RecurrenceState = 3 AND LengthSeconds > 86400 AND EndDateTime > "
                                 "? AND StartDateTime < ?"));
    // One SELECT with OR returns each row once and has no length test or lower bound on the start.
    // It binds six values: the id, two original-start limits, then the range end before the range
    // start, which appears twice.
    EXPECT_EQ(P::rangeExceptionsUnboundedSQL(),
              QStringLiteral("SELECT * FROM CalendarEvents WHERE RecurrenceState = 3 AND "
                             "RecurrencePatternID = ? AND ((RExceptionStartTimeOrig >= ? AND "
                             "RExceptionStartTimeOrig < ?) OR (ISRecurrenceExceptionDeleted = 0 "
                             "AND StartDateTime < ? AND (EndDateTime > ? OR (EndDateTime <= "
                             "StartDateTime AND StartDateTime >= ?))))"));
}

TEST(SqlRecords, CopiesFillTheColumnsAndSayWhenTheyStopShort) {
    SQLDataHelper helper;
    // EventID is put in front of the columns to show that the copy fills fields by name and leaves
    // this one alone.
    QSqlRecord full;
    full.append(QSqlField(QStringLiteral("EventID")));
    for (const QString& name : SQLDataHelper::eventColumnNames())
        full.append(QSqlField(name));
    const CalendarEventPtr e = sampleEvent();
    ASSERT_TRUE(helper.PutEventToRS(*e, full));
    EXPECT_TRUE(full.isNull(QStringLiteral("EventID"))); // the store gives the id
    EXPECT_EQ(full.value(QStringLiteral("Subject")).toString(), e->Subject);
    EXPECT_EQ(full.value(QStringLiteral("IsMeeting")).toInt(), 1);
    EXPECT_EQ(full.value(QStringLiteral("IsPrivate")).toInt(), 0);
    EXPECT_EQ(full.value(QStringLiteral("ScheduleID")).toInt(), 2);

    QSqlRecord partial;
    // The first ten columns end with EndDateTime, so the copy meets its first missing field at
    // IsAllDayEvent, the name the failure has to give.
    for (const QString& name : SQLDataHelper::eventColumnNames().mid(0, 10))
        partial.append(QSqlField(name));
    EXPECT_FALSE(helper.PutEventToRS(*e, partial));
    EXPECT_TRUE(helper.lastFailure().contains(QStringLiteral("IsAllDayEvent")));

    // A pattern ending with no end still writes both end columns.
    QSqlRecord pattern;
    for (const QString& name : SQLDataHelper::patternColumnNames())
        pattern.append(QSqlField(name));
    const RecurrencePatternPtr p = samplePattern();
    // The sample's count of 10 stays set beside the new end date, so both values are there to be
    // copied although the end method uses neither.
    p->PatternEndMethod = PatternNoEnd;
    p->PatternEndDate = QDate(2024, 12, 31);
    ASSERT_TRUE(helper.PutRPatternToRS(*p, pattern));
    EXPECT_EQ(pattern.value(QStringLiteral("PatternEndDate")).toDateTime().date(),
              QDate(2024, 12, 31));
    EXPECT_EQ(pattern.value(QStringLiteral("PatternEndAfterOccurrences")).toInt(), 10);
    // One missing column is enough for the copy to report failure, even with the other eleven
    // present.
    pattern.remove(pattern.indexOf(QStringLiteral("OptionsData4")));
    EXPECT_FALSE(helper.PutRPatternToRS(*p, pattern));
}
