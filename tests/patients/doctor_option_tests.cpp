// The attending-doctor options of both identity forms, clicked as a user
// does: exactly one of "Autre confrère", "Moi-même depuis le : " and "Sans
// médecin traitant" is ticked after every click (a click on the ticked one
// keeps it), and the save stores what the window shows, read back from the
// files.

#include "PatientBases.h"

#include "foundation/CurrentPatient.h"
#include "patients/GestionType.h"
#include "patients/IdentityRules.h"
#include "patients/frmSignaletiques2_AG.h"
#include "patients/frmSignaletiques_AG.h"
#include "platform/jet/Database.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

using namespace cadrelle;
using namespace cadrelle::patients;
using foundation::CurrentPatient;
using foundation::PatientChoice;
namespace ct = cadrelle::testing;

namespace {

class DoctorOptions : public ct::IdentityForms {};

// "1", "2", "4": a click on Option1, Option2, Option4; "n": the doctor's
// names typed into the two boxes.
struct Case {
    const char* stored; // Sesam_Divers when the form opens
    const char* steps;
    const char* ticked; // the option ticked at the end
    const char* sesam;  // Sesam_Divers saved
    bool contrat;       // Contrat saved
};

const Case kCases[] = {
    // Back to "Sans médecin traitant" after naming a doctor.
    {"@", "1n4", "Option4", "@", false},
    {"@", "1n", "Option1", "MARTIN@Paul", true},
    {"@", "4", "Option4", "@", false},
    {"@", "2", "Option2", "MOI-MEME@", true},
    {"@", "21n", "Option1", "MARTIN@Paul", true},
    {"@", "1n2", "Option2", "MOI-MEME@", true},
    {"@", "1n24", "Option4", "@", false},
    {"MARTIN@Paul", "1", "Option1", "MARTIN@Paul", true},
    {"MARTIN@Paul", "4", "Option4", "@", false},
    {"MARTIN@Paul", "44", "Option4", "@", false},
    {"MARTIN@Paul", "2", "Option2", "MOI-MEME@", true},
    {"MOI-MEME@", "2", "Option2", "MOI-MEME@", true},
    {"MOI-MEME@", "1n", "Option1", "MARTIN@Paul", true},
    {"MOI-MEME@", "4", "Option4", "@", false},
};

// Runs the steps on the loaded form; after each click exactly the clicked
// option is ticked.
void clickThrough(IdentityForm& form, const Case& c) {
    const QString options[] = {"Option1", "Option2", "Option4"};
    for (const char* s = c.steps; *s; ++s) {
        if (*s == 'n') {
            form.control<QLineEdit>("txt_MTnom")->setText("MARTIN");
            form.control<QLineEdit>("txt_MTprenom")->setText("Paul");
            continue;
        }
        const QString clicked = QStringLiteral("Option") + QLatin1Char(*s);
        QTest::mouseClick(form.control<QRadioButton>(clicked), Qt::LeftButton);
        for (const QString& o : options)
            EXPECT_EQ(form.control<QRadioButton>(o)->isChecked(), o == clicked)
                << c.stored << " " << c.steps << ": " << o.toStdString() << " after a click on "
                << clicked.toStdString();
    }
    EXPECT_TRUE(form.control<QRadioButton>(c.ticked)->isChecked()) << c.stored << " " << c.steps;
}

} // namespace

TEST_F(DoctorOptions, TheAgendaFormSavesTheOptionItShows) {
    int numero = 100;
    for (const Case& c : kCases) {
        QVariantMap row =
            ct::patientRow(QStringLiteral("P%1").arg(numero), "X", QDate(1970, 1, 1), numero);
        row.insert("Sesam_Divers", QString::fromUtf8(c.stored));
        ct::addPatientRow(agenda, row);
        CurrentPatient().Numero = numero;
        CurrentPatient().Base = "Agenda";
        PatientChoice() = foundation::PatientChoiceAgendaBase;
        AgendaIdentityForm& form = frmSignaletiques_AG();
        form.load();
        clickThrough(form, c);
        form.btn_enregistrer_Click();
        ASSERT_FALSE(form.isLoaded());
        const QString where = QStringLiteral(" FROM Signaletiques WHERE Numero = %1").arg(numero);
        EXPECT_EQ(ct::firstValue(agenda, "SELECT Sesam_Divers" + where), QVariant(QString(c.sesam)))
            << c.stored << " " << c.steps;
        EXPECT_EQ(ct::firstValue(agenda, "SELECT Contrat" + where), QVariant(c.contrat))
            << c.stored << " " << c.steps;
        ++numero;
    }
    // A new patient starts on "Sans médecin traitant" and keeps it.
    PatientChoice() = foundation::PatientChoiceNewPatient;
    AgendaIdentityForm& form = frmSignaletiques_AG();
    form.load();
    clickThrough(form, {"", "1n4", "Option4", "@", false});
}

TEST_F(DoctorOptions, TheLinkedFormSavesTheOptionItShowsInBothBases) {
    int numero = 200;
    for (const Case& c : kCases) {
        QVariantMap row = ct::patientRow(QStringLiteral("P%1").arg(numero), "X", QDate(1970, 1, 1),
                                         numero, "Cabinet");
        row.insert("Sesam_Divers", QString::fromUtf8(c.stored));
        ct::addPatientRow(linked, row);
        CurrentPatient().Numero = numero;
        CurrentPatient().Base = "Cabinet";
        PatientChoice() = foundation::PatientChoiceLinkedBase;
        LinkedIdentityForm& form = frmSignaletiques2_AG();
        form.load();
        clickThrough(form, c);
        form.btn_enregistrer_Click();
        ASSERT_FALSE(form.isLoaded());
        const QString where = QStringLiteral(" FROM Signaletiques WHERE Numero = %1").arg(numero);
        EXPECT_EQ(ct::firstValue(linked, "SELECT Sesam_Divers" + where), QVariant(QString(c.sesam)))
            << c.stored << " " << c.steps;
        EXPECT_EQ(ct::firstValue(linked, "SELECT Contrat" + where), QVariant(c.contrat))
            << c.stored << " " << c.steps;
        EXPECT_EQ(
            ct::firstValue(agenda, QStringLiteral("SELECT Contrat FROM Signaletiques WHERE Nom = "
                                                  "'P%1'")
                                       .arg(numero)),
            QVariant(c.contrat))
            << c.stored << " " << c.steps;
        ++numero;
    }
}
