// cadrelle ARGUMENTS...
//
// The agenda program. The launcher passes the agenda number enciphered with
// the shared key (hexadecimal text); the arguments are joined by blanks and
// deciphered. Agenda.ini of the program folder (CADRELLE_HOME, else this
// program's folder) names the agenda's data folder.
//
// Exit status: 0 after a normal close; 1 when start-up ended the program
// after its message (agenda not configured, settings database not found,
// calendar store not opened).

#include "TestHooks.h"

#include "mainwindow/MainWindowDialogs.h"
#include "mainwindow/frmMain.h"
#include "patients/PatientWindowsRegistration.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/ui/RecordingUi.h"
#include "reminders/registration/ReminderWindowsRegistration.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Cadrelle"));
    const auto boxLog = cadrelle::apps::installBoxLog();

    // Every subsystem plugs its windows in before the main window opens.
    cadrelle::mainwindow::registerMainWindowDialogs();
    cadrelle::reminders::registerReminderWindows();
    cadrelle::patients::registerPatientWindows();
    cadrelle::mainwindow::frmMain window;
    if (!window.Initialize(QApplication::arguments().mid(1).join(QLatin1Char(' '))))
        return 1;
    if (!window.Load())
        return 1;
    cadrelle::apps::quitAfterFirstPaint(window.CalendarControl->activeView(), &window);
    // The whole screen even where no window manager maximises windows.
    window.setGeometry(window.screen()->availableGeometry());
    window.showMaximized();
    return QApplication::exec();
}
