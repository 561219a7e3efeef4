#pragma once
// The catalogue: tables of each file that record what SQLite cannot hold
// itself. _jet_database (format version asked for, locale), _jet_tables
// (name, attributes, position), _jet_fields (Jet type, size, attributes,
// ordinal position, AllowZeroLength, Required), _jet_indexes (per-table
// name, flags), _jet_index_fields (fields in order, descending) and
// _jet_autonumber (the last number given per AutoNumber field, so that a
// number is never given twice, even after deletes).

#include "platform/jet/TableDef.h"

#include <QList>
#include <QString>

namespace cadrelle::jet::detail {

class Connection;

// Creates the catalogue tables of a new file (inside a transaction).
void createCatalogue(Connection& c, int formatVersion, const QString& locale);
// Records a table that has just been created (inside a transaction).
void writeCatalogue(Connection& c, const TableDef& def);
// Every table of the file. A file without catalogue (an SQLite file made
// elsewhere) is described from its declared column types.
QList<TableDef> readCatalogue(Connection& c);
// A value of _jet_database; empty when missing.
QString catalogueValue(Connection& c, const QString& key);

} // namespace cadrelle::jet::detail
