// A second workstation: adds one appointment to the calendar store given as
// a connection string, through the calendar's data provider, and exits.
//
//   mainwindow_peer CONNECTION SUBJECT START(yyyy-MM-ddTHH:mm:ss)
#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/store/CalendarDataProvider.h"

#include <QCoreApplication>
#include <QDateTime>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 4)
        return 2;
    cadrelle::calendar::CalendarDataProvider provider;
    if (!provider.setConnectionString(args[1]) || !provider.open())
        return 1;
    auto e = provider.createEvent();
    e->Subject = args[2];
    e->StartDateTime = QDateTime::fromString(args[3], Qt::ISODate);
    e->EndDateTime = e->StartDateTime.addSecs(1200);
    return provider.addEvent(e) ? 0 : 1;
}
