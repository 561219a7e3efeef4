/*
 * Polls every few milliseconds for the active modal window and hands each one not yet served the
 * next queued action, posted to that window's own event loop. Once the deadline has passed, a
 * window that gets no action is closed and the failure recorded. The timer fires only while an
 * event loop runs, which the modal window itself supplies.
 */
#include "ModalScript.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QWidget>

#include <gtest/gtest.h>

namespace cadrelle::testing {

ModalScript::ModalScript(int deadlineMs) : deadlineMs_(deadlineMs) {
    startMs_ = QDateTime::currentMSecsSinceEpoch();
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start();
}

ModalScript::~ModalScript() {
    timer_.stop();
    EXPECT_FALSE(timedOut_) << "a modal window was left open";
    EXPECT_TRUE(actions_.empty()) << actions_.size() << " modal action(s) never ran";
}

ModalScript& ModalScript::then(std::function<void(QWidget*)> action) {
    actions_.push_back(std::move(action));
    return *this;
}

void ModalScript::poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal)
        return;
    bool seen = false;
    // A QPointer turns null when its window is destroyed, so a later window at the same address
    // does not count as handled.
    for (const auto& w : handled_)
        if (w == modal)
            seen = true;
    if (!seen && !actions_.empty()) {
        // Recorded before the action runs: poll() fires again while the window stays open and
        // would otherwise give it the next action too.
        handled_.emplace_back(modal);
        auto action = std::move(actions_.front());
        actions_.pop_front();
        QPointer<QWidget> target(modal);
        // From the window's own loop, so that a nested window can come up.
        QTimer::singleShot(0, modal, [action, target] {
            if (target)
                action(target);
        });
        return;
    }
    if (QDateTime::currentMSecsSinceEpoch() - startMs_ > deadlineMs_) {
        timedOut_ = true;
        ADD_FAILURE() << "left open: " << modal->objectName().toStdString() << " \""
                      << modal->windowTitle().toStdString() << "\"";
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->done(QDialog::Rejected);
        else
            modal->close();
    }
}

QWidget* findChildNamed(QWidget* parent, const QString& name) {
    QWidget* w = parent ? parent->findChild<QWidget*>(name) : nullptr;
    EXPECT_NE(w, nullptr) << qPrintable(name);
    return w;
}

} // namespace cadrelle::testing
