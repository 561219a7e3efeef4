// bare-window: the floor of the start-up benchmark. A fresh process that
// shows a bare Qt window as the agenda shows its main window (the screen's
// whole available area, maximised) and ends at its first paint, as the
// agenda does when asked to quit after its first painted calendar.
#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace {

class CloseAtFirstPaint : public QObject {
  public:
    explicit CloseAtFirstPaint(QWidget* window) : window_(window) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !done_) {
            done_ = true;
            QTimer::singleShot(0, window_, [w = window_] { w->close(); });
        }
        return false;
    }

  private:
    QWidget* window_;
    bool done_ = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    CloseAtFirstPaint closer(&window);
    window.installEventFilter(&closer);
    window.setGeometry(window.screen()->availableGeometry());
    window.showMaximized();
    return QApplication::exec();
}
