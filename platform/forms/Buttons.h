#pragma once
// Buttons of a form, whatever their kind: a Qt button (QAbstractButton) or
// a control of the control libraries (activex::UserControl, such as the
// push button "Knobfest.Knobwell" that the program's forms place).
//
// - Default button: Enter anywhere in its window presses it (a multi-line
//   box does not keep Enter). One per window: making a button the default
//   takes the role from the window's other buttons.
// - Cancel button: Escape anywhere in its window presses it; a FormWindow
//   also presses it for QDialog::reject().
// - onClick() connects the handler of the button's Click (a Qt button's
//   clicked, a control's "Click" event); click() presses the button from
//   code, running that handler, unless the button is disabled.
// - caption()/setCaption() read and write the text on the button.

#include <QMetaObject>
#include <QString>

#include <functional>

class QObject;
class QWidget;

namespace cadrelle::forms {

void setDefaultButton(QWidget* button, bool on = true);
bool isDefaultButton(const QWidget* button);
void setCancelButton(QWidget* button, bool on = true);
bool isCancelButton(const QWidget* button);

// Connects handler to the button's Click; the connection ends with context.
QMetaObject::Connection onClick(QWidget* button, QObject* context, std::function<void()> handler);
void click(QWidget* button);

QString caption(const QWidget* button);
void setCaption(QWidget* button, const QString& text);

// Enables or disables a control whatever its kind: a control of the
// control libraries through its Enabled property (so that it draws its
// disabled look), any other widget directly. A null control is ignored.
void setEnabled(QWidget* control, bool on);

} // namespace cadrelle::forms
