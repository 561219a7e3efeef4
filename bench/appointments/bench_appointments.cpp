// Opening the appointment dialog on an existing appointment of the demo
// practice, as a double click does (ModifyEvent, then the dialog shown up
// to its first paint: its controls built, the appointment read into them,
// its slot reserved, its patient loaded), beside the first show and paint
// of a bare QDialog of the same size in the same run. Closing is not
// measured.
//
// Prints "ratio edit-dialog/bare-dialog VALUE" (goal: at most 3).

#include "bench/common/BenchReport.h"
#include "bench/common/PaintWatch.h"
#include "tools/make-demo/DemoPractice.h"

#include "appointments/Registration.h"
#include "appointments/frmEditEvent.h"
#include "mainwindow/frmMain.h"
#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/settings/UserSettings.h"
#include "platform/ui/RecordingUi.h"

#include <QApplication>
#include <QDialog>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace cadrelle;

namespace {

struct Practice {
    QTemporaryDir dir;
    std::unique_ptr<mainwindow::frmMain> window;
    calendar::CalendarEventPtr appointment;
    QSize dialogSize;

    Practice() {
        const QString folder = dir.path() + "/program";
        const QString error = demo::makeDemoPractice(folder);
        if (!error.isEmpty())
            qFatal("%s", qPrintable(error));
        qputenv("CADRELLE_HOME", folder.toUtf8());
        settings::setUserSettingsFile(dir.path() + "/user.ini");
        appointments::registerAppointmentWindows();
        window = std::make_unique<mainwindow::frmMain>();
        if (!window->Initialize(demo::demoCommandLine(1)) || !window->Load())
            qFatal("start-up failed");
        calendar::CalendarDataProvider& provider = *window->CalendarControl->dataProvider();
        const QDate today = QDate::currentDate();
        provider.populate(QDateTime(today.addDays(-7), QTime(0, 0)),
                          QDateTime(today.addDays(8), QTime(0, 0)));
        for (const auto& e : provider.events())
            if (e->RecurrenceState == calendar::RecurrenceNone && !e->Subject.isEmpty())
                appointment = e;
        if (!appointment)
            qFatal("the demo practice has no appointment");
    }
    ~Practice() { window->Unload(); }
};

std::unique_ptr<Practice>& practiceSlot() {
    static std::unique_ptr<Practice> p;
    return p;
}

Practice& practice() {
    if (!practiceSlot())
        practiceSlot() = std::make_unique<Practice>();
    return *practiceSlot();
}

void BareDialog(benchmark::State& state) {
    const QSize size = practice().dialogSize;
    for (auto _ : state) {
        QDialog dialog;
        bench::PaintWatch watch(&dialog);
        dialog.resize(size);
        dialog.show();
        if (!watch.waitForPaint())
            qFatal("the bare dialog was not painted");
        state.PauseTiming();
        dialog.close();
        state.ResumeTiming();
    }
}

void EditDialog(benchmark::State& state) {
    Practice& p = practice();
    auto& dialog = static_cast<appointments::frmEditEvent&>(p.window->frmEditEvent());
    for (auto _ : state) {
        calendar::CalendarEventPtr event = p.appointment;
        dialog.ModifyEvent(event);
        dialog.load();
        bench::PaintWatch watch(dialog.window());
        dialog.window()->show();
        if (!watch.waitForPaint())
            qFatal("the appointment dialog was not painted");
        state.PauseTiming();
        dialog.unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ui::RecordingUi quiet; // no box may stop a run
    benchmark::Initialize(&argc, argv);
    {
        // The bare dialog takes the appointment dialog's size.
        Practice& p = practice();
        auto& dialog = static_cast<appointments::frmEditEvent&>(p.window->frmEditEvent());
        calendar::CalendarEventPtr event = p.appointment;
        dialog.ModifyEvent(event);
        dialog.load();
        p.dialogSize = dialog.window()->size();
        dialog.unload();
    }
    benchmark::RegisterBenchmark("BareDialog", BareDialog)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("EditDialog", EditDialog)->Unit(benchmark::kMillisecond);
    bench::BenchReport report;
    benchmark::RunSpecifiedBenchmarks(&report);
    report.printRatio("edit-dialog/bare-dialog", "EditDialog", "BareDialog", 2);
    benchmark::Shutdown();
    practiceSlot().reset(); // before the application goes
    return 0;
}
