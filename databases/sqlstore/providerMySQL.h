#pragma once
// The MySQL (MariaDB) calendar store: the calendar's data requests
// answered on tables CalendarEvents and CalendarRecurrencePatterns of the
// database that the connection text names (SqlCalendarProvider.h).
//
// Adds and changes execute the helper's insert and update texts in their
// prepared form (SQLDataHelper::Prepare...SQL: the same statements with the
// values bound), so quotes, backslashes and the server's sql_mode
// (ANSI_QUOTES, NO_BACKSLASH_ESCAPES) never change what they do. The id of
// an added row is SELECT LAST_INSERT_ID() on the same connection, inside
// the add's transaction. The server may count changed rather than matched
// rows (MariaDB's default; Connector/ODBC's OPTION=2 asks for matched
// ones): a change that touched no row is checked against the table, so an
// unchanged row still answers true and only a vanished one false.

#include "databases/sqlstore/SqlCalendarProvider.h"

namespace cadrelle::databases {

class providerMySQL : public SqlCalendarProvider {
  public:
    int storeKind() const override { return StoreKindMySql; }
    QString dayNumberSQL() const override { return QStringLiteral("TO_DAYS(?)"); }

    // The query that reads back the id of the row just added.
    static QString lastInsertIdSQL() { return QStringLiteral("SELECT LAST_INSERT_ID()"); }

  protected:
    int insertEvent(const calendar::CalendarEvent& event) override;
    bool updateEventRow(const calendar::CalendarEvent& event) override;
    int insertPattern(const calendar::RecurrencePattern& pattern) override;
    bool updatePatternRow(const calendar::RecurrencePattern& pattern) override;

  private:
    // Executes the statement with its bound values; the rows it affected.
    int execute(const SqlStatement& statement);
    int lastInsertId();
};

} // namespace cadrelle::databases
