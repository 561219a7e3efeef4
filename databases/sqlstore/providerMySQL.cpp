/*
 * Writes calendar rows on MySQL by running the helper's bound statements through one routine that
 * gives the affected row count; an insert is followed at once by a read of its id on the same
 * connection, and an update without a positive count by a look for the row itself.
 */
#include "databases/sqlstore/providerMySQL.h"

#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/model/RecurrencePattern.h"

#include <QSqlError>
#include <QSqlQuery>

namespace cadrelle::databases {

int providerMySQL::execute(const SqlStatement& statement) {
    QSqlQuery query = prepare(statement.text);
    for (const QVariant& value : statement.values)
        query.addBindValue(value);
    run(query);
    return query.numRowsAffected();
}

int providerMySQL::lastInsertId() {
    QSqlQuery query = prepare(lastInsertIdSQL());
    run(query);
    if (!query.next())
        fail(query.lastError());
    const qlonglong id = query.value(0).toLongLong();
    // LAST_INSERT_ID() is 0 when the connection has generated no id, and an id above 0x7FFFFFFF
    // does not fit the int returned: 2147483648 throws here, so the caller's transaction is not
    // committed with a wrong id.
    if (id <= 0 || id > 0x7FFFFFFF)
        throw std::runtime_error("the store gave no 32-bit id to the new row");
    return static_cast<int>(id);
}

int providerMySQL::insertEvent(const calendar::CalendarEvent& event) {
    execute(SQLDataHelper::PrepareCreateEventSQL(event));
    return lastInsertId();
}

bool providerMySQL::updateEventRow(const calendar::CalendarEvent& event) {
    // -1, Qt's answer when the count is unknown, goes on to rowExists just as 0 does.
    return execute(SQLDataHelper::PrepareUpdateEventSQL(event)) > 0 ||
           rowExists(QStringLiteral("CalendarEvents"), QStringLiteral("EventID"), event.EventID);
}

int providerMySQL::insertPattern(const calendar::RecurrencePattern& pattern) {
    execute(SQLDataHelper::PrepareCreatePatternSQL(pattern));
    return lastInsertId();
}

bool providerMySQL::updatePatternRow(const calendar::RecurrencePattern& pattern) {
    return execute(SQLDataHelper::PrepareUpdatePatternSQL(pattern)) > 0 ||
           rowExists(QStringLiteral("CalendarRecurrencePatterns"),
                     QStringLiteral("RecurrencePatternID"), pattern.RecurrencePatternID);
}

} // namespace cadrelle::databases
