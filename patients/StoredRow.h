#pragma once
// A patient's row saved from the copy that an identity form read when it
// opened, while other workstations may have saved the same row since:
// which of the form's values go into the row as it is now stored.
//
// A value is written when it differs from the row as read and the stored
// column is still as read. A column that another workstation changed since
// the read keeps its stored value: silently when the form's value came
// from the form's own loading (a default it set, not the user) or when the
// column already holds the form's value; when the user changed it too, the
// column collides and the caller writes nothing at all.
//
// The caller re-reads the stored row and writes inside one write
// transaction (BEGIN IMMEDIATE), so no other save comes in between.

#include "platform/jet/Recordset.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace cadrelle::patients {

// The columns of a row, by field name in lower case.
using RowValues = QHash<QString, QVariant>;

// The current row of a recordset (of its buffer while editing); empty when
// it has no current row.
RowValues rowValues(const jet::Recordset& row);

struct ColumnWrite {
    QString field;
    QVariant value;      // what the form stores
    bool byUser = false; // the user changed it since the form was loaded
};

struct StoredMerge {
    QList<ColumnWrite> writes; // to write now, one per field
    QStringList collisions;    // fields changed in the form and elsewhere
};

// A field listed twice counts once: its later value, changed by the user
// when either entry says so.
StoredMerge mergeWithStored(const QList<ColumnWrite>& columns, const RowValues& read,
                            const RowValues& stored);

// Whether two values show the same in the form: a date and its text, a
// Null and an empty text; a Yes/No only equals a Yes/No of the same value.
bool sameShown(const QVariant& a, const QVariant& b);

} // namespace cadrelle::patients
