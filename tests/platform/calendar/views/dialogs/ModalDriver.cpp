/*
 * Polls every 5 ms with a timer, since a dialog's exec() blocks the test but keeps timers firing,
 * and checks for a timeout on destruction.
 */
#include "ModalDriver.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

namespace cadrelle::testing {

struct ModalDriver::State {
    QTimer poll;
    QElapsedTimer clock;
};

ModalDriver::ModalDriver(std::function<void(QWidget*)> action, int deadlineMs) : state_(new State) {
    // The deadline counts from here, not from the moment a dialog shows.
    state_->clock.start();
    state_->poll.setInterval(5);
    QObject::connect(&state_->poll, &QTimer::timeout, [this, action, deadlineMs] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!acted_ && modal) {
            // Set before the action runs: should the action spin an event loop, a later tick must
            // not start it again.
            acted_ = true;
            action(modal);
            return;
        }
        if (modal && state_->clock.elapsed() > deadlineMs) {
            timedOut_ = true;
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
        }
        if (acted_ && !modal)
            state_->poll.stop();
    });
    state_->poll.start();
}

ModalDriver::~ModalDriver() {
    EXPECT_FALSE(timedOut_) << "a modal dialog was left open";
    delete state_;
}

} // namespace cadrelle::testing
