// Another database attached under a name: one transaction writes both files
// or neither, and the attached file is never created.

#include "JetFixture.h"

#include <QFile>

using namespace cadrelle::jet;
using cadrelle::testing::TempFolder;

namespace {
Database withNames(const QString& path) {
    Database db = Database::create(path);
    TableDef t;
    t.name = "Signaletiques";
    t.fields = {FieldDef::text("Nom", 64), FieldDef::autoNumber("Compteur")};
    db.createTable(t);
    return db;
}
int count(Database& db, const QString& table) {
    return db.openRecordset("SELECT count(*) FROM " + table).value(0).toInt();
}
} // namespace

TEST(JetAttach, OneTransactionWritesBothFilesOrNeither) {
    TempFolder folder;
    Database linked = withNames(folder.file("Lié.mdb"));
    withNames(folder.file("Patients.mdb")).close();
    linked.attach("agenda", folder.file("patients.MDB")); // name matched without case
    linked.beginTrans();
    linked.execute("INSERT INTO Signaletiques (Nom) VALUES ('D''ARC')");
    linked.execute("INSERT INTO [agenda].[Signaletiques] (Nom) VALUES ('D''ARC')");
    linked.rollback();
    EXPECT_EQ(count(linked, "Signaletiques"), 0);
    EXPECT_EQ(count(linked, "[agenda].Signaletiques"), 0);
    linked.beginTrans();
    linked.execute("INSERT INTO Signaletiques (Nom) VALUES ('D''ARC')");
    linked.execute("INSERT INTO [agenda].[Signaletiques] (Nom) VALUES ('D''ARC')");
    EXPECT_THROW(linked.attach("other", folder.file("Lié.mdb")), JetError);
    linked.commitTrans();
    // The attached table's own AutoNumber numbered the row.
    EXPECT_EQ(linked.openRecordset("SELECT Compteur FROM [agenda].Signaletiques").value(0),
              QVariant(1));
    linked.detach("agenda");
    Database agenda = Database::open(folder.file("Patients.mdb"));
    EXPECT_EQ(count(agenda, "Signaletiques"), 1);
    EXPECT_THROW(linked.openRecordset("SELECT * FROM [agenda].Signaletiques"), JetError);
    // A missing file is never created; a name in use is refused.
    EXPECT_THROW(linked.attach("x", folder.file("Absent.mdb")), JetError);
    EXPECT_FALSE(QFile::exists(folder.file("Absent.mdb")));
    linked.attach("x", folder.file("Patients.mdb"));
    EXPECT_THROW(linked.attach("X", folder.file("Patients.mdb")), JetError);
    EXPECT_THROW(linked.attach("main", folder.file("Patients.mdb")), JetError);
}
