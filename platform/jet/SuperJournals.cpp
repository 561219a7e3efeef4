#include "platform/jet/SuperJournals.h"

#include "platform/jet/JournalPaths.h"
#include "platform/jet/ShareVfs.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QSet>

#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

namespace cadrelle::jet::detail {

namespace {

bool exists(const QByteArray& path) {
    struct stat st;
    return !path.isEmpty() && ::lstat(path.constData(), &st) == 0;
}

// Reads the database once, as SQLite does whenever it opens one: what a dead
// writer left in its journal is rolled back (and a super-journal removed by
// SQLite itself when no journal points to it any more). False when another
// connection is writing it: a transaction may be being committed there.
// The super-journal's folder is searched too, for a journal written by a
// workstation that reaches the share by another path.
bool settle(const QByteArray& database, const QString& superJournalFolder) {
    const SuperJournalFolder searched(superJournalFolder);
    sqlite3* db = nullptr;
    bool free = true;
    if (sqlite3_open_v2(database.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        shareVfsName()) == SQLITE_OK) {
        const int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        free = (rc & 0xff) != SQLITE_BUSY && (rc & 0xff) != SQLITE_LOCKED;
        if (rc == SQLITE_OK)
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        // A file refused (its own super-journal cannot be found from here)
        // stays as it is; its reason is not this call's.
        takeJournalRefusal(rc);
    }
    sqlite3_close_v2(db);
    return free;
}

// The files a super-journal of this folder names, from this workstation.
class Located {
  public:
    Located(const QByteArray& folder, const QList<QByteArray>& listed,
            const QByteArray& mainJournal)
        : folder_(folder) {
        // Its main file is beside it: the change of path from the writer's.
        for (const QByteArray& entry : listed)
            if (fileNameOf(entry) == mainJournal && !folderExists(entry))
                change_ = PathChange(folderOf(entry), folder);
    }
    // A journal: where it is, or empty when it is gone; unknown() once one
    // could not be placed.
    QByteArray journal(const QByteArray& recorded) {
        if (exists(recorded))
            return recorded;
        if (folderExists(recorded))
            return {};
        const ListedSearch s = findListedJournal(recorded, change_, {folder_});
        unknown_ = unknown_ || s.outcome == ListedSearch::Unknown;
        return s.path;
    }
    // A database: as named, through the change of path, or under its own
    // name in this folder; empty when none is there.
    QByteArray database(const QByteArray& recorded) const {
        if (exists(recorded))
            return recorded;
        const QByteArray moved = change_.apply(recorded);
        if (regularFile(moved))
            return moved;
        const QByteArray beside = folder_ + '/' + fileNameOf(recorded);
        return exists(beside) ? beside : QByteArray();
    }
    bool unknown() const { return unknown_; }

  private:
    QByteArray folder_;
    PathChange change_;
    bool unknown_ = false;
};

} // namespace

int removeStaleSuperJournals(const QString& folder) {
    const QDir dir(folder);
    const QByteArray here = QFile::encodeName(dir.absolutePath());
    int removed = 0;
    const QStringList names = dir.entryList(QStringList{QStringLiteral("*-mj*")},
                                            QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const QByteArray base = superJournalBase(QFile::encodeName(name));
        if (base.isEmpty())
            continue;
        const QByteArray path = here + '/' + QFile::encodeName(name);
        QList<QByteArray> journals;
        if (!readSuperJournal(path, &journals))
            continue;
        Located located(here, journals, base + "-journal");
        // The journals of the transaction, and the main file's own (the main
        // file is always beside its super-journal; while a live transaction
        // has not written its list yet, the main file is the one it writes).
        journals << here + '/' + base + "-journal";
        bool busy = false;
        QSet<QByteArray> settled;
        for (const QByteArray& journal : journals) {
            if (!journal.endsWith("-journal"))
                continue;
            const QByteArray database = located.database(journal.chopped(8));
            if (!database.isEmpty() && !settled.contains(database)) {
                settled.insert(database);
                busy = busy || !settle(database, dir.absolutePath());
            }
        }
        if (busy || !exists(path))
            continue;
        // SQLite's own rule: a super-journal is left over once no journal
        // it names that would be rolled back points back to it. One that
        // this workstation cannot place keeps it.
        bool needed = false;
        for (const QByteArray& journal : journals) {
            const QByteArray there = located.journal(journal);
            if (!there.isEmpty() && fileNameOf(superJournalOf(there)) == QFile::encodeName(name))
                needed = true;
        }
        if (!needed && !located.unknown() && ::unlink(path.constData()) == 0)
            ++removed;
    }
    return removed;
}

void removeStaleSuperJournalsOnce(const QString& folder) {
    static std::mutex mutex;
    static QSet<QString> done;
    const QString key = QDir(folder).absolutePath();
    {
        std::lock_guard lock(mutex);
        if (done.contains(key))
            return;
        done.insert(key);
    }
    removeStaleSuperJournals(key);
}

} // namespace cadrelle::jet::detail
