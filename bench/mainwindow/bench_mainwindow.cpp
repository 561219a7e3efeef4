// Start-up of the agenda program up to its first painted calendar, on a
// data folder holding 20,000 appointments and 500 booking rules, beside the
// first paint of a bare window of the same size in the same run.
//
// Prints "ratio startup/bare-window VALUE" (goal: at most 4).

#include "bench/common/BareWindow.h"
#include "bench/common/BenchReport.h"
#include "tools/make-demo/DemoPractice.h"

#include "mainwindow/frmMain.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/settings/UserSettings.h"
#include "platform/ui/RecordingUi.h"

#include <QApplication>
#include <QTemporaryDir>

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

void BareWindowFirstPaint(benchmark::State& state) {
    cadrelle::bench::bareWindowFirstPaint(state, kSize);
}

} // namespace

BENCHMARK(StartupToFirstPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(StartupWithoutRuleColours)->Unit(benchmark::kMillisecond);
BENCHMARK(StartupWithoutPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BareWindowFirstPaint)->Unit(benchmark::kMillisecond);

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
    return 0;
}
