// The current patient: loads by number and from a row, with the name on the
// main window's label and a clear on any failure; the patient key; the
// number of a new patient, alone and with two workstations adding at once;
// the age text.
#include "PatientRows.h"

#include "TestSupport.h"

#include "databases/modCreerBasePatients.h"
#include "foundation/modCadrelle.h"
#include "patients/GestionType.h"
#include "patients/modMirabeth.h"
#include "platform/jet/Database.h"
#include "platform/text/Files.h"
#include "platform/text/VbValues.h"
#include "platform/ui/RecordingUi.h"

#include <QFile>
#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

#include <cstdio>

using namespace cadrelle;
using namespace cadrelle::patients;

namespace {

// Gives each test its own temporary folder with a new, empty Patients.mdb. The program's patient
// folder, the name display and the current patient are program-wide, so SetUp points or resets all
// three before a test starts.
class PatientBase : public ::testing::Test {
  protected:
    void SetUp() override {
        // Paths are built by joining strings, so the folder must end in a slash.
        QString folder = tmp.path() + QStringLiteral("/");
        ASSERT_TRUE(databases::CreatePatientsDatabase(folder).createdNow());
        foundation::program().PatientFolder = folder;
        path = folder + QStringLiteral("Patients.mdb");
        // The callback captures this fixture, so it must not outlive it; TearDown replaces it.
        foundation::setPatientNameDisplay([this](const QString& name) { label = name; });
        ClearCurrentPatient();
        // Set after the clear, which may itself write the label. A test that then finds an empty
        // label knows that the code under test emptied it.
        label = QStringLiteral("<untouched>");
    }
    // Drops the callback into this fixture before it is destroyed; otherwise a later load or clear
    // would write to a dead label.
    void TearDown() override { foundation::setPatientNameDisplay({}); }

    // Adds a row with the given values (column -> value).
    void addRow(const QVariantMap& values) {
        // Writes through a connection of its own, closed again at the end, so the code under test
        // has to find the row in the file.
        jet::Database db = jet::Database::open(path);
        jet::Recordset rs = db.openRecordset(QStringLiteral("Signaletiques"));
        rs.addNew();
        for (auto it = values.begin(); it != values.end(); ++it)
            rs.setValue(it.key(), it.value());
        rs.update();
        rs.close();
        db.close();
    }

    // Number 42 in base "Agenda" gives the key "Agenda00000042". Columns not listed here, such as
    // the maiden name, are left unset.
    QVariantMap patient42() {
        return {{"Nom", "Dupont"},
                {"Prenom", "Marie"},
                {"Date de Naissance", QDate(1985, 3, 12)},
                {"Numero", 42},
                {"Sexe", false},
                {"Contrat", true},
                {"Telephone2", "06 12 34 56 78"},
                {QString::fromUtf8("mèl"), "marie@example.org"},
                {"Base", "Agenda"}};
    }

    // Collects messages instead of showing them, so a test can also check that nothing was said.
    ui::RecordingUi ui;
    cadrelle::testing::TempFolder tmp;
    QString path;
    QString label;
};

} // namespace

TEST_F(PatientBase, LoadByNumberFillsTheRecordAndShowsTheName) {
    QVariantMap row = patient42();
    // Ville is stored as an explicit Null while the maiden name is not given at all; both must
    // come out as empty text.
    row.insert("Ville", QVariant()); // Null columns read as empty
    addRow(row);
    LoadCurrentPatient(42);
    // A reference to the shared record, not a copy: the next load changes what p shows.
    const PatientRecord& p = CurrentPatient();
    EXPECT_EQ(p.Nom, "Dupont");
    EXPECT_EQ(p.Prenom, "Marie");
    EXPECT_EQ(p.DateNaissance, "12/03/1985");
    EXPECT_EQ(p.Numero, 42);
    // The Boolean column arrives as French text, so true reads "Vrai".
    EXPECT_EQ(p.Contrat, "Vrai");
    EXPECT_EQ(p.Telephone2, "06 12 34 56 78");
    EXPECT_EQ(p.Mel, "marie@example.org");
    EXPECT_EQ(p.Ville, "");
    EXPECT_EQ(p.NomJeuneFille, "");
    EXPECT_EQ(p.Agenda, "42") << "by number, the key member holds the number's text";
    EXPECT_EQ(label, "Dupont Marie");

    // From a row (the identity forms), the key is the real key.
    jet::Database db = jet::Database::open(path);
    jet::Recordset rs = db.openRecordset(QStringLiteral("Signaletiques"));
    // The table holds a single row, so the recordset already stands on patient 42 without a
    // search.
    LoadCurrentPatientFromRow(rs);
    EXPECT_EQ(CurrentPatient().Agenda, "Agenda00000042");
}

TEST_F(PatientBase, AFailedLoadLeavesNoMixtureOfTwoPatients) {
    addRow(patient42());
    LoadCurrentPatient(42);
    ASSERT_EQ(CurrentPatient().Numero, 42);
    // Patient 42 is still in the record here; none of his fields, nor his name on the label, may
    // survive the failed load.
    LoadCurrentPatient(999); // no such row
    EXPECT_EQ(CurrentPatient(), PatientRecord());
    EXPECT_EQ(label, "");
    LoadCurrentPatient(42);
    {
        // A row whose name is Null (a linked base may hold one).
        jet::Database db = jet::Database::open(path);
        // Only the name is Null while the other columns hold patient 42's real values, so a load
        // that gave up halfway would leave some of them behind.
        jet::Recordset rs = db.openRecordset(
            QStringLiteral("SELECT Null AS Nom, Prenom, [Date de Naissance], Numero, Base "
                           "FROM Signaletiques"),
            jet::RecordsetType::Snapshot);
        LoadCurrentPatientFromRow(rs);
    }
    EXPECT_EQ(CurrentPatient(), PatientRecord());
    EXPECT_EQ(label, "");
    // The folder does not exist, so this time opening the base fails rather than finding the row.
    // The next SetUp sets the folder again.
    foundation::program().PatientFolder = tmp.path() + "/missing/";
    LoadCurrentPatient(42);
    EXPECT_EQ(CurrentPatient().Numero, 0);
    // None of the three failures may open a message; the cleared record is the only sign.
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(PatientBase, LoadByNumberSeesWhatOtherWorkstationsWrote) {
    // The base stays open between loads: what another process adds, and a
    // base replaced under the same name, are seen at the next load.
    LoadCurrentPatient(1);
    EXPECT_EQ(CurrentPatient().Numero, 0) << "no patient yet";
    QProcess peer;
    // The arguments are the base, a name prefix and how many patients to add; the first one is
    // then named "Peer0".
    peer.start(cadrelle::testing::binFolder() + QStringLiteral("/patients_peer"),
               {path, "Peer", "1"});
    ASSERT_TRUE(peer.waitForFinished(60000));
    ASSERT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().constData();
    // The peer picks the number itself and prints it. Text that is not a number converts to 0,
    // which the next check refuses.
    const int added = peer.readAllStandardOutput().trimmed().toInt();
    ASSERT_GT(added, 0);
    LoadCurrentPatient(added);
    EXPECT_EQ(CurrentPatient().Nom, "Peer0");
    EXPECT_EQ(label, QString::fromUtf8("Peer0 Prénom"));

    // Another base moved into place under the name (a restore).
    cadrelle::testing::TempFolder other;
    QString otherFolder = other.path() + QStringLiteral("/");
    ASSERT_TRUE(databases::CreatePatientsDatabase(otherFolder).createdNow());
    QVariantMap row = patient42();
    row["Nom"] = "Restored";
    // Same number as the peer's patient but another name, so the name alone tells which of the two
    // files the load read.
    row["Numero"] = added;
    const QString keptPath = path;
    // addRow writes to whatever path names, so path points at the other base for this one call and
    // is put back after the move.
    path = otherFolder + QStringLiteral("Patients.mdb");
    addRow(row);
    // The C rename replaces an existing target, whereas QFile::rename refuses when the target
    // exists.
    ASSERT_EQ(::rename(QFile::encodeName(text::resolvePath(path)).constData(),
                       QFile::encodeName(text::resolvePath(keptPath)).constData()),
              0);
    path = keptPath;
    LoadCurrentPatient(added);
    EXPECT_EQ(CurrentPatient().Nom, "Restored");

    // Gone: the load fails and clears.
    ASSERT_TRUE(QFile::remove(text::resolvePath(path)));
    // A removed file can stay readable through a handle still open on it, so this load must notice
    // that the name is gone.
    LoadCurrentPatient(added);
    EXPECT_EQ(CurrentPatient(), PatientRecord());
}

TEST(PatientKey, BaseAndEightDigits) {
    struct Case {
        const char* base;
        std::int32_t numero;
        const char* key;
    };
    // The number is padded to at least eight digits: 42 in "Cabinet2" gives "Cabinet2" +
    // "00000042". A nine-digit number is kept whole, an empty base counts as "Agenda", and zero or
    // a negative number gives no key.
    const Case cases[] = {{"Agenda", 7, "Agenda00000007"},
                          {"", 7, "Agenda00000007"},
                          {"Cabinet2", 42, "Cabinet200000042"},
                          {"Agenda", 0, ""},
                          {"Agenda", -5, ""},
                          {"Agenda", 123456789, "Agenda123456789"}};
    for (const Case& c : cases) {
        // PatientKey takes only the number; the base comes from the current patient, so it is set
        // there first.
        CurrentPatient().Base = QString::fromUtf8(c.base);
        EXPECT_EQ(PatientKey(c.numero), QString::fromUtf8(c.key)) << c.base << " " << c.numero;
    }
    // No fixture resets the shared record in this test, so it does so itself.
    CurrentPatient() = PatientRecord();
}

TEST_F(PatientBase, NextPatientNumberIsTheLargerOfCounterAndHighestPlusOne) {
    struct Case {
        int highest; // 0: empty table
        std::int32_t compteur;
        std::int32_t expected;
    };
    // With 40 stored, 41 beats the counter 15; with 9 stored, 10 loses to it. An empty table
    // leaves the counter, and 14 + 1 ties with it at 15.
    const Case cases[] = {{40, 15, 41}, {9, 15, 15}, {0, 15, 15}, {14, 15, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.highest);
        jet::Database db = jet::Database::open(path);
        // All cases share one base, so the row of the case before must go or it would still be the
        // highest.
        db.execute(QStringLiteral("DELETE * FROM Signaletiques"));
        if (c.highest > 0) {
            QVariantMap row = patient42();
            row["Numero"] = c.highest;
            // addRow opens the base itself, so this connection is closed first and opened again
            // afterwards.
            db.close();
            addRow(row);
            db = jet::Database::open(path);
        }
        EXPECT_EQ(NextPatientNumber(db, c.compteur), c.expected);
        db.close();
    }
}

TEST_F(PatientBase, TwoWorkstationsAddingAtOnceGetDistinctNumbers) {
    const int each = 300;
    QProcess a, b;
    const QString peer = cadrelle::testing::binFolder() + QStringLiteral("/patients_peer");
    a.start(peer, {path, "A", QString::number(each)});
    // Both peers are started before either is waited for, so that their additions overlap.
    b.start(peer, {path, "B", QString::number(each)});
    ASSERT_TRUE(a.waitForFinished(300000));
    ASSERT_TRUE(b.waitForFinished(300000));
    ASSERT_EQ(a.exitCode(), 0) << a.readAllStandardError().constData();
    ASSERT_EQ(b.exitCode(), 0) << b.readAllStandardError().constData();
    QSet<int> numbers;
    for (QProcess* p : {&a, &b})
        for (const QByteArray& line : p->readAllStandardOutput().split('\n'))
            if (!line.isEmpty())
                numbers.insert(line.toInt());
    // A set drops duplicates, so 600 entries mean that no number was handed out twice.
    EXPECT_EQ(numbers.size(), 2 * each);
    jet::Database db = jet::Database::open(path);
    jet::Recordset rs = db.openRecordset(
        QStringLiteral("SELECT Count(*) AS n, Count(Numero) AS numbered FROM Signaletiques"),
        jet::RecordsetType::Snapshot);
    // Count(*) counts rows and Count(Numero) skips Nulls, so together they show that no row was
    // lost and none was left without a number.
    EXPECT_EQ(rs.value("n").toInt(), 2 * each);
    EXPECT_EQ(rs.value("numbered").toInt(), 2 * each);
}

TEST(AgeText, DaysWeeksMonthsYears) {
    // A fixed day, so the expected ages do not depend on the clock.
    const QDate today(2026, 3, 17);
    struct Case {
        QString birth;
        QDate seenOn;
        const char* age;
    };
    // Days run to 91, then whole weeks (92 / 7 gives 13) to 364 days, then completed months. Sixty
    // months still reads as months; 71 reads "5 ans". A birth on 29 February counts its birthday
    // on the 28th in a common year. Two-digit years split between 29 (2029) and 30 (1930). Blanks
    // around the date are ignored; a future, impossible or far too old date gives empty text.
    const Case cases[] = {
        {"", today, ""},
        {"abc", today, ""},
        {"__/__/____", today, ""},
        {"18/03/2026", today, ""}, // tomorrow
        {"17/03/2026", today, "0 jours"},
        {"16/03/2026", today, "1 jour"},
        {cadrelle::text::formatDate(today.addDays(-91)), today, "91 jours"},
        {cadrelle::text::formatDate(today.addDays(-92)), today, "13 semaines"},
        {cadrelle::text::formatDate(today.addDays(-364)), today, "52 semaines"},
        {"15/03/2023", QDate(2024, 3, 14), "11 mois"},
        {"29/02/2000", QDate(2021, 2, 28), "21 ans"},
        {"17/03/2025", today, "12 mois"},
        {"17/03/2021", today, "60 mois"},
        {"18/03/2021", today, "59 mois"},
        {"17/03/2020", today, "6 ans"}, // a birthday today counts
        {"18/03/2020", today, "5 ans"},
        {"01/01/1800", today, ""},
        {"12/03/85  ", today, "41 ans"},
        {"12/03/85", today, "41 ans"},
        {"12/03/29", QDate(2035, 6, 1), "6 ans"},
        {"12/03/30", today, "96 ans"},
        {"01/01/2024", QDate(2026, 1, 20), "24 mois"},
        {" 1/2/1990 ", today, "36 ans"},
        {"31/02/1990", today, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AgeText(c.birth, c.seenOn), QString::fromUtf8(c.age))
            << c.birth.toStdString() << " on " << c.seenOn.toString().toStdString();
}
