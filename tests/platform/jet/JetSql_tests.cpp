// Translation of Jet SQL texts: a table of texts and what SQLite gets.

#include "JetFixture.h"
#include "platform/jet/JetError.h"
#include "platform/jet/JetSql.h"
#include "platform/text/OleDate.h"

#include <QDate>
#include <QTime>

#include <gtest/gtest.h>

using namespace cadrelle::jet;
using cadrelle::jet::testing::JetTest;

namespace {

// One translation: the Jet text given, the exact SQLite text expected, and the values expected for
// ?1, ?2 and so on, in that order. Both texts are read as UTF-8, since some names hold accents.
struct Case {
    const char* jet;
    const char* sqlite;
    QVariantList params;
};

class Translates : public ::testing::TestWithParam<Case> {};

// Both checks are EXPECT, so a wrong text does not hide wrong values; each failure also prints the
// Jet text it came from.
TEST_P(Translates, ToThisShapeWithTheseValues) {
    const Case& c = GetParam();
    const Translation t = translateJetSql(QString::fromUtf8(c.jet));
    EXPECT_EQ(t.sql, QString::fromUtf8(c.sqlite)) << c.jet;
    EXPECT_EQ(t.parameters, c.params) << c.jet;
}

// OLE values of 2024-03-15 and 08:30:00 (days since 1899-12-30).
const double d20240315 = 45366.0;
// A time is a fraction of a day: 8.5 hours / 24 is about 0.35417, so the date and time literal
// further down expects about 45366.35417.
const double t0830 = 8.5 / 24.0;

// Spacing counts, as the texts are compared exactly. Literals become numbered parameters from left
// to right, but TOP counts, which move to a LIMIT at the end of their own SELECT, and ordinals
// such as ORDER BY 2 stay in the text. An INSERT without a column list names its targets by
// position from 0, and commas inside parentheses or calls do not advance it: (2 + 3) is value 1
// and f(4, 5) is value 2. In an ordered UNION ALL, __jet_m numbers the member and __jet_r the row
// within it, and the final ORDER BY sorts on both.
INSTANTIATE_TEST_SUITE_P(
    JetSql, Translates,
    ::testing::Values(
        // The booking-rule query, as the lookup writes it.
        Case{"SELECT * FROM Regles WHERE DateDebut <= #2024/03/15# AND HeureFin >= #08:30:00# "
             "AND (Semaine = 1 OR Semaine = 3) AND JourNumero = 6 ORDER BY Compteur DESC ;",
             "SELECT * FROM Regles WHERE DateDebut <= ?1 AND HeureFin >= ?2 AND (Semaine = ?3 OR "
             "Semaine = ?4) AND JourNumero = ?5 ORDER BY Compteur DESC",
             {d20240315, t0830, 1LL, 3LL, 6LL}},
        Case{"Delete * from Ini WHERE Valeur LIKE 'PC - o''brien';",
             "Delete from Ini WHERE Valeur LIKE ?1",
             {QString("PC - o'brien")}},
        Case{"DELETE Ini.* FROM Ini", "DELETE FROM Ini", {}},
        Case{"SELECT TOP 5 [Nom de l'assuré], [Pro_Téléphone] FROM Signaletiques ORDER BY 2",
             "SELECT \"Nom de l'assuré\", \"Pro_Téléphone\" FROM Signaletiques ORDER BY 2 LIMIT 5",
             {}},
        Case{"SELECT DISTINCTROW Nom FROM T WHERE Decede = True OR Sexe = False",
             "SELECT DISTINCT Nom FROM T WHERE Decede = -1 OR Sexe = 0",
             {}},
        Case{"SELECT a FROM (SELECT TOP 2 b FROM t ORDER BY b) WHERE x = \"q\" & 'it''s'",
             "SELECT a FROM (SELECT b FROM t ORDER BY b LIMIT 2) WHERE x = ?1 || ?2",
             {QString("q"), QString("it's")}},
        Case{"SELECT * FROM Regles WHERE DateDebut = #2024/03/15 08:30:00# GROUP BY 1",
             "SELECT * FROM Regles WHERE DateDebut = ?1 GROUP BY 1",
             {d20240315 + t0830}},
        // Written values go through the column's conversion.
        Case{"UPDATE Ini SET Valeur = '%_' WHERE Item = \"A\"",
             "UPDATE Ini SET Valeur = __jet_store('Ini', 'Valeur', ?1) WHERE Item = ?2",
             {QString("%_"), QString("A")}},
        Case{"INSERT INTO T (a, [b c]) VALUES (-2.5, '')",
             "INSERT INTO T (a, \"b c\") VALUES (__jet_store('T', 'a', -?1), __jet_store('T', "
             "'b c', ?2))",
             {2.5, QString("")}},
        Case{"INSERT INTO T VALUES (1, (2 + 3), f(4, 5))",
             "INSERT INTO T VALUES (__jet_store('T', 0, ?1), __jet_store('T', 1, (?2 + ?3)), "
             "__jet_store('T', 2, f(?4, ?5)))",
             {1LL, 2LL, 3LL, 4LL, 5LL}},
        Case{"UPDATE [R s] SET R.a = b & 'x', c = (SELECT 1) WHERE d = 2",
             "UPDATE \"R s\" SET R.a = __jet_store('R s', 'a', b || ?1), c = __jet_store('R s', "
             "'c', (SELECT ?2)) WHERE d = ?3",
             {QString("x"), 1LL, 2LL}},
        Case{"SELECT * FROM [;Database=/srv/a b/l'base.mdb].Signaletiques   ;  ",
             "SELECT * FROM \"jetdb1\".Signaletiques",
             {}},
        // Members of a UNION ALL keep their own order, one after the other.
        Case{"(SELECT Nom FROM [;Database=/a.mdb].S WHERE Nom LIKE 'D*' ORDER BY Nom, Prenom ) "
             "UNION ALL (SELECT Nom FROM [;Database=/b.mdb].S ORDER BY Nom DESC) ",
             "SELECT * FROM (SELECT 1 AS __jet_m, row_number() OVER (ORDER BY Nom, Prenom) AS "
             "__jet_r, Nom FROM \"jetdb1\".S WHERE Nom LIKE ?1 ORDER BY Nom, Prenom ) UNION ALL "
             "SELECT * FROM (SELECT 2 AS __jet_m, row_number() OVER (ORDER BY Nom DESC) AS "
             "__jet_r, Nom FROM \"jetdb2\".S ORDER BY Nom DESC) ORDER BY __jet_m, __jet_r",
             {QString("D*")}},
        Case{"(SELECT a FROM t) UNION (SELECT a FROM u)",
             "SELECT * FROM (SELECT a FROM t) UNION SELECT * FROM (SELECT a FROM u)",
             {}},
        // A union of one member (the search over one linked base) is its SELECT.
        Case{"(SELECT Nom FROM [;Database=/a.mdb].S WHERE Nom LIKE 'D*' ORDER BY Nom ) ",
             "SELECT Nom FROM \"jetdb1\".S WHERE Nom LIKE ?1 ORDER BY Nom ",
             {QString("D*")}}));

// Both texts become the same SQL with ?1 and ?2; only the values differ, 45366 and 6 against 46022
// and 1.
TEST(JetSql, SameQueryWithOtherValuesHasTheSameShape) {
    const Translation a = translateJetSql(
        QStringLiteral("SELECT * FROM Regles WHERE DateDebut <= #2024/03/15# AND JourNumero = 6"));
    const Translation b = translateJetSql(
        QStringLiteral("SELECT * FROM Regles WHERE DateDebut <= #2025/12/31# AND JourNumero = 1"));
    EXPECT_EQ(a.sql, b.sql);
    EXPECT_NE(a.parameters, b.parameters);
}

// Keep mode still rewrites bracketed names and drops the final semicolon, but 'x', 2 and the
// caller's own ? stay where they are and no values are collected.
TEST(JetSql, KeepModeLeavesLiteralsAndParametersInTheText) {
    const Translation t = translateJetSql(
        QStringLiteral("SELECT * FROM [Ini] WHERE Section = ? AND Item = 'x' AND n = 2 ;"),
        LiteralMode::Keep);
    EXPECT_EQ(t.sql,
              QStringLiteral("SELECT * FROM \"Ini\" WHERE Section = ? AND Item = 'x' AND n = 2"));
    EXPECT_TRUE(t.parameters.isEmpty());
}

TEST(JetSql, AnExternalPathReadsBackWholeWhateverItHolds) {
    // A semicolon or an equals sign can belong to a folder name, so neither may end the path by
    // itself: "; salle=2/Patients.mdb" is still part of it.
    for (const char* path : {"/srv/Dr Müller; salle=2/Patients.mdb", "/srv/l'été = x/P.mdb"}) {
        const Translation t = translateJetSql(QStringLiteral("SELECT * FROM [;Database=%1].S")
                                                  .arg(QString::fromUtf8(path)));
        EXPECT_EQ(t.attachments, QStringList{QString::fromUtf8(path)}) << path;
    }
    // Here the first semicolon belongs to the path and the second ends it, because a PWD setting
    // follows. The keyword is also accepted in capitals.
    const Translation pwd =
        translateJetSql(QStringLiteral("SELECT * FROM [;DATABASE=/a;b.mdb; PWD=x].S"));
    EXPECT_EQ(pwd.attachments, QStringList{"/a;b.mdb"});
}

// Paths are listed in order of first use, and the alias number is the position in that list plus
// one. The third table repeats the first path, so it is read through jetdb1 and adds no entry.
TEST(JetSql, ExternalDatabasesAreListedOncePerPathNeverInTheText) {
    const Translation t =
        translateJetSql(QStringLiteral("SELECT * FROM [;Database=/x/it's.mdb].A, "
                                       "[;DATABASE=/y.mdb].B, [;Database=/x/it's.mdb].C"));
    EXPECT_EQ(t.attachments, (QStringList{"/x/it's.mdb", "/y.mdb"}));
    EXPECT_FALSE(t.sql.contains("it"));
    EXPECT_TRUE(t.sql.contains("\"jetdb1\".C"));
}

TEST(JetSql, SingleTableSelectsAreMarkedForWriting) {
    const Translation one =
        translateJetSql(QStringLiteral("SELECT TOP 1 * FROM [Ini] WHERE a = 1"));
    EXPECT_EQ(one.singleTable, QStringLiteral("Ini"));
    // selectListPos is the offset just after the SELECT keyword. TOP 1 has already left that place
    // for the LIMIT, so the select list follows directly.
    EXPECT_EQ(one.sql.left(one.selectListPos), QStringLiteral("SELECT"));
    // With two tables, DISTINCT, grouping or a union, a result row no longer stands for one row of
    // one table, so singleTable must stay empty.
    for (const char* notOne :
         {"SELECT * FROM a, b", "SELECT * FROM a JOIN b ON a.x = b.x", "SELECT DISTINCT x FROM a",
          "SELECT x FROM a GROUP BY x", "SELECT * FROM a UNION ALL SELECT * FROM b"})
        EXPECT_TRUE(translateJetSql(QString::fromUtf8(notOne)).singleTable.isEmpty()) << notOne;
}

// A final semicolon is accepted elsewhere, but not a second statement after it, nor a text with
// nothing but a semicolon. 30 February has the form of a date literal and is still refused because
// no such day exists.
TEST(JetSql, BrokenTextsAreClearSyntaxErrors) {
    for (const char* bad :
         {"SELECT * FROM T WHERE a = 'open", "SELECT * FROM [open",
          "SELECT * FROM T WHERE d = #2024/01/01", "SELECT * FROM T WHERE d = #2024/02/30#",
          "SELECT * FROM T; DROP TABLE T", "SELECT TOP x * FROM T",
          "SELECT TOP 10 PERCENT * FROM T", " ; ", "SELECT * FROM [;Pwd=x].T",
          // Named parameters are not Jet SQL (SQLite would bind them).
          "UPDATE Ini SET Valeur = @v WHERE Section = 'P'", "SELECT * FROM T WHERE a = :a",
          "SELECT * FROM T WHERE a = $a", "SELECT * FROM T WHERE a = @"}) {
        // Caught by hand rather than with EXPECT_THROW, to check the kind and the message of the
        // error. ADD_FAILURE does not stop the loop, so the remaining texts are still tried after
        // one is wrongly accepted.
        try {
            translateJetSql(QString::fromUtf8(bad));
            ADD_FAILURE() << "accepted: " << bad;
        } catch (const JetError& e) {
            EXPECT_EQ(e.kind(), ErrorKind::Syntax) << bad;
            EXPECT_FALSE(e.message().isEmpty());
        }
    }
}

// The colon in a bracketed name, the dollar that ends Left$ and the signs inside the string are
// not parameter markers. The whole string becomes the single value ?1.
TEST(JetSql, AtColonAndDollarInsideQuotesOrNamesAreText) {
    const Translation t = translateJetSql(
        QStringLiteral("SELECT [a:b], Left$(x, y) FROM T WHERE v = 'me@x.fr $2 :3'"));
    EXPECT_EQ(t.sql, QStringLiteral("SELECT \"a:b\", Left$(x, y) FROM T WHERE v = ?1"));
    EXPECT_EQ(t.parameters, QVariantList{QString("me@x.fr $2 :3")});
}

// The refusal must come from execute and prepare alike, even when a named marker is mixed with a
// plain ?. Reading the row back shows that its value was not overwritten, with Null for example.
TEST_F(JetTest, ANamedParameterIsRefusedAndChangesNothing) {
    db.execute("INSERT INTO Ini (Section, Item, Valeur) VALUES ('P', 'i', 'kept')");
    EXPECT_THROW(db.execute("UPDATE Ini SET Valeur = @v WHERE Section = 'P'"), JetError);
    EXPECT_THROW(db.prepare("UPDATE Ini SET Valeur = :v WHERE Section = ?"), JetError);
    Recordset rs = db.openRecordset("SELECT Valeur FROM Ini WHERE Section = 'P'");
    EXPECT_EQ(rs.value(0).toString(), "kept");
}

TEST(JetSql, DateLiterals) {
    using cadrelle::text::toOleDateTime;
    struct D {
        const char* text;
        QDate date;
        QTime time;
    };
    // A time without a date falls on 1899-12-30, day 0, so its value is only the fraction. With
    // both, they add up: 2024/03/31 02:30:00 is 45382 + 2.5 / 24, with no shift for daylight
    // saving.
    const D cases[] = {
        {"2024/03/15", {2024, 3, 15}, {0, 0}},
        {"2024-03-15", {2024, 3, 15}, {0, 0}},
        {"3/15/2024", {2024, 3, 15}, {0, 0}},            // the engine reads m/d/yyyy
        {"2024/03/31 02:30:00", {2024, 3, 31}, {2, 30}}, // a time that daylight saving skips
        {"1/2/2024 3:04 PM", {2024, 1, 2}, {15, 4}},
        {"12:00:00 AM", {1899, 12, 30}, {0, 0}},
        {"23:59:59", {1899, 12, 30}, {23, 59, 59}},
    };
    for (const D& c : cases) {
        double v = 0;
        // ASSERT ends the test here when a literal is refused, so the next line never compares a
        // value that was not parsed.
        ASSERT_TRUE(parseJetDateLiteral(QString::fromUtf8(c.text), &v)) << c.text;
        EXPECT_DOUBLE_EQ(v, toOleDateTime(c.date, c.time)) << c.text;
    }
    double v = 0;
    // Refused are an empty text, month 13, hour 25, a 24-hour time with PM, a text that is no
    // date, and a literal with two times.
    for (const char* bad : {"", "2024/13/01", "25:00:00", "13:00 PM", "x", "2024/01/01 1:00 2:00"})
        EXPECT_FALSE(parseJetDateLiteral(QString::fromUtf8(bad), &v)) << bad;
}

} // namespace
