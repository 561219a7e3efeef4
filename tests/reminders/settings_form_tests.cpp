// The mail and SMS settings form through its named controls: the settings
// it loads and writes, the probe of the scripted modem, the test mail to
// the loopback SMTP server, the test SMS and the SMS counter.
#include "ReminderPractice.h"

#include "FakeModem.h"
#include "SmtpTestServer.h"

#include "foundation/ConfigStore.h"
#include "foundation/IniFiles.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/Designer.h"
#include "platform/forms/Lists.h"
#include "platform/forms/TabStrip.h"
#include "platform/text/VbColor.h"
#include "platform/ui/RecordingUi.h"
#include "reminders/ModemAnswers.h"
#include "reminders/ReminderBatch.h"
#include "reminders/frmMailSMSConfig.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <ostream>

using namespace cadrelle;
using cadrelle::reminders::frmMailSMSConfig;
using cadrelle::testing::FakeModem;
using cadrelle::testing::ReminderPractice;
using cadrelle::testing::SmtpTestServer;
using cadrelle::ui::RecordingUi;

// Google Test finds this overload by argument-dependent lookup, so it has to stay in the global
// namespace, where QString lives, and not move into the unnamed one below. A failed comparison
// then shows the text in quotes.
void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// The expected texts hold accented letters as UTF-8 bytes, so they are decoded here before they
// are compared with what a control shows.
QString u(const char* s) {
    return QString::fromUtf8(s);
}

// Each line pairs a command with its answer, and "|" separates the lines of one answer. A later
// line overrides an earlier one for the same command: the number 0699999999 gets ERROR although
// AT+CMGS=* comes first, and a test changes one answer by appending a line to the script.
const char* const kProbedModem = R"(
echo off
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
AT+CMGF=1 => OK
AT+CMGS=* => >
AT+CMGS="0699999999" => ERROR
<text> => +CMGS: 5|OK
)";

// The form of one test, shown modeless so that focus can be judged; the
// previews use 9 March 2026, ports 1 and 3 exist unless told otherwise.
struct Form {
    // The services keep pointers into p, so p has to be declared before the Form in each test and
    // outlive it. The port predicate replaces a search of the real machine; with the default one
    // the form finds two ports, 1 and 3.
    explicit Form(ReminderPractice& p, std::function<bool(int)> ports = [](int n) {
        return n == 1 || n == 3;
    }) {
        reminders::MailSmsConfigServices s;
        s.highEdit = &p.edit;
        s.mailSender = &p.sender;
        s.today = [] { return QDate(2026, 3, 9); };
        s.portExists = std::move(ports);
        form = std::make_unique<frmMailSMSConfig>(s);
        // The waits, the retry pause and the window closer are set before show, so they are in
        // place before a test can start a probe.
        form->MSComm1().setTimeOutUnitMs(300);
        form->MSComm1().setOperatorRetryPauseMs(20);
        form->MSComm1().setCloseWindowByTitle([](const QString&) {});
        form->show(nullptr);
    }
    // Controls are looked up by name, and a member of a control array carries its index, as in
    // "Text1(0)".
    QString text(const QString& name) const { return forms::textOf(form->control(name)); }
    void setText(const QString& name, const QString& value) {
        forms::setTextOf(form->control(name), value);
    }
    void click(const char* name) { forms::click(form->control(name)); }
    // Copies the communication log out of List1, oldest entry first, so a test can filter and
    // count it as a plain list.
    QStringList log() const {
        QStringList lines;
        for (int i = 0; i < form->List1->count(); ++i)
            lines << form->List1->item(i)->text();
        return lines;
    }
    std::unique_ptr<frmMailSMSConfig> form;
};

} // namespace

// Three forms are opened one after the other on the same practice: the first checks the defaults
// and saves, the second reads the saved values back and cancels, the third has no port at all.
// Each block ends its form before the stored values are looked at or changed.
TEST(MailSmsSettings, LoadsEveryKeyWithItsDefaultAndWritesThemOnValider) {
    RecordingUi ui;
    ReminderPractice p;
    {
        Form f(p);
        EXPECT_EQ(f.form->window()->windowTitle(), u("Rappels Mails et SMS..."));
        EXPECT_EQ(f.form->SSTab1->Tab(), 0);
        EXPECT_EQ(f.form->SSTab1->TabCaption(0), "Rappels par emails");
        EXPECT_EQ(f.form->SSTab1->TabCaption(1), "Rappels par SMS");
        EXPECT_EQ(f.text("Text1(0)"), "ne-pas-repondre@example.com");
        EXPECT_EQ(f.text("Combo1"), "");
        EXPECT_EQ(forms::listCount(f.form->Combo1), 13);
        EXPECT_EQ(f.text("Text1(1)"), "Rappel de votre Rendez-Vous");
        EXPECT_EQ(f.text("Text1(2)"), reminders::defaultSmsFirst());
        // The default text has CR LF line ends while the edit box hands back bare LF, so the
        // expected value is converted first.
        EXPECT_EQ(f.text("Text1(3)"), QString(reminders::defaultMailLast()).replace("\r\n", "\n"));
        EXPECT_EQ(f.text("Text1(4)"), "");
        EXPECT_EQ(f.text("cmbPorts"), "1"); // nothing stored: the first port found
        EXPECT_EQ(forms::listCount(f.form->cmbPorts), 2);
        EXPECT_EQ(f.text("Text2(0)"), reminders::defaultSmsFirst());
        EXPECT_EQ(f.text("Text2(1)"), "");
        EXPECT_EQ(f.text("Text3"), "");
        // Index 0 and index 1 are two copies of the same preview, and both have to show the fixed
        // date of the services, a Monday.
        for (const char* i : {"(0)", "(1)"}) {
            EXPECT_EQ(f.text(QStringLiteral("lblPraticien") + i), "Docteur Xxxxxx YYYYYYYY");
            EXPECT_EQ(f.text(QStringLiteral("lblDate") + i), u("Le lundi 09 mars 2026 à 18h:15"));
        }
        EXPECT_EQ(f.text("lblStatus"), u("2 Port(s) COM trouvé(s)"));
        // isHidden reads the flag of the frame itself. isVisible would also be false when only a
        // parent is hidden, and so could not tell the two cases apart.
        EXPECT_FALSE(!f.form->Frame5->isHidden());
        // The form counts as a modal one even when it is shown modeless, as here; the count has to
        // be back at 0 once it unloads.
        EXPECT_EQ(forms::ModalFormsRunningCounter(), 1);

        // Every value, multi-line texts with CR LF, the port as typed.
        f.setText("Text1(0)", "rappels@cabinet.test");
        f.setText("Combo1", "smtp.cabinet.test");
        f.setText("Text1(1)", "Votre rendez-vous");
        f.setText("Text1(2)", "Bonjour,");
        f.setText("Text1(3)", "Ligne 1\nLigne 2");
        f.setText("Text1(4)", "test@cabinet.test");
        f.setText("cmbPorts", "/dev/ttyUSB0");
        f.setText("Text2(0)", "Rappel :");
        f.setText("Text2(1)", "Merci\nLe cabinet");
        f.setText("Text3", "0600000000");
        // One click both stores the values and unloads the form. The form object itself lives on
        // until the end of the block, so isLoaded can still be asked.
        f.click("Btn_Valider");
        EXPECT_FALSE(f.form->isLoaded());
        EXPECT_EQ(forms::ModalFormsRunningCounter(), 0);
    }
    // The fallback text makes a key that was never written differ from one that was written with
    // no text.
    const auto config = [](const char* section, const char* item) {
        return foundation::ReadConfigValue(section, item, "<absent>");
    };
    EXPECT_EQ(config("Mails", "From"), "rappels@cabinet.test");
    EXPECT_EQ(config("Mails", "SMTP"), "smtp.cabinet.test");
    EXPECT_EQ(config("Mails", "Subject"), "Votre rendez-vous");
    EXPECT_EQ(config("Mails", "First"), "Bonjour,");
    // The LF of the edit box is turned back into CR LF on the way to the store.
    EXPECT_EQ(config("Mails", "Last"), "Ligne 1\r\nLigne 2");
    EXPECT_EQ(config("Mails", "MailTest"), "test@cabinet.test");
    // The port goes to the agenda's own ini under "Cabinet", not to the configuration store that
    // takes the other values.
    EXPECT_EQ(foundation::ReadAgendaIni("Cabinet", "COM", "<absent>"), "/dev/ttyUSB0");
    EXPECT_EQ(config("SMS", "First"), "Rappel :");
    EXPECT_EQ(config("SMS", "Last"), "Merci\r\nLe cabinet");
    EXPECT_EQ(config("SMS", "SMSTest"), "0600000000");

    {
        // Read back as stored; "&Annuler" writes nothing.
        p.setConfig("Praticien1", "Nom", u("Dr Émile Noël"));
        Form f(p);
        EXPECT_EQ(f.text("Text1(3)"), "Ligne 1\nLigne 2");
        EXPECT_EQ(f.text("cmbPorts"), "/dev/ttyUSB0");
        EXPECT_EQ(f.text("Text2(1)"), "Merci\nLe cabinet");
        EXPECT_EQ(f.text("lblPraticien(1)"), u("Dr Émile Noël"));
        f.setText("Text1(0)", "autre@cabinet.test");
        f.setText("cmbPorts", "3");
        f.click("Btn_Annuler");
        EXPECT_FALSE(f.form->isLoaded());
    }
    EXPECT_EQ(config("Mails", "From"), "rappels@cabinet.test");
    EXPECT_EQ(foundation::ReadAgendaIni("Cabinet", "COM", "<absent>"), "/dev/ttyUSB0");

    {
        // No port on the machine and none stored: "COM" is stored empty.
        foundation::WriteAgendaIni("Cabinet", "COM", "");
        // Replaces the default predicate, so the search comes back with 0 ports and the list
        // offers none.
        Form f(p, [](int) { return false; });
        EXPECT_EQ(f.text("lblStatus"), u("0 Port(s) COM trouvé(s)"));
        EXPECT_EQ(f.text("cmbPorts"), "");
        f.click("cmdConnect");
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_EQ(ui.messages()[0].text, u("Veuillez sélectionner un port valide..."));
        EXPECT_EQ(ui.messages()[0].title, "Cadrelle");
        // The window's focusWidget is the child that has or would get the focus, so the check does
        // not depend on the window being the active one.
        EXPECT_EQ(f.form->window()->focusWidget(), f.form->cmbPorts);
        f.click("Btn_Valider");
    }
    EXPECT_EQ(foundation::ReadAgendaIni("Cabinet", "COM", "<absent>"), "");
}

// Runs the same probe against two modems that differ in a single answer, then disconnects and
// checks that the form is back in its idle state.
TEST(MailSmsSettings, ProbesTheModem) {
    RecordingUi ui;
    ReminderPractice p;
    const struct {
        const char* name;
        // Appended to the common script, where the later line wins: the second case replaces the
        // list of character sets by one without "GSM".
        const char* overrides;
        bool gsm;
    } cases[] = {
        {"with GSM", "", true},
        {"without GSM", "AT+CSCS=? => +CSCS: (\"IRA\",\"UCS2\")|OK\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reminders::GsmFlag() = false; // a new run of the program
        FakeModem modem(QString::fromLatin1(kProbedModem) + QString::fromLatin1(c.overrides));
        ASSERT_TRUE(modem.started()) << modem.error().toStdString();
        Form f(p);
        f.setText("cmbPorts", modem.portPath());
        // The click returns only when the whole probe is over, so the labels can be read right
        // after it.
        f.click("cmdConnect");

        // The two lines of the ATI answer are joined with an empty line between them, and the
        // closing OK is dropped.
        EXPECT_EQ(f.text("lblDevType"), "Huawei E220\r\n\r\nRevision 11.117");
        EXPECT_EQ(f.text("lblManufacturer"), "huawei");
        // Only the quoted part of the answer is shown: +COPS: 0,0,"Orange F" gives Orange F.
        EXPECT_EQ(f.text("lblProvider"), "Orange F");
        EXPECT_EQ(f.text("lblBauds"), "19200 Bauds");
        // The label keeps the quotes of the +CSCS answer but not its parentheses. Whether "GSM" is
        // in this list decides the status text and whether Frame5 appears.
        EXPECT_EQ(f.text("lblProtocoles"),
                  c.gsm ? "\"IRA\",\"GSM\",\"UCS2\"" : "\"IRA\",\"UCS2\"");
        EXPECT_EQ(f.text("lblStatus"),
                  QStringLiteral("...Connecté au port COM") + modem.portPath() +
                      (c.gsm ? u(" : Le modem possède la fonction GSM-SMS.")
                             : u(" : Le modem ne possède PAS la fonction GSM-SMS.")));
        EXPECT_EQ(!f.form->Frame5->isHidden(), c.gsm);
        EXPECT_EQ(forms::caption(f.form->cmdConnect), u("&Déconnecter"));
        const QStringList log = f.log();
        // Each exchange adds the command, a heading and the raw answer to the log, so the answer
        // here still has its CR LF on both sides.
        EXPECT_EQ(log.value(0), "Envoi de la commande: AT");
        EXPECT_EQ(log.value(1), u("-Réponse :"));
        EXPECT_EQ(log.value(2), "--> \r\nOK\r\n");
        EXPECT_EQ(log.filter("Envoi de la commande: ").size(), 13);
        // The exact order of the 13 commands, the same in both cases: AT+CSCS="GSM" is sent even
        // when the list lacks it. AT+CSMP? reads 17,167,0,0, so the form sets 17,167,0,16 and then
        // asks again.
        EXPECT_EQ(modem.received(), "AT\rATI\rAT+CGMI\rAT+COPS?\rAT+COPN=?\rAT+IPR?\rAT+CSCA?\r"
                                    "AT+CSDH?\rAT+CSMP?\rAT+CSMP=17,167,0,16\rAT+CSMP?\r"
                                    "AT+CSCS=?\rAT+CSCS=\"GSM\"\r");
        EXPECT_TRUE(ui.messages().empty());

        // The same button now disconnects. It closes the port and empties the log and the labels,
        // while the status line still names the port that was left.
        f.click("cmdConnect"); // "&Déconnecter"
        EXPECT_EQ(forms::caption(f.form->cmdConnect), "&Connecter");
        EXPECT_FALSE(f.form->MSComm1().MSComm1().PortOpen());
        EXPECT_EQ(f.form->List1->count(), 0);
        EXPECT_EQ(f.text("txtOut"), "");
        EXPECT_EQ(f.text("lblManufacturer"), "");
        EXPECT_EQ(f.text("lblStatus"), u("Déconnecté du Port COM") + modem.portPath());
    }
    // The flag is shared by the whole process, so it is put back for the tests that follow.
    reminders::GsmFlag() = false;
}

TEST(MailSmsSettings, ASilentModemIsNotFoundAndTheFormDisconnects) {
    RecordingUi ui;
    ReminderPractice p;
    reminders::GsmFlag() = false;
    // The wildcard matches every command that begins with AT, so the first wait for an answer
    // already runs out.
    FakeModem modem(QStringLiteral("AT* => SILENT\n"));
    ASSERT_TRUE(modem.started()) << modem.error().toStdString();
    Form f(p);
    f.setText("cmbPorts", modem.portPath());
    f.click("cmdConnect");
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, u("Pas de Modem GSM trouvé"));
    EXPECT_EQ(f.text("lblStatus"), u("Déconnecté du Port COM") + modem.portPath());
    EXPECT_EQ(forms::caption(f.form->cmdConnect), "&Connecter");
    EXPECT_FALSE(f.form->MSComm1().MSComm1().PortOpen());
    EXPECT_FALSE(!f.form->Frame5->isHidden());
    // The probe gives up after the first unanswered command: none of the further ones reaches the
    // modem.
    EXPECT_EQ(modem.received(), "AT\r");

    // A port that cannot be opened: the connection failure, disconnected.
    ui.clear();
    // The same form is used again, which also shows that a failed probe leaves it ready for
    // another attempt.
    f.setText("cmbPorts", "/nonexistent/ttyUSB9");
    f.click("cmdConnect");
    ASSERT_EQ(ui.messages().size(), 1u);
    // Only the fixed opening is compared; what follows the line break is left open.
    EXPECT_TRUE(ui.messages()[0].text.startsWith(
        u("Désolé, connexion impossible. Vérifiez la configuration des ports et vos connections "
          "avec le Modem GSM.\r\n")));
    EXPECT_EQ(forms::caption(f.form->cmdConnect), "&Connecter");
}

// Probes first, because the sending part appears only for a modem with the GSM function, then
// sends one message that goes through and two that are refused.
TEST(MailSmsSettings, SendsATestSms) {
    RecordingUi ui;
    ReminderPractice p;
    reminders::GsmFlag() = false;
    FakeModem modem(QString::fromLatin1(kProbedModem));
    ASSERT_TRUE(modem.started()) << modem.error().toStdString();
    Form f(p);
    f.setText("cmbPorts", modem.portPath());
    f.click("cmdConnect");
    ASSERT_TRUE(!f.form->Frame5->isHidden());
    f.setText("Text2(0)", u("Rappel"));
    f.setText("Text2(1)", u("Merci\nÀ bientôt"));
    // Marks where the bytes of the probe end, so that what follows can be compared on its own.
    const qsizetype probed = modem.received().size();

    f.setText("Text3", "0611111111");
    f.click("cmdSend");
    EXPECT_EQ(f.text("lblStatus"), u("Envoi effectué."));
    // The message is Text2(0), the practitioner, the date and Text2(1), with a CR between lines
    // and 1A at the end, which tells the modem to send. The "à" of the date goes out as 7F, its
    // code in the GSM alphabet, "À" as C0, and "ô" as a plain "o", which the replace puts into the
    // expected bytes.
    EXPECT_EQ(modem.received().mid(probed),
              QByteArray("AT+CMGF=1\rAT+CMGS=\"0611111111\"\rRappel\rDocteur Xxxxxx YYYYYYYY\r"
                         "Le lundi 09 mars 2026 \x7F 18h:15\rMerci\r\xC0 bient\xF4t\x1a")
                  .replace("\xF4", "o"));
    EXPECT_TRUE(ui.messages().empty());

    // Two ways to fail with the same message: the modem answers ERROR to the first number, while
    // the second never gets as far as a send command, as the check after the loop shows.
    for (const char* refused : {"0699999999", "06 99"}) {
        SCOPED_TRACE(refused);
        ui.clear();
        const qsizetype before = modem.received().size();
        f.setText("Text3", refused);
        f.click("cmdSend");
        EXPECT_EQ(f.text("lblStatus"), u("Une erreur s'est produite lors de l'envoi du message..."));
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_TRUE(ui.messages()[0].text.startsWith(
            u("Une erreur s'est produite lors de l'envoi du message...")));
        // Without the closing 1A no text was completed, so nothing can have been sent to a refused
        // number.
        EXPECT_FALSE(modem.received().mid(before).contains('\x1a'));
    }
    EXPECT_FALSE(modem.received().contains("AT+CMGS=\"06 99\""));
}

TEST(MailSmsSettings, SendsATestMail) {
    RecordingUi ui;
    ReminderPractice p;
    // The server takes mail for any recipient but the one in this list, which gives one test both
    // a delivery and a refusal.
    SmtpTestServer server(CADRELLE_SMTP_FIXTURE, SmtpTestServer::Mode::Accept,
                          {"refuse@cabinet.test"});
    p.useSmtpServer(server.port());
    Form f(p);

    // Without "@" or without a server: a beep and the focus, nothing sent.
    f.setText("Text1(4)", "test.cabinet");
    f.setText("Combo1", "127.0.0.1");
    f.click("Btn_Mail");
    // The recorder is not cleared in this test, so the count of beeps runs on: 1 here, 2 after the
    // missing server.
    EXPECT_EQ(ui.count(RecordingUi::Kind::Beep), 1);
    EXPECT_EQ(f.form->window()->focusWidget(), f.form->Text1(4));
    f.setText("Text1(4)", "test@cabinet.test");
    f.setText("Combo1", "");
    f.click("Btn_Mail");
    EXPECT_EQ(ui.count(RecordingUi::Kind::Beep), 2);
    const QWidget* focused = f.form->window()->focusWidget();
    // An editable combo box has a line edit inside it, and either of the two may be reported as
    // holding the focus.
    EXPECT_TRUE(focused == f.form->Combo1 || focused == f.form->Combo1->lineEdit());
    EXPECT_TRUE(ui.messages().empty());

    f.setText("Combo1", "127.0.0.1");
    f.setText("Text1(0)", "rappels@cabinet.test");
    f.click("Btn_Mail");
    f.setText("Text1(4)", "refuse@cabinet.test");
    f.click("Btn_Mail");
    const auto boxes = ui.messages();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, u("L'envoi s'est correctement déroulé. Veuillez consulter votre "
                               "boite mail pour vérification."));
    EXPECT_EQ(boxes[0].style, ui::vbQuestion);
    EXPECT_EQ(boxes[0].title, "Test");
    EXPECT_EQ(boxes[1].text, u("L'envoi ne s'est pas correctement déroulé. Veuillez vérifier vos "
                               "paramètres."));
    EXPECT_EQ(boxes[1].style, ui::vbExclamation);
    // Two sends but one message on the server: the refused recipient leaves nothing behind.
    ASSERT_EQ(server.received().size(), 1);
    EXPECT_EQ(server.received()[0].envelopeTo, QStringList{"test@cabinet.test"});
    EXPECT_TRUE(server.received()[0].decodedBody().contains("Docteur Xxxxxx YYYYYYYY"));
    // The body is HTML, so the "à" that the preview shows arrives as an entity.
    EXPECT_TRUE(server.received()[0].decodedBody().contains(u("Le lundi 09 mars 2026 &agrave; 18h:15")));
}

TEST(MailSmsSettings, TheSmsCounterTurnsBoldDarkRedAbove150) {
    RecordingUi ui;
    ReminderPractice p;
    Form f(p);
    f.setText("Text2(1)", "");
    // The preview lines count towards the length. With the default name (23 characters) and date
    // (30) they take 53, which leaves 97 letters to reach exactly 150. The sum works out only
    // because line breaks are not counted.
    const int previews = f.text("lblPraticien(1)").size() + f.text("lblDate(1)").size();
    f.setText("Text2(0)", QString(150 - previews, QLatin1Char('a')));
    QLabel* counter = f.form->Label6;
    EXPECT_EQ(counter->text(), "150");
    EXPECT_FALSE(counter->font().bold());
    EXPECT_EQ(forms::foreColor(counter), text::vbRgb(0, 0, 0));
    // One more character gives 151, the first length that is marked; 150 itself still shows in
    // normal black.
    f.setText("Text2(1)", "b");
    EXPECT_EQ(counter->text(), "151");
    EXPECT_TRUE(counter->font().bold());
    EXPECT_EQ(forms::foreColor(counter), text::vbRgb(192, 0, 0));
    EXPECT_EQ(f.text("Label7"), u("La longueur du message ne doit pas dépasser 160 caractères !!!"));
}

TEST(MailSmsSettings, CancelAndClosingWaitForTheProbe) {
    RecordingUi ui;
    ReminderPractice p;
    reminders::GsmFlag() = false;
    // The delay slows the modem's answers, so that the form is still busy when the hook below
    // acts.
    FakeModem modem(QStringLiteral("delay 30\n") + QString::fromLatin1(kProbedModem));
    ASSERT_TRUE(modem.started()) << modem.error().toStdString();
    Form f(p);
    f.setText("cmbPorts", modem.portPath());
    bool tried = false;
    // The click on cmdConnect blocks until the probe ends, so the test acts from inside it, each
    // time the form lets events run while waiting. Calls from before the form is busy are passed
    // over.
    ui.onProcessEvents([&] {
        if (!f.form->isBusy() || tried)
            return;
        // Set before anything else, because the actions below may let events run again and so call
        // this hook a second time.
        tried = true;
        EXPECT_FALSE(f.form->Btn_Valider->isEnabled());
        EXPECT_FALSE(f.form->cmdConnect->isEnabled());
        // Calling the handlers directly bypasses the disabled buttons and shows that the handlers
        // refuse on their own while the form is busy.
        f.form->cmdConnect_Click(); // refused
        f.form->Btn_Mail_Click();   // refused
        EXPECT_FALSE(f.form->unload(forms::UnloadMode::FromControlMenu));
        // Cancel is remembered, not refused: the form stays loaded here and unloads when the probe
        // has ended.
        f.click("Btn_Annuler"); // deferred
        EXPECT_TRUE(f.form->isLoaded());
    });
    f.click("cmdConnect");
    EXPECT_TRUE(tried);
    EXPECT_FALSE(f.form->isLoaded()); // closed once the probe was over
    EXPECT_FALSE(f.form->MSComm1().MSComm1().PortOpen());
    // "ATI" and the longer commands do not contain AT followed by CR, so this counts the starts of
    // a probe: the second connect did not begin one.
    EXPECT_EQ(modem.received().count("AT\r"), 1);
    // The last command of the probe was still sent, so the request to close did not cut it short.
    EXPECT_TRUE(modem.received().endsWith("AT+CSCS=\"GSM\"\r"));
    reminders::GsmFlag() = false;
}

TEST(MailSmsSettings, ModalWithItsCount) {
    RecordingUi ui;
    ReminderPractice p;
    reminders::MailSmsConfigServices s;
    s.portExists = [](int) { return false; };
    frmMailSMSConfig form(s);
    // Stays at -1 if the timer never finds the form, which makes the comparison below fail.
    int counted = -1;
    // Once the form is up (its loading lets window messages run).
    QTimer poll;
    // showModal blocks in its own event loop, so the timer has to be running beforehand; it reads
    // the count and then closes the form from inside that loop.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget() != form.window())
            return;
        // Stopped before the click, so that a further tick cannot press Cancel again while the
        // form is closing.
        poll.stop();
        counted = forms::ModalFormsRunningCounter();
        forms::click(form.Btn_Annuler);
    });
    poll.start(10);
    form.showModal(nullptr);
    EXPECT_EQ(counted, 1);
    EXPECT_EQ(forms::ModalFormsRunningCounter(), 0);
    EXPECT_FALSE(form.isLoaded());
}
