/*
 * Adds a patient in one transaction: the new row is started first, its Compteur value is handed to
 * NextPatientNumber, and the number returned goes into that same row before the commit.
 */
#include "PatientRows.h"

#include "patients/GestionType.h"
#include "platform/jet/Database.h"

namespace cadrelle::testing {

std::int32_t addNumberedPatient(const QString& databasePath, const QString& nom,
                                const QString& prenom, const QDate& born) {
    jet::Database db = jet::Database::open(databasePath);
    db.beginTrans();
    jet::Recordset rs =
        db.openRecordset(QStringLiteral("SELECT * FROM Signaletiques WHERE Compteur = 0"));
    rs.addNew();
    rs.setValue(QStringLiteral("Nom"), nom);
    rs.setValue(QStringLiteral("Prenom"), prenom);
    rs.setValue(QStringLiteral("Date de Naissance"), born);
    const std::int32_t n =
        patients::NextPatientNumber(db, rs.value(QStringLiteral("Compteur")).toInt());
    rs.setValue(QStringLiteral("Numero"), n);
    rs.update();
    // The recordset is closed before the commit and the base after it.
    rs.close();
    db.commitTrans();
    db.close();
    return n;
}

} // namespace cadrelle::testing
