// The bulk end-date change from the rules tab: which rules it changes, the
// refusals of its dialog (beep and focus, no message), "Retour", and the
// modal count, which the end-date dialog does not join.

#include "SettingsFixture.h"

#include "foundation/ConfigStore.h"
#include "platform/forms/Designer.h"
#include "platform/forms/Form.h"
#include "platform/forms/TabStrip.h"
#include "settings/RuleList.h"

#include <QRadioButton>

using namespace cadrelle;
using namespace cadrelle::testing;

namespace {

// Puts four rules in the table and gives the tests a way through two nested windows, the settings
// and the end-date dialog they open. The expected lists depend on the order in which the rules are
// added.
class BulkTest : public SettingsTest {
  protected:
    void SetUp() override {
        SettingsTest::SetUp();
        // monday keeps the default end of a Rule, which the tests count on being 31/12/2025.
        // thursday copies it, so these two are the rules that the change from 31/12/2025 must
        // find.
        Rule monday;
        monday.day = 2;
        monday.typeText = "Lundi";
        Rule thursday = monday;
        thursday.day = 5;
        thursday.typeText = "Jeudi";
        Rule friday = monday;
        friday.day = 6;
        friday.to = QDate(2025, 6, 30);
        friday.typeText = "Vendredi";
        Rule late = monday;
        late.day = 3;
        late.typeText = "Dix heures";
        addRule(monday);
        addRule(thursday);
        addRule(friday);
        // addRule gives back the rule's Compteur, which is used to find the same row again and put
        // a time of day into its end.
        const int n = addRule(late);
        // Ends on 31/12/2025 at 10:00: not the date at midnight.
        jet::Recordset rs = foundation::ConfigDatabase().openRecordset(
            QStringLiteral("SELECT * FROM Regles WHERE Compteur = %1").arg(n));
        rs.edit();
        rs.setValue("DateFin", QDateTime(QDate(2025, 12, 31), QTime(10, 0)));
        rs.update();
    }

    // Ends of the four rules, in order.
    QList<QDateTime> ends() {
        // Sorting by Compteur puts the ends in the order the rules were added: monday, thursday,
        // friday, late. The expected lists are written in that order.
        QList<QDateTime> out;
        jet::Recordset rs = foundation::ConfigDatabase().openRecordset(
            "SELECT DateFin FROM Regles ORDER BY Compteur", jet::RecordsetType::Snapshot);
        for (; !rs.eof(); rs.moveNext())
            out << rs.value(0).toDateTime();
        return out;
    }

    // Opens the dialog on its rules tab, runs before, presses Command1 and
    // hands the end-date dialog to changer.
    void change(const std::function<void(QWidget*)>& before,
                const std::function<void(QWidget*)>& changer) {
        // Two actions are handed over, one for each window. Pressing Command1 opens the second
        // window from within the first action, and that action goes on to cmdCancel once changer
        // has closed the dialog. The settings are thus always left by cancelling, so a changed
        // rule owes nothing to their OK.
        showSettings({[&](QWidget* w) {
                          if (before)
                              before(w);
                          press(w, "Command1");
                          press(w, "cmdCancel");
                      },
                      [&](QWidget* d) {
                          EXPECT_EQ(d->windowTitle(), "Modifier une date de fin de règle");
                          EXPECT_EQ(forms::ModalFormsRunningCounter(), 1); // the settings only
                          changer(d);
                      }},
                     2);
    }

    static QDateTime day(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }
    const QDateTime late{QDate(2025, 12, 31), QTime(10, 0)};
};

// Day 6 is on show, and its rule ends on 30/06/2025. The rules that change belong to days 2 and 5,
// so neither the chosen day nor the date option narrows the change.
TEST_F(BulkTest, RulesEndingOnTheOldDateTakeTheNewOneWhateverTheDayShown) {
    change(
        [&](QWidget* w) {
            choose(w, "OpDate(1)");
            choose(w, "optDay(6)");
        },
        [&](QWidget* d) {
            type(d, "mebDateFinRegle(0)", "31/12/2025");
            type(d, "mebDateFinRegle(1)", "30/06/2026");
            press(d, "cmdOk");
        });
    // The last rule ends on the old date but at 10:00. The statement compares with the date alone,
    // which means midnight, so that rule does not match and keeps its end.
    EXPECT_EQ(ends(),
              (QList<QDateTime>{day(2026, 6, 30), day(2026, 6, 30), day(2025, 6, 30), late}));
    // The dates are typed day first and kept year first, the form that endDateChangeStatement
    // takes.
    EXPECT_EQ(settings::settingsValues().OldRuleEndDate, "2025/12/31");
    EXPECT_EQ(settings::settingsValues().NewRuleEndDate, "2026/06/30");
    EXPECT_TRUE(ui->messages().empty());
}

TEST_F(BulkTest, TheChangeWorksBeforeAnyDayIsChosen) {
    change({}, [&](QWidget* d) {
        type(d, "mebDateFinRegle(0)", "31/12/2025");
        type(d, "mebDateFinRegle(1)", "30/06/2026");
        press(d, "cmdOk");
    });
    EXPECT_EQ(ends(),
              (QList<QDateTime>{day(2026, 6, 30), day(2026, 6, 30), day(2025, 6, 30), late}));
}

// Both dates are valid, so the dialog accepts them. The change simply matches no row, and the user
// is not told.
TEST_F(BulkTest, AnOldDateThatNoRuleHasChangesNothingAndSaysNothing) {
    const QList<QDateTime> before = ends();
    change({}, [&](QWidget* d) {
        type(d, "mebDateFinRegle(0)", "01/01/2030");
        type(d, "mebDateFinRegle(1)", "30/06/2026");
        press(d, "cmdOk");
    });
    EXPECT_EQ(ends(), before);
    EXPECT_TRUE(ui->messages().empty());
}

TEST_F(BulkTest, BadBoxesBeepAndTakeTheFocusWithoutAMessage) {
    const QList<QDateTime> before = ends();
    change({}, [&](QWidget* d) {
        // The boxes are checked in order and a refusal leaves the dialog open, so one run can go
        // through both. The beep count adds up: 1 for the empty first box, then 2 for the second,
        // whose 31/02/2026 is fully typed but is no real date.
        press(d, "cmdOk"); // both empty: the first box
        EXPECT_EQ(ui->count(ui::RecordingUi::Kind::Beep), 1);
        EXPECT_EQ(d->focusWidget(), child(d, "mebDateFinRegle(0)"));
        type(d, "mebDateFinRegle(0)", "31/12/2025");
        type(d, "mebDateFinRegle(1)", "31/02/2026");
        press(d, "cmdOk");
        EXPECT_EQ(ui->count(ui::RecordingUi::Kind::Beep), 2);
        EXPECT_EQ(d->focusWidget(), child(d, "mebDateFinRegle(1)"));
        EXPECT_TRUE(ui->messages().empty());
        press(d, "cmdCancel");
    });
    EXPECT_EQ(ends(), before);
}

TEST_F(BulkTest, RetourChangesNoRuleButTheGeneralTabWasSaved) {
    const QList<QDateTime> before = ends();
    // Box index 1 belongs to section Praticien2: the controls count from 0, the sections from 1.
    change([&](QWidget* w) { forms::setTextOf(child(w, "txtPraticienNom(1)"), "Dr Bernard"); },
           [&](QWidget* d) {
               type(d, "mebDateFinRegle(0)", "31/12/2025");
               type(d, "mebDateFinRegle(1)", "30/06/2026");
               press(d, "cmdCancel");
           });
    EXPECT_EQ(ends(), before);
    // Both windows were cancelled, yet the name is stored, so it did not need the OK of the
    // settings. The two dates, in contrast, stay empty because the dialog itself was cancelled.
    EXPECT_EQ(ini("Praticien2", "Nom"), "Dr Bernard");
    EXPECT_EQ(settings::settingsValues().OldRuleEndDate, "");
    EXPECT_EQ(settings::settingsValues().NewRuleEndDate, "");
}

// Compares plain texts, without a window or a table. Spaces count too: the one before the
// semicolon, and the one that ends the query without a date.
TEST(BulkStatement, IsTheStatementTheProgramAlwaysRan) {
    EXPECT_EQ(settings::endDateChangeStatement("2025/12/31", "2026/06/30"),
              "UPDATE Regles SET DateFin = #2026/06/30# WHERE DateFin = #2025/12/31# ;");
    // With the flag set, a rule ending on the given day itself is still listed, since the
    // comparison is >=.
    EXPECT_EQ(settings::ruleListQuery(3, true, QDate(2025, 5, 12)),
              "SELECT * FROM Regles WHERE JourNumero = 3 AND DateFin >= #2025/05/12# ;");
    EXPECT_EQ(settings::ruleListQuery(3, false), "SELECT * FROM Regles WHERE JourNumero = 3 ");
}

} // namespace
