#pragma once
// Waits for a widget's next paint. A synchronous repaint of a window not yet
// exposed paints nothing, and one pass of the event loop may come before
// the window system exposes it: a measure that ends at a first paint waits
// for the paint itself.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace cadrelle::bench {

class PaintWatch : public QObject {
  public:
    explicit PaintWatch(QWidget* widget) : widget_(widget) { widget->installEventFilter(this); }
    ~PaintWatch() override {
        if (widget_)
            widget_->removeEventFilter(this);
    }

    // Runs the event loop until the widget has been painted since the
    // watch began (its children paint in the same pass); false after two
    // minutes without.
    bool waitForPaint() {
        QDeadlineTimer deadline(120000);
        while (!painted_ && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return painted_;
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted_ = true;
        return false;
    }

  private:
    QPointer<QWidget> widget_;
    bool painted_ = false;
};

} // namespace cadrelle::bench
