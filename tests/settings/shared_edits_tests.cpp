// Two workstations editing the same settings: the rule editor, the
// "Générale" tab and the advanced options write what was changed in them
// and keep what another workstation stored while they were open; a rule
// changed in the same column, or deleted, elsewhere is not written over in
// silence. The other workstation is a second connection on the same
// Config.mdb (a second writer of Agenda.ini), acting while the dialog is
// open. A lone workstation still saves everything it changed.

#include "SettingsFixture.h"

#include "foundation/ConfigStore.h"
#include "platform/forms/DataControl.h"
#include "platform/forms/Designer.h"
#include "platform/forms/Lists.h"
#include "platform/jet/Database.h"
#include "settings/RuleList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QProcess>
#include <QTest>

using namespace cadrelle;
using namespace cadrelle::testing;

namespace {

class SharedEditsTest : public SettingsTest {
  protected:
    void SetUp() override {
        SettingsTest::SetUp();
        foundation::WriteConfigValue("Praticien1", "Nom", "Dr Martin");
        foundation::WriteConfigValue("Praticien2", "Nom", "Dr Lefèvre");
        Rule monday;
        monday.day = 2;
        monday.to = QDate(2099, 12, 31);
        monday.start = QTime(8, 0);
        monday.end = QTime(12, 0);
        monday.colour = 0xFFFFFF; // the settings' colour of type 1: OK keeps it
        monday.practitionerName = "Dr Martin";
        ruleNumber = addRule(monday);
    }

    // The other workstation: its own connection on the same file.
    jet::Database other() {
        return jet::Database::open(folder.dataFolder() + QStringLiteral("Config.mdb"));
    }

    // Opens Monday's rule in the editor (all end dates listed), runs
    // elsewhere() while it is open, then edit() in it; further actions go
    // to the windows that come up after.
    void editMonday(const std::function<void()>& elsewhere, const Action& edit,
                    std::initializer_list<Action> after = {}) {
        std::vector<Action> actions{[&](QWidget* w) {
                                        choose(w, "OpDate(1)");
                                        choose(w, "optDay(2)");
                                        press(w, "btnEditerRegle");
                                        press(w, "cmdOk");
                                    },
                                    [&](QWidget* editor) {
                                        elsewhere();
                                        edit(editor);
                                    }};
        actions.insert(actions.end(), after.begin(), after.end());
        showSettings(actions, 2);
    }

    Rule stored() {
        const QList<Rule> all = rules();
        EXPECT_EQ(all.size(), 1);
        return all.isEmpty() ? Rule{} : all.front();
    }

    int ruleNumber = 0;
};

// The bulk change of an end date on one workstation while the other has
// the rule in its editor: the other's new end time joins the new end date.
TEST_F(SharedEditsTest, AnEndTimeSavedInTheEditorKeepsTheEndDateChangedElsewhere) {
    editMonday(
        [&] {
            jet::Database b = other();
            EXPECT_EQ(settings::changeRuleEndDate(b, "2099/12/31", "2027/06/30"), 1);
        },
        [&](QWidget* editor) {
            EXPECT_EQ(textIn(editor, "MaskEdBox3"), "31/12/2099"); // as it opened
            type(editor, "MaskEdBox4", "13:00:00");
            press(editor, "cmdOk");
        });
    const Rule r = stored();
    EXPECT_EQ(r.to, QDate(2027, 6, 30));
    EXPECT_EQ(r.end, QTime(13, 0));
    EXPECT_EQ(r.start, QTime(8, 0));
    EXPECT_TRUE(ui->messages().empty());
}

// Two editors of one rule, the same column: the later one is told and
// writes nothing unless she takes the stored rule again.
TEST_F(SharedEditsTest, TheSameColumnChangedElsewhereIsNotWrittenOverInSilence) {
    for (bool reload : {false, true}) {
        SCOPED_TRACE(reload ? "reloaded" : "given up");
        jet::Database b = other();
        b.execute(QStringLiteral("UPDATE Regles SET HeureFin = #12:00:00#, HeureDebut = "
                                 "#08:00:00#, DateDebut = #2025/01/01# WHERE Compteur = %1")
                      .arg(ruleNumber));
        ui->clear();
        ui->answerMessages({reload ? ui::vbYes : ui::vbNo});
        bool reopened = false;
        const Action takenAgain = [&](QWidget* editor) {
            // Taken again: the stored end, her start time kept.
            reopened = true;
            EXPECT_EQ(textIn(editor, "MaskEdBox4"), "11:00:00");
            EXPECT_EQ(textIn(editor, "MaskEdBox2"), "07:30:00");
            type(editor, "MaskEdBox1", "02/01/2025");
            press(editor, "cmdOk");
        };
        const auto elsewhere = [&] {
            b.execute(QStringLiteral("UPDATE Regles SET HeureFin = #11:00:00# WHERE Compteur = %1")
                          .arg(ruleNumber));
        };
        const Action edit = [&](QWidget* editor) {
            type(editor, "MaskEdBox4", "13:00:00"); // the same column
            type(editor, "MaskEdBox2", "07:30:00"); // and one nobody else changed
            press(editor, "cmdOk");
        };
        if (reload)
            editMonday(elsewhere, edit, {takenAgain});
        else
            editMonday(elsewhere, edit);
        ASSERT_EQ(ui->messages().size(), 1u);
        const auto& said = ui->messages().front();
        EXPECT_TRUE(said.text.contains("modifiée sur un autre poste")) << said.text.toStdString();
        EXPECT_EQ(said.style & 7, ui::vbYesNo);
        EXPECT_EQ(reopened, reload);
        const Rule r = stored();
        EXPECT_EQ(r.end, QTime(11, 0)); // the other workstation's end stands
        if (reload) {
            EXPECT_EQ(r.start, QTime(7, 30));
            EXPECT_EQ(r.from, QDate(2025, 1, 2));
        } else {
            EXPECT_EQ(r.start, QTime(8, 0)); // nothing of hers written
            EXPECT_EQ(r.from, QDate(2025, 1, 1));
        }
    }
}

// Deleted by another workstation (another process) while in the editor.
TEST_F(SharedEditsTest, ARuleDeletedElsewhereWhileInTheEditorIsNotWrittenAgain) {
    editMonday(
        [&] {
            QProcess peer;
            peer.start(
                binFolder() + "/agenda_settings_peer",
                {folder.dataFolder() + "Config.mdb", "--delete", QString::number(ruleNumber)});
            ASSERT_TRUE(peer.waitForFinished(30000));
            ASSERT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().toStdString();
        },
        [&](QWidget* editor) {
            type(editor, "MaskEdBox4", "13:00:00");
            press(editor, "cmdOk");
        });
    EXPECT_TRUE(rules().isEmpty());
    ASSERT_EQ(ui->messages().size(), 1u);
    EXPECT_TRUE(ui->messages().front().text.contains("supprimée"))
        << ui->messages().front().text.toStdString();
}

// The control: alone, everything changed in the editor is written.
TEST_F(SharedEditsTest, ALoneWorkstationWritesEverythingItChangedInTheEditor) {
    editMonday([] {},
               [&](QWidget* editor) {
                   choose(editor, "optDay(3)");
                   forms::setListIndex(child<QComboBox>(editor, "Combo1"), 1);
                   type(editor, "MaskEdBox1", "06/01/2025");
                   type(editor, "MaskEdBox3", "30/06/2027");
                   type(editor, "MaskEdBox2", "09:00:00");
                   type(editor, "MaskEdBox4", "18:00:00");
                   forms::setListIndex(child<QComboBox>(editor, "Combo2"), 1);
                   forms::setListIndex(child<QComboBox>(editor, "Combo3"), 7);
                   press(editor, "cmdOk");
               });
    const Rule r = stored();
    EXPECT_EQ(r.day, 3);
    EXPECT_EQ(r.week, 2);
    EXPECT_EQ(r.from, QDate(2025, 1, 6));
    EXPECT_EQ(r.to, QDate(2027, 6, 30));
    EXPECT_EQ(r.start, QTime(9, 0));
    EXPECT_EQ(r.end, QTime(18, 0));
    EXPECT_EQ(r.practitioner, 2);
    EXPECT_EQ(r.practitionerName, "Dr Lefèvre");
    EXPECT_EQ(r.type, 7);
    EXPECT_EQ(r.typeText, "Absent");
    EXPECT_EQ(r.colour, 0xFFFFFF);
    EXPECT_TRUE(ui->messages().empty());
    // The day's name goes with its number.
    jet::Recordset rs = foundation::ConfigDatabase().openRecordset(
        QStringLiteral("SELECT Jour FROM Regles"), jet::RecordsetType::Snapshot);
    EXPECT_EQ(rs.value(0).toString(), "Mardi");
}

// The settings dialog opened on A; B renames practitioner 2; A changes a
// type and saves: B's name stays, A's type is stored.
TEST_F(SharedEditsTest, TheGeneralTabWritesWhatItChangedAndKeepsWhatAnotherStored) {
    foundation::WriteConfigValue("RDVType3", "Type", "Pédiatrie");
    foundation::WriteConfigValue("RDVType3", "Couleur1", "255");
    foundation::WriteConfigValue("RDVType5", "Couleur2", "65280");
    showSettings({[&](QWidget* w) {
        EXPECT_EQ(textIn(w, "txtPraticienNom(1)"), "Dr Lefèvre");
        jet::Database b = other();
        b.execute("UPDATE Ini SET Valeur = 'Dr Roy' WHERE Section = 'Praticien2' AND Item = 'Nom'");
        b.execute("UPDATE Ini SET Valeur = '16711680' WHERE Section = 'RDVType5' AND Item = "
                  "'Couleur2'");
        setTextIn(w, "txtRDVType(2)", "Pédiatrie et PMI");
        press(w, "cmdOk");
    }});
    EXPECT_EQ(ini("Praticien2", "Nom"), "Dr Roy");
    EXPECT_EQ(ini("RDVType5", "Couleur2"), "16711680");
    EXPECT_EQ(ini("RDVType3", "Type"), "Pédiatrie et PMI");
    EXPECT_EQ(ini("RDVType3", "Couleur1"), "255");
    EXPECT_EQ(ini("Praticien1", "Nom"), "Dr Martin");
}

// A rule command saves the tab first; her OK later does not write her
// earlier save again over what another workstation stored in between.
TEST_F(SharedEditsTest, ASaveByARuleCommandIsNotWrittenAgainAtOk) {
    showSettings({[&](QWidget* w) {
                      setTextIn(w, "txtPraticienNom(1)", "Dr Lefèvre-Roy");
                      choose(w, "optDay(2)");
                      press(w, "btnAjouterRegle");
                      EXPECT_EQ(ini("Praticien2", "Nom"), "Dr Lefèvre-Roy");
                      jet::Database b = other();
                      b.execute("UPDATE Ini SET Valeur = 'Dr Roy' WHERE Section = 'Praticien2' "
                                "AND Item = 'Nom'");
                      press(w, "cmdOk");
                  },
                  [&](QWidget* editor) { press(editor, "cmdCancel"); }},
                 2);
    EXPECT_EQ(ini("Praticien2", "Nom"), "Dr Roy");
}

// The control: alone, every box changed in the tab is stored.
TEST_F(SharedEditsTest, ALoneWorkstationStoresEveryBoxItChangedInTheGeneralTab) {
    chosenColour = 0x123456;
    showSettings({[&](QWidget* w) {
        setTextIn(w, "cbOuverture", "07:30:00");
        setTextIn(w, "cbFinPause", "13:45:00");
        setTextIn(w, "txtPraticienNom(0)", "Dr Martinez");
        setTextIn(w, "txtPraticienInitiale(1)", "DL");
        setTextIn(w, "txtRDVType(6)", "");
        QTest::mouseClick(child(w, "PicColor2(3)"), Qt::LeftButton);
        press(w, "cmdOk");
    }});
    EXPECT_EQ(ini("Ouverture", "Debut"), "07:30:00");
    EXPECT_EQ(ini("Ouverture", "PauseFin"), "13:45:00");
    EXPECT_EQ(ini("Praticien1", "Nom"), "Dr Martinez");
    EXPECT_EQ(ini("Praticien2", "Initiales"), "DL");
    EXPECT_EQ(ini("RDVType7", "Type"), "RDV Type 7");
    EXPECT_EQ(ini("RDVType4", "Couleur2"), QString::number(0x123456));
    EXPECT_EQ(ini("Praticien2", "Nom"), "Dr Lefèvre");
}

class SharedAdvancedTest : public AdvancedOptionsTest {
  protected:
    void SetUp() override {
        AdvancedOptionsTest::SetUp();
        for (const auto& [key, value] : {std::pair{"PrinterRDV", "Bureau"},
                                         {"PrinterFormat", "A4"},
                                         {"PrinterEntete", "Cabinet médical"},
                                         {"MarginL", "3"},
                                         {"MarginR", "7"},
                                         {"MAILS", "Non"},
                                         {"SMS", "Non"},
                                         {"RemindersManEnabled", "Faux"}})
            folder.writeIni("Cabinet", key, value);
    }
};

// Agenda.ini in a shared program folder: the other workstation's header
// and printer stay when this one changes a margin.
TEST_F(SharedAdvancedTest, OkWritesTheKeysChangedInTheDialogAndKeepsTheOthers) {
    showAdvanced([&](QWidget* w) {
        folder.writeIni("Cabinet", "PrinterEntete", "Cabinet des Lilas");
        folder.writeIni("Cabinet", "PrinterRDV", "Ticket 80");
        folder.writeIni("Cabinet", "MarginR", "5");
        setTextIn(w, "txtMarginL", "4");
        press(w, "btnOk");
    });
    EXPECT_EQ(agendaIni("MarginL"), "4");
    EXPECT_EQ(agendaIni("PrinterEntete"), "Cabinet des Lilas");
    EXPECT_EQ(agendaIni("PrinterRDV"), "Ticket 80");
    EXPECT_EQ(agendaIni("MarginR"), "5");
    EXPECT_EQ(agendaIni("PrinterFormat"), "A4");
}

TEST_F(SharedAdvancedTest, ALoneWorkstationStoresEveryOptionItChanged) {
    showAdvanced([&](QWidget* w) {
        forms::setListIndex(child<QComboBox>(w, "Nom_Imprimante"), 1);
        forms::setListIndex(child<QComboBox>(w, "Fmt_Imp"), 2);
        setTextIn(w, "Text1", "Dr Martin|Cabinet");
        setTextIn(w, "txtMarginL", "2");
        setTextIn(w, "txtMarginR", "9");
        child<QCheckBox>(w, "chkEnableReminders")->setChecked(true);
        child<QCheckBox>(w, "Check1")->setChecked(true);
        press(w, "btnOk");
    });
    EXPECT_EQ(agendaIni("PrinterRDV"), "Ticket 80");
    EXPECT_EQ(agendaIni("PrinterFormat"), "Rouleau 58 mm");
    EXPECT_EQ(agendaIni("PrinterEntete"), "Dr Martin|Cabinet");
    EXPECT_EQ(agendaIni("MarginL"), "2");
    EXPECT_EQ(agendaIni("MarginR"), "9");
    EXPECT_EQ(agendaIni("MAILS"), "Oui");
    EXPECT_EQ(agendaIni("SMS"), "Non");
    EXPECT_EQ(agendaIni("RemindersManEnabled"), "Vrai");
}

} // namespace
