// Opening, creating, executing and reading back: the basics callers rely on.

#include "JetFixture.h"

using namespace cadrelle::jet;
using namespace cadrelle::jet::testing;

TEST_F(JetTest, InsertedRowsReadBackThroughADynaset) {
    // execute returns the number of rows it changed, and the closing semicolon with a space before
    // it is accepted.
    EXPECT_EQ(db.execute("INSERT INTO Ini (Section, Item, Valeur) VALUES ('RDV', 'Duree', '15') ;"),
              1);
    // The row was stored with 'RDV': comparing texts ignores case, and so does the field name
    // given to value() below.
    Recordset rs = db.openRecordset("SELECT * FROM Ini WHERE Section = 'rdv'");
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.value("VALEUR").toString(), "15");
    rs.moveNext();
    EXPECT_TRUE(rs.eof());
}

namespace {

// The texts the program's forms and modules run, as they write them.
class CallerQueries : public JetTest {
  protected:
    void SetUp() override {
        // The base class goes first, because the table is created in the db it provides.
        JetTest::SetUp();
        TableDef p;
        p.name = "Signaletiques";
        p.fields = {FieldDef::text("Nom", 64),
                    FieldDef::text("Prenom", 64),
                    FieldDef::dateTime("Date de Naissance"),
                    FieldDef::longInteger("Numero"),
                    FieldDef::text("Sesam_Divers", 255),
                    FieldDef::text("Base", 32)};
        db.createTable(p);
        const char* rows[][3] = {{"Dupont", "Anne", "MARTIN@Paul"},
                                 {"DUPUIS", "Marc", "Martin@Paul"},
                                 {"Durand", "Zoé", "Moreau@Léa"},
                                 {"L'Hôte", "Jean", ""}};
        // n gives both the Numero and the last digit of the birth date, 1980/01/01 to 1980/01/04,
        // so this pattern holds for nine rows at most. The name has its quotes doubled, which
        // L'Hôte needs.
        int n = 0;
        for (const auto& r : rows)
            db.execute(
                QStringLiteral("INSERT INTO Signaletiques (Nom, Prenom, [Date de Naissance], "
                               "Numero, Sesam_Divers, Base) VALUES ('%1', '%2', "
                               "#1980/01/0%3#, %3, '%4', 'Agenda')")
                    .arg(QString::fromUtf8(r[0]).replace("'", "''"), QString::fromUtf8(r[1]))
                    .arg(++n)
                    .arg(QString::fromUtf8(r[2])));
    }
    int count(const QString& sql) { return db.openRecordset(sql).recordCount(); }
};

TEST_F(CallerQueries, RunAsWritten) {
    // 'du*' takes Dupont, DUPUIS and Durand whatever their case, and '*' matches any first name.
    EXPECT_EQ(count("SELECT Nom,prenom,[Date de naissance], numero FROM [signaletiques] WHERE nom "
                    "like 'du*' and prenom like '*' order by nom, prenom"),
              3);
    EXPECT_EQ(count("SELECT * FROM Signaletiques WHERE Nom LIKE'L''H*'"), 1);
    // Three rows begin with M, but MARTIN@Paul and Martin@Paul differ only in case and fall into
    // one group.
    EXPECT_EQ(count("SELECT [signaletiques].Sesam_Divers FROM [signaletiques] where "
                    "[Sesam_Divers] like 'M*' group by Sesam_Divers order by Sesam_Divers"),
              2);
    Recordset top = db.openRecordset("SELECT TOP 1 Signaletiques.Numero FROM Signaletiques ORDER "
                                     "By Signaletiques.Numero DESC");
    EXPECT_EQ(top.value("Numero").toInt(), 4);
    EXPECT_EQ(top.recordCount(), 1);
    Recordset max = db.openRecordset("SELECT MAX(Numero) AS NewNumero FROM Signaletiques");
    EXPECT_EQ(max.value("newnumero").toInt(), 4);
    db.execute("UPDATE Regles SET DateFin = #2025/05/12# WHERE DateFin = #2025/01/31# ;");
    // This removes L'Hôte, the one row stored with an empty Sesam_Divers. The count of 1 further
    // down thus comes from the edit alone.
    EXPECT_EQ(db.execute("DELETE * FROM Signaletiques WHERE Numero = 4"), 1);
    Recordset one = db.openRecordset("SELECT * FROM [signaletiques] WHERE Numero = 1");
    ASSERT_TRUE(one.updatable());
    // A field is set between edit() and update(), and update() is what stores the record.
    one.edit();
    one.setValue("sesam_divers", "");
    one.update();
    EXPECT_EQ(count("SELECT * FROM Signaletiques WHERE Sesam_Divers = ''"), 1);
    // execute is for statements that change something; a SELECT given to it is an error, not a
    // count of 0.
    EXPECT_THROW(db.execute("SELECT * FROM Signaletiques"), JetError);
}

} // namespace

TEST_F(JetTest, TheSameTextRunAgainSeesTheNewRows) {
    // The same string is run before and after the insert, so a result kept from the first run
    // would show as 0 again.
    const QString query = "SELECT * FROM Ini WHERE Section = 'RDV' ;";
    EXPECT_EQ(db.openRecordset(query).recordCount(), 0);
    db.execute("INSERT INTO Ini (Section, Item, Valeur) VALUES ('RDV', 'Duree', '15')");
    EXPECT_EQ(db.openRecordset(query).recordCount(), 1);
    // The quote is never closed. The text is run twice because a failed one must fail again,
    // whatever was kept from the first attempt.
    EXPECT_THROW(db.openRecordset("SELECT * FROM Ini WHERE Section = 'open"), JetError);
    EXPECT_THROW(db.openRecordset("SELECT * FROM Ini WHERE Section = 'open"), JetError);
}
