#pragma once
// Values between Qt and SQLite: binding (Null, -1/0 for booleans, OLE
// dates for QDate/QTime/QDateTime), reading a column as its Jet type, and
// converting a value to a field's type the way the engine does (text to
// number, number to text, integers rounded half to even).

#include "platform/jet/JetError.h"
#include "platform/jet/TableDef.h"

#include <QVariant>

struct sqlite3_stmt;

namespace cadrelle::jet::detail {

// Binds v to parameter index (from 1); an invalid QVariant binds Null.
int bindValue(sqlite3_stmt* stmt, int index, const QVariant& v);

// Column col of the current row as a value of type (Null as QVariant()).
QVariant columnValue(sqlite3_stmt* stmt, int col, FieldType type);
// The same, but a date stays its OLE number (turned into a QDateTime only
// when asked for, by presented()): building a local date-time is costly.
QVariant columnStored(sqlite3_stmt* stmt, int col, FieldType type);
QVariant presented(FieldType type, const QVariant& stored);
// Column col with the type its declared type names, or its stored type
// when it has none (an expression).
QVariant columnValue(sqlite3_stmt* stmt, int col);
// Jet type of a result column from its declared type; false when none.
bool columnFieldType(sqlite3_stmt* stmt, int col, FieldType* type);

// v converted to the field's type, as it will be stored (a date as its OLE
// number, a Yes/No as bool). Throws JetError (TypeMismatch, TooLong,
// ZeroLength, OutOfRange) with the text "file: table T, field F: why".
QVariant coerce(const FieldDef& field, const QVariant& v, const QString& fileName,
                const QString& table);

} // namespace cadrelle::jet::detail
