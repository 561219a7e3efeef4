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

} // namespace cadrelle::testing
