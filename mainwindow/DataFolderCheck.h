#pragma once
// Whether the agenda's data folder can take the appointments, said at
// start-up rather than when the first appointment fails to save: a
// read-only share, a folder of another owner, a full disk, a Config.mdb or
// Events.mdb the user may not write.
//
// The folder is tried for real: a small file is made, written, closed and
// removed (its name begins with ".cadrelle-write-test-"). Each database file
// present is checked for writing. The free space must be at least 1 MiB
// (the journals of a few appointments).

#include <QString>
#include <QStringList>

namespace cadrelle::mainwindow {

// What keeps the folder (ending with a separator) from taking writes, in
// French, or an empty text when it can take them. files: the names of the
// database files inside it to check.
QString dataFolderProblem(const QString& folder, const QStringList& files);

} // namespace cadrelle::mainwindow
