/*
 * Sends mouse, key and focus events to the button, or to a line edit beside it, and checks which
 * events the button raises, in what order, and whether it is drawn up (state 0) or down (state 2).
 * A recorder connected to the generic eventRaised signal turns each event into one line of text.
 * Hover tests replace the question "is the mouse over me" with a probe, except for one that moves
 * the real cursor. Place the button first, then connect the recorder, so that the log starts with
 * the events under test.
 */
#include "KnobwellFixture.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace cadrelle::activex;
using namespace cadrelle::controls;

namespace {
// Every event the button raises, as "Name a b c d".
QStringList* record(Knobwell* k) {
    // The log lives as long as the button: the destroyed signal deletes it, so a test must not use
    // the pointer once the button is gone. An event without arguments is logged as its bare name,
    // which is why contains("Click") and count("Click") match whole entries.
    auto* log = new QStringList;
    QObject::connect(k, &UserControl::eventRaised, k,
                     [log](const QString& name, QVariantList& args) {
                         QStringList parts{name};
                         for (const QVariant& a : args)
                             parts << a.toString();
                         log->append(parts.join(' '));
                     });
    QObject::connect(k, &QObject::destroyed, [log] { delete log; });
    return log;
}
} // namespace

TEST_F(KnobwellTest, LeftClickRaisesClickWithTheButtonDrawnUp) {
    place(PropertyBag());
    QStringList* log = record(knob);
    // -1 is no drawing state, so it would remain if Click never came. The handler samples the
    // state during the event: the button must be redrawn up before Click is raised, not after.
    int stateInClick = -1;
    QObject::connect(knob, &Knobwell::Click, [&] { stateInClick = knob->lastState(); });
    QTest::mousePress(knob, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(knob->lastState(), 2);
    QTest::mouseRelease(knob, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(*log, (QStringList{"MouseDown 1 0 5 5", "MouseUp 1 0 5 5", "Click"}));
    EXPECT_EQ(stateInClick, 0);
}

TEST_F(KnobwellTest, RightAndMiddleButtonsRaiseNoClick) {
    place(PropertyBag());
    QStringList* log = record(knob);
    // The paint count catches a short down-and-up redraw that a look at the final state would
    // miss.
    const int painted = knob->paintCount();
    QTest::mousePress(knob, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(knob->lastState(), 0);
    QTest::mouseRelease(knob, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(knob->paintCount(), painted); // never drawn down
    QTest::mousePress(knob, Qt::MiddleButton, {}, QPoint(5, 5));
    // The middle button, unlike the right one, does draw the button down, but its release raises
    // no Click either.
    EXPECT_EQ(knob->lastState(), 2);
    QTest::mouseRelease(knob, Qt::MiddleButton, {}, QPoint(5, 5));
    EXPECT_EQ(knob->lastState(), 0);
    EXPECT_FALSE(log->contains("Click"));
}

TEST_F(KnobwellTest, DoubleClickRaisesClickOnce) {
    place(PropertyBag());
    QStringList* log = record(knob);
    QTest::mouseClick(knob, Qt::LeftButton, {}, QPoint(7, 8));
    QTest::mouseDClick(knob, Qt::LeftButton, {}, QPoint(7, 8));
    QTest::mouseRelease(knob, Qt::LeftButton, {}, QPoint(7, 8));
    // The double-click event gives a MouseDown with the position 0 0 instead of 7 8. The release
    // after it gives a MouseUp with the true position and no second Click.
    EXPECT_EQ(*log, (QStringList{"MouseDown 1 0 7 8", "MouseUp 1 0 7 8", "Click",
                                 "MouseDown 1 0 0 0", "MouseUp 1 0 7 8"}));
}

TEST_F(KnobwellTest, SpaceReleaseClicksUnlessAnotherKeyCameBetween) {
    place(PropertyBag());
    QStringList* log = record(knob);
    knob->setFocus();
    QTest::keyPress(knob, Qt::Key_Space);
    EXPECT_EQ(knob->lastState(), 2);
    QTest::keyRelease(knob, Qt::Key_Space);
    EXPECT_EQ(log->count("Click"), 1);
    EXPECT_EQ(knob->lastState(), 0);
    log->clear();
    QTest::keyPress(knob, Qt::Key_Space);
    // The A pressed while Space is held cancels the pending click, so the later Space release
    // raises none. KeyPress carries the character, 97 for "a", where KeyDown carries the key code,
    // 32 for Space.
    QTest::keyPress(knob, Qt::Key_A);
    QTest::keyRelease(knob, Qt::Key_Space);
    EXPECT_FALSE(log->contains("Click"));
    EXPECT_EQ(log->first(), "KeyDown 32 0");
    EXPECT_TRUE(log->contains("KeyPress 97"));
}

TEST_F(KnobwellTest, HostChangingKeyCodeOrButtonTakesEffect) {
    place(PropertyBag());
    QStringList* log = record(knob);
    // The arguments are references, so the handler's change goes back to the button: key code 0 is
    // no longer Space, the button stays up and the release has no press to complete.
    QObject::connect(knob, &Knobwell::KeyDown, [](short& keyCode, short&) {
        if (keyCode == 32)
            keyCode = 0;
    });
    QTest::keyPress(knob, Qt::Key_Space);
    EXPECT_EQ(knob->lastState(), 0);
    QTest::keyRelease(knob, Qt::Key_Space);
    EXPECT_FALSE(log->contains("Click"));
    EXPECT_TRUE(log->contains("KeyDown 0 0")); // the generic event sees the change too

    // A MouseDown handler that turns the left button into the right one.
    QObject::connect(knob, &Knobwell::MouseDown,
                     [](short& button, short&, float&, float&) { button = button == 1 ? 2 : 1; });
    log->clear();
    QTest::mouseClick(knob, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_FALSE(log->contains("Click"));
    QTest::mouseClick(knob, Qt::RightButton, {}, QPoint(3, 3));
    EXPECT_TRUE(log->contains("Click"));
}

TEST_F(KnobwellTest, AccessKeyEnterAsDefaultAndNothingWhenDisabled) {
    PropertyBag bag;
    bag.writeString("TX", "&Valider");
    place(bag);
    auto* edit = new QLineEdit(form.get());
    edit->setGeometry(10, 50, 100, 20);
    edit->show();
    edit->setFocus();
    QStringList* log = record(knob);
    // The keys go to the line edit, not to the button: access, default and cancel keys must work
    // while another widget has the focus.
    QTest::keyClick(edit, Qt::Key_V, Qt::AltModifier);
    EXPECT_EQ(log->count("Click"), 1);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(log->count("Click"), 1); // not the default button yet
    knob->setDefault(true);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(log->count("Click"), 2);
    knob->setCancel(true);
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(log->count("Click"), 3);
    // All four routes are tried on the disabled button, and the count has to stay at 3.
    knob->setEnabledProperty(false);
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Escape);
    QTest::keyClick(edit, Qt::Key_V, Qt::AltModifier);
    QTest::mouseClick(knob, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(log->count("Click"), 3);
}

TEST_F(KnobwellTest, CheckButtonTogglesWithoutNotice) {
    PropertyBag bag;
    bag.writeBool("CHECK", true);
    place(bag);
    // A click by the user changes Value silently, whereas setValue in code does raise
    // propertyChanged.
    QSignalSpy notices(knob, &UserControl::propertyChanged);
    QTest::mouseClick(knob, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_TRUE(knob->Value());
    // A checked button stays drawn down after the release; the Space click then unchecks it and
    // brings it up.
    EXPECT_EQ(knob->lastState(), 2);
    knob->setFocus();
    QTest::keyPress(knob, Qt::Key_Space);
    QTest::keyRelease(knob, Qt::Key_Space);
    EXPECT_FALSE(knob->Value());
    EXPECT_EQ(knob->lastState(), 0);
    EXPECT_EQ(notices.count(), 0);
}

TEST_F(KnobwellTest, ArrowKeysMoveTheFocusThroughTheTabOrder) {
    auto* before = new QLineEdit(form.get());
    before->setGeometry(0, 50, 50, 20);
    auto* after = new QLineEdit(form.get());
    after->setGeometry(0, 80, 50, 20);
    // The chain is before, knob, after. Right goes one step forward in it and Up one step back.
    QWidget::setTabOrder(before, knob);
    QWidget::setTabOrder(knob, after);
    place(PropertyBag());
    form->activateWindow();
    knob->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(knob->hasFocus());
    QTest::keyClick(knob, Qt::Key_Right);
    QApplication::processEvents();
    EXPECT_TRUE(after->hasFocus());
    knob->setFocus();
    QTest::keyClick(knob, Qt::Key_Up);
    QApplication::processEvents();
    EXPECT_TRUE(before->hasFocus());
}

TEST_F(KnobwellTest, HoverStartsTheTimerAndEndsWithMouseOut) {
    place(PropertyBag());
    bool over = true;
    knob->setMouseOverProbe([&over] { return over; });
    QStringList* log = record(knob);
    QTest::mouseMove(knob, QPoint(4, 4));
    EXPECT_TRUE(knob->isMouseOverLook());
    EXPECT_TRUE(knob->isHoverTimerActive());
    QTest::mouseMove(knob, QPoint(5, 4));
    EXPECT_EQ(log->count("MouseOver"), 1);
    over = false;
    // No event tells the button that the mouse left; the timer has to ask the probe again, so the
    // event loop must run here. The timer then stops itself.
    QTRY_VERIFY_WITH_TIMEOUT(!knob->isHoverTimerActive(), 1000);
    EXPECT_FALSE(knob->isMouseOverLook());
    EXPECT_EQ(log->last(), "MouseOut");
}

TEST_F(KnobwellTest, DraggingOffAndBackDrawsUpThenDown) {
    place(PropertyBag());
    bool over = true;
    knob->setMouseOverProbe([&over] { return over; });
    QStringList* log = record(knob);
    QTest::mousePress(knob, Qt::LeftButton, {}, QPoint(4, 4));
    over = false;
    // Built by hand because the event must say that the left button is held during the move.
    QMouseEvent off(QEvent::MouseMove, QPointF(200, 4), QPointF(200, 4), Qt::NoButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(knob, &off);
    EXPECT_EQ(knob->lastState(), 0);
    over = true;
    QMouseEvent on(QEvent::MouseMove, QPointF(4, 4), QPointF(4, 4), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
    QApplication::sendEvent(knob, &on);
    EXPECT_EQ(knob->lastState(), 2);
    // Coming back with the button held restores the pressed look only; it does not count as a
    // hover, so there is no event and no timer.
    EXPECT_FALSE(knob->isMouseOverLook());
    EXPECT_FALSE(log->contains("MouseOver"));
    EXPECT_FALSE(knob->isHoverTimerActive());
}

TEST_F(KnobwellTest, PressOnAHoveredButtonThenMoveClearsTheHoverLook) {
    place(PropertyBag());
    knob->setMouseOverProbe([] { return true; });
    QStringList* log = record(knob);
    auto move = [this](Qt::MouseButtons held) {
        QMouseEvent e(QEvent::MouseMove, QPointF(4, 4), QPointF(4, 4), Qt::NoButton, held,
                      Qt::NoModifier);
        QApplication::sendEvent(knob, &e);
    };
    move(Qt::NoButton);
    ASSERT_TRUE(knob->isMouseOverLook());
    QTest::mousePress(knob, Qt::LeftButton, {}, QPoint(4, 4));
    move(Qt::LeftButton);
    EXPECT_FALSE(knob->isMouseOverLook());
    // The timer keeps running although the hover look is gone. The next move without a button
    // therefore starts a new hover, which gives the second MouseOver.
    EXPECT_TRUE(knob->isHoverTimerActive());
    QTest::mouseRelease(knob, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(log->count("Click"), 1);
    move(Qt::NoButton);
    EXPECT_EQ(log->count("MouseOver"), 2); // a second MouseOver, no MouseOut between
    EXPECT_FALSE(log->contains("MouseOut"));
}

TEST_F(KnobwellTest, HoverTestAsksWhichWidgetIsUnderTheCursor) {
    place(PropertyBag());
    QStringList* log = record(knob);
    // No probe is set here, so the button uses its own test of the real cursor position. Some
    // platforms ignore setPos, hence the comparison before going on.
    QCursor::setPos(knob->mapToGlobal(QPoint(5, 5)));
    QApplication::processEvents();
    if (QCursor::pos() != knob->mapToGlobal(QPoint(5, 5)))
        GTEST_SKIP() << "this platform cannot place the cursor";
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(knob, &move);
    EXPECT_EQ(log->count("MouseOver"), 1);
    EXPECT_TRUE(knob->isHoverTimerActive());
    QCursor::setPos(form->mapToGlobal(QPoint(250, 150)));
    QTRY_VERIFY_WITH_TIMEOUT(log->contains("MouseOut"), 1000);
    EXPECT_FALSE(knob->isMouseOverLook());
}
