/*
 * Keeps at most one database handle and one recordset, and wraps each operation on them in
 * signals. The source setters only store what to read; refresh() opens the file through database()
 * when needed, runs the query and replaces the recordset. Plain queries answer with a neutral
 * value (0, -1, empty) when there is no recordset, while moves and edits go through recordset(),
 * which throws. Signals that report a change follow it; validating() and aboutToUpdate() come
 * first, while listeners can still reach the old row and the buffer.
 */
#include "platform/forms/DataControl.h"

#include "platform/jet/JetError.h"

namespace cadrelle::forms {

DataControl::DataControl(QObject* parent) : QObject(parent) {}

DataControl::~DataControl() = default;

void DataControl::setDatabaseName(const QString& path) {
    // The same path with a handle in place changes nothing, so the present rows survive. Without a
    // handle the call goes on, and the next use opens the file.
    if (path == databaseName_ && db_)
        return;
    const bool had = rs_.has_value();
    rs_.reset();
    db_.reset();
    databaseName_ = path;
    if (had)
        emit rowsReset();
}

void DataControl::setDatabase(const jet::Database& database) {
    const bool had = rs_.has_value();
    rs_.reset();
    db_ = database;
    databaseName_ = database.path();
    if (had)
        emit rowsReset();
}

jet::Database& DataControl::database() {
    // A handle given by setDatabase() that has been closed since is replaced here by one opened
    // from the path stored with it. If open() throws, db_ is not assigned.
    if (!db_ || !db_->isOpen())
        db_ = jet::Database::open(databaseName_);
    return *db_;
}

void DataControl::refresh() {
    if (recordSource_.trimmed().isEmpty()) {
        close();
        return;
    }
    emit validating();
    QString source = recordSource_.trimmed();
    // A source without a blank counts as a table name: Regles becomes SELECT * FROM [Regles] WHERE
    // False, which still yields the fields. A SELECT contains blanks and runs as written.
    if ((options_ & AppendOnly) && !source.contains(QLatin1Char(' ')) &&
        !source.startsWith(QLatin1Char('['))) // a table name: no row of it is read
        source = QStringLiteral("SELECT * FROM [%1] WHERE False").arg(source);
    // Built in a local first: if opening or reading throws, rs_ still holds the previous rows and
    // neither of the signals below is raised.
    jet::Recordset fresh = linked_.isEmpty() ? database().openRecordset(source, type_)
                                             : database().openRecordset(source, type_, linked_);
    fresh.recordCount(); // every row read now: no read lock left behind
    rs_ = std::move(fresh);
    // Listeners must take in the new row count before they are told the current row. The second
    // signal goes out even if the number is the same, because the row behind it may differ.
    emit rowsReset();
    emit currentRowChanged(currentRow());
}

void DataControl::close() {
    if (!rs_)
        return;
    emit validating();
    rs_.reset();
    emit rowsReset();
    emit currentRowChanged(-1);
}

jet::Recordset& DataControl::recordset() {
    if (!rs_)
        throw jet::JetError(jet::ErrorKind::InvalidOperation,
                            QStringLiteral("the data control has no recordset"));
    return *rs_;
}

const jet::Recordset& DataControl::recordset() const {
    return const_cast<DataControl*>(this)->recordset();
}

bool DataControl::updatable() const {
    return rs_ && rs_->updatable();
}

int DataControl::recordCount() const {
    return rs_ ? rs_->recordCount() : 0;
}

QStringList DataControl::fieldNames() const {
    return rs_ ? rs_->fieldNames() : QStringList();
}

int DataControl::fieldIndex(const QString& field) const {
    return rs_ ? rs_->fieldIndex(field) : -1;
}

int DataControl::currentRow() const {
    return rs_ ? rs_->absolutePosition() : -1;
}

// Ends each relative move. With 2 before and 3 now it raises currentRowChanged(3); with 2 both
// times it stays silent.
void DataControl::moved(int before) {
    const int now = currentRow();
    if (now != before)
        emit currentRowChanged(now);
}

bool DataControl::setCurrentRow(int row) {
    if (!rs_ || row < 0 || row >= recordCount())
        return false;
    emit validating();
    const int before = currentRow();
    // Read before the move, since the move drops an edit in progress and the mode would then no
    // longer show that there was one to announce.
    const jet::EditMode mode = rs_->editMode();
    rs_->setAbsolutePosition(row);
    if (mode != jet::EditMode::None)
        emit editModeChanged();
    moved(before);
    return true;
}

bool DataControl::eof() const {
    return !rs_ || rs_->eof();
}

bool DataControl::bof() const {
    return !rs_ || rs_->bof();
}

void DataControl::moveFirst() {
    emit validating();
    // Taken after validating(), so a move made by a listener, which raises its own signal, is not
    // reported a second time.
    const int before = currentRow();
    recordset().moveFirst();
    moved(before);
}

void DataControl::moveLast() {
    emit validating();
    const int before = currentRow();
    recordset().moveLast();
    moved(before);
}

void DataControl::moveNext() {
    emit validating();
    const int before = currentRow();
    recordset().moveNext();
    moved(before);
}

void DataControl::movePrevious() {
    emit validating();
    const int before = currentRow();
    recordset().movePrevious();
    moved(before);
}

QVariant DataControl::value(const QString& field) const {
    return recordset().value(field);
}

QVariant DataControl::valueAt(int row, int field) const {
    return recordset().valueAt(row, field);
}

QVariant DataControl::valueAt(int row, const QString& field) const {
    // Without a recordset fieldIndex() gives -1, so that case ends in NoSuchField as well.
    const int index = fieldIndex(field);
    if (index < 0)
        throw jet::JetError(jet::ErrorKind::NoSuchField,
                            QStringLiteral("field %1 is not in the recordset").arg(field));
    return valueAt(row, index);
}

QVariant DataControl::currentKey() const {
    if (currentRow() < 0 || keyField_.isEmpty())
        return {};
    return recordset().value(keyField_);
}

bool DataControl::findKey(const QVariant& key) {
    if (!rs_ || !key.isValid() || keyField_.isEmpty())
        return false;
    const int field = fieldIndex(keyField_);
    if (field < 0)
        return false;
    const int n = recordCount();
    // Scans from the top without moving, so of several equal keys the first wins. The match goes
    // through setCurrentRow(), which raises the usual signals.
    for (int row = 0; row < n; ++row) {
        const QVariant v = rs_->valueAt(row, field);
        if (v.isValid() && v == key)
            return setCurrentRow(row);
    }
    return false;
}

jet::EditMode DataControl::editMode() const {
    return rs_ ? rs_->editMode() : jet::EditMode::None;
}

void DataControl::addNew() {
    recordset().addNew();
    emit editModeChanged();
}

void DataControl::edit() {
    recordset().edit();
    emit editModeChanged();
}

void DataControl::setValue(const QString& field, const QVariant& value) {
    recordset().setValue(field, value);
    emit bufferChanged(field);
}

void DataControl::update() {
    jet::Recordset& rs = recordset();
    const jet::EditMode mode = rs.editMode();
    if (mode == jet::EditMode::None) {
        rs.update(); // throws: nothing to write
        return;
    }
    emit validating();
    emit aboutToUpdate();
    // Mode and row are noted before the write, which ends the edit mode. If the write throws, none
    // of the signals below is raised. After an addition that makes 5 rows, rowAppended(4) is sent.
    const int row = currentRow();
    rs.update();
    emit editModeChanged();
    if (mode == jet::EditMode::AddNew)
        emit rowAppended(recordCount() - 1);
    else
        emit rowChanged(row);
}

void DataControl::cancelUpdate() {
    if (!rs_ || rs_->editMode() == jet::EditMode::None)
        return;
    rs_->cancelUpdate();
    emit editModeChanged();
}

void DataControl::deleteRecord() {
    jet::Recordset& rs = recordset();
    // The row number must be read before the deletion, which leaves no current row. rowRemoved()
    // then goes first, so that views drop the line before they hear that nothing is current.
    const int row = currentRow();
    const jet::EditMode mode = rs.editMode();
    rs.deleteRecord();
    if (mode != jet::EditMode::None)
        emit editModeChanged();
    emit rowRemoved(row);
    emit currentRowChanged(-1);
}

} // namespace cadrelle::forms
