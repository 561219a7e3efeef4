/*
 * Application-wide key filter that lets a window's default control, cancel control and access
 * letters answer keys whichever of its widgets has the focus. forWindow finds or creates the
 * router, and the constructor hooks it on the application. From then on eventFilter screens key
 * presses, picks at most one control through the lookup methods and calls its accessKeyPress. The
 * press is consumed only when a control was found.
 */
#include "platform/activex/KeyRouter.h"

#include "platform/activex/UserControl.h"

#include <QApplication>
#include <QKeyEvent>

namespace cadrelle::activex {

namespace {
const char* const kRouterName = "cadrelle_activex_keyrouter";

bool reachable(const UserControl* c) {
    return c->isVisible() && c->isEnabled();
}
} // namespace

// The window becomes the QObject parent and deletes the router with itself. The filter sits on
// qApp because one on the window would miss keys that a focused child accepts.
KeyRouter::KeyRouter(QWidget* window) : QObject(window), window_(window) {
    setObjectName(QLatin1String(kRouterName));
    qApp->installEventFilter(this);
}

KeyRouter* KeyRouter::forWindow(QWidget* window) {
    if (!window)
        return nullptr;
    // The search stops at direct children, so a router that belongs to a nested window is not
    // mistaken for this one.
    if (auto* existing =
            window->findChild<KeyRouter*>(QLatin1String(kRouterName), Qt::FindDirectChildrenOnly))
        return existing;
    return new KeyRouter(window);
}

UserControl* KeyRouter::defaultControl() const {
    if (!window_)
        return nullptr;
    for (UserControl* c : window_->findChildren<UserControl*>()) {
        if (c->isDefault() && reachable(c))
            return c;
    }
    return nullptr;
}

UserControl* KeyRouter::cancelControl() const {
    if (!window_)
        return nullptr;
    for (UserControl* c : window_->findChildren<UserControl*>()) {
        if (c->isCancel() && reachable(c))
            return c;
    }
    return nullptr;
}

UserControl* KeyRouter::controlForAccessKey(QChar letter) const {
    if (!window_ || letter.isNull())
        return nullptr;
    const QChar lower = letter.toLower();
    for (UserControl* c : window_->findChildren<UserControl*>()) {
        if (c->accessKeys().contains(lower) && reachable(c))
            return c;
    }
    return nullptr;
}

bool KeyRouter::eventFilter(QObject* watched, QEvent* event) {
    // window_ clears itself when the window is destroyed. The widget test must come before the
    // cast below, since an application filter also receives key presses addressed to QWindow
    // objects.
    if (event->type() != QEvent::KeyPress || !window_ || !watched->isWidgetType())
        return false;
    auto* target = static_cast<QWidget*>(watched);
    if (target->window() != window_)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Masking drops the keypad flag, so Enter on the numeric keypad still counts as unmodified.
    const Qt::KeyboardModifiers mods =
        key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    UserControl* control = nullptr;
    short code = 0;
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
        control = defaultControl();
        code = 13;
    } else if (key->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
        control = cancelControl();
        code = 27;
    } else if (mods == Qt::AltModifier && key->key() >= Qt::Key_0 && key->key() <= Qt::Key_Z) {
        // When the event carries no text, the key code serves as the character, as Qt numbers
        // these keys by their Latin-1 codes. Alt+S then gives 'S', is looked up as 's', and the
        // control receives 115.
        QChar letter = key->text().isEmpty() ? QChar(key->key()) : key->text().at(0);
        control = controlForAccessKey(letter);
        code = static_cast<short>(letter.toLower().unicode());
    }
    if (!control)
        return false;
    control->accessKeyPress(code);
    return true;
}

} // namespace cadrelle::activex
