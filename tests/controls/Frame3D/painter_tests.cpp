// Frame3D's repaint, checked on the back buffer with the container's fixed
// system-colour table and 15 twips per pixel.
#include "FrameFixture.h"

#include "controls/Frame3D/CaptionLabel.h"
#include "platform/activex/Metrics.h"
#include "platform/activex/OleColor.h"

#include <QCoreApplication>

using cadrelle::activex::PropertyBag;
using cadrelle::frame3d::Frame3D;

namespace {

// Turns a stored colour, with red in the low byte, into Qt's order. qRgb makes it opaque, so
// results compare directly with buffer pixels.
QRgb rgbOf(std::uint32_t vb) {
    return qRgb(vb & 0xFF, (vb >> 8) & 0xFF, (vb >> 16) & 0xFF);
}
// The lookup's result is dereferenced unchecked, so the index must be one that the table holds;
// the fixture uses 16 and 20.
QRgb systemRgb(int index) {
    return rgbOf(*cadrelle::activex::systemColor(index));
}

// The expected edge colours are read from the system table in SetUp, after the base fixture's own
// set-up, and not written as literals. The tests then load or place a frame, bring it to a size
// with sizeTo and read single pixels with at.
class PainterTest : public FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        // The Inside properties are in twips, so this scale must be fixed before a frame is
        // measured: 2 pixels then read as 30.
        cadrelle::activex::setTwipsPerPixel(15);
        shadow = systemRgb(16);
        highlight = systemRgb(20);
    }
    // Qt holds back the resize event of a hidden widget until it is shown, and some events wait in
    // the queue. Showing the frame and sending the posted events makes sure that the painting has
    // run before a pixel is read.
    static void sizeTo(Frame3D& frame, int w, int h) {
        frame.resize(w, h);
        frame.show();
        QCoreApplication::sendPostedEvents();
    }
    // Reads the control's own image and not the screen, so child labels lying over it do not
    // disturb a sample.
    static QRgb at(const Frame3D& frame, int x, int y) { return frame.surface().pixel(x, y); }

    QRgb shadow = 0;
    QRgb highlight = 0;
};

// The stored form of the web client's frames (grey gradient, etched frame).
PropertyBag webClientFrame(std::uint32_t from, std::uint32_t to) {
    PropertyBag bag;
    bag.writeLong("bordertype", 1);
    bag.writeLong("bevelinner", 0);
    bag.writeLong("bevelwidth", 3);
    bag.writeLong("fillgradient", 2);
    // The cast keeps the bit pattern, so a colour with its top bit set can still be stored as a
    // signed 32-bit value.
    bag.writeLong("fillcolor", static_cast<std::int32_t>(from));
    bag.writeLong("backcolor", static_cast<std::int32_t>(to));
    bag.writeInteger("fillstyle", 1);
    bag.writeLong("cornerdiameter", 7);
    return bag;
}

} // namespace

TEST_F(PainterTest, LoginFormOuterFrame) {
    auto frame = load(webClientFrame(0x808080, 0xE0E0E0));
    sizeTo(*frame, 505, 469);
    // Gradient: 463 lines from grey to light grey; the last rows keep the
    // cleared background.
    EXPECT_EQ(at(*frame, 100, 10), qRgb(130, 130, 130));
    EXPECT_EQ(at(*frame, 100, 231), qRgb(0xB0, 0xB0, 0xB0));
    EXPECT_EQ(at(*frame, 100, 462), qRgb(0xE0, 0xE0, 0xE0));
    // These rows lie below the last gradient line at 462 and above the outline at 467. BackColor
    // is also the gradient's end colour, so no seam shows.
    for (int y = 463; y <= 466; ++y)
        EXPECT_EQ(at(*frame, 100, y), qRgb(0xE0, 0xE0, 0xE0)) << y;
    // Etched double line: dark outside and light inside along top and left,
    // dark inside and light outside along right and bottom.
    EXPECT_EQ(at(*frame, 100, 0), shadow);
    EXPECT_EQ(at(*frame, 100, 1), highlight);
    EXPECT_EQ(at(*frame, 0, 100), shadow);
    EXPECT_EQ(at(*frame, 1, 100), highlight);
    // The first outline ends at 504 and the second at 505, both exclusive, so their right edges
    // fall on columns 503 and 504. The bottom edges follow the same rule, at rows 467 and 468.
    EXPECT_EQ(at(*frame, 503, 100), shadow);
    EXPECT_EQ(at(*frame, 504, 100), highlight);
    EXPECT_EQ(at(*frame, 100, 467), shadow);
    EXPECT_EQ(at(*frame, 100, 468), highlight);
    EXPECT_EQ(frame->InsideLeft(), 30);
    EXPECT_EQ(frame->InsideTop(), 30);
    EXPECT_EQ(frame->InsideWidth(), 7515);
    EXPECT_EQ(frame->InsideHeight(), 6975);
    // One more than 505 x 469 in both directions, as the border plan gives it.
    EXPECT_EQ(frame->windowRegion(), QRegion(0, 0, 506, 470));
    EXPECT_TRUE(logLines().isEmpty());
}

TEST_F(PainterTest, InnerCaptionFrameCentresItsCaption) {
    PropertyBag bag = webClientFrame(0x0040C0, 0x80C0FF);
    bag.writeString("caption", "Connexion en cours");
    bag.writeLong("captionalignment", 4);
    bag.writeString("fontname", "Liberation Sans");
    bag.writeSingle("fontsize", 15.75f);
    bag.writeBool("fontbold", true);
    bag.writeLong("forecolor", 0xC0E0FF);
    auto frame = load(bag);
    sizeTo(*frame, 493, 103);
    // 103 - 7 = 96 steps, so row 48 is the middle, with red 223.5 rounded to the even 224, and row
    // 96 is the last line in the end colour.
    EXPECT_EQ(at(*frame, 5, 48), qRgb(224, 128, 64));
    EXPECT_EQ(at(*frame, 5, 96), qRgb(255, 192, 128));
    const auto* label = frame->lblCaption();
    // The label's size depends on the font, so the expected place is worked out from it. The
    // division is in floating point, since an odd difference gives a half pixel.
    EXPECT_DOUBLE_EQ(frame->CaptionLeft(), (493.0 - label->width()) / 2);
    EXPECT_DOUBLE_EQ(frame->CaptionTop(), (103.0 - label->height()) / 2);
    EXPECT_TRUE(label->isVisible());
    EXPECT_FALSE(frame->lblCaptionShadow()->isVisible()); // flat look
    EXPECT_FALSE(frame->lblCaptionBlank()->isVisible());  // no caption band
    EXPECT_EQ(frame->CaptionBandTop(), 0);
}

TEST_F(PainterTest, PaintingOnlyCopiesTheBackBuffer) {
    auto frame = load(webClientFrame(0x808080, 0xE0E0E0));
    sizeTo(*frame, 120, 80);
    // The frame has no caption, so no label text can lie over the samples. The points take in both
    // outlines, the gradient and the far corner of the 120 x 80 frame.
    const QImage shown = frame->grab().toImage();
    for (const QPoint p : {QPoint(0, 0), QPoint(1, 1), QPoint(60, 40), QPoint(119, 79)})
        EXPECT_EQ(shown.pixel(p), at(*frame, p.x(), p.y())) << p.x() << "," << p.y();
}

TEST_F(PainterTest, WindowRegionsAtTheCorners) {
    PropertyBag bag;
    bag.writeLong("BorderType", 13);
    auto rnone = load(bag);
    sizeTo(*rnone, 60, 40);
    // For type 13 the region starts at (1, 1): column 0 is cut along its whole height, (1, 1)
    // itself falls to the rounded corner, and the straight parts of the edge, such as (1, 20) and
    // (30, 1), remain.
    const QRegion r13 = rnone->windowRegion();
    EXPECT_FALSE(r13.contains(QPoint(0, 0)));
    EXPECT_FALSE(r13.contains(QPoint(1, 1)));
    EXPECT_FALSE(r13.contains(QPoint(0, 20)));
    EXPECT_TRUE(r13.contains(QPoint(1, 20)));
    EXPECT_TRUE(r13.contains(QPoint(30, 1)));
    EXPECT_TRUE(r13.contains(QPoint(8, 8)));
    EXPECT_FALSE(r13.contains(QPoint(59, 39)));
    // The computed region must also be the mask set on the widget, or the cut corners would still
    // be shown.
    EXPECT_EQ(rnone->mask(), r13);

    // The bag is reused with one key overwritten, so the three frames differ in their border type
    // alone.
    bag.writeLong("BorderType", 7);
    auto rframe = load(bag);
    sizeTo(*rframe, 60, 40);
    const QRegion r7 = rframe->windowRegion();
    EXPECT_FALSE(r7.contains(QPoint(0, 0)));
    EXPECT_FALSE(r7.contains(QPoint(59, 39)));
    // Type 7 loses its corners like type 13 but keeps the outermost columns, 0 and 59.
    EXPECT_TRUE(r7.contains(QPoint(0, 20)));
    EXPECT_TRUE(r7.contains(QPoint(59, 20)));
    EXPECT_TRUE(r7.contains(QPoint(7, 7)));

    bag.writeLong("BorderType", 3);
    auto square = load(bag);
    sizeTo(*square, 60, 40);
    EXPECT_TRUE(square->windowRegion().contains(QPoint(0, 0)));
    EXPECT_TRUE(square->windowRegion().contains(QPoint(59, 39)));
}

TEST_F(PainterTest, PanelCornerPixels) {
    PropertyBag bag;
    bag.writeLong("BackColor", 0x00FF0000); // blue, to tell it apart
    bag.writeLong("BorderType", 5);
    auto raised = load(bag);
    sizeTo(*raised, 30, 20);
    const QRgb back = qRgb(0, 0, 255);
    // Lines omit their end point. Both highlight lines end at (0, 0), which keeps the back colour,
    // but they start at the other two corners and so own them.
    EXPECT_EQ(at(*raised, 0, 0), back);
    EXPECT_EQ(at(*raised, 29, 0), highlight);
    EXPECT_EQ(at(*raised, 0, 19), highlight);
    EXPECT_EQ(at(*raised, 29, 19), shadow);
    EXPECT_EQ(at(*raised, 15, 0), highlight);
    EXPECT_EQ(at(*raised, 29, 10), shadow);

    bag.writeLong("BorderType", 6);
    auto inserted = load(bag);
    sizeTo(*inserted, 30, 20);
    EXPECT_EQ(at(*inserted, 0, 0), back);
    // In the inserted panel the top and left lines start one pixel in, so three corners show the
    // back colour and only the bottom right one belongs to a line.
    EXPECT_EQ(at(*inserted, 29, 0), back);
    EXPECT_EQ(at(*inserted, 0, 19), back);
    EXPECT_EQ(at(*inserted, 29, 19), highlight);
    EXPECT_EQ(at(*inserted, 15, 0), shadow);
    EXPECT_EQ(at(*inserted, 0, 10), shadow);
    EXPECT_EQ(at(*inserted, 15, 19), highlight);
}

TEST_F(PainterTest, InsertedBevelAndItsInside) {
    PropertyBag bag;
    bag.writeLong("BorderType", 3);
    bag.writeLong("BevelInner", 1);
    bag.writeLong("BevelWidth", 3);
    auto frame = load(bag);
    sizeTo(*frame, 50, 40);
    // The samples lie on the bevel lines of the geometry tests, at 3, 46 and 36, well away from
    // the corners.
    EXPECT_EQ(at(*frame, 10, 3), shadow);
    EXPECT_EQ(at(*frame, 3, 10), shadow);
    EXPECT_EQ(at(*frame, 46, 10), highlight);
    EXPECT_EQ(at(*frame, 10, 36), highlight);
    EXPECT_EQ(frame->InsideLeft(), 60);
    EXPECT_EQ(frame->InsideTop(), 60);
    EXPECT_EQ(frame->InsideWidth(), (50 - 8) * 15);
    EXPECT_EQ(frame->InsideHeight(), (40 - 8) * 15);
}

TEST_F(PainterTest, FloodGrowsInPlaceAndShrinksWithARepaint) {
    PropertyBag bag;
    bag.writeLong("BorderType", 0);
    bag.writeLong("FloodColor", 0x0000FF); // red
    bag.writeLong("BackColor", 0xFFFFFF);
    auto frame = load(bag);
    sizeTo(*frame, 101, 40);
    const QRgb red = qRgb(255, 0, 0);
    // The usable width is 101 - 2 = 99, so column 50 is the last red one. Row 0 and row 39 stay
    // free because the box runs from 1 to 38.
    frame->setFloodPercent(50); // x from 1 to 49.5, rounded to 50
    EXPECT_EQ(at(*frame, 1, 10), red);
    EXPECT_EQ(at(*frame, 50, 10), red);
    EXPECT_NE(at(*frame, 51, 10), red);
    EXPECT_NE(at(*frame, 10, 0), red);
    EXPECT_EQ(at(*frame, 10, 38), red);
    EXPECT_NE(at(*frame, 10, 39), red);
    frame->setFloodPercent(20);
    // A smaller percentage has to take red away, which drawing a smaller box over the old one
    // cannot do.
    EXPECT_NE(at(*frame, 30, 10), red);
    EXPECT_EQ(at(*frame, 15, 10), red);
    frame->setFloodPercent(60); // 99 x 0.6 = 59.4: up to x = 59
    EXPECT_EQ(at(*frame, 59, 10), red);
    EXPECT_NE(at(*frame, 60, 10), red);

    frame->setFloodType(1); // bottom to top: y from 38 up to 19.5 (rounded 20)
    // The earlier sideways fill covered (10, 19), so finding no red there shows that it was wiped
    // as well as that the new box stops at row 20.
    frame->setFloodPercent(50);
    EXPECT_EQ(at(*frame, 10, 20), red);
    EXPECT_NE(at(*frame, 10, 19), red);
    EXPECT_EQ(at(*frame, 99, 38), red);
}

TEST_F(PainterTest, CaptionInTheTopLineOpensABand) {
    PropertyBag bag;
    bag.writeLong("BorderType", 1);
    bag.writeString("Caption", "Titre");
    bag.writeLong("CaptionLocation", 1);
    bag.writeLong("CaptionAlignment", 0);
    auto frame = load(bag);
    sizeTo(*frame, 120, 60);
    const int lh = frame->lblCaption()->height();
    EXPECT_DOUBLE_EQ(frame->CaptionBandTop(), lh / 2.25);
    EXPECT_TRUE(frame->lblCaptionBlank()->isVisible());
    // The plan works with fractions while pixels need whole rows, so the expected row is rounded
    // the way the outline is. Column 100 lies to the right of the short caption.
    const int top = static_cast<int>(std::lround(lh / 2.25));
    EXPECT_EQ(at(*frame, 100, top), shadow);
    EXPECT_EQ(at(*frame, 100, top + 1), highlight);
    // The blank patch lies one pixel round the caption; margin 6 in the frame.
    EXPECT_EQ(frame->lblCaption()->pos(), QPoint(6, 1));
    EXPECT_EQ(frame->lblCaptionBlank()->geometry(),
              QRect(5, 0, frame->lblCaption()->width() + 2, lh + 2));

    frame->setBorderType(5); // panels never show the patch
    EXPECT_FALSE(frame->lblCaptionBlank()->isVisible());
    // The location is still 1, yet the panel's top line is back at row 0: panels take no account
    // of the band.
    EXPECT_EQ(at(*frame, 100, 0), highlight);
}

TEST_F(PainterTest, CaptionPlacesAndLooks) {
    PropertyBag bag;
    bag.writeLong("BorderType", 8);
    bag.writeLong("CaptionLocation", 1);
    bag.writeLong("CaptionAlignment", 2);
    bag.writeString("Caption", "Droite");
    auto frame = load(bag);
    sizeTo(*frame, 150, 60);
    // Top right, rounded raised frame, radius 7, in the frame: 10 pixels in.
    EXPECT_DOUBLE_EQ(frame->CaptionLeft() + frame->lblCaption()->width(), 140);

    frame->setBorderType(1);
    frame->setCaptionLocation(0);
    frame->setBevelInner(2);
    frame->setCaptionAlignment(6); // bottom left with a bevel of 3
    const int lh = frame->lblCaption()->height();
    // The caption margin of 3 for a square border is added to the default bevel width of 3; the
    // bottom gap of 6 is made up in the same way.
    EXPECT_DOUBLE_EQ(frame->CaptionLeft(), 3 + 3);
    EXPECT_DOUBLE_EQ(frame->CaptionTop(), 60 - lh - 6);

    frame->setCaption3D(1);
    // From here to the end of the test this name hides the fixture's pixel reader, so no pixel can
    // be sampled below without renaming it.
    const QPoint at = frame->lblCaption()->pos();
    EXPECT_TRUE(frame->lblCaptionShadow()->isVisible());
    EXPECT_EQ(frame->lblCaptionShadow()->pos(), at + QPoint(1, 1));
    frame->setCaption3D(2);
    EXPECT_EQ(frame->lblCaptionShadow()->pos(), at - QPoint(1, 1));
    frame->setCaption3D(0);
    EXPECT_FALSE(frame->lblCaptionShadow()->isVisible());
}

TEST_F(PainterTest, SolidFillCoversTheGradientInsideTheBorder) {
    PropertyBag bag = webClientFrame(0x808080, 0xE0E0E0);
    bag.writeInteger("fillstyle", 0);
    auto frame = load(bag);
    sizeTo(*frame, 60, 40);
    // The last outline (highlight, from (1, 1)) fills its inside with FillColor.
    EXPECT_EQ(at(*frame, 30, 20), qRgb(128, 128, 128));
    // Row 38 was the bottom edge of the first, shadow outline. The second outline is drawn later
    // and its solid fill covers that edge, so the order of the two shows here.
    EXPECT_EQ(at(*frame, 30, 38), qRgb(128, 128, 128));
}

TEST_F(PainterTest, OverflowsAreLoggedAndThePaintingGoesOn) {
    PropertyBag bag;
    bag.writeLong("BorderType", 7);
    // Doubling this radius does not fit in 32 bits, which gives the one box while reading, and
    // adding 3 for the caption margin does not fit either, so the painter meets the overflow
    // again.
    bag.writeLong("CornerDiameter", 2147483647);
    bag.writeString("Caption", "x");
    bag.writeLong("CaptionLocation", 1);
    auto frame = load(bag);
    ASSERT_EQ(boxes.size(), 1); // the reading's own report
    sizeTo(*frame, 60, 40);
    EXPECT_EQ(boxes.size(), 1); // the painter shows nothing
    const QStringList lines = logLines();
    // At least one line, not exactly one, because the frame may repaint more than once on its way
    // to the final size.
    EXPECT_TRUE(lines.filter("\"UserControl_Resize\"").size() >= 1);
    EXPECT_TRUE(lines.filter("\"DrawCaptionAlignment\"").size() >= 1);
    // D = 0: square corners, square region.
    EXPECT_TRUE(frame->windowRegion().contains(QPoint(0, 0)));
    const int top = static_cast<int>(std::lround(frame->CaptionBandTop()));
    EXPECT_EQ(at(*frame, 0, top), shadow);
    EXPECT_EQ(at(*frame, 59, 39), highlight); // a square corner
}

TEST_F(PainterTest, PictureShowsUnderThePaintingFromTheNextRepaint) {
    PropertyBag bag;
    bag.writeLong("BorderType", 0);
    bag.writeLong("BackColor", 0xFFFFFF);
    auto frame = load(bag);
    sizeTo(*frame, 20, 20);
    QImage image(6, 5, QImage::Format_RGB32);
    image.fill(Qt::red);
    frame->setPicture(cadrelle::activex::Picture::fromImage(image));
    // Setting the picture alone leaves the buffer as it was; the direct call below forces the
    // repaint. The picture is 6 x 5 from the top left, so (3, 3) lies on it and (10, 10) on the
    // background.
    EXPECT_EQ(at(*frame, 3, 3), qRgb(255, 255, 255)); // no repaint yet
    frame->UserControl_Resize();
    EXPECT_EQ(at(*frame, 3, 3), qRgb(255, 0, 0));
    EXPECT_EQ(at(*frame, 10, 10), qRgb(255, 255, 255));
    // The same picture must come back through Qt's property system, which needs the type to pass
    // through a QVariant.
    EXPECT_EQ(frame->property("Picture").value<cadrelle::activex::Picture>(), frame->Picture());
}

TEST_F(PainterTest, DisabledFrameDisablesItsSurface) {
    auto frame = placeNew();
    sizeTo(*frame, 40, 30);
    frame->setEnabledProperty(false);
    // The control's Enabled property has to reach the widget's own state both ways, as Qt uses
    // that state to hold back input.
    EXPECT_FALSE(frame->isEnabled());
    frame->setEnabledProperty(true);
    EXPECT_TRUE(frame->isEnabled());
}
