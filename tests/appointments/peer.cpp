// A second workstation of the appointment tests.
//
//   appointments_peer reserve PROGRAM_FOLDER HOLDER
//       Starts the agenda on the practice of PROGRAM_FOLDER with HOLDER as
//       its reservation holder and opens one appointment dialog. Then, for
//       every line "N yyyy-MM-ddTHH:mm:ss" read on its input, reserves that
//       slot through the dialog's SetStartEnd and prints "N ok" or
//       "N refused " + the warning's text. The line "close" closes the
//       dialog (releasing its reservations), prints "closed" and ends.
//
//   appointments_peer open PROGRAM_FOLDER HOLDER yyyy-MM-ddTHH:mm:ss
//       Starts the agenda as "reserve" does and opens the appointment dialog
//       on the appointment that starts at that moment, as a double click
//       does (its slot reserved), and prints "ready"; "refused" + the
//       warning's text, or "none", when it cannot. The line "close" closes
//       the dialog, prints "closed" and ends.
//
//   appointments_peer occurrences CONNECTION FROM TO
//       Prints the start ("yyyy-MM-dd HH:mm") and recurrence state of every
//       appointment of the calendar store between FROM and TO (ISO dates),
//       occurrences expanded, one a line, in order.
#include "AgendaFixture.h"

#include "appointments/Registration.h"
#include "appointments/SlotReservation.h"
#include "appointments/frmEditEvent.h"
#include "mainwindow/frmMain.h"
#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/settings/UserSettings.h"
#include "platform/ui/RecordingUi.h"

#include <QApplication>
#include <QDateTime>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>

using namespace cadrelle;

namespace {

// Makes this process a workstation of the practice of `programFolder`, with
// `holder` as its reservation holder, before its agenda starts.
void joinPractice(const QString& programFolder, const QString& holder) {
    qputenv("CADRELLE_HOME", programFolder.toUtf8());
    settings::setUserSettingsFile(programFolder + QStringLiteral("peer-user.ini"));
    appointments::setReservationHolder(holder);
    appointments::registerAppointmentWindows();
}

bool startAgenda(mainwindow::frmMain& w) {
    return w.Initialize(testing::AgendaFolder::commandLine(QStringLiteral("1"))) && w.Load();
}

int reserve(const QString& programFolder, const QString& holder) {
    joinPractice(programFolder, holder);
    ui::RecordingUi ui;
    mainwindow::frmMain w;
    if (!startAgenda(w))
        return 1;
    auto& dialog = static_cast<appointments::frmEditEvent&>(w.frmEditEvent());
    dialog.load();
    std::printf("ready\n");
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
        const QString text = QString::fromStdString(line).trimmed();
        if (text == QLatin1String("close"))
            break;
        const QString n = text.section(QLatin1Char(' '), 0, 0);
        const QDateTime start =
            QDateTime::fromString(text.section(QLatin1Char(' '), 1, 1), Qt::ISODate);
        const auto before = ui.messages().size();
        dialog.SetStartEnd(start, start.addSecs(900), false);
        if (!dialog.slotRefused())
            std::printf("%s ok\n", qPrintable(n));
        else
            std::printf("%s refused %s\n", qPrintable(n),
                        ui.messages().size() > before
                            ? ui.messages().back().text.toUtf8().constData()
                            : "");
        std::fflush(stdout);
    }
    dialog.unload();
    w.Unload();
    std::printf("closed\n");
    std::fflush(stdout);
    return 0;
}

int open(const QString& programFolder, const QString& holder, const QDateTime& start) {
    joinPractice(programFolder, holder);
    ui::RecordingUi ui;
    mainwindow::frmMain w;
    if (!startAgenda(w))
        return 1;
    calendar::CalendarDataProvider& provider = *w.CalendarControl->dataProvider();
    const QDateTime day(start.date(), QTime(0, 0));
    if (!provider.populate(day, day.addDays(1)))
        return 1;
    calendar::CalendarEventPtr event;
    for (const auto& e : provider.events())
        if (e->StartDateTime == start)
            event = e;
    if (!event) {
        std::printf("none\n");
        return 1;
    }
    auto& dialog = static_cast<appointments::frmEditEvent&>(w.frmEditEvent());
    dialog.ModifyEvent(event);
    if (!dialog.isLoaded() || dialog.slotRefused()) {
        std::printf("refused %s\n",
                    ui.messages().empty() ? "" : ui.messages().back().text.toUtf8().constData());
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line) && QString::fromStdString(line).trimmed() != "close") {
    }
    dialog.unload();
    w.Unload();
    std::printf("closed\n");
    std::fflush(stdout);
    return 0;
}

int occurrences(const QString& connection, const QDate& from, const QDate& to) {
    calendar::CalendarDataProvider provider;
    if (!provider.setConnectionString(connection) || !provider.open())
        return 1;
    if (!provider.populate(QDateTime(from, QTime(0, 0)), QDateTime(to.addDays(1), QTime(0, 0))))
        return 1;
    QList<calendar::CalendarEventPtr> events = provider.events();
    std::sort(events.begin(), events.end(),
              [](const auto& a, const auto& b) { return a->StartDateTime < b->StartDateTime; });
    for (const auto& e : events)
        std::printf("%s %d\n",
                    qPrintable(e->StartDateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm"))),
                    e->RecurrenceState);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    setenv("TZ", "Europe/Paris", 1);
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.value(1) == QLatin1String("reserve") && args.size() == 4)
        return reserve(args[2], args[3]);
    if (args.value(1) == QLatin1String("open") && args.size() == 5)
        return open(args[2], args[3], QDateTime::fromString(args[4], Qt::ISODate));
    if (args.value(1) == QLatin1String("occurrences") && args.size() == 5)
        return occurrences(args[2], QDate::fromString(args[3], Qt::ISODate),
                           QDate::fromString(args[4], Qt::ISODate));
    return 2;
}
