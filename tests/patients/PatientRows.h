#pragma once
// Adds patient rows to a patient base the way the identity forms number a
// new patient: one write transaction per patient, the number given by
// NextPatientNumber inside it.

#include <QDate>
#include <QString>

#include <cstdint>

namespace cadrelle::testing {

// Adds one patient and returns the number it was given.
std::int32_t addNumberedPatient(const QString& databasePath, const QString& nom,
                                const QString& prenom, const QDate& born);

} // namespace cadrelle::testing
