// The web client's build of the About box and of the patient forms.
#include "tests/patients/PatientBases.h"

#include "ModalScript.h"

#include "foundation/CurrentPatient.h"
#include "mainwindow/Windows.h"
#include "mainwindow/frmIntro.h"
#include "patients/GestionType.h"
#include "platform/activex/UserControl.h"
#include "platform/jet/Database.h"
#include "webclient/PatientFormsClient.h"
#include "webclient/WebWindowsRegistration.h"
#include "webclient/frmIntroClient.h"

#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace cadrelle;
using foundation::CurrentPatient;
using foundation::PatientChoice;
namespace ct = cadrelle::testing;

// The expected caption is built from buildVersion(), so the test follows a version change without
// an edit. A version 3.1.4 gives "Cadrelle Client Version 3.1.4".
TEST(AboutClient, NamesTheWebClientWithItsVersion) {
    ui::RecordingUi ui;
    webclient::registerWebClientWindows();
    const mainwindow::ProgramVersion v = mainwindow::buildVersion();
    const QString caption = QStringLiteral("Cadrelle Client Version %1.%2.%3")
                                .arg(v.major)
                                .arg(v.minor)
                                .arg(v.revision);
    // Set only at the end of the script's step. If the step never runs, its expectations never run
    // either, and this flag is what makes the test fail.
    bool checked = false;
    {
        // The step has to be queued before showModal, which does not return while the box is open.
        // It inspects the box from inside that call and then closes it with a key.
        ct::ModalScript script;
        script.then([&](QWidget* box) {
            EXPECT_EQ(box->windowTitle(), caption);
            auto text = [box](const char* name) {
                auto* l = box->findChild<QLabel*>(QString::fromLatin1(name));
                return l ? l->text() : QStringLiteral("<none>");
            };
            EXPECT_EQ(text("Label3"), QStringLiteral("Cadrelle Client"));
            EXPECT_EQ(text("Label5"), caption);
            EXPECT_EQ(text("Label6"),
                      QStringLiteral("Cadrelle 2008-%1").arg(QDate::currentDate().year()));
            EXPECT_EQ(text("Label2(1)"), QStringLiteral("Client Cadrelle serveur"));
            EXPECT_EQ(text("Label2(2)"), QStringLiteral("Cette version permet de se connecter "));
            EXPECT_EQ(text("Label2(3)"),
                      QStringLiteral("à un serveur web Cadrelle                    "));
            // The box counts as running while it is open. The same counter must be back at 0 once
            // showModal has returned.
            EXPECT_EQ(forms::ModalFormsRunningCounter(), 1);
            checked = true;
            QTest::keyClick(box, Qt::Key_Space); // any key closes it
        });
        EXPECT_TRUE(mainwindow::WindowRegistry::instance().showModal(
            mainwindow::windowNames::frmIntro, nullptr));
    }
    EXPECT_TRUE(checked);
    EXPECT_EQ(forms::ModalFormsRunningCounter(), 0);
    // The registry is shared by the whole process, so the windows registered here would otherwise
    // remain for the next tests.
    mainwindow::WindowRegistry::instance().clear();
}

namespace {

// The agenda base of the agenda program (PatientFolder) holds "AGENDA"
// patients; the web client's one base (LinkedBasePath1) "CLIENT" patients.
class ClientPatients : public ct::PatientFolders {
  protected:
    // The base fixture comes first because it prepares the two bases. Each row has its own name
    // and number, so a result tells which base was read.
    void SetUp() override {
        PatientFolders::SetUp();
        ct::addPatientRow(agenda, ct::patientRow("AGENDA", "Seul", QDate(1970, 1, 1), 1));
        ct::addPatientRow(linked, ct::patientRow("CLIENT", "Anne", QDate(1980, 5, 2), 7));
    }
    // The forms live outside the test body, so they are unloaded here, even after a failed ASSERT
    // has left a test early. Both go before the base fixture is torn down.
    void TearDown() override {
        webclient::Recherche_patient_AG().unload(forms::UnloadMode::FromCode, true);
        webclient::frmSignaletiques2_AG().unload(forms::UnloadMode::FromCode, true);
        PatientFolders::TearDown();
    }
    // Returns the first column of the first row. A query without rows gives "<no row>", which
    // differs from a count of 0 or an empty field.
    static QVariant value(const QString& path, const QString& sql) {
        jet::Database db = jet::Database::open(path);
        jet::Recordset rs = db.openRecordset(sql, jet::RecordsetType::Snapshot);
        return rs.eof() ? QVariant(QStringLiteral("<no row>")) : rs.value(0);
    }
};

} // namespace

TEST_F(ClientPatients, TheSearchReadsTheClientsBaseAndCreatesNothing) {
    webclient::PatientSearchClient& d = webclient::Recherche_patient_AG();
    d.load();
    ASSERT_TRUE(d.isLoaded());
    auto* linkedButton = d.control<activex::UserControl>(QStringLiteral("Btn_Rechercher(1)"));
    ASSERT_NE(linkedButton, nullptr);
    EXPECT_EQ(linkedButton->widthTwips(), 4245);
    // Both buttons must end in the same base. Reading the agenda base instead would show "AGENDA"
    // in Nom, with the same count of 1.
    for (int index : {1, 2}) {
        SCOPED_TRACE(index);
        d.control<QLineEdit>(QStringLiteral("Text1"))->setText(QString());
        d.Btn_Rechercher_Click(index);
        EXPECT_EQ(d.data()->databaseName(), linked);
        EXPECT_EQ(d.data()->recordCount(), 1);
        EXPECT_EQ(d.data()->recordset().value(QStringLiteral("Nom")).toString(), "CLIENT");
    }
    // A known value is put in the shared choice first, so that a refused creation that changed it
    // would show in the last check.
    PatientChoice() = 2;
    d.Btn_Creer_Patient_Click();
    QTest::keyClick(d.window(), Qt::Key_F11);
    // One message comes from the button and one from F11, so the keyboard path is refused like the
    // click.
    ASSERT_EQ(ui.messages().size(), 2u);
    for (const auto& m : ui.messages()) {
        EXPECT_EQ(m.text, QStringLiteral("Option non disponible dans un accès à distance"));
        EXPECT_EQ(m.title, QStringLiteral("Cadrelle"));
        // The mask keeps the icon bits and drops the button bits: a style of 0x31 gives 0x30,
        // which is vbExclamation.
        EXPECT_EQ(m.style & 0xF0, ui::vbExclamation);
    }
    EXPECT_TRUE(d.isLoaded());
    EXPECT_EQ(PatientChoice(), 2);
}

TEST_F(ClientPatients, TheIdentityFormSavesTheRowShownOnly) {
    CurrentPatient().Numero = 7;
    // The current patient names a base other than the linked one. The form must still open the
    // linked base, as basePath() shows below.
    CurrentPatient().Base = QStringLiteral("Autre base");
    webclient::LinkedIdentityClient& form = webclient::frmSignaletiques2_AG();
    form.load();
    ASSERT_TRUE(form.isLoaded());
    EXPECT_EQ(form.basePath(), linked);
    form.control<QLineEdit>(QStringLiteral("txtFields(12)"))
        ->setText(QStringLiteral("06 00 00 00 07"));
    form.btn_enregistrer_Click();
    // A successful save unloads the form. If it is still loaded, the last recorded message is
    // printed as the likely reason.
    EXPECT_FALSE(form.isLoaded()) << (ui.messages().empty()
                                          ? ""
                                          : ui.messages().back().text.toStdString());
    EXPECT_EQ(value(linked, "SELECT Telephone1 FROM Signaletiques WHERE Numero = 7"),
              QVariant("06 00 00 00 07"));
    // No agenda row, no Notes row, no back-link.
    EXPECT_EQ(value(agenda, "SELECT count(*) FROM Signaletiques"), QVariant(1));
    EXPECT_EQ(value(agenda, "SELECT count(*) FROM Notes"), QVariant(0));
    // A missing row would also convert to 0, but the telephone check above already needs row 7 to
    // exist.
    EXPECT_FALSE(value(linked, "SELECT Agenda FROM Signaletiques WHERE Numero = 7").toInt());
    EXPECT_EQ(CurrentPatient().Numero, 7);
}
