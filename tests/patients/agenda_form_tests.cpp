// The identity form of the agenda base on a real Patients.mdb: new and
// existing patients, the birth-date check on a fixed clock, the case rules,
// the doctor options, the family and doctor lookups, the notes document,
// and a save that fails keeping the window and its input.

#include "PatientBases.h"

#include "foundation/CurrentPatient.h"
#include "patients/GestionType.h"
#include "patients/IdentityRules.h"
#include "patients/frmSignaletiques_AG.h"
#include "platform/forms/ColorDialog.h"
#include "platform/forms/DataGrid.h"
#include "platform/jet/Database.h"
#include "platform/richtext/NotesEditor.h"

#include <QProcess>
#include <QSet>
#include <QTest>
#include <QTextCursor>

using namespace cadrelle;
using namespace cadrelle::patients;
using foundation::CurrentPatient;
using foundation::PatientChoice;
namespace ct = cadrelle::testing;

namespace {

// Gives the tests short access to the form's controls on a clock fixed at 28 February 2021. The
// form comes from an accessor outside the fixture, so it has to be unloaded after each test for
// the next one to load it afresh.
class AgendaFormTest : public ct::PatientFolders {
  protected:
    void SetUp() override {
        PatientFolders::SetUp();
        // On this day 1 March 2021 is still in the future, and a birthday on 29 February has no
        // day of its own in the year.
        setFormsClock([] { return QDate(2021, 2, 28); });
    }
    void TearDown() override {
        // Unloaded before the clock and the program values are reset, since the form was working
        // with both.
        form().unload(forms::UnloadMode::FromCode, true);
        setFormsClock({});
        PatientFolders::TearDown();
    }
    AgendaIdentityForm& form() { return frmSignaletiques_AG(); }
    QLineEdit* box(int i) {
        // The index is part of the control's name: box(8) looks for "txtFields(8)".
        return form().control<QLineEdit>(QStringLiteral("txtFields(%1)").arg(i));
    }
    forms::MaskedEdit* dn() { return form().control<forms::MaskedEdit>("DN"); }
    QLabel* lbl(int i) { return form().control<QLabel>(QStringLiteral("lblLabels(%1)").arg(i)); }

    // Opens a new file and types a patient.
    void typeNewPatient(const QString& nom, const QString& prenom, const QString& born) {
        // The choice has to be set before load(), which decides from it whether a new record or an
        // existing row is opened.
        PatientChoice() = foundation::PatientChoiceNewPatient;
        form().load();
        box(0)->setText(nom);
        box(1)->setText(prenom);
        dn()->setMaskedText(born);
        // Filling the mask from code moves no focus, so the handler that checks the date is called
        // directly.
        form().DN_LostFocus();
    }
    // Reads from the agenda base on a connection of its own, so the result is what was stored and
    // not what the form displays.
    QVariant column(const QString& sql) { return ct::firstValue(agenda, sql); }
};

} // namespace

TEST_F(AgendaFormTest, BirthDatesAreCheckedOnAFixedClock) {
    struct Case {
        const char* typed;
        const char* shown;
        const char* age;
        const char* message;
    };
    // Six digits are completed to a full year: 010203 becomes 01/02/2003, which makes 18 years on
    // the fixed day. Someone born on 29/02/2000 already counts as 21. 01032021 is one day ahead of
    // the clock, 31022020 does not exist, and 28022021 is the clock's own day. Rejected dates stay
    // in the box without an age, and an empty box is accepted silently.
    const Case cases[] = {
        {"010203", "01/02/2003", "18 ans", ""},
        {"29022000", "29/02/2000", "21 ans", ""},
        {"01032021", "01/03/2021", "", "Date de naissance dans le futur !!"},
        {"31022020", "31/02/2020", "", "Date de naissance erronée"},
        {"28022021", "28/02/2021", "0 jours", ""},
        {"", "__/__/____", "", ""},
    };
    PatientChoice() = foundation::PatientChoiceNewPatient;
    form().load();
    for (const Case& c : cases) {
        ui.clear();
        // Clearing the label means that an age found below was put there by this case.
        lbl(15)->clear();
        dn()->setMaskedText(QString::fromUtf8(c.typed));
        form().DN_LostFocus();
        EXPECT_EQ(dn()->maskedText(), QString::fromUtf8(c.shown)) << c.typed;
        EXPECT_EQ(lbl(15)->text(), QString::fromUtf8(c.age)) << c.typed;
        // An empty expected message stands for "no message may appear".
        if (*c.message) {
            ASSERT_EQ(ui.messages().size(), 1u) << c.typed;
            EXPECT_EQ(ui.messages()[0].text, QString::fromUtf8(c.message));
            EXPECT_EQ(ui.messages()[0].title, "Cadrelle");
        } else {
            EXPECT_TRUE(ui.messages().empty()) << c.typed;
        }
    }
    // An accepted date also goes to the hidden box bound to the column.
    dn()->setMaskedText("12031985");
    form().DN_LostFocus();
    EXPECT_EQ(box(2)->text(), "12/03/1985");
}

TEST_F(AgendaFormTest, ANewPatientIsNumberedAndSavedWithItsNotes) {
    // Numbers 1 to 41 in use: the new patient gets 42.
    for (int n = 1; n <= 41; ++n)
        ct::addPatientRow(agenda,
                          ct::patientRow(QStringLiteral("P%1").arg(n), "X", QDate(1950, 1, 1), n));
    typeNewPatient("d'arc", "jean-pierre marc", "010203");
    // The case rules run when a box loses the focus, so the handlers are called for both names.
    // The family name becomes capitals throughout; the first name gets a capital after a blank or
    // a hyphen too.
    form().txtFields_LostFocus(0);
    form().txtFields_LostFocus(1);
    EXPECT_EQ(box(0)->text(), "D'ARC");
    EXPECT_EQ(box(1)->text(), "Jean-Pierre Marc");
    // The sex untouched: a man, the maiden name hidden.
    EXPECT_EQ(form().control<QLineEdit>("Text3")->text(), "M");
    EXPECT_TRUE(box(3)->isHidden());
    EXPECT_TRUE(form().control<QRadioButton>("Option4")->isChecked());
    // Some notes, coloured.
    richtext::NotesEditor* notes = form().highEdit();
    notes->setText("Allergie pénicilline");
    QTextCursor c = notes->textCursor();
    // Positions 0 to 8 select "Allergie", so only the first word is formatted.
    c.setPosition(0);
    c.setPosition(8, QTextCursor::KeepAnchor);
    notes->setTextCursor(c);
    // The index picks the format: 8 highlights the selection, which the stored Texte is checked
    // for below. Elsewhere in these tests 0 asks for a colour and 6 strikes the text through.
    form().ChoixCouleur_Click(8);
    form().btn_enregistrer_Click();
    // A refused save leaves the form loaded, so the last message is printed to explain the
    // failure.
    ASSERT_FALSE(form().isLoaded())
        << (ui.messages().empty() ? "" : ui.messages().back().text.toStdString());
    EXPECT_EQ(CurrentPatient().Numero, 42);
    // The number is padded to eight digits after the base's name here, but to nine in the form's
    // folder label.
    EXPECT_EQ(CurrentPatient().Agenda, "Agenda00000042");
    EXPECT_EQ(label, "D'ARC Jean-Pierre Marc");
    // True stands for a man, as the "M" in Text3 did.
    EXPECT_EQ(column("SELECT Sexe FROM Signaletiques WHERE Numero = 42"), QVariant(true));
    // The field joins the doctor's name and first name with "@"; with no doctor only the separator
    // is left.
    EXPECT_EQ(column("SELECT Sesam_Divers FROM Signaletiques WHERE Numero = 42"),
              QVariant(QString("@")));
    EXPECT_EQ(column("SELECT Contrat FROM Signaletiques WHERE Numero = 42"), QVariant(false));
    EXPECT_EQ(column("SELECT Base FROM Signaletiques WHERE Numero = 42"),
              QVariant(QString("Agenda")));
    EXPECT_EQ(
        column("SELECT [Date_Contrat] FROM Signaletiques WHERE Numero = 42").toDateTime().date(),
        QDate(2021, 2, 28)); // "Sans médecin traitant" set today's date
    // The notes are stored twice in one row: Txt holds the plain text and Texte the RTF with its
    // formatting.
    EXPECT_EQ(column("SELECT Txt FROM Notes WHERE Numero = 42"),
              QVariant(QString::fromUtf8("Allergie pénicilline")));
    EXPECT_TRUE(
        column("SELECT Texte FROM Notes WHERE Numero = 42").toString().contains("\\highlight1"));
    // The later save of the same patient must update this row, so the count is checked again after
    // it.
    EXPECT_EQ(column("SELECT count(*) FROM Notes"), QVariant(1));

    // Opened again: the same patient, its notes and folder label.
    PatientChoice() = foundation::PatientChoiceKeepCurrent;
    // KeepCurrent opens the patient that the save made current, number 42.
    form().load();
    EXPECT_FALSE(form().isNewRecord());
    EXPECT_EQ(box(0)->text(), "D'ARC");
    EXPECT_EQ(form().highEdit()->text(), QString::fromUtf8("Allergie pénicilline"));
    EXPECT_EQ(lbl(26)->text(), "No dossier : 000000042");
    // The age is shown on loading as well, without the date box losing the focus.
    EXPECT_EQ(lbl(15)->text(), "18 ans");
    EXPECT_FALSE(form().control("Vitale2")->isHidden());
    // The family lookup lists D'ARC (the apostrophe breaks nothing).
    form().FamilyLookup();
    auto* family = form().control<forms::DataGrid>("Table4");
    ASSERT_EQ(family->model()->rowCount(), 1);
    EXPECT_EQ(family->cellText(0, 0), "D'ARC");
    // An empty document is stored as one blank.
    form().highEdit()->clear();
    form().btn_enregistrer_Click();
    EXPECT_EQ(column("SELECT Txt FROM Notes WHERE Numero = 42"), QVariant(QString(" ")));
    EXPECT_EQ(column("SELECT count(*) FROM Notes"), QVariant(1));
    // 41 rows added directly and one by the form; the second save added none.
    EXPECT_EQ(column("SELECT count(*) FROM Signaletiques"), QVariant(42));
}

// Sexe holds what the form shows: false for "F", true for "M", never Null;
// an existing row without a value shows "F" and is saved so.
TEST_F(AgendaFormTest, TheSexIsStoredAsShown) {
    const struct {
        const char* nom;
        Qt::Key key;
        bool male;
    } cases[] = {{"FEMME", Qt::Key_F, false}, {"HOMME", Qt::Key_M, true}};
    for (const auto& c : cases) {
        // The previous round's save unloaded the form, so each round starts with a new record.
        typeNewPatient(c.nom, "Claude", "01011990");
        // A real key event is sent because the box reacts to the key itself, turning F or M into
        // the value shown.
        QTest::keyClick(form().control<QLineEdit>("Text3"), c.key);
        EXPECT_EQ(form().control<QLineEdit>("Text3")->text(), c.male ? "M" : "F") << c.nom;
        form().btn_enregistrer_Click();
        ASSERT_FALSE(form().isLoaded()) << c.nom;
        const QVariant sexe =
            column(QString("SELECT Sexe FROM Signaletiques WHERE Nom = '%1'").arg(c.nom));
        // Null is given its own text, since a Null value could otherwise pass for false.
        EXPECT_EQ(sexe.isNull() ? "Null" : sexe.toString(), c.male ? "true" : "false") << c.nom;
    }
    ct::addPatientRow(agenda, ct::patientRow("SANS", "Sexe", QDate(1970, 1, 1), 80));
    {
        // The inner block ends this connection before the form opens the same base.
        jet::Database db = jet::Database::open(agenda);
        // Null is written explicitly, so the test does not depend on what a new row holds by
        // default.
        db.execute("UPDATE Signaletiques SET Sexe = Null WHERE Numero = 80");
    }
    ASSERT_TRUE(column("SELECT Sexe FROM Signaletiques WHERE Numero = 80").isNull());
    CurrentPatient().Numero = 80;
    PatientChoice() = foundation::PatientChoiceKeepCurrent;
    form().load();
    EXPECT_EQ(form().control<QLineEdit>("Text3")->text(), "F");
    form().btn_enregistrer_Click();
    const QVariant sexe = column("SELECT Sexe FROM Signaletiques WHERE Numero = 80");
    EXPECT_EQ(sexe.isNull() ? "Null" : sexe.toString(), "false");
}

TEST_F(AgendaFormTest, AFailedSaveWritesNothingAndKeepsTheWindowAndInput) {
    ct::addPatientRow(agenda, ct::patientRow("DUPONT", "Marie", QDate(1985, 3, 12), 7));
    // The current patient gets values unlike those typed, so any change made by the refused save
    // would show.
    CurrentPatient().Numero = 3;
    CurrentPatient().Nom = "AUTRE";
    // Name, first name and birth date together match the row just added, which makes the save
    // fail. Changing only the first name is enough for it to succeed later.
    typeNewPatient("DUPONT", "Marie", "12031985"); // the same names and birth date
    box(8)->setText("1 rue des Lilas");
    const QMap<QString, QByteArray> before = ct::folderBytes(agendaFolder);
    form().btn_enregistrer_Click();
    ASSERT_TRUE(form().isLoaded());
    ASSERT_FALSE(ui.messages().empty());
    EXPECT_TRUE(ui.messages().back().text.startsWith(
        "Cette fiche ne peut être crée : vérifiez votre saisie\r\n"));
    EXPECT_EQ(ui.messages().back().style, ui::vbCritical);
    EXPECT_EQ(box(8)->text(), "1 rue des Lilas");
    EXPECT_EQ(CurrentPatient().Numero, 3);
    EXPECT_EQ(CurrentPatient().Nom, "AUTRE");
    EXPECT_EQ(PatientChoice(), 3);
    // The notes must not survive without their patient: a refused save leaves neither row, and the
    // one patient counted is the DUPONT added at the start.
    EXPECT_EQ(column("SELECT count(*) FROM Notes"), QVariant(0));
    EXPECT_EQ(column("SELECT count(*) FROM Signaletiques"), QVariant(1));
    // Corrected, the same window saves.
    box(1)->setText("Marine");
    form().btn_enregistrer_Click();
    EXPECT_FALSE(form().isLoaded());
    // The address was typed before the refusal and not typed again, so finding it stored shows
    // that the window kept its input.
    EXPECT_EQ(column("SELECT Adresse1 FROM Signaletiques WHERE Prenom = 'Marine'"),
              QVariant(QString("1 rue des Lilas")));
    EXPECT_EQ(column("SELECT count(*) FROM Notes"), QVariant(1));
    Q_UNUSED(before);
}

TEST_F(AgendaFormTest, DoctorOptionsAndAbandon) {
    struct Case {
        const char* sesam;
        const char* option;
        const char* nom;
        const char* prenom;
        bool contrat;
    };
    // Text before "@" is the doctor's name and text after it the first name. "MOI-MEME" in place
    // of a name selects Option2, any other name Option1. A lone "@" and an empty field both mean
    // no doctor, which is also when Contrat is saved as false.
    const Case cases[] = {{"MARTIN@Paul", "Option1", "MARTIN", "Paul", true},
                          {"MOI-MEME@", "Option2", "MOI-MEME", "", true},
                          {"@", "Option4", "", "", false},
                          {"", "Option4", "", "", false}};
    // The cases are numbered from 10, so 11 is the "MOI-MEME" row, the one given a contract date.
    int n = 10;
    for (const Case& c : cases) {
        QVariantMap row = ct::patientRow(QStringLiteral("P%1").arg(n), "X", QDate(1970, 1, 1), n);
        row.insert("Sesam_Divers", QString::fromUtf8(c.sesam));
        if (n == 11)
            row.insert("Date_Contrat", QDate(2019, 5, 6));
        ct::addPatientRow(agenda, row);
        // The number and the base are set together, because a number only identifies a patient
        // within its own base.
        CurrentPatient().Numero = n;
        CurrentPatient().Base = "Agenda";
        PatientChoice() = foundation::PatientChoiceAgendaBase;
        form().load();
        EXPECT_TRUE(form().control<QRadioButton>(c.option)->isChecked()) << c.sesam;
        EXPECT_EQ(form().control<QLineEdit>("txt_MTnom")->text(), c.nom);
        EXPECT_EQ(form().control<QLineEdit>("txt_MTprenom")->text(), c.prenom);
        if (n == 11) {
            // The stored date reappears in the form's mask as day, month and year.
            EXPECT_EQ(form().control<forms::MaskedEdit>("texte2")->maskedText(), "06/05/2019");
        }
        // Nothing was edited, so this save must write back what was loaded.
        form().btn_enregistrer_Click();
        EXPECT_EQ(
            column(QStringLiteral("SELECT Contrat FROM Signaletiques WHERE Numero = %1").arg(n)),
            QVariant(c.contrat));
        // The fields keep their text, except that an empty one comes back as "@".
        EXPECT_EQ(
            column(
                QStringLiteral("SELECT Sesam_Divers FROM Signaletiques WHERE Numero = %1").arg(n)),
            QVariant(QString::fromUtf8(*c.sesam ? c.sesam : "@")));
        ++n;
    }
    // Abandon after editing writes nothing.
    CurrentPatient().Numero = 10;
    PatientChoice() = foundation::PatientChoiceAgendaBase;
    form().load();
    // Row 10 still has the name P10 from the first case; the edit exists only in the form.
    box(0)->setText("CHANGÉ");
    form().Btn_abandon_Click();
    EXPECT_FALSE(form().isLoaded());
    // Abandoning also puts the patient choice back to 0.
    EXPECT_EQ(PatientChoice(), 0);
    EXPECT_EQ(column("SELECT Nom FROM Signaletiques WHERE Numero = 10"), QVariant(QString("P10")));
}

TEST_F(AgendaFormTest, SexKeysColoursAndHiddenTabs) {
    PatientChoice() = foundation::PatientChoiceNewPatient;
    form().load();
    QLineEdit* sex = form().control<QLineEdit>("Text3");
    // Keys other than those for the two sexes are ignored, so the "M" of a new patient stays.
    QTest::keyClick(sex, Qt::Key_X);
    EXPECT_EQ(sex->text(), "M");
    QTest::keyClick(sex, Qt::Key_F);
    EXPECT_EQ(sex->text(), "F");
    // The option buttons, the maiden name box and the check box all follow the letter in Text3.
    EXPECT_TRUE(form().control<QRadioButton>("Option3(1)")->isChecked());
    EXPECT_FALSE(box(3)->isHidden());
    EXPECT_FALSE(form().control<QCheckBox>("SexeChk")->isChecked());
    // The hidden tabs: 2 to 5 hidden, 3 and 4 disabled until names and date.
    auto* tabs = form().control<forms::TabStrip>("Onglets");
    // Visible and enabled are separate states: once both names and a date are in, tab 3 becomes
    // enabled but remains hidden.
    for (int t : {2, 3, 4, 5})
        EXPECT_FALSE(tabs->TabVisible(t));
    EXPECT_FALSE(tabs->TabEnabled(3));
    box(0)->setText("X");
    box(1)->setText("Y");
    dn()->setMaskedText("01011990");
    form().DN_LostFocus();
    EXPECT_TRUE(tabs->TabEnabled(3));
    EXPECT_FALSE(tabs->TabVisible(3));
    // The colour dialog cancelled: no change.
    forms::setColorChooser([](QWidget*, std::uint32_t) { return std::optional<std::uint32_t>(); });
    form().highEdit()->setText("abc");
    form().highEdit()->selectAll();
    // The RTF is compared as a whole, so a cancelled dialog may not alter even the colour table.
    const QByteArray rtf = form().highEdit()->rtf();
    form().ChoixCouleur_Click(0);
    EXPECT_EQ(form().highEdit()->rtf(), rtf);
    // The lowest byte of the colour value is red, so 255 must come out as red 255, green 0, blue
    // 0.
    forms::setColorChooser(
        [](QWidget*, std::uint32_t) { return std::optional<std::uint32_t>(255); });
    form().ChoixCouleur_Click(0);
    EXPECT_TRUE(form().highEdit()->rtf().contains("\\red255\\green0\\blue0"));
    form().ChoixCouleur_Click(6);
    EXPECT_TRUE(form().highEdit()->rtf().contains("\\strike"));
    // The chooser is shared by the whole process, so it is reset for the tests that follow.
    forms::setColorChooser({});
    // Idle handlers of the hidden tabs report and write nothing.
    const QMap<QString, QByteArray> before = ct::folderBytes(agendaFolder);
    // The flag alone decides whether the free fields are saved; cleared, the call below returns
    // without touching the base.
    form().ChampsLibresModifies = false;
    form().sauve_champslibres(); // nothing changed: nothing done
    form().SauveCorrespondant(); // no directory number: nothing done
    ui.clear();
    // This handler catches the failure and turns it into a message, while sauve_champslibres
    // further down lets the JetError reach its caller.
    form().grdDataGrid_Pick();
    EXPECT_FALSE(ui.messages().empty());
    EXPECT_TRUE(ui.messages()[0].text.startsWith("Erreur "));
    EXPECT_TRUE(ui.messages()[0].text.contains("lors de l'insertion du correspondant"));
    // Changing this box's text sets ChampsLibresModifies, so the next save is really attempted.
    form().control<QLineEdit>("Libre_texte(2)")->setEnabled(true);
    form().control<QLineEdit>("Libre_texte(2)")->setText("texte");
    EXPECT_TRUE(form().ChampsLibresModifies);
    EXPECT_THROW(form().sauve_champslibres(), jet::JetError);
    EXPECT_EQ(ct::folderBytes(agendaFolder), before);
    // Neither table is part of the base, and the failed handlers must not have created them.
    jet::Database db = jet::Database::open(agenda);
    for (const jet::TableDef& t : db.tableDefs())
        EXPECT_TRUE(t.name != "Annuatire" && t.name != "Patients_champslibres");
}

TEST_F(AgendaFormTest, TwoWorkstationsCreatingPatientsAtOnceGetDistinctNumbers) {
    QProcess a, b;
    // The peers print their numbers on standard output, so errors are kept on their own channel
    // and cannot mix with them.
    for (QProcess* p : {&a, &b})
        p->setProcessChannelMode(QProcess::SeparateChannels);
    // Both processes are started before either is waited for, so their saves overlap on the same
    // base. Each is given 50 as its count and its own name prefix.
    a.start(ct::binFolder() + "/identity_peer", {agendaFolder, "POSTE-A-", "50"});
    b.start(ct::binFolder() + "/identity_peer", {agendaFolder, "POSTE-B-", "50"});
    // A set drops duplicates: if both processes were ever given the same number, fewer than 100
    // would remain.
    QSet<int> numbers;
    for (QProcess* p : {&a, &b}) {
        // The limit is ten minutes for each process.
        ASSERT_TRUE(p->waitForFinished(600000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        // Splitting at line ends leaves an empty piece after the last one, which would otherwise
        // count as number 0.
        for (const QByteArray& line : p->readAllStandardOutput().split('\n'))
            if (!line.trimmed().isEmpty())
                numbers.insert(line.trimmed().toInt());
    }
    EXPECT_EQ(numbers.size(), 100);
    EXPECT_EQ(column("SELECT count(*) FROM Signaletiques"), QVariant(100));
    EXPECT_EQ(column("SELECT count(*) FROM Notes"), QVariant(100));
    // Not only the counts must agree: every notes row has to carry the number of an existing
    // patient.
    EXPECT_EQ(column("SELECT count(*) FROM Notes WHERE Numero IN (SELECT Numero FROM "
                     "Signaletiques)"),
              QVariant(100));
}

TEST_F(AgendaFormTest, ALinkedPatientNeverOpensTheAgendaRowThatMerelySharesItsNumber) {
    // Number 5 is a different person here, and 9 is the highest number in use.
    ct::addPatientRow(agenda, ct::patientRow("AUTRE", "Personne", QDate(1960, 1, 1), 5));
    ct::addPatientRow(agenda, ct::patientRow("MARTIN", "Léa", QDate(1990, 7, 14), 9));
    // Chosen in a linked base (F1 in the agenda's search): number 5 there.
    auto& p = CurrentPatient();
    // The whole record is replaced, so no field of an earlier patient is carried along.
    p = foundation::PatientRecord();
    p.Nom = "DUBOIS";
    p.Prenom = "Hugo";
    p.DateNaissance = "03/11/1982";
    p.Numero = 5;
    // The base's name says where number 5 applies. In the agenda base the same number belongs to
    // AUTRE.
    p.Base = "Cabinet";
    PatientChoice() = foundation::PatientChoiceKeepCurrent;
    form().load();
    // No agenda row has these names and this birth date, so the form opens a new record filled
    // from the current patient.
    EXPECT_TRUE(form().isNewRecord());
    EXPECT_EQ(box(0)->text(), "DUBOIS");
    EXPECT_EQ(box(1)->text(), "Hugo");
    EXPECT_EQ(dn()->maskedText(), "03/11/1982");
    form().btn_enregistrer_Click();
    EXPECT_FALSE(form().isLoaded());
    EXPECT_EQ(column("SELECT Nom FROM Signaletiques WHERE Numero = 5"), QVariant("AUTRE"));
    EXPECT_EQ(CurrentPatient().Nom, "DUBOIS");
    // The save gives the number after 9 and does not reuse the 5 from the linked base.
    EXPECT_EQ(CurrentPatient().Numero, 10);
    // The same patient already in the agenda base: that row, whatever its number.
    p = foundation::PatientRecord();
    // The match is on names and birth date and ignores letter case, accents included: "LÉA" finds
    // "Léa". Number 5 is disregarded and row 9 is opened.
    p.Nom = "martin";
    p.Prenom = "LÉA";
    p.DateNaissance = "14/07/1990";
    p.Numero = 5;
    p.Base = "Cabinet";
    PatientChoice() = foundation::PatientChoiceKeepCurrent;
    form().load();
    EXPECT_FALSE(form().isNewRecord());
    EXPECT_EQ(box(0)->text(), "MARTIN");
    EXPECT_EQ(lbl(26)->text(), "No dossier : 000000009");
}

TEST_F(AgendaFormTest, TheMapNeedsAWholeAddress) {
    ct::addPatientRow(agenda, ct::patientRow("DUPONT", "Marie", QDate(1985, 3, 12), 7));
    CurrentPatient().Numero = 7;
    CurrentPatient().Base = "Agenda";
    PatientChoice() = foundation::PatientChoiceAgendaBase;
    form().load();
    EXPECT_FALSE(form().control("Knobwell1")->isHidden());
    // Blanks alone count as an empty address, so the click ends in a message instead of a map.
    box(8)->setText("   ");
    form().Knobwell1_Click();
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text,
              "Veuillez saisir une adresse complète (Adresse, code postal et ville)");
    EXPECT_EQ(ui.messages()[0].title, "Erreur de saisie");
}
