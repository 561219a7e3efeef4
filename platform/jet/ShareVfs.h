#pragma once
// The SQLite file system every connection of the layer opens its files
// with: the default one, except where a journal left by a killed save over
// several files names files by the path of a workstation that reached the
// share another way (see JournalPaths.h for the rules). Internal to the
// layer.
//
// During the roll-back of such a journal, SQLite asks whether the
// super-journal exists, opens it, asks whether each journal it lists
// exists, opens those and finally deletes the super-journal: those names
// are looked for as JournalPaths.h says, and the files found are the ones
// opened and deleted. A super-journal one of whose journals cannot be
// placed is left on disk. A journal whose super-journal this workstation
// can neither find nor know to be committed makes the read fail
// (SQLITE_IOERR_ACCESS) before anything is changed: the journal stays, and
// journalRefusal() gives the reason. The commit of a save over several
// files writes its commit note just before it deletes the super-journal,
// and removes it with the last journal of the save (see JournalPaths.h).
// Any other name, and every name whose folder exists here, goes to the
// default file system unchanged.

#include <QString>

#include <optional>

namespace cadrelle::jet::detail {

// The name to give sqlite3_open_v2 (registered at the first call). ATTACH
// takes the main file's.
const char* shareVfsName();

struct JournalRefusal {
    QString english, french;
};
// The reason of the last refusal of this thread, once; nothing when
// sqliteCode (a result code, extended or not) is not an I/O error or no
// refusal is pending.
std::optional<JournalRefusal> takeJournalRefusal(int sqliteCode);

// While one lives, this thread's searches for super-journals also look in
// folder (the folder of the super-journal whose files are being settled).
class SuperJournalFolder {
  public:
    explicit SuperJournalFolder(const QString& folder);
    ~SuperJournalFolder();
    SuperJournalFolder(const SuperJournalFolder&) = delete;
    SuperJournalFolder& operator=(const SuperJournalFolder&) = delete;
};

} // namespace cadrelle::jet::detail
