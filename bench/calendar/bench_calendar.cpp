// The calendar store at the size of a busy practice: 100,000 appointments
// and 2,000 series in Events.mdb. Goals: a re-read of one work week (about
// 300 visible appointments) at most twice a raw prepared range query on
// the same file; a re-read of an unchanged store at most a tenth of it;
// expansion of 2,000 series over a month at least a million occurrences a
// second. Prints "ratio NAME VALUE" and "occurrences-per-second VALUE".

#include "bench/common/BenchReport.h"
#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/model/Recurrence.h"
#include "platform/calendar/model/RecurrencePattern.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/calendar/store/SqliteStore.h"
#include "platform/text/OleDate.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

using namespace cadrelle::calendar;

namespace {

QTemporaryDir* folder = nullptr;
QString path() {
    return folder->filePath("Events.mdb");
}

const QDate WeekStart(2026, 12, 14); // a Monday
const QDateTime From(WeekStart, QTime(0, 0));
const QDateTime To(WeekStart.addDays(5), QTime(0, 0));

QList<CalendarEventPtr> masters;

void build() {
    SqliteStore store(path());
    QString error;
    if (!store.create(&error) || !store.open(&error) || !store.beginChange(&error))
        qFatal("%s", qPrintable(error));
    QRandomGenerator random(7);
    // 100,000 appointments on the work days of eight years up to the week.
    const QDate first = WeekStart.addDays(-2920);
    for (int i = 0; i < 100000; ++i) {
        QDate day = first.addDays(random.bounded(2925));
        if (day.dayOfWeek() > 5)
            day = day.addDays(-2);
        auto event = CalendarEvent::create();
        event->Subject = QStringLiteral("Patient %1").arg(i);
        event->Body = QStringLiteral("§%1§0601020304§§§§§§§§§§").arg(i);
        event->StartDateTime =
            QDateTime(day, QTime(8 + random.bounded(11), 15 * random.bounded(4)));
        event->EndDateTime = event->StartDateTime.addSecs(900);
        event->LabelID = random.bounded(18);
        if (!store.addEvent(*event, &error))
            qFatal("%s", qPrintable(error));
    }
    // 2,000 monthly series; two in three ended before the week.
    for (int i = 0; i < 2000; ++i) {
        auto master = CalendarEvent::create();
        master->Subject = QStringLiteral("Série %1").arg(i);
        const QDate start = WeekStart.addDays(-1000 - random.bounded(1000));
        master->StartDateTime = QDateTime(start, QTime(8 + random.bounded(10), 0));
        master->EndDateTime = master->StartDateTime.addSecs(1800);
        auto pattern = master->createRecurrence();
        pattern->Options.type = RecurrenceMonthly;
        pattern->Options.dayOfMonth = 1 + random.bounded(28);
        if (i % 3 != 0) {
            pattern->PatternEndMethod = PatternEndByDate;
            pattern->PatternEndDate = WeekStart.addDays(-30 - random.bounded(300));
        }
        if (!store.addPattern(*pattern, &error) || !store.addEvent(*master, &error))
            qFatal("%s", qPrintable(error));
        pattern->MasterEventID = master->EventID;
        if (!store.updatePattern(*pattern, &error))
            qFatal("%s", qPrintable(error));
        masters.append(master);
    }
    if (!store.commitChange(&error))
        qFatal("%s", qPrintable(error));
    store.close();
}

void BM_RawRangeQuery(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT * FROM Event WHERE StartDateTime < ?1 AND EndDateTime >= ?2 "
                       "AND RecurrenceState = 0 ORDER BY StartDateTime",
                       -1, &statement, nullptr);
    const double from = cadrelle::text::toOleDateTime(From);
    const double to = cadrelle::text::toOleDateTime(To);
    for (auto _ : state) {
        sqlite3_bind_double(statement, 1, to);
        sqlite3_bind_double(statement, 2, from);
        int rows = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(statement); ++c)
                benchmark::DoNotOptimize(sqlite3_column_value(statement, c));
            ++rows;
        }
        sqlite3_reset(statement);
        benchmark::DoNotOptimize(rows);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

CalendarDataProvider* openProvider() {
    auto* provider = new CalendarDataProvider;
    provider->setConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source='" + path() + "';");
    if (!provider->open())
        qFatal("%s", qPrintable(provider->lastError()));
    return provider;
}

void BM_Populate(benchmark::State& state) {
    std::unique_ptr<CalendarDataProvider> provider(openProvider());
    bool flip = false;
    for (auto _ : state) {
        // A range one second longer every other time: never skipped.
        flip = !flip;
        provider->populate(From, flip ? To : To.addSecs(1));
        benchmark::DoNotOptimize(provider->events().size());
    }
    state.counters["shown"] = static_cast<double>(provider->events().size());
}

void BM_PopulateUnchanged(benchmark::State& state) {
    std::unique_ptr<CalendarDataProvider> provider(openProvider());
    provider->populate(From, To);
    for (auto _ : state) {
        provider->populate(From, To);
        benchmark::DoNotOptimize(provider->wasSkipped());
    }
}

void BM_Expand(benchmark::State& state) {
    const QDate first(2026, 12, 1), last(2026, 12, 31);
    qint64 occurrences = 0;
    for (auto _ : state) {
        for (const CalendarEventPtr& master : masters)
            occurrences += occurrenceDates(*master->recurrencePattern(), first, last).size();
    }
    state.SetItemsProcessed(occurrences);
}

BENCHMARK(BM_RawRangeQuery);
BENCHMARK(BM_Populate);
BENCHMARK(BM_PopulateUnchanged);
BENCHMARK(BM_Expand);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    folder = &dir;
    build();
    benchmark::Initialize(&argc, argv);
    cadrelle::bench::BenchReport report;
    benchmark::RunSpecifiedBenchmarks(&report);
    std::printf("\n"); // the console reporter leaves a colour reset on the current line
    report.printRatio("populate/raw", "BM_Populate", "BM_RawRangeQuery", 3);
    report.printRatio("populate-unchanged/raw", "BM_PopulateUnchanged", "BM_RawRangeQuery", 3);
    if (const auto expand = report.itemsPerSecond("BM_Expand"))
        std::printf("occurrences-per-second %.0f\n", *expand);
    benchmark::Shutdown();
    return 0;
}
