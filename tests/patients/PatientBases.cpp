/*
 * Builds real patient bases under a test's temporary folder and points the program-wide settings
 * at them. PatientFolders::SetUp creates two bases, stores their paths in foundation::program(),
 * and clears the current patient and the patient choice, so that tests start from the same state.
 * IdentityForms adds a fixed clock on top and unloads both forms before the inherited teardown
 * runs. The row and query helpers open the base by its path on each call, so they work on the file
 * and not on what a form holds.
 */
#include "PatientBases.h"

#include "databases/modCreerBasePatients.h"
#include "foundation/CurrentPatient.h"
#include "patients/GestionType.h"
#include "patients/IdentityRules.h"
#include "patients/frmSignaletiques2_AG.h"
#include "patients/frmSignaletiques_AG.h"
#include "platform/jet/Database.h"
#include "platform/text/Files.h"

#include <QDir>
#include <QDirIterator>

namespace cadrelle::testing {

QString makePatientBase(const QString& folder) {
    QDir().mkpath(folder);
    // The creation gets a copy, so folder keeps its value for the path built below.
    QString f = folder;
    databases::CreatePatientsDatabase(f);
    // The file as it is on disk (the creation names it "patients.mdb").
    return text::resolvePath(foundation::EnsureBackslash(folder) + QStringLiteral("Patients.mdb"));
}

void addPatientRow(const QString& path, const QVariantMap& values) {
    jet::Database db = jet::Database::open(path);
    jet::Recordset rs = db.openRecordset(QStringLiteral("Signaletiques"));
    rs.addNew();
    // Columns missing from values are not touched, so a test can leave one at whatever a new row
    // starts with.
    for (auto it = values.begin(); it != values.end(); ++it)
        rs.setValue(it.key(), it.value());
    rs.update();
}

QVariantMap patientRow(const QString& nom, const QString& prenom, const QDate& born, int numero,
                       const QString& base) {
    return {{QStringLiteral("Nom"), nom},
            {QStringLiteral("Prenom"), prenom},
            {QStringLiteral("Date de Naissance"), born},
            {QStringLiteral("Numero"), numero},
            {QStringLiteral("Base"), base}};
}

QMap<QString, QByteArray> folderBytes(const QString& folder) {
    QMap<QString, QByteArray> out;
    // Hidden files and subfolders count too. The keys are the paths the iterator returns, so files
    // of the same name in two folders stay apart.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        out.insert(file, readBytes(file));
    }
    return out;
}

QVariant firstValue(const QString& path, const QString& sql) {
    jet::Database db = jet::Database::open(path);
    jet::Recordset rs = db.openRecordset(sql, jet::RecordsetType::Snapshot);
    // The text for an empty result keeps "no row" distinct from a row whose column is Null.
    return rs.eof() ? QVariant(QStringLiteral("<no row>")) : rs.value(0);
}

void PatientFolders::SetUp() {
    agendaFolder = tmp.path() + QStringLiteral("/Agenda/");
    agenda = makePatientBase(agendaFolder);
    linked = makePatientBase(tmp.path() + QStringLiteral("/Mirabeth/Cabinet"));
    auto& p = foundation::program();
    p.PatientFolder = agendaFolder;
    p.LinkedBasePath1 = linked;
    p.LinkedBaseIdentity1 = QStringLiteral("Cabinet");
    // These values outlive a single test, so the slots not in use are emptied explicitly.
    p.LinkedBasePath2 = p.LinkedBasePath3 = p.LinkedBasePath4 = QString();
    p.LinkedBaseIdentity2 = p.LinkedBaseIdentity3 = p.LinkedBaseIdentity4 = QString();
    // The callback captures this, so TearDown has to replace it before the fixture is destroyed.
    foundation::setPatientNameDisplay([this](const QString& name) { label = name; });
    patients::ClearCurrentPatient();
    foundation::PatientChoice() = 0;
}

void PatientFolders::TearDown() {
    foundation::setPatientNameDisplay({});
    patients::ClearCurrentPatient();
    foundation::PatientChoice() = 0;
    auto& p = foundation::program();
    p.LinkedBasePath1 = p.LinkedBaseIdentity1 = QString();
}

void IdentityForms::SetUp() {
    PatientFolders::SetUp();
    patients::setFormsClock([] { return QDate(2024, 6, 1); });
}

void IdentityForms::TearDown() {
    // The forms go first, while the fixed clock and the program values they were loaded with still
    // stand.
    patients::frmSignaletiques_AG().unload(forms::UnloadMode::FromCode, true);
    patients::frmSignaletiques2_AG().unload(forms::UnloadMode::FromCode, true);
    patients::setFormsClock({});
    PatientFolders::TearDown();
}

} // namespace cadrelle::testing
