// The main window's commands on a temporary practice, reached as a user
// reaches them: menu actions, shortcuts, tool-bar buttons and indexes.
#include "WindowFixture.h"

#include "foundation/modCadrelle.h"
#include "mainwindow/frmMain.h"
#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/reminders/CalendarReminders.h"
#include "platform/calendar/resources/GlobalSettings.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/calendar/views/CaptionBar.h"
#include "platform/forms/IndexedToolBar.h"
#include "platform/text/Files.h"
#include "platform/text/VbColor.h"
#include "platform/text/VbValues.h"
#include "platform/ui/RecordingUi.h"

#include "ModalScript.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

using namespace cadrelle;
using cadrelle::mainwindow::frmMain;
using cadrelle::testing::Agenda;
using cadrelle::testing::AgendaFolder;
using cadrelle::testing::ModalScript;

namespace {

// Captions are compared as UTF-8, names and shortcuts as Latin-1, so accented letters belong in
// the caption alone. An empty shortcut stands for no key sequence at all.
struct ShippedItem {
    const char* name;
    const char* caption;
    const char* shortcut;
    // The letters are looked up one by one with strchr, so "hd" would mean both and "" means
    // visible and enabled. The pointer must not be null.
    const char* state; // "h" hidden, "d" disabled
};

// Every named item of the menu bar and of the pop-up holder, as shipped.
const ShippedItem kShipped[] = {
    {"mnuFile", "&Fichier", "", ""},
    {"mnuOpenDataProvider", "&Ouvrir", "", "d"},
    {"mnuPageSetup", "&Mise en Page", "", ""},
    {"mnuPrintPreview", "Pré&visualisation", "", ""},
    {"mnuPrintCalendar", "Im&pression", "Ctrl+P", ""},
    {"mnuMultiSchedulesSimple", "Load sample MultiSchedules (simple)", "", "h"},
    {"mnuMultiSchedulesExtended", "Load sample MultiSchedules (Extended)", "", "h"},
    {"mnuResourcesManager", "Open Resources Manager form", "", "h"},
    {"mnuExit", "&Quitter", "", ""},
    {"mnuEdit", "&Edition", "", ""},
    {"mnuCopy", "Copier", "Ctrl+C", "d"},
    {"mnuCut", "Couper", "Ctrl+X", "d"},
    {"mnuPaste", "Coller", "Ctrl+V", "d"},
    {"mnuCalendar", "Outils", "", ""},
    {"mnuSettings", "&Options de l'agenda", "Ctrl+O", ""},
    {"mnuAdvancedOptions", "Options &Avancées", "Ctrl+A", ""},
    {"mnuThemes", "&Thèmes", "", ""},
    {"mnuEnableTheme2000", "Office 2000", "", ""},
    {"mnuEnableThemeXP", "Office XP", "", ""},
    {"mnuEnableTheme2003", "Office 2003", "", ""},
    {"mnuEnableTheme2007", "Office 2007", "", "h"},
    {"mnuEnableTheme2007Silver", "Office 2007 Theme Argent", "", "h"},
    {"mnuEnableTheme2007Black", "Office 2007 Theme Noir", "", "h"},
    {"mnuOffice2010BlueTheme", "Office 2010 Theme Bleu", "", "h"},
    {"mnuOffice2010SilverTheme", "Office 2010 Theme Argent", "", "h"},
    {"mnuOffice2010BlackTheme", "Office 2010 Theme noir", "", "h"},
    {"mnuWindows7ScenicTheme", "Windows 7 Scenic", "", "h"},
    {"mnuOffice2013Theme", "Office 2013", "", ""},
    {"mnuCaptionBarPopup", "Barre de commande", "", ""},
    {"mnuShowTheme2007CaptionBar", "Afficher/Cacher la barre", "", ""},
    {"mnuCaptionBarSwitch", "Afficher les boutons", "", ""},
    {"mnuCaptionBarLayout", "Barre à une seule colonne", "", ""},
    {"mnuCustomizeTheme2007", "Customize Office 2007 Theme", "", "h"},
    {"mnuRTL", "Toggle RTL-non-RTL mode", "", "h"},
    {"mnuEnableMarkup", "Enable Markup feature", "", "h"},
    {"mnuCustomIcons", "Show custom icons example", "", "h"},
    {"mnuShowDynamicCustomization", "Show dynamic customization example", "", "h"},
    {"mnuCustomText", "Show custom text example", "", "h"},
    {"mnuRappels", "Rappels", "", ""},
    {"mnuReminders", "&Rappels de rendez-vous", "Ctrl+R", "d"},
    {"mnuSMSConfig", "Configuration des rappels Mails et/ou SMS", "", ""},
    {"mnuAide", "?", "", ""},
    {"mnuHelp", "Aide", "", ""},
    {"mnuAbout", "&A propos d'Cadrelle", "", ""},
    {"mnuContextMenu", "Context Menu", "", "h"},
    {"mnuContexEditEvent", "Edit Event Context Menu", "", ""},
    {"mnuOpenEvent", "&Ouvrir", "", ""},
    {"mnuDeleteEvent", "&Supprimer", "", ""},
    {"mnuPutPatientInRoom", "&Patient en salle d'attente", "", ""},
    {"mnuPullOutPatient", "Patient s&orti de salle d'attente", "", ""},
    {"mnuContextNewEvent", "New Event Context Menu", "", ""},
    {"mnuNewEvent", "&Nouveau Rendez-Vous", "", ""},
    {"mnuContextTimeScale", "Time Scale Context Menu", "", ""},
    {"mnuNewEvent2", "&Nouveau Rendez-Vous", "", ""},
    {"mnuChangeTimeZone", "Changer de &Zone", "", ""},
};

// Qt reports a hidden item as disabled: its own Enabled state is what it
// shows once made visible.
bool enabledWhenShown(QAction* item) {
    if (item->isVisible())
        return item->isEnabled();
    // The item is shown just long enough to read its state and then hidden again, so the
    // visibility checks that follow still see it as it was found.
    item->setVisible(true);
    const bool enabled = item->isEnabled();
    item->setVisible(false);
    return enabled;
}

// Lists what a user would read in the menu from top to bottom. Hidden entries and hidden
// separators leave no trace, a visible separator becomes "-", and the mnemonic ampersands are
// kept, so the expected lists must contain them.
QStringList visibleTexts(QMenu* m) {
    QStringList out;
    for (QAction* a : m->actions())
        if (a->isVisible())
            out.append(a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

} // namespace

TEST(MainCommands, MenuTreeAsShipped) {
    Agenda a;
    for (const ShippedItem& s : kShipped) {
        SCOPED_TRACE(s.name);
        // The search by object name and the fixture's own lookup must lead to the same action. The
        // five mnuTimeScale entries share one object name, which this search cannot tell apart, so
        // they are left out of the table and checked by index further down.
        QAction* item = a.w.findChild<QAction*>(QString::fromLatin1(s.name));
        // Fatal, because the lines below dereference the item.
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item, a.item(s.name));
        EXPECT_EQ(item->text(), QString::fromUtf8(s.caption));
        EXPECT_EQ(item->shortcut(), QKeySequence(QString::fromLatin1(s.shortcut)));
        // strchr gives null when the letter is absent, so the negation reads as "visible unless
        // marked h" here and "enabled unless marked d" on the next line.
        EXPECT_EQ(item->isVisible(), !strchr(s.state, 'h'));
        EXPECT_EQ(enabledWhenShown(item), !strchr(s.state, 'd'));
    }
    // The bar in order; the pop-up holder is not shown.
    QStringList bar;
    // Top-level menus are actions of the bar too. The pop-up holder is among the table's hidden
    // items, so filtering on visibility keeps its caption out of the expected five.
    for (QAction* m : a.w.menuBar()->actions())
        if (m->isVisible())
            bar.append(m->text());
    EXPECT_EQ(bar, QStringList({"&Fichier", "&Edition", "Outils", "Rappels", "?"}));
    EXPECT_EQ(visibleTexts(a.w.menu("mnuFile")),
              QStringList({"&Ouvrir", "-", "&Mise en Page", "Pré&visualisation", "Im&pression", "-",
                           "&Quitter"}));
    EXPECT_EQ(
        visibleTexts(a.w.menu("mnuThemes")),
        QStringList({"Office 2000", "-", "Office XP", "-", "Office 2003", "-", "Office 2013"}));
    EXPECT_EQ(visibleTexts(a.w.menu("mnuCalendar")),
              QStringList({"&Options de l'agenda", "Options &Avancées", "-", "&Thèmes",
                           "Barre de commande"}));
    // The time-scale pop-up: two commands, a separator and the control array.
    EXPECT_EQ(visibleTexts(a.w.menu("mnuContextTimeScale")),
              QStringList({"&Nouveau Rendez-Vous", "Changer de &Zone", "-", "6&0 Minutes",
                           "&30 Minutes", "&15 Minutes", "10 &Minutes", "&5 Minutes"}));
    // The control array counts from 1 and this table from 0: index 1 carries 60 minutes and index
    // 5 carries 5. The value travels in the action's data, not in its caption.
    const int minutes[] = {60, 30, 15, 10, 5};
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(a.item("mnuTimeScale", i)->objectName(), "mnuTimeScale");
        EXPECT_EQ(a.item("mnuTimeScale", i)->data().toInt(), minutes[i - 1]);
        EXPECT_FALSE(a.item("mnuTimeScale", i)->isCheckable());
    }
    // An index past the end of the array and an unknown name both give null rather than a
    // neighbouring item.
    EXPECT_EQ(a.w.menuItem("mnuTimeScale", 6), nullptr);
    EXPECT_EQ(a.w.menuItem("mnuNoSuchItem"), nullptr);
}

TEST(MainCommands, ToolBarAsDesigned) {
    Agenda a;
    forms::IndexedToolBar& bar = *a.w.ZentaToolbar1;
    // Fatal, because the loop below reads one entry of tips for each of the 16 buttons.
    ASSERT_EQ(bar.buttonCount(), 16);
    // An empty tip marks a separator, which puts separators at positions 5, 9, 10, 11 and 13.
    // Adding or moving a button shifts these positions and also the button numbers used in the
    // other tests.
    const char* tips[] = {"Affichage journalier",
                          "Affichage semaine de travail",
                          "Affichage hebdomadaire",
                          "Affichage mensuel",
                          "",
                          "Couper",
                          "Copier",
                          "Coller",
                          "",
                          "",
                          "",
                          "Ouvrir",
                          "",
                          "Mise en Page",
                          "Prévisualiser",
                          "Imprimer"};
    for (int i = 1; i <= 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bar.buttonToolTip(i), QString::fromUtf8(tips[i - 1]));
        EXPECT_EQ(bar.isSeparator(i), tips[i - 1][0] == '\0');
        if (!bar.isSeparator(i)) {
            // Each real button's image key must resolve to an actual icon; a mistyped key would
            // otherwise show up only as a blank button.
            EXPECT_FALSE(forms::IndexedToolBar::iconForKey(bar.buttonImageKey(i)).isNull());
        }
    }
    EXPECT_EQ(bar.buttonWidget(10)->width(), 16);
    // Button 2, the work week, is the one pressed at start, and the next line makes sure that no
    // other view button is pressed with it.
    EXPECT_TRUE(bar.buttonPressed(2));
    EXPECT_FALSE(bar.buttonPressed(1) || bar.buttonPressed(3) || bar.buttonPressed(4));
    // Across the top, 510 twips high, with the agenda's name on it.
    EXPECT_EQ(bar.geometry().topLeft(), QPoint(0, 0));
    // At 96 dots per inch a pixel is 15 twips, so 510 / 15 = 34 pixels. The caption label checked
    // at the end of this test starts at y = 34, directly under the bar.
    EXPECT_EQ(bar.height(), 34);
    EXPECT_EQ(bar.width(), a.w.centralWidget()->width());
    EXPECT_EQ(a.w.Label1->parentWidget(), &bar);
    EXPECT_EQ(a.w.Label1->text(), "Cabinet");
    EXPECT_TRUE(a.w.Label1->isVisible());
    EXPECT_EQ(bar.palette().color(QPalette::Window), QColor(112, 214, 199));
    EXPECT_EQ(a.w.lblCaption->geometry().topLeft(), QPoint(0, 34));
}

TEST(MainCommands, ViewButtonsAndIgnoredIndexes) {
    Agenda a(Agenda::OneAppointment);
    forms::IndexedToolBar& bar = *a.w.ZentaToolbar1;
    // Buttons count from 1 and view types from 0: button 1 gives type 0 and button 4 gives type 3.
    // The inner loop checks that the four buttons behave as one group, with only the clicked one
    // pressed.
    for (int i = 1; i <= 4; ++i) {
        QTest::mouseClick(bar.buttonWidget(i), Qt::LeftButton);
        EXPECT_EQ(static_cast<int>(a.w.CalendarControl->viewType()), i - 1);
        for (int j = 1; j <= 4; ++j)
            EXPECT_EQ(bar.buttonPressed(j), i == j) << i << " " << j;
    }
    // The loop above ends on the monthly view. The work week is restored because the appointment
    // click and the checks below rely on it.
    QTest::mouseClick(bar.buttonWidget(2), Qt::LeftButton);

    // A selected appointment; the separators and an index outside the bar
    // change nothing but the edit commands' state.
    a.clickAppointment();
    a.item("mnuCopy")->setEnabled(false);
    // The reference values are taken after the appointment click, so that whatever the click
    // itself changes is not blamed on the ignored indexes.
    const QDate anchor = a.view().anchorDate();
    const int events = a.countEvents();
    // The first five are the separators and 17 is one past the last of the 16 buttons.
    for (int index : {5, 9, 10, 11, 13, 17}) {
        SCOPED_TRACE(index);
        // Copy is switched off again in every round, in the menu and on the bar. Finding it
        // enabled afterwards then proves that this very click refreshed the edit commands, and not
        // the previous round or the appointment click.
        a.item("mnuCopy")->setEnabled(false);
        bar.setButtonEnabled(7, false);
        // The click goes through the bar's own method by index, since index 17 has no widget for
        // the mouse to hit.
        bar.clickButton(index);
        EXPECT_TRUE(a.item("mnuCopy")->isEnabled());
        EXPECT_TRUE(bar.buttonEnabled(7));
        EXPECT_EQ(a.w.CalendarControl->viewType(), calendar::ViewType::WorkWeek);
        EXPECT_EQ(a.view().anchorDate(), anchor);
        EXPECT_EQ(a.countEvents(), events);
        EXPECT_TRUE(bar.buttonPressed(2));
    }
    EXPECT_TRUE(a.ui.messages().empty());
}

TEST(MainCommands, EditCommandsFollowTheActiveView) {
    Agenda a(Agenda::OneAppointment);
    forms::IndexedToolBar& bar = *a.w.ZentaToolbar1;
    // Disabled until the first edit refresh, shortcuts included.
    for (const char* name : {"mnuCopy", "mnuCut", "mnuPaste"})
        EXPECT_FALSE(a.item(name)->isEnabled()) << name;
    for (int i = 6; i <= 8; ++i)
        EXPECT_FALSE(bar.buttonEnabled(i)) << i;
    // Selecting from code leaves the edit items disabled, unlike a user's click. Ctrl+C must
    // therefore copy nothing even though an appointment is selected, which the empty paste state
    // confirms.
    a.view().setSelectedItem(a.view().laidOutItems().first().key); // no notice
    a.key(Qt::Key_C);
    EXPECT_FALSE(a.w.CalendarControl->canPaste());

    // A click on the appointment: copy and cut enabled, paste not yet.
    a.clickAppointment();
    EXPECT_TRUE(a.item("mnuCopy")->isEnabled());
    EXPECT_TRUE(a.item("mnuCut")->isEnabled());
    // An appointment is selected but nothing has been copied yet, so paste has nothing to offer.
    EXPECT_FALSE(a.item("mnuPaste")->isEnabled());
    EXPECT_TRUE(bar.buttonEnabled(6) && bar.buttonEnabled(7));
    EXPECT_FALSE(bar.buttonEnabled(8));

    // Ctrl+C copies, a click on a free cell enables paste, Ctrl+V pastes there.
    a.key(Qt::Key_C);
    // The click does two jobs: it chooses 14:00 as the target and it refreshes the edit commands.
    // It has to come after the copy, or the refresh would still find nothing to paste and Ctrl+V
    // would stay disabled.
    a.clickCell(QTime(14, 0));
    EXPECT_TRUE(a.item("mnuPaste")->isEnabled());
    EXPECT_TRUE(bar.buttonEnabled(8));
    a.key(Qt::Key_V);
    ASSERT_EQ(a.countEvents(), 2);
    bool pasted = false;
    // The whole list is scanned so that the test does not depend on where the provider puts the
    // new event. The copy must keep its subject and run from 14:00 to 14:30.
    for (const auto& e : a.w.CalendarControl->dataProvider()->events())
        pasted |= e->Subject == "DURAND Paul" &&
                  e->StartDateTime == QDateTime(a.firstDay(), QTime(14, 0)) &&
                  e->EndDateTime == QDateTime(a.firstDay(), QTime(14, 30));
    EXPECT_TRUE(pasted);

    // Button 8 pastes again (after a click on another cell), button 7 copies,
    // button 6 cuts after the deletion question, answered Yes.
    a.clickCell(QTime(16, 0));
    QTest::mouseClick(bar.buttonWidget(8), Qt::LeftButton);
    EXPECT_EQ(a.countEvents(), 3);
    a.clickAppointment();
    // The answer is queued before the click, because the question is asked and answered while the
    // click is being handled.
    a.ui.answerMessages({ui::vbYes});
    QTest::mouseClick(bar.buttonWidget(6), Qt::LeftButton);
    EXPECT_EQ(a.countEvents(), 2);
    // One message in all: the cut asked its question, and the copies and pastes before it asked
    // nothing.
    ASSERT_EQ(a.ui.messages().size(), 1u);
    // Ctrl+X on the next one, its question answered No: nothing goes.
    a.clickAppointment();
    a.ui.answerMessages({ui::vbNo});
    a.key(Qt::Key_X);
    EXPECT_EQ(a.countEvents(), 2);
    // Messages add up over the test, so a second one shows that Ctrl+X did reach the command. The
    // unchanged count is then due to the answer No, not to a shortcut that never fired.
    EXPECT_EQ(a.ui.messages().size(), 2u);
}

TEST(MainCommands, ThemesCheckOnlyTheirOwnItemAndRepaint) {
    Agenda a(Agenda::OneAppointment);
    EXPECT_EQ(a.checkedThemes(), QStringList({"mnuOffice2013Theme"}));
    EXPECT_EQ(a.w.CalendarControl->paintTheme(), 3);
    EXPECT_EQ(a.w.CalendarControl->themeObject(), nullptr);
    QImage before = a.w.CalendarControl->grab().toImage();
    // Each item is paired with the paint theme number it must select. The order matters, since
    // each picture is compared with the one before it: no two neighbours may be the same theme,
    // and the first must differ from the Office 2013 look at start.
    const std::pair<const char*, int> visible[] = {{"mnuEnableTheme2000", 0},
                                                   {"mnuEnableThemeXP", 1},
                                                   {"mnuEnableTheme2003", 2},
                                                   {"mnuOffice2013Theme", 3}};
    for (const auto& [name, theme] : visible) {
        SCOPED_TRACE(name);
        a.item(name)->trigger();
        EXPECT_EQ(a.checkedThemes(), QStringList({name}));
        EXPECT_EQ(a.w.CalendarControl->paintTheme(), theme);
        const QImage after = a.w.CalendarControl->grab().toImage();
        EXPECT_NE(after, before);
        before = after;
    }
    // A second click on the checked item keeps it checked.
    a.item("mnuOffice2013Theme")->trigger();
    EXPECT_EQ(a.checkedThemes(), QStringList({"mnuOffice2013Theme"}));
}

TEST(MainCommands, HiddenStyleThemesGiveThenRemoveTheThemeObject) {
    Agenda a;
    calendar::GlobalSettings& kit = calendar::GlobalSettings::instance();
    // The menu is opened before each group of item checks, as the states and marks are brought up
    // to date on opening and not when a theme is chosen.
    a.open("mnuCalendar");
    EXPECT_FALSE(enabledWhenShown(a.item("mnuCustomizeTheme2007")));
    EXPECT_FALSE(a.item("mnuShowTheme2007CaptionBar")->isEnabled());
    EXPECT_TRUE(a.item("mnuCaptionBarSwitch")->isChecked());

    // The item is hidden, yet trigger() still runs its command; hiding an action does not block a
    // call from code.
    a.item("mnuEnableTheme2007Silver")->trigger();
    EXPECT_EQ(a.checkedThemes(), QStringList({"mnuEnableTheme2007Silver"}));
    EXPECT_EQ(a.w.CalendarControl->paintTheme(), 4);
    EXPECT_NE(a.w.CalendarControl->themeObject(), nullptr);
    EXPECT_EQ(kit.styleLibraryFile(), text::programFolder() + "Styles/Office2007.dll");
    EXPECT_EQ(kit.styleSectionName(), "Office2007Silver.ini");
    a.open("mnuCalendar");
    for (const char* name : {"mnuCustomizeTheme2007", "mnuEnableMarkup", "mnuCustomIcons",
                             "mnuShowDynamicCustomization", "mnuShowTheme2007CaptionBar"})
        EXPECT_TRUE(enabledWhenShown(a.item(name))) << name;
    EXPECT_TRUE(a.item("mnuCaptionBarSwitch")->isChecked());

    // The second one in a row takes the theme object away; an Office 2010
    // look also hides the caption bar's switch buttons.
    a.item("mnuOffice2010BlackTheme")->trigger();
    // The theme object alternates while the check mark and the style library simply follow the
    // chosen item: Silver creates the object, this item removes it, and "Office 2007" below
    // creates it again.
    EXPECT_EQ(a.checkedThemes(), QStringList({"mnuOffice2010BlackTheme"}));
    EXPECT_EQ(a.w.CalendarControl->themeObject(), nullptr);
    EXPECT_EQ(kit.styleLibraryFile(), text::programFolder() + "Styles/Office2010.dll");
    EXPECT_EQ(kit.styleSectionName(), "Office2010Black.ini");
    a.open("mnuCalendar");
    for (const char* name : {"mnuCustomizeTheme2007", "mnuEnableMarkup", "mnuCustomIcons",
                             "mnuShowDynamicCustomization", "mnuShowTheme2007CaptionBar"})
        EXPECT_FALSE(enabledWhenShown(a.item(name))) << name;
    EXPECT_FALSE(a.item("mnuCaptionBarSwitch")->isChecked());

    // "Office 2007": the theme object again, and no style library.
    a.item("mnuEnableTheme2007")->trigger();
    EXPECT_EQ(a.checkedThemes(), QStringList({"mnuEnableTheme2007"}));
    EXPECT_NE(a.w.CalendarControl->themeObject(), nullptr);
    EXPECT_FALSE(kit.hasStyleResources());
    a.open("mnuCalendar");
    EXPECT_TRUE(a.item("mnuCaptionBarSwitch")->isChecked());

    // Every other theme command shows the switch buttons again.
    a.item("mnuOffice2010BlueTheme")->trigger();
    // The Office 2010 item just before has hidden the switch buttons, so this theme has something
    // to bring back. Without that step the check below would pass on the state left by "Office
    // 2007". The Silver and Office 2003 pair further down works the same way.
    a.item("mnuWindows7ScenicTheme")->trigger();
    EXPECT_EQ(kit.styleSectionName(), "Windows7Blue.ini");
    a.open("mnuCalendar");
    EXPECT_TRUE(a.item("mnuCaptionBarSwitch")->isChecked());
    a.item("mnuOffice2010SilverTheme")->trigger();
    a.item("mnuEnableTheme2003")->trigger();
    EXPECT_EQ(a.w.CalendarControl->paintTheme(), 2);
    a.open("mnuCalendar");
    EXPECT_TRUE(a.item("mnuCaptionBarSwitch")->isChecked());
}

TEST(MainCommands, ACheckedCustomIconsItemRunsItsCommandAtEachTheme) {
    Agenda a;
    int runs = 0;
    // The replacement command counts its runs and flips the mark itself, so both the number of
    // calls and their effect can be followed: 0 runs while unchecked, 1 after its own click, 2
    // after a theme change while checked.
    a.w.setMenuCommand("mnuCustomIcons", [&] {
        ++runs;
        a.item("mnuCustomIcons")->setChecked(!a.item("mnuCustomIcons")->isChecked());
    });
    a.item("mnuEnableThemeXP")->trigger();
    EXPECT_EQ(runs, 0);
    a.item("mnuCustomIcons")->trigger(); // its own click: the command decides the mark
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(a.item("mnuCustomIcons")->isChecked());
    a.item("mnuEnableTheme2000")->trigger();
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(a.item("mnuCustomIcons")->isChecked());
    // The previous theme change left the item unchecked, so this one must not run the command and
    // the count stays at 2.
    a.item("mnuOffice2013Theme")->trigger();
    EXPECT_EQ(runs, 2);
}

TEST(MainCommands, CaptionBarItemsInvertTheirFlag) {
    Agenda a;
    calendar::CalendarControl& cal = *a.w.CalendarControl;
    calendar::CaptionBar& bar = *cal.captionBar();
    // The starting flags are read, not assumed, because the rule under test is inversion: one
    // trigger gives the opposite value and a second gives the first value back.
    const bool shown = cal.showCaptionBar();
    const bool buttons = bar.showSwitchButtons();
    const bool single = bar.singleColumn();
    a.item("mnuShowTheme2007CaptionBar")->trigger();
    EXPECT_EQ(cal.showCaptionBar(), !shown);
    // Hiding or showing the whole bar must leave the flag of its switch buttons alone.
    EXPECT_EQ(bar.showSwitchButtons(), buttons);
    a.item("mnuCaptionBarSwitch")->trigger();
    EXPECT_EQ(bar.showSwitchButtons(), !buttons);
    a.item("mnuCaptionBarLayout")->trigger();
    EXPECT_EQ(bar.singleColumn(), !single);
    a.item("mnuShowTheme2007CaptionBar")->trigger();
    a.item("mnuCaptionBarSwitch")->trigger();
    a.item("mnuCaptionBarLayout")->trigger();
    EXPECT_EQ(cal.showCaptionBar(), shown);
    EXPECT_EQ(bar.showSwitchButtons(), buttons);
    EXPECT_EQ(bar.singleColumn(), single);
}

TEST(MainCommands, TimeScaleItemsAndProgramLabel) {
    Agenda a;
    const int minutes[] = {60, 30, 15, 10, 5};
    for (int i = 5; i >= 1; --i) {
        a.item("mnuTimeScale", i)->trigger();
        EXPECT_EQ(a.view().timeScaleMinutes(), minutes[i - 1]);
        // These items set the scale without keeping a mark, so none of them tells which scale is
        // current.
        EXPECT_FALSE(a.item("mnuTimeScale", i)->isChecked());
    }

    a.clickCell(QTime(11, 0));
    // A valid selection is required first; otherwise the check that the label click clears it
    // would prove nothing.
    ASSERT_TRUE(a.view().selection().isValid());
    QTest::mouseClick(a.w.lblCaption, Qt::LeftButton);
    EXPECT_EQ(a.w.CalendarControl->viewType(), calendar::ViewType::Day);
    // The label leads to a day view of tomorrow, counted from today's date and not from the day
    // that was on show.
    EXPECT_EQ(a.view().shownDays(), QList<QDate>({QDate::currentDate().addDays(1)}));
    EXPECT_FALSE(a.view().selection().isValid());
    EXPECT_TRUE(a.view().selectedItem().isNull());
}

namespace {

// Records the files the desktop is asked to open.
class OpenedFiles : public QObject {
    Q_OBJECT
  public:
    // Qt calls the handler by its method name, so open must stay a slot taking a QUrl and the
    // class needs Q_OBJECT, which is why the moc output is included at the end.
    OpenedFiles() { QDesktopServices::setUrlHandler("file", this, "open"); }
    // The handler is removed with the object, or Qt would go on sending file URLs to a receiver
    // that no longer exists.
    ~OpenedFiles() override { QDesktopServices::unsetUrlHandler("file"); }
    QStringList files;
  public slots:
    void open(const QUrl& url) { files.append(url.toLocalFile()); }
};

} // namespace

TEST(MainCommands, HelpOpensTheHelpFileAndAMissingOneSaysNothing) {
    Agenda a;
    OpenedFiles desktop;
    a.item("mnuHelp")->trigger();
    // With no help file in the program folder the command stops quietly: nothing is handed to the
    // desktop and no message appears.
    EXPECT_TRUE(desktop.files.isEmpty());
    EXPECT_TRUE(a.ui.messages().empty());

    const QString help = a.folder.programFolder() + "System/Cadrelle.chm";
    QDir().mkpath(a.folder.programFolder() + "System");
    // A few bytes are enough, since the file is only passed to the recording handler and never
    // read as help.
    cadrelle::testing::writeBytes(help, "ITSF");
    a.item("mnuHelp")->trigger();
    ASSERT_EQ(desktop.files.size(), 1);
    // Canonical paths settle differences such as symbolic links in the temporary folder. They are
    // empty for a file that does not exist, but this one has just been written.
    EXPECT_EQ(QFileInfo(desktop.files[0]).canonicalFilePath(), QFileInfo(help).canonicalFilePath());
    EXPECT_TRUE(a.ui.messages().empty());
}

TEST(MainCommands, QuitUnloadsOnceAndClosesTheWindow) {
    Agenda a;
    // A marker is planted in the setting that unloading writes. It turns into "Faux" when the
    // unload runs, and it is planted again below so that a second unload would be noticed.
    a.folder.writeIni("Cabinet", "RemindersManEnabled", "<none>");
    a.item("mnuExit")->trigger();
    EXPECT_FALSE(a.w.isVisible());
    EXPECT_EQ(a.folder.readIni("Cabinet", "RemindersManEnabled"), "Faux");
    a.folder.writeIni("Cabinet", "RemindersManEnabled", "<none>");
    a.w.close(); // a second close unloads nothing again
    EXPECT_EQ(a.folder.readIni("Cabinet", "RemindersManEnabled"), "<none>");
}

TEST(MainCommands, RemindersItemWaitsForAnOpeningWithRemindersOn) {
    Agenda a;
    QAction* reminders = a.item("mnuReminders");
    a.w.reminders()->setMonitoring(true);
    EXPECT_FALSE(reminders->isEnabled()); // nothing before an opening
    a.open("mnuRappels");
    EXPECT_TRUE(reminders->isEnabled());
    a.w.reminders()->setMonitoring(false);
    // Opening a menu other than Rappels refreshes the reminders item as well, in both directions.
    a.open("mnuCalendar");
    EXPECT_FALSE(reminders->isEnabled());
    a.w.reminders()->setMonitoring(true);
    a.open("mnuCalendar");
    EXPECT_TRUE(reminders->isEnabled());
}

TEST(MainCommands, RefreshBehindAModalDialogShowsAnotherWorkstationsChanges) {
    Agenda a;
    const QDate day = a.firstDay();
    auto* provider = a.w.CalendarControl->dataProvider();
    for (const auto& [subject, hour] : {std::pair{"MOREAU Inès", 10}, {"LEROY Marcel", 11}}) {
        auto e = provider->createEvent();
        e->Subject = QString::fromUtf8(subject);
        e->StartDateTime = QDateTime(day, QTime(hour, 0));
        e->EndDateTime = QDateTime(day, QTime(hour, 30));
        ASSERT_TRUE(provider->addEvent(e));
    }
    // Pending events are processed so that the view has taken in the two new appointments before
    // their positions are read.
    QCoreApplication::processEvents();
    // Gives the start of the first shown item with this subject, or an invalid date when there is
    // none. An invalid result is how the test recognises a deleted appointment.
    auto startOf = [&](const char* subject) {
        for (const auto& item : a.view().laidOutItems())
            if (item.subject == QString::fromUtf8(subject))
                return item.start;
        return QDateTime();
    };
    const std::uint32_t colour = text::vbRgb(20, 180, 90);
    a.view().setNowForTesting(QDateTime(day, QTime(6, 0))); // the time marker away from 15:00
    // Samples one pixel at the centre of the 15:00 cell and compares it exactly with the rule's
    // colour. The cell must stay free: the appointments used here start at 10:00, 11:00 and later
    // 12:00, and the time marker is parked at 6:00.
    auto ruleShown = [&] {
        const QImage shot = a.view().grab().toImage();
        return shot.pixelColor(a.cellCentre(QTime(15, 0))) == text::toQColor(colour);
    };
    // The starting picture is pinned down first, so that the later checks can only succeed through
    // a change.
    ASSERT_EQ(startOf("MOREAU Inès"), QDateTime(day, QTime(10, 0)));
    ASSERT_FALSE(ruleShown());
    // The normal period of 10 seconds is checked here, before the test shortens it.
    EXPECT_EQ(a.w.Timer1->interval(), 10000);

    ModalScript script;
    // The step is registered before the menu item is triggered, because the trigger does not
    // return until the dialog closes. Everything in this step runs while the dialog is open.
    script.then([&](QWidget* dialog) {
        // The changes are made by a separate process on the same data folder, so the window can
        // learn of them only by reading the data again. The peer moves the first appointment to
        // 12:00, removes the second and colours the 15:00 cell for that weekday.
        QProcess peer;
        peer.start(cadrelle::testing::binFolder() + "/mainwindow_refresh_peer",
                   {a.folder.dataFolder(), QString::fromUtf8("MOREAU Inès"), "LEROY Marcel",
                    QString::number(text::vbWeekday(day)), QString::number(colour)});
        ASSERT_TRUE(peer.waitForFinished(30000));
        ASSERT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().toStdString();
        a.w.Timer1->setInterval(100); // the same tick, sooner
        QElapsedTimer clock;
        clock.start();
        auto allShown = [&] {
            return startOf("MOREAU Inès") == QDateTime(day, QTime(12, 0)) &&
                   !startOf("LEROY Marcel").isValid() && ruleShown();
        };
        // Events are processed in slices of at most 20 ms so that the timer can fire, and the wait
        // ends as soon as all three changes show or after 10 seconds.
        while (!allShown() && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // The three conditions are checked again one by one, so that a timeout tells which change
        // did not arrive.
        EXPECT_EQ(startOf("MOREAU Inès"), QDateTime(day, QTime(12, 0)));
        EXPECT_FALSE(startOf("LEROY Marcel").isValid());
        EXPECT_TRUE(ruleShown());
        // The refresh must happen behind the dialog without closing it or taking its place as the
        // active modal window.
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), dialog);
        // Closing the dialog ends its modal loop and lets the trigger below return.
        dialog->close();
    });
    a.item("mnuPageSetup")->trigger(); // a modal dialog of the window
    // No step may be left over; if the dialog had never opened, none of the checks above would
    // have run and the test would pass without testing anything.
    EXPECT_EQ(script.pending(), 0);
}

#include "commands_tests.moc"
