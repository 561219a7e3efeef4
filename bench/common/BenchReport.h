#pragma once
// What every benchmark program prints after its runs: the console report,
// then "ratio NAME VALUE" lines comparing a measured run to a floor measured
// in the same process. BenchReport is the console reporter that keeps, by
// benchmark name, the real time per iteration, the items per second and the
// counters of each run; printRatio writes one ratio line.
//
// Times are kept in seconds whatever unit a benchmark shows, so runs shown
// in different units still compare. A run that did no iteration or stopped
// on an error keeps nothing: its time would make a ratio meaningless. With
// repetitions the last run of a name wins (aggregates have their own names).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace cadrelle::bench {

// Prints "ratio NAME VALUE" with precision digits after the point.
inline void printRatio(const char* name, double value, int precision) {
    std::printf("ratio %s %.*f\n", name, precision, value);
}

class BenchReport : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.iterations <= 0 || r.error_occurred)
                continue;
            perIteration_[r.benchmark_name()] =
                r.real_accumulated_time / static_cast<double>(r.iterations);
            const auto items = r.counters.find("items_per_second");
            if (items != r.counters.end())
                itemsPerSecond_[r.benchmark_name()] = items->second;
            for (const auto& [name, value] : r.counters)
                counters_[r.benchmark_name()][name] = value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Real seconds per iteration of the run called name; empty when it did
    // not run (filtered out, skipped, no iteration).
    std::optional<double> perIteration(const std::string& name) const {
        const auto it = perIteration_.find(name);
        return it == perIteration_.end() ? std::nullopt : std::optional<double>(it->second);
    }

    // The items_per_second counter of the run called name (set by
    // State::SetItemsProcessed); empty when the run has none.
    std::optional<double> itemsPerSecond(const std::string& name) const {
        const auto it = itemsPerSecond_.find(name);
        return it == itemsPerSecond_.end() ? std::nullopt : std::optional<double>(it->second);
    }

    // Prints "ratio NAME VALUE", VALUE being the time per iteration of
    // measured over floor's. Prints nothing when either did not run or the
    // floor took no measurable time. True when the line was printed.
    bool printRatio(const char* name, const std::string& measured, const std::string& floor,
                    int precision) const {
        const auto top = perIteration(measured);
        const auto bottom = perIteration(floor);
        if (!top || !bottom || *bottom <= 0)
            return false;
        bench::printRatio(name, *top / *bottom, precision);
        return true;
    }

    // The counter called counter of the run called name; empty when either
    // is missing.
    std::optional<double> counter(const std::string& name, const std::string& counter) const {
        const auto run = counters_.find(name);
        if (run == counters_.end())
            return std::nullopt;
        const auto it = run->second.find(counter);
        return it == run->second.end() ? std::nullopt : std::optional<double>(it->second);
    }

    // Prints "ratio NAME VALUE", VALUE being the counter measured of the run
    // called run over its counter floor (the medians an Interleaved loop
    // keeps). Prints nothing when either is missing or the floor is not
    // above 0. True when the line was printed.
    bool printCounterRatio(const char* name, const std::string& run, const std::string& measured,
                           const std::string& floor, int precision) const {
        const auto top = counter(run, measured);
        const auto bottom = counter(run, floor);
        if (!top || !bottom || *bottom <= 0)
            return false;
        bench::printRatio(name, *top / *bottom, precision);
        return true;
    }

  private:
    std::map<std::string, std::map<std::string, double>> counters_;
    std::map<std::string, double> perIteration_;
    std::map<std::string, double> itemsPerSecond_;
};

} // namespace cadrelle::bench
