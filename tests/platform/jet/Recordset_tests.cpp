// Table-type recordsets (Index, Seek, NoMatch), dynasets (AddNew, Edit,
// Update, Delete, moves), transactions and the prepared fast path.

#include "JetFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>

using namespace cadrelle::jet;
using namespace cadrelle::jet::testing;

namespace {

// Runs the engine against a database that already holds five Ini rows, which SetUp adds through
// put, so the rows themselves pass through addNew and update. The expected counts, positions and
// orders in the tests follow from those five rows: a sixth, or another order of the put calls,
// breaks them. Tests that need a second workstation open another Database on the same path and
// compare what the two connections see. LazyReading builds on the same rows and adds 200 more, to
// watch reads and writes that overlap. Expected failures are checked as JetError, by kind or
// message where the reason matters.
class RecordsetTest : public JetTest {
  protected:
    void SetUp() override {
        JetTest::SetUp();
        put("RDV", "Duree", "15");
        put("Ouverture", "PauseDebut", "12:00:00");
        put("Ouverture", "PauseFin", "");
        put("Couleurs", "Type1", "&HFF");
        put("Couleurs", "Type2", "255");
    }
    // Opens its own recordset on db for one row and lets it go on return, so it takes part in
    // whatever transaction is open on db at the time. Section and Item together must be new, or
    // update throws.
    void put(const QString& s, const QString& i, const QString& v) {
        Recordset rs = db.openRecordset("Ini", RecordsetType::Table);
        rs.addNew();
        rs.setValue("Section", s);
        rs.setValue("Item", i);
        rs.setValue("Valeur", v);
        rs.update();
    }
    // Rewinds the caller's recordset, reads to the end and leaves it at eof; a test that goes on
    // with the same recordset must move it first. The order of the list is the recordset's current
    // order, which is what the tests compare.
    QStringList walk(Recordset& rs, const QString& field) {
        QStringList out;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            out << rs.value(field).toString();
        return out;
    }
};

TEST_F(RecordsetTest, SeekFindsARowByItsKeyWithoutRegardToCase) {
    Recordset ini = db.openRecordset("Ini", RecordsetType::Table);
    ini.setIndex("IDXPRIMARY");
    // The index was asked for in capitals, but index() gives back the name as it was defined.
    EXPECT_EQ(ini.index(), "idxPrimary");
    ini.moveFirst();
    EXPECT_TRUE(ini.seek("=", {"rdv", "DUREE"}));
    EXPECT_FALSE(ini.noMatch());
    EXPECT_EQ(ini.value("Valeur").toString(), "15");
    EXPECT_FALSE(ini.seek("=", {"RDV", "Durée"})); // accents count
    EXPECT_TRUE(ini.noMatch());
    // After a failed seek there is no current row, so reading a field throws instead of giving the
    // values of the row found before.
    EXPECT_THROW(ini.value("Valeur"), JetError);
    // A key longer than the field cannot be there.
    EXPECT_FALSE(ini.seek("=", {QString(300, 'x'), "a"}));
    EXPECT_TRUE(ini.noMatch());
}

TEST_F(RecordsetTest, SeekRangesAndPrefixesFollowTheIndexOrder) {
    Recordset ini = db.openRecordset("Ini", RecordsetType::Table);
    ini.setIndex("idxPrimary");
    // One value for a two-field index is a prefix. ">=" stops at the first Couleurs row, Type1,
    // while ">" passes over both Couleurs rows and lands on Ouverture. "<" with Ouverture gives
    // the last row before that section, Couleurs/Type2.
    ASSERT_TRUE(ini.seek(">=", {"couleurs"}));
    EXPECT_EQ(ini.value("Item").toString(), "Type1");
    ASSERT_TRUE(ini.seek(">", {"Couleurs"}));
    EXPECT_EQ(ini.value("Section").toString(), "Ouverture");
    ASSERT_TRUE(ini.seek("<", {"Ouverture"}));
    EXPECT_EQ(ini.value("Item").toString(), "Type2");
    ASSERT_TRUE(ini.seek("<=", {"Ouverture", "PauseDebut"}));
    EXPECT_EQ(ini.value("Item").toString(), "PauseDebut");
    // RDV/Duree is the last key in the index, so nothing follows it and the seek reports failure
    // without throwing. The next two calls do throw: an unknown operator, and three values for an
    // index of two fields.
    EXPECT_FALSE(ini.seek(">", {"RDV", "Duree"}));
    EXPECT_THROW(ini.seek("~", {"x"}), JetError);
    EXPECT_THROW(ini.seek("=", {"a", "b", "c"}), JetError);
    // From a seek, moves go on in index order.
    ASSERT_TRUE(ini.seek("=", {"Ouverture", "PauseFin"}));
    ini.moveNext();
    EXPECT_EQ(ini.value("Section").toString(), "RDV");
    // The first step back goes from RDV/Duree to PauseFin, the second to PauseDebut.
    ini.movePrevious();
    ini.movePrevious();
    EXPECT_EQ(ini.value("Item").toString(), "PauseDebut");
}

TEST_F(RecordsetTest, TableTypeWalksInIndexOrderAndCounts) {
    Recordset ini = db.openRecordset("Ini", RecordsetType::Table);
    EXPECT_EQ(ini.recordCount(), 5);
    // With no index set, the rows come in the order SetUp added them.
    EXPECT_EQ(walk(ini, "Item"),
              (QStringList{"Duree", "PauseDebut", "PauseFin", "Type1", "Type2"}));
    // The index sorts by Section, then Item: Couleurs, Ouverture, RDV. That puts Duree last
    // although it was added first.
    ini.setIndex("idxPrimary");
    EXPECT_EQ(walk(ini, "Item"),
              (QStringList{"Type1", "Type2", "PauseDebut", "PauseFin", "Duree"}));
    // walk has left the recordset at eof. Arriving there is normal; one more moveNext from there
    // is an error.
    EXPECT_TRUE(ini.eof());
    EXPECT_THROW(ini.moveNext(), JetError);
    EXPECT_THROW(ini.setIndex("nothing"), JetError);
    Recordset empty = db.openRecordset("Regles", RecordsetType::Table);
    EXPECT_TRUE(empty.eof());
    EXPECT_TRUE(empty.bof());
    EXPECT_EQ(empty.recordCount(), 0);
}

TEST_F(RecordsetTest, TableTypeEditsAndDeletes) {
    Recordset ini = db.openRecordset("Ini", RecordsetType::Table);
    ini.setIndex("idxPrimary");
    ASSERT_TRUE(ini.seek("=", {"RDV", "Duree"}));
    ini.edit();
    ini.setValue("Valeur", "30");
    // Between edit and update, value reads the pending change; the same check after update reads
    // the saved row.
    EXPECT_EQ(ini.value("Valeur").toString(), "30"); // the buffer
    ini.update();
    EXPECT_EQ(ini.value("Valeur").toString(), "30");
    ASSERT_TRUE(ini.seek("=", {"Couleurs", "Type1"}));
    ini.deleteRecord();
    // Deleting leaves the recordset on a row that can no longer be read, yet its place in the
    // index is kept: moveNext goes to the successor, Type2, and does not skip it.
    EXPECT_THROW(ini.value("Item"), JetError);
    ini.moveNext();
    EXPECT_EQ(ini.value("Item").toString(), "Type2");
    EXPECT_EQ(ini.recordCount(), 4);
    Recordset check = db.openRecordset("SELECT Valeur FROM Ini WHERE Item = 'Duree'");
    EXPECT_EQ(check.value(0).toString(), "30");
}

TEST_F(RecordsetTest, AddingAnExistingKeyFailsAndKeepsTheBuffer) {
    Recordset ini = db.openRecordset("Ini", RecordsetType::Table);
    ini.addNew();
    // The key differs from RDV/Duree in case alone, which still makes it a duplicate.
    ini.setValue("Section", "rdv");
    ini.setValue("Item", "duree");
    ini.setValue("Valeur", "1");
    try {
        ini.update();
        FAIL() << "a second row with the same key was added";
    } catch (const JetError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::DuplicateKey);
    }
    // The refused row is still being added, so changing Item is enough for a second try: Section
    // and Valeur are kept from the first. The five rows then become six.
    EXPECT_EQ(ini.editMode(), EditMode::AddNew);
    ini.setValue("Item", "Duree2");
    ini.update();
    EXPECT_EQ(ini.recordCount(), 6);
}

TEST_F(RecordsetTest, DynasetEditing) {
    Recordset rs = db.openRecordset("SELECT * FROM Ini WHERE Section = 'Couleurs' ORDER BY Item");
    ASSERT_TRUE(rs.updatable());
    EXPECT_EQ(rs.recordCount(), 2);
    EXPECT_FALSE(rs.bof());
    // Field names are matched without regard to case.
    EXPECT_EQ(rs.value("item").toString(), "Type1");
    rs.edit();
    rs.setValue("Valeur", "&H00FF00");
    rs.update();
    EXPECT_EQ(rs.value("Valeur").toString(), "&H00FF00");
    rs.addNew();
    rs.setValue("Section", "Couleurs");
    rs.setValue("Item", "Type3");
    rs.update();
    EXPECT_EQ(rs.value("Item").toString(), "Type1"); // stays where it was
    EXPECT_EQ(rs.recordCount(), 3);
    rs.moveLast();
    EXPECT_EQ(rs.value("Item").toString(), "Type3"); // joined at the end
    // Valeur was not set for the new row, so it is Null, which reads as an invalid QVariant.
    EXPECT_FALSE(rs.value("Valeur").isValid());
    rs.moveFirst();
    rs.deleteRecord();
    EXPECT_THROW(rs.value("Item"), JetError);
    rs.moveNext();
    EXPECT_EQ(rs.value("Item").toString(), "Type2");
    // Two rows are left after the deletion. The first move goes from Type2 to Type3, the second to
    // eof, and a third throws.
    rs.moveNext();
    rs.moveNext();
    EXPECT_TRUE(rs.eof());
    EXPECT_THROW(rs.moveNext(), JetError);
    // Moving back from the first row sets bof without an error, as moving on from the last row
    // sets eof.
    rs.moveFirst();
    rs.movePrevious();
    EXPECT_TRUE(rs.bof());
    EXPECT_EQ(walk(rs, "Item"), (QStringList{"Type2", "Type3"}));
    // A fresh query must agree with the edited recordset: two rows at the start, one added, one
    // deleted.
    EXPECT_EQ(db.openRecordset("SELECT * FROM Ini WHERE Section = 'Couleurs'").recordCount(), 2);
}

TEST_F(RecordsetTest, GridsMoveByRowNumberAndBackToTheLastChange) {
    Recordset rs = db.openRecordset("SELECT * FROM Ini ORDER BY Item");
    // Positions count from 0. Sorted by Item the rows are Duree, PauseDebut, PauseFin, Type1,
    // Type2, so 3 is Type1 and 5 is one past the last.
    rs.setAbsolutePosition(3);
    EXPECT_EQ(rs.value("Item").toString(), "Type1");
    EXPECT_EQ(rs.absolutePosition(), 3);
    EXPECT_THROW(rs.setAbsolutePosition(5), JetError);
    // This recordset has changed nothing yet, so there is no row to go back to, and the call says
    // so with false.
    EXPECT_FALSE(rs.moveToLastModified());
    rs.setAbsolutePosition(1);
    rs.edit();
    rs.setValue("Valeur", "12:30:00");
    rs.update();
    rs.moveFirst();
    ASSERT_TRUE(rs.moveToLastModified());
    EXPECT_EQ(rs.value("Item").toString(), "PauseDebut");
    Recordset table = db.openRecordset("Ini", RecordsetType::Table);
    table.setIndex("idxPrimary");
    // For a table-type recordset the number follows the index in use: 4 is the last key,
    // RDV/Duree.
    table.setAbsolutePosition(4);
    EXPECT_EQ(table.value("Item").toString(), "Duree");
    table.addNew();
    table.setValue("Section", "A");
    table.setValue("Item", "B");
    table.update();
    ASSERT_TRUE(table.moveToLastModified());
    // A/B sorts before Couleurs, so the row just added is at position 0 and not at the end.
    EXPECT_EQ(table.absolutePosition(), 0);
}

TEST_F(RecordsetTest, AddNewKnowsItsAutoNumberBeforeUpdate) {
    Recordset rs = db.openRecordset("SELECT * FROM Regles");
    rs.addNew();
    // The number is given out by addNew, so it can be read, and used elsewhere, before the row is
    // saved.
    const QVariant first = rs.value("Compteur");
    ASSERT_TRUE(first.isValid());
    rs.setValue("Jour", "Lundi");
    rs.update();
    rs.moveLast();
    EXPECT_EQ(rs.value("Compteur"), first);
    // A cancelled AddNew uses its number up, as Jet does: never given twice.
    rs.addNew();
    const int cancelled = rs.value("Compteur").toInt();
    EXPECT_EQ(cancelled, first.toInt() + 1);
    rs.cancelUpdate();
    // Two workstations adding at once are given different numbers.
    Database other = Database::open(path);
    Recordset theirs = other.openRecordset("SELECT * FROM Regles");
    theirs.recordCount(); // read to the end: no read lock left in this one thread
    // Both numbers are taken before either row is saved, then the rows are saved in the opposite
    // order. If first is 1, the cancelled row used 2, rs gets 3 and theirs 4, and the table ends
    // with 1, 3 and 4.
    rs.addNew();
    theirs.addNew();
    EXPECT_EQ(rs.value("Compteur").toInt(), cancelled + 1);
    EXPECT_EQ(theirs.value("Compteur").toInt(), cancelled + 2);
    theirs.update();
    rs.update();
    Recordset all = db.openRecordset("SELECT Compteur FROM Regles ORDER BY Compteur");
    EXPECT_EQ(walk(all, "Compteur"),
              (QStringList{first.toString(), QString::number(cancelled + 1),
                           QString::number(cancelled + 2)}));
    // A failed Update keeps the buffer and its number for the next try.
    Recordset ini = db.openRecordset("SELECT * FROM Ini");
    ini.addNew();
    ini.setValue("Section", "RDV");
    ini.setValue("Item", "Duree");
    EXPECT_THROW(ini.update(), JetError);
    EXPECT_EQ(ini.editMode(), EditMode::AddNew);
}

TEST_F(RecordsetTest, GridsReadAnyRowWithoutMoving) {
    Recordset rs = db.openRecordset("SELECT Item, Valeur FROM Ini ORDER BY Item");
    rs.setAbsolutePosition(1);
    // valueAt takes a row and then a column, both counted from 0: row 3 is Type1, and column 1 of
    // row 0 is the Valeur of Duree. The current position stays at 1 throughout.
    EXPECT_EQ(rs.valueAt(3, 0).toString(), "Type1");
    EXPECT_EQ(rs.valueAt(0, 1).toString(), "15");
    EXPECT_EQ(rs.absolutePosition(), 1);
    // Five rows and two columns make row 5 and column 2 the first ones out of range. A table-type
    // recordset refuses valueAt even for a row that exists.
    EXPECT_THROW(rs.valueAt(5, 0), JetError);
    EXPECT_THROW(rs.valueAt(0, 2), JetError);
    EXPECT_THROW(db.openRecordset("Ini", RecordsetType::Table).valueAt(0, 0), JetError);
}

TEST_F(RecordsetTest, ARowDeletedByAnotherWorkstationIsNeverMistakenForItsSuccessor) {
    // SQLite gives the highest row number again once its row is gone: the
    // row that took it must not receive the edit or the deletion.
    Database other = Database::open(path);
    other.execute("INSERT INTO Regles (Jour) VALUES ('Lundi')");
    Recordset mine = db.openRecordset("SELECT * FROM Regles");
    // Counting reads the row of Lundi into mine before the other connection replaces it.
    ASSERT_EQ(mine.recordCount(), 1);
    other.execute("DELETE FROM Regles");
    other.execute("INSERT INTO Regles (Jour) VALUES ('Mardi')");
    // edit itself does not notice the replacement; the check comes at update, which must find that
    // the row it read is gone.
    mine.edit();
    mine.setValue("Jour", "Jeudi");
    try {
        mine.update();
        FAIL() << "the edit landed on another row";
    } catch (const JetError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::NoCurrentRecord);
    }
    // Drops the pending edit, so that the deletion is then tried on its own and refused too.
    mine.cancelUpdate();
    EXPECT_THROW(mine.deleteRecord(), JetError);
    Recordset left = db.openRecordset("SELECT Jour FROM Regles");
    EXPECT_EQ(walk(left, "Jour"), QStringList{"Mardi"});
}

TEST_F(RecordsetTest, QueriesOverSeveralTablesAreReadOnly) {
    // One table is enough to make a query read-only: a grouped row stands for several rows of Ini,
    // so there is no single one to edit.
    Recordset rs = db.openRecordset("SELECT Section, Count(*) AS n FROM Ini GROUP BY Section");
    EXPECT_FALSE(rs.updatable());
    EXPECT_THROW(rs.edit(), JetError);
    Recordset snap = db.openRecordset("Ini", RecordsetType::Snapshot);
    EXPECT_THROW(snap.addNew(), JetError);
    EXPECT_THROW(db.openRecordset("SELECT * FROM Nothing"), JetError);
    // The table type needs the name of a table; SQL text is refused even when it selects a whole
    // table.
    EXPECT_THROW(db.openRecordset("SELECT * FROM Ini", RecordsetType::Table), JetError);
    EXPECT_THROW(rs.value("Nothing"), JetError);
}

TEST_F(RecordsetTest, TransactionsCommitOrRollBack) {
    db.beginTrans();
    db.execute("DELETE * FROM Ini");
    db.beginTrans();
    put("A", "B", "C");
    db.rollback();
    // The inner rollback undoes the added row alone. The deletion belongs to the outer transaction
    // and still stands, so the count is 0 until the outer rollback brings the five rows back.
    EXPECT_EQ(db.openRecordset("Ini").recordCount(), 0);
    db.rollback();
    EXPECT_EQ(db.openRecordset("Ini").recordCount(), 5);
    db.beginTrans();
    put("A", "B", "C");
    db.commitTrans();
    EXPECT_EQ(db.transactionDepth(), 0);
    // Read through a new connection, to show that the commit reached the file.
    EXPECT_EQ(Database::open(path).openRecordset("Ini").recordCount(), 6);
    EXPECT_THROW(db.commitTrans(), JetError);
}

TEST_F(RecordsetTest, DataVersionMovesWhenAnotherConnectionWrites) {
    const qint64 before = db.dataVersion();
    EXPECT_EQ(db.dataVersion(), before);
    Database other = Database::open(path);
    other.execute("DELETE FROM Ini WHERE Item = 'Duree'");
    // Only the difference matters: callers may compare two values for equality, and the test
    // promises nothing about which is greater.
    EXPECT_NE(db.dataVersion(), before);
}

// What this connection writes moves its own count, whatever the way in
// (Jet SQL, a recordset, a statement); reads and writes that change no row
// do not, nor do other connections' writes.
TEST_F(RecordsetTest, ChangesMadeCountsThisConnectionsWrites) {
    // None of the next three steps may move the count: a read, a deletion that matches no row, and
    // a deletion that does remove a row but through another connection.
    qint64 before = db.changesMade();
    db.openRecordset("SELECT * FROM Ini").moveLast();
    db.execute("DELETE FROM Ini WHERE Item = 'nothing such'");
    Database::open(path).execute("DELETE FROM Ini WHERE Item = 'Duree'");
    EXPECT_EQ(db.changesMade(), before);
    db.execute("UPDATE Ini SET Valeur = 'x'");
    EXPECT_GT(db.changesMade(), before);
    before = db.changesMade();
    Recordset rs = db.openRecordset("Ini", RecordsetType::Table);
    rs.addNew();
    rs.setValue("Section", "S");
    rs.setValue("Item", "I");
    rs.update();
    EXPECT_GT(db.changesMade(), before);
    before = db.changesMade();
    // Deletes the row added just above; without that row the statement would change nothing and
    // the count would stay.
    Statement s = db.prepare("DELETE FROM Ini WHERE Section = ?");
    s.bind(1, "S");
    s.step();
    EXPECT_GT(db.changesMade(), before);
}

TEST_F(RecordsetTest, PreparedStatementsBindAndRead) {
    Statement s = db.prepare("SELECT Valeur, Item FROM [Ini] WHERE Section = ? AND Item = ? ;");
    EXPECT_EQ(s.parameterCount(), 2);
    // Parameters count from 1, columns from 0. The text values match without regard to case here
    // too.
    s.bind(1, "rdv");
    s.bind(2, "DUREE");
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.columnCount(), 2);
    EXPECT_EQ(s.columnName(0), "Valeur");
    EXPECT_EQ(s.text(0), "15");
    EXPECT_FALSE(s.step());
    // After step has returned false the statement can be bound and run again without reset, and
    // the parameters may be given in either order.
    s.bind(2, "PauseDebut");
    s.bind(1, "Ouverture");
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.value(0).toString(), "12:00:00");
    // The statement still stands on a row; reset ends that read before another statement writes to
    // the same table.
    s.reset();
    Statement w = db.prepare("UPDATE Ini SET Valeur = ? WHERE Section = 'RDV'");
    // An invalid QVariant binds Null. An UPDATE yields no row, so step returns false even on
    // success, and changes tells how many rows were written.
    w.bind(1, QVariant());
    EXPECT_FALSE(w.step());
    EXPECT_EQ(w.changes(), 1);
    Statement n = db.prepare("SELECT Valeur FROM Ini WHERE Section = 'RDV'");
    ASSERT_TRUE(n.step());
    EXPECT_TRUE(n.isNull(0));
    EXPECT_THROW(db.prepare("SELECT * FROM Nothing"), JetError);
}

TEST_F(RecordsetTest, PreparedUnionMembersKeepTheirOrderAndHideTheirRank) {
    Statement s = db.prepare("(SELECT Item FROM Ini WHERE Section = ?) UNION ALL (SELECT Item "
                             "FROM Ini WHERE Section = 'Couleurs' ORDER BY Item DESC) ;");
    s.bind(1, "Ouverture");
    // Whatever keeps the members in order must not appear to the caller as a second column.
    EXPECT_EQ(s.columnCount(), 1);
    QStringList items;
    while (s.step())
        items << s.text(0);
    // The Ouverture rows come before the Couleurs rows, and the descending order asked for inside
    // the second member survives the union.
    EXPECT_EQ(items, (QStringList{"PauseDebut", "PauseFin", "Type2", "Type1"}));
}

TEST_F(RecordsetTest, SeekFollowsADescendingIndexField) {
    TableDef t;
    t.name = "Rdv";
    t.fields = {FieldDef::text("Nom", 20), FieldDef::dateTime("Quand")};
    t.indexes = {IndexDef{"ParNom", {{"Nom"}, {"Quand", true}}, false, false, false, true, false}};
    db.createTable(t);
    Recordset rs = db.openRecordset("Rdv", RecordsetType::Table);
    // Added out of order, so that the expected order can come from the index alone: 3, 2, 1 May.
    for (int day : {3, 1, 2}) {
        rs.addNew();
        rs.setValue("Nom", "Martin");
        rs.setValue("Quand", QDate(2024, 5, day));
        rs.update();
    }
    rs.setIndex("parnom");
    EXPECT_EQ(rs.value("Quand").toDateTime().date(), QDate(2024, 5, 3)); // latest first
    // The operators follow the index and not the calendar. After 3 May in a descending index comes
    // 2 May, and "<" with 1 May finds the entry before it, again 2 May.
    ASSERT_TRUE(rs.seek(">", {"Martin", QDate(2024, 5, 3)}));
    EXPECT_EQ(rs.value("Quand").toDateTime().date(), QDate(2024, 5, 2));
    ASSERT_TRUE(rs.seek("<", {"Martin", QDate(2024, 5, 1)}));
    EXPECT_EQ(rs.value("Quand").toDateTime().date(), QDate(2024, 5, 2));
}

TEST_F(RecordsetTest, AClosedDatabaseSaysSo) {
    Recordset rs = db.openRecordset("Ini", RecordsetType::Table);
    db.close();
    try {
        // The recordset outlives the open database; using it must give a clear error of its own
        // kind.
        rs.moveNext();
        FAIL();
    } catch (const JetError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::InvalidOperation);
        EXPECT_TRUE(e.message().contains("closed"));
    }
}

} // namespace

namespace {

class LazyReading : public RecordsetTest {
  protected:
    void SetUp() override {
        RecordsetTest::SetUp();
        // One transaction around the 200 additions, so they are committed together and not one by
        // one.
        db.beginTrans();
        for (int i = 0; i < 200; ++i)
            put("Many", QString::number(i), "v");
        db.commitTrans();
    }
};

TEST_F(LazyReading, WritingWhileWalkingAQuerySeesEveryRowOnce) {
    int seen = 0;
    // The recordset lives in the loop header: it stays open during the updates and is gone before
    // the final count. The updates touch neither Section nor Item, so the rows keep matching the
    // query as they change.
    for (Recordset rs = db.openRecordset("SELECT * FROM Ini WHERE Section = 'Many'"); !rs.eof();
         rs.moveNext()) {
        db.execute(
            QStringLiteral("UPDATE Ini SET Valeur = 'w' WHERE Section = 'Many' AND Item = '%1'")
                .arg(rs.value("Item").toString()));
        ++seen;
    }
    EXPECT_EQ(seen, 200);
    EXPECT_EQ(db.openRecordset("SELECT * FROM Ini WHERE Valeur = 'w'").recordCount(), 200);
}

TEST_F(LazyReading, AnOpenRecordsetDoesNotHoldOtherWorkstationsOnceEventsRun) {
    Recordset kept = db.openRecordset("SELECT * FROM Ini WHERE Section = 'Many' ORDER BY Item");
    // The first row is read before events run, so the recordset is in use when the other
    // connection arrives.
    EXPECT_EQ(kept.value("Item").toString(), "0");
    // From here on the open recordset must no longer keep the other connection from writing, and
    // must already hold its rows, as the checks after the deletion show.
    QCoreApplication::processEvents();
    Database other = Database::open(path);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(other.execute("DELETE FROM Ini WHERE Section = 'Many'"), 200);
    EXPECT_LT(clock.elapsed(), 4000);   // no wait for a busy time-out
    EXPECT_EQ(kept.recordCount(), 200); // what it had read stays
    kept.moveLast();
    // Item is text, so the order is that of characters: "99" comes after "199" and is the last of
    // 0 to 199.
    EXPECT_EQ(kept.value("Item").toString(), "99");
}

TEST_F(LazyReading, ReadOnlyOpeningReadsButRefusesWrites) {
    Database reader = Database::open(path, OpenMode::ReadOnly);
    EXPECT_EQ(reader.openRecordset("SELECT * FROM Ini WHERE Section = 'Many'").recordCount(), 200);
    try {
        reader.execute("DELETE FROM Ini");
        FAIL() << "a read-only database was written";
    } catch (const JetError& e) {
        // The message names the database file first, so a user with several files knows which one
        // refused.
        EXPECT_TRUE(e.message().startsWith("Config.mdb: ")) << e.message().toStdString();
    }
}

} // namespace
