/*
 * Checks message boxes, input boxes, waits and the busy cursor behind one replaceable Ui service.
 * RecordingUi installs itself as that service while it lives, answers from a handler or a script
 * and keeps a record of the calls; WidgetUi shows real Qt widgets. Calls to a real box do not
 * return until it closes, so those tests first arm a timer that acts on the box from inside its
 * own event loop.
 */
#include "platform/ui/MsgBox.h"
#include "platform/ui/RecordingUi.h"
#include "platform/ui/WidgetUi.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace cadrelle::ui;

TEST(MsgBoxStyle, ButtonsIconsAndDefaults) {
    struct Case {
        int style;
        int icon;
        std::vector<int> answers;
        int defaultAnswer;
        int escape;
    };
    // A style is a sum of a button set, an icon and a default button, and each question must pick
    // out its own part. An escape answer of 0 means the box has no button that Escape can stand
    // for, as with Yes/No; a lone OK button answers Escape itself.
    const Case cases[] = {
        {vbOKOnly, 0, {vbOK}, vbOK, vbOK},
        {vbOKCancel + vbCritical, vbCritical, {vbOK, vbCancel}, vbOK, vbCancel},
        {vbAbortRetryIgnore + vbDefaultButton3, 0, {vbAbort, vbRetry, vbIgnore}, vbIgnore, 0},
        {vbYesNoCancel + vbExclamation + vbDefaultButton2,
         vbExclamation,
         {vbYes, vbNo, vbCancel},
         vbNo,
         vbCancel},
        {vbYesNo + vbQuestion + vbDefaultButton2, vbQuestion, {vbYes, vbNo}, vbNo, 0},
        // A default button beyond the set falls back to the first button.
        {vbRetryCancel + vbInformation + vbDefaultButton3,
         vbInformation,
         {vbRetry, vbCancel},
         vbRetry,
         vbCancel},
        // An unknown button set reads as OK only.
        {9 + vbSystemModal, 0, {vbOK}, vbOK, vbOK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        EXPECT_EQ(iconOf(c.style), c.icon);
        ASSERT_EQ(buttonCount(c.style), static_cast<int>(c.answers.size()));
        for (int i = 0; i < buttonCount(c.style); ++i)
            EXPECT_EQ(buttonAnswer(c.style, i), c.answers[static_cast<std::size_t>(i)]);
        // One past the last button gives 0, which is no button's answer, not a read beyond the
        // set.
        EXPECT_EQ(buttonAnswer(c.style, buttonCount(c.style)), 0);
        EXPECT_EQ(defaultAnswer(c.style), c.defaultAnswer);
        EXPECT_EQ(escapeAnswer(c.style), c.escape);
    }
}

TEST(RecordingUi, InstallsItselfAndRestoresThePreviousService) {
    // Addresses are compared, since the question is which object is installed. Each recorder gives
    // back the service it found, so recorders must end in the reverse order of their creation, as
    // nested scopes do.
    Ui* before = &Ui::instance();
    {
        RecordingUi outer;
        EXPECT_EQ(&Ui::instance(), &outer);
        {
            RecordingUi inner;
            EXPECT_EQ(&Ui::instance(), &inner);
        }
        EXPECT_EQ(&Ui::instance(), &outer);
    }
    EXPECT_EQ(&Ui::instance(), before);
    // With nothing installed, the real widgets answer (the test main
    // installs a recorder of its own: take it out for a moment).
    Ui* testMain = Ui::setInstance(nullptr);
    EXPECT_NE(dynamic_cast<WidgetUi*>(&Ui::instance()), nullptr);
    // setInstance returned the recorder it took out. Without this line later tests that use the
    // service would open real boxes and wait for a user.
    Ui::setInstance(testMain);
}

TEST(RecordingUi, RecordsCallsAndAnswersFromTheScript) {
    RecordingUi ui;
    // Messages and inputs have separate scripts, each used up in order. An input of nullopt plays
    // a cancelled box, which differs from an empty text.
    ui.answerMessages({vbNo});
    ui.answerInputs({std::nullopt, QStringLiteral("typed")});

    Ui& service = Ui::instance();
    EXPECT_EQ(service.msgBox("Supprimer ?", vbYesNo + vbQuestion, "Cadrelle"), vbNo);
    // Script used up: the style's default button answers.
    EXPECT_EQ(service.msgBox("Encore ?", vbYesNo + vbDefaultButton2), vbNo);
    EXPECT_EQ(service.msgBox("Info"), vbOK);
    EXPECT_EQ(service.inputBox("Nom :", "Titre", "proposé"), std::nullopt);
    EXPECT_EQ(service.inputBox("Nom :"), std::optional<QString>("typed"));
    // The two scripted inputs are gone, so the box's default text is the answer, as if the user
    // had just accepted it.
    EXPECT_EQ(service.inputBox("Nom :", {}, "proposé"), std::optional<QString>("proposé"));
    service.beep();
    service.setBusyCursor(true);
    EXPECT_TRUE(service.isBusyCursor());
    service.setBusyCursor(false);

    // Calls made through the service are read back from the recorder, in order, with the answer
    // each one got.
    const auto messages = ui.messages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].text, "Supprimer ?");
    EXPECT_EQ(messages[0].style, vbYesNo + vbQuestion);
    EXPECT_EQ(messages[0].title, "Cadrelle");
    EXPECT_EQ(messages[0].answer, vbNo);
    EXPECT_TRUE(messages[2].title.isEmpty());
    const auto inputs = ui.inputs();
    ASSERT_EQ(inputs.size(), 3u);
    EXPECT_EQ(inputs[0].title, "Titre");
    EXPECT_EQ(inputs[0].defaultText, "proposé");
    EXPECT_EQ(ui.count(RecordingUi::Kind::Beep), 1);
    EXPECT_EQ(ui.cursorHistory(), (std::vector<bool>{true, false}));
}

TEST(RecordingUi, HandlerAnswersBeforeTheScript) {
    RecordingUi ui;
    ui.answerMessages({vbCancel});
    // A handler result of 0 means no answer and passes the call on to the script. Box "a" is
    // answered with vbRetry and takes nothing from the script, so vbCancel is still there for "b".
    ui.onMessage([](const RecordingUi::Call& c) { return c.text == "a" ? vbRetry : 0; });
    EXPECT_EQ(Ui::instance().msgBox("a", vbRetryCancel), vbRetry);
    EXPECT_EQ(Ui::instance().msgBox("b", vbRetryCancel), vbCancel);
}

TEST(RecordingUi, EventPassesRunTheEventLoop) {
    RecordingUi ui;
    bool fired = false;
    // A timer of 0 ms fires only when events are processed, so the flag shows that the recorder
    // really ran the loop and did not just note the call.
    QTimer::singleShot(0, [&] { fired = true; });
    Ui::instance().processEvents();
    EXPECT_TRUE(fired);
    EXPECT_EQ(ui.count(RecordingUi::Kind::ProcessEvents), 1);
}

TEST(WidgetUi, WaitRunsTimersForTheElapsedTime) {
    WidgetUi ui;
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    // About 15 ticks fit into 300 ms; asking for 5 leaves room for a slow machine while still
    // showing that timers run during the wait.
    timer.start(20);
    QElapsedTimer clock;
    clock.start();
    ui.wait(0.3);
    const qint64 elapsed = clock.elapsed();
    EXPECT_GE(elapsed, 300);
    EXPECT_LT(elapsed, 2000);
    EXPECT_GE(ticks, 5);
    // Zero, negative and not-a-number waits make one pass and return.
    clock.restart();
    ui.wait(0);
    ui.wait(-5);
    // A NaN compares false with every number, so a wait that loops until its end time is reached
    // could go on for ever.
    ui.wait(std::nan(""));
    EXPECT_LT(clock.elapsed(), 500);
}

TEST(WidgetUi, BusyCursorIsAStateNotACounter) {
    WidgetUi ui;
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    ui.setBusyCursor(true);
    // Qt stacks override cursors. Setting busy twice must push only one, because the single call
    // below has to bring the normal cursor back.
    ui.setBusyCursor(true);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    ui.setBusyCursor(false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(ui.isBusyCursor());
}

namespace {

// Acts on the first modal box as soon as it shows.
void whenModal(std::function<void(QWidget*)> action) {
    // The timer is on the heap because this function returns before the box is open, and the
    // lambda holds its own copy of the action for the same reason. The box's nested event loop is
    // what lets the timer fire while the caller is still blocked.
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, action] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            // Stopped before the action runs, so a later tick cannot act on another box. Deletion
            // is put off because the timer is still inside its own signal.
            poll->stop();
            poll->deleteLater();
            action(w);
        }
    });
    poll->start();
}

} // namespace

TEST(WidgetUi, MessageBoxShowsPlainTextAndReturnsTheClickedAnswer) {
    WidgetUi ui;
    QString shownText, shownTitle;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    // Armed before msgBox is called; afterwards would be too late, since that call returns only
    // once a button is clicked. The box's properties are copied out here because the checks run
    // after it has closed.
    whenModal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        shownText = box->text();
        shownTitle = box->windowTitle();
        format = box->textFormat();
        icon = box->icon();
        buttons = static_cast<int>(box->buttons().size());
        box->button(QMessageBox::No)->click();
    });
    const int answer = ui.msgBox("<b>Effacer</b> ?", vbYesNo + vbQuestion, "Cadrelle");
    EXPECT_EQ(answer, vbNo);
    // The tags must appear as typed. With Qt's automatic format the text would be taken as rich
    // text and "Effacer" shown in bold.
    EXPECT_EQ(shownText, "<b>Effacer</b> ?");
    EXPECT_EQ(shownTitle, "Cadrelle");
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_EQ(buttons, 2);
}

TEST(WidgetUi, InputBoxGivesTheTextOrNothingOnCancel) {
    WidgetUi ui;
    whenModal([](QWidget* w) {
        auto* dialog = qobject_cast<QInputDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->textValue(), "proposé");
        dialog->setTextValue("corrigé");
        dialog->accept();
    });
    EXPECT_EQ(ui.inputBox("Nom :", "Nom Invalide...", "proposé"),
              std::optional<QString>("corrigé"));
    // Rejecting the dialog gives nullopt although the field holds "x", so a caller can tell cancel
    // from an accepted text.
    whenModal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    EXPECT_EQ(ui.inputBox("Nom :", "Titre", "x"), std::nullopt);
}

TEST(RecordingUi, WaitsAreRecordedAndCanBeMadeInstant) {
    RecordingUi ui;
    int pumped = 0;
    ui.onProcessEvents([&] { ++pumped; });
    QElapsedTimer clock;
    clock.start();
    Ui::instance().wait(0.2);
    EXPECT_GE(clock.elapsed(), 200);
    ui.setInstantWaits(true);
    clock.restart();
    Ui::instance().wait(30);
    EXPECT_LT(clock.elapsed(), 1000);
    Ui::instance().processEvents();
    // Two waits and one event pass make three calls of the hook, so code that waits can be driven
    // by the hook too.
    EXPECT_EQ(pumped, 3);
    const auto waits = ui.calls(RecordingUi::Kind::Wait);
    ASSERT_EQ(waits.size(), 2u);
    EXPECT_EQ(waits[0].seconds, 0.2);
    // An instant wait still records the 30 seconds asked for, so tests can check a long delay
    // without sitting through it.
    EXPECT_EQ(waits[1].seconds, 30.0);
}
