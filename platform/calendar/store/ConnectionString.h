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

} // namespace cadrelle::calendar
