/*
 * Gives Qt buttons and activex::UserControl controls one set of calls: each call finds the kind
 * with qobject_cast and uses that kind's own means. The default role is kept on the buttons
 * themselves, while the cancel role is also recorded on the enclosing FormWindow, so a change to
 * it has to reach both places.
 */
#include "Buttons.h"

#include "Form.h"

#include "platform/activex/UserControl.h"

#include <QAbstractButton>
#include <QPushButton>

namespace cadrelle::forms {

namespace {

// Null for a null widget and also when the top-level window is not a FormWindow, so callers must
// test the result.
FormWindow* formWindowOf(QWidget* w) {
    return w ? qobject_cast<FormWindow*>(w->window()) : nullptr;
}

} // namespace

void setDefaultButton(QWidget* button, bool on) {
    if (!button)
        return;
    // The role is taken from the others only when switching on; switching a button off changes no
    // other button.
    if (on) {
        // One default per window, whatever the kinds of its buttons.
        for (auto* other : button->window()->findChildren<QPushButton*>())
            if (other != button)
                other->setDefault(false);
        for (auto* other : button->window()->findChildren<activex::UserControl*>())
            if (other != button && other->isDefault())
                other->setDefault(false);
    }
    if (auto* push = qobject_cast<QPushButton*>(button)) {
        // An auto-default push button becomes the default when it gets the focus, so this flag
        // follows the role; left set, a button switched off here could take the role back.
        push->setAutoDefault(on);
        push->setDefault(on);
    } else if (auto* control = qobject_cast<activex::UserControl*>(button)) {
        control->setDefault(on);
    }
}

bool isDefaultButton(const QWidget* button) {
    if (auto* push = qobject_cast<const QPushButton*>(button))
        return push->isDefault();
    if (auto* control = qobject_cast<const activex::UserControl*>(button))
        return control->isDefault();
    return false;
}

void setCancelButton(QWidget* button, bool on) {
    if (!button)
        return;
    if (auto* control = qobject_cast<activex::UserControl*>(button))
        control->setCancel(on); // the window's key router presses it on Escape
    if (FormWindow* window = formWindowOf(button)) {
        // Switching off clears the window's cancel widget only if it is this button, so a call for
        // one button cannot drop the role another one holds.
        if (on)
            window->setCancelWidget(button);
        else if (window->cancelWidget() == button)
            window->setCancelWidget(nullptr);
    }
}

bool isCancelButton(const QWidget* button) {
    if (auto* control = qobject_cast<const activex::UserControl*>(button))
        return control->isCancel();
    FormWindow* window = formWindowOf(const_cast<QWidget*>(button));
    return window && window->cancelWidget() == button;
}

QMetaObject::Connection onClick(QWidget* button, QObject* context, std::function<void()> handler) {
    if (auto* b = qobject_cast<QAbstractButton*>(button))
        return QObject::connect(b, &QAbstractButton::clicked, context,
                                [handler = std::move(handler)](bool) { handler(); });
    if (auto* control = qobject_cast<activex::UserControl*>(button))
        return QObject::connect(control, &activex::UserControl::eventRaised, context,
                                [handler = std::move(handler)](const QString& name, QVariantList&) {
                                    // A control reports its events through one signal, so they are
                                    // told apart by name and the others are ignored.
                                    if (name == QLatin1String("Click"))
                                        handler();
                                });
    return {};
}

void click(QWidget* button) {
    if (!button || !button->isEnabled())
        return;
    if (auto* b = qobject_cast<QAbstractButton*>(button))
        b->click();
    else if (auto* control = qobject_cast<activex::UserControl*>(button))
        control->accessKeyPress(13); // the control's own click procedure
}

QString caption(const QWidget* button) {
    if (auto* b = qobject_cast<const QAbstractButton*>(button))
        return b->text();
    if (auto* control = qobject_cast<const activex::UserControl*>(button))
        return control->property("Caption").toString();
    return {};
}

void setCaption(QWidget* button, const QString& text) {
    if (auto* b = qobject_cast<QAbstractButton*>(button))
        b->setText(text);
    else if (button)
        button->setProperty("Caption", text);
}

void setEnabled(QWidget* control, bool on) {
    if (!control)
        return;
    // The property is set only when the control declares it: setProperty() with an undeclared name
    // would merely store a dynamic property and leave the control enabled.
    if (qobject_cast<activex::UserControl*>(control) &&
        control->metaObject()->indexOfProperty("Enabled") >= 0)
        control->setProperty("Enabled", on);
    else
        control->setEnabled(on);
}

} // namespace cadrelle::forms
