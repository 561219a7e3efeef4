// A damaged genuine Access file as a linked patient base: the search dialog
// and the linked identity form say in French that the base is damaged or
// unreadable, the agenda goes on (the next search, the next patient), and
// nothing is written anywhere.

#include "AccessDamage.h"
#include "PatientBases.h"

#include "foundation/CurrentPatient.h"
#include "patients/Recherche_patient.h"
#include "patients/frmSignaletiques2_AG.h"
#include "platform/forms/DataGrid.h"
#include "platform/jet/AccessReader.h"

#include <QDir>
#include <QLineEdit>

using namespace cadrelle;
using namespace cadrelle::patients;
using foundation::CurrentPatient;
using foundation::PatientChoice;
namespace ct = cadrelle::testing;

namespace {

// Keeps one sound linked base, with DUPONT as number 7, beside the damaged files. Each test can
// then show that the same dialog or form still works after a failure.
class DamagedBaseTest : public ct::PatientFolders {
  protected:
    void SetUp() override {
        PatientFolders::SetUp();
        ct::addPatientRow(linked,
                          ct::patientRow("DUPONT", "Marie", QDate(1985, 3, 12), 7, "Cabinet"));
        // Smaller limits than the program's: a looping file fails sooner.
        oldLimits = jet::detail::readerLimits();
        // The limits are shared by every reader in the process, so the old ones are saved first
        // and put back in TearDown. 256 << 20 is 268,435,456.
        jet::detail::setReaderLimits({qint64(256) << 20, 2});
    }
    // A failed ASSERT leaves a test at once with its window still loaded. Both windows are shared
    // by the tests, so they are unloaded here, before the base class cleans up.
    void TearDown() override {
        Recherche_patient_AG().unload(forms::UnloadMode::FromCode, true);
        frmSignaletiques2_AG().unload(forms::UnloadMode::FromCode, true);
        jet::detail::setReaderLimits(oldLimits);
        PatientFolders::TearDown();
    }

    // The sentence both windows must show, with the path of the damaged file. The tests compare
    // only the start of the message, so text after the line break is left open.
    static QString damagedText(const QString& path) {
        return "La base " + path + " est endommagée ou illisible.\r\n";
    }

    jet::detail::ReaderLimits oldLimits;
};

} // namespace

TEST_F(DamagedBaseTest, TheSearchSaysSoAndTheNextSearchWorks) {
    auto& p = foundation::program();
    // One dialog serves every round; it is loaded and unloaded for each kind of damage.
    PatientSearchDialog& d = Recherche_patient_AG();
    for (const ct::AccessDamageCase& c : ct::accessDamages()) {
        // A new folder for each case, so the comparison of its bytes concerns this file alone.
        ct::TempFolder folder;
        const QString path = ct::damagedAccessFile(folder, c.damage);
        if (path.isEmpty())
            GTEST_SKIP() << "the Access test data are not there";
        // Taken before the dialog touches the base. The map goes by file name, so a file added
        // beside the base would show up as well as a changed byte.
        const QMap<QString, QByteArray> before = ct::folderBytes(folder.path());
        p.LinkedBasePath1 = path;
        d.load();
        d.control<QLineEdit>("Text1")->setText("du");
        // Cleared after the load, so the count below covers the click alone.
        ui.clear();
        d.Btn_Rechercher_Click(1);
        // Exactly one message: the damage is neither passed over in silence nor reported twice.
        ASSERT_EQ(ui.messages().size(), 1u) << c.name;
        EXPECT_TRUE(ui.messages().back().text.startsWith(
            "Erreur 3343 lors de la recherche d'une fiche\r\n" + damagedText(path)))
            << c.name << ": " << ui.messages().back().text.toStdString();
        EXPECT_TRUE(d.isLoaded());
        EXPECT_EQ(ct::folderBytes(folder.path()), before) << c.name;
        // The agenda goes on: the same dialog searches a sound base.
        p.LinkedBasePath1 = linked;
        // The dialog is not loaded again, so the search itself must pick up the new path. "du" is
        // still in the box and has to find "DUPONT" whatever the case.
        ui.clear();
        d.Btn_Rechercher_Click(1);
        EXPECT_TRUE(ui.messages().empty()) << c.name;
        auto* grid = d.control<forms::DataGrid>("DBGrid1");
        ASSERT_EQ(grid->model()->rowCount(), 1) << c.name;
        EXPECT_EQ(grid->cellText(0, 1), "DUPONT");
        d.unload();
    }
}

TEST_F(DamagedBaseTest, TheLinkedFormSaysSoAndTheNextPatientOpens) {
    auto& p = foundation::program();
    LinkedIdentityForm& form = frmSignaletiques2_AG();
    for (const ct::AccessDamageCase& c : ct::accessDamages()) {
        ct::TempFolder folder;
        const QString path = ct::damagedAccessFile(folder, c.damage);
        if (path.isEmpty())
            GTEST_SKIP() << "the Access test data are not there";
        const QMap<QString, QByteArray> before = ct::folderBytes(folder.path());
        p.LinkedBasePath1 = path;
        // A number other than zero, so that the zero expected after the failure proves the current
        // patient was cleared.
        CurrentPatient().Numero = 10248;
        CurrentPatient().Base = "Cabinet";
        PatientChoice() = foundation::PatientChoiceLinkedBase;
        ui.clear();
        // The form takes its patient from the shared record while loading, so number, base and
        // choice are set before this call.
        form.load();
        ASSERT_EQ(ui.messages().size(), 1u) << c.name;
        EXPECT_TRUE(ui.messages().back().text.startsWith(
            "La fiche du patient ne peut être ouverte : " + damagedText(path)))
            << c.name << ": " << ui.messages().back().text.toStdString();
        EXPECT_EQ(CurrentPatient().Numero, 0) << c.name;
        form.unload(forms::UnloadMode::FromCode, true);
        // Compared after the unload, so a write made while closing the form would be caught too.
        EXPECT_EQ(ct::folderBytes(folder.path()), before) << c.name;
        // The agenda goes on: the next patient, in a sound base, opens.
        p.LinkedBasePath1 = linked;
        // The failed opening reset the number to 0, so the next patient has to be chosen afresh.
        CurrentPatient().Numero = 7;
        CurrentPatient().Base = "Cabinet";
        ui.clear();
        form.load();
        EXPECT_TRUE(ui.messages().empty()) << c.name;
        // The name was not set here, so it can only have come from the row in the sound base.
        EXPECT_EQ(CurrentPatient().Nom, "DUPONT") << c.name;
        form.unload(forms::UnloadMode::FromCode, true);
    }
}

TEST_F(DamagedBaseTest, ALinkedBaseWithoutPatientsIsNamedOnceInFrench) {
    // A genuine Access base of another kind (no table Signaletiques) as the
    // second link: the search and the linked form name that base, once.
    auto& p = foundation::program();
    // This file is intact and readable; what fails is the missing table, so the message must
    // differ from the one for damage.
    const QString other = ct::copyAccessTestFile(tmp, "nwind.mdb");
    if (other.isEmpty())
        GTEST_SKIP() << "the Access test data are not there";
    const QString said =
        "La base " + other + " ne contient pas de table des patients (Signaletiques).";
    p.LinkedBasePath2 = other;
    p.LinkedBaseIdentity2 = "Autre";
    PatientSearchDialog& d = Recherche_patient_AG();
    d.load();
    ui.clear();
    d.Btn_Rechercher_Click(1);
    ASSERT_EQ(ui.messages().size(), 1u);
    // The whole text is compared this time, so nothing may follow the sentence.
    EXPECT_EQ(ui.messages().back().text, "Erreur 3078 lors de la recherche d'une fiche\r\n" + said);
    d.unload();

    CurrentPatient().Numero = 7;
    // "Autre" is the identity given to the second link, which leads the form to that base. Number
    // 7 does exist in the sound base, so opening the wrong one would show DUPONT and no message.
    CurrentPatient().Base = "Autre";
    PatientChoice() = foundation::PatientChoiceLinkedBase;
    ui.clear();
    LinkedIdentityForm& form = frmSignaletiques2_AG();
    form.load();
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages().back().text, "La fiche du patient ne peut être ouverte : " + said);
    form.unload(forms::UnloadMode::FromCode, true);
}
