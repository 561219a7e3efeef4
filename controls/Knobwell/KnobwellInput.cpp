// Knobwell's focus, access-key, ambient, mouse and keyboard handling: the
// button's state machine over the container's notices.
#include "controls/Knobwell/Knobwell.h"

#include "platform/activex/InputCodes.h"

namespace cadrelle::controls {

// --- focus, access keys, ambient ---

void Knobwell::onGotFocus() {
    m_bHasFocus = true;
    DrawButton(m_bytState, true);
}

void Knobwell::onLostFocus() {
    m_bHasFocus = false;
    DrawButton(m_bytState, true);
}

void Knobwell::onAccessKeyPress(short) {
    // The button is set to 1 first because clickProcedure ignores any other value. Without it, an
    // access key used after a right-button press would do nothing.
    m_bytMouseButton = 1;
    clickProcedure();
}

void Knobwell::onAmbientChanged(const QString&) {
    // The palette is recomputed before the draw that reads it, and the draw is forced because
    // neither state nor caption has changed.
    SetColors();
    DrawButton(m_bytState, true);
}

// --- mouse ---

void Knobwell::onMouseDown(short& button, short& shift, float& x, float& y) {
    emit MouseDown(button, shift, x, y);
    const QVariantList a = raiseEvent(QStringLiteral("MouseDown"), {button, shift, x, y});
    // The first element of the returned list replaces button, so the code below and the caller,
    // through the reference, see what the event left there. Shift, x and y are not read back.
    button = static_cast<short>(a[0].toInt());
    m_bytMouseButton = static_cast<unsigned char>(button);
    if (button != 2)
        DrawButton(2, false);
}

void Knobwell::onMouseMove(short& button, short& shift, float& x, float& y) {
    emit MouseMove(button, shift, x, y);
    const QVariantList a = raiseEvent(QStringLiteral("MouseMove"), {button, shift, x, y});
    button = static_cast<short>(a[0].toInt());
    if (button != 0 && button != 1)
        return;
    // Dragging outside shows the normal state. The draw is unforced, so further moves outside do
    // not repaint.
    if (!IsMouseOver()) {
        DrawButton(0, false);
    } else if (button == 0 && !m_bMouseOver) {
        OverTimer.start();
        m_bMouseOver = true;
        DrawButton(0, true);
        emit MouseOver();
        raiseEvent(QStringLiteral("MouseOver"));
    } else if (button == 1) {
        // The hover flag is true only during this draw, which lets the pressed look use its hover
        // colours.
        m_bMouseOver = true;
        DrawButton(2, false);
        m_bMouseOver = false;
    }
}

void Knobwell::overTimerTick() {
    // Leaving is found by polling. The flag is cleared before the forced draw so that the hover
    // look disappears even though the state is already 0.
    if (IsMouseOver())
        return;
    OverTimer.stop();
    m_bMouseOver = false;
    DrawButton(0, true);
    emit MouseOut();
    raiseEvent(QStringLiteral("MouseOut"));
}

void Knobwell::onMouseUp(short& button, short& shift, float& x, float& y) {
    emit MouseUp(button, shift, x, y);
    const QVariantList a = raiseEvent(QStringLiteral("MouseUp"), {button, shift, x, y});
    button = static_cast<short>(a[0].toInt());
    if (button != 2)
        DrawButton(0, false);
}

void Knobwell::onClick() {
    clickProcedure();
}

void Knobwell::clickProcedure() {
    if (m_bytMouseButton != 1 || !enabled_)
        return;
    // Toggling comes before the draw, which turns state 0 into 2 for a set check box, and before
    // Click, so handlers read the new value.
    if (checkBoxBehaviour_)
        value_ = !value_;
    DrawButton(0, true);
    refreshSurface();
    emit Click();
    raiseEvent(QStringLiteral("Click"));
}

void Knobwell::onDblClick() {
    if (m_bytMouseButton != 1)
        return;
    short button = 1;
    short shift = 0;
    float x = 0;
    float y = 0;
    // The surface already holds the mouse for the second press (Qt's
    // implicit grab), so the release comes back here.
    onMouseDown(button, shift, x, y);
}

// --- keyboard ---

void Knobwell::onKeyDown(short& keyCode, short& shift) {
    emit KeyDown(keyCode, shift);
    const QVariantList a = raiseEvent(QStringLiteral("KeyDown"), {keyCode, shift});
    keyCode = static_cast<short>(a[0].toInt());
    // The key is stored as the event left it, and onKeyUp compares against it.
    m_bytKeyDown = static_cast<unsigned char>(keyCode);
    switch (keyCode) {
    case activex::vk::kSpace:
        DrawButton(2, false);
        break;
    case activex::vk::kLeft:
    case activex::vk::kUp:
        sendTab(true);
        break;
    case activex::vk::kRight:
    case activex::vk::kDown:
        sendTab(false);
        break;
    default:
        break;
    }
}

void Knobwell::onKeyPress(short& keyAscii) {
    emit KeyPress(keyAscii);
    const QVariantList a = raiseEvent(QStringLiteral("KeyPress"), {keyAscii});
    keyAscii = static_cast<short>(a[0].toInt());
}

void Knobwell::onKeyUp(short& keyCode, short& shift) {
    emit KeyUp(keyCode, shift);
    const QVariantList a = raiseEvent(QStringLiteral("KeyUp"), {keyCode, shift});
    keyCode = static_cast<short>(a[0].toInt());
    // Both keys must be Space. Space down, Right down, Space up therefore gives no click.
    if (m_bytKeyDown == activex::vk::kSpace && keyCode == activex::vk::kSpace) {
        if (checkBoxBehaviour_)
            value_ = !value_;
        DrawButton(0, false);
        refreshSurface();
        emit Click();
        raiseEvent(QStringLiteral("Click"));
    }
}

} // namespace cadrelle::controls
