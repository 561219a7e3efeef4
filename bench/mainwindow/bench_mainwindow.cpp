// Start-up of the agenda program in a fresh process, on a data folder whose
// Events.mdb holds 500,000 appointments (bench/common/EventStores.h) and
// whose Config.mdb holds 500 booking rules, up to its first painted
// calendar (the program quits at that paint), beside a fresh process that
// shows a bare Qt window the same way up to its first paint (bare-window):
// "ratio startup/bare-process VALUE" (goal: at most 3).
//
// Then a repaint of the shown work week while another connection holds
// Config.mdb (BEGIN EXCLUSIVE, as another workstation would) beside the same
// repaint with the file free, on a practice of 20,000 appointments:
// "ratio paint-settings-locked/paint VALUE" (painting never waits for the
// lock: about 1; the console report gives the locked repaint's time, goal
// under 100 ms).
//
// Window measures only mean something on a real window system: run them
// under X (xvfb-run works).

#include "bench/common/BenchReport.h"
#include "bench/common/EventStores.h"
#include "platform/text/ProcessMemory.h"
#include "tools/make-demo/DemoPractice.h"

#include "mainwindow/frmMain.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/settings/UserSettings.h"
#include "platform/ui/RecordingUi.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <benchmark/benchmark.h>

namespace {

const QSize kSize(1600, 900);
constexpr int kRuns = 8;

// The program folder of the large practice, made once.
const QString& bigPractice() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString folder = dir.path() + "/program";
        cadrelle::demo::DemoOptions options;
        options.extraAppointments = 20000;
        options.extraRules = 500;
        const QString error = cadrelle::demo::makeDemoPractice(folder, options);
        if (!error.isEmpty())
            qFatal("%s", qPrintable(error));
        qputenv("CADRELLE_HOME", folder.toUtf8());
        cadrelle::settings::setUserSettingsFile(dir.path() + "/user.ini");
        return folder;
    }();
    return path;
}

// The program folder of the agenda on the 500,000 store, made once.
const QString& storeOf500k() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString folder = dir.path() + "/program";
        cadrelle::demo::DemoOptions options;
        options.around = cadrelle::bench::lastBookedDay();
        options.extraRules = 500;
        const QString error = cadrelle::demo::makeDemoPractice(folder, options);
        if (!error.isEmpty())
            qFatal("%s", qPrintable(error));
        cadrelle::bench::copyOfEventStore(500000, folder + "/Donnees");
        QDir().mkpath(dir.path() + "/config");
        return folder;
    }();
    return path;
}

// Runs a program of this folder to its end; the whole run is measured.
void runToTheEnd(const QString& program, const QStringList& arguments,
                 const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QCoreApplication::applicationDirPath() + "/" + program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        qFatal("%s did not end well: %s", qPrintable(program),
               process.readAllStandardError().constData());
}

void StartupProcess(benchmark::State& state) {
    const QString folder = storeOf500k();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("CADRELLE_HOME", folder);
    env.insert("CADRELLE_QUIT_AFTER_PAINT", "1");
    env.insert("XDG_CONFIG_HOME", folder + "/../config");
    const QStringList arguments{cadrelle::demo::demoCommandLine(1)};
    for (auto _ : state)
        runToTheEnd("cadrelle", arguments, env);
}

void BareWindowProcess(benchmark::State& state) {
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (auto _ : state)
        runToTheEnd("bare-window", {}, env);
}

// Repaints of the shown work week; with settingsLocked, another connection
// holds Config.mdb for the whole run.
void repaintWeek(benchmark::State& state, bool settingsLocked) {
    const QString folder = bigPractice();
    auto* w = new cadrelle::mainwindow::frmMain;
    if (!w->Initialize(cadrelle::demo::demoCommandLine(1)) || !w->Load())
        qFatal("start-up failed");
    w->resize(kSize);
    w->show();
    QWidget* view = w->CalendarControl->activeView();
    view->repaint();
    QCoreApplication::processEvents();
    sqlite3* holder = nullptr;
    if (settingsLocked) {
        const QByteArray path = (folder + "/Donnees/Config.mdb").toUtf8();
        if (sqlite3_open_v2(path.constData(), &holder, SQLITE_OPEN_READWRITE, nullptr) !=
                SQLITE_OK ||
            sqlite3_busy_timeout(holder, 10000) != SQLITE_OK ||
            sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK)
            qFatal("Config.mdb could not be held: %s", sqlite3_errmsg(holder));
    }
    for (auto _ : state) {
        view->repaint();
        QCoreApplication::processEvents();
    }
    if (holder) {
        sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(holder);
    }
    w->Unload();
    delete w;
}

void Repaint(benchmark::State& state) {
    repaintWeek(state, false);
}
void RepaintSettingsLocked(benchmark::State& state) {
    repaintWeek(state, true);
}

} // namespace

// The time is the processes' (real time), a few whole runs each.
BENCHMARK(StartupProcess)->Unit(benchmark::kMillisecond)->Iterations(kRuns)->UseRealTime();
BENCHMARK(BareWindowProcess)->Unit(benchmark::kMillisecond)->Iterations(kRuns)->UseRealTime();
BENCHMARK(Repaint)->Unit(benchmark::kMillisecond);
BENCHMARK(RepaintSettingsLocked)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    cadrelle::text::keepFreedMemoryForReuse(); // as the programs run
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", "Europe/Paris");
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsSet("DISPLAY") ? "xcb" : "offscreen");
    QApplication app(argc, argv);
    cadrelle::ui::RecordingUi boxes; // no start-up box may wait for a click
    benchmark::Initialize(&argc, argv);
    cadrelle::bench::BenchReport report;
    benchmark::RunSpecifiedBenchmarks(&report);
    const std::string runs = "/iterations:" + std::to_string(kRuns) + "/real_time";
    report.printRatio("startup/bare-process", "StartupProcess" + runs, "BareWindowProcess" + runs,
                      3);
    report.printRatio("paint-settings-locked/paint", "RepaintSettingsLocked", "Repaint", 3);
    return 0;
}
