/*
 * Offers typed characters to a handler through Qt event filters. eventFilter() rejects events
 * outside its scope and passes the rest to handle(), which gets the character from keyCharOf() and
 * calls the handler. An unchanged character goes on as the original event. A changed one stops
 * that event, and unless it was set to 0 a substitute is sent, which the filter recognises through
 * replaying_.
 */
#include "KeyPress.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace cadrelle::forms {

QChar keyCharOf(const QKeyEvent& event) {
    const QString text = event.text();
    if (text.isEmpty())
        return QChar(0);
    const QChar c = text.at(0);
    // Delete carries the text "\x7f" on some platforms: it is not a character here.
    if (c.unicode() == 127)
        return QChar(0);
    // Tab (9) gives 0 here and so skips the handler, while 8, 13 and 27 pass.
    if (c.unicode() < 32 && c.unicode() != 8 && c.unicode() != 13 && c.unicode() != 27)
        return QChar(0);
    return c;
}

KeyPressFilter::KeyPressFilter(QWidget* target, bool wholeWindow, Handler handler)
    : QObject(target), target_(target), wholeWindow_(wholeWindow), handler_(std::move(handler)) {
    // The application sees events before the widgets' own filters: key
    // preview runs first, as the form's KeyPress did.
    if (wholeWindow_)
        qApp->installEventFilter(this);
    else
        target->installEventFilter(this);
}

KeyPressFilter::~KeyPressFilter() {
    if (wholeWindow_ && qApp)
        qApp->removeEventFilter(this);
}

KeyPressFilter* KeyPressFilter::onWidget(QWidget* widget, Handler handler) {
    return new KeyPressFilter(widget, false, std::move(handler));
}

KeyPressFilter* KeyPressFilter::onWindow(QWidget* window, Handler handler) {
    return new KeyPressFilter(window, true, std::move(handler));
}

bool KeyPressFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || event == replaying_ || !target_)
        return false;
    auto* receiver = qobject_cast<QWidget*>(watched);
    if (!receiver)
        return false;
    if (wholeWindow_) {
        // A filter on the application sees the events of all windows, so the receiver's top-level
        // window is compared.
        if (receiver->window() != target_.data())
            return false;
    } else if (receiver != target_.data()) {
        return false;
    }
    return handle(receiver, static_cast<QKeyEvent*>(event));
}

bool KeyPressFilter::handle(QWidget* receiver, QKeyEvent* event) {
    const QChar original = keyCharOf(*event);
    if (original.isNull())
        return false;
    QChar key = original;
    handler_(receiver, key);
    if (key == original)
        return false;
    if (key.isNull())
        return true; // dropped
    // Replaced: the control gets the other character as a typed key.
    const int code = key.isLetter() ? key.toUpper().unicode() : key.unicode();
    // For a replacement "a" the key code is that of "A" (65), as Qt's letter keys use capitals,
    // while the text stays "a".
    QKeyEvent replaced(QEvent::KeyPress, code, event->modifiers() & ~Qt::AltModifier, QString(key),
                       event->isAutoRepeat(), event->count());
    // sendEvent() runs the filters again; without this mark the handler would be called on its own
    // output.
    replaying_ = &replaced;
    // Handling the key may delete the filter along with its widget, so the member is reset only if
    // the filter survived.
    QPointer<KeyPressFilter> self(this);
    QCoreApplication::sendEvent(receiver, &replaced);
    if (self)
        replaying_ = nullptr;
    return true;
}

} // namespace cadrelle::forms
