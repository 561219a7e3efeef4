// Genuine Access files behind the layer's API (Connection members): an
// in-memory SQLite database holds a copy of the file's tables, with the
// same collation and LIKE as every other connection, and refuses every
// write. Attached files ([;Database=path] in a query) are copied the same
// way under their alias.

#include "platform/jet/AccessFile.h"
#include "platform/jet/Catalogue.h"
#include "platform/jet/Connection.h"
#include "platform/jet/SchemaSql.h"
#include "platform/jet/Values.h"
#include "platform/text/Files.h"

#include <sqlite3.h>

#include <QFileInfo>
#include <QHash>

namespace cadrelle::jet::detail {

namespace {

// CREATE TABLE of a copy: the declared types (which give the values their
// Jet type when read back) and the text collation, but none of the rules
// of a table of ours: the rows are the file's, taken as they are.
QString copyTableSql(const QString& schema, const TableDef& def) {
    QStringList columns;
    for (const FieldDef& f : def.fields) {
        QString col = quoteIdentifier(f.name) + QLatin1Char(' ') + declaredType(f);
        if (f.type == FieldType::Text || f.type == FieldType::Memo)
            col += QStringLiteral(" COLLATE ") + QLatin1String(kCollation);
        columns << col;
    }
    return QStringLiteral("CREATE TABLE %1%2 (%3)")
        .arg(schema.isEmpty() ? QString() : quoteIdentifier(schema) + QLatin1Char('.'),
             quoteIdentifier(def.name), columns.join(QStringLiteral(", ")));
}

void exec(sqlite3* db, const QString& sql, const QString& fileName) {
    char* msg = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &msg);
    const QString why = QString::fromUtf8(msg ? msg : sqlite3_errstr(rc));
    sqlite3_free(msg);
    if (rc != SQLITE_OK)
        throw JetError(ErrorKind::Other, QStringLiteral("%1: %2").arg(fileName, why));
}

// Copies every row of one table of the file into schema.table.
void copyRows(sqlite3* db, AccessFile& file, const QString& schema, const TableDef& def) {
    QStringList marks;
    for (int i = 1; i <= def.fields.size(); ++i)
        marks << QStringLiteral("?%1").arg(i);
    const QByteArray sql = QStringLiteral("INSERT INTO %1.%2 VALUES (%3)")
                               .arg(quoteIdentifier(schema), quoteIdentifier(def.name),
                                    marks.join(QStringLiteral(", ")))
                               .toUtf8();
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &s, nullptr) != SQLITE_OK)
        throw JetError(ErrorKind::Other,
                       QStringLiteral("%1: table %2 cannot be copied: %3")
                           .arg(file.fileName(), def.name, QString::fromUtf8(sqlite3_errmsg(db))));
    struct Finalize {
        sqlite3_stmt* s;
        ~Finalize() { sqlite3_finalize(s); }
    } finalize{s};
    file.readRows(def.name, [&](const QVariantList& values) {
        for (int i = 0; i < values.size(); ++i)
            bindValue(s, i + 1, values[i]);
        const int rc = sqlite3_step(s);
        sqlite3_reset(s);
        if (rc != SQLITE_DONE)
            throw JetError(ErrorKind::Other, QStringLiteral("%1: table %2 cannot be copied: %3")
                                                 .arg(file.fileName(), def.name,
                                                      QString::fromUtf8(sqlite3_errmsg(db))));
    });
}

} // namespace

// The file behind an Access connection and which of its tables are read:
// depth -1 not read, 0 read, n > 0 read inside transaction level n (undone
// if that level is rolled back).
struct Connection::AccessSource {
    std::unique_ptr<AccessFile> file;
    QHash<QString, int> depth; // by table name folded
    bool loading = false;
};

std::shared_ptr<Connection> Connection::openAccess(const QString& given) {
    const QString path = text::resolvePath(given);
    auto source = std::make_shared<AccessSource>();
    source->file = std::make_unique<AccessFile>(path);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        sqlite3_close_v2(db);
        throw JetError(ErrorKind::Other, QStringLiteral("%1: no memory to read the Access file")
                                             .arg(QFileInfo(path).fileName()));
    }
    std::shared_ptr<Connection> c(new Connection(db, path));
    c->applyPolicies();
    c->run("BEGIN");
    createCatalogue(*c, source->file->jetVersion() == 3 ? 32 : 0,
                    QStringLiteral(";LANGID=0x0409;CP=1252;COUNTRY=0"));
    for (const TableDef& def : source->file->tables()) {
        exec(db, copyTableSql(QString(), def), c->fileName());
        for (const IndexDef& i : def.indexes) {
            QStringList cols;
            for (const IndexField& f : i.fields)
                cols << quoteIdentifier(f.name) +
                            (f.descending ? QStringLiteral(" DESC") : QString());
            exec(db,
                 QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                     .arg(quoteIdentifier(sqliteIndexName(def.name, i.name)),
                          quoteIdentifier(def.name), cols.join(QStringLiteral(", "))),
                 c->fileName());
        }
        writeCatalogue(*c, def);
        source->depth.insert(def.name.toCaseFolded(), -1);
    }
    c->run("COMMIT");
    c->run("PRAGMA query_only = 1");
    c->access_ = std::move(source);
    return c;
}

void Connection::loadAccessTables(const QString& sql) {
    AccessSource& a = *access_;
    if (a.loading)
        return;
    QList<const TableDef*> wanted;
    for (const TableDef& def : a.file->tables())
        if (a.depth.value(def.name.toCaseFolded()) < 0 &&
            sql.contains(def.name, Qt::CaseInsensitive))
            wanted << &def;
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
    exec(db_, QStringLiteral("PRAGMA query_only = 0"), fileName_);
    // Inside the caller's transaction when one is open (the rows then go
    // with it when it is rolled back); in a transaction of their own else.
    const bool own = depth_ == 0;
    if (own)
        exec(db_, QStringLiteral("BEGIN"), fileName_);
    try {
        for (const TableDef* def : wanted) {
            copyRows(db_, *a.file, QStringLiteral("main"), *def);
            a.depth.insert(def->name.toCaseFolded(), depth_);
        }
    } catch (...) {
        if (own) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            for (const TableDef* def : wanted)
                a.depth.insert(def->name.toCaseFolded(), -1);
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
    const QString path = checkedAttachPath(given);
    const bool access = AccessFile::isAccessFile(path);
    auto attachAs = [&](const QString& file) {
        sqlite3_stmt* a =
            acquire(QStringLiteral("ATTACH DATABASE ?1 AS ") + quoteIdentifier(alias), false);
        bindValue(a, 1, file);
        const int rc = step(a, true);
        release(QString(), a, false);
        if (rc != SQLITE_DONE)
            fail(rc);
    };
    if (!access) {
        attachAs(path);
        return;
    }
    AccessFile file(path);
    attachAs(QStringLiteral(":memory:"));
    accessAliases_ << alias;
    const bool readOnly = access_ != nullptr;
    try {
        if (readOnly)
            exec(db_, QStringLiteral("PRAGMA query_only = 0"), fileName_);
        exec(db_, QStringLiteral("BEGIN"), fileName_);
        for (const QString& name : tables) {
            const TableDef* def = file.table(name);
            if (!def)
                continue; // the statement then names a table that is not there
            exec(db_, copyTableSql(alias, *def), file.fileName());
            copyRows(db_, file, alias, *def);
        }
        exec(db_, QStringLiteral("COMMIT"), fileName_);
    } catch (...) {
        if (!sqlite3_get_autocommit(db_))
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        if (readOnly)
            sqlite3_exec(db_, "PRAGMA query_only = 1", nullptr, nullptr, nullptr);
        detach(alias);
        throw;
    }
    if (readOnly)
        exec(db_, QStringLiteral("PRAGMA query_only = 1"), fileName_);
}

void Connection::detach(const QString& alias) {
    const QByteArray d = "DETACH DATABASE " + quoteIdentifier(alias).toUtf8();
    if (db_)
        sqlite3_exec(db_, d.constData(), nullptr, nullptr, nullptr);
    accessAliases_.removeAll(alias);
}

void Connection::attachPersistent(const QString& name, const QString& given) {
    QStringList tables;
    const QString path = checkedAttachPath(given);
    if (AccessFile::isAccessFile(path)) {
        const AccessFile file(path);
        for (const TableDef& t : file.tables())
            tables << t.name;
    }
    attach(name, path, tables);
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
