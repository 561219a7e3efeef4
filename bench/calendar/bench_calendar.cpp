// The calendar's read of a week as the practice grows, on Events.mdb stores
// of 1,000, 10,000, 100,000 and 500,000 appointments (bench/common/
// EventStores.h: 60 a weekday back in time, plus monthly series). The week
// read is the last booked one: 300 appointments and the running series in
// every store. Prints:
//   ratio populate/indexed        the data layer's read of the week at
//                                 500,000 appointments (as the view asks
//                                 for it) beside the bounded indexed query
//                                 that returns the same rows from the same
//                                 file, prepared once (goal: at most 2)
//   ratio populate-growth         the same read at 500,000 over at 1,000
//                                 (goal: at most 1.5)
//   ratio populate-unchanged/raw  a re-read of the unchanged store beside
//                                 the indexed query (goal: at most 0.1)
//   occurrences-per-second        expansion of 2,000 monthly series over a
//                                 month (goal: at least a million)
// The reads and the query of the first two ratios run in turn in one loop
// (bench/common/Interleaved.h), each ratio taken of their medians, so that
// the machine's load weighs on both sides alike.

#include "bench/common/BenchReport.h"
#include "bench/common/EventStores.h"
#include "bench/common/Interleaved.h"
#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/model/Recurrence.h"
#include "platform/calendar/model/RecurrencePattern.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/text/OleDate.h"
#include "platform/text/ProcessMemory.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSet>

#include <cstdio>
#include <memory>

using namespace cadrelle::calendar;

namespace {

const int kSizes[] = {1000, 10000, 100000, 500000};
constexpr int kLargest = 500000;

QHash<int, QString> stores;

QDateTime weekFrom() {
    return QDateTime(cadrelle::bench::lastBookedWeek(), QTime(0, 0));
}
QDateTime weekTo() {
    return weekFrom().addDays(7);
}

std::unique_ptr<CalendarDataProvider> openProvider(int size) {
    auto provider = std::make_unique<CalendarDataProvider>();
    provider->setConnectionString(cadrelle::bench::storeConnection(stores.value(size)));
    if (!provider->open())
        qFatal("%s", qPrintable(provider->lastError()));
    return provider;
}

// The floor: the same rows, fetched the cheapest way an index allows, by
// statements prepared once on the same file. The week's plain
// appointments by a range of their start on its index (no appointment of
// these stores is longer than a day), the masters and patterns of the
// series shown by their keys, every column read.
class IndexedWeekQuery {
  public:
    IndexedWeekQuery(const QString& path, const QList<int>& masters, const QList<int>& patterns) {
        // Without the library's own locking, as the storage layer opens files.
        if (sqlite3_open_v2(path.toUtf8().constData(), &db_,
                            SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
            qFatal("cannot open %s", qPrintable(path));
        plain_ = prepare("SELECT * FROM Event WHERE StartDateTime >= ?1 AND StartDateTime < ?2 "
                         "AND +RecurrenceState = 0 ORDER BY StartDateTime");
        const auto list = [](const QList<int>& ids) {
            QStringList texts;
            for (int id : ids)
                texts << QString::number(id);
            return texts.isEmpty() ? QStringLiteral("0") : texts.join(QLatin1Char(','));
        };
        begin_ = prepare("BEGIN");
        commit_ = prepare("COMMIT");
        masters_ = prepare("SELECT * FROM Event WHERE EventID IN (" + list(masters) + ")");
        patterns_ = prepare("SELECT * FROM RecurrencePattern WHERE RecurrencePatternID IN (" +
                            list(patterns) + ")");
    }
    ~IndexedWeekQuery() {
        for (sqlite3_stmt* s : {plain_, masters_, patterns_, begin_, commit_})
            sqlite3_finalize(s);
        sqlite3_close(db_);
    }

    // Rows of the week's plain appointments; the series rows too.
    int run(int* seriesRows = nullptr) {
        readAll(begin_); // one read transaction, as the store's
        sqlite3_bind_double(plain_, 1, cadrelle::text::toOleDateTime(weekFrom()));
        sqlite3_bind_double(plain_, 2, cadrelle::text::toOleDateTime(weekTo()));
        const int plain = readAll(plain_);
        const int series = readAll(masters_) + readAll(patterns_);
        readAll(commit_);
        if (seriesRows)
            *seriesRows = series;
        return plain;
    }

  private:
    sqlite3_stmt* prepare(const QString& sql) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &s, nullptr) != SQLITE_OK)
            qFatal("%s: %s", qPrintable(sql), sqlite3_errmsg(db_));
        return s;
    }
    static int readAll(sqlite3_stmt* s) {
        int rows = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            // Every column in its stored type.
            for (int c = 0; c < sqlite3_column_count(s); ++c) {
                switch (sqlite3_column_type(s, c)) {
                case SQLITE_INTEGER:
                    benchmark::DoNotOptimize(sqlite3_column_int64(s, c));
                    break;
                case SQLITE_FLOAT:
                    benchmark::DoNotOptimize(sqlite3_column_double(s, c));
                    break;
                case SQLITE_TEXT:
                    benchmark::DoNotOptimize(sqlite3_column_text(s, c));
                    benchmark::DoNotOptimize(sqlite3_column_bytes(s, c));
                    break;
                case SQLITE_BLOB:
                    benchmark::DoNotOptimize(sqlite3_column_blob(s, c));
                    benchmark::DoNotOptimize(sqlite3_column_bytes(s, c));
                    break;
                default:
                    break;
                }
            }
            ++rows;
        }
        sqlite3_reset(s);
        return rows;
    }

    sqlite3* db_ = nullptr;
    sqlite3_stmt* plain_ = nullptr;
    sqlite3_stmt* masters_ = nullptr;
    sqlite3_stmt* patterns_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
};

std::unique_ptr<IndexedWeekQuery> floorQuery;

// Reads the week through the data layer once, learns the series it shows,
// and checks that the floor returns the same rows.
void prepareFloor() {
    auto provider = openProvider(kLargest);
    if (!provider->populate(weekFrom(), weekTo()))
        qFatal("%s", qPrintable(provider->lastError()));
    int plain = 0;
    QSet<int> masters, patterns;
    for (const CalendarEventPtr& e : provider->events()) {
        if (e->RecurrenceState == RecurrenceNone) {
            ++plain;
        } else if (const RecurrencePatternPtr p = e->recurrencePattern()) {
            patterns.insert(p->RecurrencePatternID);
            masters.insert(p->MasterEventID);
        }
    }
    floorQuery = std::make_unique<IndexedWeekQuery>(stores.value(kLargest), masters.values(),
                                                    patterns.values());
    int seriesRows = 0;
    const int floorPlain = floorQuery->run(&seriesRows);
    std::printf("the week shows %d appointments and %lld series\n", plain,
                static_cast<long long>(masters.size()));
    if (floorPlain != plain || seriesRows != 2 * masters.size() || masters.isEmpty())
        qFatal("the indexed query does not return the rows shown (%d appointments, %d series "
               "rows)",
               floorPlain, seriesRows);
}

void BM_IndexedWeekQuery(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(floorQuery->run());
}

void BM_PopulateWeek(benchmark::State& state) {
    auto provider = openProvider(static_cast<int>(state.range(0)));
    bool flip = false;
    for (auto _ : state) {
        // A range one second longer every other time: never skipped.
        flip = !flip;
        if (!provider->populate(weekFrom(), flip ? weekTo() : weekTo().addSecs(1)))
            qFatal("%s", qPrintable(provider->lastError()));
        benchmark::DoNotOptimize(provider->events().size());
    }
    state.counters["shown"] = static_cast<double>(provider->events().size());
}

// The ratios' measures: the week read at 1,000 and at 500,000 appointments
// and the indexed query, in turn (medians in the counters, milliseconds).
void BM_WeekReadsInTurn(benchmark::State& state) {
    auto small = openProvider(1000);
    auto large = openProvider(kLargest);
    cadrelle::bench::Interleaved reads({"indexed", "read-1000", "read-500000"});
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        const QDateTime to = flip ? weekTo() : weekTo().addSecs(1); // never skipped
        reads.time(0, [] { benchmark::DoNotOptimize(floorQuery->run()); });
        for (auto* provider : {small.get(), large.get()})
            reads.time(provider == small.get() ? 1 : 2, [&] {
                if (!provider->populate(weekFrom(), to))
                    qFatal("%s", qPrintable(provider->lastError()));
            });
    }
    reads.report(state);
}

void BM_PopulateUnchanged(benchmark::State& state) {
    auto provider = openProvider(kLargest);
    provider->populate(weekFrom(), weekTo());
    for (auto _ : state) {
        provider->populate(weekFrom(), weekTo());
        benchmark::DoNotOptimize(provider->wasSkipped());
    }
}

// 2,000 monthly series, two in three ended before the month expanded.
QList<CalendarEventPtr> seriesToExpand() {
    QList<CalendarEventPtr> masters;
    QRandomGenerator random(7);
    const QDate month(2026, 12, 1);
    for (int i = 0; i < 2000; ++i) {
        auto master = CalendarEvent::create();
        const QDate start = month.addDays(-1000 - random.bounded(1000));
        master->StartDateTime = QDateTime(start, QTime(8 + random.bounded(10), 0));
        master->EndDateTime = master->StartDateTime.addSecs(1800);
        auto pattern = master->createRecurrence();
        pattern->Options.type = RecurrenceMonthly;
        pattern->Options.dayOfMonth = 1 + random.bounded(28);
        if (i % 3 != 0) {
            pattern->PatternEndMethod = PatternEndByDate;
            pattern->PatternEndDate = month.addDays(-30 - random.bounded(300));
        }
        masters.append(master);
    }
    return masters;
}

void BM_Expand(benchmark::State& state) {
    const QList<CalendarEventPtr> masters = seriesToExpand();
    const QDate first(2026, 12, 1), last(2026, 12, 31);
    qint64 occurrences = 0;
    for (auto _ : state) {
        for (const CalendarEventPtr& master : masters)
            occurrences += occurrenceDates(*master->recurrencePattern(), first, last).size();
    }
    state.SetItemsProcessed(occurrences);
}

} // namespace

int main(int argc, char** argv) {
    cadrelle::text::keepFreedMemoryForReuse(); // as the programs run
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", "Europe/Paris");
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    for (int size : kSizes)
        stores.insert(size, cadrelle::bench::eventStore(size));
    prepareFloor();
    auto* populate = benchmark::RegisterBenchmark("BM_PopulateWeek", BM_PopulateWeek);
    for (int size : kSizes)
        populate->Arg(size);
    benchmark::RegisterBenchmark("BM_IndexedWeekQuery", BM_IndexedWeekQuery);
    benchmark::RegisterBenchmark("BM_WeekReadsInTurn", BM_WeekReadsInTurn)->MinTime(2);
    benchmark::RegisterBenchmark("BM_PopulateUnchanged", BM_PopulateUnchanged);
    benchmark::RegisterBenchmark("BM_Expand", BM_Expand);
    cadrelle::bench::BenchReport report;
    benchmark::RunSpecifiedBenchmarks(&report);
    std::printf("\n"); // the console reporter leaves a colour reset on the current line
    const std::string inTurn = "BM_WeekReadsInTurn/min_time:2.000";
    report.printCounterRatio("populate/indexed", inTurn, "read-500000", "indexed", 3);
    report.printCounterRatio("populate-growth", inTurn, "read-500000", "read-1000", 3);
    report.printRatio("populate-unchanged/raw", "BM_PopulateUnchanged", "BM_IndexedWeekQuery", 3);
    if (const auto expand = report.itemsPerSecond("BM_Expand"))
        std::printf("occurrences-per-second %.0f\n", *expand);
    floorQuery.reset();
    benchmark::Shutdown();
    return 0;
}
