#pragma once
// What the program asks of the system: the login and host names that
// identify a workstation, opening a document with its program, closing
// another program's window, and deciphering the command line with the
// shared cipher key.

#include <QString>

#include <optional>

namespace cadrelle::foundation {

// The login name of the user running the program (the account's name, else
// $USER / $LOGNAME), cut to 249 characters; "" when none is known.
QString GetWindowsUserName();

// The host name of the machine, cut to 249 characters.
QString GetComputerNameText();

// Opens the file with the program the desktop associates with it. Returns
// 42 when the desktop took the request, 2 when the file does not exist, 31
// when no program could open it (above 32 means success, as callers expect).
int ShellOpen(const QString& file);

// Asking another program's window to quit by its title is not something the
// Linux desktops offer a program (windows of other programs cannot be found
// by title under Wayland, and the modem tools it served have no such window
// here): this does nothing and returns at once, without any pause.
void CloseWindowByTitle(const QString& title);

// The setting that holds the cipher key: file Agenda.ini of the program
// folder (Config.ini for the web client), section "Cadrelle", key
// "SharedCipherKey". The key is never part of the program.
inline constexpr char kCipherKeySection[] = "Cadrelle";
inline constexpr char kCipherKeyName[] = "SharedCipherKey";

// The key read from the INI file at iniPath; nothing when the file, the
// section or the key is missing or the value is empty.
std::optional<QString> readSharedCipherKey(const QString& iniPath);

// The text that says the key is missing from iniPath, for start-up errors.
QString missingCipherKeyMessage(const QString& iniPath);

// Deciphers one hexadecimal text (the program's command line) with the key
// of Agenda.ini (agendaIniPath(), IniFiles.h). An empty text gives "" without any message. A text
// that cannot be deciphered shows the cipher's "Erreur de décryptage : " box and gives "". A
// missing key shows missingCipherKeyMessage() (error icon, title "Cadrelle") and gives "".
QString DecryptParameter(const QString& text);

// The same with a key given by the caller (the web client reads its own
// Config.ini).
QString DecryptParameter(const QString& text, const QString& key);

} // namespace cadrelle::foundation
