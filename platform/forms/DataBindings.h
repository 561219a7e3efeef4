#pragma once
// Bound controls: boxes, check boxes, lists and labels that show a field
// of a data control's current row (or of its buffer while a row is added
// or edited) and write it back when the row is written.
//
//     DataBindings bound(&data_Sign);
//     bound.bind(txtNom, "Nom");
//     bound.bind(DN, "Date de Naissance");      // a masked date box
//     bound.bind(SexeChk, "Sexe");
//     data_Sign.refresh();                      // the controls show row 1
//     data_Sign.edit(); ... data_Sign.update(); // changed controls written
//
// Showing: a control is filled whenever the current row changes, the rows
// are read again, or an addition or edit starts or ends (from the buffer
// then). A Null shows as an empty text ("__/__/____" in a masked date
// box), a date as "dd/mm/yyyy" (with " hh:nn:ss" when it has a time), a
// Yes/No as a checked box or "Vrai"/"Faux", other values as a grid shows
// them. Filling a control runs its change handlers, as the runtime did.
//
// Writing: just before update() writes (DataControl::aboutToUpdate), each
// control whose value differs from the one it was last filled with puts
// it into the buffer; the others write nothing, so a column that no one
// changed stays byte for byte as it was, also when two controls show it
// (the one that changed wins) or when a control shows another column than
// its neighbour's. An empty text writes Null; a masked box writes its
// whole text with literals and prompts ("01/02/03__"), Null when nothing
// was typed; a text that does not fit the field makes update() throw
// (jet::JetError, the buffer kept). Labels, and boxes made read-only, only
// show.

#include "platform/forms/DataControl.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace cadrelle::forms {

class DataBindings : public QObject {
    Q_OBJECT
  public:
    explicit DataBindings(DataControl* data, QObject* parent = nullptr);

    DataControl* dataControl() const { return data_; }

    // Binds a control to a field (found without regard to case when the
    // rows are read). A MaskedEdit is bound as a QLineEdit and keeps its
    // mask. Binding a control again moves it to the new field.
    void bind(QLineEdit* box, const QString& field);
    void bind(QCheckBox* box, const QString& field);
    void bind(QComboBox* combo, const QString& field);
    void bind(QPlainTextEdit* memo, const QString& field);
    void bind(QLabel* label, const QString& field);

    // The field a control is bound to; empty when it is not bound.
    QString fieldOf(const QWidget* control) const;
    // Whether the control's value differs from what it was last filled
    // with (what update() would write).
    bool isChanged(const QWidget* control) const;

    // Fills every control again from the current row or buffer.
    void fill();
    // While held, the controls are not filled again (a save that may be
    // undone keeps what the user typed whatever the data control does);
    // releasing fills nothing either: the controls keep their texts, and
    // those changed since the last fill are written by the next update.
    void setHold(bool hold) { hold_ = hold; }
    bool isHeld() const { return hold_; }
    // Puts the changed controls' values into the buffer now (update()
    // does it by itself).
    void writeChanged();
    // The fields and values that writeChanged() would put into the buffer,
    // in binding order (a field listed twice: the later value is the one
    // written). For a caller that writes the row by itself.
    QList<QPair<QString, QVariant>> changedValues() const;

    // The text a value shows as in a bound box or label.
    static QString displayText(const QVariant& value);

  private:
    enum class Kind { Line, Check, Combo, Memo, Label };
    struct Binding {
        QPointer<QWidget> control;
        Kind kind;
        QString field;
        QVariant filled; // the control's value as last filled
    };
    void add(QWidget* control, Kind kind, const QString& field);
    QVariant controlValue(const Binding& b) const;
    void setControl(Binding& b, const QVariant& value);

    QPointer<DataControl> data_;
    QList<Binding> bindings_;
    bool filling_ = false;
    bool hold_ = false;
};

} // namespace cadrelle::forms
