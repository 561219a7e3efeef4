// Text comparison and LIKE as Jet does them, alone and inside SQL on a
// real file: case ignored, accents significant.

#include "JetFixture.h"
#include "platform/jet/JetText.h"

using namespace cadrelle::jet;
using namespace cadrelle::jet::testing;

namespace {

// Equality is checked as exactly 0 and order by sign alone, so nothing here depends on the size of
// the number `compareText` returns.
TEST(JetText, CaseIgnoredAccentsSignificant) {
    EXPECT_EQ(compareText(u"RÉSERVATION", u"Réservation"), 0);
    EXPECT_NE(compareText(u"Réservation", u"Reservation"), 0);
    EXPECT_EQ(compareText(u"rdv", u"RDV"), 0);
    // D, u and p tie whatever their case, and the fourth letter decides: o comes before u.
    EXPECT_LT(compareText(u"Dupont", u"dupuis"), 0);
    EXPECT_LT(compareText(u"Eve", u"Ève"), 0);     // the accent only breaks the tie
    EXPECT_LT(compareText(u"Ève", u"Evelyne"), 0); // letters first: not a byte order
    EXPECT_LT(compareText(u"", u"a"), 0);
}

// Both texts are UTF-16 literals, which live as long as the program, so copies of a case may share
// the bare pointers.
struct LikeCase {
    const char16_t* pattern;
    const char16_t* text;
    bool matches;
};

class JetLike : public ::testing::TestWithParam<LikeCase> {};

// `valid` starts false, so it can only pass if `jetLike` sets it. It must be true for the cases
// that don't match too: a plain mismatch is a result, not a bad pattern.
TEST_P(JetLike, Matches) {
    const LikeCase& c = GetParam();
    bool valid = false;
    EXPECT_EQ(jetLike(QStringView(c.pattern), QStringView(c.text), &valid), c.matches)
        << QString::fromUtf16(c.pattern).toStdString() << " / "
        << QString::fromUtf16(c.text).toStdString();
    EXPECT_TRUE(valid);
}

// The pairs mark the limits of each wildcard: `*` takes an empty run (DUP* on DUP), `?` needs
// exactly one character (D?pont refuses Dpont), and brackets make a star literal. SQL's own
// wildcards are ordinary characters here: 100% refuses 1000 and a_b refuses axb. The last case has
// no b to find, so every way of placing the stars must fail.
INSTANTIATE_TEST_SUITE_P(
    Patterns, JetLike,
    ::testing::Values(LikeCase{u"DUP*", u"Dupont", true}, LikeCase{u"DUP*", u"DUP", true},
                      LikeCase{u"DUP*", u"ADUP", false}, LikeCase{u"*", u"", true},
                      LikeCase{u"*ont", u"Dupont", true}, LikeCase{u"D*p*t", u"Dupont", true},
                      LikeCase{u"D?pont", u"Dupont", true}, LikeCase{u"D?pont", u"Dpont", false},
                      LikeCase{u"A#", u"A7", true}, LikeCase{u"A#", u"AB", false},
                      LikeCase{u"[abc]x", u"Bx", true}, LikeCase{u"[abc]x", u"dx", false},
                      LikeCase{u"[!abc]x", u"dx", true}, LikeCase{u"[!abc]x", u"ax", false},
                      LikeCase{u"[a-c]*", u"Camille", true}, LikeCase{u"[*]", u"*", true},
                      LikeCase{u"[*]", u"a", false}, LikeCase{u"100%", u"100%", true},
                      LikeCase{u"100%", u"1000", false}, LikeCase{u"a_b", u"a_b", true},
                      LikeCase{u"a_b", u"axb", false}, LikeCase{u"RÉSERV*", u"réservé", true},
                      LikeCase{u"RESERV*", u"réservé", false},
                      LikeCase{u"PC - o'brien", u"PC - O'Brien", true},
                      LikeCase{u"*a*a*a*b", u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false}));

// Here `valid` starts true, the reverse of the matching cases, so the test proves that the call
// clears it.
TEST(JetText, UnclosedClassIsAnInvalidPattern) {
    bool valid = true;
    EXPECT_FALSE(jetLike(u"[abc", u"a", &valid));
    EXPECT_FALSE(valid);
}

// The same rules inside SQL, on a real file.
class JetTextSql : public JetTest {
  protected:
    // Each value is both the key, Item, and the compared text, Valeur, so a test can filter on one
    // and read the other. All share Section S, so no two may differ by case alone: the unique
    // index would refuse the second.
    void SetUp() override {
        JetTest::SetUp();
        for (const char* v :
             {"Réservation", "Reservation", "réservé", "Zoé", "alice", "Bob", "100%", "1000"})
            db.execute(
                QStringLiteral("INSERT INTO Ini (Section, Item, Valeur) VALUES ('S', '%1', '%1')")
                    .arg(QString::fromUtf8(v)));
    }
    // The query must select Item. Rows come in the recordset's own order, so a test expecting
    // several of them needs an ORDER BY.
    QStringList items(const QString& sql) {
        QStringList out;
        for (Recordset rs = db.openRecordset(sql); !rs.eof(); rs.moveNext())
            out << rs.value("Item").toString();
        return out;
    }
};

TEST_F(JetTextSql, EqualityIgnoresCaseNotAccents) {
    EXPECT_EQ(items("SELECT Item FROM Ini WHERE Valeur = 'RÉSERVATION'"),
              QStringList{"Réservation"});
    EXPECT_EQ(items("SELECT Item FROM Ini WHERE Valeur = 'ALICE'"), QStringList{"alice"});
}

TEST_F(JetTextSql, LikeUsesJetWildcards) {
    // Reservation is left out for its plain e. The other two tie up to "réserv", then a comes
    // before é.
    EXPECT_EQ(items("SELECT Item FROM Ini WHERE Valeur LIKE 'rés*' ORDER BY Item"),
              (QStringList{"Réservation", "réservé"}));
    EXPECT_EQ(items("SELECT Item FROM Ini WHERE Valeur LIKE '100%'"), QStringList{"100%"});
    // The bad pattern must be reported by the opening itself, not by a later move through the
    // rows.
    EXPECT_THROW(db.openRecordset("SELECT Item FROM Ini WHERE Valeur LIKE '[ab'"), JetError);
}

TEST_F(JetTextSql, OrderByAndGroupByFollowTheCollation) {
    // Letters in alphabet order whatever their case, then accents.
    const QStringList ordered =
        items("SELECT Item FROM Ini WHERE Item NOT LIKE '1*' ORDER BY Valeur");
    EXPECT_EQ(ordered,
              (QStringList{"alice", "Bob", "Reservation", "Réservation", "réservé", "Zoé"}));
    // Only Valeur repeats "alice" in another case; Item x keeps the key free. Grouping must then
    // give one row counting 2.
    db.execute("INSERT INTO Ini (Section, Item, Valeur) VALUES ('s', 'x', 'ALICE')");
    Recordset g = db.openRecordset(
        "SELECT Valeur, Count(*) AS n FROM Ini WHERE Valeur = 'alice' GROUP BY Valeur");
    EXPECT_EQ(g.recordCount(), 1);
    EXPECT_EQ(g.value("n").toInt(), 2);
}

// The first key collides with S, Réservation from `SetUp`, since both columns differ only in case.
// The last one has a second accent, è, which makes it a new key: one row is written.
TEST_F(JetTextSql, UniqueIndexRefusesAnotherCaseButNotAnotherAccent) {
    db.close();
    db = Database::open(path); // the failure text reads the catalogue itself
    try {
        db.execute("INSERT INTO Ini (Section, Item, Valeur) VALUES ('s', 'RÉSERVATION', 'x')");
        FAIL() << "accepted a key that differs only in case";
    } catch (const JetError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::DuplicateKey);
        EXPECT_TRUE(e.message().contains("idxPrimary")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("Config.mdb")) << e.message().toStdString();
    }
    EXPECT_EQ(
        db.execute("INSERT INTO Ini (Section, Item, Valeur) VALUES ('s', 'Résèrvation', 'x')"), 1);
}

// A control character in a key is part of it: "A" and "A" followed by
// \x01 are two keys (ICU alone would ignore it), in a stable order.
TEST_F(JetTextSql, ControlCharactersCountInKeys) {
    const QString withControl = QStringLiteral("A") + QChar(1);
    // The four inserts are themselves a check, as two sections held equal would break the unique
    // index.
    for (const QString& section : {QStringLiteral("A"), withControl, QStringLiteral("a\tb"),
                                   QStringLiteral("ab")})
        db.execute(QStringLiteral("INSERT INTO Ini (Section, Item, Valeur) VALUES ('%1', 'k', '%2')")
                       .arg(section, QString::number(section.size())));
    EXPECT_EQ(items("SELECT Item FROM Ini WHERE Section = 'a'").size(), 1);
    Recordset rs = db.openRecordset("SELECT Section FROM Ini WHERE Item = 'k' ORDER BY Section");
    QStringList order;
    for (; !rs.eof(); rs.moveNext())
        order << rs.value(0).toString();
    // The control character makes A longer without changing its letter, so it follows A directly;
    // the tab sorts before the b of "ab".
    EXPECT_EQ(order, (QStringList{"A", withControl, "a\tb", "ab"}));
    EXPECT_LT(compareText(u"A", withControl), 0);
    // Lower case on the other side must not turn the order round, or the index would have no
    // stable place for the key.
    EXPECT_GT(compareText(withControl, u"a"), 0);
    // Control characters at the same place tie, and the letters around them still ignore case.
    EXPECT_EQ(compareText(u"é\x01x", u"É\x01X"), 0);
    EXPECT_NE(compareText(u"a\x01b", u"ab\x01"), 0);
}

} // namespace
