#pragma once
// Patient bases for the tests of the patient windows: the agenda's own
// Patients.mdb in a patient folder, linked bases of the same layout in
// folders of their own, rows added column by column, and the program-wide
// values pointing at them. Messages are recorded, never shown.

#include "TestSupport.h"

#include "foundation/modCadrelle.h"
#include "platform/ui/RecordingUi.h"

#include <QString>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QVariant& v, std::ostream* os) {
    *os << (v.isValid() ? v.typeName() : "Null") << ':' << v.toString().toStdString();
}
QT_END_NAMESPACE

namespace cadrelle::testing {

// A Patients.mdb of the agenda's layout in folder (created); its path.
QString makePatientBase(const QString& folder);
// Adds a row to Signaletiques of the base at path.
void addPatientRow(const QString& path, const QVariantMap& values);
// A patient row's usual columns.
QVariantMap patientRow(const QString& nom, const QString& prenom, const QDate& born, int numero,
                       const QString& base = QStringLiteral("Agenda"));
// The bytes of every file of a folder, by name (to prove nothing changed).
QMap<QString, QByteArray> folderBytes(const QString& folder);
// The first value sql reads from the base at path; "<no row>" when it reads
// no row.
QVariant firstValue(const QString& path, const QString& sql);

class PatientFolders : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    ui::RecordingUi ui;
    TempFolder tmp;
    QString agendaFolder; // ends with "/"
    QString agenda;       // its Patients.mdb
    QString linked;       // a linked base (identity "Cabinet"), linked as base 1
    QString label;        // the main window's patient label
};

// The same for the two identity forms (the agenda base's and a linked
// base's), on a clock fixed at 1 June 2024; both forms are unloaded after
// each test.
class IdentityForms : public PatientFolders {
  protected:
    void SetUp() override;
    void TearDown() override;
};

} // namespace cadrelle::testing
