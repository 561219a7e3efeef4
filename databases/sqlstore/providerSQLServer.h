#pragma once
// The SQL Server calendar store: the calendar's data requests answered on
// tables CalendarEvents and CalendarRecurrencePatterns of the database that
// the connection text names (SqlCalendarProvider.h).
//
// An add or a change reads the record of its row (the empty record of id 0
// for an add), lets the helper copy the object into it (PutEventToRS,
// PutRPatternToRS; a copy that stops short is never stored), and writes the
// record with a prepared statement, its values bound in the helper's column
// order. The id of an added row comes from the insert itself (OUTPUT
// INSERTED), inside the add's transaction. A change whose row is gone
// answers false.
//
// A text is bound as its UTF-16 (little-endian) bytes and made characters
// again by the statement, "CAST(CAST(? AS VARBINARY(MAX)) AS
// NVARCHAR(MAX))", never as a string: Qt's ODBC driver would count the
// string's closing NUL as a character and the server would store it.

#include "databases/sqlstore/SqlCalendarProvider.h"

#include <QSqlRecord>

#include <optional>

namespace cadrelle::databases {

class providerSQLServer : public SqlCalendarProvider {
  public:
    int storeKind() const override { return StoreKindSqlServer; }
    QString dayNumberSQL() const override {
        return QStringLiteral("DATEDIFF(DAY, CONVERT(DATETIME2(0), '19000101', 112), ?)");
    }

    // The statements it executes, each value a "?" bound in column order.
    static QString selectEventRecordSQL();   // bound: the event id (0 for an add)
    static QString insertEventSQL();         // bound: the 22 columns; gives the new id
    static QString updateEventSQL();         // bound: the 22 columns, then the id
    static QString selectPatternRecordSQL(); // bound: the pattern id (0 for an add)
    static QString insertPatternSQL();       // bound: the 12 columns; gives the new id
    static QString updatePatternSQL();       // bound: the 12 columns, then the id
    // What a value of a record is bound as: a text as its UTF-16 bytes
    // (empty, never Null, for ""), anything else as it is.
    static QVariant boundValue(const QVariant& value);

  protected:
    int insertEvent(const calendar::CalendarEvent& event) override;
    bool updateEventRow(const calendar::CalendarEvent& event) override;
    int insertPattern(const calendar::RecurrencePattern& pattern) override;
    bool updatePatternRow(const calendar::RecurrencePattern& pattern) override;

  private:
    // The empty record of a new row, or the record of the row with this id
    // (none when it has no row).
    QSqlRecord newRecord(const QString& selectText);
    std::optional<QSqlRecord> record(const QString& selectText, int id);
    // Binds the record's written columns, then the key when given, and
    // executes; the new id for an insert.
    int store(const QString& text, const QSqlRecord& record, const QStringList& columns,
              std::optional<int> key);
};

} // namespace cadrelle::databases
