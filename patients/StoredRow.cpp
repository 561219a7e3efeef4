/*
 * Works out which values of an identity form can go into a patient's row that may have changed
 * since the form read it. The caller takes one snapshot with rowValues when the form reads the row
 * and another just before saving, and mergeWithStored compares both with the form's values.
 * Nothing here touches the database: the result only lists writes and collisions.
 */
#include "patients/StoredRow.h"

#include "platform/forms/DataBindings.h"

#include <algorithm>

namespace cadrelle::patients {

RowValues rowValues(const jet::Recordset& row) {
    RowValues out;
    // A row being added or edited is read even at EOF or BOF, since its values are in the edit
    // buffer.
    if (row.editMode() == jet::EditMode::None && (row.eof() || row.bof()))
        return out;
    for (int i = 0; i < row.fieldCount(); ++i)
        out.insert(row.fieldName(i).toLower(), row.value(i));
    return out;
}

bool sameShown(const QVariant& a, const QVariant& b) {
    const bool aBool = a.typeId() == QMetaType::Bool;
    const bool bBool = b.typeId() == QMetaType::Bool;
    if (aBool || bBool)
        return aBool && bBool && a.toBool() == b.toBool();
    return forms::DataBindings::displayText(a) == forms::DataBindings::displayText(b);
}

StoredMerge mergeWithStored(const QList<ColumnWrite>& columns, const RowValues& read,
                            const RowValues& stored) {
    QList<ColumnWrite> merged;
    for (const ColumnWrite& c : columns) {
        // Nom "A" changed by the user, then NOM "B" not changed, become one entry: field Nom,
        // value "B", byUser true.
        auto same = std::find_if(merged.begin(), merged.end(), [&](const ColumnWrite& m) {
            return m.field.compare(c.field, Qt::CaseInsensitive) == 0;
        });
        if (same == merged.end()) {
            merged.append(c);
        } else {
            same->value = c.value;
            same->byUser = same->byUser || c.byUser;
        }
    }
    StoredMerge out;
    for (const ColumnWrite& c : merged) {
        const QString key = c.field.toLower();
        const QVariant wasRead = read.value(key);
        const QVariant now = stored.value(key);
        if (sameShown(c.value, wasRead))
            continue; // the form changes nothing there
        // Strict equality here, unlike the displayed comparison above. A column absent from both
        // snapshots compares equal and is written.
        if (now == wasRead) {
            out.writes.append(c);
            continue;
        }
        // Changed on another workstation since the form read it.
        if (sameShown(now, c.value) || !c.byUser)
            continue;
        out.collisions.append(c.field);
    }
    return out;
}

} // namespace cadrelle::patients
