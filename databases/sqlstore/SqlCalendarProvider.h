#pragma once
// What the two SQL calendar stores (providerSQLServer, providerMySQL) share:
// the database connection through Qt Sql's ODBC driver, the answers to the
// calendar's data requests that read and delete, and the frame of every
// write. They differ only in how a row is added or changed.
//
// Use: create; OpenDB with the calendar's whole connection string
// ("Provider=Custom;" + the ODBC text, by default "DSN=Calendar_MySQL");
// SetCalendar with the calendar's data provider, which from then on sends
// its requests here; then give the data provider the same connection string
// and open it. The owner detaches the provider from the calendar
// (setCustomHandler(nullptr), or another handler) before releasing it.
//
// Answers:
// - Until OpenDB succeeds (and after CloseDB) every request finds the store
//   closed: reads add nothing, adds and changes answer result false without
//   an id, deletes leave result as they got it.
// - A day or upcoming read adds one event per row, in row order; a row that
//   cannot be made into an event is skipped and reported (lastWarning(),
//   and the program's warning output); the other rows still come.
// - The day text selects a recurring series only on the days of its first
//   occurrence, so an agenda that starts on a later day would never learn
//   of the series. After the rows of the day text, a day read therefore
//   also gives the masters whose pattern has begun by that day and has not
//   ended by date before it (seriesMastersSQL), each once; and the
//   appointments that start on the day and end before they start (rows of
//   older builds, which the day text never selects: the other stores show
//   them on their start day), backwardsSQL.
// - Reads touch only the rows that can meet the day (or the reminders'
//   weeks), whatever the size of the practice's history, when the tables
//   have the two read columns of the reference definitions (the .sql files
//   of this folder): LengthSeconds of an event (its end less its start) and
//   SeriesEndDay of a pattern (the last day its occurrences may reach),
//   both computed by the server and indexed. A day then reads the plain
//   appointments of at most a day by their start, from the day less the
//   longest of them (never from later than the day's start: a row ending
//   before it starts looks back nothing) to its end, and the longer ones
//   by their end (LongEnd, the end of an appointment longer than a day,
//   computed and indexed too; tables made before it find them by their
//   length); the masters whose row spans the day; and the masters whose
//   pattern spans it. One appointment of years thus never widens the read
//   of the others. An appointment is on a day it overlaps: it starts
//   before the day ends and ends after the day starts (one without length,
//   or ending before it starts, on the day it starts). A series read for a
//   range (onReadPatternForRange) comes with the exceptions that range
//   needs only, found by their original start (idxExceptions) or as the
//   plain appointments are, however many the series has. These
//   give the same events as the day text and seriesMastersSQL, which serve
//   tables made without the columns (OpenDB looks). The upcoming request likewise reads the events
//   due by the end of its period that start from UpcomingLookBackDays before its start (the
//   reminders look no further back) up to the longest reminder lead after the end of its period.
// - A read by id gives nothing when there is no row; a row that exists but
//   cannot be read is a failure, so that a series is never shown (and then
//   saved) without its pattern.
// - Failures of the database (a query refused, the server gone) throw
//   std::runtime_error with the driver's description: the calendar reports
//   the request as failed and the program goes on.
// - Every add and change is one transaction: the row is written with a
//   prepared statement whose values are bound (never spliced into the SQL
//   text), a new id is read from the insert itself on the same connection
//   before the commit (never the table's highest id, which another
//   workstation may have moved), and any failure rolls back.
// - A change of a row that no longer exists answers result false; a change
//   that alters nothing answers true (also where the server counts changed
//   rather than matched rows).
//
// Decisions of this implementation:
// - The ODBC text goes to Qt's ODBC driver, which takes a bare data source
//   name and writes "DSN=" before it itself: a leading "DSN=" is therefore
//   handed over without those four characters ("DSN=Calendar_MySQL;UID=x"
//   connects as "DSN=Calendar_MySQL;UID=x").
// - A failed opening shows "Cannot open SQL Server DB: " and the driver's
//   description of the error, never the connection text (it may hold a
//   password).

#include "databases/sqlstore/SQLDataHelper.h"
#include "platform/calendar/store/CustomStoreHandler.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

class QSqlError;
class QSqlQuery;

namespace cadrelle::databases {

class SqlCalendarProvider : public calendar::CustomStoreHandler {
  public:
    ~SqlCalendarProvider() override;
    SqlCalendarProvider(const SqlCalendarProvider&) = delete;
    SqlCalendarProvider& operator=(const SqlCalendarProvider&) = delete;

    // The calendar's data provider: its requests come here from now on, and
    // the helper makes its objects through it.
    void SetCalendar(calendar::CalendarDataProvider* pCalendar);
    // Opens the database named by strConnection without its first 16
    // characters. On failure: the message box above, and the provider stays
    // closed. Returns whether it is open.
    bool OpenDB(const QString& strConnection);
    void CloseDB();
    bool isOpened() const { return m_bOpened; }

    // The store kind of the upcoming-reminders text (4 or 5).
    virtual int storeKind() const = 0;
    // What the last failed request or opening said, and the last skipped row.
    QString lastError() const { return lastError_; }
    QString lastWarning() const { return lastWarning_; }
    // The ODBC text handed to Qt's driver for a connection text.
    static QString odbcDatabaseName(const QString& connectionText);
    // The masters of the series that reach a day (bound: the day at
    // midnight, twice).
    static QString seriesMastersSQL();

    // Whether the tables have the read columns (see above): reads are then
    // bounded by the statements below.
    bool hasBoundedReads() const { return bounded_; }
    // The store's day number of a date-time bound as "?" (the unit of
    // SeriesEndDay).
    virtual QString dayNumberSQL() const = 0;
    // The longest plain appointment, in seconds (Null when none).
    static QString longestPlainSQL();
    // Plain appointments of at most a day meeting [first, last), or starting
    // in it and ending before they start: bound the earliest start (first
    // less the longest of them), last, first, first.
    static QString rangePlainSQL();
    // Plain appointments starting in [first, last) and ending before they
    // start: bound first, last.
    static QString backwardsSQL();
    // Plain appointments longer than a day meeting [first, last): bound
    // first, last; by LongEnd, or on tables made without it by their length.
    static QString rangeLongPlainSQL();
    static QString rangeLongPlainByLengthSQL();
    // The exceptions of one series that a read of [first, last) needs (see
    // onReadPatternForRange): bound the pattern, the first day to look at
    // and the day after the last (at midnight); then the pattern, as
    // rangePlainSQL with a day's look-back; then the pattern, first, last
    // (by LongEnd when byLongEnd, else by length).
    static QString rangeExceptionsSQL(bool byLongEnd);
    // The same on tables without the read columns: bound the pattern, the
    // two days as above, then last, first, first.
    static QString rangeExceptionsUnboundedSQL();
    // Whether the tables have LongEnd.
    bool hasLongEnds() const { return longEnds_; }
    // Masters whose row meets [first, last): bound first, last.
    static QString rangeMastersSQL();
    // Masters whose pattern reaches a day: bound the day at midnight, twice.
    static QString rangeSeriesSQL(const QString& dayNumber);
    // The longest reminder lead, in minutes (Null when no row).
    static QString longestLeadSQL();
    // The upcoming request's rows with `reminderTime` (the R of
    // SQLDataHelper::MakeGetUpcomingEventsSQL) due by a time: plain
    // appointments, bound the first start, the last start, the time; the
    // masters by their rows, bound the same, then again for the moved
    // occurrences; the masters by their patterns, bound the days of the
    // first and the last start, the time, then as the masters.
    static QString upcomingPlainSQL(const QString& reminderTime);
    static QString upcomingMastersSQL(const QString& reminderTime);
    static QString upcomingSeriesSQL(const QString& dayNumber, const QString& reminderTime);

    void onRetrieveDayEvents(const QDate& day, QList<calendar::CalendarEventPtr>& events) override;
    void onReadEvent(int eventId, calendar::CalendarEventPtr& event) override;
    void onReadPattern(int patternId, calendar::RecurrencePatternPtr& pattern) override;
    // Always answered (while open): the pattern with the exceptions whose
    // original start is on the days the range's expansion walks through
    // (calendar::exceptionDays) and those not deleted that meet the range.
    void onReadPatternForRange(int patternId, const QDateTime& from, const QDateTime& to,
                               calendar::RecurrencePatternPtr& pattern, bool& answered) override;
    void onCreateEvent(const calendar::CalendarEventPtr& event, int& newEventId,
                       bool& result) override;
    void onUpdateEvent(const calendar::CalendarEventPtr& event, bool& result) override;
    void onDeleteEvent(const calendar::CalendarEventPtr& event, bool& result) override;
    void onCreatePattern(const calendar::RecurrencePatternPtr& pattern, int& newPatternId,
                         bool& result) override;
    void onUpdatePattern(const calendar::RecurrencePatternPtr& pattern, bool& result) override;
    void onDeletePattern(const calendar::RecurrencePatternPtr& pattern, bool& result) override;
    void onGetUpcomingEvents(const QDateTime& start, int periodMinutes,
                             QList<calendar::CalendarEventPtr>& events) override;

  protected:
    SqlCalendarProvider();

    // The writes of each store, inside the transaction that the caller
    // commits. Inserts return the new id; updates return false when the
    // row no longer exists. Failures throw std::runtime_error.
    virtual int insertEvent(const calendar::CalendarEvent& event) = 0;
    virtual bool updateEventRow(const calendar::CalendarEvent& event) = 0;
    virtual int insertPattern(const calendar::RecurrencePattern& pattern) = 0;
    virtual bool updatePatternRow(const calendar::RecurrencePattern& pattern) = 0;

    // Helpers for the writes.
    QSqlQuery prepare(const QString& text);
    // Executes a prepared query with its bound values; throws on failure.
    static void run(QSqlQuery& query);
    // Whether a row with this key exists in the table.
    bool rowExists(const QString& table, const QString& key, int id);
    [[noreturn]] static void fail(const QSqlError& error);
    static QString describe(const QSqlError& error);

    QSqlDatabase m_pConnection;
    SQLDataHelper m_pHelper;

  private:
    template <class Write> void write(const char* what, bool& result, Write&& body);
    void readEvents(QSqlQuery& query, QList<calendar::CalendarEventPtr>& events);
    // Runs a prepared read with its bound values and adds its events.
    void readBound(const QString& text, const QVariantList& values,
                   QList<calendar::CalendarEventPtr>& events);
    // The first value of a query's first row.
    QVariant scalar(const QString& text);
    QSqlQuery select(const QString& text);
    void remove(const QString& text, bool& result);

    calendar::CalendarDataProvider* m_pCalendar = nullptr;
    bool m_bOpened = false;
    bool bounded_ = false;
    bool longEnds_ = false;
    QString connectionName_;
    QString lastError_;
    QString lastWarning_;
};

} // namespace cadrelle::databases
