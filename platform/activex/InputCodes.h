#pragma once
// The codes a control's mouse and key events carry: mouse buttons (1 left,
// 2 right, 4 middle), the Shift argument (1 Shift, 2 Ctrl, 4 Alt), virtual
// key codes (13 Enter, 27 Esc, 32 Space, 37-40 arrows, 48-57 digits, 65-90
// letters, 112-123 F1-F12 ...) and the character code of KeyPress
// (Windows-1252). Plain functions over Qt's values.

#include <Qt>

namespace cadrelle::activex {

namespace vk {
constexpr short kBack = 8;
constexpr short kTab = 9;
constexpr short kReturn = 13;
constexpr short kShift = 16;
constexpr short kControl = 17;
constexpr short kMenu = 18;
constexpr short kEscape = 27;
constexpr short kSpace = 32;
constexpr short kLeft = 37;
constexpr short kUp = 38;
constexpr short kRight = 39;
constexpr short kDown = 40;
constexpr short kDelete = 46;
} // namespace vk

// 1 left, 2 right, 4 middle, 0 for any other button.
short mouseButtonCode(Qt::MouseButton button);
// The sum of the codes of the buttons held (a Move event's Button).
short mouseButtonsCode(Qt::MouseButtons buttons);
// 1 Shift + 2 Ctrl + 4 Alt.
short shiftCode(Qt::KeyboardModifiers modifiers);
// The virtual key code of a Qt key; 0 for keys that have none.
short virtualKeyCode(int qtKey);
// The Windows-1252 code of the first character of a typed text; 0 when
// there is none or it has no Windows-1252 byte.
short keyAsciiOf(const QString& typedText);

} // namespace cadrelle::activex
