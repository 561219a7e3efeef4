// A "KDE 2" button of 80 x 24 pixels with a 16 x 16 picture, as most of the
// forms' buttons are. The floor is one fill of an image of the same size.
// After the runs: "ratio ForcedPaint/clear VALUE" (a whole repaint: the
// gradient's one line per row, the caption and the picture),
// "ratio SkippedPaint/ForcedPaint VALUE" and "ratio HoverMove/ForcedPaint
// VALUE", both far below 1: a request that changes neither state nor
// caption, and a move over an already hovered button, must not paint.
#include "bench/common/BenchReport.h"
#include "bench/common/ClearFloor.h"
#include "controls/Knobwell/Knobwell.h"

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

#include <memory>

using cadrelle::controls::Knobwell;

namespace {

std::unique_ptr<Knobwell> formButton(QWidget& form) {
    auto knob = std::make_unique<Knobwell>(&form);
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(QColor(200, 40, 40));
    cadrelle::activex::PropertyBag bag;
    bag.writeLong("BTYPE", 14);
    bag.writeString("TX", "&Valider");
    bag.writePicture("PICN", cadrelle::activex::Picture::fromImage(img));
    knob->readProperties(bag);
    knob->setGeometry(0, 0, 80, 24);
    form.show();
    QCoreApplication::sendPostedEvents();
    return knob;
}

void BM_Clear(benchmark::State& state) {
    cadrelle::bench::clearImageLoop(state, 80, 24);
}

void BM_ForcedPaint(benchmark::State& state) {
    QWidget form;
    auto knob = formButton(form);
    for (auto _ : state)
        knob->DrawButton(0, true);
}

void BM_SkippedPaint(benchmark::State& state) {
    QWidget form;
    auto knob = formButton(form);
    for (auto _ : state)
        knob->DrawButton(0, false);
}

void BM_HoverMove(benchmark::State& state) {
    QWidget form;
    auto knob = formButton(form);
    knob->setMouseOverProbe([] { return true; });
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(knob.get(), &move);
    for (auto _ : state)
        QApplication::sendEvent(knob.get(), &move);
}

BENCHMARK(BM_Clear);
BENCHMARK(BM_ForcedPaint);
BENCHMARK(BM_SkippedPaint);
BENCHMARK(BM_HoverMove);

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    cadrelle::bench::BenchReport report;
    benchmark::RunSpecifiedBenchmarks(&report);
    report.printRatio("ForcedPaint/clear", "BM_ForcedPaint", "BM_Clear", 1);
    report.printRatio("SkippedPaint/ForcedPaint", "BM_SkippedPaint", "BM_ForcedPaint", 3);
    report.printRatio("HoverMove/ForcedPaint", "BM_HoverMove", "BM_ForcedPaint", 3);
    return 0;
}
