#pragma once
// A transaction that writes several files (a linked save writes the linked
// base and the agenda base together) makes SQLite write a super-journal
// beside its main file ("patients.mdb-mj0A1B2C93F"), which it deletes once
// the transaction is over. A process killed after the files' own journals
// were gone but before that deletion leaves it for good. Internal to the
// layer.

#include <QString>

namespace cadrelle::jet::detail {

// Removes the super-journals of folder that are left over. The databases of
// the journals each one names (the main file's among them) are first read
// once, which lets SQLite roll back what a dead writer left in them; while
// one of them is being written (a transaction may be committing) the
// super-journal is kept. Then SQLite's own rule: it is left over once no
// journal it names that SQLite would roll back points back to it. Files
// named by a workstation that reaches the share by another path are looked
// for as JournalPaths.h says, through the change of path from the
// super-journal's recorded folder (told by its main file's journal, else
// by its list, which names the main file's journal first); one that cannot
// be placed from here keeps the super-journal. A commit note goes the same
// way once no journal points to its super-journal (and never while the
// super-journal is there); a super-journal that goes takes its note along.
// Links and other odd files are left alone. Returns how many were removed.
int removeStaleSuperJournals(const QString& folder);

// The same, once per folder for the life of the process: at the first
// open of a file of the folder for writing.
void removeStaleSuperJournalsOnce(const QString& folder);

} // namespace cadrelle::jet::detail
