#pragma once
// The SQLite text that holds a table definition: column types that keep
// the Jet type readable in the declared type (and give the right
// affinity), CHECK constraints for sizes, ranges and zero-length rules,
// NOT NULL for required fields, the text collation on text columns,
// per-table index names, and the AutoNumber triggers (rising, never
// reused, never changed).
//
// Constraint and trigger names carry "jet|rule|table|field" so that a
// failure can be told back in plain words (see parseRuleName).

#include "platform/jet/TableDef.h"

#include <QString>
#include <QStringList>

namespace cadrelle::jet::detail {

// Name of the text collation registered on every connection.
inline constexpr char kCollation[] = "JETTEXT";

QString quoteIdentifier(const QString& name); // "na""me"
QString quoteString(const QString& text);     // 'it''s'

// Declared SQLite type of a field ("VARCHAR(255)", "DATETIME REAL"...).
QString declaredType(const FieldDef& field);
// The field type a declared type stands for (Double when unknown).
FieldType fieldTypeOfDeclared(const QString& declared, int* size = nullptr);

// SQLite name of an index: its table's name, ".", its own name.
QString sqliteIndexName(const QString& table, const QString& index);

// Checks a definition before anything is written (InvalidOperation).
void validateTableDef(const TableDef& def, const QString& fileName);

// CREATE TABLE, CREATE INDEX and CREATE TRIGGER statements, in order.
QStringList tableStatements(const TableDef& def);

// A rule name "jet|rule|table|field" found in an SQLite message.
struct RuleName {
    QString rule, table, field;
};
bool parseRuleName(const QString& message, RuleName* out);

} // namespace cadrelle::jet::detail
