// AddNew, Edit, Update, Delete of a recordset (RecordsetImpl).

#include "platform/jet/RecordsetImpl.h"

#include "platform/jet/RunQuery.h"
#include "platform/jet/SchemaSql.h"
#include "platform/jet/Values.h"

#include <sqlite3.h>

namespace cadrelle::jet::detail {

void RecordsetImpl::refuseWrite() const {
    if (conn->isAccessFile())
        conn->refuseAccessWrite();
    fail(ErrorKind::NotUpdatable, QStringLiteral("the recordset cannot be written"));
}

void RecordsetImpl::setValue(int col, const QVariant& v) {
    checkOpen();
    if (mode == EditMode::None)
        fail(ErrorKind::InvalidOperation, QStringLiteral("a value is set without AddNew or Edit"));
    // origin holds the table field behind each recordset column, and is negative for an expression
    // or another column that has no such field.
    if (origin[col] < 0)
        fail(ErrorKind::NotUpdatable, QStringLiteral("field %1 cannot be written").arg(names[col]));
    const FieldDef& f = table->fields[origin[col]];
    if (f.isAutoIncrement())
        fail(ErrorKind::AutoNumberChange,
             QStringLiteral("field %1: an AutoNumber is given by the database").arg(f.name));
    // The conversion comes before the buffer is touched, so a value that is refused leaves the
    // earlier one in place.
    const QVariant s = coerce(f, v, conn->fileName(), table->name);
    // stored is what update() sends to the file, shown is what value() reads, and dirty decides
    // whether the column is written at all.
    stored[col] = s;
    shown[col] = s;
    dirty[col] = true;
}

void RecordsetImpl::addNew() {
    checkOpen();
    // The remaining rows must be in the list first, because update() appends the added row and it
    // has to come last.
    finishReading();
    if (!updatable)
        refuseWrite();
    // A first row still to be looked up is read now. Left until after the insert, the lookup could
    // land on the new row instead.
    resolve();
    mode = EditMode::AddNew;
    shown = QVariantList(names.size());
    stored = QVariantList(names.size());
    dirty = QList<bool>(names.size(), false);
    try {
        reserveAutoNumbers();
    } catch (...) {
        // Without this the recordset would stay in AddNew mode with a buffer that lacks its
        // number.
        cancelUpdate();
        throw;
    }
}

// Advances the counter and reads it back within one write. With last at 41, the update makes it
// 42, the select returns 42, and both buffers hold 42 before the row exists.
void RecordsetImpl::reserveAutoNumbers() {
    for (int col = 0; col < names.size(); ++col) {
        if (origin[col] < 0 || !table->fields[origin[col]].isAutoIncrement())
            continue;
        const QVariantList key{table->name, table->fields[origin[col]].name};
        qint64 number = 0;
        // The same counter the insert trigger advances: taking the number
        // here and inserting it later leaves the counter where it is.
        conn->write([&] {
            runQuery(*conn,
                     QStringLiteral("UPDATE _jet_autonumber SET last = last + 1 "
                                    "WHERE table_name = ?1 AND field = ?2"),
                     key, true, [](sqlite3_stmt*) {});
            runQuery(*conn,
                     QStringLiteral("SELECT last FROM _jet_autonumber "
                                    "WHERE table_name = ?1 AND field = ?2"),
                     key, true, [&](sqlite3_stmt* s) { number = sqlite3_column_int64(s, 0); });
        });
        // When the counter has no row, the update changes nothing and the select returns nothing,
        // so number is still 0 here.
        if (number <= 0)
            fail(ErrorKind::Other,
                 QStringLiteral("field %1: no AutoNumber counter").arg(names[col]));
        stored[col] = shown[col] = QVariant(static_cast<int>(number));
        // Marked directly because setValue() refuses AutoNumber fields. The mark makes the insert
        // carry the reserved number.
        dirty[col] = true;
    }
}

// Builds the condition that finds a row again and appends its values to params, numbering the
// marks from what is already there. After two SET values the rowid is ?3 and an AutoNumber ?4.
// SQLite can give the rowid of a deleted row to a new one, and the AutoNumber tells the two apart.
// A Null AutoNumber is left out, since a comparison with NULL matches no row.
QString RecordsetImpl::rowCondition(const Row& row, QVariantList* params) const {
    params->append(row.rowid);
    QString where = QStringLiteral("rowid = ?%1").arg(params->size());
    for (int col = 0; col < names.size(); ++col) {
        if (origin[col] < 0 || !table->fields[origin[col]].isAutoIncrement() ||
            !row.values[col].isValid())
            continue;
        params->append(row.values[col]);
        where += QStringLiteral(" AND %1 = ?%2")
                     .arg(quoteIdentifier(table->fields[origin[col]].name))
                     .arg(params->size());
    }
    return where;
}

void RecordsetImpl::edit() {
    checkOpen();
    finishReading();
    if (!updatable)
        refuseWrite();
    // currentValues() throws when there is no row, before the buffer or the mode has changed.
    shown = currentValues();
    stored = QVariantList(names.size());
    dirty = QList<bool>(names.size(), false);
    mode = EditMode::Edit;
}

// Drops the buffer without touching the file or the position. update() also uses it after a
// successful write, and the moves call it first, so a move abandons an unfinished edit.
void RecordsetImpl::cancelUpdate() {
    mode = EditMode::None;
    shown.clear();
    stored.clear();
    dirty.clear();
}

void RecordsetImpl::update() {
    checkOpen();
    if (mode == EditMode::None)
        fail(ErrorKind::InvalidOperation, QStringLiteral("Update without AddNew or Edit"));
    // Only the fields that were set are written. In an edit the others keep what the file holds
    // now, even if another user changed them; in an addition they get the defaults of the table.
    QStringList cols;
    QVariantList params;
    for (int i = 0; i < names.size(); ++i) {
        if (dirty[i]) {
            cols << quoteIdentifier(table->fields[origin[i]].name);
            params << stored[i];
        }
    }
    const QString t = quoteIdentifier(table->name);
    if (mode == EditMode::AddNew) {
        QString sql;
        // SQL has no form of INSERT with an empty column list, so a record without any set field
        // needs this one.
        if (cols.isEmpty()) {
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(t);
        } else {
            QStringList marks;
            for (int i = 1; i <= cols.size(); ++i)
                marks << QStringLiteral("?%1").arg(i);
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(t, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        }
        qint64 rowid = 0;
        conn->write([&] {
            runQuery(*conn, sql, params, true, [](sqlite3_stmt*) {});
            // Taken inside the write, before another insert on this connection can replace it.
            rowid = sqlite3_last_insert_rowid(conn->handle());
            lastModified = rowid;
        });
        // Reached only when the write did not throw, which is how a failed update keeps its
        // buffer.
        cancelUpdate();
        // The cached rowid list lacks the new row, so loadOrder() has to read it again.
        order.reset();
        if (type != RecordsetType::Table) {
            // The row is read back so that defaults filled in by the database are shown too.
            if (auto row = fetchByRowid(rowid)) {
                // Tested before the append, which would otherwise turn EOF into the new row: with
                // three rows and pos 3, pos must become 4. After a deletion pos is left alone, so
                // that moveNext() can reach the added row as the one that followed.
                const bool wasEof = pos >= rows.size();
                rows.append(*row);
                if (wasEof && !onDeleted)
                    pos = rows.size();
            }
        }
        return;
    }
    if (!hasCurrent())
        fail(ErrorKind::NoCurrentRecord, QStringLiteral("no current record"));
    const Row& row = type == RecordsetType::Table ? *current : rows[pos];
    const qint64 rowid = row.rowid;
    // With no field set there is nothing to send, but the row still counts as last modified and is
    // read again.
    if (!cols.isEmpty()) {
        QStringList sets;
        for (int i = 0; i < cols.size(); ++i)
            sets << QStringLiteral("%1 = ?%2").arg(cols[i]).arg(i + 1);
        // Must follow the SET list, whose marks take the numbers from ?1 on.
        const QString where = rowCondition(row, &params);
        const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                .arg(t, sets.join(QStringLiteral(", ")), where);
        qint64 changed = 0;
        conn->write([&] {
            runQuery(*conn, sql, params, true, [](sqlite3_stmt*) {});
            // SQLite counts the rows matched, even when the new values equal the old, so 0 means
            // that no row met the condition.
            changed = sqlite3_changes64(conn->handle());
        });
        if (changed == 0)
            fail(ErrorKind::NoCurrentRecord,
                 QStringLiteral("the record was deleted by another user"));
    }
    lastModified = rowid;
    cancelUpdate();
    // The edit may have changed a field of the index and so the place of the row in it.
    order.reset();
    if (auto row = fetchByRowid(rowid)) {
        if (type == RecordsetType::Table)
            current = *row;
        else
            rows[pos] = *row;
    }
}

void RecordsetImpl::deleteRecord() {
    checkOpen();
    finishReading();
    if (!updatable)
        refuseWrite();
    if (mode != EditMode::None)
        cancelUpdate();
    if (!hasCurrent())
        fail(ErrorKind::NoCurrentRecord, QStringLiteral("no current record"));
    const Row& row = type == RecordsetType::Table ? *current : rows[pos];
    const qint64 rowid = row.rowid;
    // The order has to be loaded while the row still exists, because its place is looked up in it
    // after the deletion.
    if (type == RecordsetType::Table)
        loadOrder();
    QVariantList params;
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2")
                            .arg(quoteIdentifier(table->name), rowCondition(row, &params));
    qint64 changed = 0;
    conn->write([&] {
        runQuery(*conn, sql, params, true, [](sqlite3_stmt*) {});
        changed = sqlite3_changes64(conn->handle());
    });
    if (changed == 0)
        fail(ErrorKind::NoCurrentRecord, QStringLiteral("the record was deleted by another user"));
    onDeleted = true;
    if (type == RecordsetType::Table) {
        // Keep the place in the order so that moveNext goes to the next row.
        const qsizetype at = order->indexOf(rowid);
        order->removeAt(at);
        if (at < order->size()) {
            // Only the rowid changes; the values are still those of the deleted row, and onDeleted
            // keeps them from being read. In the order 5, 8, 9, deleting 8 leaves 5, 9 with the
            // rowid set to 9, which moveNext() then fetches.
            current->rowid = order->at(at);
        } else {
            // The last row in the order was deleted, so nothing follows and the recordset is at
            // EOF.
            current.reset();
            onDeleted = false;
            atEof = true;
        }
        return;
    }
    // The later rows shift down by one, so pos now names the row that followed.
    rows.removeAt(pos);
}

int RecordsetImpl::absolutePosition() {
    checkOpen();
    if (!hasCurrent())
        return -1;
    if (type != RecordsetType::Table)
        return int(pos);
    loadOrder();
    return int(order->indexOf(current->rowid));
}

void RecordsetImpl::setAbsolutePosition(int position) {
    checkOpen();
    cancelUpdate();
    // Refused for any position, including one further ahead.
    if (type == RecordsetType::ForwardOnly)
        fail(ErrorKind::InvalidOperation,
             QStringLiteral("a forward-only recordset cannot move back"));
    if (type != RecordsetType::Table) {
        // Reads no further than needed: position 10 stops at eleven rows, or earlier if the rows
        // run out.
        ensureRow(position);
        if (position < 0 || position >= rows.size())
            fail(ErrorKind::InvalidOperation,
                 QStringLiteral("row %1 is outside the recordset").arg(position));
        pos = position;
        onDeleted = false;
        return;
    }
    // Clears a pending move to the first row, which would otherwise replace the row chosen here at
    // the next look.
    resolve();
    loadOrder();
    if (position < 0 || position >= order->size())
        fail(ErrorKind::InvalidOperation,
             QStringLiteral("row %1 is outside the recordset").arg(position));
    onDeleted = false;
    // The list may be older than the file. If the row has been deleted since, there is no current
    // row and the recordset is at EOF.
    current = fetchByRowid(order->at(position));
    atBof = false;
    atEof = !current;
}

QVariant RecordsetImpl::valueAt(int position, int col) {
    checkOpen();
    if (type == RecordsetType::Table)
        fail(ErrorKind::InvalidOperation,
             QStringLiteral("a table-type recordset is read by moving to its rows"));
    if (position >= 0)
        ensureRow(position);
    if (position < 0 || position >= rows.size())
        fail(ErrorKind::InvalidOperation,
             QStringLiteral("row %1 is outside the recordset").arg(position));
    return rows[position].values[col];
}

bool RecordsetImpl::moveToLastModified() {
    checkOpen();
    cancelUpdate();
    // Zero stands for no row written yet.
    if (lastModified == 0)
        return false;
    if (type != RecordsetType::Table) {
        finishReading();
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (rows[i].rowid == lastModified) {
                pos = i;
                onDeleted = false;
                return true;
            }
        }
        return false;
    }
    resolve();
    // Fetched into a local first, so that a missing row leaves the present position as it was.
    auto row = fetchByRowid(lastModified);
    if (!row)
        return false;
    current = row;
    onDeleted = false;
    atBof = atEof = false;
    return true;
}

} // namespace cadrelle::jet::detail
