// The web client's login on an agenda of 20,000 appointments: "Init",
// "config" and "events" against the agenda-server stand-in on loopback, the
// archives decoded, unpacked and opened, the calendar window shown and
// painted; beside the agenda program opening the same files in the same
// run: the same bytes copied into its data folder, then its start-up up to
// the first painted calendar. Each side ends when its calendar has been
// painted at the same size.
//
// Prints "ratio client-login/local-open VALUE" (goal: at most 2).

#include "bench/common/BenchReport.h"
#include "bench/common/PaintWatch.h"
#include "tools/make-demo/DemoPractice.h"

#include "AgendaServerStandIn.h"

#include "mainwindow/frmMain.h"
#include "platform/activex/UserControl.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/forms/Buttons.h"
#include "platform/settings/ProfileStrings.h"
#include "platform/settings/UserSettings.h"
#include "platform/ui/RecordingUi.h"
#include "webclient/ClientMain.h"
#include "webclient/frmInit.h"
#include "webclient/frmMainClient.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const QSize kSize(1600, 900);
const QString kUser = QStringLiteral("dupont");
const QString kPassword = QStringLiteral("secret");

struct World {
    QTemporaryDir dir;
    QString program;    // CADRELLE_HOME: Agenda.ini, Config.ini, the client's files
    QString serverData; // the server's Config.mdb and Events.mdb
    QString agendaData; // the agenda program's data folder
    cadrelle::testing::AgendaServerStandIn server;

    World() {
        program = dir.path() + "/program";
        cadrelle::demo::DemoOptions options;
        options.extraAppointments = 20000;
        const QString error = cadrelle::demo::makeDemoPractice(program, options);
        if (!error.isEmpty())
            qFatal("%s", qPrintable(error));
        agendaData = program + "/Donnees/";
        serverData = dir.path() + "/server/";
        QDir().mkpath(serverData);
        for (const char* name : {"Config.mdb", "Events.mdb"})
            QFile::copy(agendaData + name, serverData + name);
        qputenv("CADRELLE_HOME", program.toUtf8());
        cadrelle::settings::setUserSettingsFile(dir.path() + "/user.ini");
        cadrelle::settings::writeProfileString(
            "Cadrelle", "SharedCipherKey", cadrelle::demo::kDemoCipherKey, program + "/Config.ini");
        server.setAccount(kUser, kPassword, cadrelle::demo::kDemoCipherKey);
        server.setDataFolder(serverData);
        server.setCacheArchives(true); // the server's zipping is not the client's work
        server.warmArchives();
    }
};

World& world() {
    static World w;
    return w;
}

cadrelle::ui::RecordingUi* boxes = nullptr; // no box may wait for a click

// The last message box shown, for a start that failed.
QString lastMessage() {
    const auto messages = boxes->messages();
    return messages.empty() ? QStringLiteral("no message") : messages.back().text;
}

bool waitUntil(const std::function<bool()>& done) {
    QDeadlineTimer deadline(120000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

void ClientLogin(benchmark::State& state) {
    World& w = world();
    for (auto _ : state) {
        auto program = std::make_unique<cadrelle::webclient::ClientProgram>();
        if (!program->Main())
            qFatal("the web client did not start: %s", qPrintable(lastMessage()));
        cadrelle::webclient::frmInit& login = program->login();
        if (!login.isLoaded())
            qFatal("the login form did not open: %s", qPrintable(lastMessage()));
        login.Text1(0)->setText("127.0.0.1");
        login.Text1(1)->setText(QString::number(w.server.port()));
        login.Text1(2)->setText(kUser);
        login.Text1(3)->setText(kPassword);
        cadrelle::forms::click(login.btn_Connect);
        if (!waitUntil([&] { return program->calendarWindow() != nullptr; }))
            qFatal("the login did not end: %s", qPrintable(lastMessage()));
        // Shown: the calendar painted once at the size of the agenda's below.
        cadrelle::webclient::frmMain* window = program->calendarWindow();
        cadrelle::bench::PaintWatch watch(window->CalendarControl->activeView());
        window->resize(kSize);
        window->CalendarControl->activeView()->update();
        if (!watch.waitForPaint())
            qFatal("the calendar was not painted");
        state.PauseTiming();
        program.reset();
        state.ResumeTiming();
    }
}

void LocalOpen(benchmark::State& state) {
    World& w = world();
    const QString commandLine = cadrelle::demo::demoCommandLine(1);
    for (auto _ : state) {
        for (const char* name : {"Config.mdb", "Events.mdb"}) {
            QFile::remove(w.agendaData + name);
            if (!QFile::copy(w.serverData + name, w.agendaData + name))
                qFatal("copy failed");
        }
        auto* window = new cadrelle::mainwindow::frmMain;
        if (!window->Initialize(commandLine) || !window->Load())
            qFatal("start-up failed");
        cadrelle::bench::PaintWatch watch(window->CalendarControl->activeView());
        window->resize(kSize);
        window->show();
        if (!watch.waitForPaint())
            qFatal("the calendar was not painted");
        state.PauseTiming();
        window->Unload();
        delete window;
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(ClientLogin)->Unit(benchmark::kMillisecond);
BENCHMARK(LocalOpen)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", "Europe/Paris");
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsSet("DISPLAY") ? "xcb" : "offscreen");
    QApplication app(argc, argv);
    cadrelle::ui::RecordingUi recording;
    boxes = &recording;
    benchmark::Initialize(&argc, argv);
    world();
    cadrelle::bench::BenchReport report;
    benchmark::RunSpecifiedBenchmarks(&report);
    report.printRatio("client-login/local-open", "ClientLogin", "LocalOpen", 2);
    return 0;
}
