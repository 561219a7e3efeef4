// Genuine Access files behind the layer's API (Connection members). The
// file is read by the child program (AccessReader.h) into an image, an
// SQLite database of the layer's catalogue and tables; a connection holds a
// copy of the image in memory, with the same collation and LIKE as every
// other connection, and refuses every write. Attached files
// ([;Database=path] in a query) are images under their alias. The child's
// side, which writes the image from the file through libmdb, is here too.

#include "platform/jet/AccessFile.h"
#include "platform/jet/AccessReader.h"
#include "platform/jet/Catalogue.h"
#include "platform/jet/Connection.h"
#include "platform/jet/JetText.h"
#include "platform/jet/SchemaSql.h"
#include "platform/jet/ShareVfs.h"
#include "platform/jet/Values.h"
#include "platform/text/Files.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cstring>

namespace cadrelle::jet::detail {

namespace {

// CREATE TABLE of a copy: the declared types (which give the values their
// Jet type when read back) and the text collation, but none of the rules
// of a table of ours: the rows are the file's, taken as they are.
QString copyTableSql(const TableDef& def) {
    QStringList columns;
    for (const FieldDef& f : def.fields) {
        QString col = quoteIdentifier(f.name) + QLatin1Char(' ') + declaredType(f);
        if (f.type == FieldType::Text || f.type == FieldType::Memo)
            col += QStringLiteral(" COLLATE ") + QLatin1String(kCollation);
        columns << col;
    }
    return QStringLiteral("CREATE TABLE %1 (%2)")
        .arg(quoteIdentifier(def.name), columns.join(QStringLiteral(", ")));
}

// A failed SQLite call on a copy: Io when writing failed (a full disk, an
// I/O error, a file that cannot be made), which the child reports as a copy
// that could not be written; Other for anything else (a name or a value of
// the file that the copy cannot take), which it reports as damage.
[[noreturn]] void copyFailed(int rc, const QString& text) {
    switch (rc & 0xff) {
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM:
        throw JetError(ErrorKind::Io, text);
    default:
        throw JetError(ErrorKind::Other, text);
    }
}

void exec(sqlite3* db, const QString& sql, const QString& fileName) {
    char* msg = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &msg);
    const QString why = QString::fromUtf8(msg ? msg : sqlite3_errstr(rc));
    sqlite3_free(msg);
    if (rc != SQLITE_OK)
        copyFailed(rc, QStringLiteral("%1: %2").arg(fileName, why));
}

struct Finalize {
    sqlite3_stmt* s = nullptr;
    ~Finalize() { sqlite3_finalize(s); }
};

sqlite3_stmt* prepare(sqlite3* db, const QString& sql, const QString& fileName) {
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* s = nullptr;
    const int rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &s, nullptr);
    if (rc != SQLITE_OK)
        copyFailed(rc,
                   QStringLiteral("%1: %2").arg(fileName, QString::fromUtf8(sqlite3_errmsg(db))));
    return s;
}

QString insertSql(const TableDef& def) {
    QStringList marks;
    for (int i = 1; i <= def.fields.size(); ++i)
        marks << QStringLiteral("?%1").arg(i);
    return QStringLiteral("INSERT INTO main.%1 VALUES (%2)")
        .arg(quoteIdentifier(def.name), marks.join(QStringLiteral(", ")));
}

// Copies every row of one table of the file into the image.
void copyRows(sqlite3* db, AccessFile& file, const TableDef& def) {
    Finalize insert{prepare(db, insertSql(def), file.fileName())};
    file.readRows(def.name, [&](const QVariantList& values) {
        for (int i = 0; i < values.size(); ++i)
            bindValue(insert.s, i + 1, values[i]);
        const int rc = sqlite3_step(insert.s);
        sqlite3_reset(insert.s);
        if (rc != SQLITE_DONE)
            copyFailed(rc,
                       QStringLiteral("%1: table %2 cannot be copied: %3")
                           .arg(file.fileName(), def.name, QString::fromUtf8(sqlite3_errmsg(db))));
    });
}

// Puts a copy of the image in place of schema (an attached ":memory:" one,
// or main), read-only unless writable. SQLite owns the copy.
void deserialize(sqlite3* db, const char* schema, const AccessImage& image, bool writable,
                 const QString& fileName) {
    const qsizetype size = image.bytes.size();
    auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(sqlite3_uint64(size)));
    if (!copy)
        throw JetError(ErrorKind::Other,
                       QStringLiteral("%1: no memory to read the Access file").arg(fileName));
    std::memcpy(copy, image.bytes.constData(), size_t(size));
    const unsigned flags = SQLITE_DESERIALIZE_FREEONCLOSE |
                           (writable ? SQLITE_DESERIALIZE_RESIZEABLE : SQLITE_DESERIALIZE_READONLY);
    const int rc = sqlite3_deserialize(db, schema, copy, size, size, flags);
    if (rc != SQLITE_OK)
        throw JetError(ErrorKind::Other, QStringLiteral("%1: the image of the Access file cannot "
                                                        "be opened: %2")
                                             .arg(fileName, QString::fromUtf8(sqlite3_errstr(rc))));
}

} // namespace

void writeAccessImage(const QString& accessPath, const QString& imagePath,
                      const QStringList& tables, bool allTables) {
    Connection::writeAccessImage(accessPath, imagePath, tables, allTables);
}

void Connection::writeAccessImage(const QString& accessPath, const QString& imagePath,
                                  const QStringList& tables, bool allTables) {
    AccessFile file(accessPath);
    try {
        writeImage(file, imagePath, tables, allTables);
    } catch (const JetError& e) {
        // The copy, not the Access file, is what could not be opened here.
        if (e.kind() == ErrorKind::CannotOpen)
            throw JetError(ErrorKind::Io, e.message(), e.french());
        throw;
    }
}

void Connection::writeImage(AccessFile& file, const QString& imagePath, const QStringList& tables,
                            bool allTables) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(imagePath).constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        const QString why = QString::fromUtf8(db ? sqlite3_errmsg(db) : "no memory");
        sqlite3_close_v2(db);
        throw JetError(ErrorKind::Io,
                       QStringLiteral("%1: the image cannot be created: %2").arg(imagePath, why));
    }
    std::shared_ptr<Connection> c(new Connection(db, imagePath));
    c->applyPolicies();
    // A private file read once: nothing to roll back, nothing to sync.
    c->run("PRAGMA journal_mode = OFF");
    c->run("PRAGMA synchronous = OFF");
    c->run("BEGIN");
    createCatalogue(*c, file.jetVersion() == 3 ? 32 : 0,
                    QStringLiteral(";LANGID=0x0409;CP=1252;COUNTRY=0"));
    const QString name = file.fileName();
    for (const TableDef& def : file.tables()) {
        exec(db, copyTableSql(def), name);
        const bool wanted =
            allTables || std::any_of(tables.begin(), tables.end(),
                                     [&](const QString& t) { return sameName(t, def.name); });
        if (wanted)
            copyRows(db, file, def);
        // Indexes after the rows: built once.
        for (const IndexDef& i : def.indexes) {
            QStringList cols;
            for (const IndexField& f : i.fields)
                cols << quoteIdentifier(f.name) +
                            (f.descending ? QStringLiteral(" DESC") : QString());
            exec(db,
                 QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                     .arg(quoteIdentifier(sqliteIndexName(def.name, i.name)),
                          quoteIdentifier(def.name), cols.join(QStringLiteral(", "))),
                 name);
        }
        writeCatalogue(*c, def);
    }
    c->run("COMMIT");
    c->close();
}

// The file behind an Access connection and which of its tables are read:
// depth -1 not read, 0 read, n > 0 read inside transaction level n (undone
// if that level is rolled back).
struct Connection::AccessSource {
    QList<TableDef> tables;
    QHash<QString, int> depth; // by table name folded
    bool loading = false;
};

std::shared_ptr<Connection> Connection::openAccess(const QString& given) {
    const QString path = text::resolvePath(given);
    // The tables described; the rows of those the kept image holds too.
    const std::shared_ptr<const AccessImage> image = accessImage(path, {});
    auto source = std::make_shared<AccessSource>();
    sqlite3* db = nullptr;
    // Linked files attached for queries open with the layer's file system.
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        shareVfsName()) != SQLITE_OK) {
        sqlite3_close_v2(db);
        throw JetError(ErrorKind::Other, QStringLiteral("%1: no memory to read the Access file")
                                             .arg(QFileInfo(path).fileName()));
    }
    std::shared_ptr<Connection> c(new Connection(db, path));
    c->applyPolicies();
    deserialize(db, "main", *image, true, c->fileName());
    source->tables = c->tableDefs();
    for (const TableDef& def : source->tables)
        source->depth.insert(def.name.toCaseFolded(), image->holdsRows(def.name) ? 0 : -1);
    c->run("PRAGMA query_only = 1");
    c->access_ = std::move(source);
    return c;
}

void Connection::loadAccessTables(const QString& sql) {
    AccessSource& a = *access_;
    if (a.loading)
        return;
    QList<TableDef> wanted;
    QStringList names;
    for (const TableDef& def : a.tables)
        if (a.depth.value(def.name.toCaseFolded(), 0) < 0 &&
            sql.contains(def.name, Qt::CaseInsensitive)) {
            wanted << def;
            names << def.name;
        }
    if (wanted.isEmpty())
        return;
    a.loading = true;
    struct Done {
        Connection* c;
        ~Done() {
            sqlite3_exec(c->db_, "PRAGMA query_only = 1", nullptr, nullptr, nullptr);
            c->access_->loading = false;
        }
    } done{this};
    const std::shared_ptr<const AccessImage> image = accessImage(path_, names);
    // The image is read on a connection of its own: a database cannot be
    // attached inside the caller's transaction.
    sqlite3* from = nullptr;
    if (sqlite3_open_v2(":memory:", &from, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        sqlite3_close_v2(from);
        throw JetError(ErrorKind::Other,
                       QStringLiteral("%1: no memory to read the Access file").arg(fileName_));
    }
    struct Close {
        sqlite3* db;
        ~Close() { sqlite3_close_v2(db); }
    } closeFrom{from};
    registerTextFunctions(from);
    deserialize(from, "main", *image, false, fileName_);
    exec(db_, QStringLiteral("PRAGMA query_only = 0"), fileName_);
    // Inside the caller's transaction when one is open (the rows then go
    // with it when it is rolled back); in a transaction of their own else.
    const bool own = depth_ == 0;
    if (own)
        exec(db_, QStringLiteral("BEGIN"), fileName_);
    try {
        for (const TableDef& def : wanted) {
            Finalize select{prepare(
                from, QStringLiteral("SELECT * FROM ") + quoteIdentifier(def.name), fileName_)};
            Finalize insert{prepare(db_, insertSql(def), fileName_)};
            const int columns = sqlite3_column_count(select.s);
            int rc;
            while ((rc = sqlite3_step(select.s)) == SQLITE_ROW) {
                for (int i = 0; i < columns; ++i)
                    sqlite3_bind_value(insert.s, i + 1, sqlite3_column_value(select.s, i));
                rc = sqlite3_step(insert.s);
                sqlite3_reset(insert.s);
                if (rc != SQLITE_DONE)
                    break;
            }
            if (rc != SQLITE_DONE)
                throw JetError(ErrorKind::Other, QStringLiteral("%1: table %2 cannot be copied: %3")
                                                     .arg(fileName_, def.name,
                                                          QString::fromUtf8(sqlite3_errmsg(db_))));
            a.depth.insert(def.name.toCaseFolded(), depth_);
        }
    } catch (...) {
        if (own) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            for (const TableDef& def : wanted)
                a.depth.insert(def.name.toCaseFolded(), -1);
        }
        throw;
    }
    if (own)
        exec(db_, QStringLiteral("COMMIT"), fileName_);
}

void Connection::accessTransactionEnded(int depth, bool committed) {
    if (!access_)
        return;
    for (auto it = access_->depth.begin(); it != access_->depth.end(); ++it)
        if (it.value() >= depth)
            it.value() = committed ? depth - 1 : -1;
}

QString Connection::readOnlyText(const QString& path) const {
    return QStringLiteral("%1: an Access (Jet) file is read-only here: nothing was written (%2)")
        .arg(QFileInfo(path).fileName(), path);
}

void Connection::refuseAccessWrite(const QString& path) const {
    throw JetError(ErrorKind::NotUpdatable, readOnlyText(path),
                   QStringLiteral("%1 est un fichier Access d'un autre logiciel, en lecture "
                                  "seule ici : rien n'a été écrit.")
                       .arg(QFileInfo(path).fileName()));
}

void Connection::attach(const QString& alias, const QString& given, const QStringList& tables) {
    attachFile(alias, given, tables, false);
}

void Connection::attachFile(const QString& alias, const QString& given, const QStringList& tables,
                            bool allTables) {
    const QString path = checkedAttachPath(given);
    const bool access = AccessFile::isAccessFile(path);
    // Read before anything is attached: a damaged file changes nothing here.
    const std::shared_ptr<const AccessImage> image =
        access ? accessImage(path, tables, allTables) : nullptr;
    sqlite3_stmt* a =
        acquire(QStringLiteral("ATTACH DATABASE ?1 AS ") + quoteIdentifier(alias), false);
    bindValue(a, 1, access ? QStringLiteral(":memory:") : path);
    const int rc = step(a, true);
    release(QString(), a, false);
    if (rc != SQLITE_DONE)
        fail(rc);
    attachedPaths_.insert(alias, path);
    if (!access)
        return;
    accessAliases_ << alias;
    try {
        deserialize(db_, alias.toUtf8().constData(), *image, false, QFileInfo(path).fileName());
    } catch (...) {
        detach(alias);
        throw;
    }
}

void Connection::detach(const QString& alias) {
    const QByteArray d = "DETACH DATABASE " + quoteIdentifier(alias).toUtf8();
    if (db_)
        sqlite3_exec(db_, d.constData(), nullptr, nullptr, nullptr);
    accessAliases_.removeAll(alias);
    attachedPaths_.remove(alias);
}

void Connection::attachPersistent(const QString& name, const QString& given) {
    attachFile(name, given, {}, true);
    persistent_ << name;
}

void Connection::detachPersistent(const QString& name) {
    for (const QString& n : persistent_) {
        if (n.compare(name, Qt::CaseInsensitive) == 0) {
            detach(n);
            persistent_.removeAll(n);
            return;
        }
    }
}

QString Connection::linkedPath(const QString& named, const LinkedFiles& linked) const {
    if (linked.isEmpty())
        return named;
    const auto it = linked.constFind(named);
    if (it == linked.constEnd())
        fail(
            ErrorKind::Syntax,
            QStringLiteral("the query names a linked database (%1) that was not given").arg(named));
    return *it;
}

bool Connection::attachedAccess(const QString& alias) const {
    return accessAliases_.contains(alias);
}

} // namespace cadrelle::jet::detail
