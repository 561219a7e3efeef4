/*
 * Opens a recordset on a table or a translated query, reads its rows and moves through them. There
 * are two ways of working. The table type holds a single row in current and finds its neighbours
 * through order, a list of rowids loaded when first needed. The other types collect rows in rows
 * and keep pos as an index into it; for a query, an open cursor supplies them as a position, a
 * count or an edit asks for them. The position must therefore be looked at only after resolve() or
 * ensureRow() has done its part.
 */
#include "platform/jet/RecordsetImpl.h"

#include "platform/jet/RunQuery.h"

#include "platform/jet/JetSql.h"
#include "platform/jet/SchemaSql.h"
#include "platform/jet/Values.h"

#include <sqlite3.h>

namespace cadrelle::jet::detail {

namespace {

// Tells a possible table name from the text of a query. [Order Details] passes in spite of its
// space, while [a] + [b] does not, because a bracket closes inside it. Without brackets a space, a
// parenthesis or a quote makes it a query, and empty text is no name.
bool isPlainName(const QString& s) {
    const QString t = s.trimmed();
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        return !t.mid(1, t.size() - 2).contains(QLatin1Char(']'));
    for (QChar c : t)
        if (c.isSpace() || c == QLatin1Char('(') || c == QLatin1Char('\''))
            return false;
    return !t.isEmpty();
}

// Cuts off the last character without looking at it, so it relies on isPlainName() having found
// the closing bracket.
QString plainName(const QString& s) {
    QString t = s.trimmed();
    if (t.startsWith(QLatin1Char('[')))
        t = t.mid(1, t.size() - 2);
    return t;
}

} // namespace

RecordsetImpl::RecordsetImpl(std::shared_ptr<Connection> c, const QString& source, RecordsetType t,
                             const LinkedFiles& linked)
    : conn(std::move(c)), type(t) {
    conn->handle();
    // The table is tried first, so a dynaset or snapshot on a table name is read directly and
    // needs no translation.
    if (isPlainName(source) && conn->findTableDef(plainName(source))) {
        openTable(plainName(source));
    } else if (type == RecordsetType::Table) {
        if (isPlainName(source))
            fail(ErrorKind::NoSuchTable,
                 QStringLiteral("table %1 does not exist").arg(plainName(source)));
        fail(ErrorKind::InvalidOperation,
             QStringLiteral("a table-type recordset needs a table name, not a query"));
    } else {
        openQuery(source, linked);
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

// The rowid always comes first and the fields follow in table order. This is why the callers of
// readRow() pass 1 as the first column.
QString RecordsetImpl::selectColumns() const {
    if (!selectText.isEmpty())
        return selectText;
    QString cols = QStringLiteral("SELECT rowid");
    for (const FieldDef& f : table->fields)
        cols += QStringLiteral(", ") + quoteIdentifier(f.name);
    return cols + QStringLiteral(" FROM ") + quoteIdentifier(table->name);
}

// The rowid ends the list so that rows with equal keys have a fixed order, and the reversed order
// is its exact mirror. An index on A and B descending gives A, B DESC, rowid, and in reverse A
// DESC, B, rowid DESC.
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

// map gives the statement column for each recordset column, counted from firstColumn: entry 2 with
// a first column of 1 reads column 3. A negative entry becomes Null.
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

// Runs a statement that selects the rowid and then the table's fields, and returns its first row,
// or nothing when there is none.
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
            // A row that was found counts as a normal end, which leaves the branch below to real
            // failures.
            rc = SQLITE_DONE;
        }
    }
    if (rc != SQLITE_DONE) {
        // The message is taken before the statement is given back, since later calls on the same
        // handle can replace it.
        const JetError failure = conn->error(rc, sqlite3_errmsg(conn->handle()));
        conn->release(sql, s);
        throw failure;
    }
    conn->release(sql, s);
    return out;
}

// Reads one row in the column order of the recordset, with NULL in place of columns that have no
// table field, so the values line up with names. An expression column of a query is therefore Null
// after its row was edited. A rowid that no longer exists gives an empty result, which the moves
// use to skip deleted rows.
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
        updatable = !conn->isAccessFile();
        // Nothing is read on opening. resolve() fetches the first row when the position is first
        // looked at.
        pendingFirst = true;
        return;
    }
    updatable = type == RecordsetType::Dynaset && !conn->isAccessFile();
    QList<int> map;
    for (int i = 0; i < names.size(); ++i)
        map << i;
    // The other types take the whole table at once, so no cursor stays open and later reads come
    // from rows.
    runQuery(*conn, selectColumns(), {}, true, [&](sqlite3_stmt* s) {
        Row r;
        r.rowid = sqlite3_column_int64(s, 0);
        readRow(s, &r, 1, map);
        rows.append(std::move(r));
    });
    pos = 0;
}

// Translates the query, attaches its linked files, prepares the statement, works out its columns,
// binds the parameters and reads the first row. The order matters at both ends: the files must be
// attached before the statement is prepared, and read to the end before they are detached.
void RecordsetImpl::openQuery(const QString& jetSql, const LinkedFiles& linked) {
    const Translation tr = conn->translate(jetSql);
    if (!tr.isSelect)
        conn->fail(ErrorKind::InvalidOperation,
                   QStringLiteral("a recordset needs a SELECT query or a table name"));
    // Linked bases: attached under their alias with the path bound; a
    // database of this program stays attached for the next query while it
    // is the same file (Connection::attachForQuery), the others are
    // detached after this one.
    QStringList attached;
    auto detachAll = [&] {
        for (const QString& alias : attached)
            conn->detach(alias);
    };
    try {
        for (int i = 0; i < tr.attachments.size(); ++i) {
            const QString alias = attachmentAlias(i + 1);
            // False means that the file must not stay attached, so only these aliases are
            // collected for detachAll().
            if (!conn->attachForQuery(alias, conn->linkedPath(tr.attachments[i], linked),
                                      tr.attachmentTables.value(i)))
                attached << alias;
        }
        // Bounds for the LIKE conditions (the files are attached now), all
        // after the select list.
        QVariantList parameters = tr.parameters;
        QString sql = conn->withLikeBounds(tr, &parameters);
        // To be writable, a dynaset needs the rowid of each row, so it is added to the front of
        // the select list. Selecting Name then yields __jet_rowid and Name, and the layout below
        // hides the first.
        if (type == RecordsetType::Dynaset && !tr.singleTable.isEmpty() && tr.selectListPos >= 0) {
            if (const TableDef* t = conn->findTableDef(tr.singleTable)) {
                table = *t;
                sql.insert(tr.selectListPos, QStringLiteral(" rowid AS __jet_rowid,"));
            }
        }
        // A statement on files detached below is not kept. The columns of
        // linked files are known for the files now attached (another file
        // may stand behind the same alias next time).
        const bool cache = attached.isEmpty();
        const bool linkedFiles = !tr.attachments.isEmpty();
        // An empty key means that the column layout is worked out afresh and not kept.
        QString layoutKey;
        if (!linkedFiles) {
            layoutKey = sql;
        } else if (cache) {
            QStringList aliases;
            for (int i = 0; i < tr.attachments.size(); ++i)
                aliases << attachmentAlias(i + 1);
            const QString files = conn->queryAttachmentFiles(aliases);
            if (!files.isEmpty())
                layoutKey = sql + QLatin1Char('\n') + files;
        }
        sqlite3_stmt* s = conn->acquire(sql, cache);
        Connection::ColumnLayout layout;
        if (const Connection::ColumnLayout* known =
                layoutKey.isEmpty() ? nullptr : conn->columnLayout(layoutKey)) {
            layout = *known;
        } else {
            // Columns whose names start with __jet_ are for internal use and get no place among
            // the fields. A statement with __jet_rowid, Name and City has rowidColumn 0, map 1, 2
            // and the names Name and City.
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
                // Double only fills the place when no type is found. typed is then false, and
                // readers take the value without looking at the type.
                FieldType ft = FieldType::Double;
                layout.typed << columnFieldType(s, i, &ft);
                layout.types << ft;
                int o = -1;
                // A column is writable only if it comes straight from the field of this table in
                // the main database. SQLite gives no origin for an expression, and a table of the
                // same name in an attached file does not count; both keep -1, which setValue()
                // refuses.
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
            if (!layoutKey.isEmpty())
                conn->keepColumnLayout(layoutKey, layout);
        }
        names = layout.names;
        types = layout.types;
        typed = layout.typed;
        origin = layout.origin;
        const QList<int>& map = layout.map;
        const int rowidCol = layout.rowidColumn;
        int rc = SQLITE_OK;
        for (int i = 0; i < parameters.size() && rc == SQLITE_OK; ++i)
            rc = bindValue(s, i + 1, parameters[i]);
        if (rc != SQLITE_OK) {
            conn->release(sql, s, cache);
            conn->fail(rc);
        }
        // From here on closeCursor() gives the statement back, so these fields must be set before
        // the first step is taken.
        cursor = s;
        cursorSql = sql;
        cursorCached = cache;
        cursorMap = map;
        cursorRowid = rowidCol;
        // takeStep() returns true only for a row. An empty result has already closed the cursor,
        // and there is nothing left to register.
        if (takeStep(conn->step(s, true)) && !linkedFiles && cursor) {
            // The rest is read as soon as the event loop runs again.
            conn->addPending(this);
            pendingRegistered = true;
        }
        if (linkedFiles)
            finishReading(); // linked files: read at once, no lock left on them
        updatable = type == RecordsetType::Dynaset && rowidCol >= 0 && table.has_value() &&
                    !conn->isAccessFile();
        // Without a usable rowid the table is forgotten, and the recordset is treated as a plain
        // query from here on.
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
    // Also takes the object off the connection's pending list, which would otherwise keep a
    // pointer to it.
    closeCursor();
}

// Handles the result of one step of the cursor: a row is appended, the end closes the cursor, and
// an error closes it and throws. In all cases the rows read before stay in the list.
bool RecordsetImpl::takeStep(int rc) {
    if (rc == SQLITE_ROW) {
        Row r;
        // Rows without a rowid column carry 0, the value that also stands for no last modified
        // row.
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
    // Built before closing, because giving the statement back may change the message.
    const JetError failure = conn->error(rc, sqlite3_errmsg(conn->handle()));
    closeCursor();
    throw failure;
}

bool RecordsetImpl::fetchRow() {
    if (!cursor)
        return false;
    // When the connection was closed in the meantime, reading just ends with the rows already
    // there.
    if (!conn->isOpen()) {
        closeCursor();
        return false;
    }
    return takeStep(conn->step(cursor, false));
}

// Reads until the row at index exists or the cursor is finished. Index 0 needs one row, and a
// negative index needs none.
void RecordsetImpl::ensureRow(qsizetype index) {
    while (cursor && rows.size() <= index)
        fetchRow();
}

void RecordsetImpl::finishReading() {
    while (cursor)
        fetchRow();
}

// Called by the connection for the rows still to come. No caller could receive an error here, so a
// failed read ends the recordset early instead of throwing.
void RecordsetImpl::finishPending() noexcept {
    pendingRegistered = false; // the connection has let go of it
    try {
        finishReading();
    } catch (const JetError&) {
        closeCursor(); // the rows read so far stay
    }
}

// Can be called repeatedly, as each half runs only while its flag or pointer is set. The statement
// must go back with the same text and cache choice it was acquired with, which is why both are
// kept beside the cursor.
void RecordsetImpl::closeCursor() {
    if (pendingRegistered) {
        pendingRegistered = false;
        conn->removePending(this);
    }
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
    // The size of rows is final only once the cursor is done, so reading must first get as far as
    // pos.
    ensureRow(pos);
    return pos >= rows.size();
}

bool RecordsetImpl::atStart() {
    resolve();
    if (type == RecordsetType::Table)
        return atBof;
    ensureRow(0);
    // An empty recordset is at its start and at its end at the same time.
    return pos < 0 || rows.isEmpty();
}

// ---- position -------------------------------------------------------------

void RecordsetImpl::resolve() {
    // Opening and moveFirst() only set the flag; the read happens here. An empty table sets both
    // atBof and atEof.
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
    // After a deletion pos already names another row, so onDeleted must be tested as well to keep
    // that row from passing as current.
    return !onDeleted && pos >= 0 && pos < rows.size();
}

const QVariantList& RecordsetImpl::currentValues() {
    if (!hasCurrent())
        fail(ErrorKind::NoCurrentRecord, QStringLiteral("no current record"));
    // The result refers to the row itself and holds only until the rows or the position change.
    return type == RecordsetType::Table ? current->values : rows[pos].values;
}

int RecordsetImpl::column(const QString& name) const {
    // When two columns have the same name, the first one is found.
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
    // Counted in the file on each call, so rows added or deleted by others are included, unlike in
    // the types that hold their rows.
    int n = 0;
    runQuery(*conn, QStringLiteral("SELECT count(*) FROM ") + quoteIdentifier(table->name), {},
             true, [&](sqlite3_stmt* s) { n = sqlite3_column_int(s, 0); });
    return n;
}

// Keeps the list until something drops it, as update() does. Rows that others add later are
// missing from it, and rows they delete stay in it until a fetch finds them gone.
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
    // Staying on the first row is allowed; only a real step back is refused.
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
        // A first row still pending would otherwise replace the last one at the next resolve().
        pendingFirst = false;
        // The first row of the reversed order is the last row, so the rowid list need not be
        // loaded.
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
        // pos may go one past the last row, which is EOF. With three rows the move from 2 to 3
        // succeeds and the next one throws.
        if (pos >= rows.size())
            fail(ErrorKind::NoCurrentRecord, QStringLiteral("no current record (past the end)"));
        ++pos;
        return;
    }
    if (atEof && !onDeleted)
        fail(ErrorKind::NoCurrentRecord, QStringLiteral("no current record (past the end)"));
    loadOrder();
    // Without a current row the recordset is at BOF here, and the move goes to the first row.
    qsizetype next = 0;
    if (current) {
        const qsizetype at = order->indexOf(current->rowid);
        // After a deletion current already carries the rowid of the row that followed, so no step
        // is added. A row that is not in the list leads to the end.
        next = at < 0 ? order->size() : at + (onDeleted ? 0 : 1);
    }
    onDeleted = false;
    atBof = false;
    current.reset();
    // Rows deleted by others are passed over: in the order 5, 8, 9 with 8 gone from the file, the
    // move from 5 lands on 9.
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
        // After a deletion pos names the row that followed, so one step back gives the row before
        // the deleted one. From row 0 it becomes -1, which is BOF.
        --pos;
        return;
    }
    if (atBof)
        fail(ErrorKind::NoCurrentRecord, QStringLiteral("no current record (before the start)"));
    loadOrder();
    // Without a current row the recordset is at EOF here, and the move goes to the last row.
    qsizetype prev = order->size() - 1;
    if (current) {
        const qsizetype at = order->indexOf(current->rowid);
        prev = at < 0 ? -1 : at - 1;
    }
    onDeleted = false;
    atEof = false;
    current.reset();
    // Passes over vanished rows as moveNext() does, and ends at BOF when none is left before.
    while (prev >= 0 && !(current = fetchByRowid(order->at(prev))))
        --prev;
    atBof = !current;
}

} // namespace cadrelle::jet::detail
