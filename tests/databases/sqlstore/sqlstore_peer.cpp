// The second agenda process of the MySQL store's tests: a calendar attached
// to the store through providerMySQL, driven from the command line.
//   sqlstore_peer CONNECTION add PREFIX COUNT    adds PREFIX-1 ... on 6 May 2024,
//                                                printing "id subject" per line
//   sqlstore_peer CONNECTION change ID SUBJECT   renames the appointment
//   sqlstore_peer CONNECTION delete ID           deletes it
//   sqlstore_peer CONNECTION list                prints the subjects of 6 May 2024
// Exit status 0 when every step worked; failures are written to stderr.
#include "databases/sqlstore/providerMySQL.h"

#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/ui/RecordingUi.h"

#include <QCoreApplication>

#include <cstdio>

using namespace cadrelle;

namespace {

const QDate Day(2024, 5, 6);

int failed(const QString& why) {
    std::fprintf(stderr, "%s\n", qPrintable(why));
    return 1;
}

calendar::CalendarEventPtr find(calendar::CalendarDataProvider& calendar, int id) {
    calendar.populate(QDateTime(Day, QTime(0, 0)), QDateTime(Day.addDays(1), QTime(0, 0)));
    for (const auto& event : calendar.events())
        if (event->EventID == id)
            return event;
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ui::RecordingUi ui;
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2)
        return failed(QStringLiteral("usage: sqlstore_peer CONNECTION COMMAND ..."));
    calendar::CalendarDataProvider calendar;
    databases::providerMySQL store;
    if (!store.OpenDB(args[0]))
        return failed(store.lastError());
    store.SetCalendar(&calendar);
    calendar.setConnectionString(args[0]);
    if (!calendar.open())
        return failed(calendar.lastError());

    const QString command = args[1];
    if (command == QLatin1String("add") && args.size() == 4) {
        const int count = args[3].toInt();
        for (int i = 1; i <= count; ++i) {
            auto event = calendar.createEvent();
            event->Subject = args[2] + QStringLiteral("-%1").arg(i);
            event->StartDateTime = QDateTime(Day, QTime(8, 0)).addSecs(60 * (i % 600));
            event->EndDateTime = event->StartDateTime.addSecs(900);
            if (!calendar.addEvent(event))
                return failed(calendar.lastError());
            std::printf("%d %s\n", event->EventID, qPrintable(event->Subject));
            std::fflush(stdout);
        }
        return 0;
    }
    if (command == QLatin1String("change") && args.size() == 4) {
        const auto event = find(calendar, args[2].toInt());
        if (!event)
            return failed(QStringLiteral("no appointment ") + args[2]);
        event->Subject = args[3];
        return calendar.changeEvent(event) ? 0 : failed(calendar.lastError());
    }
    if (command == QLatin1String("delete") && args.size() == 3) {
        const auto event = find(calendar, args[2].toInt());
        if (!event)
            return failed(QStringLiteral("no appointment ") + args[2]);
        return calendar.deleteEvent(event) ? 0 : failed(calendar.lastError());
    }
    if (command == QLatin1String("list")) {
        if (!calendar.populate(QDateTime(Day, QTime(0, 0)), QDateTime(Day.addDays(1), QTime(0, 0))))
            return failed(calendar.lastError());
        for (const auto& event : calendar.events())
            std::printf("%s\n", qPrintable(event->Subject));
        return 0;
    }
    return failed(QStringLiteral("unknown command ") + command);
}
