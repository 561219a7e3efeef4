/*
 * Forwards the calls of a Database handle to the connection it shares with its copies. Most calls
 * go through must(), which refuses a handle without a connection, while the plain state queries
 * such as isOpen, path and transactionDepth answer with a default instead. execute has a longer
 * course of its own: it translates the text, attaches the files the text names, runs the statement
 * and detaches them again, on failure too. Recordsets and prepared statements are given the shared
 * pointer itself, whereas BusyBudget keeps a raw one and so must end before the connection does.
 */
#include "platform/jet/Database.h"

#include "platform/jet/Connection.h"
#include "platform/jet/JetSql.h"
#include "platform/jet/JournalPaths.h"
#include "platform/jet/RecordsetImpl.h"
#include "platform/jet/SchemaSql.h"
#include "platform/jet/StatementImpl.h"
#include "platform/jet/Values.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>

namespace cadrelle::jet {

Database::Database() = default;
Database::Database(std::shared_ptr<detail::Connection> conn) : conn_(std::move(conn)) {}

Database Database::open(const QString& path, OpenMode mode) {
    return Database(detail::Connection::openExisting(path, mode == OpenMode::ReadOnly));
}

Database Database::create(const QString& path, const CreateOptions& options) {
    return Database(detail::Connection::createNew(path, options.formatVersion, options.locale));
}

namespace {
detail::Connection& must(const std::shared_ptr<detail::Connection>& c) {
    if (!c)
        throw JetError(ErrorKind::InvalidOperation, QStringLiteral("no database is open"));
    // close() leaves conn_ set, so the null test above does not tell a closed database from an
    // open one.
    c->handle();
    return *c;
}
} // namespace

bool Database::isOpen() const {
    return conn_ && conn_->isOpen();
}

QString Database::path() const {
    return conn_ ? conn_->path() : QString();
}

QString Database::fileName() const {
    return conn_ ? conn_->fileName() : QString();
}

void Database::close() {
    if (conn_)
        conn_->close();
}

int Database::formatVersion() const {
    return must(conn_).formatVersion();
}

QString Database::locale() const {
    return must(conn_).locale();
}

void Database::createTable(const TableDef& def) {
    must(conn_).createTable(def);
}

QList<TableDef> Database::tableDefs() const {
    return must(conn_).tableDefs();
}

std::optional<TableDef> Database::tableDef(const QString& name) const {
    // The definition is copied out, so the caller holds no pointer into the connection.
    if (const TableDef* t = must(conn_).findTableDef(name))
        return *t;
    return std::nullopt;
}

// A handle that is empty or closed gives a budget that does nothing; no error is thrown here.
BusyBudget::BusyBudget(const Database& db, Wait wait)
    : conn_(db.conn_ && db.conn_->isOpen() ? db.conn_.get() : nullptr) {
    // enterCall hands back the earlier no-wait setting, and the destructor returns it through
    // leaveCall, so an inner budget must end before the outer one.
    if (conn_)
        savedNoWait_ = conn_->enterCall(wait == Wait::Never);
}

BusyBudget::~BusyBudget() {
    if (conn_)
        conn_->leaveCall(savedNoWait_);
}

qint64 Database::execute(const QString& jetSql) {
    auto& c = must(conn_);
    detail::Connection::BusyScope scope(c);
    const Translation tr = c.translate(jetSql);
    // The written table's definition, for the conversion of its values.
    if (!tr.writtenTable.isEmpty())
        c.findTableDef(tr.writtenTable);
    // Refused before anything is attached, so there is nothing to undo on this path.
    if (tr.isSelect)
        c.fail(ErrorKind::InvalidOperation,
               QStringLiteral("a SELECT query cannot be executed; open a recordset on it"));
    QStringList attached;
    // Covers only the aliases recorded so far: when the second of three files cannot be attached,
    // the first alone is detached.
    auto detachAll = [&] {
        for (const QString& alias : attached)
            c.detach(alias);
    };
    qint64 changes = 0;
    try {
        // The files a statement names are attached for it alone (the ones
        // queries keep attached make way first).
        if (!tr.attachments.isEmpty())
            c.dropQueryAttachments();
        for (int i = 0; i < tr.attachments.size(); ++i) {
            const QString alias = attachmentAlias(i + 1);
            c.attach(alias, c.linkedPath(tr.attachments[i], {}), tr.attachmentTables.value(i));
            // Recorded before the Access check below, so that a refused write still detaches this
            // file.
            attached << alias;
            // An Access file is only read, even through another database.
            if (tr.writes && c.attachedAccess(alias))
                c.refuseAccessWrite(c.checkedAttachPath(tr.attachments[i]));
        }
        // A statement compiled against an attached file is of no use once that file is detached,
        // so only statements without attachments are cached. acquire and release must be given the
        // same flag.
        const bool cache = tr.attachments.isEmpty();
        auto run = [&] {
            sqlite3_stmt* s = c.acquire(tr.sql, cache);
            int rc = SQLITE_OK;
            // SQLite numbers parameters from 1, hence i + 1. The first failed bind ends the loop,
            // and its code goes to the error branch below without a step being run.
            for (int i = 0; i < tr.parameters.size() && rc == SQLITE_OK; ++i)
                rc = detail::bindValue(s, i + 1, tr.parameters[i]);
            if (rc == SQLITE_OK) {
                bool first = true;
                // Rows are stepped over unread, because the statement has finished only when
                // SQLITE_DONE comes back. The flag is true for the first step and false for those
                // after a row.
                while ((rc = c.step(s, first)) == SQLITE_ROW)
                    first = false;
            }
            if (rc != SQLITE_DONE) {
                // The error is built before the release, since a later SQLite call on the
                // connection may replace the message.
                const JetError failure = c.error(rc, sqlite3_errmsg(c.handle()));
                c.release(tr.sql, s, cache);
                throw failure;
            }
            // Read as soon as the statement is done, because the next write on this connection
            // would replace the count.
            changes = sqlite3_changes64(c.handle());
            c.release(tr.sql, s, cache);
        };
        if (tr.writes)
            c.write(run);
        else
            run();
    } catch (...) {
        // By now run has released its statement, which matters because SQLite does not detach a
        // database that a statement is still using.
        detachAll();
        throw;
    }
    detachAll();
    return changes;
}

Recordset Database::openRecordset(const QString& source, RecordsetType type) {
    // Called for its check alone: the recordset takes the shared pointer, not the reference.
    must(conn_);
    return Recordset(std::make_unique<detail::RecordsetImpl>(conn_, source, type));
}

Recordset Database::openRecordset(const QString& source, RecordsetType type,
                                  const LinkedFiles& linked) {
    must(conn_);
    return Recordset(std::make_unique<detail::RecordsetImpl>(conn_, source, type, linked));
}

bool Database::isAccessFile() const {
    return conn_ && conn_->isAccessFile();
}

Statement Database::prepare(const QString& sql) {
    auto& c = must(conn_);
    // Only tr.sql is passed on below, not tr.parameters, so the literals have to stay in the text;
    // one turned into a parameter would lose its value.
    const Translation tr = c.translate(sql, LiteralMode::Keep);
    if (!tr.attachments.isEmpty())
        c.fail(ErrorKind::InvalidOperation,
               QStringLiteral("a prepared statement cannot read another database file; open a "
                              "recordset on the query"));
    if (!tr.writtenTable.isEmpty())
        c.findTableDef(tr.writtenTable);
    return Statement(std::make_unique<detail::StatementImpl>(conn_, tr.sql));
}

void Database::attach(const QString& name, const QString& path) {
    auto& c = must(conn_);
    if (c.depth() > 0)
        c.fail(ErrorKind::InvalidOperation,
               QStringLiteral("a database cannot be attached inside a transaction"));
    // SQLite has the schema names main and temp on its own, so they are refused even when the
    // connection does not list them. Case is ignored, so "Main" is refused too.
    if (!c.attachedNames().contains(name, Qt::CaseInsensitive) &&
        name.compare(QLatin1String("main"), Qt::CaseInsensitive) != 0 &&
        name.compare(QLatin1String("temp"), Qt::CaseInsensitive) != 0)
        c.attachPersistent(name, path);
    else
        c.fail(ErrorKind::AlreadyExists, QStringLiteral("the name %1 is in use").arg(name));
}

void Database::detach(const QString& name) {
    auto& c = must(conn_);
    if (c.depth() > 0)
        c.fail(ErrorKind::InvalidOperation,
               QStringLiteral("a database cannot be detached inside a transaction"));
    c.detachPersistent(name);
}

void Database::beginTrans() {
    must(conn_).begin(true);
}

void Database::beginReadTrans() {
    must(conn_).begin(false);
}

void Database::commitTrans() {
    must(conn_).commit();
}

void Database::rollback() {
    must(conn_).rollback();
}

int Database::transactionDepth() const {
    return conn_ ? conn_->depth() : 0;
}

namespace {
qint64 pragmaNumber(detail::Connection& c, const QString& pragma) {
    detail::Connection::BusyScope scope(c);
    sqlite3_stmt* s = c.acquire(pragma);
    const int rc = c.step(s, true);
    const qint64 v = rc == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
    c.release(pragma, s);
    if (rc != SQLITE_ROW)
        c.fail(rc);
    return v;
}
} // namespace

bool Database::ensureSearchIndex(const QString& table, const QString& field) {
    return must(conn_).ensureSearchIndex(table, field);
}

qint64 Database::dataVersion() const {
    return pragmaNumber(must(conn_), QStringLiteral("PRAGMA data_version"));
}

qint64 Database::changesMade() const {
    return sqlite3_total_changes64(must(conn_).handle());
}

qint64 Database::schemaVersion() const {
    return pragmaNumber(must(conn_), QStringLiteral("PRAGMA schema_version"));
}

void noteRelatedDatabase(const QString& path) {
    // A blank path is skipped. Trimming serves this test only: the path is passed on as given,
    // made absolute against the current folder and encoded as a file name.
    if (!path.trimmed().isEmpty())
        detail::noteDatabaseOpened(QFile::encodeName(QFileInfo(path).absoluteFilePath()));
}

} // namespace cadrelle::jet
