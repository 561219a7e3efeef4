#pragma once
// Routes the keys that belong to a window rather than to the focused
// control: Alt with a control's access letter, Enter to the control whose
// extender Default is True, Esc to the control whose Cancel is True. One
// router serves one top-level window; UserControl installs it the first
// time one of its controls is shown (KeyRouter::forWindow).
//
// Only visible, enabled controls are reached. Enter goes to the default
// control wherever the focus is in the window, as the forms have always
// behaved (a multi-line box of a form with a default button does not take
// Enter). A key that reaches a control is consumed; any other goes on.

#include <QObject>
#include <QPointer>

class QWidget;

namespace cadrelle::activex {

class UserControl;

class KeyRouter : public QObject {
    Q_OBJECT
  public:
    // The router of window, made when missing.
    static KeyRouter* forWindow(QWidget* window);

    // The visible, enabled control of the window with that role; null when
    // there is none.
    UserControl* defaultControl() const;
    UserControl* cancelControl() const;
    // The first visible, enabled control (in creation order) whose access
    // keys hold the lower-case letter.
    UserControl* controlForAccessKey(QChar letter) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    explicit KeyRouter(QWidget* window);
    QPointer<QWidget> window_;
};

} // namespace cadrelle::activex
