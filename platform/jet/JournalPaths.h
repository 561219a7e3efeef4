#pragma once
// Where the files named inside a journal or a super-journal are, when the
// workstation that wrote those names reached the share by another path.
// Internal to the layer.
//
// A save over several files (a linked base and the agenda base, in two
// folders) is one transaction: SQLite writes a super-journal beside the
// transaction's main file, listing the full path of each file's journal,
// and writes the super-journal's full path at the end of each journal. The
// super-journal is deleted when the transaction commits; a journal left by
// a killed save is rolled back only while its super-journal exists. Those
// paths are the writer's: another workstation that mounts the share
// elsewhere finds nothing there, and SQLite would take every journal of the
// save for committed and keep the half that was written.
//
// The rules, used only when the recorded path is missing AND its folder is
// not on this machine (a workstation that sees the same path keeps SQLite's
// own rules, unchanged):
// - A super-journal is looked for under its own name in the folder of the
//   journal that names it and in the folders of the databases this process
//   has opened (the bases a save spans are opened together), never anywhere
//   else; a candidate counts only if it is a regular file (not a link) that
//   lists a journal of the examined journal's name. Found: the journal is
//   rolled back, as on the writer's workstation.
// - Not found, but one of those folders is the super-journal's own folder
//   (it holds the transaction's main file, and its name is the recorded
//   folder's name, as when the share is mounted elsewhere or a parent folder
//   renamed): the super-journal was deleted, so the save was committed and
//   the journal is discarded (SQLite's rule).
// - Otherwise this workstation cannot tell an interrupted save from a
//   committed one: the file is refused, never opened half-saved (see
//   ShareVfs.h).
// - The journals a found super-journal lists are looked for the same way:
//   through the change of path that found the super-journal (the recorded
//   folder of the super-journal and the folder it was found in give the
//   writer's share root and ours), else under their own name in the
//   examined journal's folder, the super-journal's folder and the folders
//   of opened databases. One that cannot be placed keeps the super-journal
//   on disk: another file of the save may still need it.

#include <QByteArray>
#include <QList>

namespace cadrelle::jet::detail {

// The folder part of a path ("/a/b" for "/a/b/c"); the file name part.
QByteArray folderOf(const QByteArray& path);
QByteArray fileNameOf(const QByteArray& path);

// Whether the folder of path exists here (following links: a folder
// reached through a link is still the writer's folder).
bool folderExists(const QByteArray& path);

// A regular, non-empty file at path, not a link (SQLite counts an empty
// file as missing).
bool regularFile(const QByteArray& path);

// The name of the main file of a super-journal's file name
// ("patients.mdb" for "patients.mdb-mj0A1B2C93F"); empty for other names.
QByteArray superJournalBase(const QByteArray& fileName);

// The journals a super-journal lists, as recorded. False when the file is
// not a regular file (links refused) of at most 64 KiB, or unreadable.
bool readSuperJournal(const QByteArray& path, QList<QByteArray>* journals);

// The super-journal that a journal SQLite would roll back points to, as
// recorded; empty when it points to none, or when its header was never
// completed (its first byte 0: SQLite ignores such a journal).
QByteArray superJournalOf(const QByteArray& journal);

// The folders of the databases this process has opened (each once).
void noteDatabaseOpened(const QByteArray& path);
QList<QByteArray> openedDatabaseFolders();

// A change of path from the writer's to ours: the recorded folder and the
// folder found, less the trailing folder names they share.
class PathChange {
  public:
    PathChange() = default;
    PathChange(const QByteArray& recordedFolder, const QByteArray& foundFolder);
    bool isValid() const { return valid_; }
    // The path under the new root; empty when recorded is not under the
    // writer's root or the change is not valid.
    QByteArray apply(const QByteArray& recorded) const;

  private:
    QByteArray from_, to_;
    bool valid_ = false;
};

struct SuperJournalSearch {
    enum Outcome { Found, Committed, Unknown } outcome = Unknown;
    QByteArray path; // Found: where it is
};
// The super-journal recorded (missing, its folder not here) by the journal
// examined (its current path), searched in the journal's folder, the extra
// folders and the folders of opened databases.
SuperJournalSearch findSuperJournal(const QByteArray& recorded, const QByteArray& journal,
                                    const QList<QByteArray>& extraFolders);

struct ListedSearch {
    enum Outcome { Found, Gone, Unknown } outcome = Unknown;
    QByteArray path; // Found: where it is
};
// A journal a super-journal lists (recorded path missing, its folder not
// here): through change, else under its name in folders and the folders of
// opened databases. Gone when the folder it would be in is known and it is
// not there.
ListedSearch findListedJournal(const QByteArray& recorded, const PathChange& change,
                               const QList<QByteArray>& folders);

} // namespace cadrelle::jet::detail
