#pragma once
// File names as the program sees them: matched without regard to case
// ("patients.mdb" and "Patients.mdb" are one file), folders written with
// "/" (a "\" that the settings carry is read as "/"), and the program folder.

#include <QString>

class QFile;

namespace cadrelle::text {

// The existing file or folder that the path names whatever the letter case
// of each of its parts; the path unchanged (separators normalised) when no
// such file exists. When several names differ only in case, the one spelt
// exactly as asked wins, else the first in name order.
QString resolvePath(const QString& path);

// "\" turned into "/".
QString normaliseSeparators(const QString& path);

// The path trimmed of blanks, with "/" appended unless it already ends with
// "/" or "\" (an empty path gives "/").
QString withTrailingSeparator(const QString& path);

// folder + name, with exactly one separator between them; "\" in name is
// read as "/" ("System\Maps.htm").
QString joinPath(const QString& folder, const QString& name);

// The program folder, ending with "/": the folder named by the environment
// variable CADRELLE_HOME when it is set and not empty, otherwise the folder
// set by setDefaultProgramFolder(), otherwise the folder of the running
// executable.
QString programFolder();

// The folder of the running executable, ending with "/", whatever
// CADRELLE_HOME says: where the programs that come with it lie.
QString executableFolder();

// For a program whose files do not live beside its executable (the web
// client keeps them in the user's data folder): the folder programFolder()
// gives when CADRELLE_HOME is not set. An empty text goes back to the
// executable's folder.
void setDefaultProgramFolder(const QString& folder);

// Files that hold patients' data or the shared key (Agenda.ini, the
// databases and their journals, calendar files, the activity log) are
// created with this mode filtered by the umask: the practice's group shares
// them, other local accounts read nothing. An existing file keeps its mode.
inline constexpr unsigned kSharedFileMode = 0660;

// The process's umask, read without changing it.
unsigned currentUmask();

// kSharedFileMode filtered by the umask (as open() applies it): the mode to
// give a file that was made under another mode first (a temporary file
// moved into place).
unsigned sharedFileMode();

// The one open of a file in a shared folder, which every other such open
// calls: any account of the practice can plant a FIFO there, and a plain
// open of one waits for its other end, for ever. Opens path (relative to
// the folder open as `at`, or AT_FDCWD) with the open() flags given and
// mode (for O_CREAT), O_NONBLOCK and O_CLOEXEC added, then keeps only a
// regular file - or a file that alsoAccepted, when given, accepts from its
// path and st_mode; anything else (FIFO, device, socket, folder) is closed
// again. O_NONBLOCK is taken off again unless flags asked for it. Links are
// followed unless flags hold O_NOFOLLOW. Returns the descriptor, or -1 with
// errno set (EINVAL for a file of a kind refused).
int openSharedFile(int at, const char* path, int flags, unsigned mode = 0,
                   bool (*alsoAccepted)(const char* path, unsigned fileMode) = nullptr);

// openSharedFile(AT_FDCWD, path, flags) for a regular file; on failure,
// *error, when given, says why in English.
int openRegularFile(const QString& path, int flags, QString* error = nullptr);

// openRegularFile(file.fileName(), O_RDONLY) handed to the file, which then
// owns the descriptor. False, with *error when given, when it cannot be
// opened or is not a regular file.
bool openRegularFileForReading(QFile& file, QString* error = nullptr);

} // namespace cadrelle::text
