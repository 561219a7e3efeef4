// What the programs do with the cipher: a new object keyed with the shared
// key deciphers one command line (keying costs 521 block encipherments), and
// a 1000-character text is enciphered. The floor is one bare block
// encipherment of an already keyed object. After the runs one line per case
// gives the time per call over the floor's: "ratio DecryptCommandLine/block
// VALUE" (a little above 521 when keying dominates, as it should) and "ratio
// Encrypt1000/block VALUE" (127 blocks, each with its pass of the event
// loop).
#include "bench/common/BenchReport.h"
#include "foundation/EnCryptX.h"

#include <QApplication>

#include <benchmark/benchmark.h>

using cadrelle::foundation::EnCryptX;

namespace {

const QString kKey = QStringLiteral("%&RmzP@wHj362Q417");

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

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    cadrelle::bench::BenchReport report;
    benchmark::RunSpecifiedBenchmarks(&report);
    report.printRatio("DecryptCommandLine/block", "BM_DecryptCommandLine", "BM_Block", 1);
    report.printRatio("Encrypt1000/block", "BM_Encrypt1000", "BM_Block", 1);
    benchmark::Shutdown();
    return 0;
}
