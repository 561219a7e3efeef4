// The second workstation of the reminder tests: opens the calendar store of
// a connection string and does one thing, then exits 0 (1 on failure, the
// error on stderr).
//   reminders_peer CONNECTION due NOW                 (ISO date and time)
//       prints the subjects of the due reminders as of NOW, one a line
//   reminders_peer CONNECTION add SUBJECT START LEAD  (an appointment with a
//       reminder LEAD minutes before START, no patient)
//   reminders_peer CONNECTION dismiss NOW [SUBJECT...]
//   reminders_peer CONNECTION snooze NOW MINUTES [SUBJECT...]
//       dismisses or snoozes the due reminders of those subjects (all when
//       none is named) from a list read as of NOW
//   reminders_peer CONNECTION send NOW CONFIG SMTPPORT
//       the mail and SMS window's batch on the reminders due as of NOW, the
//       user answering Yes, with the settings of the Config.mdb CONFIG (the
//       agenda "Cabinet") and the SMTP server on loopback port SMTPPORT;
//       prints the window's result lines and then its status line
//   reminders_peer CONNECTION take NOW SECONDS
//       takes every due reminder for sending, for SECONDS, prints "taken N"
//       and then waits to be killed
#include "foundation/ConfigStore.h"
#include "foundation/modCadrelle.h"
#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/reminders/CalendarReminders.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/mail/SmtpSender.h"
#include "platform/richtext/HighEdit.h"
#include "platform/ui/RecordingUi.h"
#include "reminders/frmReminders.h"
#include "reminders/modSMSGsmModem.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QTextStream>
#include <QThread>

using namespace cadrelle;
using namespace cadrelle::calendar;

namespace {

// The due reminders of the subjects named (all when none is).
QList<CalendarReminderPtr> named(const CalendarReminders& reminders, const QStringList& subjects) {
    QList<CalendarReminderPtr> list;
    for (const CalendarReminderPtr& reminder : reminders.all()) {
        if (subjects.isEmpty() || subjects.contains(reminder->event()->Subject))
            list.append(reminder);
    }
    return list;
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (args.size() < 4) {
        err << "usage: reminders_peer CONNECTION due NOW | add SUBJECT START LEAD | dismiss NOW "
               "[SUBJECT...] | snooze NOW MINUTES [SUBJECT...] | send NOW CONFIG SMTPPORT | "
               "take NOW SECONDS\n";
        return 1;
    }
    CalendarDataProvider provider;
    provider.setConnectionString(args[1]);
    if (!provider.open()) {
        err << provider.lastError() << "\n";
        return 1;
    }
    const QString command = args[2];
    if (command == QLatin1String("add") && args.size() == 6) {
        auto event = provider.createEvent();
        event->Subject = args[3];
        event->StartDateTime = QDateTime::fromString(args[4], Qt::ISODate);
        event->EndDateTime = event->StartDateTime.addSecs(1200);
        event->IsReminder = true;
        event->ReminderMinutesBeforeStart = args[5].toInt();
        if (!provider.addEvent(event)) {
            err << provider.lastError() << "\n";
            return 1;
        }
        return 0;
    }

    CalendarReminders reminders(provider);
    const QDateTime now = QDateTime::fromString(args[3], Qt::ISODate);
    reminders.setClock([now] { return now; });
    reminders.setMonitoring(true);
    if (!reminders.check(now)) {
        err << reminders.lastError() << "\n";
        return 1;
    }
    if (command == QLatin1String("due")) {
        for (const CalendarReminderPtr& reminder : reminders.all())
            out << reminder->event()->Subject << "\n";
        return 0;
    }
    if (command == QLatin1String("dismiss") || command == QLatin1String("snooze")) {
        const bool dismiss = command == QLatin1String("dismiss");
        if (!dismiss && args.size() < 5) {
            err << "snooze NOW MINUTES [SUBJECT...]\n";
            return 1;
        }
        const QList<CalendarReminderPtr> chosen = named(reminders, args.mid(dismiss ? 4 : 5));
        if (!(dismiss ? reminders.dismiss(chosen) : reminders.snooze(chosen, args[4].toInt()))) {
            err << reminders.lastError() << "\n";
            return 1;
        }
        return 0;
    }
    if (command == QLatin1String("take") && args.size() == 5) {
        reminders.setTakingSeconds(args[4].toInt());
        int taken = 0;
        for (const CalendarReminderPtr& reminder : reminders.all()) {
            ReminderTakeOutcome outcome = ReminderTakeOutcome::Taken;
            if (!reminders.take(reminder, &outcome)) {
                err << reminders.lastError() << "\n";
                return 1;
            }
            taken += outcome == ReminderTakeOutcome::Taken;
        }
        out << "taken " << taken << Qt::endl;
        for (;;)
            QThread::sleep(1); // as a workstation busy sending, until killed
    }
    if (command == QLatin1String("send") && args.size() == 6) {
        foundation::program().AgendaName = QStringLiteral("Cabinet");
        if (!foundation::OpenConfigDatabase(args[4])) {
            err << "Config.mdb cannot be opened\n";
            return 1;
        }
        ui::RecordingUi ui;
        ui.answerMessages({ui::vbYes});
        richtext::HighEdit edit;
        mail::SmtpSender sender;
        mail::SmtpOptions options;
        options.port = args[5].toInt();
        options.connectTimeoutMs = 3000;
        options.timeoutMs = 5000;
        sender.setOptions(options);
        reminders::GsmModem modem;
        reminders::ReminderServices services;
        services.reminders = &reminders;
        services.labelName = [&provider](int id) {
            const EventLabel* label = provider.labels().find(id);
            return label ? label->name : QString();
        };
        services.highEdit = &edit;
        services.mailSender = &sender;
        services.modem = &modem;
        services.now = [now] { return now; };
        services.pauseSeconds = 0.02;
        {
            reminders::frmReminders window(true, services);
            window.OnReminders(ReminderFired, nullptr);
            window.Btn_Ok_Click();
            auto* results = window.control<QListWidget>(QStringLiteral("lstResults"));
            for (int i = 0; results && i < results->count(); ++i)
                out << results->item(i)->text() << "\n";
            if (auto* status = window.control<QLabel>(QStringLiteral("lblStatus")))
                out << status->text() << "\n";
        }
        foundation::CloseConfigDatabase();
        return 0;
    }
    err << "unknown command\n";
    return 1;
}
