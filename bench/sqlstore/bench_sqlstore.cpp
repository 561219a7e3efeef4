// The MySQL calendar store's reads as a series grows old, on a private
// MariaDB server started for the run (the tests' server,
// tests/fixtures/mariadb) and stopped at its end. Two stores hold the same
// small practice (3,000 appointments) and one daily series without end,
// begun one year or 20 years before the day read; four occurrences in five
// of it are moved by an hour or deleted, as the years of a practice leave
// them (about 330 exceptions in one store, 6,000 in the other). Prints:
//   ratio sql-long-series-growth/day     the day read with the 20-year
//                                        series over with the one-year one
//   ratio sql-long-series-growth/month   the same for the month read
//                                        (goal: at most 1.5 each)
// The reads of both stores run in turn in one loop (bench/common/
// Interleaved.h), each ratio taken of their medians.

#include "bench/common/BenchReport.h"
#include "bench/common/Interleaved.h"
#include "databases/sqlstore/providerMySQL.h"
#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/model/RecurrencePattern.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/ui/RecordingUi.h"

#include "MariaDbServer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace cadrelle;
using namespace cadrelle::calendar;

namespace {

// The day read; the series and the practice's appointments end 60 days later.
const QDate Day(2026, 11, 16);

testing::MariaDbInstance server;
bool serverStarted = false;

[[noreturn]] void fatal(const QString& why) {
    if (serverStarted)
        testing::stopMariaDb(server);
    qFatal("%s", qPrintable(why));
}

QString databaseOf(int years) {
    return QStringLiteral("cadrelle_bench_%1").arg(years);
}

// A calendar on the store of a database, attached as the agenda attaches it.
struct Store {
    explicit Store(int years) {
        const QString connection =
            QStringLiteral("Provider=Custom;DSN=Calendar_MySQL;DATABASE=") + databaseOf(years);
        if (!provider.OpenDB(connection))
            fatal(provider.lastError());
        provider.SetCalendar(&calendar);
        calendar.setConnectionString(connection);
        if (!calendar.open())
            fatal(calendar.lastError());
    }
    void read(const QDateTime& from, const QDateTime& to) {
        if (!calendar.populate(from, to))
            fatal(calendar.lastError());
    }
    databases::providerMySQL provider;
    CalendarDataProvider calendar; // declared last: goes first
};

void runAsRoot(const QString& sql) {
    QString error;
    if (!testing::runAsRoot(server, sql, &error))
        fatal(error);
}

// A database with the reference tables, the practice's appointments and the
// series begun `years` years before the day read.
void fillStore(int years) {
    QFile tables(QStringLiteral(CADRELLE_MARIADB_TABLES));
    if (!tables.open(QIODevice::ReadOnly))
        fatal(QStringLiteral("cannot read ") + tables.fileName());
    const QString database = databaseOf(years);
    const QString last = Day.addDays(60).toString(Qt::ISODate);
    runAsRoot(QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4;\nUSE %1;\n").arg(database) +
              QString::fromUtf8(tables.readAll()) +
              // Ten appointments a day, from 08:00, over the last 300 days.
              QStringLiteral("\nINSERT INTO CalendarEvents (Subject, StartDateTime, EndDateTime) "
                             "SELECT 'RENDEZ-VOUS', '%1 08:00:00' - INTERVAL seq DIV 10 DAY + "
                             "INTERVAL seq % 10 HOUR, '%1 08:20:00' - INTERVAL seq DIV 10 DAY + "
                             "INTERVAL seq % 10 HOUR FROM seq_0_to_2999;\n")
                  .arg(last));
    const QDate first = Day.addYears(-years);
    int patternId = 0;
    {
        Store store(years);
        auto master = store.calendar.createEvent();
        master->Subject = QStringLiteral("SÉRIE");
        master->StartDateTime = QDateTime(first, QTime(18, 0));
        master->EndDateTime = QDateTime(first, QTime(18, 20));
        const RecurrencePatternPtr pattern = master->createRecurrence();
        pattern->Options.type = RecurrenceDaily;
        pattern->Options.interval = 1;
        pattern->PatternEndMethod = PatternNoEnd;
        if (!store.calendar.addEvent(master))
            fatal(store.calendar.lastError());
        patternId = pattern->RecurrencePatternID;
    }
    // Occurrence n moved by an hour, or deleted when n % 5 is 3; none when n
    // % 5 is 4.
    runAsRoot(QStringLiteral(
                  "USE %1;\nINSERT INTO CalendarEvents (Subject, StartDateTime, EndDateTime, "
                  "RecurrenceState, RecurrencePatternID, RExceptionStartTimeOrig, "
                  "RExceptionEndTimeOrig, ISRecurrenceExceptionDeleted) SELECT 'SÉRIE DÉPLACÉE', "
                  "'%2 19:00:00' + INTERVAL seq DAY, '%2 19:20:00' + INTERVAL seq DAY, 3, %3, "
                  "'%2 18:00:00' + INTERVAL seq DAY, '%2 18:20:00' + INTERVAL seq DAY, seq % 5 = "
                  "3 FROM seq_0_to_%4 WHERE seq % 5 <> 4;\nANALYZE TABLE CalendarEvents, "
                  "CalendarRecurrencePatterns;\n")
                  .arg(database, first.toString(Qt::ISODate))
                  .arg(patternId)
                  .arg(first.daysTo(Day.addDays(60))));
}

// What the day read shows of the series, checked once: the occurrence of
// the day as the exceptions leave it.
void checkDay(Store& store, int years) {
    const QDateTime from(Day, QTime(0, 0));
    store.read(from, from.addDays(1));
    const qint64 n = Day.addYears(-years).daysTo(Day);
    const QTime expected = n % 5 == 4 ? QTime(18, 0) : QTime(19, 0);
    int shown = 0, exceptions = -1;
    for (const CalendarEventPtr& e : store.calendar.events()) {
        if (!e->Subject.startsWith(QStringLiteral("SÉRIE")))
            continue;
        ++shown;
        if (n % 5 == 3 || e->StartDateTime.time() != expected)
            fatal(QStringLiteral("the day shows the series at ") + e->StartDateTime.toString());
        if (const RecurrencePatternPtr p = e->recurrencePattern())
            exceptions = static_cast<int>(p->exceptions().size());
    }
    if (shown != (n % 5 == 3 ? 0 : 1))
        fatal(QStringLiteral("the day shows the series %1 times").arg(shown));
    std::printf("the day read shows %lld appointments; the %d-year series' read holds %d of its "
                "exceptions\n",
                static_cast<long long>(store.calendar.events().size()), years, exceptions);
}

std::unique_ptr<Store> young, old;

// The day read and the month read, on the store with the one-year series
// and on the one with the 20-year series.
void BM_LongSeriesInTurn(benchmark::State& state) {
    bench::Interleaved runs({"day-1", "day-20", "month-1", "month-20"});
    const QDateTime day(Day, QTime(0, 0));
    const QDateTime month(QDate(Day.year(), Day.month(), 1), QTime(0, 0));
    for (auto _ : state) {
        for (int which : {0, 1}) {
            Store& store = which == 0 ? *young : *old;
            runs.time(0 + which, [&] { store.read(day, day.addDays(1)); });
            runs.time(2 + which, [&] { store.read(month, month.addMonths(1)); });
        }
    }
    runs.report(state);
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", "Europe/Paris");
    QCoreApplication app(argc, argv);
    ui::RecordingUi ui;
    benchmark::Initialize(&argc, argv);
    QString error;
    if (!testing::startMariaDb(QStringLiteral(CADRELLE_MARIADB_TABLES), server, &error)) {
        std::printf("sql-long-series-growth not measured: %s\n", qPrintable(error));
        return 0;
    }
    serverStarted = true;
    ::setenv("ODBCINI", server.odbcIni().toLocal8Bit().constData(), 1);
    ::setenv("ODBCSYSINI", server.folder.toLocal8Bit().constData(), 1);
    for (int years : {1, 20})
        fillStore(years);
    young = std::make_unique<Store>(1);
    old = std::make_unique<Store>(20);
    checkDay(*young, 1);
    checkDay(*old, 20);

    benchmark::RegisterBenchmark("BM_LongSeriesInTurn", BM_LongSeriesInTurn)->MinTime(2);
    bench::BenchReport report;
    benchmark::RunSpecifiedBenchmarks(&report);
    std::printf("\n"); // the console reporter leaves a colour reset on the current line
    const std::string run = "BM_LongSeriesInTurn/min_time:2.000";
    report.printCounterRatio("sql-long-series-growth/day", run, "day-20", "day-1", 3);
    report.printCounterRatio("sql-long-series-growth/month", run, "month-20", "month-1", 3);
    young.reset();
    old.reset();
    benchmark::Shutdown();
    testing::stopMariaDb(server);
    return 0;
}
