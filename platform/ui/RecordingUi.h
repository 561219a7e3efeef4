#pragma once
// A user-interface service for tests: it records every call (kind, text,
// style, title, proposed answer) and answers message and input boxes from a
// script, so no test ever blocks on a window.
//
// Constructing a RecordingUi installs it as Ui::instance(); destroying it
// puts back the service that was installed before. Typical use:
//
//     cadrelle::ui::RecordingUi ui;
//     ui.answerMessages({cadrelle::ui::vbNo});
//     ... code under test ...
//     ASSERT_EQ(ui.messages().size(), 1u);
//     EXPECT_EQ(ui.messages()[0].title, "Erreur");
//
// Unscripted message boxes answer the style's default button; unscripted
// input boxes answer their proposed text. Event passes really run the event
// loop (real peers such as sockets and serial ports keep working), and waits
// really wait unless setInstantWaits(true).

#include "platform/ui/Ui.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace cadrelle::ui {

class RecordingUi : public Ui {
  public:
    enum class Kind { Message, Input, Beep, BusyCursor, ProcessEvents, Wait };

    struct Call {
        Kind kind;
        QString text;                 // message text or input prompt
        int style = 0;                // message style (buttons + icon + default)
        QString title;                // as passed (empty when the caller gave none)
        QString defaultText;          // proposed answer of an input box
        bool busy = false;            // BusyCursor: the state asked
        double seconds = 0;           // Wait: the time asked
        int answer = 0;               // Message: the answer given
        std::optional<QString> input; // Input: the answer given
    };

    RecordingUi();
    ~RecordingUi() override;
    RecordingUi(const RecordingUi&) = delete;
    RecordingUi& operator=(const RecordingUi&) = delete;

    // Answers for the next message boxes, used in order.
    void answerMessages(std::initializer_list<int> answers);
    // Answers for the next input boxes, used in order (nullopt = Cancel).
    void answerInputs(std::initializer_list<std::optional<QString>> answers);
    // Called at every message box before the script; returning a non-zero
    // answer takes precedence over it.
    void onMessage(std::function<int(const Call&)> handler) {
        messageHandler_ = std::move(handler);
    }
    // Called at every event pass and wait (e.g. to click or close something
    // from inside a long operation).
    void onProcessEvents(std::function<void()> handler) { pumpHandler_ = std::move(handler); }
    // Waits return at once (still recorded) instead of running for their time.
    void setInstantWaits(bool instant) { instantWaits_ = instant; }

    // Every call, in order.
    const std::vector<Call>& calls() const { return calls_; }
    // Only the calls of one kind.
    std::vector<Call> calls(Kind kind) const;
    std::vector<Call> messages() const { return calls(Kind::Message); }
    std::vector<Call> inputs() const { return calls(Kind::Input); }
    int count(Kind kind) const;
    // The busy-pointer states asked, in order (true = hourglass).
    std::vector<bool> cursorHistory() const;
    void clear();

    int msgBox(const QString& text, int style = vbOKOnly, const QString& title = {}) override;
    std::optional<QString> inputBox(const QString& prompt, const QString& title = {},
                                    const QString& defaultText = {}) override;
    void beep() override;
    void setBusyCursor(bool busy) override;
    bool isBusyCursor() const override { return busy_; }
    void processEvents() override;
    void wait(double seconds) override;

  private:
    Ui* previous_ = nullptr;
    std::vector<Call> calls_;
    std::deque<int> messageAnswers_;
    std::deque<std::optional<QString>> inputAnswers_;
    std::function<int(const Call&)> messageHandler_;
    std::function<void()> pumpHandler_;
    bool instantWaits_ = false;
    bool busy_ = false;
};

} // namespace cadrelle::ui
