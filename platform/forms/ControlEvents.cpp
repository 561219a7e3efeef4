/*
 * Turns widget events into handler calls: each of the on...() functions makes an EventHook, an
 * event filter that watches one control for one event type. The handler's result decides whether
 * the event stops there; only onKeyDown() lets its handler choose, the other hooks return false.
 * The two ...Later() functions queue their work on a zero timer, so it runs after the current
 * event.
 */
#include "platform/forms/ControlEvents.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace cadrelle::forms {

namespace {

// Created with new and owned by context as its QObject child: deleting context deletes the hook,
// and Qt then drops the filter. The control must not be null.
class EventHook : public QObject {
  public:
    EventHook(QWidget* control, QObject* context, QEvent::Type type,
              std::function<bool(QEvent*)> handler)
        : QObject(context), control_(control), type_(type), handler_(std::move(handler)) {
        control->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == control_ && event->type() == type_)
            return handler_(event);
        return false;
    }

  private:
    QPointer<QWidget> control_;
    QEvent::Type type_;
    std::function<bool(QEvent*)> handler_;
};

} // namespace

void onGotFocus(QWidget* control, QObject* context, std::function<void()> handler) {
    new EventHook(control, context, QEvent::FocusIn, [handler](QEvent*) {
        handler();
        return false;
    });
}

void onLostFocus(QWidget* control, QObject* context, std::function<void()> handler) {
    new EventHook(control, context, QEvent::FocusOut, [handler](QEvent*) {
        handler();
        return false;
    });
}

void onDblClick(QWidget* control, QObject* context, std::function<void()> handler) {
    new EventHook(control, context, QEvent::MouseButtonDblClick, [handler](QEvent*) {
        handler();
        return false;
    });
}

void onClicked(QWidget* control, QObject* context, std::function<void()> handler) {
    new EventHook(control, context, QEvent::MouseButtonRelease, [handler](QEvent* e) {
        if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
            handler();
        return false;
    });
}

void onKeyDown(QWidget* control, QObject* context, std::function<bool(int)> handler) {
    // Auto-repeat sends further key presses, so holding a key down runs the handler repeatedly.
    new EventHook(control, context, QEvent::KeyPress,
                  [handler](QEvent* e) { return handler(static_cast<QKeyEvent*>(e)->key()); });
}

void setFocusLater(QWidget* control) {
    QPointer<QWidget> w(control);
    QTimer::singleShot(0, control, [w] {
        if (w)
            w->setFocus();
    });
}

void selectAllLater(QWidget* control) {
    // Null for a null control or one that is not a QLineEdit; nothing is queued then.
    QPointer<QLineEdit> box(qobject_cast<QLineEdit*>(control));
    if (!box)
        return;
    QTimer::singleShot(0, box, [box] {
        if (box)
            box->selectAll();
    });
}

} // namespace cadrelle::forms
