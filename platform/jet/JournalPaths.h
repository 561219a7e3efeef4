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
// own rules, unchanged). Both bases of a linked save may have the same name
// ("Patients.mdb", in two folders): nothing is placed by its name alone.
// - The change of path is the one that takes the super-journal's recorded
//   folder to the folder where it lies (less the trailing folder names
//   they share: the writer's share root and ours).
// - A super-journal is looked for under its own name in the folder of the
//   journal that names it and in the folders of the databases this process
//   has opened or been told of (the bases a save spans are opened
//   together), never anywhere else; a candidate counts only if it is a
//   regular file (not a link) that lists, through the change of path, the
//   very journal examined. Found: the journal is rolled back, as on the
//   writer's workstation.
// - The commit of such a save leaves, just before it deletes the
//   super-journal, a commit note beside it (its name followed by
//   "-committed") that records the super-journal's path and its list; it
//   goes once the save's journals are gone. A note found the same way
//   (recording the very super-journal and, through the change of path, the
//   journal examined), the super-journal being gone, tells that the save
//   was committed: the journal is discarded (SQLite's rule). A super-journal
//   still there always wins over a note.
// - Otherwise this workstation cannot tell an interrupted save from a
//   committed one: the file is refused, never opened half-saved (see
//   ShareVfs.h).
// - The journals a found super-journal lists are placed through that change
//   of path only: there, or known gone when the folder they would be in is
//   there without them. One that cannot be placed keeps the super-journal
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

// Whether both paths name one existing file (links followed).
bool sameFile(const QByteArray& a, const QByteArray& b);

// The name of the main file of a super-journal's file name
// ("patients.mdb" for "patients.mdb-mj0A1B2C93F"); empty for other names.
QByteArray superJournalBase(const QByteArray& fileName);

// The commit note of a super-journal: its path followed by "-committed".
QByteArray commitNoteOf(const QByteArray& superJournal);
// The super-journal's file name of a commit note's file name; empty for
// other names.
QByteArray superJournalOfNote(const QByteArray& fileName);
// Writes the commit note of the super-journal at path: its own path and
// `journals`, its list (as readSuperJournal read it), synced. False when it
// cannot be written.
bool writeCommitNote(const QByteArray& superJournal, const QList<QByteArray>& journals);
// A commit note's super-journal path and list, as recorded. False when the
// file is not a regular file of at most 64 KiB, or not a note.
bool readCommitNote(const QByteArray& path, QByteArray* superJournal, QList<QByteArray>* journals);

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
// examined (its current path), searched with its commit note in the
// journal's folder, the extra folders and the folders of opened databases.
SuperJournalSearch findSuperJournal(const QByteArray& recorded, const QByteArray& journal,
                                    const QList<QByteArray>& extraFolders);

struct ListedSearch {
    enum Outcome { Found, Gone, Unknown } outcome = Unknown;
    QByteArray path; // Found: where it is
};
// A journal a super-journal lists (recorded path missing, its folder not
// here), through change only. Gone when the folder it would be in is there
// without it.
ListedSearch findListedJournal(const QByteArray& recorded, const PathChange& change);

} // namespace cadrelle::jet::detail
