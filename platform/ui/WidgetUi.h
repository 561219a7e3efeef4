#pragma once
// The real user-interface service: Qt message and input boxes, the
// application's override cursor, QCoreApplication's event loop.

#include "platform/ui/Ui.h"

namespace cadrelle::ui {

class WidgetUi : public Ui {
  public:
    // The box is parented to the active window, so it stays above the form
    // that asked; Escape gives escapeAnswer(style) when the set allows it.
    int msgBox(const QString& text, int style, const QString& title) override;
    std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText) override;
    void beep() override;
    // The hourglass is one override cursor pushed when the pointer turns busy
    // and popped when it turns back, whatever the number of calls between.
    void setBusyCursor(bool busy) override;
    bool isBusyCursor() const override { return busy_; }
    void processEvents() override;
    void wait(double seconds) override;

  private:
    bool busy_ = false;
};

// Runs the event loop until the given number of seconds of elapsed time has
// passed (at least one pass). Shared by every service that really waits.
void pumpEventsFor(double seconds);

} // namespace cadrelle::ui
