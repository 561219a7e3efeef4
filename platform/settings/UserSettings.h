#pragma once
// Per-user settings, in place of the registry values of the original
// program (application, section, key, text value).
//
// They are kept in one INI file per user: the file set with
// setUserSettingsFile(), else "Cadrelle/UserSettings.ini" in the user's
// configuration folder ($XDG_CONFIG_HOME, by default ~/.config). The
// application name and the section make one group ("Cadrelle/Provider").
// Application, section and key names match without regard to letter case,
// as the registry's do; a new name is stored as spelt by its first writer.

#include <QString>

namespace cadrelle::settings {

// The value, or the default when the application, the section or the key
// is missing or the file cannot be read (also when it is not a regular
// file: a FIFO is never waited for).
QString getSetting(const QString& application, const QString& section, const QString& key,
                   const QString& defaultValue = {});

// Stores the value; true when it was written. Empty names are refused, and
// a file that is not a regular one is left as it is.
bool saveSetting(const QString& application, const QString& section, const QString& key,
                 const QString& value);

// Redirects the per-user file (tests, portable installations); an empty path
// goes back to the user's configuration folder.
void setUserSettingsFile(const QString& path);
QString userSettingsFile();

} // namespace cadrelle::settings
