// The one-off reminder of the appointment dialog: an e-mail through a
// loopback SMTP server, an SMS through a scripted modem on a pseudo
// terminal; the statuses of each outcome; strict recipients and numbers;
// "COM" as written; the dialog neither closes nor sends again meanwhile.
#include "FakeModem.h"
#include "ModalScript.h"
#include "Practice.h"
#include "QtPrinters.h"
#include "SmtpTestServer.h"

#include "foundation/ConfigStore.h"
#include "foundation/modCadrelle.h"
#include "mainwindow/frmMain.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/Designer.h"
#include "platform/mail/SmtpSender.h"
#include "platform/ui/RecordingUi.h"
#include "reminders/modSMSGsmModem.h"

#include <QTimer>

#include <gtest/gtest.h>

using namespace cadrelle;
using cadrelle::testing::Practice;
namespace ct = cadrelle::testing;

namespace {

// The expected mail and SMS texts spell this date out as "mardi 17 mars 2026", so moving it means
// rewriting them, and the day number 3 in the rule below must keep matching it.
const QDate kTuesday(2026, 3, 17);

// Shared by both SMS tests, which put their own settings ("echo on", "delay 400") in front of it.
// The raw string starts with a line break, so the joined script has an empty line between the two.
const char* const kModem = R"(
AT => OK
AT+COPS? => +COPS: 0,0,"Orange F"|OK
AT+CSMP=17,167,0,16 => OK
AT+CSCS=? => +CSCS: ("IRA","GSM","UCS2")|OK
AT+CSCS="GSM" => OK
AT+CMGS=* => >
<text> => +CMGS: 12|OK
)";

QWidget* ctl(QWidget* w, const char* name) {
    return ct::findChildNamed(w, QString::fromLatin1(name));
}

// Shows the day and gives it a rule from 08:00 to 12:00, which covers the 09:00 appointment that
// send() creates. The base Practice is complete before this body runs, so its window can be used
// here.
struct Channels : Practice {
    Channels() {
        showDay(kTuesday);
        addRule(3, QTime(8, 0), QTime(12, 0), 1, "Dr Martin", 0, 0x80FF80);
    }
    // The two switches belong to the whole program and outlive the practice. Left on, they would
    // break the next test, which first expects the "non configuré" status. A destructor also
    // resets them when an ASSERT leaves the test early.
    ~Channels() {
        foundation::program().MailsEnabled = false;
        foundation::program().SmsEnabled = false;
    }
    // Opens an appointment with this mobile and address and presses a button.
    QString send(const QString& mobile, const QString& mail, const char* button,
                 const std::function<void(QWidget*)>& during = {}) {
        // The fields are separated by "§": the mobile is field 4 counting from 0, the address the
        // last one filled. The two-argument arg() fills both in a single pass, so a "%" inside a
        // value is not taken for a place marker.
        auto e = addEvent(
            QDateTime(kTuesday, QTime(9, 0)), 30,
            QString::fromUtf8("DUPONT§Marie§12/03/1985§§%1§§§§§§§§§%2§").arg(mobile, mail));
        QString status;
        // The status is read inside the callback, while the dialog that owns the label still
        // exists.
        openAppointment(e, [&](QWidget* d) {
            // The timer has to be armed before the click, which returns once the send has ended;
            // it then fires from the event loop that runs during the send. With the dialog as its
            // context, it is dropped if the dialog goes first.
            if (during)
                QTimer::singleShot(30, d, [d, during] { during(d); });
            forms::click(ctl(d, button));
            status = forms::textOf(ctl(d, "lblStatus"));
        });
        // Frees 09:00 again, so a test can call send() several times on the same slot.
        window().CalendarControl->dataProvider()->deleteEvent(e);
        return status;
    }
};

} // namespace

TEST(OneOffReminder, MailThroughTheServerWithItsStatuses) {
    ct::SmtpTestServer server(QStringLiteral(CADRELLE_SMTP_FIXTURE),
                              ct::SmtpTestServer::Mode::Accept);
    ui::RecordingUi ui;
    Channels p;
    foundation::WriteConfigValue("Mails", "SMTP", "127.0.0.1");
    foundation::WriteConfigValue("Mails", "From", "rappels@cabinet.test");
    foundation::WriteConfigValue("Mails", "Subject", "Votre rendez-vous");
    foundation::WriteConfigValue("Mails", "First", "Bonjour");
    // The settings above name the host alone; the test server's port has to be given to the
    // window's sender directly.
    mail::SmtpOptions options;
    options.port = server.port();
    options.connectTimeoutMs = 3000;
    options.timeoutMs = 5000;
    p.window().poSendMail()->setOptions(options);

    // The server settings are already complete here, so the refusal comes from MailsEnabled being
    // off: the same call succeeds below once it is on.
    EXPECT_EQ(p.send("", "marie@example.test", "btnMail"),
              QString::fromUtf8("Envoi de mails non configuré"));
    EXPECT_EQ(ui.count(ui::RecordingUi::Kind::Beep), 1);

    foundation::program().MailsEnabled = true;
    EXPECT_EQ(p.send("", "marie@example.test", "btnMail"), "Envoi du mail : OK");
    // ASSERT, because the next line reads element 0.
    ASSERT_EQ(server.received().size(), 1);
    const ct::ReceivedMail mail = server.received()[0];
    EXPECT_EQ(mail.envelopeTo, QStringList{"marie@example.test"});
    // The body is HTML, hence the entity in place of the accented letter.
    EXPECT_TRUE(mail.decodedBody().contains("Le mardi 17 mars 2026 &agrave; 09H00"))
        << mail.decodedBody().toStdString();
    EXPECT_TRUE(mail.decodedBody().contains("Praticien 1"));

    // One address, no line break: anything else fails with the status.
    for (const char* to : {"marie@example.test, paul@example.test", "m@x.fr\r\nBcc: z@y.fr"}) {
        EXPECT_EQ(p.send("", QString::fromUtf8(to), "btnMail"),
                  QString::fromUtf8("Erreur d'envoi du mail ..."))
            << to;
    }
    // Still the one mail from the successful send, so neither refused address led to a delivery.
    EXPECT_EQ(server.received().size(), 1);
}

TEST(OneOffReminder, SmsThroughTheModemWithItsStatuses) {
    ct::FakeModem modem(QStringLiteral("echo on\n") + QString::fromLatin1(kModem));
    ASSERT_TRUE(modem.started()) << modem.error().toStdString();
    ui::RecordingUi ui;
    Channels p;
    reminders::modemOfWindow(p.window()).setTimeOutUnitMs(300);
    foundation::WriteConfigValue("SMS", "Last", "A bientot");

    EXPECT_EQ(p.send("06 12 34 56 78", "", "btnSMS"),
              QString::fromUtf8("Envoi de SMS non configuré"));

    foundation::program().SmsEnabled = true;
    p.folder().writeIni("Cabinet", "COM", modem.portPath()); // a device path, as written
    // Dots and spaces are dropped from the number, giving 0612345678 in the command checked below.
    EXPECT_EQ(p.send("06.12.34 56 78", "", "btnSMS"), "Envoi du SMS : OK");
    const QByteArray sent = modem.received();
    EXPECT_TRUE(sent.contains("AT+CMGS=\"0612345678\"\r"));
    EXPECT_TRUE(sent.contains("Le secr"));
    EXPECT_TRUE(sent.contains("\rPraticien 1\rLe mardi 17 mars 2026 "));
    // 0x1A is Ctrl+Z, which ends the message text after AT+CMGS, so the configured closing line is
    // the last thing in the SMS.
    EXPECT_TRUE(sent.contains("\rA bientot\x1a"));
    EXPECT_FALSE(sent.contains('\n')) << "carriage returns only";

    // A leading "+" is kept while the spaces go.
    EXPECT_EQ(p.send("+33 6 12 34 56 78", "", "btnSMS"), "Envoi du SMS : OK");
    EXPECT_TRUE(modem.received().contains("AT+CMGS=\"+33612345678\"\r"));
    // A number that is not "+" and digits never reaches the modem.
    const auto before = modem.received().count("AT+CMGS");
    // Dashes are not dropped as dots and spaces are, so this number fails.
    EXPECT_EQ(p.send("06-12-34-56-78", "", "btnSMS"), "Echec de l'envoi du SMS");
    EXPECT_EQ(modem.received().count("AT+CMGS"), before);

    p.folder().writeIni("Cabinet", "COM", "/dev/pas-de-modem");
    EXPECT_EQ(p.send("06 12 34 56 78", "", "btnSMS"), "Port Com /dev/pas-de-modem inaccessible");
}

TEST(OneOffReminder, TheDialogNeitherClosesNorSendsAgainWhileASendRuns) {
    // The 400 ms delay keeps the send busy well past the 30 ms after which the callback fires.
    ct::FakeModem modem(QStringLiteral("echo on\ndelay 400\n") + QString::fromLatin1(kModem));
    ASSERT_TRUE(modem.started()) << modem.error().toStdString();
    ui::RecordingUi ui;
    Channels p;
    reminders::modemOfWindow(p.window()).setTimeOutUnitMs(2000);
    foundation::program().SmsEnabled = true;
    p.folder().writeIni("Cabinet", "COM", modem.portPath());
    // These start at the values that fail the expectations, so a callback that did not run cannot
    // pass the test.
    bool closable = true, buttonsOn = true, sendingSeen = false;
    const QString status = p.send("06 12 34 56 78", "", "btnSMS", [&](QWidget* d) {
        sendingSeen = p.dialog().isSending();
        buttonsOn = ctl(d, "cmdCancel")->isEnabled() || ctl(d, "cmdOk(0)")->isEnabled() ||
                    ctl(d, "btnSMS")->isEnabled();
        // unload() reports whether the dialog closed; during a send it must answer false.
        closable = p.dialog().unload();
        forms::click(ctl(d, "btnSMS")); // a second send is refused
    });
    EXPECT_TRUE(sendingSeen);
    EXPECT_FALSE(buttonsOn);
    EXPECT_FALSE(closable);
    EXPECT_EQ(status, "Envoi du SMS : OK");
    // Two clicks, one command.
    EXPECT_EQ(modem.received().count("AT+CMGS"), 1);
}
