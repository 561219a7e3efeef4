#pragma once
// Drives modal windows from inside their own event loops, as a user would:
// each action of the script runs once, on the next modal window that comes
// up (a window an earlier action handled does not count again while it
// stays open), in order. Actions run from the event loop of that window, so
// an action may click a button that opens a further modal window: the next
// action then handles that one.
//
// A window still open at the deadline is closed (QDialog::done) and the
// test fails, so a script never hangs a test. The destructor checks that
// every action ran.
//
//     ModalScript script;
//     script.then([](QWidget* chooser) { click(chooser, "btnOK"); })
//           .then([](QWidget* dialog) { ... });
//     mainWindow.EditAppointment(event);

#include <QPointer>
#include <QString>
#include <QTimer>

#include <deque>
#include <functional>
#include <vector>

class QWidget;

namespace cadrelle::testing {

class ModalScript {
  public:
    explicit ModalScript(int deadlineMs = 30000);
    ~ModalScript();
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    ModalScript& then(std::function<void(QWidget*)> action);
    // Actions not run yet.
    int pending() const { return static_cast<int>(actions_.size()); }
    bool timedOut() const { return timedOut_; }

  private:
    void poll();

    QTimer timer_;
    std::deque<std::function<void(QWidget*)>> actions_;
    std::vector<QPointer<QWidget>> handled_;
    qint64 startMs_ = 0;
    int deadlineMs_;
    bool timedOut_ = false;
};

// The child of parent with that object name and type; fails the test and
// returns null when there is none.
QWidget* findChildNamed(QWidget* parent, const QString& name);
template <typename W> W* childOf(QWidget* parent, const QString& name) {
    return qobject_cast<W*>(findChildNamed(parent, name));
}

} // namespace cadrelle::testing
