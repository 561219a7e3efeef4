// GetSlotRule with 500 rules in Regles and ReadConfigValue with 2,000 rows
// in Ini, each beside a raw prepared sqlite3 query on the same connection
// that returns the same row. After the runs one line per pair gives the
// ratio of the time per call: "ratio GetSlotRule/raw VALUE" (goal: at most
// 1; the lookup serves the rules it keeps in memory) and
// "ratio ReadConfigValue/raw VALUE" (goal: at most 1.5).
#include "bench/common/BenchReport.h"
#include "databases/modCreerBaseConfig.h"
#include "foundation/ConfigStore.h"
#include "foundation/SlotRules.h"
#include "foundation/modCadrelle.h"
#include "platform/jet/Connection.h"
#include "platform/text/OleDate.h"
#include "platform/text/VbValues.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace cadrelle;
using namespace cadrelle::foundation;

namespace {

// Fills a temporary settings database, checks that two lookup functions agree with two
// hand-prepared statements, then times all four. fillDatabase writes the settings, the rules and
// the g_moments that both rule benchmarks cycle through, while iniSection and iniItem rebuild the
// setting names for the other pair. RawRule and RawIni borrow the connection of ConfigDatabase(),
// so they may exist only between its opening and its closing. sameRows has to run after the
// filling and before the timing.
constexpr int kIniRows = 2000;
constexpr int kRules = 500;

std::vector<QDateTime> g_moments;

sqlite3* handle() {
    return ConfigDatabase().connection()->handle();
}

void fillDatabase() {
    jet::Database& db = ConfigDatabase();
    // One transaction around the 2,500 writes spares SQLite a commit for every row.
    db.beginTrans();
    // Ten items share a section while the item number runs on: i = 1234 writes RDVType123,
    // Item1234 and the value &H126572 (1234 * 977 in hexadecimal).
    for (int i = 0; i < kIniRows; ++i)
        WriteConfigValue(QStringLiteral("RDVType%1").arg(i / 10), QStringLiteral("Item%1").arg(i),
                         QStringLiteral("&H%1").arg(i * 977, 6, 16, QChar('0')));
    // Rules over 2024: each on one weekday, one week code, a two-hour range
    // and a period of a few months, so that a moment matches a handful.
    for (int i = 0; i < kRules; ++i) {
        // For i = 10 the rule starts 70 days into the year, on 11 March, lasts 30 + 40 days to 20
        // May, and covers 17:00 to 19:00 on weekday 4 in week code 2.
        const QDate from = QDate(2024, 1, 1).addDays((i * 37) % 300);
        const QDate to = from.addDays(30 + (i * 13) % 90);
        const int hour = 7 + (i % 11);
        // Each arg() call fills the lowest-numbered marker still left, so the calls must stay in
        // the order of the markers.
        db.execute(QStringLiteral("INSERT INTO Regles (DateDebut, DateFin, HeureDebut, HeureFin, "
                                  "JourNumero, Jour, Semaine, PraticienNumero, Praticien, TypeRV, "
                                  "TypeText, TypeColor) VALUES (%1, %2, #%3:00:00#, #%4:00:00#, "
                                  "%5, 'Jour', %6, %7, 'Dr %8', %9, 'Type', %10)")
                       .arg(text::jetDateLiteral(from), text::jetDateLiteral(to))
                       .arg(hour, 2, 10, QChar('0'))
                       .arg(hour + 2, 2, 10, QChar('0'))
                       .arg(i % 7 + 1)
                       .arg(i % 3 + 1)
                       .arg(i % 2 + 1)
                       .arg(i)
                       .arg(i % 8)
                       .arg(1000 + i));
    }
    db.commitTrans();
    // Steps of five days visit all seven weekdays in turn, from 1 January to 11 November, at half
    // past a full hour between 8:30 and 17:30.
    for (int i = 0; i < 64; ++i)
        g_moments.push_back(QDateTime(QDate(2024, 1, 1).addDays(i * 5), QTime(8 + i % 10, 30)));
}

// The raw floor: the same search on the same connection, prepared once.
struct RawRule {
    sqlite3_stmt* stmt = nullptr;
    // Needs the open database with its Regles table, since the statement is compiled here. Week
    // code 3 matches either parity, and the descending Compteur puts the newest of several
    // matching rules first.
    RawRule() {
        sqlite3_prepare_v2(handle(),
                           "SELECT PraticienNumero, Praticien, TypeRV, TypeText, TypeColor "
                           "FROM Regles WHERE DateDebut <= ?1 AND DateFin >= ?1 AND "
                           "HeureDebut <= ?2 AND HeureFin >= ?2 AND (Semaine = ?3 OR "
                           "Semaine = 3) AND JourNumero = ?4 ORDER BY Compteur DESC",
                           -1, &stmt, nullptr);
    }
    ~RawRule() { sqlite3_finalize(stmt); }
    // Takes only the first row and gives an empty string when no rule matches, which sameRows
    // compares with the Praticien of GetSlotRule.
    std::string praticien(const QDateTime& t) {
        sqlite3_bind_double(stmt, 1, text::toOleDate(t.date()));
        sqlite3_bind_double(stmt, 2, text::toOleTime(t.time()));
        sqlite3_bind_int(stmt, 3, WeekParity(t.date()));
        // Qt numbers Monday 1 to Sunday 7; the remainder turns that into Sunday 1, Monday 2, up to
        // Saturday 7.
        sqlite3_bind_int(stmt, 4, t.date().dayOfWeek() % 7 + 1);
        std::string result;
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            // The pointer belongs to SQLite and dies at the reset below, so the text is copied
            // first; a NULL column becomes an empty string.
            const auto* p = sqlite3_column_text(stmt, 1);
            result = p ? reinterpret_cast<const char*>(p) : "";
            benchmark::DoNotOptimize(sqlite3_column_int(stmt, 4));
        }
        // Without the reset, the next call could not bind new values to the statement.
        sqlite3_reset(stmt);
        return result;
    }
};

struct RawIni {
    sqlite3_stmt* stmt = nullptr;
    RawIni() {
        sqlite3_prepare_v2(handle(), "SELECT Valeur FROM Ini WHERE Section = ?1 AND Item = ?2", -1,
                           &stmt, nullptr);
    }
    ~RawIni() { sqlite3_finalize(stmt); }
    QString value(const QString& section, const QString& item) {
        // Lengths are in bytes, two per UTF-16 unit. SQLITE_STATIC makes no copy, so both strings
        // must outlive the step; the next call binds its own before it steps again.
        sqlite3_bind_text16(stmt, 1, section.utf16(), int(section.size() * 2), SQLITE_STATIC);
        sqlite3_bind_text16(stmt, 2, item.utf16(), int(item.size() * 2), SQLITE_STATIC);
        QString result;
        if (sqlite3_step(stmt) == SQLITE_ROW)
            result =
                QString::fromUtf16(static_cast<const char16_t*>(sqlite3_column_text16(stmt, 0)),
                                   sqlite3_column_bytes16(stmt, 0) / 2);
        sqlite3_reset(stmt);
        return result;
    }
};

// The case differs from the RDVType and Item that fillDatabase stored, so a row is found only
// where names compare without regard to case.
QString iniSection(int i) {
    return QStringLiteral("rdvtype%1").arg(i / 10);
}
QString iniItem(int i) {
    return QStringLiteral("ITEM%1").arg(i);
}

void BM_GetSlotRule(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(GetSlotRule(g_moments[i++ % g_moments.size()]));
}
BENCHMARK(BM_GetSlotRule);

void BM_GetSlotRule_raw(benchmark::State& state) {
    // Prepared outside the loop, so only binding, stepping, reading and resetting are timed.
    RawRule raw;
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(raw.praticien(g_moments[i++ % g_moments.size()]));
}
BENCHMARK(BM_GetSlotRule_raw);

void BM_ReadConfigValue(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadConfigValue(iniSection(i), iniItem(i), QString()));
        // 7 and 2,000 share no factor, so the walk reaches every row before it repeats: after 1995
        // comes 2, then 9.
        i = (i + 7) % kIniRows;
    }
}
BENCHMARK(BM_ReadConfigValue);

void BM_ReadConfigValue_raw(benchmark::State& state) {
    RawIni raw;
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(raw.value(iniSection(i), iniItem(i)));
        i = (i + 7) % kIniRows;
    }
}
BENCHMARK(BM_ReadConfigValue_raw);

// Both sides must find the same rows, or the ratio means nothing.
bool sameRows() {
    RawRule rawRule;
    int matched = 0;
    for (const QDateTime& t : g_moments) {
        const SlotRule r = GetSlotRule(t);
        if (r.Praticien.toStdString() != rawRule.praticien(t))
            return false;
        matched += r.Praticien.isEmpty() ? 0 : 1;
    }
    RawIni rawIni;
    // Every 97th row is a sample of 21 settings, from 0 to 1940.
    for (int i = 0; i < kIniRows; i += 97)
        if (ReadConfigValue(iniSection(i), iniItem(i), QString()) !=
            rawIni.value(iniSection(i), iniItem(i)))
            return false;
    std::printf("moments with a rule: %d of %zu\n", matched, g_moments.size());
    // Two lookups that both find nothing also agree, so at least one moment must have matched a
    // rule.
    return matched > 0;
}

} // namespace

int main(int argc, char** argv) {
    // Set before any date or time is made, so that local times do not depend on the machine's
    // zone.
    setenv("TZ", "Europe/Paris", 1);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    InitDefaults();
    if (!databases::CreateConfigDatabase(dir.path() + "/").createdNow() ||
        !OpenConfigDatabase(dir.path() + "/Config.mdb")) {
        std::fprintf(stderr, "cannot make the settings database\n");
        return 1;
    }
    fillDatabase();
    if (!sameRows()) {
        std::fprintf(stderr, "the raw queries do not return the same rows\n");
        return 1;
    }
    bench::BenchReport report;
    benchmark::RunSpecifiedBenchmarks(&report);
    // The ratio is looked up by benchmark name, so these strings must follow any renaming of the
    // functions.
    report.printRatio("GetSlotRule/raw", "BM_GetSlotRule", "BM_GetSlotRule_raw", 3);
    report.printRatio("ReadConfigValue/raw", "BM_ReadConfigValue", "BM_ReadConfigValue_raw", 3);
    // Closed while dir still exists, because its destructor deletes the folder with the database
    // file.
    CloseConfigDatabase();
    return 0;
}
