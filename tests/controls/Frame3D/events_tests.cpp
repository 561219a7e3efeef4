// Frame3D's events: from the surface, from the caption labels, and from an
// access key.
#include "FrameFixture.h"

#include "controls/Frame3D/CaptionLabel.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTest>

using cadrelle::frame3d::Frame3D;

namespace {

// Each test builds its frame through shownFrame, drives it with synthetic input and compares the
// collected strings. An entry is the event name and its arguments joined by spaces, so one list
// comparison checks names, arguments and order together.
class EventsTest : public FrameTest {
  protected:
    std::unique_ptr<Frame3D> shownFrame() {
        auto frame = placeNew();
        frame->setCaption("Titre");
        frame->resize(120, 60);
        frame->show();
        QCoreApplication::sendPostedEvents();
        // Connecting comes after the caption, size and show steps, so nothing raised while the
        // frame is set up can enter the list.
        QObject::connect(frame.get(), &Frame3D::eventRaised,
                         [this](const QString& name, QVariantList& args) {
                             QStringList parts{name};
                             for (const QVariant& arg : args)
                                 parts << arg.toString();
                             events << parts.join(' ');
                         });
        return frame;
    }
    QStringList events;
};

} // namespace

TEST_F(EventsTest, ClickOnTheCaptionIsAClickOfTheFrame) {
    auto frame = shownFrame();
    // The arguments read button, shift state, x, y: left gives 1 and Shift gives 1, hence
    // "MouseDown 1 1 2 3".
    QTest::mouseClick(frame->lblCaption(), Qt::LeftButton, Qt::ShiftModifier, QPoint(2, 3));
    // The label's own coordinates, not the frame's.
    EXPECT_EQ(events, (QStringList{"MouseDown 1 1 2 3", "MouseUp 1 1 2 3", "Click"}));
    events.clear();
    const QPoint inFrame = frame->lblCaption()->pos() + QPoint(2, 3);
    // Guards the check above: if the label sat at the frame's origin, label and frame coordinates
    // would be equal and the test could not tell them apart.
    EXPECT_NE(inFrame, QPoint(2, 3));
    QTest::mouseClick(frame.get(), Qt::LeftButton, Qt::NoModifier, QPoint(90, 40));
    EXPECT_EQ(events, (QStringList{"MouseDown 1 0 90 40", "MouseUp 1 0 90 40", "Click"}));
}

TEST_F(EventsTest, DoubleClickOnALabelGivesOneClick) {
    auto frame = shownFrame();
    QWidget* label = frame->lblCaption();
    const QPoint p(1, 1);
    QTest::mousePress(label, Qt::LeftButton, Qt::NoModifier, p);
    QTest::mouseRelease(label, Qt::LeftButton, Qt::NoModifier, p);
    // The second press of a double click arrives as the double click itself.
    QMouseEvent second(QEvent::MouseButtonDblClick, QPointF(p), label->mapToGlobal(QPointF(p)),
                       Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers at once and takes no ownership, so an event on the stack is right here.
    QCoreApplication::sendEvent(label, &second);
    QTest::mouseRelease(label, Qt::LeftButton, Qt::NoModifier, p);
    EXPECT_EQ(events, (QStringList{"MouseDown 1 0 1 1", "MouseUp 1 0 1 1", "Click", "DblClick",
                                   "MouseUp 1 0 1 1"}));
}

TEST_F(EventsTest, MovesOverALabelCarryTheHeldButtons) {
    auto frame = shownFrame();
    // A move has no changed button, only held ones, so the 2 for the right button must come from
    // the held set. The second 2 is Ctrl.
    QMouseEvent move(QEvent::MouseMove, QPointF(3, 4),
                     frame->lblCaption()->mapToGlobal(QPointF(3, 4)), Qt::NoButton, Qt::RightButton,
                     Qt::ControlModifier);
    QCoreApplication::sendEvent(frame->lblCaption(), &move);
    EXPECT_EQ(events, (QStringList{"MouseMove 2 2 3 4"}));
}

TEST_F(EventsTest, KeysAndAccessKeyFromTheSurface) {
    auto frame = shownFrame();
    frame->setFocus();
    QTest::keyClick(frame.get(), Qt::Key_A);
    // KeyDown and KeyUp carry the key code, 65 for A, while KeyPress carries the typed character,
    // 97 for a lower-case a.
    EXPECT_EQ(events, (QStringList{"KeyDown 65 0", "KeyPress 97", "KeyUp 65 0"}));
    events.clear();
    // The access key gives a bare Click, with no mouse or key events around it.
    frame->accessKeyPress('t');
    EXPECT_EQ(events, (QStringList{"Click"}));
}

TEST_F(EventsTest, ADisabledFrameRaisesNothing) {
    auto frame = shownFrame();
    frame->setEnabledProperty(false);
    // Both routes are tried, through the label and on the bare surface, since each delivers its
    // events to a different widget.
    QTest::mouseClick(frame->lblCaption(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 3));
    QTest::mouseClick(frame.get(), Qt::LeftButton, Qt::NoModifier, QPoint(90, 40));
    EXPECT_TRUE(events.isEmpty()) << events.join("|").toStdString();
}
