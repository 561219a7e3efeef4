#pragma once
// A set of files of one folder replaced together, all or nothing across
// kills and power cuts (the web client's databases from one archive).
//
// replaceFileSet(), once the caller has written and synced every new file
// of the set under a hidden name of the folder:
// 1. a small manifest, ".replace-set", names what replaces what (the new
//    file, its target, the new file's device and inode, whether the target
//    existed); it is written under a temporary name, synced and renamed into
//    place, and the folder synced: from here on the set goes in whole;
// 2. for each target in turn: its rollback journal removed (it belongs to
//    the old file and must never be played back into the new one), the old
//    file renamed to its backup ("." + target + ".previous"), the new file
//    renamed to the target;
// 3. the folder synced, the manifest removed, then the backups.
// A rename that fails puts the old set back at once (see below). A set of
// one file needs none of this: its new file, synced, is renamed over the
// old one, which is all or nothing by itself.
//
// recoverFileSet(), at the next start, finds the manifest of a replacement
// that a kill interrupted. When every new file is there (under its own
// name, or already as its target: the recorded inode tells) and passes the
// caller's check, it finishes the renames; otherwise (a new file missing or
// refused) it removes the new files and puts the backups back: the old set.
// Both ways are safe to interrupt again: the next start takes the same way.
//
// Nothing but plain names of the folder is ever touched: a manifest that
// names anything else, or a target the caller does not expect, is refused
// and removed, and the files stay as they are.
//
// One replacement or recovery runs at a time in a folder: the callers hold
// a FolderLock across their work, which also keeps a start's sweep of
// leftovers (removeReplacementLitter) away from a live replacement's files.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace cadrelle::zip {

// The name of the manifest in the folder.
inline const QString kSetManifest = QStringLiteral(".replace-set");

struct Replacement {
    QString newName;    // hidden file of the folder holding the new contents, synced
    QString targetName; // the file it replaces (may not exist yet)
};

// "" once the whole set is in place. Otherwise why, in French, with the old
// set in place and the new files removed.
QString replaceFileSet(const QString& folder, const QList<Replacement>& set);

// Whether a new file is acceptable as that target: "" when it is, else why.
using FileCheck = std::function<QString(const QString& targetName, const QString& path)>;

struct Recovery {
    enum class Outcome {
        None,     // no interrupted replacement
        Finished, // the new set is in place
        Undone,   // the old set is back, the new files removed
        Failed,   // could not be finished nor undone: error says why; the
                  // manifest stays for the next try
    };
    Outcome outcome = Outcome::None;
    QString error;
};

// Finishes or undoes the replacement that a manifest in the folder names;
// targetNames are the only names it may replace (letter case ignored).
Recovery recoverFileSet(const QString& folder, const QStringList& targetNames,
                        const FileCheck& check);

// Removes what interrupted replacements left in the folder, for the given
// target names: new files never renamed (".Config.mdb.XXXXXX"), backups
// (".Config.mdb.previous") and manifests in the making. Does nothing while
// a manifest is there (recover first). Returns the names removed.
QStringList removeReplacementLitter(const QString& folder, const QStringList& targetNames);

// An exclusive lock on the folder itself, held by one process at a time
// (flock on the folder, released by the system when the process dies).
// Where the file system offers no such lock, held() is true all the same:
// the work goes on unguarded, as it did before.
class FolderLock {
  public:
    enum class Wait { Block, DontBlock };
    FolderLock(const QString& folder, Wait wait);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    // False only with DontBlock, when another process holds the lock.
    bool held() const { return held_; }

  private:
    int fd_ = -1;
    bool held_ = false;
};

} // namespace cadrelle::zip
