#pragma once
// Operations timed in turn inside one benchmark loop: a measure and its
// floor (or one read at two store sizes) run one after the other, again and
// again, so that a machine whose load changes from one second to the next
// weighs on both alike. Each keeps the real time of every run; their
// medians go to the benchmark's counters (in milliseconds, under the names
// given), where BenchReport::printCounterRatio finds them.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace cadrelle::bench {

class Interleaved {
  public:
    explicit Interleaved(std::vector<std::string> names)
        : names_(std::move(names)), times_(names_.size()) {}

    // Runs f and keeps its real time as a run of operation `which`.
    template <class F> void time(std::size_t which, F&& f) {
        const auto start = std::chrono::steady_clock::now();
        f();
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        times_[which].push_back(took.count());
    }

    // The median time of operation `which`, in milliseconds (0 before any
    // run).
    double median(std::size_t which) const {
        std::vector<double> t = times_[which];
        if (t.empty())
            return 0;
        const auto middle = t.begin() + static_cast<std::ptrdiff_t>(t.size() / 2);
        std::nth_element(t.begin(), middle, t.end());
        return *middle;
    }

    // Sets one counter per operation: its median in milliseconds.
    void report(benchmark::State& state) const {
        for (std::size_t i = 0; i < names_.size(); ++i)
            state.counters[names_[i]] = median(i);
    }

  private:
    std::vector<std::string> names_;
    std::vector<std::vector<double>> times_;
};

} // namespace cadrelle::bench
