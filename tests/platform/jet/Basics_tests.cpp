// Opening, creating, executing and reading back: the basics callers rely on.

#include "JetFixture.h"

using namespace cadrelle::jet;
using namespace cadrelle::jet::testing;

TEST_F(JetTest, InsertedRowsReadBackThroughADynaset) {
    EXPECT_EQ(db.execute("INSERT INTO Ini (Section, Item, Valeur) VALUES ('RDV', 'Duree', '15') ;"),
              1);
    Recordset rs = db.openRecordset("SELECT * FROM Ini WHERE Section = 'rdv'");
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.value("VALEUR").toString(), "15");
    rs.moveNext();
    EXPECT_TRUE(rs.eof());
}
