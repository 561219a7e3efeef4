#pragma once
// One SQLite connection with the policies of a shared data folder, the
// cache of prepared statements, the transaction levels, the catalogue and
// the translation of SQLite failures into JetError texts. Internal to the
// layer: callers use Database, Recordset and Statement.

#include "platform/jet/JetError.h"
#include "platform/jet/JetSql.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/TableDef.h"

#include <QCache>
#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_context;
struct sqlite3_value;

namespace cadrelle::jet::detail {

class AccessFile;

// A reader with rows left to read (a half-read query holds a read lock).
class PendingReader {
  public:
    virtual ~PendingReader() = default;
    virtual void finishPending() noexcept = 0;
};

class Connection {
  public:
    // Opens an existing file (see Database::open for the failures). A
    // genuine Access file is opened through openAccess.
    static std::shared_ptr<Connection> openExisting(const QString& path, bool readOnly);
    // A genuine Access (Jet) file, read-only: an in-memory database that
    // holds its tables (described at once, each table's rows read from the
    // file the first time a statement names it), read by the child program
    // of AccessReader.h. Every write is refused with readOnlyText(); the
    // file itself is only ever read.
    static std::shared_ptr<Connection> openAccess(const QString& path);
    // The child program's work: the image of an Access file (the layer's
    // catalogue, every user table and its indexes, the rows of tables or of
    // all) written to imagePath. See AccessReader.h.
    static void writeAccessImage(const QString& accessPath, const QString& imagePath,
                                 const QStringList& tables, bool allTables);
    // Creates a new file (AlreadyExists when one is there) with its
    // catalogue; claimed: the caller has made the empty file already;
    // shownName: the file name its texts give (a file built under a
    // temporary name speaks of the name it will take).
    static std::shared_ptr<Connection> createNew(const QString& path, int formatVersion,
                                                 const QString& locale, bool claimed = false,
                                                 const QString& shownName = {});
    // What went wrong writing the file name at path, in French, from the
    // system's error number (folder missing, no right, read-only, full).
    static QString frenchFileProblem(int systemError, const QString& name, const QString& path);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* handle() const; // throws InvalidOperation once closed
    bool isOpen() const { return db_ != nullptr; }
    void close();
    const QString& path() const { return path_; }
    const QString& fileName() const { return fileName_; }

    // A prepared statement for sql, from the cache when one is free. Give
    // it back with release() (reset and unbound there). Statements that
    // must not outlive the call (ATTACH-dependent) use cache = false.
    sqlite3_stmt* acquire(const QString& sql, bool cache = true);
    void release(const QString& sql, sqlite3_stmt* stmt, bool cache = true);

    // One step with the busy policy: a BUSY answer outside a transaction
    // is retried from the start as long as no row was returned and the
    // call's busy time-out has not run out.
    int step(sqlite3_stmt* stmt, bool firstStep);

    // The busy time-out of one call of the layer: every wait for another
    // workstation's lock inside one call (its BUSY retries included) shares
    // one deadline, set at the first wait. Scopes nest: the outermost one
    // is the call. With noWait, nothing inside waits: a lock held by
    // another workstation fails at once (BUSY).
    class BusyScope {
      public:
        explicit BusyScope(Connection& c, bool noWait = false);
        ~BusyScope();
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;

      private:
        Connection& c_;
        bool savedNoWait_;
    };
    // Whether the current call may wait for a lock again (starts its
    // deadline at the first wait).
    bool mayWait();
    // What a BusyScope does, for scopes kept elsewhere (BusyBudget):
    // enterCall gives the no-wait state to hand back to leaveCall.
    bool enterCall(bool noWait);
    void leaveCall(bool savedNoWait);

    // Runs a statement that returns no rows (text with no parameters).
    void run(const char* sql);

    // Transactions: level 1 is BEGIN IMMEDIATE / BEGIN (read), deeper
    // levels are savepoints.
    // A COMMIT that fails undoes the transaction itself and throws its own
    // reason; the caller's rollback that usually follows is then no error
    // (nothing is left to undo) and keeps that reason in place.
    void begin(bool write);
    void commit();
    void rollback();
    int depth() const { return depth_; }

    // Runs f as one write: in its own BEGIN IMMEDIATE transaction when none
    // is open, rolled back when f throws. One busy time-out for the whole.
    template <class F> void write(F&& f) {
        BusyScope scope(*this);
        if (depth_ > 0) {
            f();
            return;
        }
        begin(true);
        try {
            f();
        } catch (...) {
            rollback();
            throw;
        }
        commit();
    }

    // An error raised inside an SQL function of the layer (the conversion
    // of a written value), kept until the failing step is reported.
    void setFunctionError(const JetError& error);
    std::optional<JetError> takeFunctionError();

    // The translation of a Jet text (Bind mode, or Keep for prepared
    // statements), kept for the texts run most recently: a calendar repaint
    // or re-read runs the same texts again. Throws JetError (Syntax) with
    // the file's name.
    Translation translate(const QString& jetSql, LiteralMode mode = LiteralMode::Bind);

    // Readers with rows left are finished, all together, as soon as the
    // event loop runs again (one posted call per connection, not one per
    // recordset). A reader leaves the list when its rows are all read.
    void addPending(PendingReader* reader);
    void removePending(PendingReader* reader);

    // What a query's result columns are, kept per SQL text so that a query
    // run again does not look them up again. Cleared when tables change.
    struct ColumnLayout {
        QStringList names;
        QList<FieldType> types;
        QList<bool> typed;
        QList<int> origin; // field of the written table, -1 for none
        QList<int> map;    // result column of each visible column
        int rowidColumn = -1;
    };
    const ColumnLayout* columnLayout(const QString& sql) const;
    void keepColumnLayout(const QString& sql, const ColumnLayout& layout);

    // The text of a translated query with bounds in the text collation put
    // around its LIKE sites (Translation::likeSites) whose column is a text
    // column in that collation and whose pattern has a fixed beginning
    // (likePrefixBounds); the bounds' values are appended to params. The
    // rows are the same; an index of the column serves the beginning. The
    // files the query names must be attached. A genuine Access file opened
    // as this connection's file gets no bounds (its tables have no index);
    // the copy of one attached for a query gets bounds that hold texts of
    // any length (its copy's sizes are not enforced).
    QString withLikeBounds(const Translation& tr, QVariantList* params);
    // See Database::ensureSearchIndex.
    bool ensureSearchIndex(const QString& table, const QString& field);

    // The catalogue. tableDef() is case-insensitive and throws NoSuchTable.
    const TableDef& tableDef(const QString& name);
    const TableDef* findTableDef(const QString& name);
    QList<TableDef> tableDefs();
    void createTable(const TableDef& def);
    int formatVersion();
    QString locale();

    // A JetError for a failed SQLite call: the file's name, the table and
    // field or index concerned and the rule, in plain words (and in French
    // for the user). error() also hands over an error of the layer's own
    // SQL functions that caused the failure.
    [[noreturn]] void fail(int rc, const QString& context = {}) const;
    [[noreturn]] void fail(ErrorKind kind, const QString& text) const;
    JetError error(int rc, const char* sqliteMessage) const;

    // The path of an attached base, checked: it must name an existing
    // database file of this program or a genuine Access file (never
    // created by the attach).
    QString checkedAttachPath(const QString& path) const;

    // Attaches the file at path (checked as above; its name bound, never
    // spliced into SQL text) under alias for one statement. An Access file
    // becomes an in-memory image holding the rows of the tables named (read
    // before anything is attached). detach() undoes it; failures of the
    // detach are ignored.
    void attach(const QString& alias, const QString& path, const QStringList& tables);
    // The file that a query's [;Database=named] stands for: named itself
    // when no list is given, else its entry in the list (Syntax error when
    // it has none).
    QString linkedPath(const QString& named, const LinkedFiles& linked) const;
    void detach(const QString& alias);
    // Whether an attached alias holds an Access file's copy.
    bool attachedAccess(const QString& alias) const;
    // Attaches the file named for a query's alias, or finds it attached by
    // an earlier query: a database file of this program stays attached
    // between queries while the path names the same file (a file replaced
    // or removed is attached again, or its failure told), outside any
    // transaction. True when the attachment stays after the query; false
    // when the caller detaches it then (a genuine Access file's copy is read
    // anew for every query; inside a transaction nothing stays).
    bool attachForQuery(const QString& alias, const QString& path, const QStringList& tables);
    // Detaches what attachForQuery kept (done before every transaction, so
    // that a transaction never takes a linked file's lock it was not asked
    // to; and on close).
    void dropQueryAttachments();
    // The files kept attached under these aliases, as a text that changes
    // when another file stands behind one of them (empty when one is not
    // kept).
    QString queryAttachmentFiles(const QStringList& aliases) const;
    // Attachments that stay until detached (Database::attach): every table
    // of an Access file is copied.
    void attachPersistent(const QString& name, const QString& path);
    void detachPersistent(const QString& name);
    QStringList attachedNames() const { return persistent_; }

    // A genuine Access file opened read-only (openAccess).
    bool isAccessFile() const { return access_ != nullptr; }
    // "name: an Access (Jet) file is read-only here: nothing was written
    // (path)", for any write refused on one.
    QString readOnlyText(const QString& path) const;
    QString readOnlyText() const { return readOnlyText(path_); }
    // Throws that refusal (NotUpdatable), with its French sentence.
    [[noreturn]] void refuseAccessWrite(const QString& path) const;
    [[noreturn]] void refuseAccessWrite() const { refuseAccessWrite(path_); }

  private:
    Connection(sqlite3* db, const QString& path);
    void applyPolicies();
    void installBusyWait();
    static int onBusy(void* arg, int count);
    static void storeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv);
    void loadCatalogue() const;
    QString databaseValue(const QString& key);

    // writeAccessImage's copy, once the Access file is open.
    static void writeImage(AccessFile& file, const QString& imagePath, const QStringList& tables,
                           bool allTables);
    // Reads the tables of the Access file that sql names and that are not
    // read yet (openAccess).
    void loadAccessTables(const QString& sql);
    // attach(), or with the rows of every table of an Access file.
    void attachFile(const QString& alias, const QString& path, const QStringList& tables,
                    bool allTables);
    // A transaction level `depth` ended: tables read inside it count as read
    // at the level below when it was committed, as not read when it was
    // rolled back (their rows went with it).
    void accessTransactionEnded(int depth, bool committed);

    struct AccessSource;
    std::shared_ptr<AccessSource> access_;
    QStringList accessAliases_; // attached aliases holding an Access copy
    QHash<QString, QString> attachedPaths_; // the file behind each attached alias
    QStringList persistent_;    // names attached until detached
    struct KeptAttachment {
        QString alias, given, path;
        quint64 device = 0, inode = 0;
        QString files; // alias and file, for queryAttachmentFiles
    };
    QList<KeptAttachment> kept_; // attachForQuery

    sqlite3* db_ = nullptr;
    QString path_;
    QString fileName_;
    int depth_ = 0;
    bool undoneByCommit_ = false; // a failed COMMIT undid the transaction
    int calls_ = 0;               // nesting of BusyScope
    bool noWait_ = false;
    bool deadlineSet_ = false;
    QDeadlineTimer deadline_;
    mutable std::optional<JetError> functionError_;

    struct FreeStatements {
        QList<sqlite3_stmt*> list;
        ~FreeStatements();
    };
    QCache<QString, FreeStatements> cache_{64};

    QHash<QString, ColumnLayout> layouts_;
    QCache<QString, Translation> translations_{512};
    // withLikeBounds's texts and bounds, by query, patterns and linked files.
    struct Bounded {
        QString sql;
        QVariantList bounds;
    };
    QCache<QString, Bounded> bounded_{128};
    QCache<QString, Translation> keptTranslations_{128}; // LiteralMode::Keep
    std::unique_ptr<QObject> hub_;
    QList<PendingReader*> pending_;
    bool finishPosted_ = false;
    // Read again when needed; also while describing a failure, hence mutable.
    mutable bool catalogueLoaded_ = false;
    mutable bool loadingCatalogue_ = false;
    mutable QList<TableDef> tables_;
};

} // namespace cadrelle::jet::detail
