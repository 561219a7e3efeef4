#pragma once
// Creation of Config.mdb, the practice-wide settings and booking-rules
// database of one agenda: table Ini (one text value per section and item)
// and table Regles (the booking rules), each with its index "idxPrimary".
// The layout is a file format that every workstation, the agenda server and
// the web client rely on: names, types, sizes, attributes and index names
// are fixed.

#include "databases/DatabaseCreation.h"
#include "platform/jet/TableDef.h"

#include <QString>

namespace cadrelle::databases {

// The definitions of the two tables, columns in order, as they are created
// (every column not required, text columns allowing ""; Compteur of Regles
// the only AutoNumber).
jet::TableDef CreateIniTable();
jet::TableDef CreateReglesTable();

// Creates folder + "Config.mdb" (Jet 3.0 format asked for, locale
// ";LANGID=0x0409;CP=1252;COUNTRY=0") with both tables, empty. The folder
// is used as given and must end with a separator (DataFolder always does).
// A file of that name (in any letter case) that exists, or appears meanwhile from another
// workstation, is never touched: AlreadyThere. Any failure (missing or
// read-only folder, disk full) leaves no file behind, shows the failure
// message (reportCreationFailure) and gives Failed with its text.
CreationResult CreateConfigDatabase(const QString& folder);

} // namespace cadrelle::databases
