// What the programs do with the cipher: a new object keyed with the shared
// key deciphers one command line (keying costs 521 block encipherments), and
// a 1000-character text is enciphered. The floor is one bare block
// encipherment of an already keyed object. After the runs one line per case
// gives the time per call over the floor's: "ratio DecryptCommandLine/block
// VALUE" (a little above 521 when keying dominates, as it should) and "ratio
// Encrypt1000/block VALUE" (127 blocks, each with its pass of the event
// loop).
#include "foundation/EnCryptX.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

using cadrelle::foundation::EnCryptX;

namespace {

const QString kKey = QStringLiteral("%&RmzP@wHj362Q417");
std::map<std::string, double> g_perCall;

void BM_Block(benchmark::State& state) {
    EnCryptX cipher;
    cipher.setKey(kKey);
    std::uint32_t L = 1, R = 2;
    for (auto _ : state) {
        cipher.encipherBlock(L, R);
        benchmark::DoNotOptimize(L);
        benchmark::DoNotOptimize(R);
    }
}

void BM_DecryptCommandLine(benchmark::State& state) {
    const QString line = EnCryptX().EncryptString("7", kKey, true);
    for (auto _ : state) {
        EnCryptX cipher;
        benchmark::DoNotOptimize(cipher.DecryptString(line, kKey, true));
    }
}

void BM_Encrypt1000(benchmark::State& state) {
    EnCryptX cipher;
    cipher.setKey(kKey);
    const QString text(1000, u'x');
    for (auto _ : state)
        benchmark::DoNotOptimize(cipher.EncryptString(text, kKey, true));
}

BENCHMARK(BM_Block);
BENCHMARK(BM_DecryptCommandLine);
BENCHMARK(BM_Encrypt1000);

// Collects the real time per iteration of every run.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.iterations > 0)
                g_perCall[r.benchmark_name()] = r.real_accumulated_time / double(r.iterations);
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double floor = g_perCall["BM_Block"];
    if (floor > 0) {
        std::printf("ratio DecryptCommandLine/block %.1f\n",
                    g_perCall["BM_DecryptCommandLine"] / floor);
        std::printf("ratio Encrypt1000/block %.1f\n", g_perCall["BM_Encrypt1000"] / floor);
    }
    benchmark::Shutdown();
    return 0;
}
