// A second "workstation" for the tests of the storage layer: a separate
// process that works on the same files as the test.
//
//   jet_worker create PATH DELAY_MS     create Config-like database atomically; the
//                                       build says "building" and waits DELAY_MS
//                                       inside a write transaction
//   jet_worker write PATH COUNT TAG     COUNT inserts, one transaction each
//   jet_worker hang PATH                write inside an open transaction, then wait
//   jet_worker lock PATH                hold the file locked (exclusive), then wait
//   jet_worker open-as-nobody PATH      open the file as an unprivileged user
//   jet_worker read-access PATH         read every row of every table of a genuine
//                                       Access file; says "rows N" (their number),
//                                       or "error KIND FRENCH" after a JetError
//   jet_worker open PATH                open the file for writing, read it, close it
//   jet_worker linked-saves PATH OTHER [pages]
//                                       saves over both files without end, as the
//                                       linked identity form saves: OTHER attached,
//                                       the counter of table Ini raised in both in
//                                       one transaction (with "pages", several pages
//                                       of each rewritten too); says "saving" first
//   jet_worker linked-save-killed PATH OTHER POINT
//                                       one such save, killed (SIGKILL) inside its
//                                       commit at POINT: other-write (the first write
//                                       of OTHER's pages: PATH written, OTHER not),
//                                       super-delete (just before the super-journal
//                                       goes: both written, nothing committed),
//                                       journal-delete (just after it went: committed,
//                                       both journals still there),
//                                       other-journal-delete (committed, OTHER's
//                                       journal alone left); none: not killed
//   jet_worker open-linked PATH OTHER   opens PATH, attaches OTHER, reads the counter
//                                       of both; says "opened A B"
//
// Prints one result line (a JetError adds a line "french TEXT"); exit code
// 0 on success, 1 after a JetError.

#include "platform/jet/Connection.h"
#include "platform/jet/Database.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <cstdio>
#include <cstring>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace cadrelle::jet;

namespace {

void say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

TableDef settingsTable() {
    TableDef t;
    t.name = "Ini";
    t.fields = {FieldDef::text("Section", 255), FieldDef::text("Item", 255),
                FieldDef::text("Valeur", 255)};
    t.indexes = {IndexDef{"idxPrimary", {{"Section"}, {"Item"}}, true, true, true, false, false}};
    return t;
}

// A file system that kills the process at one moment of a commit: the
// default SQLite file system, wrapped before the storage layer opens
// anything (the layer's own wraps it in turn).
struct KillPoint {
    sqlite3_vfs* base = nullptr;
    QByteArray point;   // see linked-save-killed above
    QByteArray other;   // OTHER
    QByteArray journal; // PATH's journal
    bool armed = false;
} killer;

QByteArray fileName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return QByteArray(slash ? slash + 1 : path);
}

// Whether two paths name one file (both bases may have the same name, in
// two folders).
bool sameFile(const char* a, const QByteArray& b) {
    struct stat sa, sb;
    return a && ::stat(a, &sa) == 0 && ::stat(b.constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

struct KillFile {
    sqlite3_file base;
    sqlite3_file* real;
    bool watched;
};

sqlite3_file* real(sqlite3_file* f) {
    return reinterpret_cast<KillFile*>(f)->real;
}

int killClose(sqlite3_file* f) {
    return real(f)->pMethods->xClose(real(f));
}
int killRead(sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
    return real(f)->pMethods->xRead(real(f), b, n, o);
}
int killWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
    if (killer.armed && reinterpret_cast<KillFile*>(f)->watched)
        ::raise(SIGKILL);
    return real(f)->pMethods->xWrite(real(f), b, n, o);
}
int killTruncate(sqlite3_file* f, sqlite3_int64 n) {
    return real(f)->pMethods->xTruncate(real(f), n);
}
int killSync(sqlite3_file* f, int flags) {
    return real(f)->pMethods->xSync(real(f), flags);
}
int killFileSize(sqlite3_file* f, sqlite3_int64* n) {
    return real(f)->pMethods->xFileSize(real(f), n);
}
int killLock(sqlite3_file* f, int l) {
    return real(f)->pMethods->xLock(real(f), l);
}
int killUnlock(sqlite3_file* f, int l) {
    return real(f)->pMethods->xUnlock(real(f), l);
}
int killCheckReserved(sqlite3_file* f, int* out) {
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
int killFileControl(sqlite3_file* f, int op, void* arg) {
    return real(f)->pMethods->xFileControl(real(f), op, arg);
}
int killSectorSize(sqlite3_file* f) {
    return real(f)->pMethods->xSectorSize(real(f));
}
int killDevice(sqlite3_file* f) {
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}

// Version 1: no shared memory (never WAL) and no memory mapping.
const sqlite3_io_methods killMethods = {1,
                                        killClose,
                                        killRead,
                                        killWrite,
                                        killTruncate,
                                        killSync,
                                        killFileSize,
                                        killLock,
                                        killUnlock,
                                        killCheckReserved,
                                        killFileControl,
                                        killSectorSize,
                                        killDevice,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr};

int killOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    auto* k = reinterpret_cast<KillFile*>(f);
    k->real = reinterpret_cast<sqlite3_file*>(k + 1);
    k->watched = name && (flags & SQLITE_OPEN_MAIN_DB) && killer.point == "other-write" &&
                 sameFile(name, killer.other);
    const int rc = killer.base->xOpen(killer.base, name, k->real, flags, outFlags);
    f->pMethods = k->real->pMethods ? &killMethods : nullptr;
    return rc;
}

int killDelete(sqlite3_vfs*, const char* name, int syncDir) {
    const QByteArray file = fileName(name);
    if (killer.armed && killer.point == "super-delete" && file.contains("-mj"))
        ::raise(SIGKILL);
    if (killer.armed && killer.point == "journal-delete" && sameFile(name, killer.journal))
        ::raise(SIGKILL);
    if (killer.armed && killer.point == "other-journal-delete" &&
        sameFile(name, killer.other + "-journal"))
        ::raise(SIGKILL);
    return killer.base->xDelete(killer.base, name, syncDir);
}

int killAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return killer.base->xAccess(killer.base, name, flags, out);
}

int killFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return killer.base->xFullPathname(killer.base, name, n, out);
}

int killRandomness(sqlite3_vfs*, int n, char* out) {
    return killer.base->xRandomness(killer.base, n, out);
}

int killSleep(sqlite3_vfs*, int us) {
    return killer.base->xSleep(killer.base, us);
}

int killCurrentTime(sqlite3_vfs*, double* out) {
    return killer.base->xCurrentTime(killer.base, out);
}

void installKiller(const QString& point, const QString& path, const QString& other) {
    static sqlite3_vfs vfs;
    killer.base = sqlite3_vfs_find(nullptr);
    killer.point = point.toUtf8();
    killer.other = QFile::encodeName(other);
    killer.journal = QFile::encodeName(path) + "-journal";
    vfs.iVersion = 1;
    vfs.szOsFile = int(sizeof(KillFile)) + killer.base->szOsFile;
    vfs.mxPathname = killer.base->mxPathname;
    vfs.zName = "jet-worker-killer";
    vfs.xOpen = killOpen;
    vfs.xDelete = killDelete;
    vfs.xAccess = killAccess;
    vfs.xFullPathname = killFullPathname;
    vfs.xRandomness = killRandomness;
    vfs.xSleep = killSleep;
    vfs.xCurrentTime = killCurrentTime;
    sqlite3_vfs_register(&vfs, 1);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    const QString mode = args[1];
    const QString path = args[2];
    try {
        if (mode == "create") {
            const int delay = args.value(3).toInt();
            const bool created = createDatabaseAtomically(path, {}, [&](Database& db) {
                db.createTable(settingsTable());
                db.beginTrans();
                db.execute(QStringLiteral("INSERT INTO Ini (Section, Item, Valeur) VALUES "
                                          "('Origine', 'pid', '%1')")
                               .arg(QCoreApplication::applicationPid()));
                say("building");
                QThread::msleep(delay);
                db.commitTrans();
            });
            say(created ? "created" : "exists");
        } else if (mode == "write") {
            const int count = args.value(3).toInt();
            const QString tag = args.value(4);
            Database db = Database::open(path);
            for (int i = 0; i < count; ++i) {
                if (i % 2 == 0) {
                    db.execute(QStringLiteral("INSERT INTO Ini (Section, Item, Valeur) VALUES "
                                              "('%1', '%2', 'x')")
                                   .arg(tag)
                                   .arg(i));
                } else {
                    Recordset rs = db.openRecordset("Ini", RecordsetType::Table);
                    rs.addNew();
                    rs.setValue("Section", tag);
                    rs.setValue("Item", QString::number(i));
                    rs.setValue("Valeur", "y");
                    rs.update();
                }
            }
            say("done");
        } else if (mode == "hang") {
            Database db = Database::open(path);
            db.beginTrans();
            for (int i = 0; i < 2000; ++i)
                db.execute(QStringLiteral("INSERT INTO Ini (Section, Item, Valeur) VALUES "
                                          "('hang', '%1', '%2')")
                               .arg(i)
                               .arg(QString(200, 'z')));
            db.execute("DELETE FROM Ini WHERE Section <> 'hang'");
            say("ready");
            for (;;)
                QThread::sleep(1);
        } else if (mode == "lock") {
            Database db = Database::open(path);
            sqlite3_exec(db.connection()->handle(), "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
            say("ready");
            for (;;)
                QThread::sleep(1);
        } else if (mode == "open" || mode == "open-related") {
            if (mode == "open-related")
                noteRelatedDatabase(args.value(3));
            Database db = Database::open(path);
            db.openRecordset("SELECT count(*) FROM Ini").value(0);
            say("opened");
        } else if (mode == "linked-saves") {
            Database db = Database::open(path);
            db.attach("agenda", args.value(3));
            // "pages": each save also rewrites 60 rows of 250 characters in
            // each file, several pages of each.
            const bool pages = args.value(4) == "pages";
            if (pages) {
                db.beginTrans();
                for (const char* table : {"Ini", "[agenda].Ini"})
                    for (int i = 0; i < 60; ++i)
                        db.execute(QStringLiteral("INSERT OR REPLACE INTO %1 (Section, Item, "
                                                  "Valeur) VALUES ('Page', '%2', '')")
                                       .arg(QLatin1String(table))
                                       .arg(i));
                db.commitTrans();
            }
            say("saving");
            for (int n = 0;; ++n) {
                db.beginTrans();
                db.execute("UPDATE Ini SET Valeur = Valeur + 1 WHERE Section = 'Compteur'");
                if (pages)
                    db.execute(QStringLiteral("UPDATE Ini SET Valeur = '%1' WHERE Section = 'Page'")
                                   .arg(QString(250, QChar(u'a' + n % 26))));
                db.execute("UPDATE [agenda].Ini SET Valeur = Valeur + 1 WHERE Section = "
                           "'Compteur'");
                if (pages)
                    db.execute(
                        QStringLiteral("UPDATE [agenda].Ini SET Valeur = '%1' WHERE Section = "
                                       "'Page'")
                            .arg(QString(250, QChar(u'a' + n % 26))));
                db.commitTrans();
            }
        } else if (mode == "linked-save-killed") {
            installKiller(args.value(4), path, args.value(3));
            Database db = Database::open(path);
            db.attach("agenda", args.value(3));
            killer.armed = true;
            db.beginTrans();
            db.execute("UPDATE Ini SET Valeur = Valeur + 1 WHERE Section = 'Compteur'");
            db.execute("UPDATE [agenda].Ini SET Valeur = Valeur + 1 WHERE Section = 'Compteur'");
            db.commitTrans();
            say("not killed");
            return 2;
        } else if (mode == "open-linked") {
            Database db = Database::open(path);
            db.attach("agenda", args.value(3));
            const QString mine = db.openRecordset("SELECT Valeur FROM Ini").value(0).toString();
            const QString other =
                db.openRecordset("SELECT Valeur FROM [agenda].Ini").value(0).toString();
            say(QStringLiteral("opened %1 %2").arg(mine, other));
        } else if (mode == "read-access") {
            try {
                Database db = Database::open(path);
                qint64 rows = 0;
                for (const TableDef& t : db.tableDefs())
                    rows += db.openRecordset("SELECT count(*) FROM [" + t.name + "]",
                                             RecordsetType::Snapshot)
                                .value(0)
                                .toLongLong();
                say(QStringLiteral("rows %1").arg(rows));
            } catch (const JetError& e) {
                say(QStringLiteral("error %1 %2").arg(int(e.kind())).arg(e.french()));
                return 1;
            }
        } else if (mode == "open-as-nobody") {
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
                say("cannot drop privileges");
                return 2;
            }
            Database db = Database::open(path);
            say("opened");
        } else {
            return 2;
        }
    } catch (const JetError& e) {
        say(QStringLiteral("error %1 %2").arg(int(e.kind())).arg(e.message()));
        say(QStringLiteral("french ") + e.french());
        return 1;
    }
    return 0;
}
