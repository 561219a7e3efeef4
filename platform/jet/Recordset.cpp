/*
 * Puts the public recordset calls on top of the implementation object that the recordset owns.
 * Nearly all of them go through must(), which turns a missing or closed implementation into a
 * JetError, and then make one call on the object it returns. Field access has a further step: the
 * name or number is checked against the column list, and a value read from a typed column goes
 * through detail::presented. Position, edit buffer and chosen index live in the implementation, so
 * a moved recordset takes them along.
 */
#include "platform/jet/Recordset.h"

#include "platform/jet/RecordsetImpl.h"
#include "platform/jet/Values.h"

namespace cadrelle::jet {

// These members are defined here because the header only declares RecordsetImpl, and unique_ptr
// needs the complete type to destroy it.
Recordset::Recordset() = default;
Recordset::~Recordset() = default;
Recordset::Recordset(Recordset&&) noexcept = default;
Recordset& Recordset::operator=(Recordset&&) noexcept = default;
Recordset::Recordset(std::unique_ptr<detail::RecordsetImpl> impl) : impl_(std::move(impl)) {}

namespace {
// A default-constructed or moved-from recordset has no implementation at all, while a closed one
// still has it and is refused by checkOpen().
detail::RecordsetImpl& must(const std::unique_ptr<detail::RecordsetImpl>& impl) {
    if (!impl)
        throw JetError(ErrorKind::InvalidOperation, QStringLiteral("the recordset is not open"));
    impl->checkOpen();
    return *impl;
}

int columnOf(detail::RecordsetImpl& r, const QString& name) {
    const int c = r.column(name);
    if (c < 0)
        throw JetError(
            ErrorKind::NoSuchField,
            QStringLiteral("%1: %2field %3 is not in the recordset")
                .arg(r.conn->fileName(),
                     r.table ? QStringLiteral("table %1, ").arg(r.table->name) : QString(), name));
    return c;
}

// Gives the number back unchanged so that it can be used directly as a subscript. With five
// fields, 4 passes and 5 or -1 throws.
int columnAt(detail::RecordsetImpl& r, int index) {
    if (index < 0 || index >= r.names.size())
        throw JetError(
            ErrorKind::NoSuchField,
            QStringLiteral("%1: the recordset has no field %2").arg(r.conn->fileName()).arg(index));
    return index;
}
} // namespace

bool Recordset::isOpen() const {
    return impl_ && impl_->open && impl_->conn->isOpen();
}

void Recordset::close() {
    // Closing twice, or closing a recordset that was never opened, does nothing harmful: there is
    // no must() here to throw.
    if (impl_) {
        impl_->cancelUpdate();
        impl_->closeCursor();
        impl_->open = false;
    }
}

RecordsetType Recordset::type() const {
    return must(impl_).type;
}

bool Recordset::updatable() const {
    return must(impl_).updatable;
}

bool Recordset::eof() const {
    return must(impl_).atEnd();
}

bool Recordset::bof() const {
    return must(impl_).atStart();
}

int Recordset::recordCount() const {
    return must(impl_).recordCount();
}

void Recordset::moveFirst() {
    must(impl_).moveFirst();
}

void Recordset::moveLast() {
    must(impl_).moveLast();
}

void Recordset::moveNext() {
    must(impl_).moveNext();
}

void Recordset::movePrevious() {
    must(impl_).movePrevious();
}

int Recordset::fieldCount() const {
    return int(must(impl_).names.size());
}

QString Recordset::fieldName(int index) const {
    auto& r = must(impl_);
    return r.names[columnAt(r, index)];
}

QStringList Recordset::fieldNames() const {
    return must(impl_).names;
}

int Recordset::fieldIndex(const QString& name) const {
    return must(impl_).column(name);
}

QVariant Recordset::value(const QString& field) const {
    auto& r = must(impl_);
    return value(columnOf(r, field));
}

QVariant Recordset::value(int index) const {
    auto& r = must(impl_);
    const int c = columnAt(r, index);
    // During AddNew or Edit the buffer is read and the current row is not asked for, so a new
    // record can be read even at EOF. Otherwise currentValues() throws when there is no row.
    const QVariant& v = r.mode != EditMode::None ? r.shown[c] : r.currentValues()[c];
    return r.typed[c] ? detail::presented(r.types[c], v) : v;
}

void Recordset::setValue(const QString& field, const QVariant& value) {
    auto& r = must(impl_);
    r.setValue(columnOf(r, field), value);
}

void Recordset::addNew() {
    must(impl_).addNew();
}

void Recordset::edit() {
    must(impl_).edit();
}

void Recordset::update() {
    must(impl_).update();
}

void Recordset::cancelUpdate() {
    must(impl_).cancelUpdate();
}

EditMode Recordset::editMode() const {
    return must(impl_).mode;
}

void Recordset::deleteRecord() {
    must(impl_).deleteRecord();
}

int Recordset::absolutePosition() const {
    return must(impl_).absolutePosition();
}

void Recordset::setAbsolutePosition(int position) {
    must(impl_).setAbsolutePosition(position);
}

QVariant Recordset::valueAt(int position, int field) const {
    auto& r = must(impl_);
    const int c = columnAt(r, field);
    // This reads the row as it was last fetched, even while an edit of that same row is in
    // progress.
    const QVariant v = r.valueAt(position, c);
    return r.typed[c] ? detail::presented(r.types[c], v) : v;
}

bool Recordset::moveToLastModified() {
    return must(impl_).moveToLastModified();
}

void Recordset::setIndex(const QString& indexName) {
    must(impl_).setIndex(indexName);
}

QString Recordset::index() const {
    auto& r = must(impl_);
    // A negative index number means that no index is chosen and the rows run in rowid order.
    return r.indexNo < 0 ? QString() : r.table->indexes[r.indexNo].name;
}

bool Recordset::seek(const QString& comparison, const QVariantList& key) {
    return must(impl_).seek(comparison, key);
}

bool Recordset::noMatch() const {
    return must(impl_).noMatch;
}

} // namespace cadrelle::jet
