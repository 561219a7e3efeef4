#pragma once
// Damaged genuine Access files, made from a copy of the sample nwind.mdb
// (Jet 3, pages of 2048 bytes). Its table "Order Details" is renamed
// "Signaletiques" (a name of the same length, so every byte stays in place)
// so that the patient search and the linked identity form read the damaged
// table itself; each kind of damage is then done to that table or to the
// file's catalogue, the way the outside reliability check met them.

#include "TestSupport.h"

#include <QList>
#include <QString>

namespace cadrelle::testing {

enum class AccessDamage {
    Sound,                   // renamed only
    TruncatedPage,           // the file ends in the middle of the table's first data page
    NullIndexList,           // the table claims 1000 indexes: libmdb leaves no index list
    ColumnCountBeyondTable,  // a row claims one column more than the table ever had
    UsageMapPointingNowhere, // the table's page map names a row its page does not hold
    CatalogPropertiesLoop,   // a property record of length 0: the reader loops for ever
    CatalogPropertiesGrow,   // the same, each turn allocating more: memory without bound
    CutAtPageBoundary,       // the file cut after its 800th page: whole pages, tables ending early
    DataPageOfAnotherTable,  // one byte: a data page of the table names another table as owner
    EmptyColumnName,         // a column of the table whose name is empty
    DuplicateColumnName,     // two columns of the table with the same name
    EmptyIndexName,          // an index of the table whose name is empty
    DuplicateIndexName,      // two indexes of the table with the same name
    DamagedHeader,           // one byte of the file's signature changed
};

struct AccessDamageCase {
    AccessDamage damage;
    const char* name;
};

// The damages that make the file unreadable, with a name for messages.
QList<AccessDamageCase> accessDamages();

// A damaged copy named fileName in folder; empty when the Access test data
// are not there (the caller skips). Throws when the sample is not the one
// the offsets below were taken from.
QString damagedAccessFile(const TempFolder& folder, AccessDamage damage,
                          const QString& fileName = QStringLiteral("patients.mdb"));

// A copy of the sample file named sample (nwind.mdb, DateTestDatabase.mdb)
// cut after its first pages pages, in folder under its own name; empty when
// the Access test data are not there.
QString cutAccessFile(const TempFolder& folder, const QString& sample, int pages);

} // namespace cadrelle::testing
