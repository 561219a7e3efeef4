#pragma once
// KeyPress handlers: a handler sees each character typed into a control
// before the control does, and may let it through, replace it or drop it,
// as the KeyPress events of the forms runtime did (KeyAscii by reference).
//
// A character is any key press that carries text: letters, digits,
// punctuation, and the control keys Backspace (8), Enter (13) and Escape
// (27). Keys without text (arrows, function keys, Delete) are not shown to
// the handlers. Pasting is not typing: pasted text never reaches them.
//
// Two scopes:
// - onWidget(): the characters typed into one control;
// - onWindow(): key preview, the characters typed into any control of a
//   window; it runs before the controls' own handlers, and what it leaves
//   is what they see.
// A replaced character reaches the control as if that key had been typed;
// a dropped one (set to 0) reaches nothing. The filter belongs to the
// widget or window it watches and goes with it.

#include <QObject>
#include <QPointer>

#include <functional>

class QKeyEvent;
class QWidget;

namespace cadrelle::forms {

class KeyPressFilter : public QObject {
    Q_OBJECT
  public:
    using Handler = std::function<void(QWidget* receiver, QChar& key)>;

    static KeyPressFilter* onWidget(QWidget* widget, Handler handler);
    static KeyPressFilter* onWindow(QWidget* window, Handler handler);

    ~KeyPressFilter() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    KeyPressFilter(QWidget* target, bool wholeWindow, Handler handler);
    bool handle(QWidget* receiver, QKeyEvent* event);

    QPointer<QWidget> target_;
    bool wholeWindow_;
    Handler handler_;
    QKeyEvent* replaying_ = nullptr;
};

// The character of a key press as the handlers see it (0 for none).
QChar keyCharOf(const QKeyEvent& event);

} // namespace cadrelle::forms
