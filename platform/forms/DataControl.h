#pragma once
// The data control of the forms: a database path and a Jet SQL record source
// that give one updatable recordset, which grids and bound boxes show and
// edit. It stands where the original's forms placed their data control.
//
// Use:
//
//     DataControl data;
//     data.setDatabaseName(folder + "Config.mdb"); // opened at the first refresh
//     data.setRecordSource("SELECT * FROM Regles WHERE JourNumero = 3 ");
//     data.setKeyField("Compteur");
//     data.refresh();                               // runs the query
//     data.addNew();                                // the AutoNumber is known at once:
//     int n = data.value("Compteur").toInt();
//     data.setValue("Jour", "Mardi");
//     data.update();                                // written in one short transaction
//     data.refresh();
//     data.findKey(n);                              // the same row current again
//
// Rows: refresh() reads every row of the query at once, so no read lock stays
// on the shared file while a form is open (other workstations can write).
// Changes that other workstations make later show at the next refresh.
//
// Position: as in the original, the recordset has one current row; after a
// refresh it is the first row (none for an empty result). Moves cancel an
// edit in progress. After deleteRecord() there is no current row until the
// next move. Rows added by update() join the end; the current row stays
// where it was (moveLast() goes to the new row).
//
// Editing: addNew() and edit() open the buffer, setValue() fills it,
// update() writes it (one transaction: a failure leaves nothing written,
// keeps the buffer and throws), cancelUpdate() drops it. Before update()
// writes, aboutToUpdate() lets bound boxes put their text into the buffer.
// A row that another workstation deleted meanwhile makes update() and
// deleteRecord() throw jet::JetError (NoCurrentRecord); a file held by
// another workstation past the busy time-out throws Busy.
//
// Every operation that cannot be done throws jet::JetError and leaves the
// control as it was; signals are raised only for what happened.

#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

namespace cadrelle::forms {

class DataControl : public QObject {
    Q_OBJECT
  public:
    explicit DataControl(QObject* parent = nullptr);
    ~DataControl() override;

    // --- source ---------------------------------------------------------
    // The database file; the control opens it (shared) at the next
    // refresh. Changing it drops the recordset.
    QString databaseName() const { return databaseName_; }
    void setDatabaseName(const QString& path);
    // Works on a database the caller keeps open instead (a shared handle).
    void setDatabase(const jet::Database& database);
    // The Jet SQL SELECT (or table name) that refresh() runs. Setting it
    // changes nothing until refresh().
    QString recordSource() const { return recordSource_; }
    void setRecordSource(const QString& jetSql) { recordSource_ = jetSql; }
    // The files that the record source's [;Database=name] parts stand for
    // (jet::LinkedFiles): with a list, no path is read from the text.
    void setLinkedFiles(const jet::LinkedFiles& linked) { linked_ = linked; }
    // Dynaset (the default, updatable when it reads one table) or Snapshot.
    jet::RecordsetType recordsetType() const { return type_; }
    void setRecordsetType(jet::RecordsetType type) { type_ = type; }
    // The data control's options: 0 (normal) or dbAppendOnly (8): a
    // record source that names a table then reads none of its rows, the
    // recordset only takes additions (a new patient's form).
    static constexpr int AppendOnly = 8;
    int options() const { return options_; }
    void setOptions(int options) { options_ = options; }
    // The field whose value names a row for findKey() and currentKey()
    // (usually the table's AutoNumber).
    QString keyField() const { return keyField_; }
    void setKeyField(const QString& field) { keyField_ = field; }

    // Runs the record source again and reads all its rows; the first row
    // becomes current. Throws jet::JetError when the database cannot be
    // opened or the query fails; the previous rows then stay. Without a
    // record source it drops the recordset. Raises rowsReset().
    void refresh();
    // Drops the recordset (a form that closes); the database stays open
    // while the control lives.
    void close();

    // Whether refresh() has given a recordset.
    bool hasRecordset() const { return rs_.has_value(); }
    // The database the control works on (opened when needed). Throws
    // jet::JetError when it cannot be opened.
    jet::Database& database();
    // The recordset itself (for what this class does not offer). Throws
    // jet::JetError (InvalidOperation) when there is none.
    jet::Recordset& recordset();
    const jet::Recordset& recordset() const;
    bool updatable() const;

    // --- rows -------------------------------------------------------------
    int recordCount() const; // 0 without a recordset
    QStringList fieldNames() const;
    int fieldIndex(const QString& field) const; // -1 when missing
    // The current row number from 0; -1 when there is none (no recordset,
    // empty, after a deletion, at EOF or BOF).
    int currentRow() const;
    // Makes row current; false (nothing changed) outside 0 .. count - 1.
    bool setCurrentRow(int row);
    bool eof() const;
    bool bof() const;
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();

    // A value of the current row (of the buffer while adding or editing).
    QVariant value(const QString& field) const;
    // A value of any row, without moving.
    QVariant valueAt(int row, int field) const;
    QVariant valueAt(int row, const QString& field) const;

    // The key field's value of the current row; invalid when none.
    QVariant currentKey() const;
    // Makes the row whose key field equals key current; false when no row
    // has it (the position is then unchanged).
    bool findKey(const QVariant& key);

    // --- editing ------------------------------------------------------------
    jet::EditMode editMode() const;
    void addNew();
    void edit();
    void setValue(const QString& field, const QVariant& value);
    void update();
    void cancelUpdate();
    void deleteRecord();

  signals:
    // The rows were read again (refresh, close, another database).
    void rowsReset();
    // update() of an addition wrote a row, now the last one.
    void rowAppended(int row);
    // update() of an edit rewrote the row.
    void rowChanged(int row);
    // deleteRecord() removed the row; rows after it moved up by one.
    void rowRemoved(int row);
    // The current row moved (-1: none).
    void currentRowChanged(int row);
    // addNew, edit, update or cancelUpdate changed the edit mode.
    void editModeChanged();
    // A value of the buffer was set.
    void bufferChanged(const QString& field);
    // The recordset is about to move, be written, read again or closed
    // (the Validate event of the original).
    void validating();
    // update() is about to write the buffer: bound boxes set their values.
    void aboutToUpdate();

  private:
    void moved(int before);

    QString databaseName_;
    std::optional<jet::Database> db_;
    QString recordSource_;
    QString keyField_;
    jet::RecordsetType type_ = jet::RecordsetType::Dynaset;
    int options_ = 0;
    jet::LinkedFiles linked_;
    std::optional<jet::Recordset> rs_;
};

} // namespace cadrelle::forms
