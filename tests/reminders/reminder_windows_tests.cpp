// The reminder windows through their named controls, on real files: the
// batch of frmReminderSMS against the loopback SMTP server and the scripted
// modem, judged by what the window shows, what the peers received and the
// reminder state that a second process reads from Events.mdb; and the
// list, snooze and dismiss rules of both windows.
#include "ReminderPractice.h"

#include "FakeModem.h"
#include "SmtpTestServer.h"

#include "foundation/modCadrelle.h"
#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/model/RecurrencePattern.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/Lists.h"
#include "platform/ui/RecordingUi.h"
#include "reminders/frmReminders.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <ostream>

using namespace cadrelle;
using cadrelle::reminders::frmReminders;
using cadrelle::testing::FakeModem;
using cadrelle::testing::ReminderPractice;
using cadrelle::testing::SmtpTestServer;
using cadrelle::ui::RecordingUi;

// Has to stay in the global namespace: GoogleTest finds PrintTo by argument-dependent lookup,
// QString lives there, and that lookup does not see into an unnamed namespace. Moved below, it
// would no longer be found, and a failed comparison would not show the text in quotes.
void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// For the literals with accents, dashes or the euro sign: their UTF-8 bytes are decoded
// explicitly, so the comparison with the window's text is made on characters and not on bytes.
QString u(const char* s) {
    return QString::fromUtf8(s);
}

// Puts a time on Monday 9 March 2026, the day of nearly all the appointments here. The day
// matters: the expected SMS text spells it out as "lundi 09 mars 2026".
QDateTime at(int hour, int minute) {
    return QDateTime(QDate(2026, 3, 9), QTime(hour, minute));
}

// Dialogue of a working modem, one "command => replies" per line, with | between the replies.
// Sending is accepted for any number except 0644444444, whose own line answers with an error
// although the wildcard line above it matches too. The <text> line answers the message that
// follows the prompt.
const char* const kModem = R"(
AT => OK
AT+COPS? => +COPS: 0,0,"Orange F"|OK
AT+CSMP=17,167,0,16 => OK
AT+CSCS=? => +CSCS: ("IRA","GSM","UCS2")|OK
AT+CSCS="GSM" => OK
AT+CMGS=* => >
AT+CMGS="0644444444" => +CMS ERROR: 38
<text> => +CMGS: 12|OK
)";

// The window as the main window drives it: every notice of the calendar
// reaches its OnReminders.
struct Window {
    // Copying or moving a Window would break it, as the notice handler keeps its this pointer. The
    // services are taken by value and moved into the form, so a test must put its own pause or
    // openAppointment in them before it builds the window.
    Window(ReminderPractice& practice, bool mailAndSms, reminders::ReminderServices services)
        : form(mailAndSms, std::move(services)) {
        // The form is the context object of the connection, so Qt drops it when the form is
        // destroyed. A test can therefore close one Window and open another on the same practice
        // without notices reaching the dead one.
        QObject::connect(&practice.reminders, &calendar::CalendarReminders::remindersNotice,
                         &form, [this](int action, const calendar::CalendarReminderPtr& r) {
                             form.OnReminders(action, r);
                         });
        // Reminders found by a check() made before the window existed gave their notice to nobody.
        // This call without a reminder makes the form read the list as it now stands, before it is
        // shown.
        form.OnReminders(calendar::ReminderFired, nullptr);
        form.show(nullptr);
    }
    // Subjects in the order displayed. The index in this list is the row number that select()
    // takes, and row + 1 is the number that the batch shows in its status and results.
    QStringList rows() const {
        QStringList list;
        auto* tree = form.control<QTreeWidget>("ctrlReminders");
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            list << tree->topLevelItem(i)->text(0);
        return list;
    }
    QString text(const char* label) const { return form.control<QLabel>(label)->text(); }
    // One line for each reminder of the last batch, in the order of the batch; a skipped or
    // refused reminder has its line too.
    QStringList results() const {
        QStringList list;
        auto* results = form.control<QListWidget>("lstResults");
        for (int i = 0; i < results->count(); ++i)
            list << results->item(i)->text();
        return list;
    }
    void click(const char* name) { forms::click(form.control(name)); }
    // Makes the row current, as a click of the user would, which also fills in the descriptions
    // and proposes a snooze duration. A test that types its own duration has to do so after this
    // call, or it is overwritten.
    void select(int row) {
        auto* tree = form.control<QTreeWidget>("ctrlReminders");
        tree->setCurrentItem(tree->topLevelItem(row));
    }
    frmReminders form;
};

// The six appointments of the batch table, due since 09:00 to 09:25.
void addTheTable(ReminderPractice& p) {
    // The number is written with spaces and a dot and is still usable: the modem must be asked for
    // 0612345678. The last argument decides which practitioner is named in the message: 0 gives
    // Praticien1 here, and 8 gives Praticien2 in the rows below.
    p.add("Rendez-vous 1", at(10, 0), 60, ReminderPractice::body("06 12.34 56 78", "p1@example.test"), 0);
    // Mail fails and SMS succeeds: the server is set up to refuse this address, while the modem
    // takes the number.
    p.add("Rendez-vous 2", at(10, 5), 60, ReminderPractice::body("0622222222", "refuse@example.test"), 8);
    // Nine digits, and an address whose domain has no dot: neither is usable, so this row counts
    // as having nothing to send and not as an error.
    p.add("Rendez-vous 3", at(10, 10), 60, ReminderPractice::body("061234567", "p3@example"), 8);
    // The reverse of row 2: the mail goes out and the modem script answers this number with an
    // error.
    p.add("Rendez-vous 4", at(10, 15), 60, ReminderPractice::body("0644444444", "p4@example.test"), 8);
    // Hyphens, unlike the spaces and dot of row 1, make the number refused before the modem is
    // asked. That is an SMS error, where the short number of row 3 is not.
    p.add("Rendez-vous 5", at(10, 20), 60, ReminderPractice::body("06-12-34-56-78", "p5@example.test"), 8);
    // A body that is not a patient's sheet: the batch skips it, and whether it is then dismissed
    // depends on how the other rows went.
    p.add("Réunion", at(10, 25), 60, "sans fiche patient", 0);
    p.setConfig("Praticien1", "Nom", u("Dr Émile Noël"));
    p.setConfig("Praticien2", "Nom", "Dr Claire Roux");
    p.setConfig("SMS", "First", u("Votre rendez-vous (25€) au cabinet"));
    // Longer than the room left in one SMS, so that the cut at the end of the text can be checked.
    p.setConfig("SMS", "Last", QString(200, QLatin1Char('x')));
}

// The numbers that the modem was asked to send to, in order.
QStringList cmgsNumbers(const QByteArray& received) {
    // Reads the log of what the modem received. The opening AT+CMGS=" is 9 characters long, so the
    // number starts at at + 9 and runs to the next quote; the search then resumes one character
    // further on to find the following command.
    QStringList numbers;
    for (qsizetype at = received.indexOf("AT+CMGS=\""); at >= 0;
         at = received.indexOf("AT+CMGS=\"", at + 1)) {
        const qsizetype end = received.indexOf('"', at + 9);
        numbers << QString::fromLatin1(received.mid(at + 9, end - at - 9));
    }
    return numbers;
}

// Addresses in the order the mails arrived. A recipient that the server refused does not appear,
// as no mail was received for it, so a patient mailed twice shows up as a repeated address.
QStringList recipients(const SmtpTestServer& server) {
    QStringList list;
    for (const auto& mail : server.received())
        list << mail.envelopeTo;
    return list;
}

} // namespace

// One batch over the six rows, each with a different outcome, checked in four places that must
// agree: the window, the two peers and the stored reminder state.
TEST(ReminderBatch, SendsTheTableAndDismissesOnlyWhatWasHandled) {
    RecordingUi ui;
    SmtpTestServer server(CADRELLE_SMTP_FIXTURE, SmtpTestServer::Mode::Accept,
                          {"refuse@example.test"});
    // The script gets an extra first line that turns the echo on, so the sender must cope with its
    // own commands coming back before the replies.
    FakeModem modem(QStringLiteral("echo on\n") + QString::fromLatin1(kModem));
    ASSERT_TRUE(modem.started()) << modem.error().toStdString();
    ReminderPractice p;
    addTheTable(p);
    p.useSmtpServer(server.port());
    p.setCom(modem.portPath());
    // Finds what is due at the practice's clock, which starts at 09:50. The rows fell due between
    // 09:00 and 09:25, so the six of them are listed once the window opens.
    ASSERT_TRUE(p.reminders.check());

    // A reminder falls due during the batch: added by another workstation,
    // found by the calendar's periodic check.
    reminders::ReminderServices services = p.services();
    // The third pause falls in the middle of the batch. "Nouveau" starts at 10:30 with a lead of
    // 60 minutes, so it is due since 09:30 and the check finds it at once. The batch must leave it
    // alone, as the user did not see it when confirming.
    int pauses = 0;
    services.pause = [&](double seconds) {
        if (++pauses == 3) {
            p.peerAdd("Nouveau", at(10, 30), 60);
            EXPECT_TRUE(p.reminders.check());
        }
        ui.wait(seconds);
    };
    Window w(p, true, services);
    EXPECT_EQ(w.rows(), QStringList({"Rendez-vous 1", "Rendez-vous 2", "Rendez-vous 3",
                                     "Rendez-vous 4", "Rendez-vous 5", u("Réunion")}));
    EXPECT_EQ(w.form.window()->windowTitle(), "6 Rappels");

    // The answer is queued before the click because the click runs the whole batch, question
    // included, and returns when it is over.
    ui.answerMessages({ui::vbYes});
    w.click("Btn_Ok");

    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, u("Êtes-vous sur de vouloir envoyer tous les rappels ? "));
    EXPECT_EQ(ui.messages()[0].title, u("Envoi..."));
    EXPECT_EQ(ui.messages()[0].style, ui::vbQuestion | ui::vbYesNo);
    // The numbers are the positions in the list, from 1. Row 3 is in neither group, as having
    // nothing to send is no error, and row 5 failed by its number and not by the modem.
    EXPECT_EQ(w.text("lblStatus"), u("Erreur Mail RdV :2; / Erreur SMS RdV :4;5;"));
    EXPECT_EQ(w.results(),
              QStringList({u("1. Rendez-vous 1 — Mail : envoyé — SMS : envoyé"),
                           u("2. Rendez-vous 2 — Mail : erreur (Le serveur SMTP a refusé le "
                             "destinataire (code 550).) — SMS : envoyé"),
                           u("3. Rendez-vous 3 — Mail : rien à envoyer — SMS : rien à envoyer"),
                           u("4. Rendez-vous 4 — Mail : envoyé — SMS : erreur (erreur du modem)"),
                           u("5. Rendez-vous 5 — Mail : envoyé — SMS : erreur (numéro refusé)"),
                           u("6. Réunion — rien à envoyer (pas de fiche patient)")}));

    // What the peers received.
    EXPECT_EQ(recipients(server),
              QStringList({"p1@example.test", "p4@example.test", "p5@example.test"}));
    // The mail body is HTML, so the accents of the practitioner's name arrive as entities. The
    // second mail received is that of row 4, as row 2 was refused; its practitioner is the second
    // one.
    EXPECT_TRUE(server.received().value(0).decodedBody().contains("Dr &Eacute;mile No&euml;l"));
    EXPECT_TRUE(server.received().value(1).decodedBody().contains("Dr Claire Roux"));
    const QByteArray sent = modem.received();
    // Three commands for five patients: row 3 has no usable number and row 5 is turned down before
    // anything is written to the port.
    EXPECT_EQ(cmgsNumbers(sent), QStringList({"0612345678", "0622222222", "0644444444"}));
    // The expected SMS: the configured opening, the practitioner and the date, each ended by a
    // carriage return. The euro sign has become "Euro" and the accents of the name are gone, so
    // that the text fits the modem's GSM character set.
    QByteArray first = "Votre rendez-vous (25Euro) au cabinet\rDr Emile Noel\r"
                       "Le lundi 09 mars 2026 \x7F 10H00 \r";
    // The closing text fills the message up to 159 characters. The three lines above take 38 + 14
    // + 31 = 83 of them, so 76 of the 200 configured x remain and the rest is cut.
    first += QByteArray(159 - first.size(), 'x');
    const QByteArray command = "AT+CMGS=\"0612345678\"\r";
    // The text follows the carriage return of its command and ends at Ctrl-Z (0x1A), which tells a
    // modem in text mode to send. Cutting between the two leaves out the other commands and
    // messages of the log.
    const qsizetype text = sent.indexOf(command) + command.size();
    EXPECT_EQ(sent.mid(text, sent.indexOf('\x1a', text) - text), first);

    // Dismissed: every reminder that reached its patient, by mail or by SMS
    // (1, 2, 4, 5: a second batch would send the same again), and 3 with
    // nothing to send; still due: the appointment without patient (the
    // batch had errors) and the reminder that fell due during the batch,
    // also for another workstation.
    const QStringList due = {u("Réunion"), "Nouveau"};
    // The same list is asked of the window and then of a second process: the first shows that the
    // display was refreshed, the second that the dismissals were really written to the file.
    EXPECT_EQ(w.rows(), due);
    EXPECT_EQ(p.peerDue(p.now), due);
    EXPECT_EQ(w.form.window()->windowTitle(), "2 Rappels");
    // The batch disables its buttons while it runs; they must be usable again afterwards, also
    // when it ended with errors.
    EXPECT_TRUE(w.form.control("Btn_Ok")->isEnabled());
    EXPECT_TRUE(w.form.control("btnCancel")->isEnabled());
    // The port is given back at the end of the batch, or another program could not use the modem
    // while this one stays open.
    EXPECT_FALSE(p.modem.MSComm1().PortOpen());
}

TEST(ReminderBatch, NoFalseSmsSuccessWithASilentModemOrNoModem) {
    // With SMS reminders on; a reminder whose mail went out is not held back
    // by its failed SMS.
    const struct {
        const char* name;
        bool silentModem; // else "COM" "0"
        const char* status;
        // Row 2 stays due because neither its mail nor its SMS reached the patient, and the
        // meeting because the batch had errors. Rows 1, 4 and 5 are done by their mail, and row 3
        // had nothing to send.
        QStringList due;
    } cases[] = {
        {"silent modem",
         true,
         "Erreur Mail RdV :2; / Erreur SMS RdV :1;2;4;5; (modem indisponible)",
         {"Rendez-vous 2", u("Réunion")}},
        {"no modem",
         false,
         "Erreur Mail RdV :2; / SMS non envoyés : port COM non configuré",
         {"Rendez-vous 2", u("Réunion")}},
    };
    // The setting belongs to the whole program and not to one practice, so its value is kept here
    // and put back after the loop for the tests that follow.
    const bool smsBefore = foundation::program().SmsEnabled;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        foundation::program().SmsEnabled = true;
        RecordingUi ui;
        SmtpTestServer server(CADRELLE_SMTP_FIXTURE, SmtpTestServer::Mode::Accept,
                              {"refuse@example.test"});
        FakeModem modem(QStringLiteral("echo on\nAT* => SILENT\n"));
        ASSERT_TRUE(modem.started()) << modem.error().toStdString();
        ReminderPractice p;
        addTheTable(p);
        p.useSmtpServer(server.port());
        // A port of "0" stands for no modem configured. The batch must then not touch a port at
        // all, although a listening fake modem exists.
        p.setCom(c.silentModem ? modem.portPath() : QStringLiteral("0"));
        // A modem that does not answer is noticed by waiting in vain. The shorter unit keeps these
        // waits brief.
        p.modem.setTimeOutUnitMs(150);
        ASSERT_TRUE(p.reminders.check());
        Window w(p, true, p.services());
        ui.answerMessages({ui::vbYes});
        w.click("Btn_Ok");

        EXPECT_EQ(w.text("lblStatus"), u(c.status));
        EXPECT_FALSE(w.text("lblStatus").contains("Envois SMS OK"));
        EXPECT_EQ(recipients(server),
                  QStringList({"p1@example.test", "p4@example.test", "p5@example.test"}));
        EXPECT_EQ(p.peerDue(p.now), c.due);
        // No number may be dialled in either case: a modem that did not answer the first commands
        // is not asked to send.
        EXPECT_FALSE(modem.received().contains("AT+CMGS"));
        const auto boxes = ui.messages();
        ASSERT_EQ(boxes.size(), c.silentModem ? 2u : 1u); // the question, then no modem found
        if (c.silentModem)
            EXPECT_EQ(boxes[1].text, u("Pas de Mobile GSM trouvé"));
        else
            EXPECT_TRUE(modem.received().isEmpty());
        // Row 1 has a valid mail and number, so its line shows the modem's failure by itself. The
        // wording differs: a silent modem is an error of this SMS, an unconfigured port means it
        // was not sent.
        EXPECT_EQ(w.results().value(0),
                  c.silentModem ? u("1. Rendez-vous 1 — Mail : envoyé — SMS : erreur (modem "
                                    "indisponible)")
                                : u("1. Rendez-vous 1 — Mail : envoyé — SMS : non envoyé (port "
                                    "COM non configuré)"));
    }
    foundation::program().SmsEnabled = smsBefore;
}

// A serial port with no modem answering behind it. With SMS sending off no
// reminder gets an SMS error; with it on only the SMS is said failed. Either
// way the mail that went out is recorded: the next "Envoyer" does not mail
// the patient again.
TEST(ReminderBatch, AMailThatWentOutIsNotSentAgainWhenTheModemIsMissing) {
    const struct {
        const char* name;
        bool smsOn;
        const char* status;
        const char* result;
    } cases[] = {
        {"SMS off", false, "Envois Mails OK / SMS non envoyés : modem indisponible",
         "1. Rendez-vous 1 — Mail : envoyé — SMS : non envoyé (modem indisponible)"},
        {"SMS on", true, "Envois Mails OK / Erreur SMS RdV :1; (modem indisponible)",
         "1. Rendez-vous 1 — Mail : envoyé — SMS : erreur (modem indisponible)"},
    };
    const bool smsBefore = foundation::program().SmsEnabled;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingUi ui;
        SmtpTestServer server(CADRELLE_SMTP_FIXTURE, SmtpTestServer::Mode::Accept);
        FakeModem modem(QStringLiteral("echo on\nAT* => SILENT\n"));
        ASSERT_TRUE(modem.started()) << modem.error().toStdString();
        ReminderPractice p;
        foundation::program().SmsEnabled = c.smsOn;
        p.add("Rendez-vous 1", at(10, 0), 60,
              ReminderPractice::body("0612345678", "p1@example.test"));
        p.useSmtpServer(server.port());
        p.setCom(modem.portPath());
        p.modem.setTimeOutUnitMs(150);
        ASSERT_TRUE(p.reminders.check());
        Window w(p, true, p.services());
        ui.answerMessages({ui::vbYes});
        w.click("Btn_Ok");
        EXPECT_EQ(w.text("lblStatus"), u(c.status));
        EXPECT_EQ(w.results(), QStringList{u(c.result)});
        // One mail from the first batch. This count is taken again after the second one, where it
        // must not have moved.
        EXPECT_EQ(server.received().size(), 1u);

        // The next batch, as the user clicks "Envoyer" again.
        ASSERT_TRUE(p.reminders.check());
        // This answer would let a second batch go ahead if it asked. With an empty list the batch
        // ends before the question, so a patient mailed twice would not go unnoticed for want of a
        // yes.
        ui.answerMessages({ui::vbYes});
        w.click("Btn_Ok");
        EXPECT_EQ(server.received().size(), 1u) << "the patient is mailed once";
        EXPECT_EQ(w.text("lblStatus"), u("Pas de rappel à effectuer ! "));
        EXPECT_TRUE(p.peerDue(p.now).isEmpty());
        EXPECT_FALSE(modem.received().contains("AT+CMGS"));
    }
    foundation::program().SmsEnabled = smsBefore;
}

// A series is stored as one event with a rule, so dismissing one occurrence must not carry the
// others with it. Here the mail of the 8th goes out and that of the 9th is refused.
TEST(ReminderBatch, OfTwoOccurrencesOfASeriesOnlyTheOneThatWentOutIsDismissed) {
    RecordingUi ui;
    SmtpTestServer server(CADRELLE_SMTP_FIXTURE, SmtpTestServer::Mode::Accept,
                          {"refuse@example.test"});
    ReminderPractice p;
    p.useSmtpServer(server.port());
    p.setCom("0");
    // Daily from the 8th at 10:00, reminded a day before.
    auto series = p.provider.createEvent();
    series->Subject = u("Kiné");
    // No phone number, so the SMS side has nothing to send and the outcome depends on the mail
    // alone.
    series->Body = ReminderPractice::body("", "p@example.test");
    series->StartDateTime = QDateTime(QDate(2026, 3, 8), QTime(10, 0));
    series->EndDateTime = series->StartDateTime.addSecs(1800);
    series->IsReminder = true;
    // With a lead of 1440 minutes the occurrence of the 8th fell due on the 7th at 10:00 and that
    // of the 9th on the 8th at 10:00. The one of the 10th falls due today at 10:00, ten minutes
    // after the practice's clock, so two are due.
    series->ReminderMinutesBeforeStart = 1440;
    series->createRecurrence()->Options.type = calendar::RecurrenceDaily;
    ASSERT_TRUE(p.provider.addEvent(series));
    // The occurrence of the 9th has its own body, whose address is refused.
    ASSERT_TRUE(p.provider.populate(at(0, 0), at(23, 59)));
    ASSERT_EQ(p.provider.events().size(), 1);
    // Reading the 9th alone gives that occurrence and not the series. Changing it stores a body
    // for this one day, while the 8th keeps the address of the series.
    auto ninth = p.provider.events().first();
    ninth->Body = ReminderPractice::body("", "refuse@example.test");
    ASSERT_TRUE(p.provider.changeEvent(ninth));
    ASSERT_TRUE(p.reminders.check());
    ASSERT_EQ(p.reminders.count(), 2) << "the 8th and the 9th";

    Window w(p, true, p.services());
    ui.answerMessages({ui::vbYes});
    w.click("Btn_Ok");
    EXPECT_EQ(w.text("lblStatus"),
              u("Erreur Mail RdV :2; / SMS non envoyés : port COM non configuré"));
    EXPECT_EQ(recipients(server), QStringList{"p@example.test"});
    // Reads the state again from the store before counting, so that a dismissal known only to the
    // list in memory would not pass.
    ASSERT_TRUE(p.reminders.check());
    ASSERT_EQ(p.reminders.count(), 1);
    // What remains must be the 9th, which was refused. The subject alone could not tell, as both
    // occurrences share it.
    EXPECT_EQ(p.reminders.item(0)->event()->StartDateTime, at(10, 0));
    EXPECT_EQ(p.peerDue(p.now), QStringList{u("Kiné")});
}

// The pause between sendings lets the user act while the batch is under way. This presses
// everything within reach from inside such a pause.
TEST(ReminderBatch, OneBatchAtATime) {
    RecordingUi ui;
    SmtpTestServer server(CADRELLE_SMTP_FIXTURE, SmtpTestServer::Mode::Accept);
    FakeModem modem(QStringLiteral("echo on\n") + QString::fromLatin1(kModem));
    ASSERT_TRUE(modem.started()) << modem.error().toStdString();
    ReminderPractice p;
    p.useSmtpServer(server.port());
    p.setCom(modem.portPath());
    p.add("A", at(10, 0), 60, ReminderPractice::body("0611111111", "a@example.test"));
    p.add("B", at(10, 5), 60, ReminderPractice::body("0622222222", "b@example.test"));
    ASSERT_TRUE(p.reminders.check());

    reminders::ReminderServices services = p.services();
    // The pause is handed over with the services before the window exists, so it goes through a
    // pointer that is set just after the construction and before the click that starts the batch.
    Window* window = nullptr;
    bool idleRan = false;
    services.pause = [&](double seconds) {
        frmReminders& f = window->form;
        // True at each pause of the batch, since idleRan changes only when the batch is over. The
        // checks below are therefore repeated at every pause.
        if (f.isSending() && !idleRan) {
            // What the user can still reach while the batch runs.
            EXPECT_FALSE(f.control("Btn_Ok")->isEnabled());
            for (const char* name : {"btnCancel", "btnSnooze", "btnDismissAll", "btnOpenItem"})
                EXPECT_FALSE(f.control(name)->isEnabled()) << name;
            // The handlers are called directly, past the disabled buttons: each must refuse by
            // itself, as a call can come from elsewhere than a click.
            f.Btn_Ok_Click();     // a second batch: refused
            f.btnCancel_Click();  // "Retour": refused
            f.btnDismissAll_Click();
            EXPECT_FALSE(f.unload()); // closing: refused until the end
            f.OnReminders(calendar::ReminderFired, nullptr); // ignored
            // Registering during the batch must only put the action off. Run at once, it could
            // close the window under the loop that is still sending.
            f.whenIdle([&] { idleRan = true; }); // e.g. the main window's close
            EXPECT_FALSE(idleRan);
        }
        ui.wait(seconds);
    };
    Window w(p, true, services);
    window = &w;
    ui.answerMessages({ui::vbYes});
    w.click("Btn_Ok");

    // The action put off has run by the time the click returns, so nobody has to wait for a later
    // event.
    EXPECT_TRUE(idleRan);
    EXPECT_EQ(ui.messages().size(), 1u); // one question: one batch
    EXPECT_EQ(recipients(server), QStringList({"a@example.test", "b@example.test"}));
    EXPECT_EQ(cmgsNumbers(modem.received()), QStringList({"0611111111", "0622222222"}));
    EXPECT_EQ(w.text("lblStatus"), u("Envois Mails OK / Envois SMS OK"));
    // The refused "Retour" and closing were dropped and not kept for later: the window is still
    // there after the batch.
    EXPECT_TRUE(w.form.isLoaded());
    EXPECT_TRUE(w.rows().isEmpty());
    w.click("btnCancel"); // and now "Retour" closes it
    EXPECT_FALSE(w.form.isLoaded());
}

TEST(ReminderBatch, EmptyListAndNoConfirmationSendNothing) {
    RecordingUi ui;
    ReminderPractice p;
    Window w(p, true, p.services());
    // Pressed with an empty list: the status says so, and no question is asked about sending
    // nothing.
    w.click("Btn_Ok");
    EXPECT_EQ(w.text("lblStatus"), u("Pas de rappel à effectuer ! "));
    EXPECT_TRUE(ui.messages().empty());

    p.add("A", at(10, 0), 60, ReminderPractice::body("0611111111", "a@example.test"));
    // The window is already open here, so it learns of A by the notice of this check and not from
    // its constructor.
    ASSERT_TRUE(p.reminders.check());
    ui.answerMessages({ui::vbNo});
    w.click("Btn_Ok");
    // The message left by the first press must be gone, or it would claim that there is nothing to
    // send while A is listed.
    EXPECT_EQ(w.text("lblStatus"), "");
    EXPECT_EQ(p.peerDue(p.now), QStringList{"A"});
}

TEST(ReminderWindows, ListTextsAndSelection) {
    RecordingUi ui;
    ReminderPractice p;
    for (const bool mailAndSms : {false, true}) {
        SCOPED_TRACE(mailAndSms ? "frmReminderSMS" : "frmReminders");
        Window w(p, mailAndSms, p.services());
        EXPECT_EQ(w.form.formName(), mailAndSms ? "frmReminderSMS" : "frmReminders");
        // No reminder has been added yet: the title counts zero and uses the singular. Both
        // windows share these texts and differ below in the dismiss button and the snooze label.
        EXPECT_EQ(w.form.window()->windowTitle(), "0 Rappel");
        EXPECT_EQ(w.text("txtDescription2"), u("Pas de Rappel à afficher."));
        // isVisibleTo asks whether the button would show inside its window, so a hidden button is
        // told apart from one whose window is not on screen.
        EXPECT_EQ(w.form.control("btnDismiss")->isVisibleTo(w.form.window()), !mailAndSms);
        EXPECT_EQ(w.text("lblSnooze"), mailAndSms ? u("Cliquer sur Snooze pour être rapellé à "
                                                      "nouveau dans :")
                                                  : u("Cliquer sur Snooze pour être rapellé à "
                                                      "nouveau"));
        auto* snooze = w.form.control<QComboBox>("cmbSnooze");
        ASSERT_EQ(forms::listCount(snooze), 15);
        EXPECT_EQ(snooze->itemText(0), "5 minutes");
        EXPECT_EQ(snooze->itemText(14), "2 semaines");
        w.form.unload();
    }
    // Added out of order on purpose. They fell due at 09:50 (11:50 less 120 minutes), 09:43 (09:47
    // less 4) and 08:50 (09:50 less 60), so the list must show them in the reverse order.
    p.add("Dans deux heures", at(11, 50), 120, "");
    p.add("En retard", at(9, 47), 4, "");
    p.add("Maintenant", at(9, 50), 60, "");
    ASSERT_TRUE(p.reminders.check());
    Window w(p, false, p.services());
    auto* tree = w.form.control<QTreeWidget>("ctrlReminders");
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    EXPECT_EQ(tree->headerItem()->text(0), "Sujet");
    EXPECT_EQ(tree->headerItem()->text(1), "RDV dans : ");
    // The second column counts from the clock, 09:50, to the start of the appointment and not to
    // its reminder: 09:50 gives 0 minutes late, 09:47 gives 3 minutes late and 11:50 gives 2
    // hours.
    QStringList due;
    for (int i = 0; i < 3; ++i)
        due << tree->topLevelItem(i)->text(0) + ": " + tree->topLevelItem(i)->text(1);
    // In the order they fell due.
    EXPECT_EQ(due, QStringList({"Maintenant: 0 minute de retard", "En retard: 3 minutes de retard",
                                "Dans deux heures: 2 heures"}));
    EXPECT_EQ(w.form.window()->windowTitle(), "3 Rappels");
    EXPECT_EQ(w.text("txtDescription2"), u("Pas de Rappel sélectionné"));
    // With no row selected there is nothing to snooze in this window, so the button waits for a
    // selection.
    EXPECT_FALSE(w.form.control("btnSnooze")->isEnabled());

    // Selecting proposes the reminder's own lead as the snooze duration: 120 minutes becomes "2
    // heures". A lead of 4 minutes, tried below, is not in the list and gives its first entry.
    w.select(2);
    EXPECT_EQ(w.text("txtDescription1"), "Dans deux heures");
    EXPECT_EQ(w.text("txtDescription2"), u("RDV à :  09/03/2026 11:50:00"));
    EXPECT_EQ(forms::comboText(w.form.control<QComboBox>("cmbSnooze")), "2 heures");
    EXPECT_TRUE(w.form.control("btnSnooze")->isEnabled());
    w.select(1);
    EXPECT_EQ(forms::comboText(w.form.control<QComboBox>("cmbSnooze")), "5 minutes"); // lead 4
}

TEST(ReminderWindows, SnoozeAndDismissRulesOfBothWindows) {
    RecordingUi ui;
    ReminderPractice p;
    p.add("A", at(10, 0), 60, "");
    p.add("B", at(10, 5), 60, "");
    p.add("C", at(10, 10), 60, "");
    ASSERT_TRUE(p.reminders.check());

    {
        // Plain window: the selected one, by the typed duration; it stays.
        Window w(p, false, p.services());
        w.select(1);
        // Typed by hand: "10 min" is not an entry of the list, whose texts are written in full,
        // and must still be understood as ten minutes. It comes after the selection, which sets
        // the box.
        forms::setComboText(w.form.control<QComboBox>("cmbSnooze"), "10 min");
        w.click("btnSnooze");
        EXPECT_EQ(w.rows(), QStringList({"A", "C"}));
        EXPECT_TRUE(w.form.isVisible());
        w.select(0);
        w.click("btnDismiss");
        EXPECT_EQ(w.rows(), QStringList{"C"});
        EXPECT_TRUE(ui.messages().empty());
        // B was put off at 09:50 for ten minutes, so 10:00 is the first moment it is due again. It
        // returns to its place before C, although it came back later.
        p.now = at(10, 0); // B's snooze is over
        ASSERT_TRUE(p.reminders.check());
        EXPECT_EQ(w.rows(), QStringList({"B", "C"}));
        w.select(0);
        w.click("btnDismissAll"); // no question
        EXPECT_TRUE(ui.messages().empty());
        EXPECT_TRUE(w.rows().isEmpty());
        EXPECT_TRUE(p.peerDue(p.now).isEmpty());
    }
    // Due since 09:00, and E since 09:05, as the clock now stands at 10:00. Both are in the list
    // of the second window from the start.
    p.add("D", at(11, 0), 120, "");
    p.add("E", at(11, 5), 120, "");
    ASSERT_TRUE(p.reminders.check());
    {
        // Mail and SMS window: every reminder, after a question; it closes.
        Window w(p, true, p.services());
        w.select(0);
        forms::setComboText(w.form.control<QComboBox>("cmbSnooze"), "1 heure");
        ui.answerMessages({ui::vbNo});
        w.click("btnSnooze");
        // A "no" leaves both reminders as they were and the window open; the question quoted the
        // duration from the box, which is what the user has to agree to.
        EXPECT_EQ(w.rows(), QStringList({"D", "E"}));
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_EQ(ui.messages()[0].text,
                  u("Êtes-vous sur de vouloir repousser tous les rappels de 1 heure? "));
        EXPECT_EQ(ui.messages()[0].title, "Snooze...");
        ui.answerMessages({ui::vbYes});
        w.click("btnSnooze");
        EXPECT_FALSE(w.form.isLoaded());
        EXPECT_EQ(p.reminders.count(), 0);
        // One hour after the snooze at 10:00, so both are due again to the minute. The other
        // process reads it from the file, which shows that the duration was stored for each of
        // them.
        p.now = at(11, 0);
        EXPECT_EQ(p.peerDue(p.now), QStringList({"D", "E"}));
        ASSERT_TRUE(p.reminders.check());

        w.form.OnReminders(calendar::ReminderFired, nullptr); // created again
        w.form.show(nullptr);
        w.select(0);
        // Empties the record, so that the count of one below is the question about dismissing and
        // not those about the snooze.
        ui.clear();
        ui.answerMessages({ui::vbNo});
        w.click("btnDismissAll");
        EXPECT_EQ(w.rows(), QStringList({"D", "E"}));
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_EQ(ui.messages()[0].text,
                  u("Êtes-vous sur de vouloir rejeter tous les rappels affichés ? "));
        EXPECT_EQ(ui.messages()[0].title, "rejeter les rappels");
        ui.answerMessages({ui::vbYes});
        w.click("btnDismissAll");
        EXPECT_TRUE(w.rows().isEmpty());
        EXPECT_TRUE(p.peerDue(p.now).isEmpty());
    }
}

TEST(ReminderWindows, OpenGivesTheSelectedAppointmentToTheWindowsOwnDialog) {
    RecordingUi ui;
    ReminderPractice p;
    p.add("A", at(10, 0), 60, "");
    p.add("B", at(10, 5), 60, "");
    ASSERT_TRUE(p.reminders.check());
    reminders::ReminderServices services = p.services();
    QStringList opened;
    QWidget* owner = nullptr;
    // Takes the place of the appointment dialog: it records which event it was given and which
    // window is to own the dialog.
    services.openAppointment = [&](calendar::CalendarEventPtr& event, QWidget* by) {
        opened << event->Subject;
        owner = by;
    };
    Window w(p, false, services);
    w.click("btnOpenItem"); // nothing selected: nothing
    w.select(1);
    {
        // The calendar's list changes without a notice (A went, as when
        // another workstation dismissed it): the row still opens its own
        // appointment, and dismisses its own reminder.
        const QSignalBlocker quiet(&p.reminders);
        ASSERT_TRUE(p.reminders.item(0)->dismiss());
    }
    // The list is out of date on purpose. Row 1 no longer matches an index of the calendar, so a
    // button that looked up the reminder by row number would miss B.
    ASSERT_EQ(w.rows(), QStringList({"A", "B"}));
    w.click("btnOpenItem");
    EXPECT_EQ(opened, QStringList{"B"});
    EXPECT_EQ(owner, w.form.window());
    w.click("btnDismiss");
    // The notice of this second dismissal gets through and the list is read again, which also
    // removes the A that was gone already.
    EXPECT_TRUE(w.rows().isEmpty());
    EXPECT_TRUE(p.peerDue(p.now).isEmpty());
}

// The two channels are judged apart: a sheet too short for the mail must not stop the SMS, whose
// number it does hold.
TEST(ReminderBatch, ABodyWithTooFewFieldsIsAMailErrorAndItsSmsStillGoesOut) {
    RecordingUi ui;
    FakeModem modem(QStringLiteral("echo on\n") + QString::fromLatin1(kModem));
    ASSERT_TRUE(modem.started()) << modem.error().toStdString();
    ReminderPractice p;
    p.setCom(modem.portPath());
    // The fields are separated by §. The number is the fifth, and the sheet ends before an address
    // can be read. No mail server is set for this practice, as the error is found without one.
    p.add("Ancien", at(10, 0), 60, u("DUPONT§Jean§§§0611111111§rue§"));
    ASSERT_TRUE(p.reminders.check());
    Window w(p, true, p.services());
    ui.answerMessages({ui::vbYes});
    w.click("Btn_Ok");
    EXPECT_EQ(w.text("lblStatus"), u("Erreur Mail RdV :1; / Envois SMS OK"));
    EXPECT_EQ(w.results(), QStringList{u("1. Ancien — Mail : erreur (fiche du rendez-vous "
                                         "incomplète) — SMS : envoyé")});
    EXPECT_EQ(cmgsNumbers(modem.received()), QStringList{"0611111111"});
    // The SMS reached the patient: the next batch does not send it again.
    EXPECT_TRUE(p.peerDue(p.now).isEmpty());
}

// The meeting is skipped in both cases and the patient's mail decides: sent, both reminders go;
// refused, both stay. Keeping the meeting listed leaves the user a reason to look at the window
// again.
TEST(ReminderBatch, ASkippedReminderIsDismissedOnlyWhenTheBatchHadNoError) {
    const struct {
        const char* name;
        const char* address;
        QStringList due;
    } cases[] = {
        {"no error", "p@example.test", {}},
        {"a mail error", "refuse@example.test", {"Patient", u("Réunion")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingUi ui;
        SmtpTestServer server(CADRELLE_SMTP_FIXTURE, SmtpTestServer::Mode::Accept,
                              {"refuse@example.test"});
        ReminderPractice p;
        p.useSmtpServer(server.port());
        p.setCom("0");
        // Without a phone number the SMS has nothing to send, so the unconfigured port is no error
        // and the first case really has none.
        p.add("Patient", at(10, 0), 60, ReminderPractice::body("", u(c.address)));
        p.add(u("Réunion"), at(10, 5), 60, "sans fiche patient");
        ASSERT_TRUE(p.reminders.check());
        Window w(p, true, p.services());
        ui.answerMessages({ui::vbYes});
        w.click("Btn_Ok");
        // Compared with the window and with the second process, as a row removed from the display
        // alone would come back at the next check.
        EXPECT_EQ(w.rows(), c.due);
        EXPECT_EQ(p.peerDue(p.now), c.due);
    }
}

TEST(ReminderWindows, SeveralRemindersAreOneWriteAndARefusalLeavesThemAllDue) {
    const struct {
        const char* name;
        bool mailAndSms;
        const char* button;
        // 0 means that the window asks nothing; the same value later decides how many messages a
        // successful run shows.
        int answer; // to the window's question, if it asks
        const char* refusal;
        // The batch dismisses each reminder as soon as it went: the refusal
        // of one leaves that one alone due.
        bool eachAtOnce = false;
    } cases[] = {
        {"dismiss all", false, "btnDismissAll", 0, "Aucun des rappels n'a pu être rejeté : "},
        {"dismiss all, mail and SMS", true, "btnDismissAll", ui::vbYes,
         "Aucun des rappels n'a pu être rejeté : "},
        {"snooze all", true, "btnSnooze", ui::vbYes, "Aucun des rappels n'a pu être repoussé : "},
        {"the batch's dismissals", true, "Btn_Ok", ui::vbYes,
         "Aucun des rappels n'a pu être rejeté : ", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingUi ui;
        ReminderPractice p;
        // Nothing to send to these patients: the batch has no error.
        p.add("A", at(10, 0), 60, ReminderPractice::body("", ""));
        // The refused reminder is the middle one: A comes before the failure and C after it.
        // Either would show a write that was kept in part, or a batch that stopped at the first
        // refusal.
        const int b = p.add("B", at(10, 5), 60, ReminderPractice::body("", ""))->EventID;
        p.add("C", at(10, 10), 60, ReminderPractice::body("", ""));
        ASSERT_TRUE(p.reminders.check());
        const QStringList all = {"A", "B", "C"};
        int notices = 0;
        QObject::connect(&p.reminders, &calendar::CalendarReminders::remindersNotice,
                         [&notices] { ++notices; });
        // Selecting comes first, as it fills in the duration that the snooze needs. The messages
        // and notices are reset just before the click, so that what is counted comes from the
        // button alone.
        const auto press = [&](Window& w) {
            w.select(0);
            ui.clear();
            if (c.answer)
                ui.answerMessages({c.answer});
            notices = 0;
            w.click(c.button);
        };

        p.refuseReminderState(b);
        {
            Window w(p, c.mailAndSms, p.services());
            press(w);
            const QStringList left = c.eachAtOnce ? QStringList{"B"} : all;
            // A notice follows a change that was stored. A refused common write changes nothing
            // and gives none; the batch stores A and C one by one and gives two.
            EXPECT_EQ(notices, c.eachAtOnce ? 2 : 0);
            EXPECT_EQ(w.rows(), left);
            EXPECT_TRUE(w.form.isLoaded()) << "still showing what is due";
            EXPECT_EQ(p.peerDue(p.now), left);
            ASSERT_FALSE(ui.messages().empty());
            // The last message, because the question comes before it in the windows that ask one.
            const auto box = ui.messages().back();
            EXPECT_TRUE(box.text.startsWith(u(c.refusal))) << box.text.toStdString();
            EXPECT_TRUE(box.text.contains(u("écriture refusée"))) << box.text.toStdString();
            EXPECT_EQ(box.style, ui::vbExclamation);
            EXPECT_EQ(box.title, "Rappels");
        }
        // The same button again, with writing allowed. Three reminders are left, or B alone after
        // the batch, and each case must end with a single notice: several reminders are stored
        // together and not one after the other.
        p.acceptReminderState();
        Window w(p, c.mailAndSms, p.services());
        press(w);
        EXPECT_EQ(notices, 1) << "one refresh of the list";
        EXPECT_TRUE(p.reminders.all().isEmpty());
        EXPECT_TRUE(p.peerDue(p.now).isEmpty());
        // The question, where there is one, and nothing more: an exclamation left over from a
        // failed write would raise the count.
        EXPECT_EQ(ui.messages().size(), c.answer ? 1u : 0u) << "no failure";
    }
}

// Two workstations press "Envoyer" on the same due reminders. This one is
// held on the modem's message while the other sends and dismisses them all:
// after OK it sends none of them again, and says why.
TEST(ReminderBatch, TwoWorkstationsMailEachPatientOnce) {
    RecordingUi ui;
    SmtpTestServer server(CADRELLE_SMTP_FIXTURE, SmtpTestServer::Mode::Accept);
    FakeModem modem(QStringLiteral("echo on\nAT* => SILENT\n"));
    ASSERT_TRUE(modem.started()) << modem.error().toStdString();
    ReminderPractice p;
    p.useSmtpServer(server.port());
    p.setCom(modem.portPath());
    p.modem.setTimeOutUnitMs(150);
    p.add("Rendez-vous 1", at(10, 0), 60, ReminderPractice::body("", "p1@example.test"));
    p.add("Rendez-vous 2", at(10, 5), 60, ReminderPractice::body("", "p2@example.test"));
    p.add("Rendez-vous 3", at(10, 10), 60, ReminderPractice::body("", "p3@example.test"));
    ASSERT_TRUE(p.reminders.check());
    Window w(p, true, p.services());
    ASSERT_EQ(w.rows().size(), 3);

    // The silent modem is what makes this moment possible. Its message appears after the user's
    // yes and before the first mail, and the other workstation's whole batch runs inside the
    // handler. The handler returns 0; the yes to the question comes from the answer queued below.
    QStringList other;
    ui.onMessage([&](const RecordingUi::Call& call) {
        if (call.text == u("Pas de Mobile GSM trouvé"))
            other = p.peerSend(p.now, server.port());
        return 0;
    });
    ui.answerMessages({ui::vbYes});
    w.click("Btn_Ok");

    ASSERT_EQ(other.size(), 4) << other.join('\n').toStdString();
    EXPECT_TRUE(other[0].startsWith(u("1. Rendez-vous 1 — Mail : envoyé")));
    // The three mails are those of the other workstation, since both send through the same server.
    // A mail from this window would add a fourth.
    EXPECT_EQ(recipients(server),
              QStringList({"p1@example.test", "p2@example.test", "p3@example.test"}))
        << "every patient mailed once";
    EXPECT_EQ(w.results(),
              QStringList({u("1. Rendez-vous 1 — Déjà envoyé ou rejeté depuis un autre poste"),
                           u("2. Rendez-vous 2 — Déjà envoyé ou rejeté depuis un autre poste"),
                           u("3. Rendez-vous 3 — Déjà envoyé ou rejeté depuis un autre poste")}));
    // Reminders handled elsewhere are not errors: the mail side ends as OK, and the lines of the
    // results give the reason.
    EXPECT_EQ(w.text("lblStatus"), u("Envois Mails OK / SMS non envoyés : modem indisponible"));
    EXPECT_TRUE(w.rows().isEmpty());
    EXPECT_TRUE(p.peerDue(p.now).isEmpty());
}

// A workstation killed while sending leaves its taking behind: the reminder
// is not sent by another one while the taking lasts, and is due again, and
// sent once, when it has lapsed.
TEST(ReminderBatch, AReminderTakenByAKilledWorkstationIsDueAgainWhenItsTakingLapses) {
    RecordingUi ui;
    SmtpTestServer server(CADRELLE_SMTP_FIXTURE, SmtpTestServer::Mode::Accept);
    ReminderPractice p;
    p.useSmtpServer(server.port());
    p.setCom("0");
    p.add("Rendez-vous 1", at(10, 0), 60, ReminderPractice::body("", "p1@example.test"));
    ASSERT_TRUE(p.reminders.check());
    {
        // The other process marks the reminder as taken for 120 seconds and is then killed, so it
        // cannot give it back. Waiting for its end makes sure that it is gone before this window
        // starts its own batch.
        std::unique_ptr<QProcess> sending = p.peerTake(p.now, 120);
        sending->kill();
        sending->waitForFinished();
    }
    Window w(p, true, p.services());
    ui.answerMessages({ui::vbYes});
    w.click("Btn_Ok");
    EXPECT_EQ(w.results(),
              QStringList{u("1. Rendez-vous 1 — Envoi en cours depuis un autre poste")});
    EXPECT_TRUE(server.received().isEmpty());
    // Not sent and not dismissed: the reminder stays in both lists, since nobody knows yet whether
    // the other workstation will finish.
    EXPECT_EQ(w.rows(), QStringList{"Rendez-vous 1"});
    EXPECT_EQ(p.peerDue(p.now), QStringList{"Rendez-vous 1"});

    // One second past the 120 of the taking. Nothing has to clean up after the dead process, as
    // the time alone frees the reminder.
    p.now = p.now.addSecs(121); // the taking has lapsed
    ASSERT_TRUE(p.reminders.check());
    ui.answerMessages({ui::vbYes});
    w.click("Btn_Ok");
    EXPECT_EQ(w.results(), QStringList{u("1. Rendez-vous 1 — Mail : envoyé — SMS : rien à "
                                         "envoyer")});
    EXPECT_EQ(recipients(server), QStringList{"p1@example.test"});
    EXPECT_TRUE(w.rows().isEmpty());
    EXPECT_TRUE(p.peerDue(p.now).isEmpty());
}

// A long batch outlasts the taking of its first reminders: what went out is
// dismissed at once, so another workstation sending meanwhile finds it done
// and mails nobody twice.
TEST(ReminderBatch, AReminderIsDismissedAsSoonAsItWentAndNotSentAgainWhenItsTakingLapses) {
    RecordingUi ui;
    SmtpTestServer server(CADRELLE_SMTP_FIXTURE, SmtpTestServer::Mode::Accept);
    ReminderPractice p;
    p.useSmtpServer(server.port());
    p.setCom("0");
    // A taking of one second, against the two that each pause adds to the clock, makes the takings
    // lapse from one reminder to the next. The pause only moves the clock, so the test does not
    // really wait.
    p.reminders.setTakingSeconds(1);
    p.add("Rendez-vous 1", at(10, 0), 60, ReminderPractice::body("", "p1@example.test"));
    p.add("Rendez-vous 2", at(10, 5), 60, ReminderPractice::body("", "p2@example.test"));
    p.add("Rendez-vous 3", at(10, 10), 60, ReminderPractice::body("", "p3@example.test"));
    ASSERT_TRUE(p.reminders.check());
    reminders::ReminderServices services = p.services();
    int pauses = 0;
    QStringList other;
    services.pause = [&](double) {
        p.now = p.now.addSecs(2); // the taking of what went out has lapsed
        // By the second pause the first two mails are out and the third is not. The other
        // workstation must find 1 and 2 dismissed, and may take 3, whose taking has lapsed.
        if (++pauses == 2)
            other = p.peerSend(p.now, server.port());
    };
    Window w(p, true, services);
    ASSERT_EQ(w.rows().size(), 3);
    ui.answerMessages({ui::vbYes});
    w.click("Btn_Ok");

    EXPECT_EQ(recipients(server),
              QStringList({"p1@example.test", "p2@example.test", "p3@example.test"}))
        << other.join('\n').toStdString();
    // The third line shows the check made just before sending: this batch had taken reminder 3 at
    // the start, yet it looks again, finds it done and leaves it.
    EXPECT_EQ(w.results(),
              QStringList({u("1. Rendez-vous 1 — Mail : envoyé — SMS : rien à envoyer"),
                           u("2. Rendez-vous 2 — Mail : envoyé — SMS : rien à envoyer"),
                           u("3. Rendez-vous 3 — Déjà envoyé ou rejeté depuis un autre poste")}));
    EXPECT_TRUE(w.rows().isEmpty());
    EXPECT_TRUE(p.peerDue(p.now).isEmpty());
}

// The other workstation dismissed or snoozed reminders that this window
// still lists: this window's snooze or dismissal writes nothing over it,
// says so, and shows what is stored.
TEST(ReminderWindows, ASnoozeOrDismissalFromAListNotReadAgainNeverUndoesAnotherWorkstation) {
    const struct {
        const char* name;
        bool mailAndSms;
        bool otherDismisses; // else the other workstation snoozes for an hour
        const char* button;  // pressed here on the first row
        const char* refusal;
        // Two hours later an hour's snooze from the other workstation and the ten minutes asked
        // for here would both be over, so this list shows who dismissed what. A is missing where
        // it was dismissed there and present where it was snoozed.
        QStringList dueLater; // 2 hours later, as stored
    } cases[] = {
        {"dismissed there, snoozed here",
         false,
         true,
         "btnSnooze",
         "Le rappel n'a pas pu être repoussé : il a été rejeté ou repoussé sur un autre poste",
         {"B", "C", "D", "E"}},
        {"snoozed there, dismissed here",
         false,
         false,
         "btnDismiss",
         "Le rappel n'a pas pu être rejeté : il a été rejeté ou repoussé sur un autre poste",
         {"A", "B", "C", "D", "E"}},
        {"snoozed there, all dismissed here",
         false,
         false,
         "btnDismissAll",
         "Aucun des rappels n'a pu être rejeté : un rappel a été rejeté ou repoussé sur un autre "
         "poste",
         {"A", "B", "C", "D", "E"}},
        {"four dismissed there, all snoozed here",
         true,
         true,
         "btnSnooze",
         "Aucun des rappels n'a pu être repoussé : un rappel a été rejeté ou repoussé sur un "
         "autre poste",
         {"E"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingUi ui;
        ReminderPractice p;
        for (const char* subject : {"A", "B", "C", "D", "E"})
            p.add(subject, at(10, 0), 60, "");
        ASSERT_TRUE(p.reminders.check());
        Window w(p, c.mailAndSms, p.services());
        ASSERT_EQ(w.rows(), QStringList({"A", "B", "C", "D", "E"}));

        // 70 seconds later the other workstation acts on A to D (A alone
        // for the plain window).
        const QStringList there = c.mailAndSms ? QStringList{"A", "B", "C", "D"} : QStringList{"A"};
        // The clock goes from 09:50 to 09:51:10 and the window is not told. A snooze made there
        // for 60 minutes then lasts until 10:51:10.
        p.now = p.now.addSecs(70);
        if (c.otherDismisses)
            p.peerDismiss(p.now, there);
        else
            p.peerSnooze(p.now, 60, there);
        w.select(0);
        // Set after the selection, which would replace it by the lead of 60 minutes. The cases
        // that dismiss do not use it.
        forms::setComboText(w.form.control<QComboBox>("cmbSnooze"), "10 minutes");
        if (c.mailAndSms)
            ui.answerMessages({ui::vbYes});
        w.click(c.button);

        // Also covers the reminders that the other workstation did not touch: in the cases that
        // act on several at once, one changed reminder refuses the whole write, so nothing is
        // dismissed or snoozed in part.
        EXPECT_EQ(p.peerDue(p.now.addSecs(7200)), c.dueLater) << "as the other one left them";
        ASSERT_FALSE(ui.messages().empty());
        const auto box = ui.messages().back();
        EXPECT_TRUE(box.text.startsWith(u(c.refusal))) << box.text.toStdString();
        EXPECT_EQ(box.style, ui::vbExclamation);
        ASSERT_TRUE(w.form.isLoaded());
        const QStringList stored = p.peerDue(p.now);
        // The refusal makes the window read the list again. A is in it no longer, being either
        // dismissed or put off for an hour, so pressing again acts on what is really due.
        EXPECT_EQ(w.rows(), stored) << "the list shows what is stored";
        EXPECT_FALSE(stored.contains("A"));
    }
}
