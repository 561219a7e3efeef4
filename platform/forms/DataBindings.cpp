/*
 * Keeps form controls in step with a data control. Its signals drive both directions: a reset, a
 * row change or a change of edit mode leads to fill(), and the notice before an update leads to
 * writeChanged(). Each binding remembers the value its control had right after the last fill, and
 * comparing against that value is how a user's change is recognised. Filling and comparing must
 * therefore read controls the same way, through controlValue().
 */
#include "platform/forms/DataBindings.h"

#include "platform/forms/DataGrid.h"
#include "platform/forms/Lists.h"
#include "platform/forms/MaskedEdit.h"
#include "platform/jet/JetError.h"
#include "platform/text/VbValues.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace cadrelle::forms {

DataBindings::DataBindings(DataControl* data, QObject* parent) : QObject(parent), data_(data) {
    connect(data, &DataControl::rowsReset, this, &DataBindings::fill);
    connect(data, &DataControl::currentRowChanged, this, [this] { fill(); });
    // An addition starts from an empty buffer and an update or a cancel
    // shows the row as it now is; starting an edit keeps what the user
    // typed, which the update is about to write.
    connect(data, &DataControl::editModeChanged, this, [this] {
        if (data_ && data_->editMode() != jet::EditMode::Edit)
            fill();
    });
    connect(data, &DataControl::aboutToUpdate, this, &DataBindings::writeChanged);
}

void DataBindings::add(QWidget* control, Kind kind, const QString& field) {
    // One entry per control: binding it again reuses the entry. Either way the control is emptied
    // at once and shows its field only at the next fill().
    for (Binding& b : bindings_) {
        if (b.control == control) {
            b.field = field;
            b.kind = kind;
            setControl(b, QVariant());
            return;
        }
    }
    bindings_.append({control, kind, field, {}});
    setControl(bindings_.last(), QVariant());
}

void DataBindings::bind(QLineEdit* box, const QString& field) {
    add(box, Kind::Line, field);
}

void DataBindings::bind(QCheckBox* box, const QString& field) {
    add(box, Kind::Check, field);
}

void DataBindings::bind(QComboBox* combo, const QString& field) {
    add(combo, Kind::Combo, field);
}

void DataBindings::bind(QPlainTextEdit* memo, const QString& field) {
    add(memo, Kind::Memo, field);
}

void DataBindings::bind(QLabel* label, const QString& field) {
    add(label, Kind::Label, field);
}

QString DataBindings::fieldOf(const QWidget* control) const {
    for (const Binding& b : bindings_)
        if (b.control == control)
            return b.field;
    return {};
}

bool DataBindings::isChanged(const QWidget* control) const {
    for (const Binding& b : bindings_)
        if (b.control == control)
            return controlValue(b) != b.filled;
    return false;
}

QString DataBindings::displayText(const QVariant& value) {
    // An invalid variant stands for Null and gives an empty text.
    if (!value.isValid())
        return {};
    if (value.metaType().id() == QMetaType::QString)
        return value.toString();
    if (value.metaType().id() == QMetaType::QDateTime) {
        // Day 0 marks a time without a date: 30/12/1899 14:05 shows only the time, 01/02/2003
        // 00:00 only the date, and 01/02/2003 08:30 both.
        const QDateTime dt = value.toDateTime();
        // A date alone reads as a date, even on 30/12/1899 (day 0).
        if (dt.time() == QTime(0, 0))
            return text::formatDate(dt.date());
        if (dt.date() == QDate(1899, 12, 30))
            return text::formatTime(dt.time());
        return text::formatDateTime(dt);
    }
    return defaultDisplayText(value);
}

// The static casts rely on bind() pairing each kind with its widget class. A control already
// destroyed gives an invalid value.
QVariant DataBindings::controlValue(const Binding& b) const {
    QWidget* w = b.control;
    if (!w)
        return {};
    switch (b.kind) {
    case Kind::Line:
        if (auto* m = qobject_cast<MaskedEdit*>(w); m && !m->mask().isEmpty())
            return m->maskedText();
        return static_cast<QLineEdit*>(w)->text();
    case Kind::Check:
        // Read as a plain bool, so a partly checked box counts as unchecked.
        return static_cast<QCheckBox*>(w)->checkState() == Qt::Checked;
    case Kind::Combo:
        return comboText(static_cast<QComboBox*>(w));
    case Kind::Memo:
        return static_cast<QPlainTextEdit*>(w)->toPlainText();
    case Kind::Label:
        return static_cast<QLabel*>(w)->text();
    }
    return {};
}

void DataBindings::setControl(Binding& b, const QVariant& value) {
    QWidget* w = b.control;
    if (!w)
        return;
    const QString text = displayText(value);
    switch (b.kind) {
    case Kind::Line:
        if (auto* m = qobject_cast<MaskedEdit*>(w); m && !m->mask().isEmpty()) {
            // A text that does not fit the mask shows an empty box (and,
            // left alone, is not written over).
            if (!m->setMaskedText(text))
                m->setMaskedText(QString());
        } else {
            static_cast<QLineEdit*>(w)->setText(text);
        }
        break;
    case Kind::Check:
        static_cast<QCheckBox*>(w)->setChecked(value.isValid() && value.toBool());
        break;
    case Kind::Combo:
        setComboText(static_cast<QComboBox*>(w), text);
        break;
    case Kind::Memo:
        static_cast<QPlainTextEdit*>(w)->setPlainText(text);
        break;
    case Kind::Label:
        static_cast<QLabel*>(w)->setText(text);
        break;
    }
    // The value is read back rather than taken from the argument, because a control may not keep
    // what it was given. A line box with a maximum length of 5 given "abcdefg" holds "abcde";
    // comparing with the original would report a change nobody made. Likewise a Null in a check
    // box is remembered as false, so leaving it alone does not write False.
    b.filled = controlValue(b);
}

void DataBindings::fill() {
    // Setting a control can run change handlers that lead back here; filling_ stops such a nested
    // fill.
    if (!data_ || filling_ || hold_)
        return;
    filling_ = true;
    // An edit mode other than None counts as a row even when currentRow() is negative, so adding
    // to an empty table shows the buffer's values.
    const bool hasRow = data_->hasRecordset() &&
                        (data_->editMode() != jet::EditMode::None || data_->currentRow() >= 0);
    for (int i = 0; i < bindings_.size(); ++i) {
        QVariant value;
        if (hasRow) {
            try {
                value = data_->value(bindings_[i].field);
            } catch (const jet::JetError&) {
                value = QVariant(); // a field the rows do not have shows nothing
            }
        }
        setControl(bindings_[i], value);
    }
    filling_ = false;
}

void DataBindings::writeChanged() {
    if (!data_)
        return;
    // The list is complete before the first setValue(), so whatever that call sets off cannot
    // alter which values are written. For two entries of one field the later call wins.
    for (const auto& [field, value] : changedValues())
        data_->setValue(field, value);
}

QList<QPair<QString, QVariant>> DataBindings::changedValues() const {
    QList<QPair<QString, QVariant>> out;
    for (const Binding& b : bindings_) {
        QWidget* w = b.control;
        if (!w || b.kind == Kind::Label || b.kind == Kind::Memo)
            continue;
        if (auto* line = qobject_cast<QLineEdit*>(w); line && line->isReadOnly())
            continue;
        const QVariant now = controlValue(b);
        if (now == b.filled)
            continue;
        QVariant value = now;
        if (b.kind == Kind::Line) {
            auto* m = qobject_cast<MaskedEdit*>(w);
            // A masked box is never blank as text: untouched it holds its literals and prompts,
            // such as "__/__/____", so it is compared with the mask's own empty text. "01/02/03__"
            // differs from that and is kept whole.
            const bool empty =
                m && !m->mask().isEmpty()
                    ? now.toString() == MaskedEdit::emptyText(m->mask(), m->promptChar())
                    : now.toString().isEmpty();
            // A box that was filled with "Paris" and then cleared gives Null, not an empty string.
            if (empty)
                value = QVariant();
        } else if (b.kind == Kind::Combo && now.toString().isEmpty()) {
            value = QVariant();
        }
        out.append({b.field, value});
    }
    return out;
}

} // namespace cadrelle::forms
