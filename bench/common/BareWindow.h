#pragma once
// The floor of the window benchmarks: the first paint of a bare top-level
// window of a given size, created, shown, painted and closed. It only means
// something on a real window system (run under X; xvfb-run works).

#include <QCoreApplication>
#include <QSize>
#include <QWidget>

#include <benchmark/benchmark.h>

namespace cadrelle::bench {

inline void bareWindowFirstPaint(benchmark::State& state, const QSize& size) {
    for (auto _ : state) {
        QWidget window;
        window.resize(size);
        window.show();
        window.repaint();
        QCoreApplication::processEvents();
    }
}

} // namespace cadrelle::bench
