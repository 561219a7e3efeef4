// Writes images of the reminder windows and of the mail and SMS settings
// form, on a practice made in a temporary folder, so that their look can be
// judged:
//   reminders-sms.png    frmReminderSMS after a batch where some mails and
//                        SMS went out and others failed
//   reminders.png        frmReminders on the reminders left, one selected
//   config-mail.png      the settings form, tab "Rappels par emails"
//   config-sms.png       the same, tab "Rappels par SMS", after a probe
// The peers are the tests' own: the loopback SMTP server (which refuses one
// address) and the scripted modem on a pseudo-terminal pair (which refuses
// one number). Run it under a virtual X server:
//   xvfb-run -a -s "-screen 0 1280x1024x24" reminder-screens OUTPUT_FOLDER
#include "FakeModem.h"
#include "SmtpTestServer.h"

#include "databases/modCreerBaseConfig.h"
#include "foundation/ConfigStore.h"
#include "foundation/IniFiles.h"
#include "foundation/modCadrelle.h"
#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/reminders/CalendarReminders.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/Designer.h"
#include "platform/forms/TabStrip.h"
#include "platform/mail/SmtpSender.h"
#include "platform/richtext/HighEdit.h"
#include "platform/ui/RecordingUi.h"
#include "reminders/ModemAnswers.h"
#include "reminders/frmMailSMSConfig.h"
#include "reminders/frmReminders.h"
#include "reminders/modSMSGsmModem.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstdio>

using namespace cadrelle;

namespace {

// The pass through the event loop paints pending changes before the grab. A failure is reported
// and returned, so main can go on with the other images.
bool save(QWidget* window, const QString& folder, const char* name) {
    QApplication::processEvents();
    const QString path = folder + QLatin1Char('/') + QLatin1String(name);
    if (!window->grab().save(path)) {
        std::fprintf(stderr, "reminder-screens: cannot write %s\n", path.toUtf8().constData());
        return false;
    }
    std::printf("%s\n", path.toUtf8().constData());
    return true;
}

// The text has 14 positional fields, with the mobile in field 4 and the mail address in field 13,
// counted from 0. join puts 13 separators between them and one more is appended, so each field,
// empty or not, ends with one.
QString body(const QString& mobile, const QString& email) {
    QStringList fields(14);
    fields[4] = mobile;
    fields[13] = email;
    return fields.join(QChar(u'§')) + QChar(u'§');
}

// Each line pairs a command with its answer, and a bar separates the parts of an answer. The
// general AT+CMGS entry gives the prompt, while the one with a full number gives an error. That
// number is the mobile of the fourth appointment, whose SMS therefore fails.
const char* const kModem = R"(
echo off
AT => OK
ATI => Huawei E220|Revision 11.117.10|OK
AT+CGMI => huawei|OK
AT+COPS? => +COPS: 0,0,"Orange F"|OK
AT+IPR? => +IPR: 19200|OK
AT+CSCS=? => +CSCS: ("IRA","GSM","UCS2")|OK
AT+CSMP* => OK
AT+CSCS="GSM" => OK
AT+COPN=? => OK
AT+CSCA? => +CSCA: "+33689004000",145|OK
AT+CSDH? => +CSDH: 0|OK
AT+CMGS=* => >
AT+CMGS="0644444444" => +CMS ERROR: 38
<text> => +CMGS: 12|OK
)";

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: reminder-screens OUTPUT_FOLDER\n");
        return 2;
    }
    const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(out);
    QTemporaryDir home;
    // Set before the agenda settings are written, so that they land in the temporary folder.
    qputenv("CADRELLE_HOME", home.path().toUtf8());
    ui::RecordingUi ui; // every question answered Yes, no box shown
    ui.onMessage([](const ui::RecordingUi::Call&) { return int(ui::vbYes); });

    const QString folder = home.path() + QLatin1Char('/');
    foundation::program().AgendaName = QStringLiteral("Cabinet");
    databases::CreateConfigDatabase(folder);
    if (!foundation::OpenConfigDatabase(folder + QStringLiteral("Config.mdb")))
        return 1;
    // The listed address is that of the second appointment, so its mail is refused while the
    // others can go out.
    testing::SmtpTestServer smtp(QStringLiteral(CADRELLE_SMTP_FIXTURE),
                                 testing::SmtpTestServer::Mode::Accept,
                                 {QStringLiteral("l.martin@example.test")});
    testing::FakeModem modem{QString::fromLatin1(kModem)};
    if (!modem.started()) {
        std::fprintf(stderr, "reminder-screens: %s\n", modem.error().toUtf8().constData());
        return 1;
    }
    // The port path comes from the running modem, so this follows the check that it started. The
    // section has to equal the AgendaName set above.
    foundation::WriteAgendaIni(QStringLiteral("Cabinet"), QStringLiteral("COM"), modem.portPath());
    const auto config = [](const char* section, const char* item, const QString& value) {
        foundation::WriteConfigValue(QString::fromLatin1(section), QString::fromLatin1(item), value);
    };
    config("Mails", "SMTP", QStringLiteral("127.0.0.1"));
    config("Mails", "From", QStringLiteral("rappels@cabinet-cadrelle.example"));
    config("Mails", "Subject", QStringLiteral("Rappel de votre Rendez-Vous"));
    config("Praticien1", "Nom", QStringLiteral("Docteur Émile Noël"));
    config("Praticien2", "Nom", QStringLiteral("Docteur Claire Roux"));

    calendar::CalendarDataProvider provider;
    provider.setConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source='") +
                                 folder + QStringLiteral("Events.mdb';"));
    if (!provider.create())
        return 1;
    // The label number tells the doctor: 0 stands for the first and 8 for the second. The
    // appointments below use just these two, and labelName looks them up.
    provider.labels().add(0, QStringLiteral("Praticien 1:Consultation"), 0xFFFFFF);
    provider.labels().add(8, QStringLiteral("Praticien 2:Consultation"), 0xFFFFFF);
    const QDate today = QDate::currentDate();
    // The clock is fixed at 9:50 and each reminder is set 120 minutes before its start. The latest
    // appointment, at 11:30, is due at 9:30, so all five are due whatever the hour of the run.
    const QDateTime now(today, QTime(9, 50));
    struct {
        const char* subject;
        int hour, minute, label;
        const char* mobile;
        const char* email;
    } const appointments[] = {
        {"DUPONT Jeanne (54 ans)", 10, 0, 0, "06 12 34 56 78", "j.dupont@example.test"},
        {"MARTIN Louis (8 ans)", 10, 20, 8, "06 22 22 22 22", "l.martin@example.test"},
        {"BERNARD Chloé (31 ans)", 10, 40, 8, "", "chloe.bernard@example.test"},
        {"PETIT Hugo (42 ans)", 11, 0, 0, "06 44 44 44 44", "h.petit@example.test"},
        {"Réunion HAD", 11, 30, 0, nullptr, nullptr},
    };
    for (const auto& a : appointments) {
        auto event = provider.createEvent();
        event->Subject = QString::fromUtf8(a.subject);
        // A null email marks the entry that is no patient: its body is plain text without
        // separated fields, and its null mobile is not read.
        event->Body = a.email ? body(QString::fromLatin1(a.mobile), QString::fromLatin1(a.email))
                              : QStringLiteral("Réunion de service");
        event->LabelID = a.label;
        event->StartDateTime = QDateTime(today, QTime(a.hour, a.minute));
        event->EndDateTime = event->StartDateTime.addSecs(1200);
        event->IsReminder = true;
        event->ReminderMinutesBeforeStart = 120;
        provider.addEvent(event);
    }
    calendar::CalendarReminders due(provider);
    due.setClock([now] { return now; });

    richtext::HighEdit edit;
    mail::SmtpSender sender;
    mail::SmtpOptions options;
    // The configuration above holds only the SMTP host, so the port of the test server is passed
    // here.
    options.port = smtp.port();
    sender.setOptions(options);
    reminders::GsmModem gsm;
    gsm.setCloseWindowByTitle([](const QString&) {});

    // Holds plain pointers to local objects, and labelName refers to provider, so all of these
    // must outlive the reminder forms. They do, because they are declared earlier in main and so
    // destroyed later.
    reminders::ReminderServices services;
    services.reminders = &due;
    services.labelName = [&provider](int id) {
        const calendar::EventLabel* label = provider.labels().find(id);
        // An unknown label gives an empty name instead of following a null pointer.
        return label ? label->name : QString();
    };
    services.highEdit = &edit;
    services.mailSender = &sender;
    services.modem = &gsm;
    services.now = [now] { return now; };
    services.pauseSeconds = 0.05;

    reminders::frmReminders sms(true, services);
    reminders::frmReminders plain(false, services);
    // Connected before monitoring starts, so that the first notices reach both forms. The plain
    // form receives them while it is still hidden and is shown only after the batch of the other
    // one.
    QObject::connect(&due, &calendar::CalendarReminders::remindersNotice, &sms,
                     [&](int action, const calendar::CalendarReminderPtr& r) {
                         sms.OnReminders(action, r);
                         plain.OnReminders(action, r);
                     });
    due.setMonitoring(true);
    sms.show(nullptr);
    // The click runs the batch, and the image is taken as soon as it returns.
    forms::click(sms.Btn_Ok);
    bool ok = save(sms.window(), out, "reminders-sms.png");
    sms.unload();
    plain.show(nullptr);
    // If no reminder is left, topLevelItem returns null and nothing is selected.
    plain.ctrlReminders->setCurrentItem(plain.ctrlReminders->topLevelItem(0));
    ok = save(plain.window(), out, "reminders.png") && ok;
    plain.unload();

    // The settings form shares the editor and the sender with the reminder forms, so the sender
    // keeps the test server's port.
    reminders::MailSmsConfigServices settings;
    settings.highEdit = &edit;
    settings.mailSender = &sender;
    reminders::frmMailSMSConfig form(settings);
    form.show(nullptr);
    ok = save(form.window(), out, "config-mail.png") && ok;
    form.SSTab1->setTab(1);
    // The modem's port has to be in the box before the click that starts the probe.
    forms::setTextOf(form.cmbPorts, modem.portPath());
    forms::click(form.cmdConnect);
    ok = save(form.window(), out, "config-sms.png") && ok;
    form.unload();
    // The configuration database stays open until the last form is unloaded.
    foundation::CloseConfigDatabase();
    return ok ? 0 : 1;
}
