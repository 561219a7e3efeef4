#pragma once
// INI-file settings of one installation: any INI file in the profile-string
// format, and Agenda.ini in the program folder (text/Files.h programFolder(),
// which the CADRELLE_HOME variable may point elsewhere).
//
// Reads never fail: a missing file, section or key, or a file that cannot be
// read, gives the default; values come back cut to 254 characters. Writes
// create file, section and key as needed (a writable file in a folder the
// user may not write is rewritten in place); a write that cannot be done
// changes nothing and returns false, which the program's callers, as they
// always did, may ignore.

#include <QString>

namespace cadrelle::foundation {

// The value of the key in the INI file, or the default when the file, the
// section or the key is missing. A bare file name means a file of the
// program folder; the file name is matched without regard to case.
QString ReadIniValue(const QString& section, const QString& key, const QString& defaultValue,
                     const QString& fileName);

// Writes the key into the INI file; false when it could not be stored.
bool WriteIniValue(const QString& section, const QString& key, const QString& value,
                   const QString& fileName);

// Path of Agenda.ini: the program folder + "Agenda.ini".
QString agendaIniPath();

// What keeps Agenda.ini from being read, in French and naming the file:
// something stands at its name that is no file that can be opened (a
// folder, a FIFO, a device, a link that leads nowhere or round in a loop, a
// file the user may not read). Empty when it opens, and when nothing is
// there at all (its reads then give their defaults).
QString agendaIniProblem();

// ReadIniValue and WriteIniValue on Agenda.ini.
QString ReadAgendaIni(const QString& section, const QString& key, const QString& defaultValue);
bool WriteAgendaIni(const QString& section, const QString& key, const QString& value);

} // namespace cadrelle::foundation
