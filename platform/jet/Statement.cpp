/*
 * Runs prepared SQL over a shared connection and turns result columns into Qt values. A statement
 * is taken from the connection when built, given parameters, stepped row by row, and handed back
 * when destroyed. A write stepped while no transaction is open gets its own, which inWrite marks
 * until finishWrite() ends it. Column readers take visible column numbers, map them to SQLite's
 * and read the current row, so they belong after a step() that returned true.
 */
#include "platform/jet/Statement.h"

#include "platform/jet/StatementImpl.h"
#include "platform/jet/Values.h"

#include <sqlite3.h>

namespace cadrelle::jet {

namespace detail {

StatementImpl::StatementImpl(std::shared_ptr<Connection> c, const QString& text)
    : conn(std::move(c)), sql(text) {
    stmt = conn->acquire(sql);
    const int n = sqlite3_column_count(stmt);
    // typed and types get an entry for hidden columns too, so both are indexed by SQLite's column
    // number, while columns lists only the visible ones. For a, __jet_k, b it becomes {0, 2}.
    for (int i = 0; i < n; ++i) {
        if (!QByteArray(sqlite3_column_name(stmt, i)).startsWith("__jet_"))
            columns << i;
        FieldType type = FieldType::Text;
        typed << columnFieldType(stmt, i, &type);
        types << type;
    }
}

// A write abandoned between its rows is rolled back here, whereas Statement::reset() commits it.
// With the connection closed, the statement is finalized directly instead of being released to it.
StatementImpl::~StatementImpl() {
    if (inWrite)
        finishWrite(false);
    if (conn->isOpen())
        conn->release(sql, stmt);
    else
        sqlite3_finalize(stmt);
}

// SQLite refuses new bindings on a statement in mid-run. inWrite is left alone: a transaction this
// statement opened stays open.
void StatementImpl::resetIfStepped() {
    if (stepped) {
        sqlite3_reset(stmt);
        stepped = false;
    }
}

void StatementImpl::finishWrite(bool ok) {
    // Cleared first, so that if commit() throws, the destructor does not try to end the same write
    // again.
    inWrite = false;
    if (ok)
        conn->commit();
    else if (conn->depth() > 0)
        conn->rollback();
}

} // namespace detail

Statement::Statement() = default;
Statement::~Statement() = default;
Statement::Statement(Statement&&) noexcept = default;
Statement& Statement::operator=(Statement&&) noexcept = default;
Statement::Statement(std::unique_ptr<detail::StatementImpl> impl) : impl_(std::move(impl)) {}

namespace {
// A default-constructed or moved-from Statement has no impl and ends here with InvalidOperation.
detail::StatementImpl& must(const std::unique_ptr<detail::StatementImpl>& impl) {
    if (!impl)
        throw JetError(ErrorKind::InvalidOperation,
                       QStringLiteral("the statement is not prepared"));
    impl->conn->handle(); // throws once the database is closed
    return *impl;
}
} // namespace

int Statement::parameterCount() const {
    return sqlite3_bind_parameter_count(must(impl_).stmt);
}

void Statement::bind(int index, const QVariant& value) {
    auto& s = must(impl_);
    s.resetIfStepped();
    const int rc = detail::bindValue(s.stmt, index, value);
    if (rc != SQLITE_OK)
        s.conn->fail(rc, QStringLiteral("parameter %1").arg(index));
}

void Statement::bindNull(int index) {
    bind(index, QVariant());
}

void Statement::clearBindings() {
    auto& s = must(impl_);
    s.resetIfStepped();
    sqlite3_clear_bindings(s.stmt);
}

bool Statement::step() {
    auto& s = must(impl_);
    detail::Connection::BusyScope scope(*s.conn);
    const bool first = !s.stepped;
    // Inside a transaction already open, the write joins it and leaves its end to whoever began
    // it. inWrite is set only after begin() returns, so a begin() that throws leaves nothing to
    // undo.
    if (first && !sqlite3_stmt_readonly(s.stmt) && s.conn->depth() == 0) {
        s.conn->begin(true);
        s.inWrite = true;
    }
    s.stepped = true;
    const int rc = s.conn->step(s.stmt, first);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE) {
        // SQLite changes this count only on INSERT, UPDATE or DELETE: a SELECT run to its end
        // picks up that of the connection's latest such write.
        s.changes = sqlite3_changes64(s.conn->handle());
        sqlite3_reset(s.stmt);
        s.stepped = false;
        if (s.inWrite)
            s.finishWrite(true);
        return false;
    }
    // The text first: undoing the write would replace SQLite's message.
    const JetError failure = s.conn->error(rc, sqlite3_errmsg(s.conn->handle()));
    sqlite3_reset(s.stmt);
    s.stepped = false;
    if (s.inWrite)
        s.finishWrite(false);
    throw failure;
}

void Statement::reset() {
    auto& s = must(impl_);
    // Before the commit, because SQLite refuses COMMIT while a writing statement is still pending.
    // A write with RETURNING has made all its changes before its first row, so stopping early
    // still commits them whole.
    sqlite3_reset(s.stmt);
    s.stepped = false;
    if (s.inWrite)
        s.finishWrite(true);
}

qint64 Statement::changes() const {
    return must(impl_).changes;
}

int Statement::columnCount() const {
    return int(must(impl_).columns.size());
}

namespace {
// From visible to SQLite's column number: with columns {0, 2}, 1 gives 2, and 2 throws
// NoSuchField.
int column(const detail::StatementImpl& s, int c) {
    if (c < 0 || c >= s.columns.size())
        throw JetError(ErrorKind::NoSuchField,
                       QStringLiteral("%1: no result column %2").arg(s.conn->fileName()).arg(c));
    return s.columns[c];
}
} // namespace

QString Statement::columnName(int c) const {
    auto& s = must(impl_);
    return QString::fromUtf8(sqlite3_column_name(s.stmt, column(s, c)));
}

QVariant Statement::value(int c) const {
    auto& s = must(impl_);
    const int col = column(s, c);
    return s.typed[col] ? detail::columnValue(s.stmt, col, s.types[col])
                        : detail::columnValue(s.stmt, col);
}

QVariant Statement::stored(int c) const {
    auto& s = must(impl_);
    const int col = column(s, c);
    return s.typed[col] ? detail::columnStored(s.stmt, col, s.types[col])
                        : detail::columnValue(s.stmt, col);
}

bool Statement::isNull(int c) const {
    auto& s = must(impl_);
    return sqlite3_column_type(s.stmt, column(s, c)) == SQLITE_NULL;
}

std::optional<qint64> Statement::storedInteger(int c) const {
    auto& s = must(impl_);
    const int col = column(s, c);
    if (sqlite3_column_type(s.stmt, col) != SQLITE_INTEGER)
        return std::nullopt;
    return sqlite3_column_int64(s.stmt, col);
}

std::optional<double> Statement::storedNumber(int c) const {
    auto& s = must(impl_);
    const int col = column(s, c);
    const int type = sqlite3_column_type(s.stmt, col);
    if (type != SQLITE_INTEGER && type != SQLITE_FLOAT)
        return std::nullopt;
    // Integers beyond 2^53 are rounded: 9007199254740993 comes back as 9007199254740992.
    return sqlite3_column_double(s.stmt, col);
}

QString Statement::text(int c) const {
    auto& s = must(impl_);
    const int col = column(s, c);
    // The text is fetched before its length, since this call may convert the value and
    // sqlite3_column_bytes then counts the converted UTF-8. Null gives a null pointer and length
    // 0, hence an empty string.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, col));
    return QString::fromUtf8(p, sqlite3_column_bytes(s.stmt, col));
}

qint64 Statement::integer(int c) const {
    auto& s = must(impl_);
    // SQLite converts other types: 2.9 gives 2, the text "12abc" gives 12.
    return sqlite3_column_int64(s.stmt, column(s, c));
}

double Statement::real(int c) const {
    auto& s = must(impl_);
    return sqlite3_column_double(s.stmt, column(s, c));
}

} // namespace cadrelle::jet
