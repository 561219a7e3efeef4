// Patient number of an appointment body and the text of the patient search.
// The query running over real patient bases is tested beside the database
// creation, which makes those bases.
#include "foundation/PatientSearch.h"
#include "foundation/modCadrelle.h"

#include <gtest/gtest.h>

using namespace cadrelle::foundation;

namespace {
// A body of the appointment dialog with field 11 set.
QString bodyWithNumber(const QString& number) {
    QStringList fields;
    for (int i = 0; i < 14; ++i)
        fields << QStringLiteral("f%1").arg(i);
    fields[11] = number;
    return fields.join(u'§') + u'§';
}

QString copyFor(const QString& db, const QString& n, const QString& p) {
    return "(SELECT Signaletiques.Base, Signaletiques.Nom, Signaletiques.Prenom, "
           "Signaletiques.[Date de Naissance], Signaletiques.[Derniere Visite], "
           "Signaletiques.Numero, Signaletiques.Agenda FROM [;Database=" +
           db + "].Signaletiques WHERE Nom LIKE '" + n + "*' AND Prenom LIKE '" + p +
           "*' ORDER BY Nom, Prenom ) ";
}
} // namespace

TEST(PatientNumberFromBody, Cases) {
    const struct {
        QString body;
        int number;
    } cases[] = {
        {bodyWithNumber("1234"), 1234},
        {bodyWithNumber(""), 0},
        {bodyWithNumber(" 12 34 "), 1234}, // blanks ignored
        {bodyWithNumber("42abc"), 42},
        {bodyWithNumber("abc"), 0},
        {bodyWithNumber("2.5"), 2}, // halves to even
        {bodyWithNumber("3.5"), 4},
        {"no field separators at all", 0}, // no field 11: no patient
        {"a§b§c§d§e§f§g§h§i§j§k§", 0},     // eleven fields only
        {"a§b§c§d§e§f§g§h§i§j§k§77", 77},  // field 11 without its "§"
        {"£§§§§§§§§§§§0§§", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PatientNumberFromBody(c.body), c.number) << c.body.toStdString();
}

TEST(BuildPatientSearchSQL, ChainOfPaths) {
    program().PatientFolder = "/srv/patients/";
    const struct {
        QString p1, p2, p3, p4;
        bool agenda;
        QStringList expected;
    } cases[] = {
        {"", "B", "C", "D", true, {}},
        {"A", "", "C", "", false, {"A"}},
        {"A", "B", "C", "", false, {"A", "B", "C"}},
        {"A", "B", "", "D", false, {"A", "B"}},
        {"A", "B", "C", "D", false, {"A", "B", "C", "D"}},
        {"A", "", "", "", true, {"A", "/srv/patients/Patients.mdb"}},
    };
    for (const auto& c : cases) {
        QStringList copies;
        for (const QString& db : c.expected)
            copies << copyFor(db, "DUP", "");
        EXPECT_EQ(BuildPatientSearchSQL(c.p1, c.p2, c.p3, c.p4, "DUP", "", c.agenda),
                  copies.join("UNION ALL "))
            << c.p1.toStdString() << c.p2.toStdString() << c.p3.toStdString();
    }
}

TEST(BuildPatientSearchSQL, PrefixesInEveryCopy) {
    const QString sql = BuildPatientSearchSQL("A", "B", "", "", "DUP", "", false);
    EXPECT_EQ(sql.count("Nom LIKE 'DUP*' AND Prenom LIKE '*'"), 2);
    EXPECT_TRUE(sql.endsWith("ORDER BY Nom, Prenom ) "));
}

TEST(BuildPatientSearchSQL, ValuesAreNotRescannedForPlaceholders) {
    // A folder or a prefix that happens to hold "n%" or "p%" stays as typed.
    const QString sql =
        BuildPatientSearchSQL("/srv/Plan%/base.mdb", "", "", "", "Ap%", "Jean%n%", false);
    EXPECT_EQ(sql, copyFor("/srv/Plan%/base.mdb", "Ap%", "Jean%n%"));
}
