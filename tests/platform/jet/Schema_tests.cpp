// Table definitions in and out of the catalogue, and the rules of each
// field type on a real file.

#include "JetFixture.h"
#include "platform/text/OleDate.h"

#include <QDateTime>

using namespace cadrelle::jet;
using namespace cadrelle::jet::testing;

namespace {

// A patient-like table: AutoNumber that is not the key, Yes/No, memo.
TableDef patientTable() {
    // The order of the fields matters to the tests: one reads Compteur as field 7, and one inserts
    // values without naming columns. Adding or moving a field means changing both.
    TableDef t;
    t.name = QStringLiteral("Signaletiques");
    t.fields = {FieldDef::text("Nom", 64),
                FieldDef::text("Prenom", 64),
                FieldDef::dateTime("Date de Naissance"),
                FieldDef::yesNo("Sexe"),
                FieldDef::longInteger("Numero"),
                FieldDef::memo("Sesam_Vitale"),
                FieldDef::text("Nom de l'assuré", 64),
                FieldDef::autoNumber("Compteur")};
    IndexDef numero{"Index Numero", {{"Numero"}}, false, true, true, false, false};
    // The true beside Prenom makes that field descending; the catalogue test checks that the
    // direction is kept.
    IndexDef sesam{"Index Sesam", {{"Nom"}, {"Prenom", true}}, false, false, false, false, false};
    IndexDef key{"Index Signaletiques",
                 {{"Nom"}, {"Prenom"}, {"Date de Naissance"}},
                 true,
                 true,
                 true,
                 false,
                 false};
    t.indexes = {numero, sesam, key};
    return t;
}

class SchemaTest : public JetTest {
  protected:
    void SetUp() override {
        JetTest::SetUp();
        db.createTable(patientTable());
    }
    // Runs a statement that should be refused and gives the kind of its error, with the text left
    // in lastMessage. A statement that succeeds gives Other and leaves lastMessage as it was, so
    // expecting a kind other than Other also proves the refusal.
    ErrorKind failure(const QString& sql) {
        try {
            db.execute(sql);
        } catch (const JetError& e) {
            lastMessage = e.message();
            return e.kind();
        }
        return ErrorKind::Other;
    }
    QString lastMessage;
};

TEST_F(SchemaTest, CatalogueGivesBackTablesFieldsAndIndexes) {
    const QList<TableDef> tables = db.tableDefs();
    // Two tables come from the base fixture, the third from SetUp.
    ASSERT_EQ(tables.size(), 3);
    EXPECT_EQ(tables[0].name, "Ini");
    EXPECT_EQ(tables[1].name, "Regles");
    const TableDef p = tables[2];
    TableDef expected = patientTable();
    // patientTable sets no positions, while the catalogue gives them back numbered from 0. They
    // are filled in here so that the whole definitions can be compared at once.
    for (int i = 0; i < expected.fields.size(); ++i)
        expected.fields[i].ordinalPosition = i;
    EXPECT_EQ(p, expected);
    EXPECT_EQ(p.fields[7].attributes, FieldAttribute::Fixed | FieldAttribute::AutoIncrement);
    // Tables and indexes are both looked up without regard to case.
    EXPECT_EQ(p.index("index sesam")->fields[1], (IndexField{"Prenom", true}));
    EXPECT_EQ(db.tableDef("REGLES")->index("idxPrimary")->fields[0].name, "Compteur");
    EXPECT_FALSE(db.tableDef("Nothing").has_value());
}

TEST_F(SchemaTest, OrdinalPositionsAndFormatAreKept) {
    TableDef header;
    header.name = "Mirabeth";
    for (const char* n : {"Type", "Version", "Password", "Serial"})
        header.fields << FieldDef::text(n, 16);
    // Positions set by the caller, here 1 to 4, must be kept and not renumbered from 0.
    for (int i = 0; i < 4; ++i)
        header.fields[i].ordinalPosition = i + 1;
    db.createTable(header);
    // Closing and opening again makes the check read what the file holds, not what the first
    // connection remembers.
    db.close();
    Database again = Database::open(path);
    EXPECT_EQ(again.tableDef("Mirabeth")->fields[3].ordinalPosition, 4);
    EXPECT_EQ(again.locale(), ";LANGID=0x0409;CP=1252;COUNTRY=0");
    EXPECT_EQ(again.formatVersion(), FormatVersion::Default);
}

TEST_F(SchemaTest, SameIndexNameOnTwoTables) {
    // SQLite keeps index names unique across a whole database, whereas here two tables each have
    // an idxPrimary, and each must find its own.
    EXPECT_TRUE(db.tableDef("Ini")->index("idxPrimary"));
    EXPECT_TRUE(db.tableDef("Regles")->index("idxPrimary"));
}

TEST_F(SchemaTest, DefinitionsThatCannotStandAreRefused) {
    TableDef again = iniTable();
    EXPECT_THROW(db.createTable(again), JetError); // exists
    TableDef bad;
    bad.name = "T";
    // A text field holds at most 255 characters, so 300 is refused.
    bad.fields = {FieldDef::text("a", 300)};
    EXPECT_THROW(db.createTable(bad), JetError);
    // Two names that differ only in case are the same field.
    bad.fields = {FieldDef::text("a", 10), FieldDef::text("A", 10)};
    EXPECT_THROW(db.createTable(bad), JetError);
    // The fields are made valid again, so that the index on the unknown field "b" is the only
    // reason left to refuse.
    bad.fields = {FieldDef::text("a", 10)};
    bad.indexes = {IndexDef{"i", {{"b"}}, false, false, false, false, false}};
    EXPECT_THROW(db.createTable(bad), JetError);
    // None of the refused definitions may leave a table behind.
    EXPECT_FALSE(db.tableDef("T"));
}

// One statement that must be refused, the kind of error expected, and a word the message must
// contain: the field or the limit concerned.
struct RuleCase {
    const char* sql;
    ErrorKind kind;
    const char* mentions;
};

TEST_F(SchemaTest, TypesSizesAndRangesAreEnforced) {
    // One character more than a text field can hold.
    const QString longText = QString(256, 'x');
    // The numbers lie just outside their ranges: 32768 and -32769 for 16 bits, 2147483648 for 32
    // bits. 32767.5 is refused because it is rounded before the check: half to even makes it
    // 32768.
    const RuleCase cases[] = {
        {"INSERT INTO Ini (Section, Item, Valeur) VALUES ('a', 'b', '%1')", ErrorKind::TooLong,
         "255"},
        {"INSERT INTO Regles (Jour) VALUES ('Mercredi---')", ErrorKind::TooLong, "Jour"},
        {"INSERT INTO Regles (JourNumero) VALUES (32768)", ErrorKind::OutOfRange, "JourNumero"},
        {"INSERT INTO Regles (JourNumero) VALUES (-32769)", ErrorKind::OutOfRange, "JourNumero"},
        {"INSERT INTO Regles (TypeColor) VALUES (2147483648)", ErrorKind::OutOfRange, "TypeColor"},
        {"INSERT INTO Regles (Semaine) VALUES ('abc')", ErrorKind::TypeMismatch, "Semaine"},
        {"INSERT INTO Regles (DateDebut) VALUES ('demain')", ErrorKind::TypeMismatch, "DateDebut"},
        {"INSERT INTO Ini (Section, Item, Valeur) VALUES (Null, 'b', 'c')", ErrorKind::Required,
         "Section"},
        {"INSERT INTO Signaletiques (Nom, Prenom, [Date de Naissance], Numero, Sesam_Vitale) "
         "VALUES ('A', 'B', #2000/01/01#, 1, '')",
         ErrorKind::ZeroLength, "Sesam_Vitale"},
        {"INSERT INTO Signaletiques (Nom, Prenom, Numero) VALUES ('A', 'B', 1)",
         ErrorKind::Required, "Date de Naissance"},
        {"INSERT INTO Signaletiques (Nom, Prenom, [Date de Naissance], Numero, Sexe) VALUES "
         "('A', 'B', #2000/01/01#, 1, 'oui peut-être')",
         ErrorKind::TypeMismatch, "Sexe"},
        {"INSERT INTO Regles (TypeRV) VALUES (32767.5)", ErrorKind::OutOfRange, "TypeRV"},
    };
    for (const RuleCase& c : cases) {
        // Only the first statement has a place for the long text; arg leaves the others as they
        // are.
        const QString sql = QString::fromUtf8(c.sql).arg(longText);
        EXPECT_EQ(failure(sql), c.kind) << c.sql << " -> " << lastMessage.toStdString();
        // Relies on the call to failure just above, which has put this statement's message in
        // lastMessage.
        EXPECT_TRUE(lastMessage.contains(QString::fromUtf8(c.mentions)))
            << lastMessage.toStdString();
        EXPECT_TRUE(lastMessage.startsWith("Config.mdb: ")) << lastMessage.toStdString();
    }
    // Nothing of the refused rows was kept.
    EXPECT_EQ(db.openRecordset("Regles").recordCount(), 0);
    EXPECT_EQ(db.openRecordset("Signaletiques").recordCount(), 0);
}

TEST_F(SchemaTest, RecordsetChecksValuesWhenTheyAreSet) {
    Recordset rs = db.openRecordset("Regles", RecordsetType::Dynaset);
    rs.addNew();
    // The five refusals come from setValue itself, before update, and do not end the addition: the
    // valid values that follow are still saved with the same row.
    EXPECT_THROW(rs.setValue("Jour", "Mercredi---"), JetError);
    EXPECT_THROW(rs.setValue("JourNumero", 40000), JetError);
    EXPECT_THROW(rs.setValue("Semaine", "deux"), JetError);
    // An AutoNumber is given by the engine and cannot be set.
    EXPECT_THROW(rs.setValue("Compteur", 5), JetError);
    // A text is taken as a number only when the whole of it is one: "12 rue" is refused, "3" is
    // accepted below.
    EXPECT_THROW(rs.setValue("TypeColor", "12 rue"), JetError);
    rs.setValue("JourNumero", "3"); // a text holding a number
    rs.setValue("Semaine", 2.5);    // rounded half to even
    rs.update();
    rs.moveLast();
    // The text was converted on the way in, so what comes back is the number 3.
    EXPECT_EQ(rs.value("JourNumero"), QVariant(3));
    EXPECT_EQ(rs.value("Semaine"), QVariant(2));
}

TEST_F(SchemaTest, YesNoIsStoredMinusOneOrZeroAndReadAsBool) {
    db.execute("INSERT INTO Signaletiques (Nom, Prenom, [Date de Naissance], Numero, Sexe) VALUES "
               "('A', 'B', #2000/01/01#, 1, True)");
    Recordset rs = db.openRecordset("Signaletiques");
    // Reading during an edit goes through the buffer, which must give a bool as the stored row
    // does. The edit is then dropped before the next row is added.
    rs.edit();
    EXPECT_EQ(rs.value("Sexe"), QVariant(true));
    rs.cancelUpdate();
    rs.addNew();
    rs.setValue("Nom", "C");
    rs.setValue("Prenom", "D");
    rs.setValue("Date de Naissance", QDate(1990, 5, 6));
    rs.setValue("Numero", 2);
    rs.setValue("Sexe", false);
    rs.update();
    // integer reads the number as stored, without the conversion to bool. Numero orders the rows:
    // True first, then False.
    Statement raw = db.prepare("SELECT Sexe FROM Signaletiques ORDER BY Numero");
    ASSERT_TRUE(raw.step());
    EXPECT_EQ(raw.integer(0), -1);
    ASSERT_TRUE(raw.step());
    EXPECT_EQ(raw.integer(0), 0);
}

// Values written through SQL texts are converted as a recordset converts
// them, as the engine does.
TEST_F(SchemaTest, SqlWritesConvertValuesToTheColumnType) {
    db.execute("INSERT INTO Signaletiques (Nom, Prenom, [Date de Naissance], Numero, Sexe) VALUES "
               "('A', 'B', '15/03/2024', '7', 1)");
    // Without a column list the values follow the order of the fields: -1 goes to Sexe, 2.5 to
    // Numero, and the final Null to the AutoNumber.
    db.execute("INSERT INTO Signaletiques VALUES ('C', 'D', #2024/03/15#, -1, 2.5, Null, 'x', "
               "Null)");
    // Numbers given as text are converted, with the spaces around them ignored, and dates given as
    // text need no # signs.
    db.execute("INSERT INTO Regles (JourNumero, Semaine, TypeColor, DateDebut, HeureDebut) "
               "VALUES (2.5, '2', ' 16777215 ', '2024/03/15', '08:30:00')");
    // The opposite cases: a date text that does carry its # signs, and a number written to a text
    // field.
    db.execute("UPDATE Regles SET TypeRV = 3.5, DateFin = '#2024/03/16#', Jour = 12");
    // typeof shows how SQLite holds Numero, so a '7' kept as text would not pass for the number 7.
    Statement raw = db.prepare(
        "SELECT Sexe, Numero, typeof(Numero), [Date de Naissance] FROM Signaletiques ORDER BY Nom");
    ASSERT_TRUE(raw.step());
    EXPECT_EQ(raw.integer(0), -1); // 1 is True
    EXPECT_EQ(raw.value(1), QVariant(7));
    EXPECT_EQ(raw.text(2), "integer");
    // The text 15/03/2024 is read day first and stored as a count of days: 45366 is 15 March 2024.
    EXPECT_DOUBLE_EQ(raw.real(3), 45366.0);
    ASSERT_TRUE(raw.step());
    EXPECT_EQ(raw.integer(0), -1); // -1 is True too
    EXPECT_EQ(raw.integer(1), 2);  // 2.5 as an integer: 2, half to even
    raw.reset();
    Statement rule = db.prepare("SELECT JourNumero, Semaine, TypeColor, DateDebut, HeureDebut, "
                                "TypeRV, DateFin, Jour FROM Regles");
    ASSERT_TRUE(rule.step());
    EXPECT_EQ(rule.value(0), QVariant(2)); // half to even
    EXPECT_EQ(rule.value(1), QVariant(2));
    EXPECT_EQ(rule.integer(2), 16777215);
    EXPECT_DOUBLE_EQ(rule.real(3), 45366.0);
    // A time alone is stored as a fraction of a day: 08:30 is 8.5 hours out of 24.
    EXPECT_DOUBLE_EQ(rule.real(4), 8.5 / 24);
    // 3.5 goes up to 4 while 2.5 above went down to 2; both follow from rounding half to even.
    EXPECT_EQ(rule.value(5), QVariant(4));
    // 16 March, one day after the 45366 of DateDebut.
    EXPECT_DOUBLE_EQ(rule.real(6), 45367.0);
    EXPECT_EQ(rule.text(7), "12");
}

TEST_F(SchemaTest, AutoNumberRisesAndIsNeverReused) {
    for (int i = 0; i < 3; ++i)
        db.execute("INSERT INTO Regles (Jour) VALUES ('Lundi')");
    // Numbers 2 and 3, the highest, are removed. Taking the highest one left plus one would give 2
    // again, but the next row must get 4.
    db.execute("DELETE * FROM Regles WHERE Compteur >= 2");
    Recordset rs = db.openRecordset("Regles");
    rs.addNew();
    rs.setValue("Jour", "Mardi");
    rs.update();
    rs.moveLast();
    EXPECT_EQ(rs.value("Compteur").toInt(), 4);
    // Also when the AutoNumber is not the key, and after the table empties.
    for (int n = 1; n <= 2; ++n)
        db.execute(QStringLiteral("INSERT INTO Signaletiques (Nom, Prenom, [Date de Naissance], "
                                  "Numero) VALUES ('N', 'P%1', #2000/01/01#, %1)")
                       .arg(n));
    db.execute("DELETE FROM Signaletiques");
    db.execute("INSERT INTO Signaletiques (Nom, Prenom, [Date de Naissance], Numero) VALUES "
               "('N', 'P', #2000/01/01#, 9)");
    Recordset p = db.openRecordset("SELECT Compteur FROM Signaletiques");
    // Numbers 1 and 2 went with the deleted rows, and the emptied table goes on from there with 3.
    EXPECT_EQ(p.value("Compteur").toInt(), 3);
    EXPECT_EQ(failure("UPDATE Signaletiques SET Compteur = 1"), ErrorKind::AutoNumberChange);
}

TEST_F(SchemaTest, NullIsNotAnEmptyText) {
    db.execute("INSERT INTO Ini (Section, Item, Valeur) VALUES ('a', '1', '')");
    db.execute("INSERT INTO Ini (Section, Item) VALUES ('a', '2')");
    // Comparing with an empty text finds the empty text alone: the row whose Valeur was left out
    // is Null and does not match.
    Recordset empty = db.openRecordset("SELECT * FROM Ini WHERE Valeur = ''");
    ASSERT_EQ(empty.recordCount(), 1);
    EXPECT_EQ(empty.value("Item").toString(), "1");
    EXPECT_TRUE(empty.value("Valeur").isValid());
    EXPECT_EQ(empty.value("Valeur").toString(), "");
    Recordset null = db.openRecordset("SELECT * FROM Ini WHERE Valeur IS NULL");
    ASSERT_EQ(null.recordCount(), 1);
    EXPECT_FALSE(null.value("Valeur").isValid());
    // Through a recordset: a null QString is text, an invalid QVariant is Null.
    null.edit();
    null.setValue("Valeur", QString());
    null.update();
    // The only Null has become an empty text, so none is left to find.
    EXPECT_EQ(db.openRecordset("SELECT * FROM Ini WHERE Valeur IS NULL").recordCount(), 0);
}

TEST_F(SchemaTest, DatesAreOleNumbersFromTheWallClock) {
    Recordset rs = db.openRecordset("Regles");
    rs.addNew();
    // The dates fall on the days when European clocks change in 2024. Stored numbers must come
    // from the date and time as written: a passage through universal time could shift them by an
    // hour.
    rs.setValue("DateDebut", QDate(2024, 3, 31));
    rs.setValue("HeureDebut", QTime(8, 30));
    rs.setValue("DateFin", QDateTime(QDate(2024, 10, 27), QTime(2, 30))); // repeated hour
    rs.update();
    Statement raw = db.prepare("SELECT DateDebut, HeureDebut, DateFin FROM Regles");
    ASSERT_TRUE(raw.step());
    EXPECT_DOUBLE_EQ(raw.real(0), 45382.0);
    EXPECT_DOUBLE_EQ(raw.real(1), 8.5 / 24);
    // 45592 is 27 October 2024, and 02:30 adds 2.5 / 24, whichever of the two passes through that
    // hour is meant.
    EXPECT_DOUBLE_EQ(raw.real(2), 45592.0 + 2.5 / 24);
    EXPECT_EQ(raw.value(0).toDateTime().date(), QDate(2024, 3, 31));
    // Kept as stored, a date stays its number; the date-time it makes is value()'s.
    EXPECT_EQ(raw.stored(2), QVariant(45592.0 + 2.5 / 24));
    EXPECT_EQ(cadrelle::text::fromOleDate(raw.stored(2).toDouble()), raw.value(2).toDateTime());
    raw.reset();
    // stored and value differ only for a date column that holds a date. DateDebut + 1 is computed,
    // so it has no date type and stays a number in both.
    Statement mixed =
        db.prepare("SELECT Compteur, DateFin, DateDebut + 1 AS Lendemain, HeureFin FROM Regles");
    ASSERT_TRUE(mixed.step());
    for (int c : {0, 2, 3}) // a number, an expression, a Null date
        EXPECT_EQ(mixed.stored(c), mixed.value(c)) << c;
    EXPECT_TRUE(mixed.value(1).toDateTime().isValid());
    mixed.reset();
    // Jet literals compare with them.
    EXPECT_EQ(db.openRecordset("SELECT * FROM Regles WHERE DateDebut = #2024/03/31# AND "
                               "HeureDebut <= #08:30:00#")
                  .recordCount(),
              1);
}

} // namespace
