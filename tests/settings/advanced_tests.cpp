// The advanced options through the main window's call: the current-time
// mark, the reminders and their channels, the printing keys of Agenda.ini,
// the fixed in-place options, the scrolling switches, the frames beyond the
// designed width, Retour.

#include "SettingsFixture.h"

#include "foundation/modCadrelle.h"
#include "platform/calendar/reminders/CalendarReminders.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/calendar/views/dialogs/CalendarKitDialogs.h"
#include "platform/calendar/views/dialogs/RemindersWindow.h"
#include "platform/forms/Designer.h"
#include "platform/forms/Form.h"
#include "platform/forms/Lists.h"
#include "platform/forms/Printers.h"
#include "platform/text/Twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>

using namespace cadrelle;
using namespace cadrelle::testing;

namespace {

// Each test opens the window through showAdvanced, works its named controls in the callback and
// ends the callback with btnOk or btnCancel. The checks after the call then read what reached the
// view, the main window and Agenda.ini, so they see the state once the window is closed.
class AdvancedTest : public AdvancedOptionsTest {
  protected:
    // The active view is looked up again on each call instead of being held, so a check reads the
    // view that is current at that moment. The pointer is dereferenced unchecked: the calendar
    // must have an active view.
    calendar::CalendarView& view() { return *main->CalendarControl->activeView(); }
    static QCheckBox* box(QWidget* w, const char* name) {
        return child<QCheckBox>(w, QString::fromUtf8(name));
    }
};

// Runs both directions: from the buttons to the stored mark through OK, then from a mark set on
// the view back to the buttons.
TEST_F(AdvancedTest, TheMarkerButtonsGiveTheMarkAndReadItBack) {
    struct Case {
        const char* option;
        bool print;
        int mark;
    };
    // For today, the print box makes the difference between 1 and 5, so printing adds 4 to the
    // mark. optTimeMarkNone gives 0 even though its row asks for print.
    const Case cases[] = {{"optTimeMarkAlways", true, 6},
                          {"optTimeMarkForToday", true, 5},
                          {"optTimeMarkNone", true, 0},
                          {"optTimeMarkForToday", false, 1}};
    // The mark is not reset between rows, so each row opens on the mark the previous one left. The
    // last row therefore opens on 0, with the print box greyed out, and choosing
    // optTimeMarkForToday has to enable it again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        showAdvanced([&](QWidget* w) {
            choose(w, c.option);
            QCheckBox* print = box(w, "chkTimeMarkPrint");
            EXPECT_EQ(print->isEnabled(), c.mark != 0); // "Jamais" greys it out
            // setChecked would also tick a disabled box, which a user cannot do. The
            // optTimeMarkNone row wants print while the box is greyed out, so it is skipped here
            // and the mark must still be 0.
            if (print->isEnabled() || !c.print)
                print->setChecked(c.print);
            press(w, "btnOk");
        });
        EXPECT_EQ(view().currentTimeMark, c.mark);
    }
    // And back: 6 opens on "Toujours" with the print box checked.
    view().currentTimeMark = 6;
    showAdvanced([&](QWidget* w) {
        EXPECT_TRUE(child<QRadioButton>(w, "optTimeMarkAlways")->isChecked());
        EXPECT_FALSE(child<QRadioButton>(w, "optTimeMarkForToday")->isChecked());
        EXPECT_TRUE(box(w, "chkTimeMarkPrint")->isChecked());
        press(w, "btnCancel");
    });
    // Mark 0 must grey the print box out as the window opens, before a button is pressed.
    view().currentTimeMark = 0;
    showAdvanced([&](QWidget* w) {
        EXPECT_TRUE(child<QRadioButton>(w, "optTimeMarkNone")->isChecked());
        EXPECT_FALSE(box(w, "chkTimeMarkPrint")->isEnabled());
        press(w, "btnCancel");
    });
}

// Goes through two openings: the first switches everything off and saves, the second starts from
// that saved state and switches one channel on.
TEST_F(AdvancedTest, RemindersOffWritesNonNonAndFaux) {
    // Monitoring and the two keys are set before the window opens, because the boxes take their
    // first state from them.
    main->reminders()->setMonitoring(true);
    folder.writeIni("Cabinet", "MAILS", "Oui");
    folder.writeIni("Cabinet", "SMS", "Non");
    showAdvanced([&](QWidget* w) {
        QCheckBox* mails = box(w, "Check1");
        QCheckBox* sms = box(w, "Check2");
        EXPECT_TRUE(box(w, "chkEnableReminders")->isChecked());
        EXPECT_TRUE(mails->isEnabled() && mails->isChecked());
        EXPECT_TRUE(sms->isEnabled() && !sms->isChecked());
        // Switching reminders off unticks and disables the channels at once, not on OK. Check1 was
        // ticked from "Oui", and that is why MAILS ends as "Non" below.
        box(w, "chkEnableReminders")->setChecked(false);
        EXPECT_FALSE(mails->isEnabled() || mails->isChecked());
        EXPECT_FALSE(sms->isEnabled());
        press(w, "btnOk");
    });
    EXPECT_EQ(agendaIni("MAILS"), "Non");
    EXPECT_EQ(agendaIni("SMS"), "Non");
    EXPECT_EQ(agendaIni("RemindersManEnabled"), "Faux");
    // OK changes the running program as well as the file: the two program flags and the monitoring
    // must agree with the three keys.
    EXPECT_FALSE(foundation::program().MailsEnabled);
    EXPECT_FALSE(foundation::program().SmsEnabled);
    EXPECT_FALSE(main->reminders()->monitoring());
    // With reminders off the channels open disabled and unchecked.
    showAdvanced([&](QWidget* w) {
        EXPECT_FALSE(box(w, "Check1")->isEnabled());
        // Switching reminders back on enables the channels but does not bring a tick back. Check2
        // has to be ticked by hand, so SMS becomes "Oui".
        box(w, "chkEnableReminders")->setChecked(true);
        EXPECT_TRUE(box(w, "Check1")->isEnabled());
        EXPECT_FALSE(box(w, "Check1")->isChecked());
        box(w, "Check2")->setChecked(true);
        press(w, "btnOk");
    });
    EXPECT_EQ(agendaIni("SMS"), "Oui");
    EXPECT_EQ(agendaIni("RemindersManEnabled"), "Vrai");
    EXPECT_TRUE(foundation::program().SmsEnabled);
    EXPECT_TRUE(main->reminders()->monitoring());
}

// The eight keys are PrinterRDV, PrinterFormat, PrinterEntete, MarginL, MarginR, MAILS, SMS and
// RemindersManEnabled. Only the first three are written beforehand, so the other five show that OK
// writes its values for untouched controls too.
TEST_F(AdvancedTest, OkRewritesTheEightKeysAndUnknownValuesTakeTheFirstEntry) {
    folder.writeIni("Cabinet", "PrinterRDV", "Imprimante disparue");
    folder.writeIni("Cabinet", "PrinterFormat", "A5");
    folder.writeIni("Cabinet", "PrinterEntete", "Cabinet|Dr Martin");
    showAdvanced([&](QWidget* w) {
        // The stored printer is not among the two in the list, so the first entry is shown in its
        // place. The same happens to the format "A5", which gives way to "A4".
        EXPECT_EQ(forms::textOf(child(w, "Nom_Imprimante")), "Bureau");
        EXPECT_EQ(forms::listCount(child<QComboBox>(w, "Nom_Imprimante")), 2);
        EXPECT_EQ(forms::textOf(child(w, "Fmt_Imp")), "A4");
        EXPECT_EQ(forms::textOf(child(w, "Text1")), "Cabinet|Dr Martin");
        EXPECT_EQ(forms::textOf(child(w, "txtMarginL")), "3");
        EXPECT_EQ(forms::textOf(child(w, "txtMarginR")), "7");
        EXPECT_FALSE(child(w, "Command6")->isVisible());
        press(w, "btnOk");
    });
    // OK writes what the controls show, not what was read. Opening with a printer that is gone and
    // pressing OK therefore replaces its name in the file for good.
    EXPECT_EQ(agendaIni("PrinterRDV"), "Bureau");
    EXPECT_EQ(agendaIni("PrinterFormat"), "A4");
    EXPECT_EQ(agendaIni("PrinterEntete"), "Cabinet|Dr Martin");
    EXPECT_EQ(agendaIni("MarginL"), "3");
    EXPECT_EQ(agendaIni("MarginR"), "7");
    EXPECT_EQ(agendaIni("MAILS"), "Non");
    EXPECT_EQ(agendaIni("SMS"), "Non");
    EXPECT_EQ(agendaIni("RemindersManEnabled"), "Faux");

    // A stored printer and format are chosen again; margins as typed.
    folder.writeIni("Cabinet", "PrinterRDV", "Ticket 80");
    folder.writeIni("Cabinet", "PrinterFormat", "Rouleau 58 mm");
    showAdvanced([&](QWidget* w) {
        EXPECT_EQ(forms::textOf(child(w, "Nom_Imprimante")), "Ticket 80");
        EXPECT_EQ(forms::textOf(child(w, "Fmt_Imp")), "Rouleau 58 mm");
        // The margin is kept as free text: the comma and the unit reach the file as typed, so a
        // reader of MarginL cannot count on a bare number.
        forms::setTextOf(child(w, "txtMarginL"), "2,5 mm");
        press(w, "btnOk");
    });
    EXPECT_EQ(agendaIni("PrinterRDV"), "Ticket 80");
    EXPECT_EQ(agendaIni("MarginL"), "2,5 mm");

    // No printer at all: the list is empty and PrinterRDV is written empty.
    forms::PdfPrinters none(folder.dataFolder(), {});
    // The printer system is given a pointer to a local object. It has to be pointed back at the
    // fixture's printers before this test returns, or it would be left with a dangling pointer.
    forms::PrinterSystem::setInstance(&none);
    showAdvanced([&](QWidget* w) {
        EXPECT_EQ(forms::listCount(child<QComboBox>(w, "Nom_Imprimante")), 0);
        press(w, "btnOk");
    });
    // An empty value is not the same as no key: agendaIni gives "<missing>" for a key that was
    // never written, as the Retour test shows.
    EXPECT_EQ(agendaIni("PrinterRDV"), "");
    forms::PrinterSystem::setInstance(printers.get());
}

// The three in-place boxes are set against the fixed values and must have no effect, while the
// scrolling and display switches must reach the view as set.
TEST_F(AdvancedTest, InPlaceOptionsAreFixedAndTheSwitchesApplyAtOnce) {
    showAdvanced([&](QWidget* w) {
        // The frames right of the designed width are out of view until the
        // window is widened.
        EXPECT_EQ(w->width(), text::twipsToPixels(8055));
        for (const char* frame : {"Frame1", "Frame2", "Frame7"})
            EXPECT_GE(child(w, QString::fromUtf8(frame))->x(), w->width()) << frame;
        EXPECT_TRUE(box(w, "chkEditSubject_ByF2")->isChecked());
        box(w, "chkEditSubject_ByMouseClick")->setChecked(true);
        box(w, "chkEditSubject_ByF2")->setChecked(false);
        box(w, "chkInplaceCreateEvent")->setChecked(true);
        box(w, "chkScrollingV_DayView")->setChecked(false);
        box(w, "chkScrollingV_MonthView")->setChecked(false);
        box(w, "chkUseOutlookFontGlyphs")->setChecked(true);
        box(w, "chkShowMinutes")->setChecked(true);
        box(w, "chkEnablePrevNextEventButtons")->setChecked(true);
        box(w, "chkDisableDragging_ForRecurrenceEvents")->setChecked(true);
        press(w, "btnOk");
    });
    // F2 editing stays on although its box was unticked. Editing by click and creating in place
    // stay off although theirs were ticked.
    EXPECT_TRUE(view().editSubjectOnF2);
    EXPECT_FALSE(view().editSubjectOnClick);
    EXPECT_FALSE(view().editSubjectAfterResize);
    EXPECT_FALSE(view().editSubjectByTab);
    EXPECT_FALSE(view().createInPlace);
    // The vertical switch of the day view is held twice, in the main window and in the view, and
    // OK has to change both. The horizontal and week switches were not touched and stay on.
    EXPECT_FALSE(main->EnableScrollV_DayView);
    EXPECT_FALSE(view().enableScrollV);
    EXPECT_TRUE(view().enableScrollH);
    EXPECT_TRUE(view().enableScrollVWeek);
    EXPECT_FALSE(view().enableScrollVMonth);
    EXPECT_TRUE(view().useFontGlyphs);
    EXPECT_TRUE(view().showMinutes());
    EXPECT_TRUE(view().prevNextEventButtons);
    EXPECT_TRUE(main->DisableDragging_ForRecurrenceEvents);
    EXPECT_FALSE(main->g_bUseBuiltInCalendarDialogs);
}

// One change is made for each place OK would write to: a flag of the main window, the mark on the
// view and a key of the file. All three must be as they were before.
TEST_F(AdvancedTest, RetourAppliesAndWritesNothing) {
    showAdvanced([&](QWidget* w) {
        box(w, "chkScrollingH_DayView")->setChecked(false);
        choose(w, "optTimeMarkAlways");
        forms::setTextOf(child(w, "Text1"), "Entête");
        press(w, "btnCancel");
    });
    EXPECT_TRUE(main->EnableScrollH_DayView);
    EXPECT_EQ(view().currentTimeMark, calendar::CurrentTimeMarkToday);
    // "<missing>" rather than an empty text shows that the key was not even created.
    EXPECT_EQ(agendaIni("PrinterEntete"), "<missing>");
}

TEST_F(AdvancedTest, TheKitsOwnDialogsSwitchOnAndOff) {
    main->reminders()->setMonitoring(true);
    showAdvanced([&](QWidget* w) {
        box(w, "chkUseBuiltInDialogs")->setChecked(true);
        press(w, "btnOk");
    });
    EXPECT_TRUE(main->g_bUseBuiltInCalendarDialogs);
    // These two checks are fatal ones because the line after them dereferences both pointers.
    ASSERT_NE(main->g_dlgCalendarReminders(), nullptr);
    ASSERT_NE(main->g_dlgCalendarReminders()->remindersWindow(), nullptr);
    EXPECT_TRUE(main->g_dlgCalendarReminders()->remindersWindow()->isVisible());
    showAdvanced([&](QWidget* w) {
        EXPECT_TRUE(box(w, "chkUseBuiltInDialogs")->isChecked());
        box(w, "chkUseBuiltInDialogs")->setChecked(false);
        press(w, "btnOk");
    });
    EXPECT_FALSE(main->g_bUseBuiltInCalendarDialogs);
    // Only the kit's reminders window goes away. The object that held it is still there and
    // answers with a null window, so callers have to test for that.
    EXPECT_EQ(main->g_dlgCalendarReminders()->remindersWindow(), nullptr);
}

} // namespace
