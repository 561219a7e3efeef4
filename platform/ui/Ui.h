#pragma once
// The one way the program talks to the user outside its own forms: message
// boxes, input boxes, the beep, the busy (hourglass) pointer and the event
// pump that long waits use to keep windows alive.
//
// Everything goes through Ui::instance(). The program uses the widget
// implementation (WidgetUi); tests install a RecordingUi, which captures every
// call and answers from a script, so that no test ever blocks on a window.

#include "platform/ui/MsgBox.h"

#include <QString>

#include <optional>

namespace cadrelle::ui {

class Ui {
  public:
    virtual ~Ui();

    // The service in use: the one installed by setInstance(), else the
    // widget implementation (created on first use).
    static Ui& instance();

    // Installs a service (not owned; it must outlive its installation).
    // nullptr goes back to the widget implementation. Returns the service
    // that was installed before, nullptr for the default one.
    static Ui* setInstance(Ui* ui);

    // A modal message box. style = button set + icon + default button
    // (MsgBox.h); an empty title shows the application's name. The text is
    // shown as plain text, never as markup. Returns the answer of the button
    // chosen (vbOK, vbYes ...).
    virtual int msgBox(const QString& text, int style = vbOKOnly, const QString& title = {}) = 0;

    // A modal input box with a prompt, a title (empty: the application's
    // name) and a proposed answer. Returns the text typed, or nothing when
    // the user cancelled.
    virtual std::optional<QString> inputBox(const QString& prompt, const QString& title = {},
                                            const QString& defaultText = {}) = 0;

    // The system beep.
    virtual void beep() = 0;

    // The mouse pointer of the whole program: hourglass (true) or the normal
    // arrow (false). A state, not a counter: setting the same state twice is
    // the same as once.
    virtual void setBusyCursor(bool busy) = 0;
    virtual bool isBusyCursor() const = 0;

    // Lets pending window messages run once (timers, repaints, clicks, data
    // arrived on sockets and serial ports), then returns.
    virtual void processEvents() = 0;

    // Lets window messages run, again and again, until the given number of
    // seconds (fractions allowed; zero or less: one pass only) has elapsed.
    // The time is measured as elapsed time, never by the clock of the day,
    // so a wait across midnight or a clock change lasts what it was asked.
    virtual void wait(double seconds) = 0;
};

} // namespace cadrelle::ui
