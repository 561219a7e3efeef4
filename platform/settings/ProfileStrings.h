#pragma once
// Reading and writing one key of an INI file, with the rules of the
// profile-string functions the program was written against.
//
// - The file name is matched without regard to letter case; "\" reads as
//   "/". A bare file name (no folder) stands for a file of the system
//   folder, which here is the program folder (text/Files.h programFolder()).
// - A read gives the default when the file, the section or the key is
//   missing or the file cannot be read (as anything but a regular file,
//   e.g. a FIFO planted in a shared folder, which is never waited for); a
//   key present with an empty value
//   gives an empty text. Values come back cut to 254 characters, as the
//   255-character buffer of the original calls did.
// - A write creates file, section and key as needed and replaces the file
//   atomically (a temporary file in the same folder, renamed over it, with
//   the old file's mode and, where the writer may give it, its group), so a
//   crash never leaves half a file; every other line keeps its bytes. When
//   no temporary file can be made beside an existing, writable file (a
//   folder the user may not write, a file the user may), the file is
//   rewritten in place and synced instead. A write that cannot be done
//   (missing folder, read-only file, not a regular file, a name or value
//   with a line break, see IniDocument::setValue) changes nothing and
//   returns false. A write of the value the file already holds leaves the
//   file untouched.

#include <QString>

namespace cadrelle::settings {

// Longest value a read returns.
inline constexpr int kProfileValueMax = 254;

QString readProfileString(const QString& section, const QString& key, const QString& defaultValue,
                          const QString& fileName);

// True when the file now holds the value; false tells the caller the value
// was not stored (callers that follow the original program may ignore it).
bool writeProfileString(const QString& section, const QString& key, const QString& value,
                        const QString& fileName);

// The path a file name stands for: bare names in the program folder, then
// the existing file whatever its letter case.
QString profileFilePath(const QString& fileName);

} // namespace cadrelle::settings
