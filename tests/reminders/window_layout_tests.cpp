// The reminder windows and the mail and SMS settings form as the user sees
// them, filled the way they are in use (due reminders, a batch's results, a
// probed modem): no caption is cut by its control or by its container, and
// no box lies over another.
#include "ReminderPractice.h"

#include "FakeModem.h"
#include "LayoutFaults.h"

#include "platform/forms/Buttons.h"
#include "platform/forms/Designer.h"
#include "platform/forms/TabStrip.h"
#include "platform/ui/RecordingUi.h"
#include "reminders/ModemAnswers.h"
#include "reminders/frmMailSMSConfig.h"
#include "reminders/frmReminders.h"

#include <QComboBox>
#include <QLabel>

#include <gtest/gtest.h>

#include <functional>

using namespace cadrelle;
using cadrelle::testing::FakeModem;
using cadrelle::testing::ReminderPractice;
using cadrelle::ui::RecordingUi;

namespace {

// Reminder times all fall on 9 March 2026, the same day that the settings form is given as today.
QDateTime at(int hour, int minute) {
    return QDateTime(QDate(2026, 3, 9), QTime(hour, minute));
}

// This modem repeats each command before its answer, which makes the texts in the labels longer
// than without echo. It has no answers for sending, since the layout test stops after the probe.
const char* const kProbedModem = R"(
echo on
AT => OK
ATI => Huawei E220|Revision 11.117|OK
AT+CGMI => huawei|OK
AT+COPS? => +COPS: 0,0,"Orange F"|OK
AT+COPN=? => OK
AT+IPR? => +IPR: 19200|OK
AT+CSCA? => +CSCA: "+33689004000",145|OK
AT+CSDH? => +CSDH: 0|OK
AT+CSMP? => +CSMP: 17,167,0,0|OK
AT+CSMP=17,167,0,16 => OK
AT+CSCS=? => +CSCS: ("IRA","GSM","UCS2")|OK
AT+CSCS="GSM" => OK
)";

} // namespace

// Each entry of the table builds its window, brings it into the state to be judged and hands it to
// look. The window is a local of the entry and gone when it returns, so the check has to run as a
// callback while it is still up.
TEST(WindowLayout, NoCaptionCutAndNoBoxOverAnother) {
    RecordingUi ui;
    ReminderPractice p;
    reminders::GsmFlag() = false; // a new run of the program
    p.setCom("0");
    p.add(QString::fromUtf8("Consultation de contrôle"), at(10, 0), 60,
          ReminderPractice::body("", ""));
    p.add(QString::fromUtf8("Réunion"), at(10, 5), 60, "sans fiche patient");
    // The windows are filled from the reminders that are due, so without this the layouts would be
    // judged empty.
    ASSERT_TRUE(p.reminders.check());

    const struct {
        const char* name;
        std::function<void(const std::function<void(QWidget*)>& look)> show;
    } windows[] = {
        {"frmReminders",
         [&](const auto& look) {
             reminders::frmReminders w(false, p.services());
             w.OnReminders(calendar::ReminderFired, nullptr);
             w.show(nullptr);
             look(w.window());
         }},
        {"frmReminderSMS after a batch",
         [&](const auto& look) {
             reminders::frmReminders w(true, p.services());
             w.OnReminders(calendar::ReminderFired, nullptr);
             w.show(nullptr);
             // The answer is queued before the click, because the batch asks its question while
             // Btn_Ok_Click is running.
             ui.answerMessages({ui::vbYes});
             w.Btn_Ok_Click();
             look(w.window());
         }},
        {"frmMailSMSConfig, both tabs, modem probed",
         [&](const auto& look) {
             FakeModem modem(QString::fromLatin1(kProbedModem));
             // A failed ASSERT leaves only this lambda, which is why it returns nothing; the loop
             // then goes on with the next window.
             ASSERT_TRUE(modem.started()) << modem.error().toStdString();
             reminders::MailSmsConfigServices s;
             s.highEdit = &p.edit;
             s.mailSender = &p.sender;
             s.today = [] { return QDate(2026, 3, 9); };
             s.portExists = [](int n) { return n == 1; };
             reminders::frmMailSMSConfig w(s);
             w.MSComm1().setTimeOutUnitMs(300);
             w.MSComm1().setCloseWindowByTitle([](const QString&) {});
             w.show(nullptr);
             // The first look judges the mail tab before any probe; the second comes after the tab
             // change and the probe, when the labels and Frame5 are filled.
             look(w.window());
             w.SSTab1->setTab(1);
             forms::setTextOf(w.cmbPorts, modem.portPath());
             forms::click(w.cmdConnect);
             // The modem's echo stays above the speed, as the cleaner keeps it.
             ASSERT_EQ(forms::textOf(w.lblBauds), "AT+IPR?\r\r\n19200 Bauds");
             look(w.window());
         }},
    };
    for (const auto& window : windows) {
        SCOPED_TRACE(window.name);
        window.show([](QWidget* shown) {
            // The faults are joined into one text and compared with an empty one, so a failure
            // prints all of them at once and not just their number.
            EXPECT_EQ(cadrelle::testing::layoutFaults(shown).join(QLatin1Char('\n')).toStdString(),
                      "");
        });
    }
    reminders::GsmFlag() = false;
}
