#pragma once
// The linked patient bases of the patient-records program: what is said
// when one of them is not a patient base at all (a file of another kind
// that holds no table Signaletiques).

#include <QString>
#include <QStringList>

namespace cadrelle::patients {

// "La base <path> ne contient pas de table des patients (Signaletiques)."
QString noPatientTableText(const QString& path);

// The first of paths (empty ones skipped) that opens as a database but holds
// no table Signaletiques; empty when there is none. Used after a failure
// that names a missing table, to say which base it was.
QString baseWithoutPatients(const QStringList& paths);

} // namespace cadrelle::patients
