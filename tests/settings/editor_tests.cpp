// The rule editor through its named controls: what it shows for a new and
// an existing rule, the checks of "&OK" (first failing check wins, message,
// focus, CurrentRule untouched), the record it gives back, cancelling.

#include "SettingsFixture.h"

#include "foundation/ConfigStore.h"
#include "platform/forms/Designer.h"
#include "platform/forms/Form.h"
#include "platform/forms/Lists.h"
#include "platform/forms/MaskedEdit.h"
#include "platform/forms/PictureBox.h"
#include "settings/frmRegles.h"

#include <QComboBox>
#include <QRadioButton>
#include <QTest>

using namespace cadrelle;
using namespace cadrelle::testing;
using settings::CurrentRule;
using settings::RuleRecord;

namespace {

// The editor works on the shared CurrentRule: a test fills it, edit() opens the window on it, and
// the same record holds the result afterwards. CurrentRuleExists, set beforehand, tells the editor
// to open on an existing rule.
class EditorTest : public SettingsTest {
  protected:
    void SetUp() override {
        SettingsTest::SetUp();
        foundation::WriteConfigValue("Praticien1", "Nom", "Dr Martin");
        foundation::WriteConfigValue("Praticien2", "Nom", "Dr Bernard");
        // The type has one colour for each practitioner: Couleur1 for the first, Couleur2 for the
        // second. One is written in hexadecimal and the other in decimal, so reading them has to
        // cope with both forms.
        foundation::WriteConfigValue("RDVType2", "Type", "Visite à domicile");
        foundation::WriteConfigValue("RDVType2", "Couleur1", "&HC0FFC0");
        foundation::WriteConfigValue("RDVType2", "Couleur2", "255");
    }

    // Opens the editor on CurrentRule and runs the action inside it.
    void edit(const std::function<void(QWidget*)>& action) {
        // The action must be queued before showModal, which returns only when the window has
        // closed.
        ModalScript script;
        script.then(action);
        settings::rulesEditor().showModal(main.get());
    }

    // A complete rule that passes the checks of OK, so a test can spoil one part and know which
    // check fails. TypeRV counts from 0 and the sections from 1: TypeRV 1 is RDVType2.
    static RuleRecord stored() {
        RuleRecord r;
        r.Jour = "Mardi";
        r.JourNumero = "3";
        r.Semaine = 2;
        r.DateDebut = settings::ruleDate(QDate(2025, 1, 6));
        r.DateFin = settings::ruleDate(QDate(2025, 12, 31));
        r.HeureDebut = settings::ruleTime(QTime(8, 30));
        r.HeureFin = settings::ruleTime(QTime(12, 0));
        r.Praticien = "Dr Bernard";
        r.PraticienNumero = "2";
        r.TypeRV = 1;
        r.TypeText = "Visite à domicile";
        r.TypeColor = 0x123456; // not the type's colour in the settings
        return r;
    }
};

QString text(QWidget* w, const char* name) {
    return forms::textOf(child(w, QString::fromUtf8(name)));
}

TEST_F(EditorTest, ANewRuleOpensWithItsDayAndTheDefaults) {
    // A new rule arrives with only its day filled in here, and the editor has to supply the rest.
    CurrentRule().JourNumero = "5";
    edit([&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "Règle de plage de Rendez-vous");
        EXPECT_EQ(forms::ModalFormsRunningCounter(), 1);
        EXPECT_TRUE(child<QRadioButton>(w, "optDay(5)")->isChecked());
        EXPECT_EQ(text(w, "Combo1"), "Semaine toutes");
        EXPECT_EQ(text(w, "Combo2"), "Dr Martin");
        EXPECT_EQ(forms::listCount(child<QComboBox>(w, "Combo3")), 8);
        EXPECT_EQ(text(w, "Combo3"), "Consultation");
        EXPECT_EQ(text(w, "MaskEdBox1"), "__/__/____");
        EXPECT_EQ(text(w, "MaskEdBox2"), "__:__:__");
        EXPECT_EQ(forms::backColor(child(w, "PicColor1")), 0xFFFFFFu);
        // The day, the week and the names have defaults, so the empty start date is the first
        // thing OK can refuse.
        press(w, "cmdOk");
        ASSERT_EQ(ui->messages().size(), 1u);
        EXPECT_EQ(ui->messages()[0].text, "Veuillez entrer une date valide");
        EXPECT_EQ(w->focusWidget(), child(w, "MaskEdBox1"));
        press(w, "cmdCancel");
    });
    // Cancelling is reported through the record itself: JourNumero becomes "-1", whatever day it
    // held.
    EXPECT_EQ(CurrentRule().JourNumero, "-1");
    EXPECT_EQ(forms::ModalFormsRunningCounter(), 0);
}

TEST_F(EditorTest, OkRefusesTheFirstFailingCheckAndLeavesTheRuleAlone) {
    struct Case {
        const char* what;
        // Two ways to spoil a rule: stored changes the record before the window opens, typed
        // changes the controls once it is open. Either may be left empty, and the loop then skips
        // it.
        std::function<void(RuleRecord&)> stored;
        std::function<void(QWidget*)> typed;
        const char* message;
        const char* focus;
    };
    const Case cases[] = {
        {"no day",
         [](RuleRecord& r) { r.JourNumero = "0"; },
         {},
         "Veuillez sélectionner un jour",
         "optDay(1)"},
        {"stored Semaine 0",
         [](RuleRecord& r) { r.Semaine = 0; },
         {},
         "Veuillez saisir la parité de la semaine",
         "Combo1"},
        {"empty start date",
         [](RuleRecord& r) { r.DateDebut = QDateTime(); },
         {},
         "Veuillez entrer une date valide",
         "MaskEdBox1"},
        {"end date 31/02/2025",
         {},
         [](QWidget* w) { type(w, "MaskEdBox3", "31/02/2025"); },
         "Veuillez entrer une date valide",
         "MaskEdBox3"},
        {"start time 25:00:00",
         {},
         [](QWidget* w) { type(w, "MaskEdBox2", "25:00:00"); },
         "Veuillez entrer une heure valide",
         "MaskEdBox2"},
        {"end time half typed",
         {},
         [](QWidget* w) { type(w, "MaskEdBox4", "12:3_:__"); },
         "Veuillez entrer une heure valide",
         "MaskEdBox4"},
        // Several wrong: the first in the order of the checks wins.
        {"no day and a bad date", [](RuleRecord& r) { r.JourNumero = "0"; },
         [](QWidget* w) { type(w, "MaskEdBox1", "32/01/2025"); }, "Veuillez sélectionner un jour",
         "optDay(1)"},
        {"end date before start time",
         {},
         [](QWidget* w) {
             // Both values are wrong, and the date message is expected: the end date is checked
             // before the start time, although the numbers in the control names run the other way.
             type(w, "MaskEdBox3", "31/02/2025");
             type(w, "MaskEdBox2", "25:00:00");
         },
         "Veuillez entrer une date valide",
         "MaskEdBox3"},
    };
    const int before = int(rules().size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The copy is kept for comparing with CurrentRule after the refusal.
        RuleRecord r = stored();
        if (c.stored)
            c.stored(r);
        CurrentRule() = r;
        settings::settingsValues().CurrentRuleExists = true;
        // Messages pile up from one case to the next, so they are cleared to let each case expect
        // exactly one.
        ui->clear();
        edit([&](QWidget* w) {
            if (c.typed)
                c.typed(w);
            press(w, "cmdOk");
            ASSERT_EQ(ui->messages().size(), 1u);
            EXPECT_EQ(ui->messages()[0].text, c.message);
            EXPECT_EQ(ui->messages()[0].title, "Erreur");
            // 0x70 keeps the icon bits of the message style, so the check does not depend on which
            // buttons are shown.
            EXPECT_EQ(ui->messages()[0].style & 0x70, ui::vbExclamation);
            EXPECT_EQ(w->focusWidget(), child(w, c.focus));
            EXPECT_TRUE(settings::rulesEditor().isLoaded()); // it stays open
            // Values already typed must not leak into the record when OK refuses. The cancel below
            // then changes JourNumero, but the next case writes the whole record anew.
            EXPECT_EQ(CurrentRule(), r);
            press(w, "cmdCancel");
        });
    }
    EXPECT_EQ(int(rules().size()), before);
}

TEST_F(EditorTest, AnExistingRuleOpensFilledAndComesBackWithTheSettingsColour) {
    CurrentRule() = stored();
    settings::settingsValues().CurrentRuleExists = true;
    edit([&](QWidget* w) {
        EXPECT_TRUE(child<QRadioButton>(w, "optDay(3)")->isChecked());
        EXPECT_EQ(text(w, "Combo1"), "Semaine paire");
        EXPECT_EQ(text(w, "MaskEdBox1"), "06/01/2025");
        EXPECT_EQ(text(w, "MaskEdBox2"), "08:30:00");
        EXPECT_EQ(text(w, "MaskEdBox3"), "31/12/2025");
        EXPECT_EQ(text(w, "MaskEdBox4"), "12:00:00");
        EXPECT_EQ(text(w, "Combo2"), "Dr Bernard");
        EXPECT_EQ(text(w, "Combo3"), "Visite à domicile");
        // The sample shows the 255 of the settings and not the 0x123456 of the record, so the
        // stored colour is replaced as soon as the rule is opened.
        EXPECT_EQ(forms::backColor(child(w, "PicColor1")), 255u); // type 2, practitioner 2
        QTest::keyClick(child(w, "MaskEdBox4"), Qt::Key_Return);  // Enter presses "&OK"
    });
    // All other fields have to survive the way into the text boxes and back, so the whole record
    // is compared and only the colour may differ.
    RuleRecord expected = stored();
    expected.TypeColor = 255;
    EXPECT_EQ(CurrentRule(), expected);
}

TEST_F(EditorTest, ABlackRuleOpensFilledWhenTheCommandSaysItExists) {
    RuleRecord black = stored();
    // Colour 0 is a real colour, black, and must not be taken for an empty record.
    // CurrentRuleExists alone says that there is a rule to show.
    black.TypeColor = 0;
    CurrentRule() = black;
    settings::settingsValues().CurrentRuleExists = true;
    edit([&](QWidget* w) {
        EXPECT_EQ(text(w, "MaskEdBox1"), "06/01/2025");
        EXPECT_EQ(text(w, "Combo2"), "Dr Bernard");
        press(w, "cmdCancel");
    });
}

TEST_F(EditorTest, AbsentIsWhiteAndTheColourDialogCanChangeTheSample) {
    CurrentRule() = stored();
    settings::settingsValues().CurrentRuleExists = true;
    edit([&](QWidget* w) {
        // Position 7 is the last of the eight types. The position goes into TypeRV and the entry's
        // text into TypeText.
        forms::setListIndex(child<QComboBox>(w, "Combo3"), 7);
        EXPECT_EQ(forms::backColor(child(w, "PicColor1")), 0xFFFFFFu);
        // chosenColour is the answer the colour dialog will give; without a value it counts as
        // cancelled.
        chosenColour.reset(); // cancelled: the sample stays
        emit child<forms::PictureBox>(w, "PicColor1")->Click();
        EXPECT_EQ(forms::backColor(child(w, "PicColor1")), 0xFFFFFFu);
        press(w, "cmdOk");
    });
    EXPECT_EQ(CurrentRule().TypeRV, 7);
    EXPECT_EQ(CurrentRule().TypeText, "Absent");
    EXPECT_EQ(CurrentRule().TypeColor, 0xFFFFFF);

    // Opens on the record the first run gave back, white and "Absent". The colour picked last wins
    // over the one that came with the type.
    edit([&](QWidget* w) {
        chosenColour = 0x00FF00;
        emit child<forms::PictureBox>(w, "PicColor1")->Click();
        press(w, "cmdOk");
    });
    EXPECT_EQ(CurrentRule().TypeColor, 0x00FF00);
}

TEST_F(EditorTest, EscapeCancelsLikeAnnuler) {
    CurrentRule() = stored();
    settings::settingsValues().CurrentRuleExists = true;
    edit([&](QWidget* w) {
        // A new date is typed first so that the comparison below can show that Escape drops it.
        type(w, "MaskEdBox1", "01/02/2026");
        QTest::keyClick(child(w, "MaskEdBox1"), Qt::Key_Escape);
    });
    RuleRecord expected = stored();
    // Cancelling changes this one field and leaves the rest as stored, so a caller has to look at
    // JourNumero to know that the editor was cancelled.
    expected.JourNumero = "-1";
    EXPECT_EQ(CurrentRule(), expected);
    EXPECT_FALSE(settings::rulesEditor().isLoaded());
    EXPECT_EQ(forms::ModalFormsRunningCounter(), 0);
}

} // namespace
