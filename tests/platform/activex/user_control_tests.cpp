/*
 * Drives a UserControl subclass, Recorder, whose overridden hooks each add a line to a log, and
 * compares that log with the notices expected. Some tests call the life-cycle steps directly, as a
 * container would; others show the parent form and let pending events bring them about. Mouse and
 * key input is sent through Qt's test functions and event delivery. Where only later notices
 * matter, the log is cleared once the form is up. Controls made with new belong to their form,
 * which deletes them when it goes out of scope.
 */
#include "platform/activex/KeyRouter.h"
#include "platform/activex/Metrics.h"
#include "platform/activex/UserControl.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace cadrelle::activex;

namespace {

// Records every notice it receives, in order.
class Recorder : public UserControl {
  public:
    using UserControl::UserControl;
    // Terminate has to run here: once the base destructor is reached, virtual calls no longer
    // arrive in Recorder and its log is already destroyed.
    ~Recorder() override { terminate(); }
    QStringList log;
    short forceButton = -1;

  protected:
    void onInitialize() override { log << "Initialize"; }
    void onInitProperties() override { log << "InitProperties"; }
    void onReadProperties(const PropertyBag& bag) override {
        // The value of n goes into the log, with 0 for a missing key, so a test can tell a filled
        // bag from an empty one.
        log << QStringLiteral("ReadProperties %1").arg(bag.readLong("n", 0));
    }
    void onWriteProperties(PropertyBag& bag) override {
        log << "WriteProperties";
        bag.writeLong("n", 5);
    }
    void onResize() override { log << QStringLiteral("Resize %1x%2").arg(width()).arg(height()); }
    void onShow() override { log << "Show"; }
    void onHide() override { log << "Hide"; }
    void onTerminate() override { log << "Terminate"; }
    void onGotFocus() override { log << "GotFocus"; }
    void onLostFocus() override { log << "LostFocus"; }
    void onAccessKeyPress(short k) override { log << QStringLiteral("AccessKey %1").arg(k); }
    void onAmbientChanged(const QString& n) override { log << "Ambient " + n; }
    void onMouseDown(short& b, short& s, float& x, float& y) override {
        // raiseEvent returns the arguments as the handlers left them. Only the button is copied
        // back into the reference, and the log line comes after that copy, so it shows the host's
        // value.
        QVariantList args = raiseEvent("MouseDown", {b, s, x, y});
        b = static_cast<short>(args[0].toInt());
        log << QStringLiteral("MouseDown %1 %2 %3 %4").arg(b).arg(s).arg(x).arg(y);
    }
    void onMouseUp(short& b, short&, float&, float&) override {
        log << QStringLiteral("MouseUp %1").arg(b);
    }
    void onClick() override { log << "Click"; }
    void onDblClick() override { log << "DblClick"; }
    void onKeyDown(short& k, short& s) override {
        log << QStringLiteral("KeyDown %1 %2").arg(k).arg(s);
    }
    void onKeyPress(short& a) override { log << QStringLiteral("KeyPress %1").arg(a); }
    void onKeyUp(short& k, short&) override { log << QStringLiteral("KeyUp %1").arg(k); }
};

} // namespace

TEST(UserControl, LifecycleRunsInContainerOrder) {
    QWidget form;
    auto* c = new Recorder(&form);
    c->initialize();
    PropertyBag bag;
    bag.writeLong("N", 3);
    c->readProperties(bag);
    c->setGeometry(10, 10, 40, 20);
    form.show();
    QApplication::processEvents();
    c->hide();
    PropertyBag out;
    c->writeProperties(out);
    // Deleting a child takes it out of the form's list of children, so the form does not delete it
    // a second time.
    delete c;
    // The destructor ran Terminate; the log went with the object, so check
    // through a second control that the order up to WriteProperties holds.
    auto* d = new Recorder(&form);
    d->initialize();
    d->readProperties(bag);
    // The size is set while the control is still hidden, yet exactly one Resize is expected, and
    // before Show.
    d->setGeometry(0, 0, 30, 12);
    // The form is already visible, and a child added to a visible parent stays hidden until it is
    // shown itself.
    d->show();
    QApplication::processEvents();
    d->hide();
    d->writeProperties(out);
    d->terminate();
    // The repeated call must add nothing to the log. This matters beyond the test, because the
    // destructor calls terminate() again when the form deletes the control.
    d->terminate();
    // InitProperties must not appear, since this control is given a saved bag to read.
    EXPECT_EQ(d->log, (QStringList{"Initialize", "ReadProperties 3", "Resize 30x12", "Show", "Hide",
                                   "WriteProperties", "Terminate"}));
    EXPECT_EQ(out.readLong("n", 0), 5);
}

TEST(UserControl, AControlShownWithoutPropertiesIsStartedWithAnEmptyBag) {
    QWidget form;
    auto* c = new Recorder(&form);
    c->resize(20, 10);
    form.show();
    QApplication::processEvents();
    // The two start notices must be followed by at least one more; which one is left open.
    ASSERT_GE(c->log.size(), 3);
    EXPECT_EQ(c->log.mid(0, 2), (QStringList{"Initialize", "ReadProperties 0"}));
}

TEST(UserControl, ClickAfterPressAndReleaseOverTheControlOnly) {
    QWidget form;
    auto* c = new Recorder(&form);
    c->setGeometry(0, 0, 50, 20);
    form.show();
    QApplication::processEvents();
    c->log.clear();
    QTest::mouseClick(c, Qt::LeftButton, Qt::ShiftModifier, QPoint(5, 6));
    EXPECT_EQ(c->log, (QStringList{"MouseDown 1 1 5 6", "MouseUp 1", "Click"}));
    c->log.clear();
    QTest::mousePress(c, Qt::RightButton, {}, QPoint(5, 6));
    // The control is 50 pixels wide, so x = 60 lies outside it: the release is still reported, but
    // no Click follows.
    QTest::mouseRelease(c, Qt::RightButton, {}, QPoint(60, 6)); // released outside
    EXPECT_EQ(c->log, (QStringList{"MouseDown 2 0 5 6", "MouseUp 2"}));
    c->log.clear();
    // A double click: press, release, the second press, release.
    QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(3, 3));
    QTest::mouseDClick(c, Qt::LeftButton, {}, QPoint(3, 3));
    QTest::mouseRelease(c, Qt::LeftButton, {}, QPoint(3, 3));
    // The second press is reported as DblClick alone, without a MouseDown, and its release gives
    // MouseUp without a second Click.
    EXPECT_EQ(c->log,
              (QStringList{"MouseDown 1 0 3 3", "MouseUp 1", "Click", "DblClick", "MouseUp 1"}));
}

TEST(UserControl, EventArgumentsChangedByTheHostComeBack) {
    QWidget form;
    auto* c = new Recorder(&form);
    c->setGeometry(0, 0, 50, 20);
    // The list arrives by non-const reference over a direct connection, so the handler's change is
    // in place before raiseEvent returns.
    QObject::connect(c, &UserControl::eventRaised, [](const QString& name, QVariantList& args) {
        if (name == "MouseDown")
            args[0] = 4;
    });
    form.show();
    QApplication::processEvents();
    c->log.clear();
    QTest::mousePress(c, Qt::LeftButton, {}, QPoint(1, 2));
    // value(0) gives an empty string when nothing was logged, so a missing notice fails the
    // comparison instead of reading past the end.
    EXPECT_EQ(c->log.value(0), "MouseDown 4 0 1 2");
}

TEST(UserControl, KeysAreReportedAsVirtualCodes) {
    QWidget form;
    auto* c = new Recorder(&form);
    c->setGeometry(0, 0, 50, 20);
    form.show();
    QApplication::processEvents();
    c->log.clear();
    QTest::keyPress(c, Qt::Key_Space);
    QTest::keyRelease(c, Qt::Key_Space);
    // The event is built without text, as an arrow key has no character: KeyDown 37 with Ctrl as 2
    // is expected, and no KeyPress.
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::ControlModifier);
    QApplication::sendEvent(c, &left);
    EXPECT_EQ(c->log, (QStringList{"KeyDown 32 0", "KeyPress 32", "KeyUp 32", "KeyDown 37 2"}));
}

TEST(UserControl, WindowRoutesEnterEscapeAndAccessKeys) {
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* edit = new QLineEdit(&form);
    auto* ok = new Recorder(&form);
    auto* cancel = new Recorder(&form);
    auto* other = new Recorder(&form);
    layout->addWidget(edit);
    layout->addWidget(ok);
    layout->addWidget(cancel);
    layout->addWidget(other);
    other->setAccessKeys("O");
    cancel->setCancel(true);
    form.show();
    QApplication::processEvents();
    // Made the default first so that the next call has a holder to displace; the checks below then
    // look at both sides of the change.
    other->setDefault(true);
    ok->setDefault(true); // takes Default from other
    EXPECT_FALSE(other->isDefault());
    EXPECT_TRUE(other->log.contains("Ambient DisplayAsDefault"));
    EXPECT_TRUE(ok->ambient().displayAsDefault);
    EXPECT_FALSE(other->ambient().displayAsDefault);
    ok->log.clear();
    cancel->log.clear();
    other->log.clear();
    // The focus stays in the line edit, so the keys arrive there and the three controls can learn
    // of them only through the window's routing.
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Escape);
    QTest::keyClick(edit, Qt::Key_O, Qt::AltModifier);
    EXPECT_EQ(ok->log, QStringList{"AccessKey 13"});
    EXPECT_EQ(cancel->log, QStringList{"AccessKey 27"});
    // 111 is the code of a small o, although the access key was set as a capital O.
    EXPECT_EQ(other->log, QStringList{"AccessKey 111"});
    // A disabled control must not be triggered by Enter, even after being made the default.
    ok->setEnabled(false);
    ok->log.clear();
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(ok->log.isEmpty());
}

TEST(UserControl, ExtenderPositionIsInTwipsAndRegionIsTheMask) {
    // Set explicitly because the ratio is shared by the process and the figures below depend on
    // it: 150 / 15 = 10 pixels and 330 / 15 = 22.
    setTwipsPerPixel(15);
    QWidget form;
    auto* c = new Recorder(&form);
    c->setLeftTwips(150);
    c->setTopTwips(300);
    c->setWidthTwips(1500);
    c->setHeightTwips(330);
    EXPECT_EQ(c->geometry(), QRect(10, 20, 100, 22));
    EXPECT_EQ(c->widthTwips(), 1500);
    QRegion r(0, 0, 100, 22);
    // One corner pixel is cut out so that the mask can be told from the control's full rectangle.
    r -= QRegion(0, 0, 1, 1);
    c->setWindowRegion(r);
    EXPECT_FALSE(c->mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(c->mask().contains(QPoint(1, 0)));
}

TEST(UserControl, AmbientComesFromTheParentUntilTheHostSetsIt) {
    QWidget form;
    QPalette pal = form.palette();
    pal.setColor(QPalette::Window, QColor(10, 20, 30));
    form.setPalette(pal);
    form.setFont(QFont(QStringLiteral("Liberation Sans"), 10));
    // Declared after the form, so it is destroyed first and leaves the form's children; the form
    // would otherwise try to delete an object on the stack.
    Recorder c(&form);
    c.initialize();
    ASSERT_TRUE(c.ambient().backColor.has_value());
    // OLE colours hold red in the lowest byte: 10, 20, 30 is 0A, 14, 1E in hex and becomes
    // 0x001E140A.
    EXPECT_EQ(*c.ambient().backColor, 0x001E140Au);
    EXPECT_EQ(c.ambient().font.family(), "Liberation Sans");
    EXPECT_TRUE(c.ambient().userMode);
    Recorder orphan;
    orphan.initialize();
    // Without a parent there is no palette to take a colour from, so the value stays unset.
    EXPECT_FALSE(orphan.ambient().backColor.has_value());
    // Changes reach a started control once per changed property.
    c.readProperties(PropertyBag());
    // Drops the start-up notices, so that only those caused by setAmbient are compared.
    c.log.clear();
    AmbientProperties a = c.ambient();
    a.userMode = false;
    a.displayName = "cmdOK";
    // Two properties of the copy differ, so two notices are expected and none for the unchanged
    // colour and font. Their order does not follow the assignments: userMode was changed first but
    // is reported second.
    c.setAmbient(a);
    EXPECT_EQ(c.log, (QStringList{"Ambient DisplayName", "Ambient UserMode"}));
}
