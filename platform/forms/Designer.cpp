/*
 * Builds the controls of a form from positions in twips, and gives form code one way to read and
 * set the text and colours of different widget types. Each add function creates a child of the
 * given parent, which owns it under Qt's rules, sets what is particular to its type and hands it
 * to place() for name and geometry. The text and colour functions find the type at run time with
 * qobject_cast, so callers can pass a plain QWidget. No state is kept between calls.
 */
#include "Designer.h"

#include "MaskedEdit.h"

#include "platform/activex/ControlRegistry.h"
#include "platform/activex/UserControl.h"
#include "platform/text/Twips.h"
#include "platform/text/VbColor.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

#include <stdexcept>

namespace cadrelle::forms {

QRect toPixels(const TwipsRect& at) {
    // Width and height are converted directly and not from the right and bottom edges, so controls
    // of equal twips size get equal pixel size wherever they stand.
    return QRect(text::twipsToPixels(at.left), text::twipsToPixels(at.top),
                 text::twipsToPixels(at.width), text::twipsToPixels(at.height));
}

QWidget* place(QWidget* widget, const QString& name, const TwipsRect& at) {
    // The object name is what findChild() looks for. The geometry is relative to the parent, and a
    // child added to a parent that is already visible stays hidden until it is shown.
    widget->setObjectName(name);
    widget->setGeometry(toPixels(at));
    return widget;
}

QLabel* addLabel(QWidget* parent, const QString& name, const QString& caption, const TwipsRect& at,
                 Qt::Alignment alignment) {
    auto* label = new QLabel(parent);
    // Set before the text, so that a caption containing something like <b> is shown literally; by
    // default QLabel would detect it as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setText(caption);
    label->setAlignment(alignment);
    place(label, name, at);
    return label;
}

QLineEdit* addTextBox(QWidget* parent, const QString& name, const TwipsRect& at) {
    auto* box = new QLineEdit(parent);
    place(box, name, at);
    return box;
}

QPlainTextEdit* addMultiLineBox(QWidget* parent, const QString& name, const TwipsRect& at) {
    auto* box = new QPlainTextEdit(parent);
    // By default a QPlainTextEdit inserts a tab character; here Tab goes on to the next control,
    // as in the single-line boxes.
    box->setTabChangesFocus(true);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    place(box, name, at);
    return box;
}

MaskedEdit* addMaskedEdit(QWidget* parent, const QString& name, const QString& mask,
                          const TwipsRect& at) {
    auto* box = new MaskedEdit(parent);
    box->setMask(mask);
    place(box, name, at);
    return box;
}

QCheckBox* addCheckBox(QWidget* parent, const QString& name, const QString& caption,
                       const TwipsRect& at) {
    auto* box = new QCheckBox(caption, parent);
    place(box, name, at);
    return box;
}

QRadioButton* addOption(QWidget* parent, const QString& name, const QString& caption,
                        const TwipsRect& at) {
    auto* option = new QRadioButton(caption, parent);
    place(option, name, at);
    return option;
}

QComboBox* addComboBox(QWidget* parent, const QString& name, ComboStyle style,
                       const TwipsRect& at) {
    QComboBox* combo = newComboBox(parent, style);
    place(combo, name, at);
    return combo;
}

QGroupBox* addFrame(QWidget* parent, const QString& name, const QString& caption,
                    const TwipsRect& at) {
    auto* frame = new QGroupBox(caption, parent);
    place(frame, name, at);
    return frame;
}

activex::UserControl* addKnobwell(QWidget* parent, const QString& name, const QString& caption,
                                  const TwipsRect& at, const activex::PropertyBag& extra) {
    activex::PropertyBag bag;
    bag.writeLong(QStringLiteral("BTYPE"), 14);
    bag.writeString(QStringLiteral("TX"), caption);
    bag.writeBool(QStringLiteral("FOCUSR"), true);
    // The caller's properties are written after the three above, so for a key present in both, the
    // caller's value is the later write.
    for (const QString& key : extra.keys())
        bag.write(key, extra.value(key));
    QString error;
    activex::UserControl* button = activex::ControlRegistry::instance().create(
        QStringLiteral("Knobfest.Knobwell"), parent, bag, &error);
    // A failed creation becomes an exception that carries the control's name and the registry's
    // error text, so callers need not test the result for null.
    if (!button)
        throw std::runtime_error(("le bouton " + name + " : " + error).toStdString());
    place(button, name, at);
    // Lets the button take the focus by Tab as well as by a click.
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

QFont formFont(const QString& family, double points, bool bold, bool italic, bool underline) {
    QFont f(family);
    // The floating-point setter keeps sizes such as 8.25 points, which the integer one would cut
    // to 8.
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    return f;
}

QString textOf(const QWidget* control) {
    // The order of the tests matters: MaskedEdit is asked before QLineEdit so that a masked box
    // answers with maskedText(). A null control fails each cast and ends in the empty string.
    if (auto* masked = qobject_cast<const MaskedEdit*>(control))
        return masked->maskedText();
    if (auto* line = qobject_cast<const QLineEdit*>(control))
        return line->text();
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(control))
        return plain->toPlainText();
    if (auto* combo = qobject_cast<const QComboBox*>(control))
        return comboText(combo);
    if (auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    // One test covers check boxes and option buttons, which both derive from QAbstractButton.
    if (auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    // Other widgets, such as the registry's controls, are read through their "Caption" property;
    // one without it gives "".
    if (control)
        return control->property("Caption").toString();
    return {};
}

void setTextOf(QWidget* control, const QString& value) {
    // Keeps the same order of types as textOf(), so that a text set here is read back by the same
    // branch. In the last branch setProperty() adds a dynamic property if the class declares none.
    // A null control is ignored.
    if (auto* masked = qobject_cast<MaskedEdit*>(control))
        masked->setMaskedText(value);
    else if (auto* line = qobject_cast<QLineEdit*>(control))
        line->setText(value);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(control))
        plain->setPlainText(value);
    else if (auto* combo = qobject_cast<QComboBox*>(control))
        setComboText(combo, value);
    else if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(value);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(value);
    else if (control)
        control->setProperty("Caption", value);
}

void setForeColor(QWidget* control, std::uint32_t vbColor) {
    QPalette p = control->palette();
    const QColor c = text::toQColor(vbColor);
    // Edit boxes draw their text with Text, labels with WindowText and push buttons with
    // ButtonText, so setting all three serves each type. setColor() without a group also covers
    // the disabled state, which then loses its grey. Unlike textOf(), the colour functions need a
    // non-null control.
    p.setColor(QPalette::Text, c);
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::ButtonText, c);
    control->setPalette(p);
}

std::uint32_t foreColor(const QWidget* control) {
    // Reads the role the widget draws with: Text for boxes and combos, WindowText for the rest.
    // After setForeColor() both hold the same colour; before it they may differ by style.
    const bool editable = qobject_cast<const QLineEdit*>(control) ||
                          qobject_cast<const QPlainTextEdit*>(control) ||
                          qobject_cast<const QComboBox*>(control);
    return text::fromQColor(
        control->palette().color(editable ? QPalette::Text : QPalette::WindowText));
}

void setBackColor(QWidget* control, std::uint32_t vbColor) {
    QPalette p = control->palette();
    const QColor c = text::toQColor(vbColor);
    // Base is the background of edit boxes, Window that of labels and plain widgets, Button that
    // of buttons.
    p.setColor(QPalette::Base, c);
    p.setColor(QPalette::Window, c);
    p.setColor(QPalette::Button, c);
    control->setPalette(p);
    // A label paints no background of its own, so without the fill the new Window colour would not
    // show. The fill stays on afterwards.
    if (qobject_cast<QLabel*>(control))
        control->setAutoFillBackground(true);
}

std::uint32_t backColor(const QWidget* control) {
    // The same split as in foreColor(), with Base for boxes and combos and Window for everything
    // else.
    const bool editable = qobject_cast<const QLineEdit*>(control) ||
                          qobject_cast<const QPlainTextEdit*>(control) ||
                          qobject_cast<const QComboBox*>(control);
    return text::fromQColor(control->palette().color(editable ? QPalette::Base : QPalette::Window));
}

} // namespace cadrelle::forms
