// Writes images of the web client, on the demo practice served by the
// agenda-server stand-in of the tests on loopback, so that its look can be
// judged:
//   client-login.png      the login form, filled, before connecting
//   client-busy.png       the login form while it downloads
//   client-calendar.png   the calendar window after the login
//   client-refresh.png    the progress form of "Rafraichir..."
//   client-appointment.png  a downloaded appointment opened (read-only)
//   client-about.png      the About box
// The web client's folder is a temporary one. Run it under a virtual X
// server:
//   xvfb-run -a -s "-screen 0 1600x1000x24" client-screens OUTPUT_FOLDER
#include "AgendaServerStandIn.h"

#include "mainwindow/Windows.h"
#include "platform/activex/UserControl.h"
#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/IndexedToolBar.h"
#include "platform/settings/ProfileStrings.h"
#include "platform/ui/RecordingUi.h"
#include "tools/make-demo/DemoPractice.h"
#include "webclient/ClientMain.h"
#include "webclient/ServerProtocol.h"
#include "webclient/frmInit.h"
#include "webclient/frmMainClient.h"
#include "webclient/frmRefresh.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>

using namespace cadrelle;

namespace {

QString out;

bool save(QWidget* window, const char* name) {
    QApplication::processEvents();
    const QString path = out + QLatin1Char('/') + QLatin1String(name);
    if (!window->grab().save(path)) {
        std::fprintf(stderr, "client-screens: cannot write %s\n", path.toUtf8().constData());
        return false;
    }
    std::printf("%s\n", path.toUtf8().constData());
    return true;
}

void pump(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool waitUntil(const std::function<bool()>& done) {
    QDeadlineTimer deadline(60000);
    while (!done() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: client-screens OUTPUT_FOLDER\n");
        return 2;
    }
    out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(out);
    ui::RecordingUi boxes; // nothing waits for a click

    QTemporaryDir tmp;
    const QString client = tmp.path() + QStringLiteral("/client");
    const QString server = tmp.path() + QStringLiteral("/server");
    QDir().mkpath(client);
    if (const QString error = demo::makeDemoPractice(server); !error.isEmpty()) {
        std::fprintf(stderr, "client-screens: %s\n", error.toUtf8().constData());
        return 1;
    }
    settings::writeProfileString(QStringLiteral("Cadrelle"), QStringLiteral("SharedCipherKey"),
                                 demo::kDemoCipherKey, client + QStringLiteral("/Config.ini"));
    qputenv("CADRELLE_HOME", client.toUtf8());
    testing::AgendaServerStandIn standIn;
    standIn.setAccount(QStringLiteral("dupont"), QStringLiteral("secret"), demo::kDemoCipherKey);
    standIn.setDataFolder(server + QStringLiteral("/Donnees/"));

    webclient::ClientProgram program;
    if (!program.Main())
        return 1;
    webclient::frmInit& login = program.login();
    login.Text1(0)->setText(QStringLiteral("127.0.0.1"));
    login.Text1(1)->setText(QString::number(standIn.port()));
    login.Text1(2)->setText(QStringLiteral("dupont"));
    login.Text1(3)->setText(QStringLiteral("secret"));
    pump(300);
    bool ok = save(login.window(), "client-login.png");

    // The busy look: the server waits a moment before answering "events".
    standIn.script("/events", testing::ScriptedReply::of(testing::ScriptedReply::Kind::Hang));
    forms::click(login.btn_Connect);
    waitUntil([&] { return standIn.paths().size() >= 3; });
    pump(400);
    ok = save(login.window(), "client-busy.png") && ok;
    // Then the real login.
    login.Req->abort();
    standIn.clearLog();
    QMetaObject::invokeMethod(
        &login, [&login] { login.Events(); }, Qt::QueuedConnection);
    if (!waitUntil([&] { return program.calendarWindow() != nullptr; })) {
        std::fprintf(stderr, "client-screens: the login did not end\n");
        return 1;
    }
    webclient::frmMain* window = program.calendarWindow();
    window->showNormal();
    window->resize(1500, 900);
    pump(800);
    ok = save(window, "client-calendar.png") && ok;

    // "Rafraichir...": the progress form while the server takes its time.
    webclient::requestTimeouts().receiveMs = 2000;
    standIn.script("/EVENTSREFRESH",
                   testing::ScriptedReply::of(testing::ScriptedReply::Kind::Hang));
    QTimer::singleShot(700, [&] {
        if (program.refresh().isLoaded())
            ok = save(program.refresh().window(), "client-refresh.png") && ok;
    });
    window->ZentaToolbar1->clickButton(12);

    QTimer::singleShot(500, [&] {
        if (QWidget* about = QApplication::activeModalWidget()) {
            ok = save(about, "client-about.png") && ok;
            QMouseEvent click(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5),
                              Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(about, &click); // any click closes it
        }
    });
    window->menuClick(QStringLiteral("mnuAbout"));

    // A downloaded appointment opened as with "&Ouvrir": read-only, "Retour".
    window->CalendarControl->populate();
    const auto shown = window->CalendarControl->dataProvider()->events();
    if (shown.isEmpty()) {
        std::fprintf(stderr, "client-screens: no appointment shown\n");
        ok = false;
    } else {
        QTimer::singleShot(700, [&] {
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                ok = save(dialog, "client-appointment.png") && ok;
                if (QWidget* back = dialog->findChild<QWidget*>(QStringLiteral("cmdCancel")))
                    forms::click(back);
            }
        });
        calendar::CalendarEventPtr event = shown.first();
        window->EditAppointment(event);
    }
    window->Unload();
    return ok ? 0 : 1;
}
