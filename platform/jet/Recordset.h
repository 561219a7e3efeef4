#pragma once
// Recordsets in the manner of DAO.
//
// Table type (open on a table name): rows in the order of the current
// index, Index/Seek/NoMatch; reads the row it moves to, so it can stay
// open for a whole run without holding a lock.
// Dynaset: the rows of a table or a SELECT (see Database::openRecordset for
// when they are read); AddNew, Edit, Update, Delete write through to the
// file at once when it reads one table (rows it adds appear at its end).
// Edit/Update and Delete find their row again by its AutoNumber as well as
// by its place in the file, so a row that another workstation deleted is
// reported (NoCurrentRecord), never confused with a row added after it.
// Snapshot/ForwardOnly: read-only. Changes made by others after the rows
// were read are not seen: open the recordset again.
//
// Values are QVariant: an invalid QVariant is Null, distinct from "" (a
// QString, even a null QString, is text). Text and Memo come as QString,
// Boolean as bool, Byte/Integer/Long as int, Date as a local QDateTime
// (wall clock of the OLE date; a time-only value falls on 1899-12-30),
// Currency/Single/Double as double. Fields are found by name without
// regard to case.

#include "platform/jet/JetError.h"

#include <QHash>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>

namespace cadrelle::jet {

enum class RecordsetType { Table = 1, Dynaset = 2, Snapshot = 4, ForwardOnly = 8 };

// The files that the [;Database=name] parts of a query stand for, given
// apart from the query's text: the name as the text writes it, and the
// path of the file. When a query is opened with such a list, each name must
// be in it and the path never comes from the text.
using LinkedFiles = QHash<QString, QString>;
enum class EditMode { None, Edit, AddNew };

namespace detail {
class RecordsetImpl;
}

class Recordset {
  public:
    Recordset();
    ~Recordset();
    Recordset(Recordset&&) noexcept;
    Recordset& operator=(Recordset&&) noexcept;

    bool isOpen() const;
    void close(); // an edit in progress is dropped
    RecordsetType type() const;
    bool updatable() const;

    // Position. After open: on the first row, or EOF and BOF when empty.
    bool eof() const;
    bool bof() const;
    // Rows now in the recordset (a table's count for the table type).
    int recordCount() const;
    void moveFirst();
    void moveLast();
    // Past the last row gives EOF; moving again from EOF throws
    // NoCurrentRecord (as does movePrevious from BOF).
    void moveNext();
    void movePrevious();

    int fieldCount() const;
    QString fieldName(int index) const;
    QStringList fieldNames() const;
    int fieldIndex(const QString& name) const; // -1 when missing

    // Value of the current row, or of the edit buffer during AddNew/Edit.
    // Throws NoSuchField, or NoCurrentRecord at EOF/BOF or on a deleted row.
    QVariant value(const QString& field) const;
    QVariant value(int index) const;

    // Sets a field of the edit buffer (AddNew or Edit only). The value is
    // converted to the field's type ("12" to 12, a QDate to a date, true
    // to -1); a value that cannot convert throws TypeMismatch; size and
    // range are checked at once (TooLong, OutOfRange).
    void setValue(const QString& field, const QVariant& value);

    // An empty buffer. Each AutoNumber field of the recordset is given its
    // number at once (value() shows it before update(), as the patient form
    // needs); the number is used up even when the addition is cancelled, so
    // it is never given twice. Reserving it is one short write.
    void addNew();
    void edit();   // a buffer holding the current row
    // Writes the buffer (one transaction unless one is open). On success the
    // table type stays where it was and a dynaset stays on the edited row
    // (an added row joins its end); on failure the buffer is kept and the
    // JetError says why.
    void update();
    void cancelUpdate();
    EditMode editMode() const;
    // Deletes the current row; the position is then on no row until a move
    // (moveNext goes to the row that followed).
    void deleteRecord();

    // Position as a row number from 0 in the recordset's order (-1 when
    // there is no current row), and a move to a row number (throws
    // InvalidOperation outside 0 .. recordCount() - 1). For grids.
    int absolutePosition() const;
    void setAbsolutePosition(int position);
    // The value of a field in the row at a row number, without moving
    // (grids paint any row while the current one stays). Dynaset and
    // snapshot only; throws InvalidOperation outside the rows, NoSuchField
    // for a field number outside the recordset.
    QVariant valueAt(int position, int field) const;
    // Moves to the row that the last update() of this recordset wrote
    // (added or changed); false when there is none or it is gone.
    bool moveToLastModified();

    // Table type only. Chooses the index by its name (case ignored) and
    // puts the recordset on its first row; throws NoSuchIndex.
    void setIndex(const QString& indexName);
    QString index() const;
    // Seeks the first row (in index order) whose leading index fields
    // compare to key: "=", ">=", ">" go forwards, "<=", "<" find the last
    // row below. Found: true, positioned there. Not found: noMatch() is
    // true and the position is undefined (EOF). Texts compare as the
    // database compares them (case ignored, accents significant).
    bool seek(const QString& comparison, const QVariantList& key);
    bool noMatch() const;

    // For the layer's own classes.
    explicit Recordset(std::unique_ptr<detail::RecordsetImpl> impl);

  private:
    std::unique_ptr<detail::RecordsetImpl> impl_;
};

} // namespace cadrelle::jet
