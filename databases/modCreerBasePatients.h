#pragma once
// Creation of Patients.mdb, the agenda's own patient database, in the layout
// of the patient-records product's bases: the header table Mirabeth with its
// one identification row, the identity table Signaletiques, the appointment
// mirror Events and the notes table Notes. The patient search reads linked
// bases of the same layout beside it, so names, types, sizes, attributes
// and index names are fixed.

#include "databases/DatabaseCreation.h"
#include "platform/jet/TableDef.h"

#include <QString>

namespace cadrelle::databases {

// The definitions of the four tables, columns in order, as they are created
// (every column not required; text columns allow "", memo columns refuse it;
// Compteur of Signaletiques the only AutoNumber; the header table's columns
// report ordinal positions 1 to 4).
jet::TableDef CreateHeaderTable();
jet::TableDef CreateSignaletiquesTable();
jet::TableDef CreateEventsTable();
jet::TableDef CreateNotesTable();

// Replaces folder with AddTrailingBackslash(folder) (trimmed, a final
// separator), then creates folder + "patients.mdb" (the engine's default
// format, locale ";LANGID=0x0409;CP=1252;COUNTRY=0") with the four tables
// and the header row "Patients", "Agenda", 16 blanks, 16 blanks. The file is
// found afterwards as "Patients.mdb" too (names are matched without regard
// to case); an existing file under any letter case, or one that another
// workstation makes meanwhile, is never touched: AlreadyThere. Any failure
// leaves no file behind, shows the failure message and gives Failed.
CreationResult CreatePatientsDatabase(QString& folder);

} // namespace cadrelle::databases
