// One patient's file open on two workstations, on the practice's layout:
// the agenda's Patients.mdb and a linked Patients.mdb in another folder.
// Workstation A is this process's identity form, opened on the file before
// workstation B (a second process, identity_edit_peer, driving the same
// form) edits and saves it. A's save keeps what B saved in the columns A
// did not change; where both changed one column nothing is written, A is
// told and can reload (B's value and A's other typing shown) or give up.

#include "PatientBases.h"

#include "foundation/CurrentPatient.h"
#include "patients/GestionType.h"
#include "patients/IdentityRules.h"
#include "patients/frmSignaletiques2_AG.h"
#include "patients/frmSignaletiques_AG.h"
#include "platform/jet/Database.h"
#include "platform/richtext/NotesEditor.h"

#include <QProcess>
#include <QRadioButton>

#include <functional>

using namespace cadrelle;
using namespace cadrelle::patients;
using foundation::CurrentPatient;
using foundation::PatientChoice;
namespace ct = cadrelle::testing;

namespace {

const QString kChangedElsewhere =
    QStringLiteral("Cette fiche patient a été modifiée sur un autre poste depuis son ouverture : "
                   "vos modifications n'ont pas été enregistrées.");
const QString kDiabetes = QStringLiteral("Antécédents : diabète type 2");

class SharedPatientFile : public ct::IdentityForms {
  protected:
    static AgendaIdentityForm& agendaForm() { return frmSignaletiques_AG(); }
    static LinkedIdentityForm& linkedForm() { return frmSignaletiques2_AG(); }
    static QLineEdit* box(IdentityForm& form, int i) {
        return form.control<QLineEdit>(QStringLiteral("txtFields(%1)").arg(i));
    }
    QVariant agendaColumn(const QString& column, int numero) const {
        return ct::firstValue(agenda,
                              QStringLiteral("SELECT [%1] FROM Signaletiques WHERE Numero = %2")
                                  .arg(column)
                                  .arg(numero));
    }
    QVariant linkedColumn(const QString& column, int numero) const {
        return ct::firstValue(linked,
                              QStringLiteral("SELECT [%1] FROM Signaletiques WHERE Numero = %2")
                                  .arg(column)
                                  .arg(numero));
    }
    QString notesOf(int numero) const {
        return ct::firstValue(agenda,
                              QStringLiteral("SELECT Txt FROM Notes WHERE Numero = %1").arg(numero))
            .toString();
    }

    // A patient of the agenda base: a woman without a doctor, a phone, one
    // address line and a notes document.
    void addAgendaPatient(int numero) {
        QVariantMap row = ct::patientRow("DURAND", QStringLiteral("Sophie%1").arg(numero),
                                         QDate(1972, 4, 9), numero);
        row.insert("Sexe", false);
        row.insert("Sesam_Divers", "@");
        row.insert("Contrat", false);
        row.insert("Telephone1", "01 11 11 11 11");
        row.insert("Adresse1", "3 rue Haute");
        ct::addPatientRow(agenda, row);
        jet::Database db = jet::Database::open(agenda);
        jet::Recordset notes = db.openRecordset("Notes");
        notes.addNew();
        notes.setValue("Numero", numero);
        notes.setValue("Texte", "{\\rtf1\\ansi Suivi annuel\\par}");
        notes.setValue("Txt", "Suivi annuel");
        notes.update();
    }
    // The same kind of patient in the linked base.
    void addLinkedPatient(int numero) {
        QVariantMap row = ct::patientRow("MOREAU", QStringLiteral("Alice%1").arg(numero),
                                         QDate(1980, 2, 3), numero, "Cabinet");
        row.insert("Sexe", false);
        row.insert("Sesam_Divers", "@");
        row.insert("Contrat", false);
        row.insert("Telephone1", "01 11 11 11 11");
        row.insert("Adresse1", "3 rue Haute");
        ct::addPatientRow(linked, row);
    }
    void openAgenda(int numero) {
        CurrentPatient() = foundation::PatientRecord();
        CurrentPatient().Numero = numero;
        CurrentPatient().Base = "Agenda";
        PatientChoice() = foundation::PatientChoiceAgendaBase;
        agendaForm().load();
        ASSERT_TRUE(agendaForm().isLoaded());
    }
    void openLinked(int numero) {
        CurrentPatient() = foundation::PatientRecord();
        CurrentPatient().Numero = numero;
        CurrentPatient().Base = "Cabinet";
        PatientChoice() = foundation::PatientChoiceLinkedBase;
        linkedForm().load();
        ASSERT_TRUE(linkedForm().isLoaded());
    }
    // Workstation B opens the patient in the form named ("agenda" or
    // "linked"), makes the edits and saves.
    void workstationB(const QString& form, int numero, const QStringList& edits) {
        QProcess peer;
        peer.start(ct::binFolder() + "/identity_edit_peer",
                   QStringList{agendaFolder, linked, form, QString::number(numero)} + edits);
        ASSERT_TRUE(peer.waitForFinished(120000));
        ASSERT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().toStdString();
        ASSERT_EQ(peer.readAllStandardOutput().trimmed(), "saved");
    }
    std::string lastMessage() const {
        return ui.messages().empty() ? std::string() : ui.messages().back().text.toStdString();
    }
};

} // namespace

// The case seen: B writes the medical notes, the sex, the doctor and a
// phone; A, whose form was open on the older copy, types a second address
// line and saves. Everything B saved stays, with A's address line.
TEST_F(SharedPatientFile, AnAddressSavedFromAnOlderCopyKeepsWhatAnotherWorkstationSaved) {
    addAgendaPatient(12);
    openAgenda(12);
    workstationB("agenda", 12,
                 {"notes=" + kDiabetes, "sex=M", "doctor=MOREL@Paul", "box:12=06 22 22 22 22"});
    box(agendaForm(), 9)->setText("Bâtiment B");
    agendaForm().btn_enregistrer_Click();
    ASSERT_FALSE(agendaForm().isLoaded()) << lastMessage();
    EXPECT_TRUE(ui.messages().empty()) << lastMessage();
    EXPECT_EQ(notesOf(12), kDiabetes);
    EXPECT_EQ(agendaColumn("Sexe", 12), QVariant(true));
    EXPECT_EQ(agendaColumn("Sesam_Divers", 12), QVariant("MOREL@Paul"));
    EXPECT_EQ(agendaColumn("Contrat", 12), QVariant(true));
    EXPECT_EQ(agendaColumn("Telephone1", 12), QVariant("06 22 22 22 22"));
    EXPECT_EQ(agendaColumn("Adresse2", 12), QVariant("Bâtiment B"));
    EXPECT_EQ(agendaColumn("Adresse1", 12), QVariant("3 rue Haute"));
    EXPECT_EQ(ct::firstValue(agenda, "SELECT count(*) FROM Notes"), QVariant(1));
    // The current patient is the file as now stored.
    EXPECT_EQ(CurrentPatient().Telephone1, "06 22 22 22 22");
    EXPECT_EQ(CurrentPatient().Adresse2, "Bâtiment B");
}

// Both workstations changed one column (a box, the notes document, the
// doctor): A is told, nothing of A's is written; the reload shows B's value
// and A's other typing, and A's next save writes it.
TEST_F(SharedPatientFile, OneColumnChangedOnBothIsNeverWrittenOverInSilence) {
    struct Case {
        const char* name;
        QStringList edits; // B's
        std::function<void(AgendaIdentityForm&)> typeA;
        std::function<void(AgendaIdentityForm&)> checkShownAfterReload;
        const char* storedSql; // B's value, read back with the patient's number
        QString storedB;
    };
    const Case cases[] = {
        {"phone",
         {"box:12=06 22 22 22 22"},
         [](AgendaIdentityForm& f) { box(f, 12)->setText("06 99 99 99 99"); },
         [](AgendaIdentityForm& f) { EXPECT_EQ(box(f, 12)->text(), "06 22 22 22 22"); },
         "SELECT Telephone1 FROM Signaletiques WHERE Numero = %1",
         "06 22 22 22 22"},
        {"notes",
         {"notes=" + kDiabetes},
         [](AgendaIdentityForm& f) { f.highEdit()->setText("Revoir dans un an"); },
         [](AgendaIdentityForm& f) { EXPECT_EQ(f.highEdit()->text(), kDiabetes); },
         "SELECT Txt FROM Notes WHERE Numero = %1",
         kDiabetes},
        {"doctor",
         {"doctor=MOREL@Paul"},
         [](AgendaIdentityForm& f) {
             f.control<QRadioButton>("Option2")->setChecked(true); // "Moi-même"
         },
         [](AgendaIdentityForm& f) {
             EXPECT_TRUE(f.control<QRadioButton>("Option1")->isChecked());
             EXPECT_EQ(f.control<QLineEdit>("txt_MTnom")->text(), "MOREL");
         },
         "SELECT Sesam_Divers FROM Signaletiques WHERE Numero = %1",
         "MOREL@Paul"},
    };
    int numero = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.clear();
        addAgendaPatient(numero);
        openAgenda(numero);
        workstationB("agenda", numero, c.edits);
        c.typeA(agendaForm());
        box(agendaForm(), 9)->setText("Bâtiment B");
        ui.answerMessages({ui::vbYes});
        agendaForm().btn_enregistrer_Click();
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_TRUE(ui.messages()[0].text.startsWith(kChangedElsewhere)) << lastMessage();
        EXPECT_EQ(ui.messages()[0].style & 0xF, ui::vbYesNo);
        EXPECT_EQ(ui.messages()[0].title, "Cadrelle");
        // Nothing of A's written, B's value kept.
        const QString storedSql = QString::fromUtf8(c.storedSql).arg(numero);
        EXPECT_EQ(ct::firstValue(agenda, storedSql), QVariant(c.storedB));
        EXPECT_FALSE(agendaColumn("Adresse2", numero).isValid());
        // Reloaded: B's value, and A's line typed again.
        ASSERT_TRUE(agendaForm().isLoaded());
        c.checkShownAfterReload(agendaForm());
        EXPECT_EQ(box(agendaForm(), 9)->text(), "Bâtiment B");
        agendaForm().btn_enregistrer_Click();
        ASSERT_FALSE(agendaForm().isLoaded()) << lastMessage();
        EXPECT_EQ(ui.messages().size(), 1u);
        EXPECT_EQ(ct::firstValue(agenda, storedSql), QVariant(c.storedB));
        EXPECT_EQ(agendaColumn("Adresse2", numero), QVariant("Bâtiment B"));
        ++numero;
    }
}

TEST_F(SharedPatientFile, GivingUpAfterAnotherWorkstationsChangeWritesNothing) {
    addAgendaPatient(30);
    openAgenda(30);
    workstationB("agenda", 30, {"box:12=06 22 22 22 22"});
    box(agendaForm(), 12)->setText("06 99 99 99 99");
    box(agendaForm(), 9)->setText("Bâtiment B");
    PatientChoice() = foundation::PatientChoiceAgendaBase;
    ui.answerMessages({ui::vbNo});
    agendaForm().btn_enregistrer_Click();
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_TRUE(ui.messages()[0].text.startsWith(kChangedElsewhere));
    EXPECT_FALSE(agendaForm().isLoaded());
    EXPECT_EQ(PatientChoice(), 0);
    EXPECT_EQ(agendaColumn("Telephone1", 30), QVariant("06 22 22 22 22"));
    EXPECT_FALSE(agendaColumn("Adresse2", 30).isValid());
}

// The linked base's form: B's sex, doctor and insurance block stay in the
// linked row (and reach the agenda base's copy) when A saves an address.
TEST_F(SharedPatientFile, TheLinkedFormKeepsWhatAnotherWorkstationSaved) {
    addLinkedPatient(1234);
    openLinked(1234);
    workstationB("linked", 1234, {"sex=M", "doctor=MOREL@Paul", "box:50=12345678"});
    box(linkedForm(), 9)->setText("Bâtiment B");
    linkedForm().btn_enregistrer_Click();
    ASSERT_FALSE(linkedForm().isLoaded()) << lastMessage();
    EXPECT_TRUE(ui.messages().empty()) << lastMessage();
    EXPECT_EQ(linkedColumn("Sexe", 1234), QVariant(true));
    EXPECT_EQ(linkedColumn("Sesam_Divers", 1234), QVariant("MOREL@Paul"));
    EXPECT_EQ(linkedColumn("Contrat", 1234), QVariant(true));
    EXPECT_TRUE(linkedColumn("Photo", 1234).toString().startsWith("12345678|"));
    EXPECT_EQ(linkedColumn("Adresse2", 1234), QVariant("Bâtiment B"));
    // The agenda base's copy of the patient: the row as now stored.
    const int agendaNo = CurrentPatient().Numero;
    EXPECT_EQ(linkedColumn("Agenda", 1234), QVariant(agendaNo));
    EXPECT_EQ(agendaColumn("Sexe", agendaNo), QVariant(true));
    EXPECT_EQ(agendaColumn("Contrat", agendaNo), QVariant(true));
    EXPECT_EQ(agendaColumn("Adresse2", agendaNo), QVariant("Bâtiment B"));
    EXPECT_EQ(ct::firstValue(agenda, "SELECT count(*) FROM Signaletiques"), QVariant(1));
}

// The linked form, one column changed on both (a box, the insurance
// block): told, nothing written; the reload shows B's values and A's other
// typing, the insurance items A alone changed included.
TEST_F(SharedPatientFile, TheLinkedFormNeverWritesOverAColumnChangedOnBoth) {
    struct Case {
        const char* name;
        QStringList edits; // B's
        QList<QPair<int, QString>> typedA;
        QList<QPair<int, QString>> shownAfterReload;
        const char* column;
        std::function<bool(const QVariant&)> storedB;
    };
    const Case cases[] = {
        {"phone",
         {"box:12=06 22 22 22 22"},
         {{12, "06 99 99 99 99"}, {9, "Bâtiment B"}},
         {{12, "06 22 22 22 22"}, {9, "Bâtiment B"}},
         "Telephone1",
         [](const QVariant& v) { return v == QVariant("06 22 22 22 22"); }},
        {"insurance",
         {"box:50=12345678", "box:51=ADH-B"},
         {{51, "ADH-A"}, {52, "ID-A"}, {9, "Bâtiment B"}},
         {{50, "12345678"}, {51, "ADH-B"}, {52, "ID-A"}, {9, "Bâtiment B"}},
         "Photo",
         [](const QVariant& v) { return v.toString().startsWith("12345678|ADH-B|"); }},
    };
    int numero = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.clear();
        addLinkedPatient(numero);
        openLinked(numero);
        workstationB("linked", numero, c.edits);
        for (const auto& [index, text] : c.typedA)
            box(linkedForm(), index)->setText(text);
        ui.answerMessages({ui::vbYes});
        linkedForm().btn_enregistrer_Click();
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_TRUE(ui.messages()[0].text.startsWith(kChangedElsewhere)) << lastMessage();
        EXPECT_TRUE(c.storedB(linkedColumn(c.column, numero)));
        EXPECT_FALSE(linkedColumn("Adresse2", numero).isValid());
        if (c.name == std::string("insurance")) {
            EXPECT_TRUE(linkedColumn("Photo", numero).toString().startsWith("12345678|ADH-B||"));
        }
        ASSERT_TRUE(linkedForm().isLoaded());
        for (const auto& [index, text] : c.shownAfterReload)
            EXPECT_EQ(box(linkedForm(), index)->text(), text) << index;
        linkedForm().btn_enregistrer_Click();
        ASSERT_FALSE(linkedForm().isLoaded()) << lastMessage();
        EXPECT_EQ(ui.messages().size(), 1u);
        EXPECT_TRUE(c.storedB(linkedColumn(c.column, numero)));
        EXPECT_EQ(linkedColumn("Adresse2", numero), QVariant("Bâtiment B"));
        if (c.name == std::string("insurance")) {
            EXPECT_TRUE(
                linkedColumn("Photo", numero).toString().startsWith("12345678|ADH-B|ID-A|"));
        }
        ++numero;
    }
}

// Alone on the file, each form saves everything it changed.
TEST_F(SharedPatientFile, AWorkstationAloneSavesEverythingItChanged) {
    addAgendaPatient(50);
    openAgenda(50);
    box(agendaForm(), 9)->setText("Bâtiment B");
    box(agendaForm(), 12)->setText("06 99 99 99 99");
    agendaForm().highEdit()->setText(kDiabetes);
    QChar male('M');
    agendaForm().Text3_KeyPress(male);
    agendaForm().control<QRadioButton>("Option1")->setChecked(true);
    agendaForm().control<QLineEdit>("txt_MTnom")->setText("MOREL");
    agendaForm().control<QLineEdit>("txt_MTprenom")->setText("Paul");
    agendaForm().btn_enregistrer_Click();
    ASSERT_FALSE(agendaForm().isLoaded()) << lastMessage();
    EXPECT_EQ(agendaColumn("Adresse2", 50), QVariant("Bâtiment B"));
    EXPECT_EQ(agendaColumn("Telephone1", 50), QVariant("06 99 99 99 99"));
    EXPECT_EQ(notesOf(50), kDiabetes);
    EXPECT_EQ(agendaColumn("Sexe", 50), QVariant(true));
    EXPECT_EQ(agendaColumn("Sesam_Divers", 50), QVariant("MOREL@Paul"));
    EXPECT_EQ(agendaColumn("Contrat", 50), QVariant(true));

    addLinkedPatient(51);
    openLinked(51);
    box(linkedForm(), 9)->setText("Bâtiment B");
    box(linkedForm(), 50)->setText("12345678");
    QChar male2('M');
    linkedForm().Text3_KeyPress(male2);
    linkedForm().control<QRadioButton>("Option1")->setChecked(true);
    linkedForm().control<QLineEdit>("txt_MTnom")->setText("MOREL");
    linkedForm().control<QLineEdit>("txt_MTprenom")->setText("Paul");
    linkedForm().btn_enregistrer_Click();
    ASSERT_FALSE(linkedForm().isLoaded()) << lastMessage();
    EXPECT_TRUE(ui.messages().empty()) << lastMessage();
    EXPECT_EQ(linkedColumn("Adresse2", 51), QVariant("Bâtiment B"));
    EXPECT_TRUE(linkedColumn("Photo", 51).toString().startsWith("12345678|"));
    EXPECT_EQ(linkedColumn("Sexe", 51), QVariant(true));
    EXPECT_EQ(linkedColumn("Sesam_Divers", 51), QVariant("MOREL@Paul"));
    EXPECT_EQ(linkedColumn("Contrat", 51), QVariant(true));
}

// Two workstations adding a letter to one box, a dozen times each, at the
// same time, each taking a moment to type: the save that comes second is
// told, reloads and adds its letter again; no letter is lost.
TEST_F(SharedPatientFile, SavesOfTwoWorkstationsAtOnceLoseNothing) {
    addAgendaPatient(60);
    QProcess a, b;
    const QStringList common{agendaFolder, linked, "agenda", "60", "repeat=12", "pause=25"};
    a.start(ct::binFolder() + "/identity_edit_peer", common + QStringList{"append:9=a"});
    b.start(ct::binFolder() + "/identity_edit_peer", common + QStringList{"append:9=b"});
    for (QProcess* p : {&a, &b}) {
        ASSERT_TRUE(p->waitForFinished(300000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }
    const QString line = agendaColumn("Adresse2", 60).toString();
    EXPECT_EQ(line.count('a'), 12) << line.toStdString();
    EXPECT_EQ(line.count('b'), 12) << line.toStdString();
}

// Another workstation deleted the file while A's form was open: A's save
// writes nothing and tells A, in French, why.
TEST_F(SharedPatientFile, SavingAFileDeletedElsewhereSaysSoInFrench) {
    addAgendaPatient(31);
    openAgenda(31);
    {
        jet::Database other = jet::Database::open(agenda);
        other.execute("DELETE FROM Signaletiques WHERE Numero = 31");
    }
    box(agendaForm(), 9)->setText("Bâtiment B");
    agendaForm().btn_enregistrer_Click();
    ASSERT_EQ(ui.messages().size(), 1u);
    const QString text = ui.messages()[0].text;
    EXPECT_TRUE(text.contains("Cette fiche a été supprimée sur un autre poste.")) << lastMessage();
    EXPECT_FALSE(text.contains("deleted")) << lastMessage();
    EXPECT_EQ(ct::firstValue(agenda, "SELECT count(*) FROM Signaletiques WHERE Numero = 31"),
              QVariant(0));
}
