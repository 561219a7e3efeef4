#pragma once
// A table definition as lines of text, one per column and one per index, so
// that a schema read back from a file compares with the expected layout in
// one readable diff:
//   field <ordinal> <name> type=<n> size=<n> attr=<n> zero=<0|1> required=<0|1>
//   index <name> (<field>,<field>) primary=<0|1> unique=<0|1> required=<0|1> nulls=<0|1>

#include "platform/jet/TableDef.h"

#include <QStringList>

QStringList schemaText(const cadrelle::jet::TableDef& table);
