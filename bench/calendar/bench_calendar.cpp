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
//   ratio long-appointment/none   the week read then the month read at
//                                 500,000 appointments with one appointment
//                                 of 36 years (typed with a wrong end year)
//                                 beside the same reads of the same store
//                                 without it (goal: at most 1.5)
//   ratio long-series-growth/day, /month, /move
//                                 on a small practice with 30 weekly series
//                                 without end, ten occurrences a year of
//                                 each moved or cancelled: the day read, the
//                                 month read, and one occurrence moved with
//                                 the week's re-read, when the series began
//                                 20 years ago over when they began a year
//                                 ago (goal: at most 1.5 each)
// The reads and the query of each ratio run in turn in one loop
// (bench/common/Interleaved.h), each ratio taken of their medians, so that
// the machine's load weighs on both sides alike.

#include "bench/common/BenchReport.h"
#include "bench/common/EventStores.h"
#include "bench/common/Interleaved.h"
#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/model/Recurrence.h"
#include "platform/calendar/model/RecurrencePattern.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/calendar/store/SqliteStore.h"
#include "platform/text/OleDate.h"
#include "platform/text/ProcessMemory.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>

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

// --- What one appointment or one long series costs ------------------------

std::unique_ptr<CalendarDataProvider> openPath(const QString& path) {
    auto provider = std::make_unique<CalendarDataProvider>();
    provider->setConnectionString(cadrelle::bench::storeConnection(path));
    if (!provider->open())
        qFatal("%s", qPrintable(provider->lastError()));
    return provider;
}

QDateTime monthFrom() {
    const QDate last = cadrelle::bench::lastBookedDay();
    return QDateTime(QDate(last.year(), last.month(), 1), QTime(0, 0));
}
QDateTime monthTo() {
    return monthFrom().addMonths(1);
}

// The largest store with one appointment more: from a month before the last
// booked day, for 36 years.
QString longAppointmentStore(const QString& folder) {
    const QString path = cadrelle::bench::copyOfEventStore(kLargest, folder);
    auto provider = openPath(path);
    auto wrong = CalendarEvent::create();
    wrong->Subject = QStringLiteral("FIN TAPÉE AVEC LA MAUVAISE ANNÉE");
    wrong->StartDateTime = QDateTime(cadrelle::bench::lastBookedDay().addDays(-30), QTime(9, 0));
    wrong->EndDateTime = wrong->StartDateTime.addYears(36).addSecs(1800);
    if (!provider->addEvent(wrong))
        qFatal("%s", qPrintable(provider->lastError()));
    return path;
}

// The week read then the month read, on the store without and with it.
void BM_LongAppointmentInTurn(benchmark::State& state) {
    QTemporaryDir folder;
    auto none = openProvider(kLargest);
    auto withLong = openPath(longAppointmentStore(folder.path()));
    cadrelle::bench::Interleaved reads({"none", "long"});
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        const qint64 extra = flip ? 0 : 1; // never skipped
        for (auto* provider : {none.get(), withLong.get()})
            reads.time(provider == none.get() ? 0 : 1, [&] {
                if (!provider->populate(weekFrom(), weekTo().addSecs(extra)) ||
                    !provider->populate(monthFrom(), monthTo().addSecs(extra)))
                    qFatal("%s", qPrintable(provider->lastError()));
            });
    }
    reads.report(state);
}

constexpr int kLongSeries = 30;

// A small practice (the store of 1,000 appointments) with 30 weekly series
// without end, begun `years` years before the last booked day, each with
// one occurrence in five moved by an hour or cancelled (ten a year).
QString seriesStore(int years, const QString& folder) {
    const QString path = cadrelle::bench::copyOfEventStore(1000, folder);
    cadrelle::calendar::SqliteStore store(path);
    QString error;
    if (!store.open(&error) || !store.beginChange(&error))
        qFatal("%s", qPrintable(error));
    const QDate last = cadrelle::bench::lastBookedDay();
    for (int i = 0; i < kLongSeries; ++i) {
        QDate first = last.addYears(-years);
        while (first.dayOfWeek() != 1 + i % 5)
            first = first.addDays(1);
        const QTime time = QTime(18, 0).addSecs(20 * 60 * (i / 5));
        auto master = CalendarEvent::create();
        master->Subject = QStringLiteral("SÉRIE %1").arg(i);
        master->StartDateTime = QDateTime(first, time);
        master->EndDateTime = master->StartDateTime.addSecs(1200);
        const RecurrencePatternPtr pattern = master->createRecurrence();
        pattern->EventDuration = 20;
        if (!store.addPattern(*pattern, &error) || !store.addEvent(*master, &error))
            qFatal("%s", qPrintable(error));
        pattern->MasterEventID = master->EventID;
        if (!store.updatePattern(*pattern, &error))
            qFatal("%s", qPrintable(error));
        int week = 0;
        for (QDate day = first; day <= last.addDays(60); day = day.addDays(7), ++week) {
            if (week % 5 != 2)
                continue;
            auto exception = CalendarEvent::create();
            exception->assignValues(*master);
            exception->RExceptionStartTimeOrig = QDateTime(day, time);
            exception->RExceptionEndTimeOrig = exception->RExceptionStartTimeOrig.addSecs(1200);
            exception->StartDateTime = exception->RExceptionStartTimeOrig.addSecs(3600);
            exception->EndDateTime = exception->StartDateTime.addSecs(1200);
            exception->RExceptionDeleted = week % 10 == 7;
            pattern->addException(exception);
            if (!store.addEvent(*exception, &error))
                qFatal("%s", qPrintable(error));
        }
    }
    if (!store.commitChange(&error))
        qFatal("%s", qPrintable(error));
    store.close();
    return path;
}

// An occurrence of the first series in the last booked week.
CalendarEventPtr occurrenceToMove(CalendarDataProvider& provider) {
    if (!provider.populate(weekFrom(), weekTo()))
        qFatal("%s", qPrintable(provider.lastError()));
    for (const CalendarEventPtr& e : provider.events())
        if (e->Subject == QStringLiteral("SÉRIE 0") &&
            e->RecurrenceState == cadrelle::calendar::RecurrenceOccurrence)
            return e;
    qFatal("no occurrence of the first series in the last booked week");
}

// The day read, the month read, and one occurrence moved (back and forth by
// half an hour) with the week's re-read, on series of one year and of
// twenty.
void BM_LongSeriesInTurn(benchmark::State& state) {
    QTemporaryDir oneYear, twentyYears;
    auto young = openPath(seriesStore(1, oneYear.path()));
    auto old = openPath(seriesStore(20, twentyYears.path()));
    const CalendarEventPtr moved[] = {occurrenceToMove(*young), occurrenceToMove(*old)};
    cadrelle::bench::Interleaved runs(
        {"day-1", "day-20", "month-1", "month-20", "move-1", "move-20"});
    const QDateTime day(cadrelle::bench::lastBookedDay(), QTime(0, 0));
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        const qint64 extra = flip ? 0 : 1; // never skipped
        for (int which : {0, 1}) {
            CalendarDataProvider& provider = which == 0 ? *young : *old;
            runs.time(0 + which, [&] {
                if (!provider.populate(day, day.addDays(1).addSecs(extra)))
                    qFatal("%s", qPrintable(provider.lastError()));
            });
            runs.time(2 + which, [&] {
                if (!provider.populate(monthFrom(), monthTo().addSecs(extra)))
                    qFatal("%s", qPrintable(provider.lastError()));
            });
            const CalendarEventPtr& e = moved[which];
            runs.time(4 + which, [&] {
                const qint64 by = flip ? 1800 : -1800;
                e->StartDateTime = e->StartDateTime.addSecs(by);
                e->EndDateTime = e->EndDateTime.addSecs(by);
                if (!provider.changeEvent(e) || !provider.populate(weekFrom(), weekTo()))
                    qFatal("%s", qPrintable(provider.lastError()));
            });
        }
    }
    runs.report(state);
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
    benchmark::RegisterBenchmark("BM_LongAppointmentInTurn", BM_LongAppointmentInTurn)->MinTime(2);
    benchmark::RegisterBenchmark("BM_LongSeriesInTurn", BM_LongSeriesInTurn)->MinTime(2);
    cadrelle::bench::BenchReport report;
    benchmark::RunSpecifiedBenchmarks(&report);
    std::printf("\n"); // the console reporter leaves a colour reset on the current line
    const std::string inTurn = "BM_WeekReadsInTurn/min_time:2.000";
    report.printCounterRatio("populate/indexed", inTurn, "read-500000", "indexed", 3);
    report.printCounterRatio("populate-growth", inTurn, "read-500000", "read-1000", 3);
    report.printRatio("populate-unchanged/raw", "BM_PopulateUnchanged", "BM_IndexedWeekQuery", 3);
    if (const auto expand = report.itemsPerSecond("BM_Expand"))
        std::printf("occurrences-per-second %.0f\n", *expand);
    report.printCounterRatio("long-appointment/none", "BM_LongAppointmentInTurn/min_time:2.000",
                             "long", "none", 3);
    const std::string series = "BM_LongSeriesInTurn/min_time:2.000";
    report.printCounterRatio("long-series-growth/day", series, "day-20", "day-1", 3);
    report.printCounterRatio("long-series-growth/month", series, "month-20", "month-1", 3);
    report.printCounterRatio("long-series-growth/move", series, "move-20", "move-1", 3);
    floorQuery.reset();
    benchmark::Shutdown();
    return 0;
}
