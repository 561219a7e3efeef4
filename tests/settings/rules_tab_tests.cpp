// The "Règles" tab on a real Config.mdb: the list query and its filter, the
// grid, the four rule commands through the rule editor, their refusals and
// cancels, deletion, and a rule deleted meanwhile by another workstation.

#include "SettingsFixture.h"

#include "foundation/ConfigStore.h"
#include "foundation/SlotRules.h"
#include "platform/forms/DataControl.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Designer.h"
#include "platform/forms/Form.h"
#include "platform/forms/Lists.h"
#include "platform/forms/MaskedEdit.h"
#include "platform/forms/TabStrip.h"
#include "platform/text/VbValues.h"
#include "settings/SettingsWindows.h"
#include "settings/frmSettings.h"

#include <QComboBox>
#include <QProcess>
#include <QRadioButton>
#include <QTest>

using namespace cadrelle;
using namespace cadrelle::testing;

namespace {

// Opens the dialog on its rules tab and runs its commands against three stored rules, checking the
// query text, the grid rows and the records left in Config.mdb. The first callback given to
// showSettings works the settings window; each later one works the next rule editor to open, so
// callbacks must stand in the order of the commands that open them. The trailing 2 is the index of
// the tab. Row numbers expected by the tests follow the order in which SetUp adds its rules.
class RulesTabTest : public SettingsTest {
  protected:
    void SetUp() override {
        // The base set-up runs first, because the names and rules below are written to the store
        // it prepares.
        SettingsTest::SetUp();
        foundation::WriteConfigValue("Praticien1", "Nom", "Dr Martin");
        foundation::WriteConfigValue("Praticien2", "Nom", "Dr Bernard");
        Rule a;
        a.day = 3;
        a.week = 1;
        a.typeText = "Consultation";
        // Copies a before changing it, so both rules share day 3. This one ends on 30 April 2025,
        // which lets a later filter date drop it while a stays.
        Rule b = a;
        b.week = 2;
        b.practitioner = 2;
        b.start = QTime(14, 0);
        b.end = QTime(18, 30);
        b.to = QDate(2025, 4, 30);
        b.type = 1;
        b.typeText = "Visite";
        // Copied from a, not from b. Alone on day 5, it shows that day 3's list leaves other days
        // out.
        Rule c = a;
        c.day = 5;
        c.typeText = "Pause";
        // The keys of the two day 3 rules are kept, so tests can tell a rewritten rule from a new
        // one. The third key is not needed.
        first = addRule(a);
        second = addRule(b);
        addRule(c);
    }

    // Reaches the open dialog through its global accessor, so call it only from inside a callback.
    static forms::DataControl& data() { return *settings::settingsDialog()->Data1(); }
    // Collects the type text, the last of the grid's seven columns, as a short signature of the
    // listed rows and their order. It counts rows through the model, so scrolling does not matter.
    static QStringList shown(QWidget* w) {
        auto* grid = child<forms::DataGrid>(w, "TDBGrid1");
        QStringList out;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            out << grid->cellText(r, 6);
        return out;
    }
    // Fills the editor's four boxes and presses OK.
    static void fillAndOk(QWidget* editor, const char* from, const char* to, const char* start,
                          const char* end) {
        // Boxes 1 and 2 hold the start date and start time, 3 and 4 the end date and end time, so
        // the order here is not the numeric one.
        type(editor, "MaskEdBox1", from);
        type(editor, "MaskEdBox3", to);
        type(editor, "MaskEdBox2", start);
        type(editor, "MaskEdBox4", end);
        press(editor, "cmdOk");
    }
    static QString today() { return text::formatDate(QDate::currentDate()); }

    int first = 0;
    int second = 0;
};

TEST_F(RulesTabTest, TheListQueryFollowsTheDayTheFilterAndTheReset) {
    showSettings(
        {[&](QWidget* w) {
            // No query exists until a day or a date is given, though the date filter is already
            // chosen.
            EXPECT_EQ(data().recordSource(), "");
            EXPECT_TRUE(child<QRadioButton>(w, "OpDate(0)")->isChecked());
            EXPECT_EQ(child<forms::DataGrid>(w, "TDBGrid1")->model()->rowCount(), 0);
            // Typing a date first lists day 0 (none), then the day with it.
            type(w, "mebDateFinRegle", "12/05/2025");
            // Typed as day/month/year, written year first in the query: 12/05/2025 is 12 May and
            // becomes #2025/05/12#. Only the end date is compared, and a rule ending that very day
            // still counts.
            EXPECT_EQ(data().recordSource(),
                      "SELECT * FROM Regles WHERE JourNumero = 0 AND DateFin >= #2025/05/12# ;");
            choose(w, "optDay(3)");
            EXPECT_EQ(data().recordSource(),
                      "SELECT * FROM Regles WHERE JourNumero = 3 AND DateFin >= #2025/05/12# ;");
            EXPECT_EQ(shown(w), QStringList{"Consultation"}); // the other ended on 30/04
            // An incomplete date reloads nothing.
            type(w, "mebDateFinRegle", "01/0_/____");
            // The query still carries 12 May, the last complete date.
            EXPECT_EQ(data().recordSource(),
                      "SELECT * FROM Regles WHERE JourNumero = 3 AND DateFin >= #2025/05/12# ;");
            type(w, "mebDateFinRegle", "01/01/2025");
            // 1 January lies before both end dates, so the rule that ended on 30 April is listed
            // again.
            EXPECT_EQ(shown(w), (QStringList{"Consultation", "Visite"}));
            choose(w, "OpDate(1)");
            // The unfiltered query ends with a space and no semicolon. The comparison is on the
            // exact text, so a change to how the query is built shows up here.
            EXPECT_EQ(data().recordSource(), "SELECT * FROM Regles WHERE JourNumero = 3 ");
            // A date typed while "Toutes date de fin" is chosen changes nothing.
            type(w, "mebDateFinRegle", "01/06/2025");
            EXPECT_EQ(data().recordSource(), "SELECT * FROM Regles WHERE JourNumero = 3 ");
            // The reset on the calendar tab deselects both filter buttons: a day
            // lists without the date, a typed date lists with it.
            choose(w, "Option1");
            EXPECT_FALSE(child<QRadioButton>(w, "OpDate(0)")->isChecked());
            EXPECT_FALSE(child<QRadioButton>(w, "OpDate(1)")->isChecked());
            choose(w, "optDay(5)");
            EXPECT_EQ(data().recordSource(), "SELECT * FROM Regles WHERE JourNumero = 5 ");
            type(w, "mebDateFinRegle", "01/07/2025");
            EXPECT_EQ(data().recordSource(),
                      "SELECT * FROM Regles WHERE JourNumero = 5 AND DateFin >= #2025/07/01# ;");
            press(w, "cmdCancel");
        }},
        2);
}

// Covers the two ways an empty date box gets today's date: choosing a day while the filter is on,
// and turning the filter back on.
TEST_F(RulesTabTest, ADayWithTheFilterOnAndAnEmptyBoxTakesToday) {
    showSettings({[&](QWidget* w) {
                     choose(w, "optDay(5)");
                     EXPECT_EQ(forms::textOf(child(w, "mebDateFinRegle")), today());
                     EXPECT_EQ(data().recordSource(),
                               "SELECT * FROM Regles WHERE JourNumero = 5 AND DateFin >= " +
                                   text::jetDateLiteral(QDate::currentDate()) + " ;");
                     // "Toutes date de fin", the box emptied, the filter again: today.
                     choose(w, "OpDate(1)");
                     // Emptied only after the filter is off, so that the edit itself reloads
                     // nothing and the refill can come only from the next choice.
                     type(w, "mebDateFinRegle", "");
                     choose(w, "OpDate(0)");
                     EXPECT_EQ(forms::textOf(child(w, "mebDateFinRegle")), today());
                     press(w, "cmdCancel");
                 }},
                 2);
}

TEST_F(RulesTabTest, TheGridShowsTheRulesAsStored) {
    showSettings({[&](QWidget* w) {
                     // Must come before the day is chosen: with the filter on, the box would take
                     // today's date and hide the rule that ended on 30 April 2025.
                     choose(w, "OpDate(1)");
                     choose(w, "optDay(3)");
                     auto* grid = child<forms::DataGrid>(w, "TDBGrid1");
                     ASSERT_EQ(grid->model()->rowCount(), 2);
                     QStringList heads;
                     for (int c = 0; c < grid->model()->columnCount(); ++c)
                         heads << grid->model()->headerData(c, Qt::Horizontal).toString();
                     EXPECT_EQ(heads, (QStringList{"Date Debut", "Date Fin", "H Debut", "H Fin",
                                                   "Sem", "Praticien", "Type de RDV"}));
                     // Row 1 is the second rule of SetUp. Its week value 2 shows as "Paire", while
                     // the practitioner shows as a number, not a name.
                     QStringList row;
                     for (int c = 0; c < 7; ++c)
                         row << grid->cellText(1, c);
                     EXPECT_EQ(row, (QStringList{"01/01/2025", "30/04/2025", "14:00:00", "18:30:00",
                                                 "Paire", "2", "Visite"}));
                     // Week value 1, in the first rule, shows as "Impaire".
                     EXPECT_EQ(grid->cellText(0, 4), "Impaire");
                     EXPECT_EQ(grid->highlightedRow(), 0);
                     press(w, "cmdCancel");
                 }},
                 2);
}

// Follows one new rule from the editor's lists to the stored record, and checks that the general
// tab is saved on the way.
TEST_F(RulesTabTest, AjouterAddsTheTwelveColumnsAndMakesTheLastRowCurrent) {
    showSettings({[&](QWidget* w) {
                      choose(w, "OpDate(1)");
                      choose(w, "optDay(3)");
                      // Changed without pressing OK. The add command saves the general tab before
                      // it opens the editor, which is why the editor's list can offer the new
                      // name.
                      forms::setTextOf(child(w, "txtPraticienNom(1)"), "Dr Bernard-Lefèvre");
                      press(w, "btnAjouterRegle");
                      EXPECT_EQ(shown(w), (QStringList{"Consultation", "Visite", "HAD"}));
                      // Rows count from 0, so row 2 is the third and newest one.
                      EXPECT_EQ(data().currentRow(), 2);
                      press(w, "cmdCancel");
                  },
                  [&](QWidget* editor) {
                      EXPECT_TRUE(child<QRadioButton>(editor, "optDay(3)")->isChecked());
                      // The names saved by the command show here.
                      forms::setListIndex(child<QComboBox>(editor, "Combo2"), 1);
                      EXPECT_EQ(forms::textOf(child(editor, "Combo2")), "Dr Bernard-Lefèvre");
                      // Entry 3 is stored as type 3, whereas practitioner entry 1 is stored as 2
                      // and week entry 0 as 1: types count from 0, the other two from 1.
                      forms::setListIndex(child<QComboBox>(editor, "Combo3"), 3);
                      forms::setListIndex(child<QComboBox>(editor, "Combo1"), 0);
                      fillAndOk(editor, "01/09/2025", "30/06/2026", "09:00:00", "11:30:00");
                  }},
                 2);
    const QList<Rule> all = rules();
    ASSERT_EQ(all.size(), 4);
    const Rule& r = all.last();
    // A new rule gets a higher key than those before it, which also makes it the last in the list.
    EXPECT_GT(r.compteur, all[2].compteur);
    EXPECT_EQ(r.day, 3);
    EXPECT_EQ(r.from, QDate(2025, 9, 1));
    EXPECT_EQ(r.to, QDate(2026, 6, 30));
    EXPECT_EQ(r.start, QTime(9, 0));
    EXPECT_EQ(r.end, QTime(11, 30));
    EXPECT_EQ(r.week, 1);
    EXPECT_EQ(r.practitioner, 2);
    EXPECT_EQ(r.practitionerName, "Dr Bernard-Lefèvre");
    EXPECT_EQ(r.type, 3);
    EXPECT_EQ(r.typeText, "HAD");
    EXPECT_EQ(r.colour, 0xFFFFFF);
    // Written as a whole day and a time of day, as the lookup compares them.
    jet::Recordset raw = foundation::ConfigDatabase().openRecordset(
        "SELECT Jour FROM Regles WHERE DateFin = #2026/06/30# AND HeureDebut = #09:00:00#");
    // Equality on DateFin finds nothing if a time of day was stored with the date, and likewise
    // for HeureDebut with a date. A row here proves that both were written bare.
    ASSERT_FALSE(raw.eof());
    EXPECT_EQ(raw.value(0).toString(), "Mardi");
    // The settings window was cancelled, yet the name stays: the command had already saved it.
    EXPECT_EQ(ini("Praticien2", "Nom"), "Dr Bernard-Lefèvre");
}

TEST_F(RulesTabTest, DupliquerAddsACopyAndTheRememberedRowStaysCurrent) {
    showSettings({[&](QWidget* w) {
                      choose(w, "OpDate(1)");
                      choose(w, "optDay(3)");
                      // The source row is chosen explicitly. After the copy is added this row must
                      // be current again, unlike with the add command, which moves to the new row.
                      data().setCurrentRow(0);
                      press(w, "btnDupliquerRegle");
                      EXPECT_EQ(shown(w), (QStringList{"Consultation", "Visite", "Consultation"}));
                      EXPECT_EQ(data().currentKey().toInt(), first);
                      press(w, "cmdOk");
                  },
                  [&](QWidget* editor) {
                      EXPECT_EQ(forms::textOf(child(editor, "MaskEdBox1")), "01/01/2025");
                      // Only the start time is changed, so everything else in the copy has to come
                      // from the source rule.
                      type(editor, "MaskEdBox2", "07:30:00");
                      press(editor, "cmdOk");
                  }},
                 2);
    const QList<Rule> all = rules();
    ASSERT_EQ(all.size(), 4);
    // The source keeps its 08:00 start; 07:30 went to the copy alone.
    EXPECT_EQ(all[0].start, QTime(8, 0));
    EXPECT_EQ(all[3].start, QTime(7, 30));
    EXPECT_EQ(all[3].typeText, "Consultation");
}

// Two edits in one session: the button opens the first editor, the double click the second, and
// the two editor callbacks follow that order.
TEST_F(RulesTabTest, EditerAndTheDoubleClickRewriteTheSameRule) {
    showSettings({[&](QWidget* w) {
                      choose(w, "OpDate(1)");
                      choose(w, "optDay(3)");
                      data().setCurrentRow(1);
                      press(w, "btnEditerRegle");
                      EXPECT_EQ(data().currentKey().toInt(), second);
                      // A double click on the first line edits that one.
                      auto* grid = child<forms::DataGrid>(w, "TDBGrid1");
                      // The click position comes from the grid's own layout. Column 6 is the last,
                      // so the check that its centre lies inside the viewport also guards against
                      // a click that hits nothing.
                      const QRect cell = grid->visualRect(grid->model()->index(0, 6));
                      EXPECT_TRUE(
                          grid->viewport()->rect().contains(cell.center())); // all columns fit
                      QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
                      // Moved to Friday: it leaves Tuesday's list.
                      EXPECT_EQ(shown(w), QStringList{"Visite"});
                      press(w, "cmdOk");
                  },
                  [&](QWidget* editor) {
                      EXPECT_EQ(forms::textOf(child(editor, "Combo1")), "Semaine paire");
                      type(editor, "MaskEdBox4", "19:00:00");
                      press(editor, "cmdOk");
                  },
                  [&](QWidget* editor) {
                      // Day 6 is Friday. Once saved, the rule no longer matches the query for day
                      // 3 and leaves the list.
                      choose(editor, "optDay(6)");
                      press(editor, "cmdOk");
                  }},
                 2);
    const QList<Rule> all = rules();
    // Still three rules with the same keys: an edit rewrites the record instead of deleting and
    // adding it.
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[1].compteur, second);
    EXPECT_EQ(all[1].end, QTime(19, 0));
    EXPECT_EQ(all[0].compteur, first);
    EXPECT_EQ(all[0].day, 6);
}

// The window writes the rules through its own connection: the booking-rule
// lookup, which keeps the rules it read, sees the change once the window
// closes, cancelled as well (the editor's OK wrote the rule).
TEST_F(RulesTabTest, TheRuleLookupSeesTheRulesWrittenOnceTheWindowCloses) {
    // 18:45 lies between the rule's old end, 18:30, and the new one, 19:00, so the lookup's answer
    // changes only through this edit. The day is a Tuesday in week 2, which suits the even-week
    // rule.
    const QDateTime tuesday(QDate(2025, 1, 7), QTime(18, 45)); // an even week
    // This first call also makes the lookup read and keep the old rules. Without it the later
    // calls would not show whether they are read again.
    ASSERT_EQ(foundation::GetSlotRule(tuesday).TypeText, "");
    showSettings({[&](QWidget* w) {
                      choose(w, "OpDate(1)");
                      choose(w, "optDay(3)");
                      data().setCurrentRow(1);
                      press(w, "btnEditerRegle");
                      press(w, "cmdCancel");
                  },
                  [&](QWidget* editor) {
                      // The calendar behind paints meanwhile.
                      EXPECT_EQ(foundation::GetSlotRule(tuesday).TypeText, "");
                      type(editor, "MaskEdBox4", "19:00:00");
                      press(editor, "cmdOk");
                  }},
                 2);
    EXPECT_EQ(foundation::GetSlotRule(tuesday).TypeText, "Visite");
}

// Each of the three commands is cancelled once by the button and once by Escape, six runs in all,
// and the rules are compared at the end.
TEST_F(RulesTabTest, CancellingTheEditorWritesNothingForAnyCommand) {
    const QList<Rule> before = rules();
    for (const char* command : {"btnAjouterRegle", "btnDupliquerRegle", "btnEditerRegle"}) {
        SCOPED_TRACE(command);
        for (bool escape : {false, true}) {
            showSettings({[&](QWidget* w) {
                              // A day must be chosen, or the command refuses and no editor opens
                              // for the second callback.
                              choose(w, "OpDate(1)");
                              choose(w, "optDay(3)");
                              press(w, QString::fromUtf8(command));
                              press(w, "cmdCancel");
                          },
                          [&](QWidget* editor) {
                              // Changes a start date before cancelling, so that a cancel which
                              // wrote anything would show in the comparison below.
                              type(editor, "MaskEdBox1", "02/02/2025");
                              if (escape)
                                  QTest::keyClick(child(editor, "MaskEdBox1"), Qt::Key_Escape);
                              else
                                  press(editor, "cmdCancel");
                          }},
                         2);
            // After a cancel the shared current rule holds the day number "-1", so no day from the
            // abandoned edit is left in it.
            EXPECT_EQ(settings::CurrentRule().JourNumero, "-1");
        }
    }
    const QList<Rule> after = rules();
    // Equal sizes are required before the loop reads both lists with one index.
    ASSERT_EQ(after.size(), before.size());
    for (int i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i].from, before[i].from);
}

// Separates two effects of the same press: the command is refused for want of a day, but the
// general tab has been saved by then.
TEST_F(RulesTabTest, WithoutADayTheCommandsRefuseButTheGeneralTabIsSaved) {
    for (const char* command : {"btnAjouterRegle", "btnDupliquerRegle", "btnEditerRegle"}) {
        SCOPED_TRACE(command);
        // Messages gather over the passes; without clearing them the count of 1 below would fail
        // on the second.
        ui->clear();
        showSettings({[&](QWidget* w) {
                         // The command's own name serves as the practitioner's name, so each pass
                         // stores a different value and an earlier save cannot pass for this one.
                         forms::setTextOf(child(w, "txtPraticienNom(0)"),
                                          QString::fromUtf8(command));
                         press(w, QString::fromUtf8(command));
                         ASSERT_EQ(ui->messages().size(), 1u);
                         EXPECT_EQ(ui->messages()[0].text, "Veuillez sélectionner un jour");
                         EXPECT_EQ(ui->messages()[0].title, "Erreur");
                         // The focus moves to the first day button. Day numbers start at 1 with
                         // Sunday, so day 3 is Tuesday.
                         EXPECT_EQ(w->focusWidget(), child(w, "optDay(1)"));
                         EXPECT_EQ(child<QRadioButton>(w, "optDay(1)")->text(), "Dim");
                         press(w, "cmdCancel");
                     }},
                     2);
        EXPECT_EQ(ini("Praticien1", "Nom"), QString::fromUtf8(command));
    }
    // "&Supprimer" before any list: nothing at all, nothing saved.
    ui->clear();
    showSettings({[&](QWidget* w) {
                     forms::setTextOf(child(w, "txtPraticienNom(0)"), "Dr Durand");
                     press(w, "btnSupprimerRegle");
                     press(w, "cmdCancel");
                 }},
                 2);
    EXPECT_TRUE(ui->messages().empty());
    // The name is the one left by the last pass of the loop, not "Dr Durand": unlike the other
    // three commands, delete does not save the general tab.
    EXPECT_EQ(ini("Praticien1", "Nom"), "btnEditerRegle");
    EXPECT_EQ(rules().size(), 3);
}

// Day 7 has no rule. A day is chosen, so the refusal message does not apply, and with no row there
// is nothing to copy, edit or delete. No editor callback is given because none may open.
TEST_F(RulesTabTest, AnEmptyListMakesDupliquerAndEditerDoNothing) {
    showSettings({[&](QWidget* w) {
                     choose(w, "optDay(7)");
                     press(w, "btnDupliquerRegle");
                     press(w, "btnEditerRegle");
                     press(w, "btnSupprimerRegle");
                     EXPECT_TRUE(ui->messages().empty());
                     press(w, "cmdCancel");
                 }},
                 2);
    EXPECT_EQ(rules().size(), 3);
}

TEST_F(RulesTabTest, SupprimerAsksThenNoKeepsAndYesDeletes) {
    // The answers are used in order: the first press gets No, the second Yes.
    ui->answerMessages({ui::vbNo, ui::vbYes});
    showSettings({[&](QWidget* w) {
                     choose(w, "OpDate(1)");
                     choose(w, "optDay(3)");
                     data().setCurrentRow(1);
                     press(w, "btnSupprimerRegle");
                     EXPECT_EQ(shown(w), (QStringList{"Consultation", "Visite"}));
                     // The row is not chosen again: after No, the second row must still be
                     // current, so this press deletes "Visite" and not the first rule.
                     press(w, "btnSupprimerRegle");
                     EXPECT_EQ(shown(w), QStringList{"Consultation"});
                     press(w, "cmdCancel");
                 }},
                 2);
    // One question for each press, the refused one included.
    ASSERT_EQ(ui->messages().size(), 2u);
    EXPECT_EQ(ui->messages()[0].text,
              "Êtes-vous sur de vouloir supprimer la règle sélectionnée ? ");
    EXPECT_EQ(ui->messages()[0].title, "Supprimer une règle");
    EXPECT_EQ(ui->messages()[0].style, ui::vbYesNo | ui::vbQuestion);
    // Three rules less one. The count takes in the day 5 rule, which the list on screen does not
    // show.
    EXPECT_EQ(rules().size(), 2);
}

// Colour 0 is black, a valid colour, and must not be taken for a rule without data: the editor has
// to show the stored dates and times.
TEST_F(RulesTabTest, ABlackRuleOpensFilledInTheEditor) {
    Rule black;
    // SetUp uses only days 3 and 5, so this rule is alone in its list and current without a choice
    // of row.
    black.day = 4;
    black.colour = 0;
    black.from = QDate(2025, 3, 3);
    addRule(black);
    showSettings({[&](QWidget* w) {
                      choose(w, "OpDate(1)");
                      choose(w, "optDay(4)");
                      press(w, "btnEditerRegle");
                      press(w, "cmdCancel");
                  },
                  [&](QWidget* editor) {
                      EXPECT_EQ(forms::textOf(child(editor, "MaskEdBox1")), "03/03/2025");
                      EXPECT_EQ(forms::textOf(child(editor, "MaskEdBox2")), "08:00:00");
                      press(editor, "cmdCancel");
                  }},
                 2);
}

// The rule disappears while its editor is open. OK must then neither bring it back nor write over
// another rule, and the user has to be told.
TEST_F(RulesTabTest, EditingARuleAnotherWorkstationDeletedIsToldAndReAddsNothing) {
    const QString config = folder.dataFolder() + "Config.mdb";
    showSettings({[&](QWidget* w) {
                      choose(w, "OpDate(1)");
                      choose(w, "optDay(3)");
                      data().setCurrentRow(1);
                      press(w, "btnEditerRegle");
                      // The list has been read again after the failed save, so the deleted rule is
                      // gone from it too.
                      EXPECT_EQ(shown(w), QStringList{"Consultation"});
                      press(w, "cmdCancel");
                  },
                  [&](QWidget* editor) {
                      // Meanwhile the other workstation deletes the rule, then
                      // adds one (it may take the same place in the file).
                      QProcess peer;
                      // A separate process opens the same file, as a second workstation would. It
                      // deletes by key, so exactly this rule goes.
                      peer.start(binFolder() + "/agenda_settings_peer",
                                 {config, "--delete", QString::number(second)});
                      // The deletion has to be finished before OK is pressed, or the save could
                      // still find the rule.
                      ASSERT_TRUE(peer.waitForFinished(30000));
                      EXPECT_EQ(peer.exitCode(), 0);
                      // The new rule has a key of its own. A save that went by position instead of
                      // key would overwrite it, which the 19:00 check at the end would catch.
                      addRule(Rule());
                      type(editor, "MaskEdBox4", "19:00:00");
                      press(editor, "cmdOk");
                  }},
                 2);
    bool told = false;
    // Looks for part of the text in any message, so neither the exact wording nor the number of
    // messages matters.
    for (const auto& m : ui->messages())
        told = told || m.text.contains("supprimée depuis un autre poste");
    EXPECT_TRUE(told);
    const QList<Rule> all = rules();
    // Three rules, less the deleted one, plus the one added meanwhile, make three again, so the
    // count alone proves little and the loop checks each rule.
    ASSERT_EQ(all.size(), 3);
    for (const Rule& r : all) {
        EXPECT_NE(r.compteur, second);
        // 19:00 was typed only in the abandoned edit. No rule may carry it, whether added again or
        // overwritten.
        EXPECT_NE(r.end, QTime(19, 0));
    }
}

} // namespace
