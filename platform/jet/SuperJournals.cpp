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

// The files a super-journal (or a commit note) of this folder names, from
// this workstation: through the one change of path that takes the
// super-journal's recorded folder to this folder, never by name alone.
class Located {
  public:
    // recordedFolder: the super-journal's folder as the writer saw it
    // (empty when unknown).
    Located(const QByteArray& folder, const QByteArray& recordedFolder) {
        if (!recordedFolder.isEmpty() && recordedFolder != folder)
            change_ = PathChange(recordedFolder, folder);
    }
    // A journal: where it is, or empty when it is gone; unknown() once one
    // could not be placed.
    QByteArray journal(const QByteArray& recorded) {
        if (exists(recorded))
            return recorded;
        if (folderExists(recorded))
            return {};
        const ListedSearch s = findListedJournal(recorded, change_);
        unknown_ = unknown_ || s.outcome == ListedSearch::Unknown;
        return s.path;
    }
    // A database: as named, or through the change of path; empty when none
    // is there.
    QByteArray database(const QByteArray& recorded) const {
        if (exists(recorded))
            return recorded;
        const QByteArray moved = change_.apply(recorded);
        return regularFile(moved) ? moved : QByteArray();
    }
    bool unknown() const { return unknown_; }

  private:
    PathChange change_;
    bool unknown_ = false;
};

// The folder of a super-journal of this folder as its writer recorded it:
// from the journal of its main file, beside it, when that journal names
// it; else from its list, whose first journal is the main file's (SQLite
// lists the files in their order on the connection, the main file first,
// and a save of the layer always writes its main file); empty when that
// cannot be told.
QByteArray recordedFolderOf(const QByteArray& here, const QByteArray& name,
                            const QList<QByteArray>& listed) {
    const QByteArray mainJournal = superJournalBase(name) + "-journal";
    const QByteArray pointed = superJournalOf(here + '/' + mainJournal);
    if (fileNameOf(pointed) == name)
        return folderOf(pointed);
    if (!listed.isEmpty() && fileNameOf(listed.first()) == mainJournal)
        return folderOf(listed.first());
    return {};
}

} // namespace

int removeStaleSuperJournals(const QString& folder) {
    const QDir dir(folder);
    const QByteArray here = QFile::encodeName(dir.absolutePath());
    int removed = 0;
    const QStringList names = dir.entryList(QStringList{QStringLiteral("*-mj*")},
                                            QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& fileName : names) {
        const QByteArray encoded = QFile::encodeName(fileName);
        const QByteArray path = here + '/' + encoded;
        // A super-journal, or the commit note of one that is gone (while
        // the super-journal is there, it alone tells).
        QByteArray name = superJournalOfNote(encoded);
        const bool note = !name.isEmpty();
        QByteArray recordedFolder, pointsTo;
        QList<QByteArray> journals;
        if (note) {
            QByteArray recorded;
            if (exists(here + '/' + name) || !readCommitNote(path, &recorded, &journals))
                continue;
            recordedFolder = folderOf(recorded);
            pointsTo = recorded;
        } else {
            name = encoded;
            if (superJournalBase(name).isEmpty() || !readSuperJournal(path, &journals))
                continue;
            recordedFolder = recordedFolderOf(here, name, journals);
        }
        Located located(here, recordedFolder);
        const QByteArray base = superJournalBase(name);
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
        // this workstation cannot place keeps it; so does a journal that
        // still points to the super-journal of a note.
        bool needed = false;
        for (const QByteArray& journal : journals) {
            const QByteArray there = located.journal(journal);
            if (there.isEmpty())
                continue;
            const QByteArray pointed = superJournalOf(there);
            if (note ? pointed == pointsTo : fileNameOf(pointed) == name)
                needed = true;
        }
        if (needed || located.unknown())
            continue;
        // A super-journal that goes was never committed: its note, if the
        // commit got that far, says nothing true.
        if (!note)
            ::unlink(commitNoteOf(path).constData());
        if (::unlink(path.constData()) == 0)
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
