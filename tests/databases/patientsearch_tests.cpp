// The patient-search query run over two real patient bases made by the
// patient database creation: the rows of both, each base in its own order.
#include "foundation/PatientSearch.h"
#include "foundation/modCadrelle.h"

#include "TestSupport.h"
#include "databases/modCreerBasePatients.h"
#include "platform/jet/Database.h"
#include "platform/text/Files.h"

#include <QDir>

#include <gtest/gtest.h>

// Readable texts in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

using namespace cadrelle;
using namespace cadrelle::foundation;
using cadrelle::testing::TempFolder;

namespace {

// Builds one base and returns its path for the tests to put in their SQL. The folder must end with
// a slash, as the file name is appended directly, and each patient is written "Nom,Prenom".
QString makeBase(const QString& folder, const QString& baseName, const QStringList& patients) {
    QDir().mkpath(folder);
    QString f = folder;
    EXPECT_TRUE(databases::CreatePatientsDatabase(f).createdNow());
    jet::Database db = jet::Database::open(text::resolvePath(f + "Patients.mdb"));
    // Serves as both Numero and the day of birth in January 1980: the third patient gets 3 and
    // #1980/01/03#. A list must therefore stay within 31 patients.
    int number = 1;
    for (const QString& p : patients) {
        const QStringList parts = p.split(',');
        // Both names fill %1 and %2 in one call; each later arg takes the lowest marker left, so
        // the day, Numero and Base must follow in that order.
        db.execute(QStringLiteral("INSERT INTO Signaletiques (Nom, Prenom, [Date de Naissance], "
                                  "Numero, Base, Agenda) VALUES ('%1', '%2', #1980/01/%3#, %4, "
                                  "'%5', 0)")
                       .arg(EscapeSqlQuotes(parts[0]), EscapeSqlQuotes(parts[1]))
                       .arg(number, 2, 10, QChar('0'))
                       .arg(number)
                       .arg(baseName));
        ++number;
    }
    db.close();
    return f + "Patients.mdb";
}

// "Base:Nom Prenom" of every row of the query.
QStringList run(const QString& sql, const QString& onBase) {
    // Only this base is opened; the rows of the other one come through the paths written in the
    // SQL itself.
    jet::Database db = jet::Database::open(text::resolvePath(onBase));
    jet::Recordset rs = db.openRecordset(sql, jet::RecordsetType::Snapshot);
    QStringList rows;
    for (; !rs.eof(); rs.moveNext())
        rows << rs.value("Base").toString() + ":" + rs.value("Nom").toString() + " " +
                    rs.value("Prenom").toString();
    // Checked on each run, so every search must give these columns in this order, whichever bases
    // it covers.
    EXPECT_EQ(rs.fieldNames(), (QStringList{"Base", "Nom", "Prenom", "Date de Naissance",
                                            "Derniere Visite", "Numero", "Agenda"}));
    return rows;
}

} // namespace

TEST(PatientSearchQuery, RowsOfBothBasesEachInItsOwnOrder) {
    TempFolder dir;
    const QString a = makeBase(dir.file("Cabinet A/"), "A",
                               {"DUPONT,Marc", "MARTIN,Paul", "Dupond,Anne", "DUPONT,Alice"});
    // The apostrophe in the folder name tests that a path holding a quote still works inside the
    // SQL.
    const QString b = makeBase(dir.file("l'autre base/"), "B",
                               {"DURAND,Zoé", "ABEL,Luc", "DUPONT,Bernard", "D'ARTAGNAN,Charles"});
    const QString sql = BuildPatientSearchSQL(a, b, "", "", "DU", "", false);
    // Case is ignored and Nom sorts before Prenom, so Dupond precedes both DUPONT rows. DUPONT
    // Bernard follows DUPONT Marc because B's rows come after A's instead of being merged.
    EXPECT_EQ(run(sql, a), (QStringList{"A:Dupond Anne", "A:DUPONT Alice", "A:DUPONT Marc",
                                        "B:DUPONT Bernard", QStringLiteral("B:DURAND Zoé")}));
    // An apostrophe in the prefix, doubled by the caller; a first-name prefix.
    EXPECT_EQ(run(BuildPatientSearchSQL(a, b, "", "", EscapeSqlQuotes("d'a"), "", false), b),
              QStringList{"B:D'ARTAGNAN Charles"});
    EXPECT_EQ(run(BuildPatientSearchSQL(a, b, "", "", "dupo", "a", false), a),
              (QStringList{"A:Dupond Anne", "A:DUPONT Alice"}));
}

TEST(PatientSearchQuery, AgendaBaseAppendedLast) {
    TempFolder dir;
    const QString a = makeBase(dir.file("linked/"), "A", {"MARTIN,Paul"});
    // The returned path is dropped: the query finds this base through PatientFolder, which must be
    // set before the SQL is built.
    makeBase(dir.file("agenda/"), "Agenda", {"MARTIN,Jeanne", "ALAIN,Max"});
    program().PatientFolder = dir.file("agenda/");
    // Empty prefixes keep every row, and the empty second path adds no base. ALAIN comes after
    // MARTIN Paul, so the agenda's rows are sorted only among themselves.
    EXPECT_EQ(run(BuildPatientSearchSQL(a, "", "", "", "", "", true), a),
              (QStringList{"A:MARTIN Paul", "Agenda:ALAIN Max", "Agenda:MARTIN Jeanne"}));
}
