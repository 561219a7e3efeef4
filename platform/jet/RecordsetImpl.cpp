#include "platform/jet/RecordsetImpl.h"

#include "platform/jet/JetSql.h"
#include "platform/jet/SchemaSql.h"
#include "platform/jet/Values.h"
#include "platform/text/OleDate.h"

#include <sqlite3.h>

namespace cadrelle::jet::detail {

namespace {

// Runs sql once with its parameters; calls row() per row.
template <class F>
void runQuery(Connection& c, const QString& sql, const QVariantList& params, bool cache, F&& row) {
    sqlite3_stmt* s = c.acquire(sql, cache);
    int rc = SQLITE_OK;
    for (int i = 0; i < params.size() && rc == SQLITE_OK; ++i)
        rc = bindValue(s, i + 1, params[i]);
    if (rc == SQLITE_OK) {
        bool first = true;
        while ((rc = c.step(s, first)) == SQLITE_ROW) {
            first = false;
            row(s);
        }
    }
    const int code = rc;
    c.release(sql, s, cache);
    if (code != SQLITE_DONE)
        c.fail(code);
}

bool isPlainName(const QString& s) {
    const QString t = s.trimmed();
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        return !t.mid(1, t.size() - 2).contains(QLatin1Char(']'));
    for (QChar c : t)
        if (c.isSpace() || c == QLatin1Char('(') || c == QLatin1Char('\''))
            return false;
    return !t.isEmpty();
}

QString plainName(const QString& s) {
    QString t = s.trimmed();
    if (t.startsWith(QLatin1Char('[')))
        t = t.mid(1, t.size() - 2);
    return t;
}

} // namespace

RecordsetImpl::RecordsetImpl(std::shared_ptr<Connection> c, const QString& source, RecordsetType t)
    : conn(std::move(c)), type(t) {
    conn->handle();
    if (isPlainName(source) && conn->findTableDef(plainName(source))) {
        openTable(plainName(source));
    } else if (type == RecordsetType::Table) {
        if (isPlainName(source))
            fail(ErrorKind::NoSuchTable,
                 QStringLiteral("table %1 does not exist").arg(plainName(source)));
        fail(ErrorKind::InvalidOperation,
             QStringLiteral("a table-type recordset needs a table name, not a query"));
    } else {
        openQuery(source);
    }
}

void RecordsetImpl::fail(ErrorKind kind, const QString& text) const {
    conn->fail(kind, table ? QStringLiteral("table %1: %2").arg(table->name, text) : text);
}

void RecordsetImpl::checkOpen() const {
    if (!open)
        throw JetError(ErrorKind::InvalidOperation, QStringLiteral("the recordset is closed"));
    conn->handle();
}

QString RecordsetImpl::selectColumns() const {
    if (!selectText.isEmpty())
        return selectText;
    QString cols = QStringLiteral("SELECT rowid");
    for (const FieldDef& f : table->fields)
        cols += QStringLiteral(", ") + quoteIdentifier(f.name);
    return cols + QStringLiteral(" FROM ") + quoteIdentifier(table->name);
}

QString RecordsetImpl::orderBy(bool reverse) const {
    QStringList terms;
    if (indexNo >= 0) {
        for (const IndexField& f : table->indexes[indexNo].fields)
            terms << quoteIdentifier(table->field(f.name)->name) +
                         ((f.descending != reverse) ? QStringLiteral(" DESC") : QString());
    }
    terms << (reverse ? QStringLiteral("rowid DESC") : QStringLiteral("rowid"));
    return QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
}

void RecordsetImpl::readRow(sqlite3_stmt* s, Row* row, int firstColumn, const QList<int>& map) {
    row->values.clear();
    row->values.reserve(map.size());
    for (int i = 0; i < map.size(); ++i) {
        const int col = map[i];
        if (col < 0)
            row->values.append(QVariant());
        else if (typed[i])
            row->values.append(columnStored(s, col + firstColumn, types[i]));
        else
            row->values.append(columnValue(s, col + firstColumn));
    }
}

std::optional<RecordsetImpl::Row> RecordsetImpl::fetchOne(const QString& sql,
                                                          const QVariantList& params) {
    std::optional<Row> out;
    // Only the first row is wanted: stop there.
    sqlite3_stmt* s = conn->acquire(sql);
    int rc = SQLITE_OK;
    for (int i = 0; i < params.size() && rc == SQLITE_OK; ++i)
        rc = bindValue(s, i + 1, params[i]);
    if (rc == SQLITE_OK) {
        rc = conn->step(s, true);
        if (rc == SQLITE_ROW) {
            Row r;
            r.rowid = sqlite3_column_int64(s, 0);
            readRow(s, &r, 1, allColumns);
            out = std::move(r);
            rc = SQLITE_DONE;
        }
    }
    if (rc != SQLITE_DONE) {
        ErrorKind kind;
        const QString text = conn->describe(rc, sqlite3_errmsg(conn->handle()), &kind);
        conn->release(sql, s);
        throw JetError(kind, text);
    }
    conn->release(sql, s);
    return out;
}

std::optional<RecordsetImpl::Row> RecordsetImpl::fetchByRowid(qint64 rowid) {
    QString sql = QStringLiteral("SELECT rowid");
    for (int i = 0; i < names.size(); ++i)
        sql +=
            QStringLiteral(", ") + (origin[i] >= 0 ? quoteIdentifier(table->fields[origin[i]].name)
                                                   : QStringLiteral("NULL"));
    sql += QStringLiteral(" FROM ") + quoteIdentifier(table->name) +
           QStringLiteral(" WHERE rowid = ?1");
    std::optional<Row> out;
    QList<int> map;
    for (int i = 0; i < names.size(); ++i)
        map << i;
    runQuery(*conn, sql, {rowid}, true, [&](sqlite3_stmt* s) {
        Row r;
        r.rowid = sqlite3_column_int64(s, 0);
        readRow(s, &r, 1, map);
        for (int i = 0; i < names.size(); ++i)
            if (origin[i] < 0)
                r.values[i] = QVariant();
        out = r;
    });
    return out;
}

void RecordsetImpl::openTable(const QString& name) {
    table = conn->tableDef(name);
    for (int i = 0; i < table->fields.size(); ++i) {
        names << table->fields[i].name;
        types << table->fields[i].type;
        typed << true;
        origin << i;
        allColumns << i;
    }
    selectText = selectColumns();
    if (type == RecordsetType::Table) {
        updatable = true;
        pendingFirst = true;
        return;
    }
    updatable = type == RecordsetType::Dynaset;
    QList<int> map;
    for (int i = 0; i < names.size(); ++i)
        map << i;
    runQuery(*conn, selectColumns(), {}, true, [&](sqlite3_stmt* s) {
        Row r;
        r.rowid = sqlite3_column_int64(s, 0);
        readRow(s, &r, 1, map);
        rows.append(std::move(r));
    });
    pos = 0;
}

void RecordsetImpl::openQuery(const QString& jetSql) {
    Translation tr;
    try {
        tr = translateJetSql(jetSql, LiteralMode::Bind);
    } catch (const JetError& e) {
        conn->fail(e.kind(), e.message());
    }
    if (!tr.isSelect)
        conn->fail(ErrorKind::InvalidOperation,
                   QStringLiteral("a recordset needs a SELECT query or a table name"));
    QString sql = tr.sql;
    if (type == RecordsetType::Dynaset && !tr.singleTable.isEmpty() && tr.selectListPos >= 0) {
        if (const TableDef* t = conn->findTableDef(tr.singleTable)) {
            table = *t;
            sql.insert(tr.selectListPos, QStringLiteral(" rowid AS __jet_rowid,"));
        }
    }
    // Linked bases: attached under their alias with the path bound, for
    // this query only.
    QStringList attached;
    auto detachAll = [&] {
        for (const QString& alias : attached) {
            const QByteArray d = "DETACH DATABASE " + quoteIdentifier(alias).toUtf8();
            sqlite3_exec(conn->handle(), d.constData(), nullptr, nullptr, nullptr);
        }
    };
    try {
        for (int i = 0; i < tr.attachments.size(); ++i) {
            const QString path = conn->checkedAttachPath(tr.attachments[i]);
            const QString alias = attachmentAlias(i + 1);
            runQuery(*conn, QStringLiteral("ATTACH DATABASE ?1 AS ") + quoteIdentifier(alias),
                     {path}, false, [](sqlite3_stmt*) {});
            attached << alias;
        }
        const bool cache = tr.attachments.isEmpty();
        sqlite3_stmt* s = conn->acquire(sql, cache);
        Connection::ColumnLayout layout;
        if (const Connection::ColumnLayout* known = cache ? conn->columnLayout(sql) : nullptr) {
            layout = *known;
        } else {
            const int n = sqlite3_column_count(s);
            for (int i = 0; i < n; ++i) {
                const QByteArray name = sqlite3_column_name(s, i);
                if (name == "__jet_rowid") {
                    layout.rowidColumn = i;
                    continue;
                }
                if (name.startsWith("__jet_"))
                    continue;
                layout.map << i;
                layout.names << QString::fromUtf8(name);
                FieldType ft = FieldType::Double;
                layout.typed << columnFieldType(s, i, &ft);
                layout.types << ft;
                int o = -1;
                if (table) {
                    const char* tn = sqlite3_column_table_name(s, i);
                    const char* on = sqlite3_column_origin_name(s, i);
                    const char* db = sqlite3_column_database_name(s, i);
                    if (tn && on && db && !qstrcmp(db, "main") &&
                        sameName(QString::fromUtf8(tn), table->name)) {
                        const QString origin = QString::fromUtf8(on);
                        for (int k = 0; k < table->fields.size() && o < 0; ++k)
                            if (sameName(table->fields[k].name, origin))
                                o = k;
                    }
                }
                layout.origin << o;
            }
            if (cache)
                conn->keepColumnLayout(sql, layout);
        }
        names = layout.names;
        types = layout.types;
        typed = layout.typed;
        origin = layout.origin;
        const QList<int>& map = layout.map;
        const int rowidCol = layout.rowidColumn;
        int rc = SQLITE_OK;
        for (int i = 0; i < tr.parameters.size() && rc == SQLITE_OK; ++i)
            rc = bindValue(s, i + 1, tr.parameters[i]);
        if (rc != SQLITE_OK) {
            conn->release(sql, s, cache);
            conn->fail(rc);
        }
        cursor = s;
        cursorSql = sql;
        cursorCached = cache;
        cursorMap = map;
        cursorRowid = rowidCol;
        if (takeStep(conn->step(s, true)) && cache) {
            // The rest is read as soon as the event loop runs again.
            finisher = std::make_unique<QObject>();
            QMetaObject::invokeMethod(
                finisher.get(),
                [this] {
                    try {
                        finishReading();
                    } catch (const JetError&) {
                        closeCursor(); // the rows read so far stay
                    }
                },
                Qt::QueuedConnection);
        }
        if (!cache)
            finishReading(); // the attached files go away below
        updatable = type == RecordsetType::Dynaset && rowidCol >= 0 && table.has_value();
        if (!updatable && type == RecordsetType::Dynaset)
            table.reset();
    } catch (...) {
        detachAll();
        throw;
    }
    detachAll();
    pos = 0;
}

RecordsetImpl::~RecordsetImpl() {
    closeCursor();
}

bool RecordsetImpl::takeStep(int rc) {
    if (rc == SQLITE_ROW) {
        Row r;
        r.rowid = cursorRowid >= 0 ? sqlite3_column_int64(cursor, cursorRowid) : 0;
        r.values.reserve(cursorMap.size());
        for (int i = 0; i < cursorMap.size(); ++i)
            r.values.append(typed[i] ? columnStored(cursor, cursorMap[i], types[i])
                                     : columnValue(cursor, cursorMap[i]));
        rows.append(std::move(r));
        return true;
    }
    if (rc == SQLITE_DONE) {
        closeCursor();
        return false;
    }
    ErrorKind kind;
    const QString text = conn->describe(rc, sqlite3_errmsg(conn->handle()), &kind);
    closeCursor();
    throw JetError(kind, text);
}

bool RecordsetImpl::fetchRow() {
    if (!cursor)
        return false;
    if (!conn->isOpen()) {
        closeCursor();
        return false;
    }
    return takeStep(conn->step(cursor, false));
}

void RecordsetImpl::ensureRow(qsizetype index) {
    while (cursor && rows.size() <= index)
        fetchRow();
}

void RecordsetImpl::finishReading() {
    while (cursor)
        fetchRow();
}

void RecordsetImpl::closeCursor() {
    if (cursor) {
        sqlite3_stmt* s = cursor;
        cursor = nullptr;
        conn->release(cursorSql, s, cursorCached);
    }
}

bool RecordsetImpl::atEnd() {
    resolve();
    if (type == RecordsetType::Table)
        return atEof;
    ensureRow(pos);
    return pos >= rows.size();
}

bool RecordsetImpl::atStart() {
    resolve();
    if (type == RecordsetType::Table)
        return atBof;
    ensureRow(0);
    return pos < 0 || rows.isEmpty();
}

// ---- position -------------------------------------------------------------

void RecordsetImpl::resolve() {
    if (type == RecordsetType::Table && pendingFirst) {
        pendingFirst = false;
        current = fetchOne(selectColumns() + orderBy(false) + QStringLiteral(" LIMIT 1"), {});
        atBof = atEof = !current;
        onDeleted = false;
    }
}

bool RecordsetImpl::hasCurrent() {
    resolve();
    if (type == RecordsetType::Table)
        return current.has_value() && !onDeleted;
    if (pos >= 0)
        ensureRow(pos);
    return !onDeleted && pos >= 0 && pos < rows.size();
}

const QVariantList& RecordsetImpl::currentValues() {
    if (!hasCurrent())
        fail(ErrorKind::NoCurrentRecord, QStringLiteral("no current record"));
    return type == RecordsetType::Table ? current->values : rows[pos].values;
}

int RecordsetImpl::column(const QString& name) const {
    for (int i = 0; i < names.size(); ++i)
        if (sameName(names[i], name))
            return i;
    return -1;
}

int RecordsetImpl::recordCount() {
    checkOpen();
    if (type != RecordsetType::Table) {
        finishReading();
        return int(rows.size());
    }
    int n = 0;
    runQuery(*conn, QStringLiteral("SELECT count(*) FROM ") + quoteIdentifier(table->name), {},
             true, [&](sqlite3_stmt* s) { n = sqlite3_column_int(s, 0); });
    return n;
}

void RecordsetImpl::loadOrder() {
    if (order)
        return;
    QList<qint64> ids;
    runQuery(*conn,
             QStringLiteral("SELECT rowid FROM ") + quoteIdentifier(table->name) + orderBy(false),
             {}, true, [&](sqlite3_stmt* s) { ids << sqlite3_column_int64(s, 0); });
    order = ids;
}

void RecordsetImpl::moveFirst() {
    checkOpen();
    cancelUpdate();
    onDeleted = false;
    if (type == RecordsetType::Table) {
        pendingFirst = true; // read when observed: a Seek usually follows
        return;
    }
    if (type == RecordsetType::ForwardOnly && pos > 0)
        fail(ErrorKind::InvalidOperation,
             QStringLiteral("a forward-only recordset cannot move back"));
    pos = 0;
}

void RecordsetImpl::moveLast() {
    checkOpen();
    cancelUpdate();
    onDeleted = false;
    if (type == RecordsetType::Table) {
        pendingFirst = false;
        current = fetchOne(selectColumns() + orderBy(true) + QStringLiteral(" LIMIT 1"), {});
        atBof = atEof = !current;
        return;
    }
    finishReading();
    pos = rows.isEmpty() ? 0 : rows.size() - 1;
}

void RecordsetImpl::moveNext() {
    checkOpen();
    cancelUpdate();
    resolve();
    if (type != RecordsetType::Table) {
        if (onDeleted) {
            onDeleted = false; // pos already names the row that followed
            return;
        }
        ensureRow(pos);
        if (pos >= rows.size())
            fail(ErrorKind::NoCurrentRecord, QStringLiteral("no current record (past the end)"));
        ++pos;
        return;
    }
    if (atEof && !onDeleted)
        fail(ErrorKind::NoCurrentRecord, QStringLiteral("no current record (past the end)"));
    loadOrder();
    qsizetype next = 0;
    if (current) {
        const qsizetype at = order->indexOf(current->rowid);
        next = at < 0 ? order->size() : at + (onDeleted ? 0 : 1);
    }
    onDeleted = false;
    atBof = false;
    current.reset();
    while (next < order->size() && !(current = fetchByRowid(order->at(next))))
        ++next;
    atEof = !current;
}

void RecordsetImpl::movePrevious() {
    checkOpen();
    cancelUpdate();
    resolve();
    if (type == RecordsetType::ForwardOnly)
        fail(ErrorKind::InvalidOperation,
             QStringLiteral("a forward-only recordset cannot move back"));
    if (type != RecordsetType::Table) {
        onDeleted = false;
        if (pos < 0)
            fail(ErrorKind::NoCurrentRecord,
                 QStringLiteral("no current record (before the start)"));
        --pos;
        return;
    }
    if (atBof)
        fail(ErrorKind::NoCurrentRecord, QStringLiteral("no current record (before the start)"));
    loadOrder();
    qsizetype prev = order->size() - 1;
    if (current) {
        const qsizetype at = order->indexOf(current->rowid);
        prev = at < 0 ? -1 : at - 1;
    }
    onDeleted = false;
    atEof = false;
    current.reset();
    while (prev >= 0 && !(current = fetchByRowid(order->at(prev))))
        --prev;
    atBof = !current;
}

// ---- editing --------------------------------------------------------------

void RecordsetImpl::setValue(int col, const QVariant& v) {
    checkOpen();
    if (mode == EditMode::None)
        fail(ErrorKind::InvalidOperation, QStringLiteral("a value is set without AddNew or Edit"));
    if (origin[col] < 0)
        fail(ErrorKind::NotUpdatable, QStringLiteral("field %1 cannot be written").arg(names[col]));
    const FieldDef& f = table->fields[origin[col]];
    if (f.isAutoIncrement())
        fail(ErrorKind::AutoNumberChange,
             QStringLiteral("field %1: an AutoNumber is given by the database").arg(f.name));
    const QVariant s = coerce(f, v, conn->fileName(), table->name);
    stored[col] = s;
    shown[col] = s;
    dirty[col] = true;
}

void RecordsetImpl::addNew() {
    checkOpen();
    finishReading();
    if (!updatable)
        fail(ErrorKind::NotUpdatable, QStringLiteral("the recordset cannot be written"));
    resolve();
    mode = EditMode::AddNew;
    shown = QVariantList(names.size());
    stored = QVariantList(names.size());
    dirty = QList<bool>(names.size(), false);
}

void RecordsetImpl::edit() {
    checkOpen();
    finishReading();
    if (!updatable)
        fail(ErrorKind::NotUpdatable, QStringLiteral("the recordset cannot be written"));
    shown = currentValues();
    stored = QVariantList(names.size());
    dirty = QList<bool>(names.size(), false);
    mode = EditMode::Edit;
}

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
            rowid = sqlite3_last_insert_rowid(conn->handle());
        });
        cancelUpdate();
        order.reset();
        if (type != RecordsetType::Table) {
            if (auto row = fetchByRowid(rowid)) {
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
    const qint64 rowid = type == RecordsetType::Table ? current->rowid : rows[pos].rowid;
    if (!cols.isEmpty()) {
        QStringList sets;
        for (int i = 0; i < cols.size(); ++i)
            sets << QStringLiteral("%1 = ?%2").arg(cols[i]).arg(i + 1);
        params << rowid;
        const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?%3")
                                .arg(t, sets.join(QStringLiteral(", ")))
                                .arg(params.size());
        qint64 changed = 0;
        conn->write([&] {
            runQuery(*conn, sql, params, true, [](sqlite3_stmt*) {});
            changed = sqlite3_changes64(conn->handle());
        });
        if (changed == 0)
            fail(ErrorKind::NoCurrentRecord,
                 QStringLiteral("the record was deleted by another user"));
    }
    cancelUpdate();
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
        fail(ErrorKind::NotUpdatable, QStringLiteral("the recordset cannot be written"));
    if (mode != EditMode::None)
        cancelUpdate();
    if (!hasCurrent())
        fail(ErrorKind::NoCurrentRecord, QStringLiteral("no current record"));
    const qint64 rowid = type == RecordsetType::Table ? current->rowid : rows[pos].rowid;
    if (type == RecordsetType::Table)
        loadOrder();
    conn->write([&] {
        runQuery(
            *conn,
            QStringLiteral("DELETE FROM %1 WHERE rowid = ?1").arg(quoteIdentifier(table->name)),
            {rowid}, true, [](sqlite3_stmt*) {});
    });
    onDeleted = true;
    if (type == RecordsetType::Table) {
        // Keep the place in the order so that moveNext goes to the next row.
        const qsizetype at = order->indexOf(rowid);
        order->removeAt(at);
        if (at < order->size()) {
            current->rowid = order->at(at);
        } else {
            current.reset();
            onDeleted = false;
            atEof = true;
        }
        return;
    }
    rows.removeAt(pos);
}

// ---- index and seek -------------------------------------------------------

void RecordsetImpl::setIndex(const QString& name) {
    checkOpen();
    if (type != RecordsetType::Table)
        fail(ErrorKind::InvalidOperation, QStringLiteral("Index needs a table-type recordset"));
    for (int i = 0; i < table->indexes.size(); ++i) {
        if (sameName(table->indexes[i].name, name)) {
            if (i != indexNo) {
                indexNo = i;
                order.reset();
            }
            cancelUpdate();
            pendingFirst = true;
            noMatch = false;
            return;
        }
    }
    fail(ErrorKind::NoSuchIndex, QStringLiteral("index %1 does not exist").arg(name));
}

bool RecordsetImpl::seek(const QString& op, const QVariantList& key) {
    checkOpen();
    if (type != RecordsetType::Table || indexNo < 0)
        fail(ErrorKind::InvalidOperation,
             QStringLiteral("Seek needs a table-type recordset with an index"));
    const IndexDef& idx = table->indexes[indexNo];
    const QString o = op.trimmed();
    const bool eq = o == QLatin1String("=");
    const bool forward = eq || o == QLatin1String(">=") || o == QLatin1String(">");
    const bool strict = o == QLatin1String(">") || o == QLatin1String("<");
    if (!eq && !forward && o != QLatin1String("<=") && o != QLatin1String("<"))
        fail(ErrorKind::InvalidOperation,
             QStringLiteral("Seek comparison \"%1\" is not one of = < <= >= >").arg(op));
    if (key.isEmpty() || key.size() > idx.fields.size())
        fail(ErrorKind::InvalidOperation,
             QStringLiteral("Seek on index %1 takes 1 to %2 key values")
                 .arg(idx.name)
                 .arg(idx.fields.size()));
    cancelUpdate();
    pendingFirst = false;
    onDeleted = false;
    QVariantList params;
    QStringList cols;
    bool impossible = false;
    for (int k = 0; k < key.size(); ++k) {
        const FieldDef& f = *table->field(idx.fields[k].name);
        try {
            params << coerce(f, key[k], conn->fileName(), table->name);
        } catch (const JetError& e) {
            if (e.kind() != ErrorKind::TooLong && e.kind() != ErrorKind::ZeroLength &&
                e.kind() != ErrorKind::OutOfRange)
                throw;
            impossible = true; // no stored value can equal it
            params << key[k];
        }
    }
    quint64 shapeKey = quint64(indexNo) << 40 | quint64(key.size()) << 32 |
                       quint64(eq        ? 1
                               : forward ? (strict ? 2 : 3)
                                         : (strict ? 4 : 5))
                           << 28;
    for (int k = 0; k < params.size() && k < 28; ++k)
        if (!params[k].isValid())
            shapeKey |= quint64(1) << k;
    if (eq && impossible) {
        noMatch = true;
        current.reset();
        atEof = true;
        return false;
    }
    if (const auto it = seekSql.constFind(shapeKey); it != seekSql.constEnd()) {
        current = fetchOne(*it, params);
        noMatch = !current;
        atEof = !current;
        atBof = false;
        return current.has_value();
    }
    for (int k = 0; k < key.size(); ++k)
        cols << quoteIdentifier(table->field(idx.fields[k].name)->name);
    QString where;
    if (eq) {
        QStringList terms;
        for (int k = 0; k < cols.size(); ++k)
            terms << (params[k].isValid() ? QStringLiteral("%1 = ?%2").arg(cols[k]).arg(k + 1)
                                          : QStringLiteral("%1 IS NULL").arg(cols[k]));
        where = terms.join(QStringLiteral(" AND "));
        if (impossible) {
            noMatch = true;
            current.reset();
            atEof = true;
            return false;
        }
    } else {
        // Lexicographic comparison on the key's fields, each in its
        // index direction.
        QStringList alternatives;
        for (int j = 0; j < cols.size(); ++j) {
            QStringList terms;
            for (int k = 0; k < j; ++k)
                terms << QStringLiteral("%1 = ?%2").arg(cols[k]).arg(k + 1);
            const bool up = forward != idx.fields[j].descending;
            terms << QStringLiteral("%1 %2 ?%3")
                         .arg(cols[j], up ? QStringLiteral(">") : QStringLiteral("<"))
                         .arg(j + 1);
            alternatives << QLatin1Char('(') + terms.join(QStringLiteral(" AND ")) +
                                QLatin1Char(')');
        }
        if (!strict) {
            QStringList terms;
            for (int k = 0; k < cols.size(); ++k)
                terms << QStringLiteral("%1 = ?%2").arg(cols[k]).arg(k + 1);
            alternatives << QLatin1Char('(') + terms.join(QStringLiteral(" AND ")) +
                                QLatin1Char(')');
        }
        where = alternatives.join(QStringLiteral(" OR "));
    }
    const QString sql = selectColumns() + QStringLiteral(" WHERE ") + where + orderBy(!forward) +
                        QStringLiteral(" LIMIT 1");
    seekSql.insert(shapeKey, sql);
    current = fetchOne(sql, params);
    noMatch = !current;
    atEof = !current;
    atBof = false;
    return current.has_value();
}

} // namespace cadrelle::jet::detail
