/*
 * Answers the calendar's storage requests with SQL over one Qt ODBC connection. Range reads run
 * several queries into one event list, with the helper turning rows into objects and readEvents
 * dropping events already listed; writes run inside a transaction around the insert and update
 * functions. What OpenDB finds out about the tables decides whether later reads use the bounded
 * texts or the older, wider ones. SetCalendar must come before reading, because the helper makes
 * its objects through that calendar. While the database is closed, the handlers do nothing beyond
 * a write setting its result to false.
 */
#include "databases/sqlstore/SqlCalendarProvider.h"

#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/model/Recurrence.h"
#include "platform/calendar/model/RecurrencePattern.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/ui/Ui.h"

#include <QAtomicInt>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QtDebug>

#include <algorithm>
#include <stdexcept>

namespace cadrelle::databases {

using calendar::CalendarEventPtr;
using calendar::RecurrencePatternPtr;

namespace {

// Qt registers connections by name for the whole process, and adding a name again replaces the
// first connection. The counter gives each provider its own name; it is atomic so that two threads
// cannot draw the same number.
QAtomicInt connectionCounter;

// An appointment longer than this (LengthSeconds) is read by its end.
constexpr qint64 LongSeconds = 86400;

// Rolls back unless committed, so no transaction outlives a failed write.
class Transaction {
  public:
    explicit Transaction(QSqlDatabase& db) : db_(db) {
        // When this throws, the destructor does not run, so a transaction that never began is not
        // rolled back.
        if (!db_.transaction())
            throw std::runtime_error(
                ("cannot begin a transaction: " + db_.lastError().text()).toStdString());
    }
    ~Transaction() {
        if (!done_)
            db_.rollback();
    }
    void commit() {
        if (!db_.commit())
            throw std::runtime_error(("cannot commit: " + db_.lastError().text()).toStdString());
        // Set only after the commit succeeded: a failed commit throws above, and the destructor
        // then rolls back while the exception passes.
        done_ = true;
    }

  private:
    QSqlDatabase& db_;
    bool done_ = false;
};

} // namespace

SqlCalendarProvider::SqlCalendarProvider()
    : connectionName_(
          QStringLiteral("cadrelle-sqlstore-%1").arg(connectionCounter.fetchAndAddRelaxed(1))) {}

// The order matters: Qt wants no QSqlDatabase handle left on a connection when it is removed, so
// the member is emptied before removeDatabase. The name is registered only once OpenDB got that
// far, hence the test.
SqlCalendarProvider::~SqlCalendarProvider() {
    CloseDB();
    m_pConnection = QSqlDatabase();
    if (QSqlDatabase::contains(connectionName_))
        QSqlDatabase::removeDatabase(connectionName_);
}

void SqlCalendarProvider::SetCalendar(calendar::CalendarDataProvider* pCalendar) {
    m_pCalendar = pCalendar;
    // The handler and the helper are set together, so that the objects made from rows belong to
    // the calendar that asks for them. With null, the helper loses its calendar too.
    if (m_pCalendar)
        m_pCalendar->setCustomHandler(this);
    m_pHelper.SetCalendar(pCalendar);
}

// Qt's ODBC driver passes a name containing DRIVER= or SERVER= on as it is, treats one containing
// .dsn as a file source, and puts "DSN=" before anything else. A leading "DSN=" is therefore cut
// off in that last case: "DSN=Office;" becomes "Office;", which the driver completes again, where
// the full text would give "DSN=DSN=Office;".
QString SqlCalendarProvider::odbcDatabaseName(const QString& connectionText) {
    const QString text = connectionText.trimmed();
    const bool handedAsIs = text.contains(QStringLiteral("DRIVER="), Qt::CaseInsensitive) ||
                            text.contains(QStringLiteral("SERVER="), Qt::CaseInsensitive) ||
                            text.contains(QStringLiteral(".dsn"), Qt::CaseInsensitive);
    if (!handedAsIs && text.startsWith(QStringLiteral("DSN="), Qt::CaseInsensitive))
        return text.mid(4);
    return text;
}

// Prefers the server's own words to the driver's and ends with a fixed sentence, so the result is
// never empty, even for an error object that holds no error.
QString SqlCalendarProvider::describe(const QSqlError& error) {
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    if (text.isEmpty())
        text = QStringLiteral("the database connection reported an error without a description");
    return text;
}

// Never returns. Callers also use it when a row they rely on is absent without any error being
// set; the message is then the fixed sentence of describe.
void SqlCalendarProvider::fail(const QSqlError& error) {
    throw std::runtime_error(describe(error).toStdString());
}

// Failures end in lastError_, a message box and false, not in an exception; this includes a
// connection string too short for GetDSN, which throws inside the try.
bool SqlCalendarProvider::OpenDB(const QString& strConnection) {
    // Leaves m_bOpened false, so that after the attempt the flag tells about this opening and not
    // an earlier one.
    CloseDB();
    QString description;
    try {
        const QString text = SQLDataHelper::GetDSN(strConnection);
        // The name stays registered after CloseDB, so a second opening reuses the connection
        // instead of adding it again.
        if (!QSqlDatabase::contains(connectionName_))
            m_pConnection = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), connectionName_);
        m_pConnection.setDatabaseName(odbcDatabaseName(text));
        // Qt adds user and password to the connection text only when they are not empty; cleared,
        // they leave the text's own credentials in force.
        m_pConnection.setUserName(QString());
        m_pConnection.setPassword(QString());
        if (m_pConnection.open()) {
            m_bOpened = true;
            // Tables made from earlier reference definitions have no read
            // columns: their reads stay unbounded.
            QSqlQuery probe(m_pConnection);
            // WHERE 1 = 0 returns no rows, so a probe only tests that the column exists. Both
            // columns are needed for the bounded reads; LongEnd is a further refinement, looked
            // for only when they are there.
            bounded_ = probe.exec(QStringLiteral(
                           "SELECT LengthSeconds FROM CalendarEvents WHERE 1 = 0")) &&
                       probe.exec(QStringLiteral(
                           "SELECT SeriesEndDay FROM CalendarRecurrencePatterns WHERE 1 = 0"));
            longEnds_ =
                bounded_ &&
                probe.exec(QStringLiteral("SELECT LongEnd FROM CalendarEvents WHERE 1 = 0"));
        } else
            description = describe(m_pConnection.lastError());
    } catch (const std::exception& failure) {
        description = QString::fromStdString(failure.what());
    }
    if (!m_bOpened) {
        lastError_ = description;
        ui::Ui::instance().msgBox(QStringLiteral("Cannot open SQL Server DB: ") + description,
                                  ui::vbOKOnly);
    }
    return m_bOpened;
}

// Does nothing when already closed, so OpenDB and the destructor can call it without asking.
void SqlCalendarProvider::CloseDB() {
    if (!m_bOpened)
        return;
    m_pConnection.close();
    m_bOpened = false;
}

QSqlQuery SqlCalendarProvider::select(const QString& text) {
    QSqlQuery query(m_pConnection);
    // Must be set before the statement runs. It spares Qt from caching the rows, and callers may
    // then only move on with next().
    query.setForwardOnly(true);
    if (!query.exec(text))
        fail(query.lastError());
    return query;
}

// Gives a statement not yet executed: the caller binds one value for each "?", in text order, and
// then calls run.
QSqlQuery SqlCalendarProvider::prepare(const QString& text) {
    QSqlQuery query(m_pConnection);
    query.setForwardOnly(true);
    if (!query.prepare(text))
        fail(query.lastError());
    return query;
}

void SqlCalendarProvider::run(QSqlQuery& query) {
    if (!query.exec())
        fail(query.lastError());
}

// Table and key names cannot be bound and are written into the text, so they must be names fixed
// in the program. COUNT(*) gives a row even when nothing matches, which is why a missing row
// counts as a failure.
bool SqlCalendarProvider::rowExists(const QString& table, const QString& key, int id) {
    QSqlQuery query = prepare(QStringLiteral("SELECT COUNT(*) FROM ") + table +
                              QStringLiteral(" WHERE ") + key + QStringLiteral(" = ?"));
    query.addBindValue(id);
    run(query);
    if (!query.next())
        fail(query.lastError());
    return query.value(0).toLongLong() > 0;
}

// Binds the day twice. The stored end date excludes a series only under end method 0; with any
// other method a series that began by that day is returned whatever its end date, so the result
// may hold series with no occurrence on the day.
QString SqlCalendarProvider::seriesMastersSQL() {
    return QStringLiteral(
        "SELECT E.* FROM CalendarEvents E INNER JOIN CalendarRecurrencePatterns P "
        "ON P.RecurrencePatternID = E.RecurrencePatternID "
        "WHERE E.RecurrenceState = 1 AND P.PatternStartDate <= ? "
        "AND (P.PatternEndMethod <> 0 OR P.PatternEndDate >= ?) ORDER BY E.EventID");
}

// MAX over no rows is NULL, which the day read takes as "no plain appointments" and skips both
// plain queries.
QString SqlCalendarProvider::longestPlainSQL() {
    return QStringLiteral(
        "SELECT MAX(LengthSeconds) FROM CalendarEvents WHERE RecurrenceState = 0");
}

namespace {

// Whether a row that starts before the range ends meets it; bound first,
// first.
const QString EndsInRange =
    QStringLiteral("(EndDateTime > ? OR (EndDateTime <= StartDateTime AND StartDateTime >= ?))");

// The rows of a state of at most a day that meet [first, last): by their
// start from first less the look-back, bound the earliest start, last,
// first, first. A row meets the range when it starts before the range
// ends and ends after the range starts (one ending when the range starts
// is not in it); a row without length, or ending before it starts, when it
// starts in the range.
QString ordinaryRows(int state) {
    // For 5 March, a row from 4 March 23:00 to 5 March 01:00 is found, since it ends after
    // midnight; one ending at 00:00 is not. The length limit keeps out the rows longRows finds, so
    // the two never return the same row.
    return QStringLiteral("RecurrenceState = %1 AND StartDateTime >= ? AND StartDateTime < ? AND ")
               .arg(state) +
           EndsInRange + QStringLiteral(" AND LengthSeconds <= 86400");
}

// The rows of a state longer than a day that meet [first, last): by
// LongEnd, or on tables made without it by their length; bound first, last.
QString longRows(int state, bool byLongEnd) {
    // Both forms take the same two values in the same order, so a caller can switch the text
    // without touching its bindings. A row ending before it starts needs no care here, as its
    // length cannot exceed a day.
    return (byLongEnd ? QStringLiteral("RecurrenceState = %1 AND LongEnd > ? AND StartDateTime < ?")
                      : QStringLiteral("RecurrenceState = %1 AND LengthSeconds > 86400 AND "
                                       "EndDateTime > ? AND StartDateTime < ?"))
        .arg(state);
}

const QString SelectEvents = QStringLiteral("SELECT * FROM CalendarEvents WHERE ");

} // namespace

QString SqlCalendarProvider::rangePlainSQL() {
    return SelectEvents + ordinaryRows(0) + QStringLiteral(" ORDER BY EventID");
}

QString SqlCalendarProvider::rangeLongPlainSQL() {
    return SelectEvents + longRows(0, true) + QStringLiteral(" ORDER BY EventID");
}

QString SqlCalendarProvider::rangeLongPlainByLengthSQL() {
    return SelectEvents + longRows(0, false) + QStringLiteral(" ORDER BY EventID");
}

// The first part finds exceptions by original start, deleted ones included, since the expansion
// must know which occurrences they replace. The other two find exceptions that now lie in the
// range, short and long. An exception can match both ways and come twice; AddRPatternExceptions
// adds it once. Binds eleven values: three, five and three, each part starting with the pattern
// id.
QString SqlCalendarProvider::rangeExceptionsSQL(bool byLongEnd) {
    const QString ofSeries =
        QStringLiteral("RecurrencePatternID = ? AND ISRecurrenceExceptionDeleted = 0 AND ");
    return SelectEvents +
           QStringLiteral(
               "RecurrenceState = 3 AND RecurrencePatternID = ? AND "
               "RExceptionStartTimeOrig >= ? AND RExceptionStartTimeOrig < ? UNION ALL ") +
           SelectEvents + ofSeries + ordinaryRows(3) + QStringLiteral(" UNION ALL ") +
           SelectEvents + ofSeries + longRows(3, byLongEnd);
}

// The same choice in a single SELECT for tables without the length columns. Joined by OR, a row
// comes once even if both conditions hold. Binds six values: pattern id, first and end day of the
// original starts, then range end, range start, range start.
QString SqlCalendarProvider::rangeExceptionsUnboundedSQL() {
    return SelectEvents +
           QStringLiteral("RecurrenceState = 3 AND RecurrencePatternID = ? AND "
                          "((RExceptionStartTimeOrig >= ? AND RExceptionStartTimeOrig < ?) OR "
                          "(ISRecurrenceExceptionDeleted = 0 AND StartDateTime < ? AND ") +
           EndsInRange + QStringLiteral("))");
}

// Finds plain rows that end before they start, by their start alone. Rows whose two times are
// equal are left out.
QString SqlCalendarProvider::backwardsSQL() {
    return QStringLiteral("SELECT * FROM CalendarEvents WHERE RecurrenceState = 0 AND "
                          "EndDateTime < StartDateTime AND StartDateTime >= ? AND "
                          "StartDateTime < ? ORDER BY EventID");
}

// Looks at rows of every state, since masters and exceptions carry lead times too. NULL on an
// empty table.
QString SqlCalendarProvider::longestLeadSQL() {
    return QStringLiteral("SELECT MAX(ReminderMinutesBeforeStart) FROM CalendarEvents");
}

// Finds masters whose own row touches the range, whatever the pattern's dates say. The comparison
// with the end includes equality, so a row ending exactly at the start is returned as well.
QString SqlCalendarProvider::rangeMastersSQL() {
    return QStringLiteral("SELECT * FROM CalendarEvents E WHERE E.RecurrenceState = 1 AND "
                          "E.EndDateTime >= ? AND E.StartDateTime < ? ORDER BY E.EventID");
}

// The dayNumber text stands in front of the pattern start test and must hold exactly one "?", so
// the day for the series end is bound first and the latest pattern start second.
QString SqlCalendarProvider::rangeSeriesSQL(const QString& dayNumber) {
    return QStringLiteral("SELECT E.* FROM CalendarRecurrencePatterns P INNER JOIN "
                          "CalendarEvents E ON E.RecurrencePatternID = P.RecurrencePatternID "
                          "WHERE P.SeriesEndDay >= %1 AND P.PatternStartDate <= ? AND "
                          "E.RecurrenceState = 1 ORDER BY E.EventID")
        .arg(dayNumber);
}

namespace {

// Due by the bound time, with a reminder of its own or an occurrence moved
// into the bound start times whose reminder is due by then.
QString dueFilter(const QString& reminderTime) {
    // Binds due time, first start, last start, due time. The reminder expression is put in twice
    // and must name its columns without an alias: outside they mean the master's row E, inside the
    // subquery the exception's row X.
    return QStringLiteral(" AND %1 <= ? AND (E.IsReminder <> 0 OR E.RecurrencePatternID IN "
                          "(SELECT X.RecurrencePatternID FROM CalendarEvents X WHERE "
                          "X.RecurrenceState = 3 AND X.IsReminder <> 0 AND "
                          "X.StartDateTime >= ? AND X.StartDateTime <= ? AND %1 <= ?))")
        .arg(reminderTime);
}

} // namespace

// Binds first start, last start, due time. The last start excludes nothing that is due, because
// the caller sets it to the due time plus the longest lead; it only narrows the rows to examine.
QString SqlCalendarProvider::upcomingPlainSQL(const QString& reminderTime) {
    return QStringLiteral("SELECT * FROM CalendarEvents WHERE RecurrenceState = 0 AND "
                          "IsReminder <> 0 AND StartDateTime >= ? AND StartDateTime <= ? AND "
                          "%1 <= ? ORDER BY EventID")
        .arg(reminderTime);
}

QString SqlCalendarProvider::upcomingMastersSQL(const QString& reminderTime) {
    return QStringLiteral("SELECT * FROM CalendarEvents E WHERE E.RecurrenceState = 1 AND "
                          "E.EndDateTime >= ? AND E.StartDateTime <= ?") +
           dueFilter(reminderTime) + QStringLiteral(" ORDER BY E.EventID");
}

// Binds six values: the day for the series end, the latest pattern start, then the four of
// dueFilter.
QString SqlCalendarProvider::upcomingSeriesSQL(const QString& dayNumber,
                                               const QString& reminderTime) {
    return QStringLiteral("SELECT E.* FROM CalendarRecurrencePatterns P INNER JOIN "
                          "CalendarEvents E ON E.RecurrencePatternID = P.RecurrencePatternID "
                          "WHERE P.SeriesEndDay >= %1 AND P.PatternStartDate <= ? AND "
                          "E.RecurrenceState = 1")
               .arg(dayNumber) +
           dueFilter(reminderTime) + QStringLiteral(" ORDER BY E.EventID");
}

// The values must match the placeholders of the text in number and order. Events already in the
// list stay, so several reads can be chained.
void SqlCalendarProvider::readBound(const QString& text, const QVariantList& values,
                                    QList<CalendarEventPtr>& events) {
    QSqlQuery query = prepare(text);
    for (const QVariant& value : values)
        query.addBindValue(value);
    run(query);
    readEvents(query, events);
}

QVariant SqlCalendarProvider::scalar(const QString& text) {
    QSqlQuery query = select(text);
    if (!query.next())
        fail(query.lastError());
    const QVariant value = query.value(0);
    // Closes the result before the next statement, as some ODBC connections allow only one open
    // result at a time. The value is copied out first.
    query.finish();
    return value;
}

// Adds an event for each row not already among `events`.
void SqlCalendarProvider::readEvents(QSqlQuery& query, QList<CalendarEventPtr>& events) {
    // Holds the ids found by earlier queries only; a query must not itself return the same event
    // twice.
    QSet<int> known;
    for (const CalendarEventPtr& event : events)
        known.insert(event->EventID);
    while (query.next()) {
        if (CalendarEventPtr event = m_pHelper.CreateEventFromRS(query, false)) {
            if (!known.contains(event->EventID))
                events.append(event);
        } else {
            // One unreadable row is skipped with a warning, so that it does not hide the other
            // events of the range.
            lastWarning_ = m_pHelper.lastFailure();
            qWarning().noquote() << lastWarning_;
        }
    }
    // next() returns false at the end and on an error alike; without this test a broken read would
    // pass for a shorter list.
    if (query.lastError().isValid())
        fail(query.lastError());
}

void SqlCalendarProvider::onRetrieveDayEvents(const QDate& day, QList<CalendarEventPtr>& events) {
    if (!m_bOpened)
        return;
    if (bounded_) {
        // Times as the store keeps them: the wall clock, never shifted.
        const QDateTime first(day, QTime(0, 0), Qt::UTC);
        const QDateTime last = first.addDays(1);
        // Appointments of at most a day from the day less the longest of
        // them; longer ones by their end.
        const QVariant longest = scalar(longestPlainSQL());
        if (!longest.isNull()) {
            // Never forward: the longest may be a row ending before it starts.
            const qint64 lookBack = std::clamp<qint64>(longest.toLongLong(), 0, LongSeconds);
            // For 5 March with a longest length of 5400 seconds, the earliest start is 4 March
            // 22:29:59. A longest length of 200000 is cut to 86400, giving 3 March 23:59:59, and
            // one of -600 is raised to 0, giving 4 March 23:59:59.
            readBound(rangePlainSQL(), {first.addSecs(-lookBack - 1), last, first, first}, events);
            if (longest.toLongLong() > LongSeconds)
                readBound(longEnds_ ? rangeLongPlainSQL() : rangeLongPlainByLengthSQL(),
                          {first, last}, events);
        }
        readBound(rangeMastersSQL(), {first, last}, events);
        // May return masters the query before it already found; readEvents keeps the first.
        readBound(rangeSeriesSQL(dayNumberSQL()), {first, first}, events);
        return;
    }
    QSqlQuery dayRows = select(SQLDataHelper::MakeRetrieveDayEventsSQL(day));
    readEvents(dayRows, events);
    readBound(
        backwardsSQL(),
        {QDateTime(day, QTime(0, 0), Qt::UTC), QDateTime(day.addDays(1), QTime(0, 0), Qt::UTC)},
        events);
    QSqlQuery masters = prepare(seriesMastersSQL());
    masters.addBindValue(QDateTime(day, QTime(0, 0), Qt::UTC));
    masters.addBindValue(QDateTime(day, QTime(0, 0), Qt::UTC));
    run(masters);
    readEvents(masters, events);
}

void SqlCalendarProvider::onGetUpcomingEvents(const QDateTime& start, int periodMinutes,
                                              QList<CalendarEventPtr>& events) {
    if (!m_bOpened)
        return;
    if (bounded_) {
        // Reminders due by `due`, of events starting from `first` on (the
        // reminders look no further back) up to the longest lead after it.
        const QDateTime now = SQLDataHelper::StoredDateTime(start);
        // Widened before multiplying: 40000000 minutes are 2400000000 seconds, too many for 32
        // bits.
        const QDateTime due = now.addSecs(qint64(periodMinutes) * 60);
        const QDateTime first = now.addDays(-calendar::UpcomingLookBackDays);
        // At 09:00 with a period of 15 minutes and a longest lead of 1440, due is 09:15 and last
        // is 09:15 the next day: an event starting then is already due for its reminder. On an
        // empty table the NULL reads as 0 and last equals due.
        const QDateTime last = due.addSecs(scalar(longestLeadSQL()).toLongLong() * 60);
        // Pattern dates are kept at midnight, so series are compared by whole days, while the
        // events and moved occurrences keep the exact times.
        const QDateTime firstDay(first.date(), QTime(0, 0), Qt::UTC);
        const QDateTime lastDay(last.date(), QTime(0, 0), Qt::UTC);
        const QString R = SQLDataHelper::reminderTimeSQL(storeKind());
        readBound(upcomingPlainSQL(R), {first, last, due}, events);
        readBound(upcomingMastersSQL(R), {first, last, due, first, last, due}, events);
        readBound(upcomingSeriesSQL(dayNumberSQL(), R), {firstDay, lastDay, due, first, last, due},
                  events);
        return;
    }
    QSqlQuery rows =
        select(SQLDataHelper::MakeGetUpcomingEventsSQL(storeKind(), start, periodMinutes, true));
    readEvents(rows, events);
}

void SqlCalendarProvider::onReadEvent(int eventId, CalendarEventPtr& event) {
    if (!m_bOpened)
        return;
    QSqlQuery query = select(QStringLiteral("SELECT * FROM CalendarEvents WHERE EventID = ") +
                             QString::number(eventId));
    // A missing row is no error: the event stays as the caller passed it. A row that is there but
    // gives no event throws, unlike in the list reads, which skip it.
    if (!query.next()) {
        if (query.lastError().isValid())
            fail(query.lastError());
        return;
    }
    event = m_pHelper.CreateEventFromRS(query, false);
    if (!event)
        throw std::runtime_error(m_pHelper.lastFailure().toStdString());
}

void SqlCalendarProvider::onReadPattern(int patternId, RecurrencePatternPtr& pattern) {
    if (!m_bOpened)
        return;
    QSqlQuery query =
        select(QStringLiteral("SELECT * FROM CalendarRecurrencePatterns ") +
               QStringLiteral(" WHERE RecurrencePatternID = ") + QString::number(patternId));
    if (!query.next()) {
        if (query.lastError().isValid())
            fail(query.lastError());
        return;
    }
    // Also reads all exceptions of the pattern, over the connection given; onReadPatternForRange
    // avoids that for long series.
    pattern = m_pHelper.CreateRPatternFromRS(query, m_pConnection);
    if (!pattern)
        throw std::runtime_error(m_pHelper.lastFailure().toStdString());
}

void SqlCalendarProvider::onReadPatternForRange(int patternId, const QDateTime& from,
                                                const QDateTime& to, RecurrencePatternPtr& pattern,
                                                bool& answered) {
    if (!m_bOpened)
        return;
    // Set before reading, so a pattern that does not exist counts as answered, with no pattern
    // given.
    answered = true;
    QSqlQuery row = prepare(
        QStringLiteral("SELECT * FROM CalendarRecurrencePatterns WHERE RecurrencePatternID = ?"));
    row.addBindValue(patternId);
    run(row);
    if (!row.next()) {
        if (row.lastError().isValid())
            fail(row.lastError());
        return;
    }
    pattern = m_pHelper.CreateRPatternWithoutExceptionsFromRS(row);
    // The row is no longer needed, and its result is closed before the exceptions are queried on
    // the same connection.
    row.finish();
    if (!pattern)
        throw std::runtime_error(m_pHelper.lastFailure().toStdString());
    // Those whose original start is on the days the range's expansion walks
    // through, and those that meet the range (the moved ones of at most a
    // day from a day before it).
    const calendar::NeededExceptions needed = calendar::neededExceptions(*pattern, from, to);
    const QDateTime first = SQLDataHelper::StoredDateTime(from);
    const QDateTime last = SQLDataHelper::StoredDateTime(to);
    QVariantList values = {patternId, QDateTime(needed.firstDay, QTime(0, 0), Qt::UTC),
                           QDateTime(needed.endDay, QTime(0, 0), Qt::UTC)};
    // The order follows the placeholders of rangeExceptionsSQL or rangeExceptionsUnboundedSQL; the
    // same flag chooses the text below, so a change to either text must be made here too.
    if (bounded_)
        values << patternId << first.addSecs(-LongSeconds) << last << first << first << patternId
               << first << last;
    else
        values << last << first << first;
    QSqlQuery rows =
        prepare(bounded_ ? rangeExceptionsSQL(longEnds_) : rangeExceptionsUnboundedSQL());
    for (const QVariant& value : values)
        rows.addBindValue(value);
    run(rows);
    m_pHelper.AddRPatternExceptions(pattern, rows);
}

// Result turns true when the statement ran, whether or not a row matched, and stays as passed when
// the database is closed. The single statement needs no transaction of its own.
void SqlCalendarProvider::remove(const QString& text, bool& result) {
    if (!m_bOpened)
        return;
    QSqlQuery query(m_pConnection);
    if (!query.exec(text))
        fail(query.lastError());
    result = true;
}

void SqlCalendarProvider::onDeleteEvent(const CalendarEventPtr& event, bool& result) {
    remove(QStringLiteral("DELETE FROM CalendarEvents WHERE EventID = ") +
               QString::number(event->EventID),
           result);
}

void SqlCalendarProvider::onDeletePattern(const RecurrencePatternPtr& pattern, bool& result) {
    // Names only the pattern's row; the master and exception events are rows of the other table
    // and have their own deletion.
    remove(QStringLiteral("DELETE FROM CalendarRecurrencePatterns WHERE RecurrencePatternID = ") +
               QString::number(pattern->RecurrencePatternID),
           result);
}

// Three outcomes: body returns true and the commit succeeds, so result is true; body returns
// false, meaning the row is gone, so lastError_ is set and nothing is thrown; or something throws,
// and the message is stored and thrown again. The last two roll back as the transaction goes out
// of scope. The text in what completes "Cannot ...".
template <class Write>
void SqlCalendarProvider::write(const char* what, bool& result, Write&& body) {
    result = false;
    if (!m_bOpened)
        return;
    try {
        Transaction transaction(m_pConnection);
        if (!body()) {
            lastError_ =
                QStringLiteral("Cannot %1: the row no longer exists").arg(QLatin1String(what));
            return;
        }
        transaction.commit();
        result = true;
    } catch (const std::exception& failure) {
        // Both texts go in through one arg call, so a percent sign in the server's message is not
        // taken for a placeholder.
        lastError_ = QStringLiteral("Cannot %1: %2")
                         .arg(QLatin1String(what), QString::fromStdString(failure.what()));
        throw std::runtime_error(lastError_.toStdString());
    }
}

void SqlCalendarProvider::onCreateEvent(const CalendarEventPtr& event, int& newEventId,
                                        bool& result) {
    int id = 0;
    // The id is kept aside until the commit succeeded, so the caller never receives the id of a
    // row that was rolled back.
    write("add the appointment", result, [&] {
        id = insertEvent(*event);
        return true;
    });
    if (result)
        newEventId = id;
}

void SqlCalendarProvider::onUpdateEvent(const CalendarEventPtr& event, bool& result) {
    // False from updateEventRow becomes the "row no longer exists" outcome of write: the caller
    // sees result false and no exception.
    write("change the appointment", result, [&] { return updateEventRow(*event); });
}

void SqlCalendarProvider::onCreatePattern(const RecurrencePatternPtr& pattern, int& newPatternId,
                                          bool& result) {
    int id = 0;
    write("add the recurrence pattern", result, [&] {
        id = insertPattern(*pattern);
        return true;
    });
    if (result)
        newPatternId = id;
}

void SqlCalendarProvider::onUpdatePattern(const RecurrencePatternPtr& pattern, bool& result) {
    write("change the recurrence pattern", result, [&] { return updatePatternRow(*pattern); });
}

} // namespace cadrelle::databases
