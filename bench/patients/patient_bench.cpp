// The patient search of the search dialogs: the linked bases' query
// (BuildPatientSearchSQL over two linked bases, each read through the
// storage layer with its path given apart from the text) run by the
// dialog's data control, which reads every row found. The agenda base and
// the two linked bases hold 20,000 patients each. The floor is the same
// SQL, prepared once on a raw SQLite connection with the same text
// collation and LIKE and the two bases attached once. Goal: at most 1.5.
// Prints "ratio patient-search/raw VALUE".

#include "bench/common/BenchReport.h"
#include "databases/modCreerBasePatients.h"
#include "foundation/PatientSearch.h"
#include "foundation/modCadrelle.h"
#include "platform/forms/DataControl.h"
#include "platform/jet/Database.h"
#include "platform/jet/JetSql.h"
#include "platform/jet/JetText.h"
#include "platform/text/Files.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

using namespace cadrelle;

namespace {

constexpr int kPatients = 20000;
const char* const kNames[] = {"DUPONT",   "DURAND",  "DUBOIS",   "MARTIN",   "BERNARD", "THOMAS",
                              "PETIT",    "ROBERT",  "RICHARD",  "DURAND",   "LEROY",   "MOREAU",
                              "SIMON",    "LAURENT", "LEFEBVRE", "MICHEL",   "GARCIA",  "DAVID",
                              "BERTRAND", "ROUX",    "VINCENT",  "FOURNIER", "MOREL",   "GIRARD",
                              "ANDRÉ",    "LEFÈVRE", "MERCIER",  "DUPUY",    "LAMBERT", "BONNET"};
const char* const kFirst[] = {"Marie", "Jean", "Élodie", "Pierre", "Léa",   "Louis", "Chloé",
                              "Hugo",  "Inès", "Paul",   "Manon",  "Jules", "Emma",  "Éric"};

QTemporaryDir* folder;
QString agenda, linked1, linked2;
sqlite3* raw;
QString searchSql;
jet::Translation translated;

QString base(const QString& name, int seed) {
    QString dir = folder->path() + QLatin1Char('/') + name;
    QDir().mkpath(dir);
    databases::CreatePatientsDatabase(dir);
    const QString path = text::resolvePath(dir + QStringLiteral("Patients.mdb"));
    jet::Database db = jet::Database::open(path);
    db.beginTrans();
    jet::Statement insert = db.prepare(
        "INSERT INTO Signaletiques (Nom, Prenom, [Date de Naissance], [Derniere Visite], Numero, "
        "Agenda, Base) VALUES (?, ?, ?, ?, ?, ?, ?)");
    QRandomGenerator random(seed);
    for (int i = 0; i < kPatients; ++i) {
        insert.bind(1, QString::fromUtf8(kNames[random.bounded(30)]) + QString::number(i / 30));
        insert.bind(2, QString::fromUtf8(kFirst[random.bounded(14)]));
        insert.bind(3, QDate(1930, 1, 1).addDays(random.bounded(30000)));
        insert.bind(4, QDate(2020, 1, 1).addDays(random.bounded(1500)));
        insert.bind(5, i + 1);
        insert.bind(6, i + 1);
        insert.bind(7, name);
        insert.step();
    }
    db.commitTrans();
    return path;
}

void setUp() {
    folder = new QTemporaryDir;
    agenda = base(QStringLiteral("Agenda"), 1);
    linked1 = base(QStringLiteral("Cabinet1"), 2);
    linked2 = base(QStringLiteral("Cabinet2"), 3);
    foundation::program().PatientFolder = QFileInfo(agenda).path() + QLatin1Char('/');
    // The dialog's query: the bases named, their paths given apart.
    searchSql = foundation::BuildPatientSearchSQL(
        QStringLiteral("linked-base-1"), QStringLiteral("linked-base-2"), QString(), QString(),
        QStringLiteral("DU"), QString(), false);
    // The floor: the same SQL on a plain connection, prepared once.
    translated = jet::translateJetSql(searchSql);
    sqlite3_open_v2(QFile::encodeName(agenda).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    jet::detail::registerTextFunctions(raw);
    const QString attach = QStringLiteral("ATTACH DATABASE '%1' AS jetdb1; ATTACH DATABASE '%2' AS "
                                          "jetdb2;")
                               .arg(linked1, linked2);
    sqlite3_exec(raw, attach.toUtf8().constData(), nullptr, nullptr, nullptr);
}

void BM_SearchRaw(benchmark::State& state) {
    sqlite3_stmt* s = nullptr;
    const QByteArray sql = translated.sql.toUtf8();
    if (sqlite3_prepare_v2(raw, sql.constData(), int(sql.size()), &s, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(raw));
        return;
    }
    int rows = 0;
    for (auto _ : state) {
        for (int i = 0; i < translated.parameters.size(); ++i) {
            const QByteArray v = translated.parameters[i].toString().toUtf8();
            sqlite3_bind_text(s, i + 1, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        }
        rows = 0;
        const int n = sqlite3_column_count(s);
        while (sqlite3_step(s) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < n; ++c)
                if (sqlite3_column_type(s, c) == SQLITE_TEXT)
                    benchmark::DoNotOptimize(
                        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c)),
                                          sqlite3_column_bytes(s, c)));
                else
                    benchmark::DoNotOptimize(sqlite3_column_double(s, c));
        }
        sqlite3_reset(s);
    }
    state.counters["rows"] = rows;
    sqlite3_finalize(s);
}

void BM_SearchDialog(benchmark::State& state) {
    forms::DataControl data;
    data.setRecordsetType(jet::RecordsetType::Snapshot);
    data.setDatabaseName(agenda);
    data.setLinkedFiles(
        {{QStringLiteral("linked-base-1"), linked1}, {QStringLiteral("linked-base-2"), linked2}});
    data.setRecordSource(searchSql);
    int rows = 0;
    for (auto _ : state) {
        data.refresh();
        rows = data.recordCount();
        data.moveLast();
        data.moveFirst();
        benchmark::DoNotOptimize(data.value(QStringLiteral("Nom")));
    }
    state.counters["rows"] = rows;
}

// Each measured five times; the fastest run of each is compared, so a
// moment of load on a shared machine does not make the ratio.
double fastest(const std::vector<double>& runs) {
    return *std::min_element(runs.begin(), runs.end());
}
BENCHMARK(BM_SearchRaw)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ComputeStatistics("min", fastest)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_SearchDialog)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ComputeStatistics("min", fastest)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    setUp();
    cadrelle::bench::BenchReport report;
    benchmark::RunSpecifiedBenchmarks(&report);
    report.printRatio("patient-search/raw", "BM_SearchDialog/repeats:5_min",
                      "BM_SearchRaw/repeats:5_min", 2);
    sqlite3_close(raw);
    delete folder;
    return 0;
}
