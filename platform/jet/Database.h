#pragma once
// A database file of the program: what the original did with DAO/ADO on
// Jet, on an SQLite file. Config.mdb, Patients.mdb and Events.mdb keep their
// names but are SQLite databases.
//
// Every connection follows one policy, because several workstations share
// the data folder: rollback journal (never WAL, which does not work across
// machines), synchronous=FULL, a 5-second busy time-out, writes inside
// BEGIN IMMEDIATE transactions, and a BUSY answer at COMMIT retried. The
// text collation (case ignored, accents significant: "RÉSERVATION" =
// "Réservation" != "Reservation") and Jet's LIKE are registered on every
// connection.
//
// One call of the layer (an open, an execute, a step, an update, a commit)
// waits for another workstation's lock at most the busy time-out in all,
// its retries included, then fails with Busy; BusyBudget groups several
// calls under one time-out, or makes them never wait (painting).
//
// How the files are made is this layer's choice (the original wrote Jet
// files): each file carries a catalogue of the Jet types, sizes, flags and
// per-table index names, so the layout the program relies on reads back
// exactly. Texts of outside origin never become SQL: Jet literals are bound
// as parameters, one statement is run at a time, and another file named in
// a query ([;Database=path]) is attached with its path bound and must
// already be a database of this program or a genuine Access file.
//
// A Database is a shared handle: copies refer to the same connection, and
// recordsets and statements keep it alive. Not thread-safe: one thread
// uses one connection.

#include "platform/jet/JetError.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Statement.h"
#include "platform/jet/TableDef.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace cadrelle::jet {

namespace detail {
class Connection;
}

// Format versions a creator may ask for; recorded in the catalogue only.
namespace FormatVersion {
constexpr int Default = 0;    // the engine's own (the 4.0 format)
constexpr int Version30 = 32; // dbVersion30
} // namespace FormatVersion

struct CreateOptions {
    int formatVersion = FormatVersion::Default;
    QString locale = QStringLiteral(";LANGID=0x0409;CP=1252;COUNTRY=0");
};

enum class OpenMode { ReadWrite, ReadOnly };

class BusyBudget;

class Database {
  public:
    Database(); // not open

    // Opens an existing database file, shared; the name is matched without
    // regard to case ("patients.mdb" opens as "Patients.mdb"), and path()
    // then gives the name as it is on disk. Throws JetError naming the
    // file when it is missing (CannotOpen, never created), not a database
    // of this program (NotADatabase), unreadable (CannotOpen) or held by
    // another workstation past every retry (Busy); the file is then left
    // unchanged.
    //
    // A genuine Access (Jet 3 or Jet 4) file made by another product opens
    // too, read-only whatever the mode: its tables, read through libmdb,
    // answer the same queries with the same collation and LIKE; dates come
    // from the file's raw values and Null stays distinct from "". Every
    // write (Execute, AddNew/Edit/Delete, a writing statement, a write
    // transaction) is refused with NotUpdatable, naming the file; the file
    // is never written.
    static Database open(const QString& path, OpenMode mode = OpenMode::ReadWrite);

    // Creates a new, empty database at path with its catalogue. Throws
    // AlreadyExists when a file is there. Not atomic: a second process may
    // see the file half-built; prefer createDatabaseAtomically.
    static Database create(const QString& path, const CreateOptions& options = {});

    bool isOpen() const;
    // A genuine Access file, opened read-only (see open()).
    bool isAccessFile() const;
    QString path() const;     // the file's path
    QString fileName() const; // its last part, used in error texts
    // Closes the connection; later use of this handle, its copies and its
    // recordsets throws InvalidOperation. Closing twice does nothing.
    void close();

    int formatVersion() const; // as asked at creation
    QString locale() const;    // as asked at creation

    // Adds a table with its fields and indexes (the original's
    // TableDefs.Append). Throws AlreadyExists, or InvalidOperation for a
    // definition that cannot stand (no field, duplicate names, an index on
    // an unknown field, a text size outside 1..255).
    void createTable(const TableDef& def);

    // The tables of the file with fields in ordinal order and indexes in
    // creation order, read from the catalogue; the catalogue's own tables
    // are not listed.
    QList<TableDef> tableDefs() const;
    std::optional<TableDef> tableDef(const QString& name) const; // case ignored

    // Runs one Jet SQL statement (DELETE, INSERT, UPDATE, SELECT...) and
    // returns the number of rows changed. A write runs in its own
    // BEGIN IMMEDIATE transaction unless a transaction is open.
    qint64 execute(const QString& jetSql);

    // A recordset on a table name or a Jet SQL SELECT. Table requires a
    // table name (Index/Seek); Dynaset is updatable when it reads one
    // table; Snapshot and ForwardOnly are read-only. A query's rows are
    // read as far as the caller looks; the rest is read as soon as the
    // event loop runs again (or before a write, a count, moveLast), because
    // a query left half-read holds a read lock that stops the other
    // workstations' writes. Code without an event loop closes its
    // recordsets promptly. Linked bases ([;Database=path].T) are read at
    // once. A linked database of this program then stays attached for the
    // next query while its path names the same file (a search over linked
    // bases does not read their schemas again each time); it is detached
    // before any transaction of this connection, so a write here never
    // takes the linked file's lock, and a file replaced or removed since is
    // attached anew (or its failure told). A genuine Access file is read
    // anew by every query.
    Recordset openRecordset(const QString& source, RecordsetType type = RecordsetType::Dynaset);
    // The same with the files of the query's [;Database=name] parts given
    // apart (see LinkedFiles): a name missing from the list is a Syntax
    // error, and no path is ever read from the text. A linked file may be a
    // database of this program or a genuine Access file (read-only).
    Recordset openRecordset(const QString& source, RecordsetType type,
                            const LinkedFiles& linked);

    // The fast path: a prepared statement with "?" parameters. The text may
    // use Jet's bracketed names, #dates#, True/False and a trailing ";";
    // its literals stay in the text. Same collation and policies.
    Statement prepare(const QString& sql);

    // Attaches another database file under a name, for the statements that
    // follow, until detach(): their text names its tables [name].[Table]
    // (readable, and written by Execute). Statements on it take part in
    // this connection's transactions, so one transaction changes both files
    // or neither (a write transaction holds both). The path is bound, never
    // put in SQL text; the file must exist (it is never created) and be a
    // database of this program, or a genuine Access file (read-only). Not
    // inside a transaction (InvalidOperation); a name in use throws
    // AlreadyExists.
    void attach(const QString& name, const QString& path);
    // Detaches it; a name not attached is ignored. Not inside a transaction.
    void detach(const QString& name);

    // Transactions, nestable (inner levels are savepoints). beginTrans
    // starts a write transaction (BEGIN IMMEDIATE); beginReadTrans a read
    // transaction that sees one state of the file. commitTrans retries a
    // BUSY answer within the busy time-out; when it fails, the transaction
    // is undone and its reason thrown, and the rollback that usually
    // follows does nothing. rollback undoes the innermost level.
    void beginTrans();
    void beginReadTrans();
    void commitTrans();
    void rollback();
    int transactionDepth() const;

    // Makes sure that a storage index serves the prefix searches of a text
    // field (a LIKE pattern's fixed beginning, see likePrefixBounds): an
    // index whose first column is the field, in the text collation, holding
    // every row. When the table has none, one is made; it is not one of the
    // table's declared indexes (tableDefs() does not show it), and no
    // column is added: the rows keep the layout every build reads and
    // writes. A row written by an older build, which knows nothing of this
    // index, is in it all the same: the file's own engine keeps all of a
    // table's indexes on every write, in the collation every build
    // registers on its connections. A base an older build made has no such
    // index until a search opens it (see EnsurePatientSearchIndexes); its
    // searches then read the whole table and find the same rows. It is made
    // without waiting for another workstation's write. True when such an
    // index is there; false when the file cannot take one now (read-only,
    // busy, a genuine Access file, no such text field), and searches then
    // work without it.
    bool ensureSearchIndex(const QString& table, const QString& field);

    // A number that changes when another connection has committed a change
    // to the file since the last call (PRAGMA data_version): a refresh may
    // skip its re-read while it stays the same.
    qint64 dataVersion() const;
    // The number of rows this connection has inserted, changed or deleted
    // since it opened (rolled-back changes included): with dataVersion(),
    // what a copy of the file's contents kept in memory compares to know
    // that it still holds. Reads nothing from the file.
    qint64 changesMade() const;
    // A number that changes whenever the file's schema changes, from any
    // connection (PRAGMA schema_version): a connection kept open between
    // uses compares it to know that what it learnt of the tables still holds.
    qint64 schemaVersion() const;

    // For the layer's own classes.
    std::shared_ptr<detail::Connection> connection() const { return conn_; }

  private:
    friend class BusyBudget;
    friend bool createDatabaseAtomically(const QString&, const CreateOptions&,
                                         const std::function<void(Database&)>&);
    explicit Database(std::shared_ptr<detail::Connection> conn);
    std::shared_ptr<detail::Connection> conn_;
};

// One busy time-out for several calls: while it lives, every wait of the
// database for another workstation's lock shares one deadline (the busy
// time-out, 5 seconds, counted from the first wait), so a group of calls
// that must not freeze the window waits that long at most in all. Without
// it, each call of the layer (a step, an execute, an update) is one such
// group. With Wait::Never nothing waits: a file locked by another
// workstation fails at once with Busy (for painting, which never waits).
// Budgets nest; the outermost one sets the deadline.
class BusyBudget {
  public:
    enum class Wait { UpToTimeOut, Never };
    explicit BusyBudget(const Database& db, Wait wait = Wait::UpToTimeOut);
    ~BusyBudget();
    BusyBudget(const BusyBudget&) = delete;
    BusyBudget& operator=(const BusyBudget&) = delete;

  private:
    detail::Connection* conn_ = nullptr; // the database outlives the budget
    bool savedNoWait_ = false;
};

// Creates the database at path only when no file of that name exists,
// without ever showing a half-built file: the database is built by `build`
// in a temporary file of the same folder, closed, synced, then moved into
// place without replacing anything (no hard link needed, so FAT and exFAT
// disks and shares without links work). Returns true when this call
// created the file, false when it was already there (or another process
// created it first; the temporary file is then removed). When `build`
// throws, nothing is left behind and the error goes to the caller, its
// texts naming the final file, never the temporary one. A file whose name
// differs only in letter case counts as existing. Litter of creations that
// died in the folder is removed first (removeCreationLitter).
bool createDatabaseAtomically(const QString& path, const CreateOptions& options,
                              const std::function<void(Database&)>& build);

// Removes from folder what database creations that died (killed, power
// cut) left there: their temporary files and journals, and a claimed name
// that was never filled. Files of a creation that is still running, on
// this or another workstation, are left alone. Returns the names removed.
// Start-up calls it for the data and patient folders.
QStringList removeCreationLitter(const QString& folder);

// A base that one save may span together with the bases this process
// opens (a linked patient base beside the agenda's): its folder is searched,
// as an opened base's is, for what a save killed on a workstation that
// reaches the share by another path left behind, so that the agenda base
// can be made whole before the linked base is first opened. Reads nothing.
void noteRelatedDatabase(const QString& path);

// Removes from the temporary folder the private folders in which readers
// of genuine Access files wrote their copies of a base, when neither the
// program that started the reader nor the reader runs any more (a killed
// program leaves them). Only real folders of this account, never through a
// link; the folders of readers that run are left alone. Returns the names
// removed. Start-up calls it; every read of an Access file does too.
QStringList removeLeftAccessCopies();

namespace detail {
// Waits (within the busy time-out) while path is the name another
// workstation is putting a new database in place under; true once it holds
// one.
bool waitForCreation(const QString& path);
} // namespace detail

} // namespace cadrelle::jet
