// cadrelle ARGUMENTS...
//
// The agenda program. The launcher passes the agenda number enciphered with
// the shared key (hexadecimal text); the arguments are joined by blanks and
// deciphered. Agenda.ini of the program folder (CADRELLE_HOME, else this
// program's folder) names the agenda's data folder.
//
// Exit status: 0 after a normal close; 1 when start-up ended the program
// after its message (a control library missing from the program's folder,
// agenda not configured, settings database not found, calendar store not
// opened) or when an error nothing caught was reported
// (its number and text, mainwindow/UnexpectedError.h), whether it came
// during creation, loading, the first layout or later in an event.

#include "TestHooks.h"

#include "appointments/Registration.h"
#include "mainwindow/MainWindowDialogs.h"
#include "mainwindow/UnexpectedError.h"
#include "mainwindow/frmMain.h"
#include "patients/PatientWindowsRegistration.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/forms/ControlLibraries.h"
#include "platform/text/ProcessMemory.h"
#include "platform/ui/QtTranslations.h"
#include "platform/ui/RecordingUi.h"
#include "platform/ui/Ui.h"
#include "reminders/registration/ReminderWindowsRegistration.h"
#include "settings/SettingsWindows.h"

#include <QApplication>
#include <QScreen>

namespace {

int run(cadrelle::mainwindow::ReportingApplication& app) {
    // The push button of Knobfest is on the program's forms: without its
    // library the program cannot show them, and says so now.
    const QString missing =
        cadrelle::forms::missingControlLibrary({QStringLiteral("Knobfest.Knobwell")});
    if (!missing.isEmpty()) {
        cadrelle::ui::Ui::instance().msgBox(missing, cadrelle::ui::vbCritical,
                                            QStringLiteral("Cadrelle"));
        return 1;
    }
    // Every subsystem plugs its windows in before the main window opens.
    cadrelle::mainwindow::registerMainWindowDialogs();
    cadrelle::reminders::registerReminderWindows();
    cadrelle::patients::registerPatientWindows();
    cadrelle::appointments::registerAppointmentWindows();
    cadrelle::mainwindow::frmMain window;
    // The windows of the other subsystems that the main window opens.
    cadrelle::settings::registerSettingsWindows(window);
    if (!window.Initialize(QApplication::arguments().mid(1).join(QLatin1Char(' '))))
        return 1;
    if (!window.Load())
        return 1;
    cadrelle::apps::quitAfterFirstPaint(window.CalendarControl->activeView(), &window);
    // The whole screen even where no window manager maximises windows.
    window.setGeometry(window.screen()->availableGeometry());
    window.showMaximized();
    if (app.failed()) // the first layout failed
        return 1;
    const int status = QApplication::exec();
    return app.failed() ? 1 : status;
}

} // namespace

int main(int argc, char* argv[]) {
    cadrelle::text::keepFreedMemoryForReuse();
    // Errors that escape an event handler are reported, and the program ends.
    cadrelle::mainwindow::ReportingApplication app(argc, argv, QStringLiteral("Cadrelle"));
    QApplication::setApplicationName(QStringLiteral("Cadrelle"));
    // Qt's standard dialogs and buttons in French, as the program's own texts.
    cadrelle::ui::installQtFrenchTexts();
    const auto boxLog = cadrelle::apps::installBoxLog();

    try {
        return run(app);
    } catch (const std::exception& e) {
        app.fail(&e);
    } catch (...) {
        app.fail(nullptr);
    }
    return 1;
}
