// cadrelle-client
//
// The web client: logs in to the agenda server over HTTP, downloads the
// agenda's settings, rules and appointments into its own folder
// (CADRELLE_HOME, else the user's data folder) and shows them in the
// calendar window. Config.ini of that folder holds the shared cipher key
// ([Cadrelle] SharedCipherKey) and the last server, port and user ID.
//
// Exit status: 0 after a normal end; 1 when the program could not start
// (a control library missing from the program's folder, folder, key), the
// calendar could not open its databases, or an error nothing caught was
// reported (its number and text, title "Cadrelle Client";
// mainwindow/UnexpectedError.h).
//
// The unattended switches of the agenda program work here too
// (apps/cadrelle/TestHooks.h): CADRELLE_BOX_LOG records the message boxes,
// CADRELLE_QUIT_AFTER_PAINT and CADRELLE_SCREENSHOT close the calendar
// window after its first paint.

#include "TestHooks.h"

#include "mainwindow/UnexpectedError.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/forms/ControlLibraries.h"
#include "platform/text/ProcessMemory.h"
#include "platform/ui/QtTranslations.h"
#include "platform/ui/RecordingUi.h"
#include "platform/ui/Ui.h"
#include "webclient/ClientMain.h"
#include "webclient/ServerProtocol.h"
#include "webclient/frmMainClient.h"

#include <QApplication>

namespace {

int run(cadrelle::mainwindow::ReportingApplication& app) {
    // The framed panel of Bevelon and the push button of Knobfest are on the
    // client's forms: without their libraries it cannot show them, and says
    // so now.
    const QString missing = cadrelle::forms::missingControlLibrary(
        {QStringLiteral("Bevelon.Frame3D"), QStringLiteral("Knobfest.Knobwell")});
    if (!missing.isEmpty()) {
        cadrelle::ui::Ui::instance().msgBox(missing, cadrelle::ui::vbCritical,
                                            cadrelle::webclient::kClientTitle);
        return 1;
    }
    cadrelle::webclient::ClientProgram program;
    QObject::connect(&program, &cadrelle::webclient::ClientProgram::finished, &app,
                     [](int code) { QCoreApplication::exit(code); });
    QObject::connect(
        &program, &cadrelle::webclient::ClientProgram::calendarShown, &app, [&program] {
            auto* window = program.calendarWindow();
            cadrelle::apps::quitAfterFirstPaint(window->CalendarControl->activeView(), window);
        });
    if (!program.Main())
        return 1;
    const int status = QApplication::exec();
    return app.failed() ? 1 : status;
}

} // namespace

int main(int argc, char* argv[]) {
    cadrelle::text::keepFreedMemoryForReuse();
    cadrelle::mainwindow::ReportingApplication app(argc, argv, cadrelle::webclient::kClientTitle);
    QApplication::setApplicationName(QStringLiteral("CadrelleClient"));
    // Qt's standard dialogs and buttons in French, as the program's own texts.
    cadrelle::ui::installQtFrenchTexts();
    QApplication::setQuitOnLastWindowClosed(false);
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
