// A second workstation changing the shared agenda while the first one has a
// dialog open: moves one appointment two hours later, deletes another and
// adds a booking rule, then exits.
//
//   mainwindow_refresh_peer DATA_FOLDER MOVED_SUBJECT DELETED_SUBJECT RULE_WEEKDAY RULE_COLOUR
//
// The rule covers 15:00 to 16:00 of the weekday (Sunday 1 ... Saturday 7),
// every week, with the colour given (VB-packed).
#include "foundation/ConfigStore.h"
#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/jet/Database.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>
#include <exception>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 6)
        return 2;
    const QString folder = args[1];
    cadrelle::calendar::CalendarDataProvider provider;
    if (!provider.setConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source='" + folder +
                                      "Events.mdb';") ||
        !provider.open() ||
        !provider.populate(QDateTime(QDate(2000, 1, 1), QTime(0, 0)),
                           QDateTime(QDate(2100, 1, 1), QTime(0, 0))))
        return 1;
    int done = 0;
    for (const auto& e : provider.events()) {
        if (e->Subject == args[2]) {
            auto moved = e->clone();
            moved->StartDateTime = moved->StartDateTime.addSecs(7200);
            moved->EndDateTime = moved->EndDateTime.addSecs(7200);
            done += provider.changeEvent(moved) ? 1 : 0;
        } else if (e->Subject == args[3]) {
            done += provider.deleteEvent(e) ? 1 : 0;
        }
    }
    if (done != 2)
        return 3;
    try {
        if (!cadrelle::foundation::OpenConfigDatabase(folder + "Config.mdb"))
            return 4;
        cadrelle::foundation::ConfigDatabase().execute(
            QStringLiteral("INSERT INTO Regles (DateDebut, DateFin, HeureDebut, HeureFin, "
                           "JourNumero, Jour, Semaine, PraticienNumero, Praticien, TypeRV, "
                           "TypeText, TypeColor) VALUES (#2000/01/01#, #2099/12/31#, #15:00:00#, "
                           "#16:00:00#, %1, 'Jour', 3, 1, 'Dr Martin', 0, 'Consultation', %2)")
                .arg(args[4].toInt())
                .arg(args[5].toLongLong()));
        cadrelle::foundation::CloseConfigDatabase();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 5;
    }
    return 0;
}
