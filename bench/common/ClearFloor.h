#pragma once
// The floor of the control repaint benchmarks: one fill of an image of the
// control's size, what the cheapest possible repaint of its back buffer
// costs.

#include <benchmark/benchmark.h>

#include <QImage>

namespace cadrelle::bench {

// Runs the benchmark loop of state filling a width x height image.
inline void clearImageLoop(benchmark::State& state, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::lightGray);
        benchmark::DoNotOptimize(image.constBits());
    }
}

} // namespace cadrelle::bench
