#pragma once
// The "ALL" answer's effect: the rows of table Event of the web client's
// Events.mdb replaced by the rows of a recordset, copied field by position
// (field i of the table takes column i of the recordset, whatever the
// names; fields beyond the recordset's columns stay Null or take their
// default). See platform/calendar/store/StoreColumns.h for the order of the
// table's fields.
//
// The replacement is one transaction: the old rows are deleted and the new
// ones added, and any error (a recordset with more columns than the table
// has fields, a value the field refuses, a locked or missing file) rolls it
// all back, so the old rows stay. (The original deleted first and then
// added row by row, losing the table on the first bad row.)

#include <QString>

namespace cadrelle::webclient {

struct PersistedRecordset;

// "" when done, else why nothing changed.
QString ReplaceEventTable(const QString& eventsPath, const PersistedRecordset& recordset);

} // namespace cadrelle::webclient
