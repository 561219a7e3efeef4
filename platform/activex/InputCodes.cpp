/*
 * Translates Qt's mouse, modifier and key values into the numeric codes that control events carry.
 * The functions share no state and can be called in any order. Buttons and modifiers map to single
 * bits, so a set of them is built with bitwise or. Key codes come from three contiguous ranges
 * first and from a switch for the rest, and whatever has no mapping gives 0.
 */
#include "platform/activex/InputCodes.h"

#include "platform/text/Cp1252.h"

#include <QString>

namespace cadrelle::activex {

short mouseButtonCode(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return 1;
    case Qt::RightButton:
        return 2;
    case Qt::MiddleButton:
        return 4;
    default:
        return 0;
    }
}

short mouseButtonsCode(Qt::MouseButtons buttons) {
    short code = 0;
    // Left and middle held together give 1 | 4 = 5.
    if (buttons & Qt::LeftButton)
        code |= 1;
    if (buttons & Qt::RightButton)
        code |= 2;
    if (buttons & Qt::MiddleButton)
        code |= 4;
    return code;
}

short shiftCode(Qt::KeyboardModifiers modifiers) {
    short code = 0;
    if (modifiers & Qt::ShiftModifier)
        code |= 1;
    if (modifiers & Qt::ControlModifier)
        code |= 2;
    if (modifiers & Qt::AltModifier)
        code |= 4;
    return code;
}

short virtualKeyCode(int qtKey) {
    // The three range tests rely on Qt numbering letters, digits and function keys without gaps,
    // so the offset from the first key carries over: Key_C is 2 past Key_A and gives 67, Key_F5 is
    // 4 past Key_F1 and gives 116.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return static_cast<short>(65 + (qtKey - Qt::Key_A));
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return static_cast<short>(48 + (qtKey - Qt::Key_0));
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return static_cast<short>(112 + (qtKey - Qt::Key_F1));
    switch (qtKey) {
    case Qt::Key_Backspace:
        return vk::kBack;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own. It shares code 9 with Tab, so a receiver can tell
    // them apart only by the Shift bit of shiftCode.
    case Qt::Key_Backtab:
        return vk::kTab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return vk::kReturn;
    case Qt::Key_Shift:
        return vk::kShift;
    case Qt::Key_Control:
        return vk::kControl;
    case Qt::Key_Alt:
        return vk::kMenu;
    case Qt::Key_Pause:
        return 19;
    case Qt::Key_CapsLock:
        return 20;
    case Qt::Key_Escape:
        return vk::kEscape;
    case Qt::Key_Space:
        return vk::kSpace;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return vk::kLeft;
    case Qt::Key_Up:
        return vk::kUp;
    case Qt::Key_Right:
        return vk::kRight;
    case Qt::Key_Down:
        return vk::kDown;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return vk::kDelete;
    default:
        return 0;
    }
}

short keyAsciiOf(const QString& typedText) {
    if (typedText.isEmpty())
        return 0;
    // Only the first UTF-16 unit is looked at. A negative result means the character has no byte,
    // and must not leak out as a code.
    const int byte = text::cp1252Byte(typedText.at(0));
    return byte < 0 ? short(0) : static_cast<short>(byte);
}

} // namespace cadrelle::activex
