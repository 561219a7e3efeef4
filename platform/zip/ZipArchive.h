#pragma once
// Zip archives, over libzip: extraction that writes only the files the
// caller expects, and the writing of an archive (for the agenda server's
// side of the tests and tools).
//
// Extraction never trusts the archive:
// - Only an entry whose whole name equals one of the expected file names
//   (without regard to letter case) is taken. Any other entry is ignored
//   and never read: other names, names with a folder part ("sub/x", "../x",
//   "/x", "C:\x", anything with "/" or "\"), folders, symbolic links
//   (Unix mode of the entry), encrypted entries.
// - Each taken entry may hold at most maxEntrySize bytes and all of them
//   together maxTotalSize, counted on the bytes really unpacked (an entry
//   that claims less than it holds is stopped at the cap); the archive may
//   hold at most maxEntries entries.
// - Two entries for one expected name are refused: which one is meant?
// - Each taken entry is written to a hidden temporary file beside its
//   target (".Config.mdb.XXXXXX"), synced, and handed to the caller's check
//   (for a database: can it be opened?). Only when every taken entry is
//   written and checked, and every required name was found, are the targets
//   replaced, all together or none across kills (FileSet.h). A failure
//   before that leaves every old file as it was and removes the temporary
//   files.
// - The target of an expected name is the existing file of that name in the
//   folder whatever its letter case, else the name as expected. A rollback
//   journal left beside an old database ("<name>-journal") belongs to the
//   file being replaced and is removed with it, so it can never be played
//   back into the new file.
// - The caller keeps other replacements of the folder away (FolderLock).

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace cadrelle::zip {

struct ExpectedFile {
    QString name;          // file name as the program knows it ("Config.mdb")
    bool required = false; // missing from the archive: the extraction fails
    // Called with the temporary file's path; returns "" when the file is
    // acceptable, else why not (the extraction then fails with it).
    std::function<QString(const QString& tempPath)> check;
};

struct ExtractLimits {
    qint64 maxEntrySize = qint64(512) * 1024 * 1024;
    qint64 maxTotalSize = qint64(1024) * 1024 * 1024;
    int maxEntries = 10000;
};

struct ExtractResult {
    bool ok = false;
    QString error;       // why it failed, in French
    QStringList written; // paths replaced, in archive order
    QStringList ignored; // entry names left out
};

// Unpacks the expected files of the archive into folder (see above).
ExtractResult extractExpected(const QString& archivePath, const QString& folder,
                              const QList<ExpectedFile>& expected,
                              const ExtractLimits& limits = {});

// One entry of an archive to write. The name is stored as given (tests
// write hostile names on purpose); symlink makes it a Unix symbolic link
// whose target is data.
struct ZipEntry {
    QString name;
    QByteArray data;
    bool symlink = false;
    bool directory = false;
};

// Writes a new archive at path (replacing a file there) with the entries,
// compressed. False with *error set on failure.
bool writeArchive(const QString& path, const QList<ZipEntry>& entries, QString* error = nullptr);

} // namespace cadrelle::zip
