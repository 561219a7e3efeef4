// The second workstation of the reminder tests: opens the calendar store of
// a connection string and does one thing, then exits 0 (1 on failure, the
// error on stderr).
//   reminders_peer CONNECTION due NOW                 (ISO date and time)
//       prints the subjects of the due reminders as of NOW, one a line
//   reminders_peer CONNECTION add SUBJECT START LEAD  (an appointment with a
//       reminder LEAD minutes before START, no patient)
#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/reminders/CalendarReminders.h"
#include "platform/calendar/store/CalendarDataProvider.h"

#include <QCoreApplication>
#include <QTextStream>

using namespace cadrelle::calendar;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (args.size() < 4) {
        err << "usage: reminders_peer CONNECTION due NOW | add SUBJECT START LEAD\n";
        return 1;
    }
    CalendarDataProvider provider;
    provider.setConnectionString(args[1]);
    if (!provider.open()) {
        err << provider.lastError() << "\n";
        return 1;
    }
    if (args[2] == QLatin1String("due")) {
        CalendarReminders reminders(provider);
        const QDateTime now = QDateTime::fromString(args[3], Qt::ISODate);
        reminders.setClock([now] { return now; });
        reminders.setMonitoring(true);
        if (!reminders.check(now)) {
            err << reminders.lastError() << "\n";
            return 1;
        }
        for (const CalendarReminderPtr& reminder : reminders.all())
            out << reminder->event()->Subject << "\n";
        return 0;
    }
    if (args[2] == QLatin1String("add") && args.size() == 6) {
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
    err << "unknown command\n";
    return 1;
}
