#pragma once
// Genuine Access files are parsed by libmdb, which crashes, loops for ever
// or takes memory without bound on some damaged files; those faults cannot
// be fixed from outside. So the agenda never parses such a file itself: a
// small program of ours, cadrelle-mdbread, found beside the running
// executable (never through PATH or the current folder), reads it under
// limits of memory and time and writes what it read as an image: an SQLite
// database holding the layer's catalogue, every user table (with its
// indexes) and the rows of the tables asked for. The image goes to a
// private temporary folder (mode 0700; the image 0600), is read into
// memory and the folder removed; the Access file is opened for reading
// only, and the child leaves no core file. The child is killed when the
// agenda dies; a folder that a killed agenda left behind is removed by the
// next start or read (removeLeftAccessCopies, Database.h). The agenda waits
// for the child's end within the time limit, never for the end of its error
// output (which something else may hold open). A child that fails,
// crashes or goes past a limit gives JetError NotADatabase naming the file
// ("La base … est endommagée ou illisible."), with what happened in the
// technical text; only a copy that could not be written (a write the
// system refused) says so instead.
//
// Images are kept in the process per file: its path and its identity
// (device, inode, size, modification time), so that searching the same
// base again does not start the child again, and a file changed since is
// read afresh. Internal to the layer (and to the child program).

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

namespace cadrelle::jet::detail {

// What the child may use: its address space and its time (wall clock and
// processor time alike).
struct ReaderLimits {
    qint64 memoryBytes = qint64(512) << 20;
    int seconds = 30;
};
ReaderLimits readerLimits();
// For the tests: smaller limits make a damaged file fail sooner.
void setReaderLimits(const ReaderLimits& limits);
// For the tests: the program run in place of the reader beside the running
// executable (empty: that one again).
void setReaderProgram(const QString& program);

struct AccessImage {
    QByteArray bytes;     // an SQLite database file
    QSet<QString> rows;   // tables asked for (case folded): their rows are in it
    bool allRows = false; // the rows of every table are in it
    bool holdsRows(const QString& table) const {
        return allRows || rows.contains(table.toCaseFolded());
    }
};

// An image of the Access file at path holding the rows of tables (of every
// table when allTables): a kept one when it serves, else read by the child
// (then also with the rows of the image kept before, which it replaces).
// Names of tables the file does not have are allowed (no rows for them).
// Throws JetError.
std::shared_ptr<const AccessImage> accessImage(const QString& path, const QStringList& tables,
                                               bool allTables = false);

// Forgets the kept images: the next read of every file starts the child.
void forgetAccessImages();

// "La base <path> est endommagée ou illisible."
QString damagedAccessText(const QString& path);

// How the child program ends: 0 when the image is written, else one of
// these (any other end, a signal or a limit, counts as damage too).
enum ReaderExit {
    ReaderDamaged = 2,    // the Access file cannot be read as one
    ReaderCannotOpen = 3, // the file cannot be opened (rights, missing)
    ReaderNoImage = 4,    // the image cannot be written
    ReaderNoMemory = 5,   // an allocation failed (the memory limit)
    ReaderUsage = 64,     // wrong arguments
};

// The child's side: reads the Access file at accessPath and writes its image
// to imagePath. Throws JetError: NotADatabase (damaged), CannotOpen, any
// other kind when the image cannot be written.
void writeAccessImage(const QString& accessPath, const QString& imagePath,
                      const QStringList& tables, bool allTables);

} // namespace cadrelle::jet::detail
