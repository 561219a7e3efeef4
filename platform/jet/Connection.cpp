/*
 * Holds one SQLite connection to a database file, with its statements, nested transactions, table
 * definitions and error texts. openExisting and createNew build it and apply the same policies
 * before handing it out. A statement then goes through acquire, step and release, and a bad result
 * code goes through fail to error, which chooses the JetError to throw. Waiting for locks is
 * shared: nested calls draw on one deadline through BusyScope, and a statement is not retried
 * inside a transaction. The table definitions are loaded on demand and read again when a name is
 * not found.
 */
#include "platform/jet/Connection.h"

#include "platform/jet/AccessFile.h"
#include "platform/jet/Catalogue.h"
#include "platform/jet/Database.h"
#include "platform/jet/JetText.h"
#include "platform/jet/SchemaSql.h"
#include "platform/jet/ShareVfs.h"
#include "platform/jet/SqliteFiles.h"
#include "platform/jet/SuperJournals.h"
#include "platform/jet/Values.h"
#include "platform/text/Files.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace cadrelle::jet::detail {

namespace {

// The time one outermost call may spend on lock waits, all of its retries taken together.
constexpr int kBusyTimeoutMs = 5000;

// Page caches start without a bulk allocation of their first pages. A query
// whose ORDER BY or union needs temporary b-trees opens and closes one page
// cache each time; the bulk block, given back at the top of the heap, was
// returned to the system and taken again by the C library at every query
// (two system calls and an address-cache flush on every processor, a
// thousand times the cost of reading a few rows). SQLite takes this setting
// only before it starts, hence when the program loads; its result does not
// matter (a setting refused leaves the engine as it was).
[[maybe_unused]] const int kPageCacheConfigured =
    sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);

QString lastPart(const QString& path) {
    return QFileInfo(path).fileName();
}

// The first bytes of a file: an SQLite database, an Access file, other.
enum class Header { Sqlite, Access, Empty, Other };

// Without waiting, and only from a regular file (text/Files.h): anything
// else sets *error.
Header readHeader(const QString& path, QString* error) {
    QFile f(path);
    if (!text::openRegularFileForReading(f, error))
        return Header::Other;
    // The SQLite signature takes the first 16 of these bytes, and the whole block goes to the
    // Access test. A shorter file simply gives fewer bytes.
    const QByteArray head = f.read(32);
    if (head.isEmpty())
        return Header::Empty;
    // The length is given because the signature ends with a zero byte, which QByteArray would
    // leave out if it measured the text itself.
    if (head.startsWith(QByteArray("SQLite format 3\0", 16)))
        return Header::Sqlite;
    // A genuine Access file, or one whose signature is damaged: reading it
    // then says that the base is damaged.
    if (AccessFile::looksLikeAccess(head))
        return Header::Access;
    return Header::Other;
}

// Copies the argument out of SQLite's buffers, which last no longer than the function call. NULL
// becomes an invalid QVariant, which setResult turns back into NULL.
QVariant argumentValue(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_value_double(v));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                                          sqlite3_value_bytes(v)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_value_blob(v)),
                                   sqlite3_value_bytes(v)));
    default:
        return {};
    }
}

void setResult(sqlite3_context* ctx, const QVariant& v) {
    switch (v.metaType().id()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        sqlite3_result_null(ctx);
        break;
    case QMetaType::Bool:
        // True is -1, as in Jet, and not SQLite's 1.
        sqlite3_result_int(ctx, v.toBool() ? -1 : 0);
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
        sqlite3_result_int64(ctx, v.toLongLong());
        break;
    case QMetaType::Double:
        sqlite3_result_double(ctx, v.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        // SQLITE_TRANSIENT makes SQLite take its own copy, since b is gone at the end of this
        // block. The text below needs it for the same reason.
        sqlite3_result_blob(ctx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        break;
    }
    // A type without a case of its own goes out as its text form.
    default: {
        const QByteArray u = v.toString().toUtf8();
        sqlite3_result_text(ctx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    }
    }
}

} // namespace

// __jet_store(table, column name or position, value): the value converted
// to the column's type as a recordset converts it (Values.h coerce). A
// column that is not in the catalogue keeps the value as it is.
void Connection::storeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // The connection that applyPolicies gave when it registered the function.
    auto* c = static_cast<Connection*>(sqlite3_user_data(ctx));
    if (argc != 3) {
        sqlite3_result_error(ctx, "__jet_store takes three arguments", -1);
        return;
    }
    // A C++ exception must not pass through SQLite's C code. The JetError is put aside on the
    // connection, SQLite is told that the function failed, and error() later returns the stored
    // one with its kind and both texts intact.
    try {
        const QString table = argumentValue(argv[0]).toString();
        const TableDef* def = c->findTableDef(table);
        const FieldDef* field = nullptr;
        // An integer is a position counted from 0: with three fields 0 to 2 are accepted, while 3
        // finds no field and the value passes through unchanged. Anything else is taken as a
        // column name.
        if (def && sqlite3_value_type(argv[1]) == SQLITE_INTEGER) {
            const qint64 n = sqlite3_value_int64(argv[1]);
            if (n >= 0 && n < def->fields.size())
                field = &def->fields[n];
        } else if (def) {
            field = def->field(argumentValue(argv[1]).toString());
        }
        if (!field) {
            sqlite3_result_value(ctx, argv[2]);
            return;
        }
        setResult(ctx, coerce(*field, argumentValue(argv[2]), c->fileName_, def->name));
    } catch (const JetError& e) {
        c->setFunctionError(e);
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// The busy wait: until the call's deadline, in short, slightly varied
// pauses. SQLite's own wait backs off to 100 ms between tries, and a reader
// that polls that slowly can miss every gap between another workstation's
// short writes for the whole time-out.
int Connection::onBusy(void* arg, int count) {
    // count is the number of times SQLite has already asked for the same lock, so 0 marks a new
    // wait.
    auto* c = static_cast<Connection*>(arg);
    // Outside any call's scope, each lock waited for has its own time-out.
    if (c->calls_ == 0 && count == 0)
        c->deadlineSet_ = false;
    if (!c->mayWait())
        return 0;
    // The pause runs from 500 to 1700 microseconds: count 0 gives 500, count 4 gives 1700, count 5
    // gives 500 again. The non-zero result below tells SQLite to try once more; 0 makes it give up
    // with SQLITE_BUSY.
    QThread::usleep(500 + 300 * (count % 5));
    return 1;
}

void Connection::installBusyWait() {
    sqlite3_busy_handler(db_, &Connection::onBusy, this);
}

// Opens a call level and returns the former noWait_, which leaveCall needs to put it back. Only
// the step from level 0 to 1 clears the deadline, so a step inside a commit or an opening shares
// the time of the outer call.
bool Connection::enterCall(bool noWait) {
    const bool saved = noWait_;
    if (calls_++ == 0)
        deadlineSet_ = false;
    // An inner call can switch waiting off but not on again: with noWait false the outer setting
    // stays.
    if (noWait)
        noWait_ = true;
    return saved;
}

void Connection::leaveCall(bool savedNoWait) {
    noWait_ = savedNoWait;
    --calls_;
}

// Ties enterCall and leaveCall to a block, so that the level and noWait_ are restored when an
// exception leaves it too.
Connection::BusyScope::BusyScope(Connection& c, bool noWait)
    : c_(c), savedNoWait_(c.enterCall(noWait)) {}

Connection::BusyScope::~BusyScope() {
    c_.leaveCall(savedNoWait_);
}

bool Connection::mayWait() {
    if (noWait_)
        return false;
    // The clock starts at the first wait, not when the call begins, so long work without a lock
    // conflict uses up none of the time.
    if (!deadlineSet_) {
        deadline_.setRemainingTime(kBusyTimeoutMs);
        deadlineSet_ = true;
    }
    return !deadline_.hasExpired();
}

void Connection::setFunctionError(const JetError& error) {
    functionError_ = error;
}

std::optional<JetError> Connection::takeFunctionError() {
    // Emptied as it is read, so that an old error cannot be reported for a later failure.
    return std::exchange(functionError_, std::nullopt);
}

// Runs when cache_ is cleared and also when it drops an entry for lack of room, since QCache
// deletes what it holds.
Connection::FreeStatements::~FreeStatements() {
    for (sqlite3_stmt* s : list)
        sqlite3_finalize(s);
}

// Takes over db: close() gives it back to SQLite, at the latest from the destructor.
Connection::Connection(sqlite3* db, const QString& path)
    : db_(db), path_(path), fileName_(lastPart(path)) {}

Connection::~Connection() {
    close();
}

// May be called again, as db_ is null after the first time. The order matters: statements go
// first, then an open transaction is undone, then the handle is closed.
void Connection::close() {
    if (!db_)
        return;
    kept_.clear(); // they go with the connection
    cache_.clear();
    if (depth_ > 0) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        depth_ = 0;
    }
    // The v2 form accepts statements that are still in use elsewhere. SQLite then keeps the
    // connection until the last one is finalized, which release() does once db_ is null.
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

// The entry to SQLite for work that may come after close(): it throws instead of passing on a null
// handle.
sqlite3* Connection::handle() const {
    if (!db_)
        throw JetError(ErrorKind::InvalidOperation,
                       QStringLiteral("%1: the database is closed").arg(fileName_));
    return db_;
}

void Connection::applyPolicies() {
    installBusyWait();
    // From here on the codes carry detail in their higher bits: SQLITE_BUSY_SNAPSHOT is 517, that
    // is 5 + 2 * 256. Comparisons with a basic code therefore mask with 0xff.
    sqlite3_extended_result_codes(db_, 1);
    int rc = registerTextFunctions(db_);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function(db_, "__jet_store", 3, SQLITE_UTF8, this,
                                     &Connection::storeFunction, nullptr, nullptr);
    if (rc != SQLITE_OK)
        fail(rc, QStringLiteral("cannot register the text functions"));
    // This setting belongs to the connection and is not stored in the file, so it is made at each
    // opening.
    run("PRAGMA synchronous = FULL");
    // Never WAL: it needs shared memory, which a network share does not
    // give across machines. Only switch when the file says otherwise, so
    // that opening writes nothing.
    sqlite3_stmt* s = acquire(QStringLiteral("PRAGMA journal_mode"), false);
    QString mode;
    rc = step(s, true);
    // The text belongs to the statement, so it is copied before release() finalizes it.
    if (rc == SQLITE_ROW)
        mode = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    release(QString(), s, false);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        fail(rc);
    if (mode.compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0)
        run("PRAGMA journal_mode = DELETE");
}

std::shared_ptr<Connection> Connection::openExisting(const QString& given, bool readOnly) {
    // File names are matched without regard to case ("patients.mdb" is
    // "Patients.mdb").
    const QString path = text::resolvePath(given);
    const QString name = lastPart(path);
    const QFileInfo info(path);
    if (!info.exists())
        throw JetError(ErrorKind::CannotOpen,
                       QStringLiteral("%1: the database file does not exist (%2)").arg(name, path),
                       QStringLiteral("Le fichier %1 est introuvable : %2").arg(name, path));
    if (info.isDir())
        throw JetError(
            ErrorKind::CannotOpen,
            QStringLiteral("%1: this is a folder, not a database file (%2)").arg(name, path),
            QStringLiteral("%1 est un dossier, pas une base de données : %2").arg(name, path));
    // A FIFO, a device or a socket put in its place in a shared folder.
    if (!info.isFile())
        throw JetError(
            ErrorKind::CannotOpen,
            QStringLiteral("%1: not a regular file, not a database (%2)").arg(name, path),
            QStringLiteral("%1 ne peut pas être ouvert : %2").arg(name, path));
    QString error;
    Header header = readHeader(path, &error);
    // Another workstation may be putting this file in place right now.
    if ((header == Header::Empty || header == Header::Other) && error.isEmpty() &&
        waitForCreation(path))
        header = readHeader(path, &error);
    // Only an SQLite file goes on to the code below. An Access file is handed to openAccess, and
    // the other cases throw.
    switch (header) {
    case Header::Sqlite:
        break;
    case Header::Access:
        return openAccess(path);
    case Header::Empty:
        throw JetError(
            ErrorKind::NotADatabase,
            QStringLiteral("%1: the file is empty, not a database (%2)").arg(name, path),
            QStringLiteral("%1 est vide : ce n'est pas une base de données (%2)").arg(name, path));
    case Header::Other:
        // error is filled when the file could not be read. When it is empty, the bytes were read
        // but belong to no known format, which is a different message.
        if (!error.isEmpty())
            throw JetError(
                ErrorKind::CannotOpen,
                QStringLiteral("%1: the file cannot be read: %2 (%3)").arg(name, error, path),
                QStringLiteral("%1 ne peut pas être lu (droits d'accès ?) : %2").arg(name, path));
        throw JetError(ErrorKind::NotADatabase,
                       QStringLiteral("%1: not a database file (%2)").arg(name, path),
                       QStringLiteral("%1 n'est pas une base de données : %2").arg(name, path));
    }
    openRegularFilesOnly();
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE a file that has vanished since the checks is an error and not a
    // new empty database. With NOMUTEX SQLite does not guard the connection, so two threads must
    // not use it at the same time.
    const int flags =
        (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, shareVfsName());
    if (rc != SQLITE_OK) {
        // SQLite usually gives a handle even when opening fails. It holds the message, so it is
        // closed after the text is copied; closing a null handle does nothing.
        const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
        sqlite3_close_v2(db);
        throw JetError(
            ErrorKind::CannotOpen,
            QStringLiteral("%1: the database cannot be opened: %2 (%3)").arg(name, msg, path),
            QStringLiteral("%1 ne peut pas être ouvert : %2").arg(name, path));
    }
    // From here the object owns db, and an exception on the way closes it.
    std::shared_ptr<Connection> c(new Connection(db, path));
    // applyPolicies installs this again, but the schema read below already needs it.
    c->installBusyWait();
    // Reading the schema proves the file is sound before anything is
    // written to it (journal mode). A file held past the busy time-out is
    // reported then: its holder is stuck, and the user waits.
    BusyScope scope(*c);
    {
        sqlite3_stmt* s = c->acquire(QStringLiteral("SELECT count(*) FROM sqlite_master"), false);
        const int r = c->step(s, true);
        c->release(QString(), s, false);
        // count(*) gives one row even on an empty schema, so any code other than SQLITE_ROW is a
        // failure.
        if (r != SQLITE_ROW) {
            const JetError e = c->error(r, sqlite3_errmsg(db));
            // error() calls a corrupt file an Io failure. While opening, it counts as not being a
            // database, a busy file stays Busy, and the rest becomes CannotOpen.
            const ErrorKind kind =
                (r & 0xff) == SQLITE_NOTADB || (r & 0xff) == SQLITE_CORRUPT ? ErrorKind::NotADatabase
                : e.kind() == ErrorKind::Busy                                ? ErrorKind::Busy
                                                                             : ErrorKind::CannotOpen;
            throw JetError(kind, QStringLiteral("%1 (%2)").arg(e.message(), path),
                           QStringLiteral("%1 (%2)").arg(e.french(), path));
        }
    }
    c->applyPolicies();
    // The schema read above rolled back what a killed workstation left
    // half done in this file: what it may have left beside can go now.
    if (!readOnly)
        removeStaleSuperJournalsOnce(info.absolutePath());
    return c;
}

// Turns an errno into a French sentence. createNew passes 0 when SQLite, and not the system,
// refused the file, which gives the general text at the end.
QString Connection::frenchFileProblem(int e, const QString& name, const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    switch (e) {
    case EEXIST:
        return QStringLiteral("%1 existe déjà et n'est pas remplacé : %2").arg(name, path);
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("Le dossier de %1 n'existe pas : %2").arg(name, folder);
    case EACCES:
    case EPERM:
        return QStringLiteral("Droits insuffisants pour écrire %1 dans le dossier %2")
            .arg(name, folder);
    case EROFS:
        return QStringLiteral("Le dossier %1 est en lecture seule : %2 ne peut pas y être écrit")
            .arg(folder, name);
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("Le disque est plein : %1 ne peut pas être écrit dans %2")
            .arg(name, folder);
    default:
        return QStringLiteral("%1 ne peut pas être créé dans le dossier %2").arg(name, folder);
    }
}

// With claimed set, the file must already exist at path, because it is opened below without leave
// to create it. shownName, when given, replaces the file's own name in the messages.
std::shared_ptr<Connection> Connection::createNew(const QString& path, int formatVersion,
                                                  const QString& locale, bool claimed,
                                                  const QString& shownName) {
    const QString name = shownName.isEmpty() ? lastPart(path) : shownName;
    const QByteArray native = QFile::encodeName(path);
    if (!claimed) {
        // Claim the name first: O_EXCL makes sure an existing file is never
        // taken over.
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                              text::kSharedFileMode);
        if (fd < 0) {
            // Kept at once, because the calls that build the message may change errno.
            const int e = errno;
            throw JetError(e == EEXIST ? ErrorKind::AlreadyExists : ErrorKind::CannotOpen,
                           QStringLiteral("%1: the database cannot be created: %2 (%3)")
                               .arg(name, QString::fromLocal8Bit(strerror(e)), path),
                           frenchFileProblem(e, name, path));
        }
        ::close(fd);
    }
    openRegularFilesOnly();
    sqlite3* db = nullptr;
    // The claimed file may be empty: SQLite takes a file of zero bytes for a new database.
    const int rc = sqlite3_open_v2(native.constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, shareVfsName());
    if (rc != SQLITE_OK) {
        const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
        sqlite3_close_v2(db);
        ::unlink(native.constData());
        // The file has been removed by now, so the name is free for another try.
        throw JetError(ErrorKind::CannotOpen,
                       QStringLiteral("%1: the database cannot be created: %2").arg(name, msg),
                       frenchFileProblem(0, name, path));
    }
    std::shared_ptr<Connection> c(new Connection(db, path));
    // The constructor took the name from path; errors raised from here on show the chosen one.
    c->fileName_ = name;
    try {
        c->applyPolicies();
        c->write([&] { createCatalogue(*c, formatVersion, locale); });
    } catch (...) {
        // The connection is closed before its file and journal are removed. The file goes even if
        // the caller had claimed it, so a failed creation leaves no half-made database under that
        // name.
        c->close();
        ::unlink(native.constData());
        ::unlink((native + "-journal").constData());
        throw;
    }
    return c;
}

// Returns a statement ready to be bound, either a free one with the same text or a new one. The
// caller holds it until release(), which must get the same sql and cache for the statement to be
// reused. Failures throw.
sqlite3_stmt* Connection::acquire(const QString& sql, bool cache) {
    sqlite3* db = handle();
    // This stands before the cache lookup, so it happens for a reused statement as well.
    if (access_)
        loadAccessTables(sql);
    if (cache) {
        // The statement leaves the list while it is in use. Two readers running the same text at
        // once therefore get separate statements and do not disturb each other's position.
        if (FreeStatements* free = cache_.object(sql); free && !free->list.isEmpty())
            return free->list.takeLast();
    }
    BusyScope scope(*this);
    sqlite3_stmt* stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    // Tells SQLite that the statement will be kept for long, so that it does not tie up memory
    // meant for short-lived use.
    const unsigned flags = cache ? SQLITE_PREPARE_PERSISTENT : 0;
    int rc = sqlite3_prepare_v3(db, utf8.constData(), int(utf8.size()), flags, &stmt, nullptr);
    // Preparing reads the schema, which waits for busy writers like a read.
    while ((rc & 0xff) == SQLITE_BUSY && depth_ == 0 && mayWait()) {
        sqlite3_finalize(stmt);
        stmt = nullptr;
        QThread::msleep(20);
        rc = sqlite3_prepare_v3(db, utf8.constData(), int(utf8.size()), flags, &stmt, nullptr);
    }
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        fail(rc);
    }
    // SQLite reports success with a null statement when the text is empty or holds nothing but
    // comments.
    if (!stmt)
        fail(ErrorKind::Syntax, QStringLiteral("the statement is empty"));
    return stmt;
}

void Connection::release(const QString& sql, sqlite3_stmt* stmt, bool cache) {
    if (!stmt)
        return;
    // db_ is null when the connection was closed while this statement was out. Finalizing it then
    // lets SQLite finish the close.
    if (!db_ || !cache) {
        sqlite3_finalize(stmt);
        return;
    }
    // The reset ends the statement's run and with it any read lock it holds. Reset alone keeps the
    // bound values, so they are cleared for the next user.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    FreeStatements* free = cache_.object(sql);
    if (!free) {
        free = new FreeStatements;
        // QCache owns free from this call on, and deletes it at once when it refuses the entry.
        // free must not be touched after a refusal.
        if (!cache_.insert(sql, free)) {
            sqlite3_finalize(stmt);
            return;
        }
        // Fetched again from the cache, so that the pointer used below is the one it really holds.
        free = cache_.object(sql);
        if (!free) {
            sqlite3_finalize(stmt);
            return;
        }
    }
    // Up to four free statements are kept per text. If six readers of one query end together, four
    // go to the list and two are finalized.
    if (free->list.size() >= 4)
        sqlite3_finalize(stmt);
    else
        free->list.append(stmt);
}

// firstStep must be true only while no row of this run has been used. The code is returned and not
// thrown, so that the caller can release the statement before it fails.
int Connection::step(sqlite3_stmt* stmt, bool firstStep) {
    BusyScope scope(*this);
    int rc = sqlite3_step(stmt);
    // A BUSY answer the busy wait did not cover (SQLite answers some at
    // once, to avoid a deadlock): start again while no row has been handed
    // out, no transaction would be torn and the call's time is not up.
    while ((rc & 0xff) == SQLITE_BUSY && firstStep && depth_ == 0 &&
           sqlite3_get_autocommit(db_) && mayWait()) {
        // A reset keeps the bound values, so the statement can start again without being bound
        // anew.
        sqlite3_reset(stmt);
        QThread::msleep(20);
        rc = sqlite3_step(stmt);
    }
    return rc;
}

void Connection::run(const char* sql) {
    BusyScope scope(*this);
    sqlite3_stmt* s = acquire(QString::fromUtf8(sql), false);
    int rc;
    do
        rc = step(s, true);
    while (rc == SQLITE_ROW);
    release(QString(), s, false);
    if (rc != SQLITE_DONE)
        fail(rc);
}

// Opens a transaction at depth 0 and a savepoint inside one that is already open, so callers can
// nest without knowing their level. The write flag chooses the kind of lock at the outermost
// level; deeper down it matters just for the Access check.
void Connection::begin(bool write) {
    if (write && access_)
        refuseAccessWrite();
    if (depth_ == 0) {
        dropQueryAttachments();
        // A write over several files may leave a super-journal when it is
        // killed: those of an earlier one go before this one starts.
        if (write && !persistent_.isEmpty())
            removeStaleSuperJournals(QFileInfo(path_).absolutePath());
        BusyScope scope(*this);
        // A new transaction ends the grace that a failed COMMIT gave to the rollback() after it.
        undoneByCommit_ = false;
        // IMMEDIATE takes the write lock now, so a conflict with another writer shows here, where
        // nothing has been done yet and waiting is possible.
        const char* sql = write ? "BEGIN IMMEDIATE" : "BEGIN";
        int rc = sqlite3_exec(handle(), sql, nullptr, nullptr, nullptr);
        while ((rc & 0xff) == SQLITE_BUSY && mayWait()) {
            QThread::msleep(20);
            rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
        }
        if (rc != SQLITE_OK)
            fail(rc, QStringLiteral("cannot start a transaction"));
    } else {
        // Named after the depth before it is raised: the second level is opened at depth 1 as
        // jet_level_1. commit() and rollback() find the same name from depth 2 as depth_ - 1.
        const QByteArray sp = "SAVEPOINT jet_level_" + QByteArray::number(depth_);
        const int rc = sqlite3_exec(handle(), sp.constData(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            fail(rc);
    }
    // Reached only on success, because fail() throws; a transaction that did not start is not
    // counted.
    ++depth_;
}

void Connection::commit() {
    if (depth_ == 0)
        fail(ErrorKind::InvalidOperation, QStringLiteral("commit without a transaction"));
    // Releasing a savepoint merges its changes into the level above. They reach the file with the
    // outermost COMMIT, and a rollback further out still undoes them.
    if (depth_ > 1) {
        const QByteArray sp = "RELEASE SAVEPOINT jet_level_" + QByteArray::number(depth_ - 1);
        const int rc = sqlite3_exec(handle(), sp.constData(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            fail(rc);
        --depth_;
        // Passes the number of the level that has just ended: going from depth 2 to 1 passes 2.
        accessTransactionEnded(depth_ + 1, true);
        return;
    }
    // A reader on another workstation may hold the file: the transaction
    // stays open, so COMMIT can simply be tried again within the time-out.
    BusyScope scope(*this);
    int rc = sqlite3_exec(handle(), "COMMIT", nullptr, nullptr, nullptr);
    while ((rc & 0xff) == SQLITE_BUSY && mayWait()) {
        QThread::msleep(20);
        rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        // Built before the ROLLBACK below, which would replace SQLite's message.
        const JetError e = error(rc, sqlite3_errmsg(db_));
        // Autocommit is back on when SQLite has already ended the transaction itself, and there is
        // then nothing left to undo.
        if (!sqlite3_get_autocommit(db_))
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        depth_ = 0;
        accessTransactionEnded(1, false);
        // Lets the rollback() of a caller that reacts to this exception pass without an error of
        // its own.
        undoneByCommit_ = true;
        throw JetError(e.kind(),
                       e.message() +
                           QStringLiteral(" (the changes could not be saved and were undone)"),
                       e.french() + QStringLiteral(" Les modifications n'ont pas été enregistrées."));
    }
    depth_ = 0;
    accessTransactionEnded(1, true);
}

void Connection::rollback() {
    if (depth_ == 0) {
        // The failed COMMIT already undid it: nothing to do, and its own
        // reason stays the one reported.
        if (std::exchange(undoneByCommit_, false))
            return;
        fail(ErrorKind::InvalidOperation, QStringLiteral("rollback without a transaction"));
    }
    if (depth_ > 1) {
        // ROLLBACK TO undoes the changes but leaves the savepoint open, so RELEASE has to follow
        // to take it away. At depth 3 both name jet_level_2.
        const QByteArray sp = "ROLLBACK TO SAVEPOINT jet_level_" + QByteArray::number(depth_ - 1) +
                              "; RELEASE SAVEPOINT jet_level_" + QByteArray::number(depth_ - 1);
        sqlite3_exec(handle(), sp.constData(), nullptr, nullptr, nullptr);
        --depth_;
        accessTransactionEnded(depth_ + 1, false);
        return;
    }
    depth_ = 0;
    // Some errors, such as a full disk, can make SQLite roll back on its own, and a second
    // ROLLBACK would then fail.
    if (!sqlite3_get_autocommit(handle()))
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    accessTransactionEnded(1, false);
}

void Connection::loadCatalogue() const {
    // Tells error() that a load is running, so that a failure inside it does not start another. It
    // is cleared on both ways out.
    loadingCatalogue_ = true;
    try {
        // tables_ is replaced only when the whole read succeeds; after an exception the former
        // definitions are still there. The cast is needed because running statements changes the
        // connection.
        tables_ = readCatalogue(const_cast<Connection&>(*this));
    } catch (...) {
        loadingCatalogue_ = false;
        throw;
    }
    loadingCatalogue_ = false;
    catalogueLoaded_ = true;
}

// Looks in the definitions already loaded, and reads the catalogue again on a miss, so that a
// table made meanwhile by another workstation is found. A name that exists nowhere thus costs a
// fresh read each time. The pointer leads into tables_ and is not valid after the next load.
const TableDef* Connection::findTableDef(const QString& name) {
    for (int pass = 0; pass < 2; ++pass) {
        if (!catalogueLoaded_ || pass == 1)
            loadCatalogue();
        for (const TableDef& t : tables_)
            if (sameName(t.name, name))
                return &t;
    }
    return nullptr;
}

// As findTableDef, with the same limit on how long the result lives, but a missing table throws.
const TableDef& Connection::tableDef(const QString& name) {
    if (const TableDef* t = findTableDef(name))
        return *t;
    fail(ErrorKind::NoSuchTable, QStringLiteral("table %1 does not exist").arg(name));
}

QList<TableDef> Connection::tableDefs() {
    // Read afresh at each call, so the list shows tables added by others; the caller gets its own
    // copy.
    loadCatalogue();
    return tables_;
}

void Connection::createTable(const TableDef& def) {
    validateTableDef(def, fileName_);
    // A name that is not found makes findTableDef read the catalogue again, so a table just added
    // by another workstation counts too.
    if (findTableDef(def.name))
        fail(ErrorKind::AlreadyExists, QStringLiteral("table %1 already exists").arg(def.name));
    write([&] {
        for (const QString& sql : tableStatements(def)) {
            char* msg = nullptr;
            const int rc = sqlite3_exec(handle(), sql.toUtf8().constData(), nullptr, nullptr, &msg);
            // This copy of the message is not used: fail() asks the connection for it. It is freed
            // first because fail() throws.
            sqlite3_free(msg);
            if (rc != SQLITE_OK)
                fail(rc, QStringLiteral("table %1 cannot be created").arg(def.name));
        }
        // Recorded in the same write() as the CREATE statements, so that a table and its
        // description stand or fall together.
        writeCatalogue(*this, def);
    });
    // The definitions and column layouts in memory describe the former schema. The next lookup
    // loads the catalogue again.
    catalogueLoaded_ = false;
    layouts_.clear();
    bounded_.clear();
}

Translation Connection::translate(const QString& jetSql, LiteralMode mode) {
    // The same text translates differently in each mode, so each mode has its own cache.
    QCache<QString, Translation>& known =
        mode == LiteralMode::Bind ? translations_ : keptTranslations_;
    if (const Translation* tr = known.object(jetSql))
        return *tr;
    Translation tr;
    try {
        tr = translateJetSql(jetSql, mode);
    } catch (const JetError& e) {
        // Thrown again through fail() to put the file name in front of the message.
        fail(e.kind(), e.message());
    }
    // The cache owns its copy and may drop it at any insert, so the local one is returned. A
    // translation that failed is not remembered.
    known.insert(jetSql, new Translation(tr));
    return tr;
}

// Collects readers to be finished when control returns to the event loop. One queued call serves
// all those added before it runs. The list holds bare pointers, so a reader that goes away earlier
// must call removePending.
void Connection::addPending(PendingReader* reader) {
    pending_.append(reader);
    if (finishPosted_)
        return;
    // The context object of the queued call. Qt drops the call if this object is destroyed first,
    // so the lambda does not run on a connection that is gone.
    if (!hub_)
        hub_ = std::make_unique<QObject>();
    finishPosted_ = true;
    QMetaObject::invokeMethod(
        hub_.get(),
        [this] {
            // The flag is cleared and the list emptied before any reader is called, so a reader
            // added during the loop posts a new call.
            finishPosted_ = false;
            const QList<PendingReader*> readers = std::exchange(pending_, {});
            for (PendingReader* r : readers)
                r->finishPending();
        },
        Qt::QueuedConnection);
}

void Connection::removePending(PendingReader* reader) {
    pending_.removeOne(reader);
}

// The pointer leads into layouts_ and holds until the next keepColumnLayout or createTable.
const Connection::ColumnLayout* Connection::columnLayout(const QString& sql) const {
    const auto it = layouts_.constFind(sql);
    return it == layouts_.constEnd() ? nullptr : &*it;
}

void Connection::keepColumnLayout(const QString& sql, const ColumnLayout& layout) {
    // A simple limit without regard to use: the entry after the 256th starts an empty table again,
    // and lost layouts have to be kept anew.
    if (layouts_.size() >= 256)
        layouts_.clear();
    layouts_.insert(sql, layout);
}

int Connection::formatVersion() {
    // A missing value is empty text, which toInt turns into 0.
    return databaseValue(QStringLiteral("format_version")).toInt();
}

QString Connection::locale() {
    return databaseValue(QStringLiteral("locale"));
}

QString Connection::databaseValue(const QString& key) {
    return catalogueValue(*this, key);
}

// Does not return: functions such as tableDef end with this call instead of a return value.
void Connection::fail(ErrorKind kind, const QString& text) const {
    throw JetError(kind, QStringLiteral("%1: %2").arg(fileName_, text));
}

void Connection::fail(int rc, const QString& context) const {
    // sqlite3_errmsg speaks of the latest call on the connection, so fail() must come before any
    // other use of db_. Without a handle, the general text of the code has to do.
    const JetError e = error(rc, db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
    if (context.isEmpty())
        throw e;
    throw JetError(e.kind(), e.message() + QStringLiteral(" (%1)").arg(context), e.french());
}

// Turns a result code into an error and returns it without throwing, so that openExisting and
// commit can change its kind or text first. Causes stored aside come first, then the code, and
// last the wording of SQLite's message.
JetError Connection::error(int rc, const char* sqliteMessage) const {
    if (functionError_)
        return *std::exchange(functionError_, std::nullopt);
    // A journal left by a save over several files that this workstation
    // cannot settle (ShareVfs.h).
    if (std::optional<JournalRefusal> refusal = takeJournalRefusal(rc))
        return JetError(ErrorKind::CannotOpen, refusal->english, refusal->french);
    // Copied here because loadCatalogue below runs statements on the same connection, which would
    // overwrite SQLite's buffer.
    const QString msg = QString::fromUtf8(sqliteMessage ? sqliteMessage : sqlite3_errstr(rc));
    const QString file = fileName_;
    auto make = [](ErrorKind kind, const QString& english, const QString& french) {
        return JetError(kind, english, french);
    };
    RuleName r;
    // The mask brings a detailed code back to its basic one: SQLITE_IOERR_READ, 266, is 10 + 256
    // and lands on SQLITE_IOERR.
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return make(
            ErrorKind::Busy,
            QStringLiteral("%1: the file is in use by another workstation; try again").arg(file),
            QStringLiteral("%1 est occupé par un autre poste ; réessayez dans un instant.")
                .arg(file));
    case SQLITE_NOTADB:
        return make(ErrorKind::NotADatabase, QStringLiteral("%1: not a database file").arg(file),
                    QStringLiteral("%1 n'est pas une base de données.").arg(file));
    case SQLITE_CORRUPT:
        return make(ErrorKind::Io,
                    QStringLiteral("%1: the database file is damaged (%2)").arg(file, msg),
                    QStringLiteral("%1 est endommagé.").arg(file));
    case SQLITE_FULL:
        return make(ErrorKind::Io, QStringLiteral("%1: the disk is full").arg(file),
                    QStringLiteral("Le disque est plein : %1 ne peut pas être enregistré.")
                        .arg(file));
    case SQLITE_IOERR:
        return make(ErrorKind::Io, QStringLiteral("%1: read or write error (%2)").arg(file, msg),
                    QStringLiteral("Erreur de lecture ou d'écriture sur %1.").arg(file));
    case SQLITE_READONLY:
        if (access_)
            return make(ErrorKind::NotUpdatable, readOnlyText(),
                        QStringLiteral("%1 est un fichier Access d'un autre logiciel, en lecture "
                                       "seule ici : rien n'a été écrit.")
                            .arg(file));
        return make(ErrorKind::CannotOpen, QStringLiteral("%1: %2").arg(file, msg),
                    QStringLiteral("%1 est en lecture seule (fichier ou dossier protégé, droits "
                                   "d'accès) : la modification n'est pas enregistrée.")
                        .arg(file));
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        return make(ErrorKind::CannotOpen, QStringLiteral("%1: %2").arg(file, msg),
                    QStringLiteral("%1 ou son dossier ne peut pas être ouvert (droits d'accès ?).")
                        .arg(file));
    case SQLITE_CONSTRAINT:
        // Leaves the switch for the tests after it, which read the message to find the rule that
        // was broken.
        break;
    default:
        // SQLite has no separate code for a missing table or column or for bad syntax, so the
        // message text has to tell them apart.
        if (msg.startsWith(QLatin1String("no such table"))) {
            const QString table = msg.section(QLatin1Char(':'), 1).trimmed();
            // A table of a linked base: that base is named, not its alias.
            const auto linked = attachedPaths_.constFind(table.section(QLatin1Char('.'), 0, 0));
            // A name such as "a1.Clients" splits into the alias "a1", looked up among the attached
            // files, and the table "Clients". A name without a dot, or with an unknown alias, gets
            // the general message below.
            if (table.contains(QLatin1Char('.')) && linked != attachedPaths_.constEnd()) {
                const QString bare = table.section(QLatin1Char('.'), 1);
                return make(
                    ErrorKind::NoSuchTable,
                    QStringLiteral("%1: the linked database has no table %2 (%3)")
                        .arg(lastPart(*linked), bare, *linked),
                    QStringLiteral("La base %1 ne contient pas de table %2.").arg(*linked, bare));
            }
            return make(ErrorKind::NoSuchTable,
                        QStringLiteral("%1: table %2 does not exist").arg(file, table),
                        QStringLiteral("%1 : la table %2 n'existe pas.").arg(file, table));
        }
        if (msg.startsWith(QLatin1String("no such column"))) {
            const QString field = msg.section(QLatin1Char(':'), 1).trimmed();
            return make(ErrorKind::NoSuchField,
                        QStringLiteral("%1: field %2 does not exist").arg(file, field),
                        QStringLiteral("%1 : le champ %2 n'existe pas.").arg(file, field));
        }
        if (msg.contains(QLatin1String("syntax error")) ||
            msg.contains(QLatin1String("incomplete input")) ||
            msg.contains(QLatin1String("LIKE pattern")))
            return make(ErrorKind::Syntax, QStringLiteral("%1: %2").arg(file, msg), {});
        return make(ErrorKind::Other, QStringLiteral("%1: %2").arg(file, msg),
                    QStringLiteral("Erreur de la base de données %1.").arg(file));
    }
    // Constraints: our own rule names say what was broken.
    if (parseRuleName(msg, &r)) {
        const QString where =
            QStringLiteral("%1: table %2, field %3: ").arg(file, r.table, r.field);
        const QString ici = QStringLiteral("%1, table %2, champ %3 : ").arg(file, r.table, r.field);
        if (r.rule == QLatin1String("required"))
            return make(ErrorKind::Required, where + QStringLiteral("a value is required (Null refused)"),
                        ici + QStringLiteral("une valeur est obligatoire."));
        // The limit is part of the rule's name: "size50" gives "50" after its first four
        // characters.
        if (r.rule.startsWith(QLatin1String("size")))
            return make(ErrorKind::TooLong,
                        where + QStringLiteral("text longer than %1 characters").arg(r.rule.mid(4)),
                        ici + QStringLiteral("texte de plus de %1 caractères.").arg(r.rule.mid(4)));
        if (r.rule == QLatin1String("zerolength"))
            return make(ErrorKind::ZeroLength,
                        where + QStringLiteral("a zero-length text is not allowed"),
                        ici + QStringLiteral("un texte vide n'est pas permis."));
        if (r.rule == QLatin1String("range") || r.rule == QLatin1String("daterange"))
            return make(ErrorKind::OutOfRange,
                        where + QStringLiteral("the number is outside the field's range"),
                        ici + QStringLiteral("valeur hors des limites du champ."));
        if (r.rule == QLatin1String("yesno"))
            return make(ErrorKind::TypeMismatch,
                        where + QStringLiteral("a Yes/No field takes True (-1) or False (0)"),
                        ici + QStringLiteral("un champ Oui/Non prend Vrai (-1) ou Faux (0)."));
        if (r.rule == QLatin1String("autonumber"))
            return make(ErrorKind::AutoNumberChange,
                        where + QStringLiteral("an AutoNumber cannot be changed"),
                        ici + QStringLiteral("un numéro automatique ne peut pas être changé."));
        // Any other rule name counts as a value of the wrong type.
        return make(ErrorKind::TypeMismatch,
                    where + QStringLiteral("the value does not fit the field's type"),
                    ici + QStringLiteral("la valeur n'a pas le type du champ."));
    }
    if (msg.startsWith(QLatin1String("NOT NULL constraint failed"))) {
        // "NOT NULL constraint failed: Clients.City" leaves "Clients.City", which the dot splits
        // into table and field.
        const QString column = msg.section(QLatin1Char(':'), 1).trimmed();
        const QString table = column.section(QLatin1Char('.'), 0, 0);
        const QString field = column.section(QLatin1Char('.'), 1);
        return make(ErrorKind::Required,
                    QStringLiteral("%1: table %2, field %3: a value is required (Null refused)")
                        .arg(file, table, field),
                    QStringLiteral("%1, table %2, champ %3 : une valeur est obligatoire.")
                        .arg(file, table, field));
    }
    if (msg.startsWith(QLatin1String("UNIQUE constraint failed"))) {
        // "UNIQUE constraint failed: T.a, T.b": name the index of T on a, b.
        const QStringList cols =
            msg.section(QLatin1Char(':'), 1).trimmed().split(QStringLiteral(", "));
        QString table;
        QStringList fields;
        for (const QString& c : cols) {
            // Each column repeats the name of the same table, so keeping the last one is enough.
            table = c.section(QLatin1Char('.'), 0, 0);
            fields << c.section(QLatin1Char('.'), 1);
        }
        QString index;
        // Loads the definitions if they are not there yet, but not from within a load, which would
        // call itself without end.
        if (!catalogueLoaded_ && !loadingCatalogue_ && db_) {
            try {
                loadCatalogue();
            } catch (const JetError&) {
                // The index name is only a help in the text.
            }
        }
        for (const TableDef& t : tables_) {
            if (!sameName(t.name, table))
                continue;
            for (const IndexDef& i : t.indexes) {
                // An index fits when it has the same fields in the same order. The count is
                // compared first, which also keeps k within i.fields.
                if (i.fields.size() != fields.size())
                    continue;
                bool same = true;
                for (int k = 0; k < fields.size(); ++k)
                    same = same && sameName(i.fields[k].name, fields[k]);
                if (same)
                    index = i.name;
            }
        }
        // When no index matched, the message leaves its name out and still lists the fields.
        return make(ErrorKind::DuplicateKey,
                    QStringLiteral(
                        "%1: table %2: a row with the same %3 already exists%4 (duplicate key)")
                        .arg(file, table, fields.join(QStringLiteral(", ")),
                             index.isEmpty() ? QString() : QStringLiteral(" in index %1").arg(index)),
                    QStringLiteral("%1, table %2 : un enregistrement avec les mêmes %3 existe déjà.")
                        .arg(file, table, fields.join(QStringLiteral(", "))));
    }
    // Reached by a constraint that is none of our named rules, nor NOT NULL, nor UNIQUE.
    return make(ErrorKind::Other, QStringLiteral("%1: %2").arg(file, msg),
                QStringLiteral("Erreur de la base de données %1.").arg(file));
}

// Checks a linked file before it is attached and returns its full path. Missing files, folders and
// other things that are not regular files get the same answer.
QString Connection::checkedAttachPath(const QString& given) const {
    const QString path = text::resolvePath(given);
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        fail(ErrorKind::CannotOpen,
             QStringLiteral("the linked database %1 does not exist").arg(path));
    QString error;
    const Header header = readHeader(path, &error);
    // Both SQLite and Access files pass. An empty file is refused at once, without the wait that
    // openExisting grants to a file still being put in place.
    if (header != Header::Sqlite && header != Header::Access)
        fail(ErrorKind::NotADatabase,
             QStringLiteral("the linked file %1 is not a database this program can read%2")
                 .arg(path, error.isEmpty() ? QString() : QStringLiteral(": ") + error));
    return info.absoluteFilePath();
}

} // namespace cadrelle::jet::detail
