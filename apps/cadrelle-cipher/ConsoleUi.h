#pragma once
// The user-interface service of a command-line program: message boxes are
// written to the standard error stream (nothing waits for an answer), input
// boxes are cancelled, the pointer is left alone, and the event pump runs
// the application's loop.

#include "platform/ui/Ui.h"

namespace cadrelle::cipher {

class ConsoleUi : public ui::Ui {
  public:
    // Writes the text (UTF-8, one line end) to stderr and answers the
    // style's default button.
    int msgBox(const QString& text, int style, const QString& title) override;
    // No one can answer: Cancel.
    std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText) override;
    void beep() override {}
    void setBusyCursor(bool busy) override { busy_ = busy; }
    bool isBusyCursor() const override { return busy_; }
    void processEvents() override;
    void wait(double seconds) override;

    // True once a message was written.
    bool reported() const { return reported_; }

  private:
    bool busy_ = false;
    bool reported_ = false;
};

} // namespace cadrelle::cipher
