#pragma once
// The current patient's procedures: filling the record from a row of the
// patient base or by number, clearing it, the number of a new patient and
// the patient's key. The record itself and PatientChoice are program-wide
// values of the foundation (foundation/CurrentPatient.h).
//
// Every successful load shows "Nom Prenom" on the main window's patient
// label; a clear empties it. A load that fails (no such row, the base
// unreadable, Nom, Prenom, the birth date or the number Null, a value that
// does not convert) clears the record: it never holds a mixture of two
// patients, and nothing is reported.

#include "foundation/CurrentPatient.h"

#include <QString>

#include <cstdint>

namespace cadrelle::jet {
class Database;
class Recordset;
} // namespace cadrelle::jet

namespace cadrelle::patients {

using foundation::CurrentPatient;
using foundation::PatientChoice;
using foundation::PatientRecord;

// Fills the record from the current row of a recordset on Signaletiques
// (the identity forms' data control), Agenda = PatientKey of its number
// with the base just read.
void LoadCurrentPatientFromRow(const jet::Recordset& row);

// Fills the record from the agenda base's row of that number
// (PatientFolder + "Patients.mdb"); Agenda = the number as decimal text.
// The base stays open between loads and shows what other workstations
// wrote; it is opened again when the file is another one (replaced,
// restored, another folder) or its schema changed.
void LoadCurrentPatient(std::int32_t numero);

// The empty record; the label shows nothing.
void ClearCurrentPatient();

// The number to give a patient row being added to a patient base: the
// larger of its auto-increment Compteur and the highest Numero in use + 1
// (Compteur when the table has no number yet, or when the highest number
// cannot be read).
//
// It reads through the caller's connection and must run inside the
// caller's write transaction, between the addition of the row (which gives
// its Compteur) and its writing, so that two workstations adding patients
// at once never get the same number:
//
//     db.beginTrans();
//     rs.addNew(); ...
//     rs.setValue("Numero", NextPatientNumber(db, rs.value("Compteur").toInt()));
//     rs.update();
//     db.commitTrans();
//
// A base that cannot be read at all throws jet::JetError to the caller.
std::int32_t NextPatientNumber(jet::Database& patients, std::int32_t compteur);

// The key of a patient number in the base named by CurrentPatient().Base
// ("Agenda" when empty): the base, then the number on at least 8 digits
// ("Agenda00000042"). Empty for a number of 0 or less.
QString PatientKey(std::int32_t numero);

} // namespace cadrelle::patients
