// The settings dialog's frame and its "Générale" tab through the main
// window's call, on a real Config.mdb: defaults, what OK stores, the event
// labels after a save, the colour presets, the duration, Retour.

#include "SettingsFixture.h"

#include "foundation/ConfigStore.h"
#include "foundation/IniFiles.h"
#include "foundation/modCadrelle.h"
#include "mainwindow/Windows.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/forms/Designer.h"
#include "platform/forms/Form.h"
#include "platform/forms/Lists.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/TabStrip.h"
#include "settings/frmSettings.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

using namespace cadrelle;
using namespace cadrelle::testing;

namespace {

// Opens the settings dialog through callbacks given to showSettings and checks what the boxes
// show, then what reached the ini store, the program globals and the calendar. Box texts and
// colours are read inside a callback, while the dialog is open. Stored values are read after
// showSettings returns, because OK or Retour pressed in the callback has ended the dialog by then.
// A key that holds nothing reads as "<missing>", which is how a test tells "not saved" from a
// saved default.
class GeneralTabTest : public SettingsTest {
  protected:
    // Joins id and name into one string, so a label under the wrong number fails as clearly as a
    // wrong name. It reads the live calendar, so call it after the dialog closes to see what a
    // save rebuilt.
    QStringList labelNames() {
        QStringList out;
        for (const calendar::EventLabel& l : main->CalendarControl->dataProvider()->labels().all())
            out << QString::number(l.id) + QLatin1Char('=') + l.name;
        return out;
    }
};

// The test writes nothing beforehand, so the texts in the boxes are the dialog's own defaults and
// the keys read afterwards come from OK.
TEST_F(GeneralTabTest, AnEmptyIniShowsTheDefaultsAndOkStoresThem) {
    showSettings({[&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "Configuration....");
        EXPECT_EQ(forms::ModalFormsRunningCounter(), 1);
        EXPECT_EQ(child<forms::TabStrip>(w, "SSTab1")->Tab(), 0);
        EXPECT_EQ(child<forms::TabStrip>(w, "SSTab1")->TabCaption(2), "Règles");
        EXPECT_EQ(textIn(w, "cbOuverture"), "08:00:00");
        EXPECT_EQ(textIn(w, "cbFermeture"), "20:00:00");
        EXPECT_EQ(textIn(w, "cbDebutPause"), "12:00:00");
        EXPECT_EQ(textIn(w, "cbFinPause"), "14:00:00");
        auto* opening = child<QComboBox>(w, "cbOuverture");
        // Index 10 below is the last of eleven entries, so a shorter list must stop here first.
        ASSERT_EQ(forms::listCount(opening), 11);
        EXPECT_EQ(opening->itemText(10), "12:00:00");
        EXPECT_EQ(child<QComboBox>(w, "cbFinPause")->itemText(10), "15:00:00");
        // The name box stays empty although OK stores "Praticien 1": the default name is filled in
        // by the save, while the type boxes show theirs already.
        EXPECT_EQ(textIn(w, "txtPraticienNom(0)"), "");
        EXPECT_EQ(textIn(w, "txtRDVType(2)"), "Pédiatrie");
        EXPECT_EQ(forms::backColor(child(w, "PicColor2(6)")), 0xFFFFFFu);
        EXPECT_EQ(textIn(w, "Combo1(0)"), "Choisir...");
        press(w, "cmdOk");
    }});
    EXPECT_EQ(ini("Praticien1", "Nom"), "Praticien 1");
    EXPECT_EQ(ini("Praticien1", "Initiales"), "P1");
    EXPECT_EQ(ini("Praticien2", "Nom"), "Praticien 2");
    EXPECT_EQ(ini("Praticien2", "Initiales"), "P2");
    const char* const types[] = {"Consultation", "Visite",  "Pédiatrie", "HAD",
                                 "Réservé",      "Urgence", "Pause"};
    // Ini sections count from 1 and the array from 0. 16777215 is decimal for 0xFFFFFF, the white
    // seen in the colour boxes.
    for (int n = 1; n <= 7; ++n) {
        const QString section = QStringLiteral("RDVType%1").arg(n);
        EXPECT_EQ(ini(section, "Type"), QString::fromUtf8(types[n - 1]));
        EXPECT_EQ(ini(section, "Couleur1"), "16777215");
        EXPECT_EQ(ini(section, "Couleur2"), "16777215");
    }
    EXPECT_EQ(ini("Ouverture", "Debut"), "08:00:00");
    EXPECT_EQ(ini("Ouverture", "PauseFin"), "14:00:00");
    // The labels as the save names them (start-up wrote "Praticien 1:...").
    const QStringList labels = labelNames();
    // Two practitioners with eight labels each (seven types and "Absent") make 16, and one "VU"
    // label each brings 18. The second practitioner's block therefore starts at id 8.
    ASSERT_EQ(labels.size(), 18);
    EXPECT_EQ(labels[0], "0=Praticien 1 : Consultation");
    EXPECT_EQ(labels[6], "6=Praticien 1 : Pause");
    EXPECT_EQ(labels[7], "7=Praticien 1 : Absent");
    EXPECT_EQ(labels[8], "8=Praticien 2 : Consultation");
    EXPECT_EQ(labels[15], "15=Praticien 2 : Absent");
    // The "VU" labels follow both blocks and have no space before the colon, unlike the others.
    EXPECT_EQ(labels[16], "16=Praticien 1: VU");
    EXPECT_EQ(labels[17], "17=Praticien 2: VU");
    EXPECT_TRUE(ui->messages().empty());
}

TEST_F(GeneralTabTest, EmptyBoxesTakeTheirDefaultsButABlankStays) {
    // Stored in hexadecimal notation on purpose: the box must read it, and OK writes the same
    // colour back in decimal, 0xC0C0FF being 12632319.
    foundation::WriteConfigValue("RDVType4", "Couleur1", "&HC0C0FF");
    showSettings({[&](QWidget* w) {
        EXPECT_EQ(forms::backColor(child(w, "PicColor1(3)")), 0xC0C0FFu);
        // Box 3 belongs to section RDVType4. Once emptied it is stored as "RDV Type 4", not as
        // "HAD", the default shown on an empty ini.
        setTextIn(w, "txtRDVType(3)", "");
        setTextIn(w, "txtPraticienNom(0)", " ");
        setTextIn(w, "txtPraticienNom(1)", "Dr Bernard");
        setTextIn(w, "txtPraticienInitiale(1)", "DrBernard"); // four at most
        press(w, "cmdOk");
    }});
    EXPECT_EQ(ini("RDVType4", "Type"), "RDV Type 4");
    EXPECT_EQ(ini("RDVType4", "Couleur1"), "12632319");
    EXPECT_EQ(ini("Praticien1", "Nom"), " ");
    EXPECT_EQ(ini("Praticien2", "Nom"), "Dr Bernard");
    EXPECT_EQ(ini("Praticien2", "Initiales"), "DrBe");
    const QStringList labels = labelNames();
    EXPECT_EQ(labels[3], "3=Praticien 1 : RDV Type 4");
    // Type index 3 in the second block gives 8 + 3 = 11. The label says "Praticien 2" although the
    // stored name is "Dr Bernard": the typed name does not enter the label.
    EXPECT_EQ(labels[11], "11=Praticien 2 : RDV Type 4");
    EXPECT_EQ(main->CalendarControl->dataProvider()->labels().at(3).color, 0xC0C0FFu);
}

TEST_F(GeneralTabTest, NamesAndTypesTakeFiftyCharactersTimeListsTwoHundredFiftyFive) {
    showSettings({[&](QWidget* w) {
        EXPECT_EQ(child<QLineEdit>(w, "txtPraticienNom(0)")->maxLength(), 50);
        EXPECT_EQ(child<QLineEdit>(w, "txtRDVType(6)")->maxLength(), 50);
        EXPECT_EQ(child<QComboBox>(w, "cbFinPause")->lineEdit()->maxLength(), 255);
        // Real key strokes add to the text already in the box. "Consultation" has 12 characters,
        // so 38 of the 60 fit under the limit of 50.
        QTest::keyClicks(child(w, "txtRDVType(0)"), QString(60, QLatin1Char('x')));
        press(w, "cmdOk");
    }});
    EXPECT_EQ(ini("RDVType1", "Type"), "Consultation" + QString(38, QLatin1Char('x')));
}

TEST_F(GeneralTabTest, APresetColoursOneColumnAndRetourStoresNothing) {
    showSettings({[&](QWidget* w) {
        setTextIn(w, "txtPraticienNom(0)", "Dr Martin");
        // Entry 0 of the list is the prompt, so entry 5 matches ColorTable[4]. Combo1(1) fills the
        // PicColor2 column and must leave PicColor1 white.
        forms::setListIndex(child<QComboBox>(w, "Combo1(1)"), 5); // "Rouge"
        const auto& family = foundation::program().ColorTable[4];
        for (int j = 0; j < 7; ++j) {
            EXPECT_EQ(forms::backColor(child(w, QStringLiteral("PicColor2(%1)").arg(j))),
                      family[static_cast<std::size_t>(j)]);
            EXPECT_EQ(forms::backColor(child(w, QStringLiteral("PicColor1(%1)").arg(j))),
                      0xFFFFFFu);
        }
        // A literal value beside the table, so the check does not rest on the table alone.
        EXPECT_EQ(forms::backColor(child(w, "PicColor2(6)")), 0xA0A0A0u);
        forms::setListIndex(child<QComboBox>(w, "Combo1(0)"), 0); // "Choisir": nothing
        EXPECT_EQ(forms::backColor(child(w, "PicColor1(0)")), 0xFFFFFFu);
        // A box's own colour: cancel keeps it, a choice takes it.
        chosenColour.reset();
        emit child<forms::PictureBox>(w, "PicColor1(2)")->Click();
        EXPECT_EQ(forms::backColor(child(w, "PicColor1(2)")), 0xFFFFFFu);
        // The value plays the colour picked by the user; the empty chosenColour before it played a
        // cancelled choice.
        chosenColour = 0x123456;
        emit child<forms::PictureBox>(w, "PicColor1(2)")->Click();
        EXPECT_EQ(forms::backColor(child(w, "PicColor1(2)")), 0x123456u);
        press(w, "cmdCancel");
    }});
    // The preset, the single colour and the name were all changed on screen. Box index 2 belongs
    // to RDVType3, hence the second check.
    EXPECT_EQ(ini("RDVType1", "Couleur2"), "<missing>");
    EXPECT_EQ(ini("RDVType3", "Couleur1"), "<missing>");
    EXPECT_EQ(ini("Praticien1", "Nom"), "<missing>");
    EXPECT_EQ(labelNames()[0], "0=Praticien 1:Consultation"); // not rebuilt
}

TEST_F(GeneralTabTest, TheDurationFollowsTheTimeScaleAndOkStoresIt) {
    // With no default duration set, the duration box takes the calendar's time scale, so the scale
    // has to be set before the dialog opens.
    ASSERT_EQ(foundation::program().DefaultDuration, 0);
    main->CalendarControl->activeView()->setTimeScaleMinutes(15);
    showSettings({[&](QWidget* w) {
        EXPECT_EQ(textIn(w, "cmbTimeScale"), "15");
        EXPECT_EQ(textIn(w, "cmbRDVMn"), "15");
        press(w, "cmdOk");
    }});
    EXPECT_EQ(ini("RDV", "Duree"), "15");
    // OK updates the running program as well as the ini, so both are checked.
    EXPECT_EQ(foundation::program().DefaultDuration, 15);

    // A stored duration none of the list's: no choice, OK stores "" and 0.
    foundation::program().DefaultDuration = 25;
    // The scale is 25 as well, so it cannot supply a listed duration in place of the stored one.
    main->CalendarControl->activeView()->setTimeScaleMinutes(25);
    showSettings({[&](QWidget* w) {
        EXPECT_EQ(forms::listIndex(child<QComboBox>(w, "cmbRDVMn")), -1);
        press(w, "cmdOk");
    }});
    EXPECT_EQ(ini("RDV", "Duree"), "<missing>"); // "" reads as missing
    EXPECT_EQ(foundation::program().DefaultDuration, 0);
}

TEST_F(GeneralTabTest, OpeningHoursAreStoredAsTypedAndBoundTheDayViewAtOnce) {
    showSettings({[&](QWidget* w) {
        setTextIn(w, "cbOuverture", "07:45:00");
        setTextIn(w, "cbFermeture", "19:30:00");
        setTextIn(w, "cbDebutPause", "12:15:00");
        press(w, "cmdOk");
    }});
    EXPECT_EQ(ini("Ouverture", "Debut"), "07:45:00");
    EXPECT_EQ(ini("Ouverture", "PauseDebut"), "12:15:00");
    // This reference is used again after the second dialog, so the same view has to stay active
    // until then.
    const calendar::CalendarView& view = *main->CalendarControl->activeView();
    EXPECT_EQ(view.dayViewOpeningTime(), QTime(7, 45));
    EXPECT_EQ(view.dayViewClosingTime(), QTime(19, 30));
    EXPECT_EQ(foundation::program().PauseStart, "12:00:00"); // at the next start only

    // Not a time: stored as typed, the day view keeps its hours.
    showSettings({[&](QWidget* w) {
        setTextIn(w, "cbOuverture", "huit heures");
        press(w, "cmdOk");
    }});
    EXPECT_EQ(ini("Ouverture", "Debut"), "huit heures");
    // The hour kept is 07:45 from the first save, not the 08:00 default.
    EXPECT_EQ(view.dayViewOpeningTime(), QTime(7, 45));
}

TEST_F(GeneralTabTest, RetourLeavesIniAsItWasAndTheCounterBackAtZero) {
    foundation::WriteConfigValue("Praticien1", "Nom", "Dr Martin");
    showSettings({[&](QWidget* w) {
        EXPECT_EQ(textIn(w, "txtPraticienNom(0)"), "Dr Martin");
        setTextIn(w, "txtPraticienNom(0)", "Dr Durand");
        setTextIn(w, "cbOuverture", "09:00:00");
        // The key goes to a text box, not to a button: Escape must act as Retour from wherever the
        // focus is.
        QTest::keyClick(child(w, "txtPraticienNom(0)"), Qt::Key_Escape);
    }});
    EXPECT_EQ(ini("Praticien1", "Nom"), "Dr Martin");
    EXPECT_EQ(ini("Ouverture", "Debut"), "<missing>");
    // Enter presses OK.
    showSettings({[&](QWidget* w) {
        setTextIn(w, "txtPraticienNom(0)", "Dr Durand");
        QTest::keyClick(child(w, "txtPraticienNom(0)"), Qt::Key_Return);
    }});
    EXPECT_EQ(ini("Praticien1", "Nom"), "Dr Durand");
}

TEST_F(GeneralTabTest, TheLinkButtonOpensTheLinkDialogAndTheLoadReadsTheMirabethFolder) {
    // Written before the dialog opens, since the load is what copies the path into MirabethFolder.
    foundation::WriteIniValue("Mirabeth.32", "Path", "/srv/mirabeth",
                              folder.programFolder() + "Zentareg.reg");
    // A marker that is not null and is never dereferenced. It tells "opened with a null owner"
    // apart from "never opened".
    QWidget* openedWithOwner = reinterpret_cast<QWidget*>(1);
    mainwindow::WindowRegistry::instance().registerModal(
        mainwindow::windowNames::frmMBAG2, [&](QWidget* owner) { openedWithOwner = owner; });
    showSettings({[&](QWidget* w) {
        EXPECT_EQ(foundation::program().MirabethFolder, "/srv/mirabeth");
        press(w, "btn_MB");
        EXPECT_EQ(openedWithOwner, nullptr); // shown without an owner
        press(w, "cmdCancel");
    }});
    // The registry outlives the test and the lambda refers to a local variable, so the entry is
    // emptied before that variable goes.
    mainwindow::WindowRegistry::instance().registerModal(mainwindow::windowNames::frmMBAG2, {});
}

TEST_F(GeneralTabTest, TheOldLinkRowsShowTheAgendaIniKeysAndEmptyTogether) {
    // Keys count from 1 and boxes from 0: Path1 fills DBPath(0) and Mrb2 fills TextMRB(1).
    folder.writeIni("Cabinet", "Path1", "/srv/mirabeth/Patients.mdb");
    folder.writeIni("Cabinet", "Identity1", "CAB1");
    folder.writeIni("Cabinet", "Mrb2", "/srv/mirabeth/user.mrb");
    showSettings({[&](QWidget* w) {
        EXPECT_EQ(textIn(w, "DBPath(0)"), "/srv/mirabeth/Patients.mdb");
        EXPECT_EQ(textIn(w, "DBIdentity(0)"), "CAB1");
        EXPECT_EQ(textIn(w, "TextMRB(1)"), "/srv/mirabeth/user.mrb");
        // Beyond the dialog's right edge, and covered by the link button.
        EXPECT_GE(child(w, "TextMRB(0)")->x(), w->width());
        // Emptying the path clears the identity of the same row at once, before any OK.
        setTextIn(w, "DBPath(0)", "");
        EXPECT_EQ(textIn(w, "DBIdentity(0)"), "");
        press(w, "cmdOk");
    }});
    EXPECT_EQ(folder.readIni("Cabinet", "Identity1"), "CAB1"); // nothing of them is saved
}

} // namespace
