/*
 * Plays the user's part without windows: boxes, beeps, pointer changes, event passes and waits are
 * appended to one list, which the query methods filter by kind. Answers come from two queues, used
 * up from the front. Each object puts back the service it replaced, so nested ones must be
 * destroyed in reverse order of construction.
 */
#include "RecordingUi.h"

#include "platform/ui/WidgetUi.h"

#include <QCoreApplication>

namespace cadrelle::ui {

RecordingUi::RecordingUi() : previous_(Ui::setInstance(this)) {}

RecordingUi::~RecordingUi() {
    Ui::setInstance(previous_);
}

void RecordingUi::answerMessages(std::initializer_list<int> answers) {
    messageAnswers_.insert(messageAnswers_.end(), answers.begin(), answers.end());
}

void RecordingUi::answerInputs(std::initializer_list<std::optional<QString>> answers) {
    inputAnswers_.insert(inputAnswers_.end(), answers.begin(), answers.end());
}

std::vector<RecordingUi::Call> RecordingUi::calls(Kind kind) const {
    std::vector<Call> out;
    for (const Call& c : calls_) {
        if (c.kind == kind)
            out.push_back(c);
    }
    return out;
}

int RecordingUi::count(Kind kind) const {
    int n = 0;
    for (const Call& c : calls_) {
        if (c.kind == kind)
            ++n;
    }
    return n;
}

std::vector<bool> RecordingUi::cursorHistory() const {
    std::vector<bool> out;
    for (const Call& c : calls_) {
        if (c.kind == Kind::BusyCursor)
            out.push_back(c.busy);
    }
    return out;
}

void RecordingUi::clear() {
    // Only the record goes: queued answers, handlers and the busy state stay.
    calls_.clear();
}

int RecordingUi::msgBox(const QString& text, int style, const QString& title) {
    Call call{Kind::Message, text, style, title, {}, false, 0, 0, std::nullopt};
    // The handler sees the call before it has an answer or a place in the list. A non-zero result
    // leaves the queue untouched; 0 passes on to it. A queued 0 is used up and gives the default.
    int answer = messageHandler_ ? messageHandler_(call) : 0;
    if (answer == 0 && !messageAnswers_.empty()) {
        answer = messageAnswers_.front();
        messageAnswers_.pop_front();
    }
    if (answer == 0)
        answer = defaultAnswer(style);
    call.answer = answer;
    calls_.push_back(call);
    return answer;
}

std::optional<QString> RecordingUi::inputBox(const QString& prompt, const QString& title,
                                             const QString& defaultText) {
    std::optional<QString> answer = defaultText;
    if (!inputAnswers_.empty()) {
        answer = inputAnswers_.front();
        inputAnswers_.pop_front();
    }
    calls_.push_back(Call{Kind::Input, prompt, 0, title, defaultText, false, 0, 0, answer});
    return answer;
}

void RecordingUi::beep() {
    calls_.push_back(Call{Kind::Beep, {}, 0, {}, {}, false, 0, 0, std::nullopt});
}

void RecordingUi::setBusyCursor(bool busy) {
    // Repeated states are recorded too, so cursorHistory() shows requests and not just changes.
    busy_ = busy;
    calls_.push_back(Call{Kind::BusyCursor, {}, 0, {}, {}, busy, 0, 0, std::nullopt});
}

void RecordingUi::processEvents() {
    // Recorded before the handler runs, so calls the handler makes follow this one in the list.
    calls_.push_back(Call{Kind::ProcessEvents, {}, 0, {}, {}, false, 0, 0, std::nullopt});
    if (pumpHandler_)
        pumpHandler_();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void RecordingUi::wait(double seconds) {
    calls_.push_back(Call{Kind::Wait, {}, 0, {}, {}, false, seconds, 0, std::nullopt});
    // Runs once per wait, before the events, and not on each pass of pumpEventsFor().
    if (pumpHandler_)
        pumpHandler_();
    if (instantWaits_)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    else
        pumpEventsFor(seconds);
}

} // namespace cadrelle::ui
