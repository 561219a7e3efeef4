// Frame3D: the events, from the surface and from the three caption labels.
// Arguments go to the host by reference: what a handler changes comes back
// to the notice that raised the event.
#include "controls/Frame3D/CaptionLabel.h"
#include "controls/Frame3D/Frame3D.h"
#include "platform/activex/InputCodes.h"

#include <QMouseEvent>

namespace cadrelle::frame3d {

// Sends the four arguments to the host and copies its answers back through the references. If the
// returned list does not hold exactly four values, nothing is copied and the caller keeps what it
// passed in.
void Frame3D::raiseMouse(const QString& name, short& button, short& shift, float& x, float& y) {
    const QVariantList back = raiseEvent(
        name, {QVariant::fromValue(button), QVariant::fromValue(shift), QVariant(x), QVariant(y)});
    if (back.size() == 4) {
        button = static_cast<short>(back[0].toInt());
        shift = static_cast<short>(back[1].toInt());
        x = back[2].toFloat();
        y = back[3].toFloat();
    }
}

void Frame3D::onMouseDown(short& button, short& shift, float& x, float& y) {
    raiseMouse(QStringLiteral("MouseDown"), button, shift, x, y);
}

void Frame3D::onMouseMove(short& button, short& shift, float& x, float& y) {
    raiseMouse(QStringLiteral("MouseMove"), button, shift, x, y);
}

void Frame3D::onMouseUp(short& button, short& shift, float& x, float& y) {
    raiseMouse(QStringLiteral("MouseUp"), button, shift, x, y);
}

void Frame3D::onClick() {
    raiseEvent(QStringLiteral("Click"));
}

void Frame3D::onDblClick() {
    raiseEvent(QStringLiteral("DblClick"));
}

// The key itself is dropped. Going through onClick() gives the host the same argument-free Click
// that the mouse raises.
void Frame3D::onAccessKeyPress(short) {
    onClick();
}

void Frame3D::onKeyDown(short& keyCode, short& shift) {
    const QVariantList back = raiseEvent(
        QStringLiteral("KeyDown"), {QVariant::fromValue(keyCode), QVariant::fromValue(shift)});
    if (back.size() == 2) {
        keyCode = static_cast<short>(back[0].toInt());
        shift = static_cast<short>(back[1].toInt());
    }
}

void Frame3D::onKeyPress(short& keyAscii) {
    const QVariantList back =
        raiseEvent(QStringLiteral("KeyPress"), {QVariant::fromValue(keyAscii)});
    if (back.size() == 1)
        keyAscii = static_cast<short>(back[0].toInt());
}

void Frame3D::onKeyUp(short& keyCode, short& shift) {
    const QVariantList back = raiseEvent(
        QStringLiteral("KeyUp"), {QVariant::fromValue(keyCode), QVariant::fromValue(shift)});
    if (back.size() == 2) {
        keyCode = static_cast<short>(back[0].toInt());
        shift = static_cast<short>(back[1].toInt());
    }
}

// Turns mouse events on the three labels into the frame's own events. Anything else goes to the
// base class. Returning true ends the event here, so the label does not handle it as well.
bool Frame3D::eventFilter(QObject* watched, QEvent* event) {
    auto* label = qobject_cast<CaptionLabel*>(watched);
    if (!label || (label != lblCaption_ && label != lblCaptionShadow_ && label != lblCaptionBlank_))
        return activex::UserControl::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::MouseButtonDblClick:
        // A disabled frame (and so its labels) raises nothing.
        if (!label->isEnabled())
            return true;
        break;
    default:
        return activex::UserControl::eventFilter(watched, event);
    }
    // The label's own coordinates, as the label reports them.
    auto* mouse = static_cast<QMouseEvent*>(event);
    short shift = activex::shiftCode(mouse->modifiers());
    float x = static_cast<float>(mouse->position().x());
    float y = static_cast<float>(mouse->position().y());
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        short button = activex::mouseButtonCode(mouse->button());
        // Remembered so that the release can tell whether it ends a click begun on the same label.
        // The double-click flag is reset here too, in case the release that normally clears it
        // never came.
        pressedLabel_ = label;
        labelDoubleClick_ = false;
        raiseMouse(QStringLiteral("MouseDown"), button, shift, x, y);
        break;
    }
    case QEvent::MouseButtonDblClick:
        // The second press of a double click is the DblClick itself.
        pressedLabel_ = label;
        // Stays set until the release, which then raises MouseUp without a further Click. A full
        // double click therefore gives MouseDown, MouseUp, Click, DblClick, MouseUp.
        labelDoubleClick_ = true;
        onDblClick();
        break;
    case QEvent::MouseMove: {
        // A move reports the whole set of buttons held down, while press and release report the
        // one button that changed.
        short buttons = activex::mouseButtonsCode(mouse->buttons());
        raiseMouse(QStringLiteral("MouseMove"), buttons, shift, x, y);
        break;
    }
    // Only a release gets here, because the first switch let through just four event types.
    default: {
        short button = activex::mouseButtonCode(mouse->button());
        raiseMouse(QStringLiteral("MouseUp"), button, shift, x, y);
        // Tested against the event's own position, not x and y, which the host may have changed in
        // its MouseUp handler. A release outside the label's rectangle gives MouseUp but no Click.
        const bool click = pressedLabel_ == label && !labelDoubleClick_ &&
                           label->rect().contains(mouse->position().toPoint());
        // Cleared before Click is raised, so a handler that lets further mouse events in starts
        // from a clean state.
        pressedLabel_ = nullptr;
        labelDoubleClick_ = false;
        if (click)
            onClick();
        break;
    }
    }
    return true;
}

} // namespace cadrelle::frame3d
