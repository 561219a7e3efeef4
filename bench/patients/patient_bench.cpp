// The patient search of the search dialogs by a precise beginning of the
// last name, as the dialogs run it: the linked bases' query
// (BuildPatientSearchSQL over two linked bases, their paths given apart
// from the text) and the agenda base's query, each run by the dialog's data
// control, which reads every row found. The agenda base and the two linked
// bases hold 200,000 patients each (and 2,000 each for the growth).
//
// The floor is the same search written by hand as the indexed query that
// returns the same rows: the name's range on the index, prepared once on a
// raw SQLite connection with the same text collation and LIKE, the two
// linked bases attached once.
//
// Prints "ratio patient-search/indexed VALUE" (the search over the floor at
// 200,000 patients a base, goal at most 1.5) and "ratio
// patient-search-growth VALUE" (the search at 200,000 over at 2,000, goal
// at most 3).

#include "bench/common/BenchReport.h"
#include "databases/modCreerBasePatients.h"
#include "foundation/PatientSearch.h"
#include "foundation/modCadrelle.h"
#include "platform/forms/DataControl.h"
#include "platform/jet/Database.h"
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
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <vector>

using namespace cadrelle;

namespace {

const char* const kNames[] = {"DUPONT",   "DURAND",  "DUBOIS",   "MARTIN",   "BERNARD", "THOMAS",
                              "PETIT",    "ROBERT",  "RICHARD",  "DURAND",   "LEROY",   "MOREAU",
                              "SIMON",    "LAURENT", "LEFEBVRE", "MICHEL",   "GARCIA",  "DAVID",
                              "BERTRAND", "ROUX",    "VINCENT",  "FOURNIER", "MOREL",   "GIRARD",
                              "ANDRÉ",    "LEFÈVRE", "MERCIER",  "DUPUY",    "LAMBERT", "BONNET"};
const char* const kFirst[] = {"Marie", "Jean", "Élodie", "Pierre", "Léa",   "Louis", "Chloé",
                              "Hugo",  "Inès", "Paul",   "Manon",  "Jules", "Emma",  "Éric"};

// The name typed: one family of a few patients in every base, whatever
// its size (the number is written on six digits).
const QString kTyped = QStringLiteral("DUPONT000042");

QTemporaryDir* folder;

struct Practice {
    QString agenda, linked1, linked2;
    sqlite3* raw = nullptr;
    sqlite3_stmt* rawLinked = nullptr;
    sqlite3_stmt* rawAgenda = nullptr;
    std::unique_ptr<forms::DataControl> linked, own;
};
std::map<int, Practice> practices; // by patients a base

QString base(const QString& name, int patients, int seed) {
    const QString dir = folder->path() + QLatin1Char('/') + name + QLatin1Char('/');
    QDir().mkpath(dir);
    QString created = dir;
    databases::CreatePatientsDatabase(created);
    const QString path = text::resolvePath(dir + QStringLiteral("Patients.mdb"));
    jet::Database db = jet::Database::open(path);
    db.beginTrans();
    jet::Statement insert = db.prepare(
        "INSERT INTO Signaletiques (Nom, Prenom, [Date de Naissance], [Derniere Visite], Numero, "
        "Agenda, Base) VALUES (?, ?, ?, ?, ?, ?, ?)");
    QRandomGenerator random(seed);
    for (int i = 0; i < patients; ++i) {
        insert.bind(1, QString::fromUtf8(kNames[random.bounded(30)]) +
                           QString::number(i / 30).rightJustified(6, u'0'));
        insert.bind(2, QString::fromUtf8(kFirst[random.bounded(14)]));
        // Distinct within a family: names, first names and birth dates are
        // the table's unique key.
        insert.bind(3, QDate(1930, 1, 1).addDays((i * 7919) % 30000));
        insert.bind(4, QDate(2020, 1, 1).addDays(random.bounded(1500)));
        insert.bind(5, i + 1);
        insert.bind(6, i + 1);
        insert.bind(7, name);
        insert.step();
        insert.reset();
    }
    db.commitTrans();
    return path;
}

sqlite3_stmt* prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
    return s;
}

void setUp(int patients) {
    Practice& p = practices[patients];
    const QString size = QString::number(patients);
    p.agenda = base(QStringLiteral("Agenda") + size, patients, 1);
    p.linked1 = base(QStringLiteral("Cabinet1-") + size, patients, 2);
    p.linked2 = base(QStringLiteral("Cabinet2-") + size, patients, 3);

    // The search: the data controls of the two queries of the dialogs.
    const QString typed = foundation::EscapeSqlQuotes(kTyped);
    p.linked = std::make_unique<forms::DataControl>();
    p.linked->setRecordsetType(jet::RecordsetType::Snapshot);
    p.linked->setDatabaseName(p.agenda);
    p.linked->setLinkedFiles({{QStringLiteral("linked-base-1"), p.linked1},
                              {QStringLiteral("linked-base-2"), p.linked2}});
    p.linked->setRecordSource(foundation::BuildPatientSearchSQL(
        QStringLiteral("linked-base-1"), QStringLiteral("linked-base-2"), QString(), QString(),
        typed, QString(), false));
    p.own = std::make_unique<forms::DataControl>();
    p.own->setRecordsetType(jet::RecordsetType::Snapshot);
    p.own->setDatabaseName(p.agenda);
    p.own->setRecordSource(
        QStringLiteral("SELECT Signaletiques.Base, Signaletiques.Nom, Signaletiques.Prenom, "
                       "Signaletiques.[Date de Naissance], Signaletiques.[Derniere Visite], "
                       "Signaletiques.Numero, Signaletiques.Agenda FROM Signaletiques WHERE "
                       "Nom LIKE '") +
        typed + QStringLiteral("*' AND Prenom LIKE '*' ORDER BY Nom, Prenom "));

    // The floor: the same rows by the name's range on the index.
    sqlite3_open_v2(QFile::encodeName(p.agenda).constData(), &p.raw, SQLITE_OPEN_READWRITE,
                    nullptr);
    jet::detail::registerTextFunctions(p.raw);
    for (const auto& [alias, path] : {std::pair{"jetdb1", p.linked1}, {"jetdb2", p.linked2}}) {
        sqlite3_stmt* a = nullptr;
        sqlite3_prepare_v2(p.raw, (QStringLiteral("ATTACH DATABASE ?1 AS ") + alias).toUtf8(), -1,
                           &a, nullptr);
        const QByteArray file = path.toUtf8();
        sqlite3_bind_text(a, 1, file.constData(), int(file.size()), SQLITE_TRANSIENT);
        sqlite3_step(a);
        sqlite3_finalize(a);
    }
    p.rawLinked = prepare(
        p.raw, "SELECT 1 AS m, Base, Nom, Prenom, \"Date de Naissance\", \"Derniere Visite\", "
               "Numero, Agenda FROM jetdb1.Signaletiques WHERE Nom >= ?1 AND Nom <= ?2 AND Nom "
               "LIKE ?3 UNION ALL SELECT 2, Base, Nom, Prenom, \"Date de Naissance\", "
               "\"Derniere Visite\", Numero, Agenda FROM jetdb2.Signaletiques WHERE Nom >= ?1 AND "
               "Nom <= ?2 AND Nom LIKE ?3 ORDER BY m, Nom, Prenom");
    p.rawAgenda = prepare(p.raw, "SELECT Base, Nom, Prenom, \"Date de Naissance\", \"Derniere "
                                 "Visite\", Numero, Agenda FROM Signaletiques WHERE Nom >= ?1 AND "
                                 "Nom <= ?2 AND Nom LIKE ?3 ORDER BY Nom, Prenom");
}

void tearDown() {
    for (auto& [n, p] : practices) {
        p.linked.reset();
        p.own.reset();
        sqlite3_finalize(p.rawLinked);
        sqlite3_finalize(p.rawAgenda);
        sqlite3_close(p.raw);
    }
    practices.clear();
    delete folder;
}

// Every row of a statement, each value taken as the data control takes it.
int readAll(sqlite3_stmt* s, const QByteArray& lower, const QByteArray& upper,
            const QByteArray& pattern) {
    sqlite3_bind_text(s, 1, lower.constData(), int(lower.size()), SQLITE_STATIC);
    sqlite3_bind_text(s, 2, upper.constData(), int(upper.size()), SQLITE_STATIC);
    sqlite3_bind_text(s, 3, pattern.constData(), int(pattern.size()), SQLITE_STATIC);
    int rows = 0;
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
    return rows;
}

void BM_SearchIndexedRaw(benchmark::State& state) {
    Practice& p = practices.at(int(state.range(0)));
    const std::optional<jet::LikeBounds> b = jet::likePrefixBounds(kTyped + u'*');
    if (!b) {
        state.SkipWithError("no bounds");
        return;
    }
    // The upper bound for names of at most 64 characters (the column's
    // size), as the storage layer binds it.
    const QByteArray lower = b->lower.toUtf8(),
                     upper =
                         (b->upper.chopped(256) + QString(64 - kTyped.size() + 1, QChar(0xFFFF)))
                             .toUtf8(),
                     pattern = (kTyped + u'*').toUtf8();
    int rows = 0;
    for (auto _ : state)
        rows = readAll(p.rawLinked, lower, upper, pattern) +
               readAll(p.rawAgenda, lower, upper, pattern);
    state.counters["rows"] = rows;
}

// One search of each dialog's data control, as a search runs it.
int search(forms::DataControl& data) {
    data.refresh();
    const int rows = data.recordCount();
    data.moveLast();
    data.moveFirst();
    benchmark::DoNotOptimize(data.value(QStringLiteral("Nom")));
    return rows;
}

void BM_Search(benchmark::State& state) {
    Practice& p = practices.at(int(state.range(0)));
    int rows = 0;
    // The search dialog makes sure of the indexes when it opens; the first
    // search of a run learns the collation's rules for bounds once.
    for (const QString& path : {p.linked1, p.linked2, p.agenda})
        foundation::EnsurePatientSearchIndexes(path);
    jet::likePrefixBounds(u"A*");
    for (auto _ : state)
        rows = search(*p.linked) + search(*p.own);
    state.counters["rows"] = rows;
}

// Each measured five times; the fastest run of each is compared, so a
// moment of load on a shared machine does not make the ratio.
double fastest(const std::vector<double>& runs) {
    return *std::min_element(runs.begin(), runs.end());
}
BENCHMARK(BM_SearchIndexedRaw)
    ->Arg(2000)
    ->Arg(200000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ComputeStatistics("min", fastest)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Search)
    ->Arg(2000)
    ->Arg(200000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ComputeStatistics("min", fastest)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    folder = new QTemporaryDir;
    // The bases go with the folder however the run ends short of a signal.
    try {
        setUp(2000);
        setUp(200000);
        foundation::program().PatientFolder = QFileInfo(practices[200000].agenda).path() + u'/';
        // The floor returns the rows the search does.
        for (auto& [n, p] : practices) {
            const std::optional<jet::LikeBounds> b = jet::likePrefixBounds(kTyped + u'*');
            const QByteArray pattern = (kTyped + u'*').toUtf8();
            const int floorRows =
                readAll(p.rawLinked, b->lower.toUtf8(), b->upper.toUtf8(), pattern) +
                readAll(p.rawAgenda, b->lower.toUtf8(), b->upper.toUtf8(), pattern);
            const int searchRows = search(*p.linked) + search(*p.own);
            if (floorRows != searchRows || floorRows == 0) {
                fprintf(stderr, "%d patients a base: the search finds %d rows, the floor %d\n", n,
                        searchRows, floorRows);
                tearDown();
                return 1;
            }
        }
        cadrelle::bench::BenchReport report;
        benchmark::RunSpecifiedBenchmarks(&report);
        report.printRatio("patient-search/indexed", "BM_Search/200000/repeats:5_min",
                          "BM_SearchIndexedRaw/200000/repeats:5_min", 2);
        report.printRatio("patient-search-growth", "BM_Search/200000/repeats:5_min",
                          "BM_Search/2000/repeats:5_min", 2);
    } catch (const std::exception& e) {
        fprintf(stderr, "%s\n", e.what());
        tearDown();
        return 1;
    }
    tearDown();
    return 0;
}
