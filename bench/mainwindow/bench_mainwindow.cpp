// Start-up of the agenda program up to its first painted calendar, on a
// data folder holding 20,000 appointments and 500 booking rules, beside the
// first paint of a bare window of the same size in the same run.
//
// Prints "ratio startup/bare-window VALUE" (goal: at most 4).
//
// Then a repaint of the shown work week while another connection holds
// Config.mdb (BEGIN EXCLUSIVE, as another workstation would) beside the same
// repaint with the file free: "ratio paint-settings-locked/paint VALUE"
// (painting never waits for the lock: about 1; the console report gives
// the locked repaint's time, goal under 100 ms).

#include "bench/common/BareWindow.h"
#include "bench/common/BenchReport.h"
#include "tools/make-demo/DemoPractice.h"

#include "mainwindow/frmMain.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/settings/UserSettings.h"
#include "platform/ui/RecordingUi.h"

#include <QApplication>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <benchmark/benchmark.h>

namespace {

const QSize kSize(1600, 900);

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

// Creation, loading, layout and the first paint of the main window. With
// withoutRuleColours the cells are painted without asking the booking rules
// (to show what the rule lookups cost).
void startupToFirstPaint(benchmark::State& state, bool withoutRuleColours) {
    bigPractice();
    const QString commandLine = cadrelle::demo::demoCommandLine(1);
    for (auto _ : state) {
        auto* w = new cadrelle::mainwindow::frmMain;
        if (!w->Initialize(commandLine) || !w->Load())
            qFatal("start-up failed");
        if (withoutRuleColours)
            QObject::disconnect(w->CalendarControl,
                                &cadrelle::calendar::CalendarControl::beforeDrawDayViewCell, w,
                                nullptr);
        w->resize(kSize);
        w->show();
        w->CalendarControl->activeView()->repaint();
        QCoreApplication::processEvents();
        state.PauseTiming();
        w->Unload();
        delete w;
        state.ResumeTiming();
    }
}

void StartupToFirstPaint(benchmark::State& state) {
    startupToFirstPaint(state, false);
}
void StartupWithoutRuleColours(benchmark::State& state) {
    startupToFirstPaint(state, true);
}

// The same start-up without showing the window: what the databases and the
// store cost, apart from layout and painting.
void StartupWithoutPaint(benchmark::State& state) {
    bigPractice();
    const QString commandLine = cadrelle::demo::demoCommandLine(1);
    for (auto _ : state) {
        auto* w = new cadrelle::mainwindow::frmMain;
        if (!w->Initialize(commandLine) || !w->Load())
            qFatal("start-up failed");
        state.PauseTiming();
        w->Unload();
        delete w;
        state.ResumeTiming();
    }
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

void BareWindowFirstPaint(benchmark::State& state) {
    cadrelle::bench::bareWindowFirstPaint(state, kSize);
}

} // namespace

BENCHMARK(StartupToFirstPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(StartupWithoutRuleColours)->Unit(benchmark::kMillisecond);
BENCHMARK(StartupWithoutPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BareWindowFirstPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(Repaint)->Unit(benchmark::kMillisecond);
BENCHMARK(RepaintSettingsLocked)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", "Europe/Paris");
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsSet("DISPLAY") ? "xcb" : "offscreen");
    QApplication app(argc, argv);
    cadrelle::ui::RecordingUi boxes; // no start-up box may wait for a click
    benchmark::Initialize(&argc, argv);
    cadrelle::bench::BenchReport report;
    benchmark::RunSpecifiedBenchmarks(&report);
    report.printRatio("startup/bare-window", "StartupToFirstPaint", "BareWindowFirstPaint", 3);
    report.printRatio("paint-settings-locked/paint", "RepaintSettingsLocked", "Repaint", 3);
    return 0;
}
