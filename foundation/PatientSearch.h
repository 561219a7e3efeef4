#pragma once
// The patient number of an appointment body and the one query that searches
// patients by name across the linked patient bases.

#include <QString>

#include <cstdint>

namespace cadrelle::foundation {

// The patient number kept in an appointment body (fields each followed by
// "§"; field 11, counting from 0): its leading number, blanks ignored,
// rounded half to even. An empty or non-numeric field gives 0, and so does a
// body that has no field 11 (an appointment that the appointment dialog did
// not write): such an appointment concerns no known patient.
std::int32_t PatientNumberFromBody(const QString& body);

// Makes sure that the patient base at path has the storage indexes that
// serve the search by the beginning of Nom and of Prenom (see
// jet::Database::ensureSearchIndex): made once when missing, without
// waiting for another workstation. A base that cannot take them (a genuine
// Access file, read-only, busy, missing) is searched as it is; nothing is
// reported. A file is looked at again only once it has changed (a file
// that could not take them, a minute later at the soonest).
void EnsurePatientSearchIndexes(const QString& path);

// The Jet query over table Signaletiques of each base: one parenthesised
// copy of the search per path, joined by "UNION ALL ", each sorted by Nom
// then Prenom. The chain stops at the first empty path (path 3 is used only
// after path 2, path 4 only after path 3); with includeAgendaBase the base
// program().PatientFolder + "Patients.mdb" is appended last. An empty path 1
// gives an empty text. The two prefixes come with their apostrophes already
// doubled (EscapeSqlQuotes). File names are matched without regard to
// case, so each path is written as the existing file's own spelling when
// there is one ("Patients.mdb" finds the "patients.mdb" that the creation
// wrote; "\" reads as "/"); a path that names no file stays as given. Each copy is built in one
// pass, so a path or a prefix is inserted as it is and never rescanned for the placeholders of the
// other values.
QString BuildPatientSearchSQL(const QString& path1, const QString& path2, const QString& path3,
                              const QString& path4, const QString& lastNamePrefix,
                              const QString& firstNamePrefix, bool includeAgendaBase);

} // namespace cadrelle::foundation
