/*
 * Places a button of known size and look, reads single pixels back with px and compares them with
 * colours worked out from the colour table, the gradient steps and the picture offsets. The look
 * comes from a bag with BTYPE and COLTYPE; state changes come from DrawButton, the setters or a
 * mouse move with a hover probe. DrawButton takes the state (0 up, 2 down) and a flag that forces
 * a repaint even when the state is unchanged. The paint counter tells whether a call painted at
 * all. Coordinates start at 0, so an 80 by 24 button ends at column 79 and row 23.
 */
#include "KnobwellFixture.h"

#include "controls/Knobwell/ColorMath.h"
#include "platform/text/VbColor.h"

#include <QMouseEvent>
#include <QTest>

using namespace cadrelle::activex;
using namespace cadrelle::controls;
using cadrelle::text::vbRgb;

namespace {
constexpr std::uint32_t grey(int v) {
    return vbRgb(v, v, v);
}
// Keys not set here take their read defaults, so a test adds only what it is about. Scheme 1 uses
// the built-in table, whose greys the expected values rest on.
PropertyBag look(int type, int scheme = 1) {
    PropertyBag bag;
    bag.writeLong("BTYPE", type);
    bag.writeLong("COLTYPE", scheme);
    return bag;
}
} // namespace

// Built-in table: face 240, shadow 160, highlight 255, dark shadow 105, light 227.
TEST_F(KnobwellTest, Kde2NormalEdgesBandsAndGradient) {
    place(look(14), QRect(10, 10, 80, 24));
    EXPECT_EQ(px(0, 5), grey(110)); // S(Shadow, -50)
    EXPECT_EQ(px(79, 5), grey(110));
    EXPECT_EQ(px(40, 23), grey(110));
    EXPECT_EQ(px(1, 5), grey(231)); // S(Face, -9)
    EXPECT_EQ(px(78, 12), grey(231));
    EXPECT_EQ(px(2, 2), grey(255)); // highlight band along the top
    EXPECT_EQ(px(77, 3), grey(255));
    EXPECT_EQ(px(3, 20), grey(255));  // and down the left
    EXPECT_EQ(px(4, 5), grey(243));   // gradient row 5: round(-58 / 24 * 5) = -12
    EXPECT_EQ(px(40, 12), grey(226)); // row 12: -29
    EXPECT_EQ(px(40, 21), grey(204)); // row 21: round(-50.75) = -51
    // Region: the four corner pixels cut.
    EXPECT_FALSE(knob->mask().contains(QPoint(0, 0)));
    EXPECT_FALSE(knob->mask().contains(QPoint(79, 23)));
    EXPECT_TRUE(knob->mask().contains(QPoint(1, 0)));
    // The four numbers are left, top, right and bottom. Taken as a width, 76 from column 6 would
    // run past the 80 columns.
    EXPECT_EQ(knob->contentRectangle(), (KnobRect{6, 6, 76, 20}));
}

TEST_F(KnobwellTest, Kde2PressedAndDisabled) {
    place(look(14), QRect(10, 10, 80, 24));
    // Forced, so that the pressed look is painted whatever state was drawn last. Its edge is 160 -
    // 48 = 112.
    knob->DrawButton(2, true);
    EXPECT_EQ(px(0, 0), grey(112)); // S(Shadow, -48)
    EXPECT_EQ(px(1, 1), grey(231));
    EXPECT_EQ(px(40, 22), grey(255));
    EXPECT_EQ(px(78, 10), grey(255));
    EXPECT_EQ(px(78, 23), grey(112));
    // The focus is given first, so that the missing focus rectangle is due to the disabled state
    // and not to a missing focus.
    knob->setFocus();
    knob->setEnabledProperty(false);
    EXPECT_EQ(px(40, 12), grey(226)); // the gradient again
    EXPECT_EQ(px(0, 5), grey(110));
    // No focus rectangle: the inner pixels of the content edge untouched.
    EXPECT_EQ(px(6, 12), grey(226));
    EXPECT_EQ(px(7, 12), grey(226));
}

TEST_F(KnobwellTest, Kde2FocusRectangleIsDottedOnTheContent) {
    place(look(14), QRect(10, 10, 80, 24));
    // The rectangle is drawn only while the button really has the focus, so the focus change is
    // let through and asserted before any pixel is read.
    knob->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(knob->hasFocus());
    // Row 12 of the gradient is 226; the focus rectangle inverts every
    // other pixel of column 6.
    const std::uint32_t a = px(6, 12);
    const std::uint32_t b = px(6, 13);
    EXPECT_TRUE((a == grey(255 - 226)) != (b == grey(255 - 227)));
}

TEST_F(KnobwellTest, SimpleFlatRaisedAndSunkenBorder) {
    place(look(7), QRect(10, 10, 22, 22));
    // The light line covers the top and left up to index 20; the dark line owns the whole right
    // column and bottom row, including the corners (21, 0) and (0, 21). Pressing swaps the two
    // colours.
    EXPECT_EQ(px(0, 0), grey(255));
    EXPECT_EQ(px(20, 0), grey(255));
    EXPECT_EQ(px(21, 0), grey(160));
    EXPECT_EQ(px(0, 21), grey(160));
    EXPECT_EQ(px(21, 21), grey(160));
    EXPECT_EQ(px(0, 20), grey(255));
    EXPECT_EQ(px(10, 10), grey(240));
    // An empty mask means that no region is set, so both forms stand for an uncut corner.
    EXPECT_TRUE(knob->mask().isEmpty() || knob->mask().contains(QPoint(0, 0)));
    knob->DrawButton(2, true);
    EXPECT_EQ(px(0, 0), grey(160));
    EXPECT_EQ(px(21, 0), grey(255));
    EXPECT_EQ(px(21, 21), grey(255));
}

TEST_F(KnobwellTest, WindowsXPGradientEdgeAndRegion) {
    place(look(3), QRect(10, 10, 80, 24));
    // Tone = Sp(face 240, 48) = white; row 12: Sp(white, round(-25 / 24 * 12)) = Sp(white, -12).
    EXPECT_EQ(px(40, 12), vbRgb(243, 243, 240));
    EXPECT_EQ(px(40, 0), 7552000u);
    EXPECT_EQ(px(1, 1), 8080656u);
    // Focused (the form gave it the focus) with ShowFocusRect: the blue edge.
    ASSERT_TRUE(knob->hasFocus());
    EXPECT_EQ(px(40, 22), 15696491u);
    EXPECT_EQ(px(40, 1), 16771022u);
    // Losing the focus has to repaint: the same two pixels change from the blue edge to the plain
    // one.
    knob->clearFocus();
    EXPECT_EQ(px(40, 22), shiftColor(0xFFFFFF, -48, true, false)); // plain edge, bottom
    EXPECT_EQ(px(40, 1), shiftColor(0xFFFFFF, 16, true, false));
    // Three pixels are cut at each corner, 4 * 3 = 12. Counting them gives one check for the whole
    // shape, and (2, 0) shows that the cut stops there.
    int cut = 0;
    for (QPoint p : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(78, 0), QPoint(79, 0),
                     QPoint(79, 1), QPoint(0, 23), QPoint(1, 23), QPoint(0, 22), QPoint(78, 23),
                     QPoint(79, 23), QPoint(79, 22)})
        cut += knob->mask().contains(p) ? 0 : 1;
    EXPECT_EQ(cut, 12);
    EXPECT_TRUE(knob->mask().contains(QPoint(2, 0)));
}

TEST_F(KnobwellTest, Windows32ShowsTheDefaultLook) {
    place(look(2), QRect(10, 10, 80, 24));
    EXPECT_EQ(px(0, 0), grey(255)); // ring at inset 0
    EXPECT_EQ(px(79, 23), grey(105));
    // Being the default button pushes the light ring one pixel inwards to make room for the dark
    // box.
    knob->setDefault(true);
    EXPECT_EQ(px(0, 0), grey(105)); // dark box around
    EXPECT_EQ(px(1, 1), grey(255)); // ring at inset 1
}

TEST_F(KnobwellTest, CheckedButtonPaintsPressedAndRepaintsOnlyWhenNeeded) {
    PropertyBag bag = look(14);
    bag.writeBool("CHECK", true);
    bag.writeBool("VALUE", true);
    place(bag, QRect(10, 10, 80, 24));
    EXPECT_EQ(knob->lastState(), 2);
    EXPECT_EQ(px(78, 10), grey(255)); // the pressed look's right line
    knob->setValue(false);
    const int painted = knob->paintCount();
    // State 0 is already drawn and the flag is false, so neither call paints. With the flag true
    // each would.
    knob->DrawButton(0, false);
    knob->DrawButton(0, false);
    EXPECT_EQ(knob->paintCount(), painted);
    knob->setCaption("Autre"); // a new caption repaints
    EXPECT_EQ(knob->paintCount(), painted + 1);
}

TEST_F(KnobwellTest, NothingIsDrawnWithoutHeightOrWhileHidden) {
    place(look(14), QRect(10, 10, 80, 0));
    const int painted = knob->paintCount();
    // Even a forced draw does nothing while the height is 0; the resize then paints.
    knob->DrawButton(0, true);
    EXPECT_EQ(knob->paintCount(), painted);
    knob->resize(80, 24);
    EXPECT_GT(knob->paintCount(), painted);
    knob->hide();
    const int hidden = knob->paintCount();
    knob->setCaption("X");
    EXPECT_EQ(knob->paintCount(), hidden);
    knob->show();
    // Showing the button has to paint, because the caption set while it was hidden is not on the
    // surface yet.
    EXPECT_GT(knob->paintCount(), hidden);
    knob->DisableRefresh();
    const int disabled = knob->paintCount();
    knob->setCaption("Y");
    EXPECT_EQ(knob->paintCount(), disabled);
    // Refresh paints exactly once after DisableRefresh, and that paint includes the caption "Y".
    knob->Refresh();
    EXPECT_EQ(knob->paintCount(), disabled + 1);
}

TEST_F(KnobwellTest, HoveredCustomButtonPaintsInBackOver) {
    PropertyBag bag = look(14, 2);
    bag.writeLong("BCOL", 14215660);
    bag.writeLong("BCOLO", vbRgb(100, 150, 200));
    place(bag, QRect(10, 10, 80, 24));
    // 14215660 is red 236, green 233, blue 216. The shadow derived from it is 64 lower, 172, 169,
    // 152, and the edge another 50 lower. The inner line is the face less 9.
    EXPECT_EQ(px(0, 5), vbRgb(122, 119, 102));
    EXPECT_EQ(px(1, 5), vbRgb(227, 224, 207));
    knob->setMouseOverProbe([] { return true; });
    QMouseEvent move(QEvent::MouseMove, QPointF(30, 12), QPointF(30, 12), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(knob, &move);
    ASSERT_TRUE(knob->isMouseOverLook());
    // Adding 31 to each channel gives 131, 181, 231. The hover colour serves the painting only:
    // BackColor and the face in the colour table stay as they were.
    EXPECT_EQ(px(40, 12), shiftColor(vbRgb(100, 150, 200), 31, false, false)); // Light of BackOver
    EXPECT_EQ(knob->BackColor(), 14215660u);
    EXPECT_EQ(knob->colors().face, 14215660u);
}

TEST_F(KnobwellTest, TransparentLookShowsTheParentBehindIt) {
    // The form must really paint its window colour, as the button shows what lies behind it.
    form->setAutoFillBackground(true);
    QPalette pal = form->palette();
    pal.setColor(QPalette::Window, QColor(10, 120, 30));
    form->setPalette(pal);
    place(look(11), QRect(10, 10, 80, 24));
    EXPECT_TRUE(knob->hasBackgroundStore());
    EXPECT_EQ(px(5, 5), vbRgb(10, 120, 30));
    EXPECT_EQ(knob->height(), 24);
}

TEST_F(KnobwellTest, PictureCentredWithoutCaptionAndDisabledSilhouette) {
    PropertyBag bag = look(7);
    QImage img(16, 16, QImage::Format_RGB32);
    // MCOL and UMCOL are not in the bag, so the defaults apply: 0xC0C0C0, which is 192 in each
    // channel, counts as transparent.
    img.fill(QColor(192, 192, 192)); // mask colour: transparent
    for (int i = 0; i < 16; ++i) {
        img.setPixel(i, 0, qRgb(20, 20, 20));     // a dark top row
        img.setPixel(i, 15, qRgb(250, 250, 250)); // a bright bottom row
    }
    bag.writePicture("PICN", Picture::fromImage(img));
    place(bag, QRect(10, 10, 22, 22));
    // (22 - 16) / 2 = 3, so the picture covers rows 3 to 18: the dark row lies at 3 and the bright
    // one at 18.
    EXPECT_EQ(knob->picturePosition(), QPoint(3, 3));
    EXPECT_EQ(px(3, 3), grey(20));
    EXPECT_EQ(px(3, 18), grey(250));
    EXPECT_EQ(px(3, 10), grey(240)); // mask colour: the face shows
    knob->setEnabledProperty(false);
    EXPECT_EQ(px(3, 3), grey(160));  // Shadow silhouette in place
    // The dark row is at y = 3, so a pixel at y = 4 can only come from the copy moved by one.
    EXPECT_EQ(px(4, 4), grey(255));  // Hi silhouette one pixel down-right
    EXPECT_EQ(px(3, 18), grey(240)); // bright pixels vanish
}

TEST_F(KnobwellTest, GreyscaleOnlyAtRestAndOfficeXPFades) {
    PropertyBag bag = look(7);
    bag.writePicture("PICN", solidPicture(16, 16, QColor(255, 0, 0)));
    bag.writeBool("NGREY", true);
    place(bag, QRect(10, 10, 22, 22));
    EXPECT_EQ(px(5, 5), grey(76));
    knob->DrawButton(2, true);
    // Pressed, the picture moves from (3, 3) to (4, 4) and shows its true red again; (6, 6) lies
    // inside it in both places.
    EXPECT_EQ(px(6, 6), vbRgb(255, 0, 0));
    knob->setUseGreyscale(false);
    // The result is (250, 80, 80).
    knob->setButtonType(9);
    // Two thirds picture, one third face (240).
    EXPECT_EQ(px(5, 5), vbRgb((510 + 240) / 3, 240 / 3, 240 / 3));
}

TEST_F(KnobwellTest, ShadowedCaptionDrawsOneDarkerCopy) {
    PropertyBag bag = look(7);
    bag.writeString("TX", "MMMM");
    place(bag, QRect(10, 10, 80, 24));
    // A deep copy, so that later painting on the surface cannot change the image kept for
    // comparison.
    const QImage plain = knob->surface().copy();
    knob->setSpecialEffect(3);
    // The face shifted by -40, which is 200. The test asks only for some such pixels, because the
    // exact glyph shapes depend on the installed font.
    const std::uint32_t dark = shiftColor(grey(240), -40, false, false);
    int darkPixels = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 80; ++x)
            darkPixels += px(x, y) == dark ? 1 : 0;
    EXPECT_GT(darkPixels, 0);
    EXPECT_NE(plain, knob->surface());
}

TEST_F(KnobwellTest, Kde2DefaultDrawsTheCaptionBoldAndRestoresTheFont) {
    PropertyBag bag = look(14);
    bag.writeString("TX", "Valider");
    place(bag, QRect(10, 10, 80, 24));
    const KnobRect before = knob->textRectangle();
    const QImage plain = knob->surface().copy();
    knob->setDefault(true); // an ambient change: repaint
    // Bold applies during the painting only. The font property, the text rectangle and the
    // permission to draw must be back to their former state afterwards, while the surface shows
    // the heavier caption.
    EXPECT_FALSE(knob->FontBold());
    EXPECT_EQ(knob->textRectangle(), before);
    EXPECT_TRUE(knob->canDraw());
    EXPECT_NE(knob->surface(), plain);
}

TEST_F(KnobwellTest, UseContainerTakesTheParentColours) {
    QPalette pal = form->palette();
    pal.setColor(QPalette::Window, QColor(200, 100, 50));
    pal.setColor(QPalette::WindowText, QColor(1, 2, 3));
    form->setPalette(pal);
    place(look(7, 4), QRect(10, 10, 30, 20));
    EXPECT_EQ(knob->colors().face, vbRgb(200, 100, 50));
    EXPECT_EQ(knob->colors().text, vbRgb(1, 2, 3));
    // Light is the face plus 31 in each channel: 200 + 31, 100 + 31, 50 + 31.
    EXPECT_EQ(knob->colors().light, vbRgb(231, 131, 81));
    EXPECT_EQ(px(10, 10), vbRgb(200, 100, 50));
}

namespace {
// One row of the picture table: the look and pictures to set, the state to bring about, and the
// one pixel to check.
struct PictureCase {
    const char* name;
    int type;
    bool withNormal;
    bool withOver;
    enum { Normal, Hovered, Pressed, Disabled } state;
    QPoint at;
    std::uint32_t expected;
};
} // namespace

// A 40 x 30 button without caption: a 16 x 16 red normal picture sits at
// (12, 7); the hover picture is 8 x 8 blue (beyond it: the mask colour).
TEST_F(KnobwellTest, PictureStatesTable) {
    const std::uint32_t red = vbRgb(255, 0, 0);
    const std::uint32_t blue = vbRgb(0, 0, 255);
    // At rest the picture covers columns 12 to 27 and rows 7 to 22, since (40 - 16) / 2 = 12 and
    // (30 - 16) / 2 = 7. Moved by one pixel it leaves (12, 7) and reaches (28, 22), so these two
    // points tell the cases apart. The 8 by 8 hover picture ends at (19, 14), which makes (20, 15)
    // the first point beyond it.
    const PictureCase cases[] = {
        {"no look for 10: face and picture", 10, true, false, PictureCase::Normal, {12, 7}, red},
        {"no look for 10: no border", 10, true, false, PictureCase::Normal, {0, 0}, grey(240)},
        {"hover picture alone is never drawn",
         7,
         false,
         true,
         PictureCase::Hovered,
         {12, 7},
         grey(240)},
        {"hover picture at the normal place", 7, true, true, PictureCase::Hovered, {12, 7}, blue},
        {"hover picture at the normal size",
         7,
         true,
         true,
         PictureCase::Hovered,
         {20, 15},
         grey(240)},
        {"pressed moves one pixel", 7, true, false, PictureCase::Pressed, {12, 7}, grey(240)},
        {"pressed moves one pixel (2)", 7, true, false, PictureCase::Pressed, {28, 22}, red},
        {"pressed Java metal stays", 5, true, false, PictureCase::Pressed, {12, 7}, red},
        {"disabled XP: grey copy down-right",
         3,
         true,
         false,
         PictureCase::Disabled,
         {28, 22},
         grey(76)},
        {"Office XP hovered rises", 9, true, false, PictureCase::Hovered, {11, 6}, red},
        {"Office XP hovered shadow", 9, true, false, PictureCase::Hovered, {28, 22}, grey(160)},
        {"disabled Netscape: one Shadow silhouette",
         6,
         true,
         false,
         PictureCase::Disabled,
         {12, 7},
         grey(160)},
    };
    QImage redImg(16, 16, QImage::Format_RGB32);
    redImg.fill(Qt::red);
    QImage blueImg(8, 8, QImage::Format_RGB32);
    blueImg.fill(Qt::blue);
    const Picture normal = Picture::fromImage(redImg);
    const Picture over = Picture::fromImage(blueImg);
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Called by hand for each row, on top of the framework's own calls, so the fixture must
        // bear being set up again. The check at the end is an EXPECT, which lets a failing row
        // still reach TearDown.
        SetUp();
        PropertyBag bag = look(c.type);
        if (c.withNormal)
            bag.writePicture("PICN", normal);
        if (c.withOver)
            bag.writePicture("PICH", over);
        place(bag, QRect(10, 10, 40, 30));
        // Some looks draw a different edge or a focus rectangle when focused, so each row starts
        // without the focus.
        knob->clearFocus();
        if (c.state == PictureCase::Hovered) {
            knob->setMouseOverProbe([] { return true; });
            QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), QPointF(3, 3), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(knob, &move);
        } else if (c.state == PictureCase::Pressed) {
            knob->DrawButton(2, true);
        } else if (c.state == PictureCase::Disabled) {
            knob->setEnabledProperty(false);
        }
        EXPECT_EQ(px(c.at.x(), c.at.y()), c.expected);
        TearDown();
    }
}

TEST_F(KnobwellTest, BackgroundPictureDrawsTheCaptionOverIt) {
    PropertyBag bag = look(10);
    bag.writeString("TX", "MMMMMMMM");
    bag.writeLong("PICPOS", 4);
    QImage img(60, 20, QImage::Format_RGB32);
    img.fill(Qt::red);
    bag.writePicture("PICN", Picture::fromImage(img));
    place(bag, QRect(10, 10, 80, 24));
    // The caption (black, system button text) shows on top of the picture.
    int black = 0;
    // The loops cover just the picture's area, columns 10 to 69 and rows 2 to 21. Black inside it
    // can only be caption drawn after the picture; the threshold leaves room for different fonts.
    for (int y = 2; y < 22; ++y)
        for (int x = 10; x < 70; ++x)
            black += px(x, y) == 0u ? 1 : 0;
    EXPECT_GT(black, 10);
    EXPECT_EQ(px(11, 3), vbRgb(255, 0, 0)); // picture centred at (10, 2)
}
