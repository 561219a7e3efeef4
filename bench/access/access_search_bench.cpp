// The patient search of the search dialogs on a genuine Access base (the
// sample nwind.mdb, its 91 customers searched by contact name as the
// dialog searches its linked bases): the dialog's data control runs the
// query, the base named apart from the text, and reads every row found.
// The base is read by the child program under its limits.
//
// The floor is the same work done in this process, as the agenda did it
// before the reading moved to a child: libmdb opens the file, the table's
// rows are copied into an in-memory SQLite database with the layer's
// collation and LIKE, the same translated query runs on a raw connection.
//
// Two measures: the search as the user repeats it (the file's image is kept
// per file identity, so the child runs once), and the first search of a
// file (the images forgotten before each run: the child starts every time).
// Goal for the first: at most 1.5. Prints
// "ratio patient-search-access/today VALUE" and
// "ratio patient-search-access-first/today VALUE".

#include "bench/common/BenchReport.h"
#include "platform/forms/DataControl.h"
#include "platform/jet/AccessFile.h"
#include "platform/jet/AccessReader.h"
#include "platform/jet/JetSql.h"
#include "platform/jet/JetText.h"
#include "platform/jet/SchemaSql.h"
#include "platform/jet/Values.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace cadrelle;

namespace {

QTemporaryDir* folder;
QString agenda, genuine, searchSql;
jet::Translation translated;

const QString kLinkedName = QStringLiteral("linked-base-1");

void setUp() {
    folder = new QTemporaryDir;
    genuine = folder->filePath(QStringLiteral("nwind.mdb"));
    if (!QFile::copy(QStringLiteral(CADRELLE_ACCESS_TESTDATA "/nwind.mdb"), genuine)) {
        std::fprintf(stderr, "the Access test data are not there\n");
        std::exit(1);
    }
    // The dialog's own base, in which the query runs.
    agenda = folder->filePath(QStringLiteral("Patients.mdb"));
    jet::Database::create(agenda).close();
    searchSql = QStringLiteral("SELECT ContactName, CompanyName, City, CustomerID FROM "
                               "[;Database=%1].Customers WHERE ContactName LIKE '*' ORDER BY "
                               "ContactName, CompanyName")
                    .arg(kLinkedName);
    translated = jet::translateJetSql(searchSql);
}

void BM_SearchGuarded(benchmark::State& state, bool first) {
    forms::DataControl data;
    data.setRecordsetType(jet::RecordsetType::Snapshot);
    data.setDatabaseName(agenda);
    data.setLinkedFiles({{kLinkedName, genuine}});
    data.setRecordSource(searchSql);
    int rows = 0;
    for (auto _ : state) {
        if (first)
            jet::detail::forgetAccessImages();
        data.refresh();
        rows = data.recordCount();
        data.moveLast();
        data.moveFirst();
        benchmark::DoNotOptimize(data.value(QStringLiteral("ContactName")));
    }
    state.counters["rows"] = rows;
}

// Today's work in this process: the file read by libmdb into an attached
// in-memory copy, the query run and every row read.
void BM_SearchInProcess(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr);
    jet::detail::registerTextFunctions(db);
    const QByteArray sql = translated.sql.toUtf8();
    int rows = 0;
    for (auto _ : state) {
        sqlite3_exec(db, "ATTACH ':memory:' AS jetdb1", nullptr, nullptr, nullptr);
        jet::detail::AccessFile file(genuine);
        const jet::TableDef& def = *file.table(QStringLiteral("Customers"));
        QStringList columns, marks;
        for (const jet::FieldDef& f : def.fields) {
            columns << jet::detail::quoteIdentifier(f.name) + QLatin1Char(' ') +
                           jet::detail::declaredType(f) +
                           (f.type == jet::FieldType::Text || f.type == jet::FieldType::Memo
                                ? QStringLiteral(" COLLATE ") +
                                      QLatin1String(jet::detail::kCollation)
                                : QString());
            marks << QStringLiteral("?");
        }
        sqlite3_exec(db,
                     QStringLiteral("CREATE TABLE jetdb1.Customers (%1)")
                         .arg(columns.join(QStringLiteral(", ")))
                         .toUtf8()
                         .constData(),
                     nullptr, nullptr, nullptr);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        const QByteArray insertSql = QStringLiteral("INSERT INTO jetdb1.Customers VALUES (%1)")
                                         .arg(marks.join(QStringLiteral(", ")))
                                         .toUtf8();
        sqlite3_prepare_v2(db, insertSql.constData(), -1, &insert, nullptr);
        file.readRows(QStringLiteral("Customers"), [&](const QVariantList& values) {
            for (int i = 0; i < values.size(); ++i)
                jet::detail::bindValue(insert, i + 1, values[i]);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        });
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &s, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(db));
            break;
        }
        for (int i = 0; i < translated.parameters.size(); ++i)
            jet::detail::bindValue(s, i + 1, translated.parameters[i]);
        rows = 0;
        const int n = sqlite3_column_count(s);
        while (sqlite3_step(s) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < n; ++c)
                benchmark::DoNotOptimize(
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c)),
                                      sqlite3_column_bytes(s, c)));
        }
        sqlite3_finalize(s);
        sqlite3_exec(db, "DETACH jetdb1", nullptr, nullptr, nullptr);
    }
    state.counters["rows"] = rows;
    sqlite3_close(db);
}

// Each measured five times; the fastest run of each is compared, so a
// moment of load on a shared machine does not make the ratio.
double fastest(const std::vector<double>& runs) {
    return *std::min_element(runs.begin(), runs.end());
}
BENCHMARK(BM_SearchInProcess)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ComputeStatistics("min", fastest)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_SearchGuarded, repeated, false)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ComputeStatistics("min", fastest)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_SearchGuarded, first, true)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ComputeStatistics("min", fastest)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    setUp();
    bench::BenchReport report;
    benchmark::RunSpecifiedBenchmarks(&report);
    report.printRatio("patient-search-access/today", "BM_SearchGuarded/repeated/repeats:5_min",
                      "BM_SearchInProcess/repeats:5_min", 2);
    report.printRatio("patient-search-access-first/today", "BM_SearchGuarded/first/repeats:5_min",
                      "BM_SearchInProcess/repeats:5_min", 2);
    delete folder;
    return 0;
}
