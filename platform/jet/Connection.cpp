#include "platform/jet/Connection.h"

#include "platform/jet/Catalogue.h"
#include "platform/jet/JetText.h"
#include "platform/jet/SchemaSql.h"
#include "platform/text/Files.h"

#include <sqlite3.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace cadrelle::jet::detail {

namespace {

constexpr int kBusyTimeoutMs = 5000;
// Beyond the busy time-out, a BUSY answer is retried this many times
// before the caller hears of it.
constexpr int kBusyRetries = 6;

QString lastPart(const QString& path) {
    return QFileInfo(path).fileName();
}

// The first bytes of a file: an SQLite database, an Access file, other.
enum class Header { Sqlite, Access, Empty, Other };

Header readHeader(const QString& path, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = f.errorString();
        return Header::Other;
    }
    const QByteArray head = f.read(32);
    if (head.isEmpty())
        return Header::Empty;
    if (head.startsWith(QByteArray("SQLite format 3\0", 16)))
        return Header::Sqlite;
    if (head.mid(4).startsWith("Standard Jet DB") || head.mid(4).startsWith("Standard ACE DB"))
        return Header::Access;
    return Header::Other;
}

// The busy wait: up to kBusyTimeoutMs for one lock, in short, slightly
// varied pauses. SQLite's own wait backs off to 100 ms between tries, and
// a reader that polls that slowly can miss every gap between another
// workstation's short writes for the whole time-out.
int busyWait(void* arg, int count) {
    auto* clock = static_cast<QElapsedTimer*>(arg);
    if (count == 0)
        clock->start();
    if (clock->elapsed() >= kBusyTimeoutMs)
        return 0;
    QThread::usleep(500 + 300 * (count % 5));
    return 1;
}

} // namespace

void Connection::installBusyWait() {
    sqlite3_busy_handler(db_, busyWait, &busyClock_);
}

Connection::FreeStatements::~FreeStatements() {
    for (sqlite3_stmt* s : list)
        sqlite3_finalize(s);
}

Connection::Connection(sqlite3* db, const QString& path)
    : db_(db), path_(path), fileName_(lastPart(path)) {}

Connection::~Connection() {
    close();
}

void Connection::close() {
    if (!db_)
        return;
    cache_.clear();
    if (depth_ > 0) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        depth_ = 0;
    }
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

sqlite3* Connection::handle() const {
    if (!db_)
        throw JetError(ErrorKind::InvalidOperation,
                       QStringLiteral("%1: the database is closed").arg(fileName_));
    return db_;
}

void Connection::applyPolicies() {
    installBusyWait();
    sqlite3_extended_result_codes(db_, 1);
    int rc = registerTextFunctions(db_);
    if (rc != SQLITE_OK)
        fail(rc, QStringLiteral("cannot register the text collation"));
    run("PRAGMA synchronous = FULL");
    // Never WAL: it needs shared memory, which a network share does not
    // give across machines. Only switch when the file says otherwise, so
    // that opening writes nothing.
    sqlite3_stmt* s = acquire(QStringLiteral("PRAGMA journal_mode"), false);
    QString mode;
    rc = step(s, true);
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
                       QStringLiteral("%1: the database file does not exist (%2)").arg(name, path));
    if (info.isDir())
        throw JetError(
            ErrorKind::CannotOpen,
            QStringLiteral("%1: this is a folder, not a database file (%2)").arg(name, path));
    QString error;
    switch (readHeader(path, &error)) {
    case Header::Sqlite:
        break;
    case Header::Access:
        return openAccess(path);
    case Header::Empty:
        throw JetError(
            ErrorKind::NotADatabase,
            QStringLiteral("%1: the file is empty, not a database (%2)").arg(name, path));
    case Header::Other:
        if (!error.isEmpty())
            throw JetError(
                ErrorKind::CannotOpen,
                QStringLiteral("%1: the file cannot be read: %2 (%3)").arg(name, error, path));
        throw JetError(ErrorKind::NotADatabase,
                       QStringLiteral("%1: not a database file (%2)").arg(name, path));
    }
    sqlite3* db = nullptr;
    const int flags =
        (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
        sqlite3_close_v2(db);
        throw JetError(
            ErrorKind::CannotOpen,
            QStringLiteral("%1: the database cannot be opened: %2 (%3)").arg(name, msg, path));
    }
    std::shared_ptr<Connection> c(new Connection(db, path));
    c->installBusyWait();
    // Reading the schema proves the file is sound before anything is
    // written to it (journal mode). A file held longer than the busy
    // time-out is reported at once: its holder is stuck, and the user
    // waits.
    c->busyRetries_ = 0;
    {
        sqlite3_stmt* s = c->acquire(QStringLiteral("SELECT count(*) FROM sqlite_master"), false);
        const int r = c->step(s, true);
        c->release(QString(), s, false);
        if (r != SQLITE_ROW) {
            ErrorKind kind = ErrorKind::CannotOpen;
            const QString why = c->describe(r, sqlite3_errmsg(db), &kind);
            if ((r & 0xff) == SQLITE_NOTADB || (r & 0xff) == SQLITE_CORRUPT)
                kind = ErrorKind::NotADatabase;
            throw JetError(kind, QStringLiteral("%1 (%2)").arg(why, path));
        }
    }
    c->busyRetries_ = kBusyRetries;
    c->applyPolicies();
    return c;
}

std::shared_ptr<Connection> Connection::createNew(const QString& path, int formatVersion,
                                                  const QString& locale) {
    const QString name = lastPart(path);
    // Claim the name first: O_EXCL makes sure an existing file is never
    // taken over.
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int e = errno;
        throw JetError(e == EEXIST ? ErrorKind::AlreadyExists : ErrorKind::CannotOpen,
                       QStringLiteral("%1: the database cannot be created: %2 (%3)")
                           .arg(name, QString::fromLocal8Bit(strerror(e)), path));
    }
    ::close(fd);
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(native.constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
        sqlite3_close_v2(db);
        ::unlink(native.constData());
        throw JetError(ErrorKind::CannotOpen, QStringLiteral("%1: the database cannot be created: "
                                                             "%2 (%3)")
                                                  .arg(name, msg, path));
    }
    std::shared_ptr<Connection> c(new Connection(db, path));
    try {
        c->applyPolicies();
        c->write([&] { createCatalogue(*c, formatVersion, locale); });
    } catch (...) {
        c->close();
        ::unlink(native.constData());
        throw;
    }
    return c;
}

sqlite3_stmt* Connection::acquire(const QString& sql, bool cache) {
    sqlite3* db = handle();
    if (access_)
        loadAccessTables(sql);
    if (cache) {
        if (FreeStatements* free = cache_.object(sql); free && !free->list.isEmpty())
            return free->list.takeLast();
    }
    sqlite3_stmt* stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const unsigned flags = cache ? SQLITE_PREPARE_PERSISTENT : 0;
    int rc = sqlite3_prepare_v3(db, utf8.constData(), int(utf8.size()), flags, &stmt, nullptr);
    // Preparing reads the schema, which waits for busy writers like a read.
    for (int attempt = 0; (rc & 0xff) == SQLITE_BUSY && depth_ == 0 && attempt < busyRetries_;
         ++attempt) {
        sqlite3_finalize(stmt);
        stmt = nullptr;
        QThread::msleep(20);
        rc = sqlite3_prepare_v3(db, utf8.constData(), int(utf8.size()), flags, &stmt, nullptr);
    }
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        fail(rc);
    }
    if (!stmt)
        fail(ErrorKind::Syntax, QStringLiteral("the statement is empty"));
    return stmt;
}

void Connection::release(const QString& sql, sqlite3_stmt* stmt, bool cache) {
    if (!stmt)
        return;
    if (!db_ || !cache) {
        sqlite3_finalize(stmt);
        return;
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    FreeStatements* free = cache_.object(sql);
    if (!free) {
        free = new FreeStatements;
        if (!cache_.insert(sql, free)) {
            sqlite3_finalize(stmt);
            return;
        }
        free = cache_.object(sql);
        if (!free) {
            sqlite3_finalize(stmt);
            return;
        }
    }
    if (free->list.size() >= 4)
        sqlite3_finalize(stmt);
    else
        free->list.append(stmt);
}

int Connection::step(sqlite3_stmt* stmt, bool firstStep) {
    int rc = sqlite3_step(stmt);
    // A BUSY answer that outlived the busy time-out: start again when no
    // row has been handed out and no transaction would be torn.
    for (int attempt = 0; (rc & 0xff) == SQLITE_BUSY && firstStep && depth_ == 0 &&
                          sqlite3_get_autocommit(db_) && attempt < busyRetries_;
         ++attempt) {
        sqlite3_reset(stmt);
        QThread::msleep(20);
        rc = sqlite3_step(stmt);
    }
    return rc;
}

void Connection::run(const char* sql) {
    sqlite3_stmt* s = acquire(QString::fromUtf8(sql), false);
    int rc;
    do
        rc = step(s, true);
    while (rc == SQLITE_ROW);
    release(QString(), s, false);
    if (rc != SQLITE_DONE)
        fail(rc);
}

void Connection::begin(bool write) {
    if (write && access_)
        throw JetError(ErrorKind::NotUpdatable, readOnlyText());
    if (depth_ == 0) {
        const char* sql = write ? "BEGIN IMMEDIATE" : "BEGIN";
        int rc = sqlite3_exec(handle(), sql, nullptr, nullptr, nullptr);
        for (int attempt = 0; (rc & 0xff) == SQLITE_BUSY && attempt < kBusyRetries; ++attempt) {
            QThread::msleep(20);
            rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
        }
        if (rc != SQLITE_OK)
            fail(rc, QStringLiteral("cannot start a transaction"));
    } else {
        const QByteArray sp = "SAVEPOINT jet_level_" + QByteArray::number(depth_);
        const int rc = sqlite3_exec(handle(), sp.constData(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            fail(rc);
    }
    ++depth_;
}

void Connection::commit() {
    if (depth_ == 0)
        fail(ErrorKind::InvalidOperation, QStringLiteral("commit without a transaction"));
    if (depth_ > 1) {
        const QByteArray sp = "RELEASE SAVEPOINT jet_level_" + QByteArray::number(depth_ - 1);
        const int rc = sqlite3_exec(handle(), sp.constData(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            fail(rc);
        --depth_;
        accessTransactionEnded(depth_ + 1, true);
        return;
    }
    // A reader on another workstation may hold the file past the busy
    // time-out: the transaction stays open, so COMMIT can simply be tried
    // again.
    int rc = sqlite3_exec(handle(), "COMMIT", nullptr, nullptr, nullptr);
    for (int attempt = 0; (rc & 0xff) == SQLITE_BUSY && attempt < kBusyRetries; ++attempt) {
        QThread::msleep(20);
        rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        ErrorKind kind;
        const QString text = describe(rc, sqlite3_errmsg(db_), &kind);
        if (!sqlite3_get_autocommit(db_))
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        depth_ = 0;
        accessTransactionEnded(1, false);
        throw JetError(kind,
                       text + QStringLiteral(" (the changes could not be saved and were undone)"));
    }
    depth_ = 0;
    accessTransactionEnded(1, true);
}

void Connection::rollback() {
    if (depth_ == 0)
        fail(ErrorKind::InvalidOperation, QStringLiteral("rollback without a transaction"));
    if (depth_ > 1) {
        const QByteArray sp = "ROLLBACK TO SAVEPOINT jet_level_" + QByteArray::number(depth_ - 1) +
                              "; RELEASE SAVEPOINT jet_level_" + QByteArray::number(depth_ - 1);
        sqlite3_exec(handle(), sp.constData(), nullptr, nullptr, nullptr);
        --depth_;
        accessTransactionEnded(depth_ + 1, false);
        return;
    }
    depth_ = 0;
    if (!sqlite3_get_autocommit(handle()))
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    accessTransactionEnded(1, false);
}

void Connection::loadCatalogue() const {
    loadingCatalogue_ = true;
    try {
        tables_ = readCatalogue(const_cast<Connection&>(*this));
    } catch (...) {
        loadingCatalogue_ = false;
        throw;
    }
    loadingCatalogue_ = false;
    catalogueLoaded_ = true;
}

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

const TableDef& Connection::tableDef(const QString& name) {
    if (const TableDef* t = findTableDef(name))
        return *t;
    fail(ErrorKind::NoSuchTable, QStringLiteral("table %1 does not exist").arg(name));
}

QList<TableDef> Connection::tableDefs() {
    loadCatalogue();
    return tables_;
}

void Connection::createTable(const TableDef& def) {
    validateTableDef(def, fileName_);
    if (findTableDef(def.name))
        fail(ErrorKind::AlreadyExists, QStringLiteral("table %1 already exists").arg(def.name));
    write([&] {
        for (const QString& sql : tableStatements(def)) {
            char* msg = nullptr;
            const int rc = sqlite3_exec(handle(), sql.toUtf8().constData(), nullptr, nullptr, &msg);
            sqlite3_free(msg);
            if (rc != SQLITE_OK)
                fail(rc, QStringLiteral("table %1 cannot be created").arg(def.name));
        }
        writeCatalogue(*this, def);
    });
    catalogueLoaded_ = false;
    layouts_.clear();
}

Translation Connection::translate(const QString& jetSql) {
    if (const Translation* known = translations_.object(jetSql))
        return *known;
    Translation tr;
    try {
        tr = translateJetSql(jetSql, LiteralMode::Bind);
    } catch (const JetError& e) {
        fail(e.kind(), e.message());
    }
    translations_.insert(jetSql, new Translation(tr));
    return tr;
}

void Connection::addPending(PendingReader* reader) {
    pending_.append(reader);
    if (finishPosted_)
        return;
    if (!hub_)
        hub_ = std::make_unique<QObject>();
    finishPosted_ = true;
    QMetaObject::invokeMethod(
        hub_.get(),
        [this] {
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

const Connection::ColumnLayout* Connection::columnLayout(const QString& sql) const {
    const auto it = layouts_.constFind(sql);
    return it == layouts_.constEnd() ? nullptr : &*it;
}

void Connection::keepColumnLayout(const QString& sql, const ColumnLayout& layout) {
    if (layouts_.size() >= 256)
        layouts_.clear();
    layouts_.insert(sql, layout);
}

int Connection::formatVersion() {
    return databaseValue(QStringLiteral("format_version")).toInt();
}

QString Connection::locale() {
    return databaseValue(QStringLiteral("locale"));
}

QString Connection::databaseValue(const QString& key) {
    return catalogueValue(*this, key);
}

void Connection::fail(ErrorKind kind, const QString& text) const {
    throw JetError(kind, QStringLiteral("%1: %2").arg(fileName_, text));
}

void Connection::fail(int rc, const QString& context) const {
    ErrorKind kind = ErrorKind::Other;
    QString text = describe(rc, db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc), &kind);
    if (!context.isEmpty())
        text += QStringLiteral(" (%1)").arg(context);
    throw JetError(kind, text);
}

QString Connection::describe(int rc, const char* sqliteMessage, ErrorKind* kind) const {
    const QString msg = QString::fromUtf8(sqliteMessage ? sqliteMessage : sqlite3_errstr(rc));
    const QString file = fileName_;
    RuleName r;
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        *kind = ErrorKind::Busy;
        return QStringLiteral("%1: the file is in use by another workstation; try again").arg(file);
    case SQLITE_NOTADB:
        *kind = ErrorKind::NotADatabase;
        return QStringLiteral("%1: not a database file").arg(file);
    case SQLITE_CORRUPT:
        *kind = ErrorKind::Io;
        return QStringLiteral("%1: the database file is damaged (%2)").arg(file, msg);
    case SQLITE_FULL:
        *kind = ErrorKind::Io;
        return QStringLiteral("%1: the disk is full").arg(file);
    case SQLITE_IOERR:
        *kind = ErrorKind::Io;
        return QStringLiteral("%1: read or write error (%2)").arg(file, msg);
    case SQLITE_READONLY:
        if (access_) {
            *kind = ErrorKind::NotUpdatable;
            return readOnlyText();
        }
        *kind = ErrorKind::CannotOpen;
        return QStringLiteral("%1: %2").arg(file, msg);
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        *kind = ErrorKind::CannotOpen;
        return QStringLiteral("%1: %2").arg(file, msg);
    case SQLITE_CONSTRAINT:
        break;
    default:
        if (msg.startsWith(QLatin1String("no such table"))) {
            *kind = ErrorKind::NoSuchTable;
            return QStringLiteral("%1: table %2 does not exist")
                .arg(file, msg.section(QLatin1Char(':'), 1).trimmed());
        }
        if (msg.startsWith(QLatin1String("no such column"))) {
            *kind = ErrorKind::NoSuchField;
            return QStringLiteral("%1: field %2 does not exist")
                .arg(file, msg.section(QLatin1Char(':'), 1).trimmed());
        }
        if (msg.contains(QLatin1String("syntax error")) ||
            msg.contains(QLatin1String("incomplete input")) ||
            msg.contains(QLatin1String("LIKE pattern"))) {
            *kind = ErrorKind::Syntax;
            return QStringLiteral("%1: %2").arg(file, msg);
        }
        *kind = ErrorKind::Other;
        return QStringLiteral("%1: %2").arg(file, msg);
    }
    // Constraints: our own rule names say what was broken.
    if (parseRuleName(msg, &r)) {
        const QString where =
            QStringLiteral("%1: table %2, field %3: ").arg(file, r.table, r.field);
        if (r.rule == QLatin1String("required")) {
            *kind = ErrorKind::Required;
            return where + QStringLiteral("a value is required (Null refused)");
        }
        if (r.rule.startsWith(QLatin1String("size"))) {
            *kind = ErrorKind::TooLong;
            return where + QStringLiteral("text longer than %1 characters").arg(r.rule.mid(4));
        }
        if (r.rule == QLatin1String("zerolength")) {
            *kind = ErrorKind::ZeroLength;
            return where + QStringLiteral("a zero-length text is not allowed");
        }
        if (r.rule == QLatin1String("range") || r.rule == QLatin1String("daterange")) {
            *kind = ErrorKind::OutOfRange;
            return where + QStringLiteral("the number is outside the field's range");
        }
        if (r.rule == QLatin1String("yesno")) {
            *kind = ErrorKind::TypeMismatch;
            return where + QStringLiteral("a Yes/No field takes True (-1) or False (0)");
        }
        if (r.rule == QLatin1String("autonumber")) {
            *kind = ErrorKind::AutoNumberChange;
            return where + QStringLiteral("an AutoNumber cannot be changed");
        }
        *kind = ErrorKind::TypeMismatch;
        return where + QStringLiteral("the value does not fit the field's type");
    }
    if (msg.startsWith(QLatin1String("NOT NULL constraint failed"))) {
        *kind = ErrorKind::Required;
        const QString column = msg.section(QLatin1Char(':'), 1).trimmed();
        return QStringLiteral("%1: table %2, field %3: a value is required (Null refused)")
            .arg(file, column.section(QLatin1Char('.'), 0, 0), column.section(QLatin1Char('.'), 1));
    }
    if (msg.startsWith(QLatin1String("UNIQUE constraint failed"))) {
        *kind = ErrorKind::DuplicateKey;
        // "UNIQUE constraint failed: T.a, T.b": name the index of T on a, b.
        const QStringList cols =
            msg.section(QLatin1Char(':'), 1).trimmed().split(QStringLiteral(", "));
        QString table;
        QStringList fields;
        for (const QString& c : cols) {
            table = c.section(QLatin1Char('.'), 0, 0);
            fields << c.section(QLatin1Char('.'), 1);
        }
        QString index;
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
                if (i.fields.size() != fields.size())
                    continue;
                bool same = true;
                for (int k = 0; k < fields.size(); ++k)
                    same = same && sameName(i.fields[k].name, fields[k]);
                if (same)
                    index = i.name;
            }
        }
        return QStringLiteral(
                   "%1: table %2: a row with the same %3 already exists%4 (duplicate key)")
            .arg(file, table, fields.join(QStringLiteral(", ")),
                 index.isEmpty() ? QString() : QStringLiteral(" in index %1").arg(index));
    }
    *kind = ErrorKind::Other;
    return QStringLiteral("%1: %2").arg(file, msg);
}

QString Connection::checkedAttachPath(const QString& given) const {
    const QString path = text::resolvePath(given);
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        fail(ErrorKind::CannotOpen,
             QStringLiteral("the linked database %1 does not exist").arg(path));
    QString error;
    const Header header = readHeader(path, &error);
    if (header != Header::Sqlite && header != Header::Access)
        fail(ErrorKind::NotADatabase,
             QStringLiteral("the linked file %1 is not a database this program can read%2")
                 .arg(path, error.isEmpty() ? QString() : QStringLiteral(": ") + error));
    return info.absoluteFilePath();
}

} // namespace cadrelle::jet::detail
