#pragma once
// The events of the forms runtime that Qt widgets do not raise as signals:
// GotFocus, LostFocus, DblClick and KeyDown (with the key's code, before
// the control sees the key).
//
//     forms::onLostFocus(DN, this, [this] { DN_LostFocus(); });
//     forms::onKeyDown(txtCP, this, [this](int key) {
//         if (key == Qt::Key_Insert) LookupPostalCode(10);
//         return false;             // true: the control does not get it
//     });
//
// The handlers end with `context`. A handler may move the focus: a focus
// change asked from inside a focus handler is carried out once the event
// that raised it is over, so a LostFocus that gives the focus back to its
// own box works as the runtime did.

#include <QObject>

#include <functional>

class QWidget;

namespace cadrelle::forms {

void onGotFocus(QWidget* control, QObject* context, std::function<void()> handler);
void onLostFocus(QWidget* control, QObject* context, std::function<void()> handler);
void onDblClick(QWidget* control, QObject* context, std::function<void()> handler);
// A click of the left mouse button on a control that has no Click of its
// own (a label, a panel).
void onClicked(QWidget* control, QObject* context, std::function<void()> handler);
// handler(key code, Qt::Key) returns true to keep the key from the control.
void onKeyDown(QWidget* control, QObject* context, std::function<bool(int key)> handler);

// Gives the focus to control once the current event is handled.
void setFocusLater(QWidget* control);
// Selects the whole text of a box (line box, masked box) once the focus
// event is over (a click would otherwise place the cursor instead).
void selectAllLater(QWidget* control);

} // namespace cadrelle::forms
