#pragma once
// File and folder helpers shared by the agenda program and the web client:
// create a folder path level by level, test that a file exists, write and
// read a whole file, delete a file, wait while the windows stay alive.
//
// Paths use "/" ("\" is read as "/") and are matched without regard to
// letter case, so "Patients.mdb" finds "patients.mdb". Texts become bytes
// in Windows-1252, one byte a character.
//
// Failures that the callers expect as errors are thrown as FileError with
// the error number the program has always used: 53 file not found, 70
// permission denied, 75 path/file access error, 76 path not found.

#include <QString>

#include <stdexcept>

namespace cadrelle::foundation {

class FileError : public std::runtime_error {
  public:
    FileError(int number, const QString& path);
    // 53, 70, 75 or 76.
    int number() const { return number_; }
    // The French text of the number ("Fichier introuvable" ...).
    QString description() const;
    QString path() const { return path_; }

  private:
    int number_;
    QString path_;
};

// The French text of an error number ("Fichier introuvable" for 53); an
// unknown number gives "Erreur d'entrée/sortie".
QString fileErrorText(int number);

// Creates a folder path level by level. A path with no separator at all is
// created as one folder and any failure (it exists, the name is invalid)
// throws FileError 75. Otherwise every folder before the last separator is
// created, each failure ignored (existing folders, the root), so "/log/2024/"
// makes /log and /log/2024 and "/log/2024/file.txt" makes the same folders.
// An existing folder spelt in another letter case is used, not doubled.
void MakeDirectoryTree(const QString& path);

// True when the path names a file whose length can be read (false for a
// folder, a missing file or folder, an empty or invalid name).
bool FileExists(const QString& path);

// Writes the text (Windows-1252, no length prefix, no line end) as the whole
// file at path, replacing any previous file whole. The new file is written
// next to the old one and renamed over it, so a failure leaves the old file
// as it was. Never fails to its caller:
// - an invalid name (empty, ending with a separator, a NUL character, a name
//   too long for the file system) shows the input box "Le nom '<path>' "
//   CR LF "parait invalide : Merci de le corriger :", title "Nom Invalide...",
//   proposing the path; an empty answer or Cancel ends without writing,
//   another answer becomes path (given back) and is tried the same way;
// - any other failure (missing folder, permission) shows "Erreur : " + the
//   number + CR LF + its text, warning icon, title "Erreur", and writes
//   nothing.
void WriteWholeFile(const QString& data, QString& path);

// The whole file as text (Windows-1252). A missing file is given one wait of
// 3 seconds (WaitSeconds) to appear; a file still missing, or a hidden one
// (name starting with "."), throws FileError 53. An unreadable file throws
// FileError 70 or 75. An empty file gives an empty text.
QString ReadWholeFile(const QString& path);

// Deletes the file: 0 when deleted, else 53 (missing), 70 (permission
// denied) or 75 (any other failure, e.g. the path is a folder). Reports
// nothing and changes nothing on failure.
int RemoveFile(const QString& path);

// Shows the hourglass, lets window messages run until the given number of
// seconds of elapsed time has passed (fractions allowed), then shows the
// arrow again. Elapsed time, not the clock: a wait across midnight lasts
// what was asked.
void WaitSeconds(double seconds);

} // namespace cadrelle::foundation
