#include "platform/jet/ShareVfs.h"

#include "platform/jet/JournalPaths.h"

#include <sqlite3.h>

#include <QFile>
#include <QHash>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include <unistd.h>

namespace cadrelle::jet::detail {

namespace {

constexpr const char* kName = "cadrelle-share";

sqlite3_vfs* base = nullptr;
sqlite3_vfs share;

// A super-journal SQLite has opened to decide whether it can go (after a
// roll-back), and what became of the journals it lists.
struct OpenSuperJournal {
    bool active = false;
    QByteArray recorded, actual;
    QList<QByteArray> listed;
    PathChange change;
    QHash<QByteArray, QByteArray> found; // recorded journal -> where it is
    bool keep = false;                   // a journal it lists could not be placed
};

// What this thread's connection is doing; SQLite calls the file system
// from the thread that runs the statement.
struct ThreadState {
    QByteArray journal; // the last main journal opened: the one examined
    QByteArray superRecorded, superFound;
    OpenSuperJournal open;
    QList<QByteArray> extraFolders;
    std::optional<JournalRefusal> refusal;
    QByteArray committing; // the super-journal of the commit under way
    // The commit note of the last commit over several files, and the
    // journals it lists: it goes with the last of them.
    QByteArray note;
    QList<QByteArray> noteJournals;
};
thread_local ThreadState state;

// A name handed to the default file system lives as long as the files
// opened with it, with SQLite's layout around it (four zero bytes before,
// two after). Each name is kept once.
const char* lasting(const QByteArray& path) {
    static std::mutex mutex;
    static std::set<std::string> names;
    std::string padded(4, '\0');
    padded.append(path.constData(), size_t(path.size()));
    padded.append(2, '\0');
    std::lock_guard lock(mutex);
    return names.insert(std::move(padded)).first->c_str() + 4;
}

JournalRefusal refusalFor(const QByteArray& superJournal, const QByteArray& journal) {
    const QByteArray database = journal.endsWith("-journal") ? journal.chopped(8) : journal;
    const QString name = QFile::decodeName(fileNameOf(database));
    const QByteArray mainName = superJournalBase(fileNameOf(superJournal));
    const QString main = QFile::decodeName(folderOf(superJournal) + '/' + mainName);
    const QString superName = QFile::decodeName(fileNameOf(superJournal));
    return {
        QStringLiteral("%1: a save over several bases, %2 among them, was interrupted, and its "
                       "super-journal %3 cannot be found from this workstation, which reaches "
                       "the share by another path; not opened half-saved: open %4 on this "
                       "workstation first, or %1 from the workstation that saved (%5)")
            .arg(name, main, superName, QFile::decodeName(mainName), QFile::decodeName(database)),
        QStringLiteral("%1 ne peut pas être ouvert : un enregistrement sur plusieurs bases, "
                       "dont %2, a été interrompu, et son journal commun (%3) est introuvable "
                       "depuis ce poste, qui atteint le partage par un autre chemin. Pour ne "
                       "pas l'ouvrir à moitié enregistré, ouvrez d'abord la base %4 sur ce "
                       "poste, ou ouvrez %1 depuis le poste qui enregistrait.")
            .arg(name, main, superName, QFile::decodeName(mainName))};
}

int shareAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    const int rc = base->xAccess(base, name, flags, out);
    if (rc != SQLITE_OK || *out || flags != SQLITE_ACCESS_EXISTS || !name)
        return rc;
    // Only super-journals and the journals of an open one are looked for
    // (SQLite asks this for its own journal at every read, too).
    ThreadState& t = state;
    const QByteArray path = QByteArray::fromRawData(name, qsizetype(std::strlen(name)));
    const bool listed = t.open.active && t.open.listed.contains(path);
    if (!listed && !std::strstr(name, "-mj"))
        return rc;
    // The writer's folder is here: SQLite's own rule.
    if (folderExists(path))
        return rc;
    if (listed) {
        const ListedSearch s = findListedJournal(path, t.open.change);
        if (s.outcome == ListedSearch::Found) {
            t.open.found.insert(QByteArray(name), s.path);
            *out = 1;
        } else if (s.outcome == ListedSearch::Unknown) {
            t.open.keep = true;
        }
        return SQLITE_OK;
    }
    if (superJournalBase(fileNameOf(path)).isEmpty())
        return rc;
    const SuperJournalSearch s = findSuperJournal(path, t.journal, t.extraFolders);
    switch (s.outcome) {
    case SuperJournalSearch::Found:
        t.superRecorded = QByteArray(name);
        t.superFound = s.path;
        *out = 1;
        return SQLITE_OK;
    case SuperJournalSearch::Committed:
        return SQLITE_OK;
    case SuperJournalSearch::Unknown:
        break;
    }
    t.refusal = refusalFor(QByteArray(name), t.journal);
    return SQLITE_IOERR_ACCESS;
}

int shareOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    const char* actual = name;
    if (name) {
        const QByteArray path(name);
        ThreadState& t = state;
        if (flags & SQLITE_OPEN_MAIN_DB)
            noteDatabaseOpened(path);
        if (flags & SQLITE_OPEN_MAIN_JOURNAL) {
            t.journal = path;
            t.refusal.reset();
        }
        if ((flags & SQLITE_OPEN_SUPER_JOURNAL) && (flags & SQLITE_OPEN_CREATE))
            t.committing = path;
        // Read-only opens of this kind are the super-journal and the journals
        // it lists, after a roll-back (the super-journal of a commit is
        // created).
        if ((flags & SQLITE_OPEN_SUPER_JOURNAL) && !(flags & SQLITE_OPEN_CREATE)) {
            if (t.open.active && t.open.found.contains(path)) {
                actual = lasting(t.open.found.value(path));
            } else if (!superJournalBase(fileNameOf(path)).isEmpty()) {
                const bool moved =
                    path == t.superRecorded && !folderExists(path) && regularFile(t.superFound);
                t.open = {};
                t.open.active = true;
                t.open.recorded = path;
                t.open.actual = moved ? t.superFound : path;
                readSuperJournal(t.open.actual, &t.open.listed);
                if (moved) {
                    t.open.change = PathChange(folderOf(path), folderOf(t.superFound));
                    actual = lasting(t.superFound);
                }
            }
        }
    }
    return base->xOpen(base, actual, file, flags, outFlags);
}

int shareDelete(sqlite3_vfs*, const char* name, int syncDir) {
    ThreadState& t = state;
    if (name && t.open.active && t.open.recorded == name) {
        const OpenSuperJournal open = std::exchange(t.open, {});
        // A journal it lists may still be somewhere this workstation does
        // not see: another file of the save still needs it.
        if (open.keep)
            return SQLITE_OK;
        // The save was not committed: a note left beside it says nothing.
        ::unlink(commitNoteOf(open.actual).constData());
        return base->xDelete(base, open.actual.constData(), syncDir);
    }
    if (name && !t.committing.isEmpty() && t.committing == name) {
        const QByteArray superJournal = std::exchange(t.committing, {});
        // Deleted without syncing: a commit given up before any journal
        // named it.
        if (!syncDir)
            return base->xDelete(base, name, syncDir);
        // The commit: the note first, for the workstations that reach the
        // share by another path and will not find the super-journal.
        QList<QByteArray> journals;
        const bool noted =
            readSuperJournal(superJournal, &journals) && writeCommitNote(superJournal, journals);
        const int rc = base->xDelete(base, name, syncDir);
        if (noted && rc == SQLITE_OK) {
            t.note = commitNoteOf(superJournal);
            t.noteJournals = journals;
        }
        return rc;
    }
    const int rc = base->xDelete(base, name, syncDir);
    if (name && !t.note.isEmpty() && t.noteJournals.contains(QByteArray(name))) {
        // No journal of the save left: nothing will look for the note.
        if (std::none_of(t.noteJournals.begin(), t.noteJournals.end(),
                         [](const QByteArray& journal) { return regularFile(journal); })) {
            ::unlink(t.note.constData());
            t.note.clear();
            t.noteJournals.clear();
        }
    }
    return rc;
}

int shareFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return base->xFullPathname(base, name, n, out);
}
void* shareDlOpen(sqlite3_vfs*, const char* name) {
    return base->xDlOpen(base, name);
}
void shareDlError(sqlite3_vfs*, int n, char* out) {
    base->xDlError(base, n, out);
}
void (*shareDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
    return base->xDlSym(base, handle, symbol);
}
void shareDlClose(sqlite3_vfs*, void* handle) {
    base->xDlClose(base, handle);
}
int shareRandomness(sqlite3_vfs*, int n, char* out) {
    return base->xRandomness(base, n, out);
}
int shareSleep(sqlite3_vfs*, int microseconds) {
    return base->xSleep(base, microseconds);
}
int shareCurrentTime(sqlite3_vfs*, double* out) {
    return base->xCurrentTime(base, out);
}
int shareGetLastError(sqlite3_vfs*, int n, char* out) {
    return base->xGetLastError(base, n, out);
}
int shareCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    return base->xCurrentTimeInt64(base, out);
}
int shareSetSystemCall(sqlite3_vfs*, const char* name, sqlite3_syscall_ptr call) {
    return base->xSetSystemCall(base, name, call);
}
sqlite3_syscall_ptr shareGetSystemCall(sqlite3_vfs*, const char* name) {
    return base->xGetSystemCall(base, name);
}
const char* shareNextSystemCall(sqlite3_vfs*, const char* name) {
    return base->xNextSystemCall(base, name);
}

} // namespace

const char* shareVfsName() {
    static std::once_flag once;
    std::call_once(once, [] {
        base = sqlite3_vfs_find(nullptr);
        share = *base;
        share.pNext = nullptr;
        share.zName = kName;
        share.pAppData = nullptr;
        share.xOpen = shareOpen;
        share.xDelete = shareDelete;
        share.xAccess = shareAccess;
        share.xFullPathname = shareFullPathname;
        share.xDlOpen = base->xDlOpen ? shareDlOpen : nullptr;
        share.xDlError = base->xDlError ? shareDlError : nullptr;
        share.xDlSym = base->xDlSym ? shareDlSym : nullptr;
        share.xDlClose = base->xDlClose ? shareDlClose : nullptr;
        share.xRandomness = shareRandomness;
        share.xSleep = shareSleep;
        share.xCurrentTime = shareCurrentTime;
        share.xGetLastError = base->xGetLastError ? shareGetLastError : nullptr;
        if (base->iVersion >= 2)
            share.xCurrentTimeInt64 = base->xCurrentTimeInt64 ? shareCurrentTimeInt64 : nullptr;
        if (base->iVersion >= 3) {
            share.xSetSystemCall = base->xSetSystemCall ? shareSetSystemCall : nullptr;
            share.xGetSystemCall = base->xGetSystemCall ? shareGetSystemCall : nullptr;
            share.xNextSystemCall = base->xNextSystemCall ? shareNextSystemCall : nullptr;
        }
        sqlite3_vfs_register(&share, 0);
    });
    return kName;
}

std::optional<JournalRefusal> takeJournalRefusal(int sqliteCode) {
    if ((sqliteCode & 0xff) != SQLITE_IOERR)
        return std::nullopt;
    return std::exchange(state.refusal, std::nullopt);
}

SuperJournalFolder::SuperJournalFolder(const QString& folder) {
    state.extraFolders.append(QFile::encodeName(folder));
}

SuperJournalFolder::~SuperJournalFolder() {
    state.extraFolders.removeLast();
}

} // namespace cadrelle::jet::detail
