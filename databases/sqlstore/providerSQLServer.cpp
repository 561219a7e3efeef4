/*
 * Builds the SQL Server statements from the helper's column lists and runs them for adds and
 * changes of events and patterns. Each write goes through a record: it is fetched first, filled by
 * the helper, then bound column by column in the order the statement text was built from.
 * Statement text and binding thus share one column list and must change together. An add takes its
 * id from the row the insert returns, while a change stops early when the fetch finds no row.
 */
#include "databases/sqlstore/providerSQLServer.h"

#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/model/RecurrencePattern.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <stdexcept>

namespace cadrelle::databases {

namespace {

// The mark follows the column, whereas boundValue converts by the value's own type. The two must
// agree: a string bound to a column not marked as text would reach the server as raw bytes.
const QString TextValue = QStringLiteral("CAST(CAST(? AS VARBINARY(MAX)) AS NVARCHAR(MAX))");

// The value marks of the columns, in order: a text's is TextValue.
QStringList marks(const QStringList& columns, bool (*isText)(int)) {
    QStringList list;
    // isText numbers the columns from 1, the list from 0: columns[0] is asked about as column 1.
    // Two columns of which the second is text give "?" and then TextValue.
    for (int c = 1; c <= columns.size(); ++c)
        list << (isText(c) ? TextValue : QStringLiteral("?"));
    return list;
}

QString insertText(const QString& table, const QString& key, const QStringList& columns,
                   bool (*isText)(int)) {
    // OUTPUT must stand between the column list and VALUES. It makes the insert return one row
    // holding the key, which store() reads.
    return QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") +
           columns.join(QStringLiteral(", ")) + QStringLiteral(") OUTPUT INSERTED.") + key +
           QStringLiteral(" VALUES (") + marks(columns, isText).join(QStringLiteral(", ")) +
           QStringLiteral(")");
}

// The key's mark comes after those of all columns, so its value has to be bound last.
QString updateText(const QString& table, const QString& key, const QStringList& columns,
                   bool (*isText)(int)) {
    const QStringList values = marks(columns, isText);
    QStringList parts;
    for (int i = 0; i < columns.size(); ++i)
        parts << columns[i] + QStringLiteral(" = ") + values[i];
    return QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") +
           parts.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") + key +
           QStringLiteral(" = ?");
}

const QString Events = QStringLiteral("CalendarEvents");
const QString Patterns = QStringLiteral("CalendarRecurrencePatterns");
const QString EventKey = QStringLiteral("EventID");
const QString PatternKey = QStringLiteral("RecurrencePatternID");

} // namespace

QString providerSQLServer::selectEventRecordSQL() {
    return QStringLiteral("SELECT * FROM CalendarEvents WHERE EventID = ?");
}

QString providerSQLServer::insertEventSQL() {
    return insertText(Events, EventKey, SQLDataHelper::eventColumnNames(),
                      &SQLDataHelper::eventColumnIsText);
}

QString providerSQLServer::updateEventSQL() {
    return updateText(Events, EventKey, SQLDataHelper::eventColumnNames(),
                      &SQLDataHelper::eventColumnIsText);
}

QString providerSQLServer::selectPatternRecordSQL() {
    return QStringLiteral("SELECT * FROM CalendarRecurrencePatterns WHERE RecurrencePatternID = ?");
}

QString providerSQLServer::insertPatternSQL() {
    return insertText(Patterns, PatternKey, SQLDataHelper::patternColumnNames(),
                      &SQLDataHelper::patternColumnIsText);
}

QString providerSQLServer::updatePatternSQL() {
    return updateText(Patterns, PatternKey, SQLDataHelper::patternColumnNames(),
                      &SQLDataHelper::patternColumnIsText);
}

// Each UTF-16 unit gives two bytes, low byte first: "é" (U+00E9) becomes E9 00. A character beyond
// U+FFFF is two units and so four bytes, which the server joins again in the same order.
QVariant providerSQLServer::boundValue(const QVariant& value) {
    if (value.typeId() != QMetaType::QString)
        return value;
    const QString text = value.toString();
    // Started from "" because a default QByteArray is null and would be bound as NULL; an empty
    // text has to stay an empty value.
    QByteArray bytes("");
    bytes.reserve(text.size() * 2);
    for (const QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

QSqlRecord providerSQLServer::newRecord(const QString& selectText) {
    QSqlQuery query = prepare(selectText);
    // Id 0 is meant to match no row. The result still describes the table's columns, and as next()
    // is not called the record carries their names without values.
    query.addBindValue(0);
    run(query);
    return query.record();
}

std::optional<QSqlRecord> providerSQLServer::record(const QString& selectText, int id) {
    QSqlQuery query = prepare(selectText);
    query.addBindValue(id);
    run(query);
    // next() is false both for no row and for a failed fetch. Without the error check a broken
    // connection would pass for a deleted row, and the change would answer false instead of
    // throwing.
    if (!query.next()) {
        if (query.lastError().isValid())
            fail(query.lastError());
        return std::nullopt;
    }
    return query.record();
}

int providerSQLServer::store(const QString& text, const QSqlRecord& rec, const QStringList& columns,
                             std::optional<int> key) {
    QSqlQuery query = prepare(text);
    // Values are looked up by name, so the column order of SELECT * does not matter, and columns
    // outside the helper's list, such as computed ones, are never written.
    for (const QString& column : columns)
        query.addBindValue(boundValue(rec.value(column)));
    if (key)
        query.addBindValue(*key);
    run(query);
    // An update returns no row to read, so its own key is handed back; only an insert goes on to
    // fetch the id.
    if (key)
        return *key;
    if (!query.next())
        fail(query.lastError());
    return query.value(0).toInt();
}

int providerSQLServer::insertEvent(const calendar::CalendarEvent& event) {
    QSqlRecord rec = newRecord(selectEventRecordSQL());
    // Thrown before anything is executed, so a partly filled record never reaches the table.
    if (!m_pHelper.PutEventToRS(event, rec))
        throw std::runtime_error(m_pHelper.lastFailure().toStdString());
    return store(insertEventSQL(), rec, SQLDataHelper::eventColumnNames(), std::nullopt);
}

bool providerSQLServer::updateEventRow(const calendar::CalendarEvent& event) {
    std::optional<QSqlRecord> rec = record(selectEventRecordSQL(), event.EventID);
    if (!rec)
        return false;
    // The helper writes over the values just read; a listed column it left alone would be stored
    // again as it was.
    if (!m_pHelper.PutEventToRS(event, *rec))
        throw std::runtime_error(m_pHelper.lastFailure().toStdString());
    store(updateEventSQL(), *rec, SQLDataHelper::eventColumnNames(), event.EventID);
    return true;
}

int providerSQLServer::insertPattern(const calendar::RecurrencePattern& pattern) {
    QSqlRecord rec = newRecord(selectPatternRecordSQL());
    if (!m_pHelper.PutRPatternToRS(pattern, rec))
        throw std::runtime_error(m_pHelper.lastFailure().toStdString());
    return store(insertPatternSQL(), rec, SQLDataHelper::patternColumnNames(), std::nullopt);
}

bool providerSQLServer::updatePatternRow(const calendar::RecurrencePattern& pattern) {
    // Reading the row first also settles whether it exists, so no affected-row count is needed as
    // in the MySQL store.
    std::optional<QSqlRecord> rec = record(selectPatternRecordSQL(), pattern.RecurrencePatternID);
    if (!rec)
        return false;
    if (!m_pHelper.PutRPatternToRS(pattern, *rec))
        throw std::runtime_error(m_pHelper.lastFailure().toStdString());
    store(updatePatternSQL(), *rec, SQLDataHelper::patternColumnNames(),
          pattern.RecurrencePatternID);
    return true;
}

} // namespace cadrelle::databases
