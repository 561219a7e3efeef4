#pragma once
// Reading a data provider's connection string: the store kind comes from
// its head, compared without regard to case:
//   "Provider=Microsoft.Jet.OLEDB.4.0;Data Source='path';"  -> SQLite store
//   "Provider=XML;Data Source='path';Encoding=iso-8859-1;"  -> XML file store
//   "Provider=XML;Data Source=path"  (the path runs to the end of the text)
//   "Provider=Custom;..."  -> requests answered by a handler
//   "Provider=MAPI;"       -> no such store on this system
// The path keeps what was given, with "\" turned into "/". A quoted path
// ('...' or "...") may hold its own quote doubled, as connection strings
// quote values, so a folder named "Cabinet d'Orthophonie" (or holding ";"
// and "=") reads back exactly. The XML store writes UTF-8 whatever Encoding
// says, so no character is ever lost.

#include <QString>

namespace cadrelle::calendar {

enum class StoreKind { Unknown, Access, Xml, Custom, Mapi };

struct ConnectionInfo {
    StoreKind kind = StoreKind::Unknown;
    QString dataSource; // Access and XML: the file path; "" when missing
    QString rest;       // Custom: what follows "Provider=Custom;"
};

ConnectionInfo parseConnectionString(const QString& connection);

// value between apostrophes, its own apostrophes doubled: "'d''Orthophonie'".
QString quotedConnectionValue(const QString& value);
// The Access provider's connection string of the file at path:
// "Provider=Microsoft.Jet.OLEDB.4.0;Data Source='" + path quoted + "';".
QString accessConnectionString(const QString& path);

// Passwords in connection texts. A password serves the opening of a store
// and is never written to a file or shown: what is kept or shown is the
// text without its password attributes.
//
// A key names a password when, without regard to case, it contains "pwd",
// "passwd" or "password" anywhere ("PWD1", "ENCRYPTED_PWD", "DBPassword",
// "Jet OLEDB:Database Password"), or when one of its word parts is "pass"
// ("UserPass", "SSL Pass", "PASS_PHRASE", "KeyPASS"). Word parts are
// split at anything but a letter, at a lower-case letter followed by a
// capital, and at the last capital of a run followed by a lower-case
// letter ("DBPass" is "DB" and "Pass"); so words that merely begin or end
// with "pass" ("PassiveMode", "Bypass", "Compass", "Passthrough") are no
// password.
bool isPasswordKey(const QString& key);

// The text without its password attributes. It is read as ODBC and OLE DB
// write it: "key=value" pairs split by ";", blanks around "=" and the key,
// a value in braces ("}}" for a brace, ";" allowed) or in quotes (' or ",
// doubled inside), else up to the next ";"; an opening brace or quote that
// never closes holds the rest of the text. The key's end is read both
// ways: OLE DB's ("==" is an "=" inside the key) and ODBC's (the first
// "=", so in "PWD==s3cret" the password is "=s3cret"); the attribute goes
// when either reading names a password. A quoted value that is itself a
// connection text (OLE DB's "Extended Properties", an ODBC driver's
// options) loses its passwords too. Every other attribute stays exactly as
// typed, and a text without a password comes back unchanged.
QString connectionWithoutPassword(const QString& connection);

} // namespace cadrelle::calendar
