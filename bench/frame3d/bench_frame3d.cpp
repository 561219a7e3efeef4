// The web client's outer frame (505 x 469 pixels, etched border, vertical
// gradient of 463 lines) repainted whole, and a growing flood repainted
// alone. The floor is one fill of an image of the same size. After the runs:
// "ratio FullRepaint/clear VALUE" (the gradient's one line per row
// dominates) and "ratio GrowingFlood/FullRepaint VALUE" (well below 1: a
// growing flood must not repaint the frame).
#include "bench/common/BenchReport.h"
#include "bench/common/ClearFloor.h"
#include "controls/Frame3D/Frame3D.h"

#include <QApplication>
#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>

using cadrelle::frame3d::Frame3D;

namespace {

std::unique_ptr<Frame3D> loginFrame(QWidget& form) {
    auto frame = std::make_unique<Frame3D>(&form);
    cadrelle::activex::PropertyBag bag;
    bag.writeLong("FillGradient", 2);
    bag.writeLong("FillColor", 0x808080);
    bag.writeLong("BackColor", 0xE0E0E0);
    frame->readProperties(bag);
    frame->resize(505, 469);
    form.show();
    QCoreApplication::sendPostedEvents();
    return frame;
}

void BM_Clear(benchmark::State& state) {
    cadrelle::bench::clearImageLoop(state, 505, 469);
}

void BM_FullRepaint(benchmark::State& state) {
    QWidget form;
    auto frame = loginFrame(form);
    for (auto _ : state)
        frame->UserControl_Resize();
}

void BM_GrowingFlood(benchmark::State& state) {
    QWidget form;
    auto frame = loginFrame(form);
    int percent = 0;
    for (auto _ : state) {
        // One full repaint in 100 when the flood starts again from 1.
        percent = percent % 100 + 1;
        frame->setFloodPercent(percent);
    }
}

BENCHMARK(BM_Clear);
BENCHMARK(BM_FullRepaint);
BENCHMARK(BM_GrowingFlood);

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    cadrelle::bench::BenchReport report;
    benchmark::RunSpecifiedBenchmarks(&report);
    report.printRatio("FullRepaint/clear", "BM_FullRepaint", "BM_Clear", 1);
    report.printRatio("GrowingFlood/FullRepaint", "BM_GrowingFlood", "BM_FullRepaint", 2);
    return 0;
}
