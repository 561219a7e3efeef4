// The two hot paths of the storage layer against a raw prepared SQLite
// query returning the same row, in the same process: the booking-rule
// SELECT (Jet text with date and time literals, run for every painted
// calendar cell) and the settings Seek on Ini's idxPrimary. Goal: at most
// 1.5 times the raw query. Prints "ratio NAME VALUE" lines at the end.

#include "bench/common/BenchReport.h"
#include "platform/jet/Database.h"
#include "platform/jet/JetSql.h"
#include "platform/jet/JetText.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QTemporaryDir>

using namespace cadrelle::jet;

namespace {

// Times a rule query and an index seek through the storage layer and through plain SQLite, on one
// temporary database file. setUp creates the file, fills it through db and then opens raw on it as
// a second connection; the benchmarks use these globals unchecked, so it must run first. Each pair
// derives its search values from the same counter, so both sides ask the same questions in the
// same order. Two further benchmarks time only the building and only the translation of the query
// text. main releases the connections before the folder.
QTemporaryDir* folder;
Database* db;
sqlite3* raw;

void setUp() {
    folder = new QTemporaryDir;
    const QString path = folder->path() + "/Config.mdb";
    db = new Database(Database::create(path));
    TableDef ini;
    ini.name = "Ini";
    ini.fields = {FieldDef::text("Section", 255), FieldDef::text("Item", 255),
                  FieldDef::text("Valeur", 255)};
    // The key is Section, then Item; BM_SeekJet passes its values in that order.
    ini.indexes = {IndexDef{"idxPrimary", {{"Section"}, {"Item"}}, true, true, true, false, false}};
    db->createTable(ini);
    TableDef regles;
    regles.name = "Regles";
    regles.fields = {FieldDef::autoNumber("Compteur"),     FieldDef::dateTime("DateDebut"),
                     FieldDef::dateTime("DateFin"),        FieldDef::dateTime("HeureDebut"),
                     FieldDef::dateTime("HeureFin"),       FieldDef::integer("JourNumero"),
                     FieldDef::text("Jour", 10),           FieldDef::integer("Semaine"),
                     FieldDef::integer("PraticienNumero"), FieldDef::text("Praticien", 50),
                     FieldDef::integer("TypeRV"),          FieldDef::text("TypeText", 50),
                     FieldDef::longInteger("TypeColor")};
    regles.indexes = {IndexDef{"idxPrimary", {{"Compteur"}}, true, true, true, false, false}};
    db->createTable(regles);
    // The 600 settings and 77 rules go in as one transaction, not as a commit per row.
    db->beginTrans();
    for (int s = 0; s < 60; ++s)
        for (int i = 0; i < 10; ++i)
            db->execute(QStringLiteral("INSERT INTO Ini (Section, Item, Valeur) VALUES ('S%1', "
                                       "'Item%2', 'value %1 %2')")
                            .arg(s)
                            .arg(i));
    // One rule per weekday and hour from 8 to 18. The marker %1 stands twice and arg() replaces
    // both, so h = 8 covers 08:00:00 to 08:59:59. Week code 3 makes each rule valid in every week.
    for (int day = 1; day <= 7; ++day)
        for (int h = 8; h < 19; ++h)
            db->execute(QStringLiteral("INSERT INTO Regles (DateDebut, DateFin, HeureDebut, "
                                       "HeureFin, JourNumero, Jour, Semaine, PraticienNumero, "
                                       "Praticien, TypeRV, TypeText, TypeColor) VALUES "
                                       "(#2024/01/01#, #2026/12/31#, #%1:00:00#, #%1:59:59#, %2, "
                                       "'Jour', 3, 1, 'Dr A', 1, 'Consultation', 255)")
                            .arg(h, 2, 10, QLatin1Char('0'))
                            .arg(day));
    db->commitTrans();
    // The floor: a plain connection with the same text collation (the
    // table's text columns need it), busy time-out and journal.
    sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    // Must come before any statement on raw is prepared: SQLite looks up a column's collation
    // while compiling and fails if it is unknown.
    detail::registerTextFunctions(raw);
    sqlite3_busy_timeout(raw, 5000);
}

// Builds the n-th query as a caller would, with its values written as literals. For n = 50 the day
// is 4 March + 22 = 26 March 2024, a Tuesday and so weekday 3, minute 750 % 660 = 90 gives 09:30,
// and the week code is 1. The texts repeat after 308 calls, the common period of 28 days and 44
// quarter hours.
QString slotQuery(int n) {
    const QDate d = QDate(2024, 3, 4).addDays(n % 28);
    const int minute = (n * 15) % (11 * 60);
    const QString time = QStringLiteral("%1:%2:00")
                             .arg(8 + minute / 60, 2, 10, QLatin1Char('0'))
                             .arg(minute % 60, 2, 10, QLatin1Char('0'));
    const QString date = d.toString("yyyy/MM/dd");
    return QStringLiteral("SELECT * FROM Regles WHERE DateDebut <= #%1# AND DateFin >= #%1# AND "
                          "HeureDebut <= #%2# AND HeureFin >= #%2# AND (Semaine = %3 OR Semaine "
                          "= 3) AND JourNumero = %4 ORDER BY Compteur DESC ;")
        .arg(date, time)
        .arg(n % 2 + 1)
        .arg(d.dayOfWeek() % 7 + 1);
}

void BM_SlotRuleRaw(benchmark::State& state) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(raw,
                           "SELECT * FROM Regles WHERE DateDebut <= ?1 AND DateFin >= ?1 AND "
                           "HeureDebut <= ?2 AND HeureFin >= ?2 AND (Semaine = ?3 OR Semaine = 3) "
                           "AND JourNumero = ?4 ORDER BY Compteur DESC",
                           -1, &s, nullptr) != SQLITE_OK) {
        // Leaving before the loop marks the benchmark as failed with SQLite's message and keeps a
        // null statement from being stepped.
        state.SkipWithError(sqlite3_errmsg(raw));
        return;
    }
    int n = 0;
    for (auto _ : state) {
        // The same arithmetic as in slotQuery, bound as numbers instead of text; a change to one
        // must be made to the other.
        const QDate d = QDate(2024, 3, 4).addDays(n % 28);
        const int minute = (n * 15) % (11 * 60);
        // Dates are stored as days since 30 December 1899, so 4 March 2024 is 45355.
        sqlite3_bind_double(s, 1, double(QDate(1899, 12, 30).daysTo(d)));
        // Times are fractions of a day: 90 minutes after 8:00 is 0.0625 + 0.3333, about 0.3958 or
        // 09:30.
        sqlite3_bind_double(s, 2, minute / 1440.0 + 8 / 24.0);
        sqlite3_bind_int(s, 3, n % 2 + 1);
        sqlite3_bind_int(s, 4, d.dayOfWeek() % 7 + 1);
        int found = 0;
        if (sqlite3_step(s) == SQLITE_ROW) {
            found = sqlite3_column_int(s, 0);
            // Columns count from zero in the order of regles.fields, where Compteur is 0 and
            // Praticien is 9; moving a field there shifts this index.
            benchmark::DoNotOptimize(
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 9))));
        }
        // Ends the read and lets the next round bind again; the text was converted before this,
        // while its pointer was still valid.
        sqlite3_reset(s);
        benchmark::DoNotOptimize(found);
        ++n;
    }
    sqlite3_finalize(s);
}

void BM_SlotRuleJet(benchmark::State& state) {
    int n = 0;
    for (auto _ : state) {
        // The recordset lives for one round, so each measure holds the text, its translation, the
        // opening, the first row and the closing.
        Recordset rs = db->openRecordset(slotQuery(n++));
        if (!rs.eof())
            benchmark::DoNotOptimize(rs.value("Praticien"));
    }
}

// What the caller spends on the text alone (part of BM_SlotRuleJet).
void BM_SlotRuleText(benchmark::State& state) {
    int n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(slotQuery(n++));
}

// The translation alone (part of BM_SlotRuleJet).
void BM_SlotRuleTranslate(benchmark::State& state) {
    // The texts are built before the loop, so that only translateJetSql is timed.
    int n = 0;
    QStringList texts;
    for (int i = 0; i < 1000; ++i)
        texts << slotQuery(i);
    for (auto _ : state)
        benchmark::DoNotOptimize(translateJetSql(texts[n++ % 1000]));
}

void BM_SeekRaw(benchmark::State& state) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(raw, "SELECT Valeur FROM Ini WHERE Section = ?1 AND Item = ?2", -1, &s,
                           nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(raw));
        return;
    }
    int n = 0;
    for (auto _ : state) {
        // 10 divides 60, so the section fixes the item and 60 different keys are sought, all
        // present in Ini: n = 123 asks for S3 and Item3.
        const QByteArray sec = "S" + QByteArray::number(n % 60);
        const QByteArray item = "Item" + QByteArray::number(n % 10);
        // SQLITE_TRANSIENT makes SQLite copy each key, and that copy is part of the measured
        // floor.
        sqlite3_bind_text(s, 1, sec.constData(), int(sec.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 2, item.constData(), int(item.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(s) == SQLITE_ROW)
            benchmark::DoNotOptimize(
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))));
        sqlite3_reset(s);
        ++n;
    }
    sqlite3_finalize(s);
}

void BM_SeekJet(benchmark::State& state) {
    // Opened once, unlike in BM_SlotRuleJet, so the opening is not timed. Seek works on a
    // table-type recordset with an index selected.
    Recordset ini = db->openRecordset("Ini", RecordsetType::Table);
    int n = 0;
    for (auto _ : state) {
        // Choosing the index and moving to the first row are repeated in each round, so the ratio
        // includes them as well as the seek.
        ini.setIndex("idxPrimary");
        ini.moveFirst();
        // The value is read only after a hit, since a failed seek leaves no row to read from.
        if (ini.seek("=",
                     {QStringLiteral("S%1").arg(n % 60), QStringLiteral("Item%1").arg(n % 10)}))
            benchmark::DoNotOptimize(ini.value("Valeur").toString());
        ++n;
    }
}

BENCHMARK(BM_SlotRuleRaw);
BENCHMARK(BM_SlotRuleJet);
// This and the translation benchmark enter no ratio; they show in the report how the time of
// BM_SlotRuleJet divides.
BENCHMARK(BM_SlotRuleText);
BENCHMARK(BM_SlotRuleTranslate);
BENCHMARK(BM_SeekRaw);
BENCHMARK(BM_SeekJet);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Has to precede the run, because the benchmark functions use db and raw directly.
    setUp();
    cadrelle::bench::BenchReport report;
    benchmark::RunSpecifiedBenchmarks(&report);
    report.printRatio("SlotRuleSelect", "BM_SlotRuleJet", "BM_SlotRuleRaw", 2);
    report.printRatio("IniSeek", "BM_SeekJet", "BM_SeekRaw", 2);
    // Each raw benchmark has finalized its statement by now; sqlite3_close refuses a connection
    // that still has one open.
    sqlite3_close(raw);
    delete db;
    // Comes last, because deleting the QTemporaryDir removes the database file that both
    // connections had open.
    delete folder;
    return 0;
}
