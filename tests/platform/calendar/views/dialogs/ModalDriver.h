#pragma once
// Drives a modal dialog from inside its own event loop: the action runs on
// the first modal widget that shows. Should the dialog still be open at the
// deadline, it is rejected so the test fails instead of hanging.

#include <QString>

#include <functional>

class QWidget;

namespace cadrelle::testing {

class ModalDriver {
  public:
    explicit ModalDriver(std::function<void(QWidget*)> action, int deadlineMs = 10000);
    ~ModalDriver();
    ModalDriver(const ModalDriver&) = delete;
    ModalDriver& operator=(const ModalDriver&) = delete;

    bool acted() const { return acted_; }
    bool timedOut() const { return timedOut_; }

  private:
    struct State;
    State* state_;
    bool acted_ = false;
    bool timedOut_ = false;
};

// The child of `parent` with this object name and type; fails the test (and
// returns null) when absent.
template <typename W> W* child(QWidget* parent, const char* name);

} // namespace cadrelle::testing

#include <QWidget>
#include <gtest/gtest.h>

template <typename W> W* cadrelle::testing::child(QWidget* parent, const char* name) {
    W* w = parent ? parent->findChild<W*>(QString::fromLatin1(name)) : nullptr;
    EXPECT_NE(w, nullptr) << name;
    return w;
}
