// The data control (record source -> updatable recordset, refresh, the
// current row found again by key, editing with the AutoNumber known at
// once) and the read-only grid on it, on a real database file.

#include "TestSupport.h"
#include "platform/forms/DataControl.h"
#include "platform/forms/DataGrid.h"
#include "platform/jet/Database.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace cadrelle;
using cadrelle::forms::DataControl;
using cadrelle::forms::DataGrid;
using cadrelle::forms::GridColumn;

namespace {

// Runs a data control, and a grid attached to it, against a real database file that is created
// anew for each fixture test. The fixture inserts three rows and sets the file name and key field,
// but the control holds no rows until a test sets a record source and calls refresh(). Edits then
// go from edit() or addNew() through setValue() to update(), and signals carry the row index on to
// the grid. The last test stands apart and checks only how single values are turned into text.
jet::TableDef rulesTable() {
    jet::TableDef t;
    t.name = QStringLiteral("Regles");
    t.fields = {jet::FieldDef::autoNumber(QStringLiteral("Compteur")),
                jet::FieldDef::dateTime(QStringLiteral("DateFin")),
                jet::FieldDef::dateTime(QStringLiteral("HeureDebut")),
                jet::FieldDef::integer(QStringLiteral("JourNumero")),
                jet::FieldDef::integer(QStringLiteral("Semaine")),
                jet::FieldDef::text(QStringLiteral("TypeText"), 50)};
    jet::IndexDef i;
    i.name = QStringLiteral("idxPrimary");
    // The key is the AutoNumber column, the same one the fixture names as key field for finding
    // rows again.
    i.fields = {{QStringLiteral("Compteur")}};
    i.primary = i.unique = i.required = true;
    t.indexes = {i};
    return t;
}

class DataControlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        path = folder.file(QStringLiteral("Config.mdb"));
        jet::Database db = jet::Database::create(path);
        db.createTable(rulesTable());
        db.execute("INSERT INTO Regles (DateFin, HeureDebut, JourNumero, Semaine, TypeText) "
                   "VALUES (#2025/12/31#, #08:30:00#, 2, 1, 'Consultation')");
        db.execute("INSERT INTO Regles (DateFin, HeureDebut, JourNumero, Semaine, TypeText) "
                   "VALUES (#2025/06/30#, #14:00:00#, 2, 3, 'Visite')");
        // No dates are given, so both stay Null, which the grid test later expects to see as empty
        // text. The three rows receive the numbers 1 to 3 in order of insertion.
        db.execute("INSERT INTO Regles (JourNumero, Semaine, TypeText) VALUES (5, 2, 'Pause')");
        // Closes the connection that built the file before the control is pointed at it.
        db.close();
        data.setDatabaseName(path);
        data.setKeyField("Compteur");
    }

    // Members are destroyed in reverse order, so the control goes before the folder that holds its
    // database file.
    cadrelle::testing::TempFolder folder;
    QString path;
    DataControl data;
};

TEST_F(DataControlTest, HasNoRowsUntilItsSourceIsRun) {
    EXPECT_FALSE(data.hasRecordset());
    EXPECT_EQ(data.recordCount(), 0);
    EXPECT_EQ(data.currentRow(), -1);
    EXPECT_TRUE(data.eof());
    // Adding needs an open recordset, so before the first refresh it throws and doesn't silently
    // do nothing.
    EXPECT_THROW(data.addNew(), jet::JetError);
    data.setRecordSource("SELECT * FROM Regles WHERE JourNumero = 2 ");
    EXPECT_EQ(data.recordCount(), 0); // not before refresh
    QSignalSpy reset(&data, &DataControl::rowsReset);
    data.refresh();
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(data.recordCount(), 2);
    EXPECT_EQ(data.currentRow(), 0);
    EXPECT_EQ(data.value("TypeText").toString(), "Consultation");
    // Field names are matched without regard to case. Reading another row this way must not move
    // the current one, which the next check confirms.
    EXPECT_EQ(data.valueAt(1, "typetext").toString(), "Visite");
    EXPECT_EQ(data.currentRow(), 0);
    EXPECT_TRUE(data.updatable());
}

TEST_F(DataControlTest, AFailingSourceKeepsTheRowsItHad) {
    data.setRecordSource("SELECT * FROM Regles");
    data.refresh();
    // Row 2 is chosen because a refresh that wrongly restarted would land on row 0, which would
    // then be noticed.
    data.setCurrentRow(2);
    data.setRecordSource("SELECT * FROM Nowhere");
    EXPECT_THROW(data.refresh(), jet::JetError);
    EXPECT_EQ(data.recordCount(), 3);
    EXPECT_EQ(data.currentRow(), 2);
    DataControl missing;
    missing.setDatabaseName(folder.file("Absent.mdb"));
    missing.setRecordSource("SELECT * FROM Regles");
    EXPECT_THROW(missing.refresh(), jet::JetError);
    // Opening a database that doesn't exist has to fail without leaving an empty file behind.
    EXPECT_FALSE(QFile::exists(folder.file("Absent.mdb")));
}

TEST_F(DataControlTest, AddsWithItsNumberKnownAndFindsRowsAgainByKey) {
    data.setRecordSource("SELECT * FROM Regles WHERE JourNumero = 2 ");
    data.refresh();
    QSignalSpy appended(&data, &DataControl::rowAppended);
    QSignalSpy updating(&data, &DataControl::aboutToUpdate);
    data.addNew();
    EXPECT_EQ(data.editMode(), jet::EditMode::AddNew);
    const int number = data.value("Compteur").toInt();
    // Three rows exist, so the new one gets number 4, and it can be read before update() has
    // written anything.
    EXPECT_EQ(number, 4);
    // The value has to match the condition of the record source, or the refresh below would not
    // return the new row.
    data.setValue("JourNumero", 2);
    data.setValue("TypeText", "Urgence");
    data.update();
    EXPECT_EQ(updating.count(), 1);
    ASSERT_EQ(appended.count(), 1);
    // The signal carries the index of the new row: two rows matched before, so it is 2.
    EXPECT_EQ(appended.at(0).at(0).toInt(), 2);
    EXPECT_EQ(data.currentRow(), 0); // stays where it was
    data.refresh();
    ASSERT_TRUE(data.findKey(number));
    EXPECT_EQ(data.currentRow(), 2);
    EXPECT_EQ(data.currentKey().toInt(), number);
    // A key that isn't found returns false and leaves the current row where it was.
    EXPECT_FALSE(data.findKey(99));
    EXPECT_EQ(data.currentRow(), 2);

    data.edit();
    data.setValue("TypeText", "HAD");
    QSignalSpy changed(&data, &DataControl::rowChanged);
    data.update();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 2);
    EXPECT_EQ(data.value("TypeText").toString(), "HAD");

    QSignalSpy removed(&data, &DataControl::rowRemoved);
    data.setCurrentRow(0);
    data.deleteRecord();
    EXPECT_EQ(removed.count(), 1);
    // After a deletion no row is current. The control doesn't slide to a neighbour, so a caller
    // has to choose a row before it edits again.
    EXPECT_EQ(data.currentRow(), -1);
    data.refresh();
    EXPECT_EQ(data.recordCount(), 2);
}

TEST_F(DataControlTest, ARowDeletedByAnotherWorkstationIsReportedNotReAdded) {
    data.setRecordSource("SELECT * FROM Regles");
    data.refresh();
    data.moveLast();
    // A second connection to the same file plays the other workstation; the control still holds
    // the row it read earlier.
    jet::Database other = jet::Database::open(path);
    other.execute("DELETE FROM Regles WHERE JourNumero = 5");
    // Adds another row after the deletion, so the final list would also reveal an edit that landed
    // on the wrong row.
    other.execute("INSERT INTO Regles (JourNumero, TypeText) VALUES (6, 'Nouvelle')");
    data.edit();
    data.setValue("TypeText", "Changée");
    // A try block is used because the kind of the error matters as well: any other JetError has to
    // fail the test.
    try {
        data.update();
        FAIL() << "an edit of a deleted row was written";
    } catch (const jet::JetError& e) {
        EXPECT_EQ(e.kind(), jet::ErrorKind::NoCurrentRecord);
    }
    data.cancelUpdate();
    jet::Recordset rs = other.openRecordset("SELECT TypeText FROM Regles ORDER BY Compteur");
    QStringList texts;
    for (; !rs.eof(); rs.moveNext())
        texts << rs.value(0).toString();
    // "Changée" is absent, so the edit neither brought the deleted row back nor overwrote the new
    // one.
    EXPECT_EQ(texts, (QStringList{"Consultation", "Visite", "Nouvelle"}));
}

TEST_F(DataControlTest, TheGridShowsTheRowsReadOnlyAndFollowsTheCurrentRow) {
    DataGrid grid;
    grid.resize(500, 200);
    grid.setDataControl(&data);
    // Turns the stored number into a word. Anything other than 1 or 2 falls to the default, so the
    // second row with its 3 reads "Toutes".
    auto week = [](const QVariant& v) {
        switch (v.toInt()) {
        case 1:
            return QStringLiteral("Impaire");
        case 2:
            return QStringLiteral("Paire");
        default:
            return QStringLiteral("Toutes");
        }
    };
    // A column is a title, a field name and an optional formatter; an empty one leaves the value
    // to the default display text.
    grid.setColumns({{"Date Fin", "DateFin", {}},
                     {"H Debut", "HeureDebut", {}},
                     {"Sem", "Semaine", week},
                     {"Type de RDV", "TypeText", {}}});
    // The grid is attached before the control has rows, so it has to fill itself when the later
    // refresh announces them.
    EXPECT_EQ(grid.model()->rowCount(), 0);
    data.setRecordSource("SELECT * FROM Regles");
    data.refresh();
    grid.show();
    ASSERT_EQ(grid.model()->rowCount(), 3);
    EXPECT_EQ(grid.model()->headerData(2, Qt::Horizontal).toString(), "Sem");
    EXPECT_EQ(grid.cellText(0, 0), "31/12/2025");
    EXPECT_EQ(grid.cellText(0, 1), "08:30:00");
    EXPECT_EQ(grid.cellText(1, 2), "Toutes");
    EXPECT_EQ(grid.cellText(2, 2), "Paire");
    EXPECT_EQ(grid.cellText(2, 0), ""); // Null
    EXPECT_FALSE(grid.model()->flags(grid.model()->index(0, 3)) & Qt::ItemIsEditable);
    EXPECT_FALSE(grid.verticalHeader()->isVisible());
    EXPECT_TRUE(grid.horizontalHeader()->stretchLastSection());
    EXPECT_EQ(grid.highlightedRow(), 0);

    data.moveLast();
    EXPECT_EQ(grid.highlightedRow(), 2);
    // A click makes the row the recordset's current row; a double click
    // raises dblClick with that row current.
    QSignalSpy dbl(&grid, &DataGrid::dblClick);
    const QRect cell = grid.visualRect(grid.model()->index(1, 3));
    // Mouse events go to the viewport because that is the widget in which an item view receives
    // them, and visualRect() gives its coordinates.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(data.currentRow(), 1);
    EXPECT_EQ(grid.selectionModel()->selectedIndexes().size(), 4); // the whole row
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(dbl.count(), 1);
    EXPECT_EQ(data.currentRow(), 1);

    data.addNew();
    data.setValue("TypeText", "Absent");
    data.update();
    EXPECT_EQ(grid.model()->rowCount(), 4);
    EXPECT_EQ(grid.cellText(3, 3), "Absent");
    data.setCurrentRow(0);
    data.deleteRecord();
    EXPECT_EQ(grid.model()->rowCount(), 3);
    // The highlight follows the control, which has no current row after a deletion.
    EXPECT_EQ(grid.highlightedRow(), -1);
    data.close();
    EXPECT_EQ(grid.model()->rowCount(), 0);
}

TEST(DataGridText, ValuesShowAsTheProgramAlwaysShowedThem) {
    using forms::defaultDisplayText;
    EXPECT_EQ(defaultDisplayText(QVariant()), "");
    // A time of midnight is taken as no time, so the date stands alone.
    EXPECT_EQ(defaultDisplayText(QDateTime(QDate(2025, 5, 12), QTime(0, 0))), "12/05/2025");
    // 30 December 1899 is day zero of the automation date format, so a value on that day is a bare
    // time and its date is dropped.
    EXPECT_EQ(defaultDisplayText(QDateTime(QDate(1899, 12, 30), QTime(10, 0))), "10:00:00");
    EXPECT_EQ(defaultDisplayText(QDateTime(QDate(2025, 12, 31), QTime(10, 0))),
              "31/12/2025 10:00:00");
    // Both rules could apply here. The day-zero rule wins and midnight is written out, so the text
    // isn't empty.
    EXPECT_EQ(defaultDisplayText(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), "00:00:00");
    EXPECT_EQ(defaultDisplayText(true), "Vrai");
    // Decimals use a comma, while the whole number below is written without group separators.
    EXPECT_EQ(defaultDisplayText(2.5), "2,5");
    EXPECT_EQ(defaultDisplayText(16777215), "16777215");
}

} // namespace
