#pragma once
// The table mapping of the SQL calendar stores (SQL Server and MySQL):
// rows of CalendarEvents and CalendarRecurrencePatterns to and from the
// calendar's event and pattern objects, the SQL texts of the stores, and
// the database connection text derived from the calendar's connection
// string. Each provider (providerSQLServer, providerMySQL) owns one helper.
//
// Columns, in the order of every text and copy here (the order of columns
// 1-22 of table Event of Events.mdb, StoreColumns.h):
//   CalendarEvents: EventID (key, given by the store), then Subject,
//     Location, Body, IsMeeting, IsPrivate, LabelID, BusyStatus,
//     ImportanceLevel, StartDateTime, EndDateTime, IsAllDayEvent,
//     IsReminder, ReminderMinutesBeforeStart, RemainderSoundFile,
//     RecurrenceState, RecurrencePatternID, RExceptionStartTimeOrig,
//     RExceptionEndTimeOrig, ISRecurrenceExceptionDeleted,
//     CustomPropertiesXMLData, CustomIconsIDs, ScheduleID.
//   CalendarRecurrencePatterns: RecurrencePatternID (key), then
//     MasterEventID, EventStartTime, EventDuration, PatternStartDate,
//     PatternEndMethod, PatternEndDate, PatternEndAfterOccurrences,
//     OptionsData1-4, CustomPropertiesXMLData.
// The reference definitions of both tables are the .sql files of this
// folder; the program never creates them.
//
// Kinds: integers are 32-bit; flags are written 1 or 0 and read true for
// any value but 0 (a stored -1 or 2 is true); date-times are wall-clock
// times (the date and time as they read, never shifted by daylight saving);
// texts are stored as they are. RecurrencePatternID of an event is its
// pattern's id for a master (1) or an exception (3), 0 for any other state.
//
// Decisions of this implementation:
// - A record set is a QSqlQuery positioned on a row (or past its end); a
//   Qt query does not name its connection, so the reader of a pattern is
//   given it beside the row. The calendar is reached through its data
//   provider, which makes the new event and pattern objects bearing a
//   given id.
// - A date-time that is not set (an event's exception times when it is no
//   exception) is written as the kit's zero date, 30 December 1899 00:00:00,
//   and that value reads back as "not set". EventStartTime, a time of day,
//   is kept on that zero date; a pattern's dates at midnight.
// - The Make...SQL builders give the texts with the values written in as
//   literals, exactly as the stores have always built them. Their text
//   literals quote with backslashes and double quotes, which breaks when
//   the server runs with ANSI_QUOTES or NO_BACKSLASH_ESCAPES, so the MySQL
//   provider never executes those texts: it executes the Prepare...SQL
//   twins, the same texts with "?" in place of each value and the values
//   bound in the same column order.
// - Texts are never bound as strings: Qt's ODBC driver counts the closing
//   NUL of a bound string as one of its characters, and the server would
//   store it ("Salle 1" as 53616C6C65203100, "" as 00). A text is bound as
//   its UTF-8 bytes, and the statement makes characters of them again:
//   "CONVERT(? USING utf8mb4)" in place of its "?". Rows that earlier
//   builds wrote with the NUL read as before (the driver drops it).
// - Reading a NULL gives the member's empty value (0, false, "", not set).
// - The reading operations and the copies report why they failed in
//   lastFailure() (they show nothing); the builders and GetDSN throw.

#include "platform/calendar/model/CalendarTypes.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

class QSqlQuery;
class QSqlRecord;

namespace cadrelle::calendar {
class CalendarDataProvider;
}

namespace cadrelle::databases {

// Store kinds of MakeGetUpcomingEventsSQL: the provider types of the data
// provider chooser.
constexpr int StoreKindSqlServer = 4;
constexpr int StoreKindMySql = 5;

// A statement with "?" placeholders and the values to bind, in order.
struct SqlStatement {
    QString text;
    QVariantList values;
};

class SQLDataHelper {
  public:
    // The data provider of the calendar whose objects the readers make (a
    // later call replaces it). Not owned.
    void SetCalendar(calendar::CalendarDataProvider* pCalendar);

    // A date-time as the store keeps it: date and time of day as they read,
    // to the second, the zero date when not set. UTC only so that no
    // daylight gap of the machine's zone can move it; the drivers take
    // date() and time().
    static QDateTime StoredDateTime(const QDateTime& value);
    // "{ts'2024-03-05 09:07:03'}": an ODBC timestamp, no fraction.
    static QString MakeSQLDateTime(const QDateTime& dtDate);
    // Backslashes doubled, then '"' preceded by a backslash, the whole in
    // double quotes; everything else (single quotes, line breaks) as is.
    static QString MakeSQLstr(const QString& strVB);

    // A new event from the current row; null at the end of the rows, when
    // the provider refuses the id or a column cannot be read. A plain read
    // (bRException false) hands the row's RecurrenceState and
    // RecurrencePatternID over in the custom properties
    // "process_RecurrenceState" and "process_RecurrencePatternID"; an
    // exception read sets its original times and deleted flag instead.
    calendar::CalendarEventPtr CreateEventFromRS(QSqlQuery& pEventRS, bool bRException);
    // Assigns the 22 written columns of the event into the record, in
    // column order. False when the copy stopped short (a column missing
    // from the record): the record must then not be stored.
    bool PutEventToRS(const calendar::CalendarEvent& pEvent, QSqlRecord& pEventRS);
    // A new pattern from the current row, with its exceptions read over
    // the connection the row was read on; null as CreateEventFromRS, or
    // when the exceptions cannot be read.
    calendar::RecurrencePatternPtr CreateRPatternFromRS(QSqlQuery& pRPatternRS,
                                                        const QSqlDatabase& pConnection);
    // The 12 written columns of the pattern, both end columns whatever the
    // end method. False when the copy stopped short.
    bool PutRPatternToRS(const calendar::RecurrencePattern& pRPattern, QSqlRecord& pRPatternRS);
    // Adds the pattern's exception rows (state 3 of its id) as exceptions;
    // a row that gives no event is skipped. Throws std::runtime_error when
    // the query fails.
    void ReadRPatternExceptions(const calendar::RecurrencePatternPtr& pPattern,
                                const QSqlDatabase& pConnection);
    // A new pattern from the current row without its exceptions (for a read
    // that chooses them, AddRPatternExceptions); null as CreateRPatternFromRS.
    calendar::RecurrencePatternPtr CreateRPatternWithoutExceptionsFromRS(QSqlQuery& pRPatternRS);
    // Adds the exception rows of an executed query to the pattern, each
    // once; a row that gives no event is skipped. Throws std::runtime_error
    // when the query fails.
    void AddRPatternExceptions(const calendar::RecurrencePatternPtr& pPattern,
                               QSqlQuery& pExceptionRS);

    // The texts of the stores, with their values as literals.
    static QString MakeUpdateEventSQL(const calendar::CalendarEvent& pEvent);
    static QString MakeCreateEventSQL(const calendar::CalendarEvent& pEvent);
    static QString MakeUpdatePatternSQL(const calendar::RecurrencePattern& pRPattern);
    static QString MakeCreatePatternSQL(const calendar::RecurrencePattern& pRPattern);
    static QString MakeRetrieveDayEventsSQL(const QDate& dtDay);
    // A row's reminder time in the dialect of store kind 4 or 5 ("" for
    // another kind).
    static QString reminderTimeSQL(int eDBtype);
    // "err" for a kind other than 4 or 5 when bOptimized is true.
    static QString MakeGetUpcomingEventsSQL(int eDBtype, const QDateTime& dtFrom, int PeriodMinutes,
                                            bool bOptimized);

    // The same texts as the four write builders, with "?" in place of each
    // value ("CONVERT(? USING utf8mb4)" for a text, see above) and the
    // values to bind in column order.
    static SqlStatement PrepareUpdateEventSQL(const calendar::CalendarEvent& pEvent);
    static SqlStatement PrepareCreateEventSQL(const calendar::CalendarEvent& pEvent);
    static SqlStatement PrepareUpdatePatternSQL(const calendar::RecurrencePattern& pRPattern);
    static SqlStatement PrepareCreatePatternSQL(const calendar::RecurrencePattern& pRPattern);

    // The bytes a text is bound as: its UTF-8, empty (never Null) for "".
    static QByteArray textBytes(const QString& text);

    // strConnection without its first 16 characters (the length of
    // "Provider=Custom;"); throws std::invalid_argument when shorter.
    static QString GetDSN(const QString& strConnection);

    // The written columns, in order (22 and 12 names).
    static const QStringList& eventColumnNames();
    static const QStringList& patternColumnNames();
    // The value a column gets from an event or a pattern (1-based column
    // numbers as above), in the form the store binds it.
    static QVariant eventColumnValue(const calendar::CalendarEvent& event, int column);
    static QVariant patternColumnValue(const calendar::RecurrencePattern& pattern, int column);
    // Whether a column (1-based, as above) holds a text.
    static bool eventColumnIsText(int column);
    static bool patternColumnIsText(int column);

    // Why the last reading or copying operation gave nothing or stopped.
    QString lastFailure() const { return lastFailure_; }

  private:
    friend struct SQLDataHelperTestAccess;
    // The pattern of the current row, without exceptions; throws.
    calendar::RecurrencePatternPtr patternFromRow(QSqlQuery& row);
    // "0" + the number below 10, the number alone otherwise.
    static QString PadTwoDigits(int value);

    calendar::CalendarDataProvider* calendar_ = nullptr;
    QString lastFailure_;
};

} // namespace cadrelle::databases
