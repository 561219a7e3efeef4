// The back-buffer surface: where each primitive lands, pixel by pixel.
#include "controls/Frame3D/Surface.h"

#include "platform/activex/OleColor.h"

#include <gtest/gtest.h>

using namespace cadrelle::frame3d;

namespace {

// Drawing operations take this packing while reading a pixel back gives a QRgb, so the same red
// needs two constants.
constexpr std::uint32_t kRed = 0x0000FF; // OLE: red in the low byte
constexpr QRgb kRedRgb = 0xFFFF0000;
constexpr QRgb kWhiteRgb = 0xFFFFFFFF;

// image is declared before surface, so it is constructed before its address is handed over and
// destroyed after the surface. A new QImage has undefined contents; clear() makes it white, and
// backColor must be set before that call.
struct Canvas {
    explicit Canvas(int w, int h) : image(w, h, QImage::Format_RGB32), surface(&image) {
        surface.backColor = 0xFFFFFF;
        surface.clear();
    }
    QRgb at(int x, int y) const { return image.pixel(x, y); }
    QImage image;
    Surface surface;
};

} // namespace

// The four numbers are edges, not a size: from 2 to 12 the last painted column is 11, and from 1
// to 8 the last painted row is 7.
TEST(Surface, RoundRectOutlineIsRightAndBottomExclusive) {
    Canvas c(20, 12);
    c.surface.draw(RoundRectOp{kRed, 2, 1, 12, 8, 0, 0});
    EXPECT_EQ(c.at(2, 1), kRedRgb);
    EXPECT_EQ(c.at(11, 1), kRedRgb);
    EXPECT_EQ(c.at(11, 7), kRedRgb);
    EXPECT_EQ(c.at(2, 7), kRedRgb);
    EXPECT_EQ(c.at(6, 7), kRedRgb);
    EXPECT_EQ(c.at(12, 4), kWhiteRgb);
    EXPECT_EQ(c.at(6, 8), kWhiteRgb);
    EXPECT_EQ(c.at(1, 4), kWhiteRgb);
    // Transparent fill style: the inside stays.
    EXPECT_EQ(c.at(6, 4), kWhiteRgb);
    // Drawing leaves its colour behind in the surface, so later code sees the colour of the last
    // operation.
    EXPECT_EQ(c.surface.foreColor, kRed);
}

TEST(Surface, SolidFillStylePaintsTheInsideWithTheFillColour) {
    Canvas c(20, 12);
    c.surface.fillStyle = Surface::Solid;
    c.surface.fillColor = 0x00FF00; // green
    c.surface.draw(RoundRectOp{kRed, 0, 0, 20, 12, 0, 0});
    // The fill stays within the outline: the middle turns green while the border pixels below
    // remain red.
    EXPECT_EQ(c.at(10, 6), 0xFF00FF00u);
    EXPECT_EQ(c.at(0, 6), kRedRgb);
    EXPECT_EQ(c.at(19, 11), kRedRgb);
}

// The end is left out in whichever direction the line runs. Going up from row 9 to row 2 paints
// rows 9 to 3.
TEST(Surface, LinesLeaveTheirEndPixelOut) {
    Canvas c(10, 10);
    c.surface.draw(LineOp{0, 0, 5, 0, kRed});
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(c.at(x, 0), kRedRgb) << x;
    EXPECT_EQ(c.at(5, 0), kWhiteRgb);
    c.surface.draw(LineOp{9, 9, 9, 2, kRed}); // upwards
    EXPECT_EQ(c.at(9, 9), kRedRgb);
    EXPECT_EQ(c.at(9, 3), kRedRgb);
    EXPECT_EQ(c.at(9, 2), kWhiteRgb);
    // Short lines either way: two pixels, then one.
    c.surface.draw(LineOp{7, 7, 4, 7, kRed});
    EXPECT_EQ(c.at(7, 7), kRedRgb);
    EXPECT_EQ(c.at(5, 7), kRedRgb);
    EXPECT_EQ(c.at(4, 7), kWhiteRgb);
    c.surface.draw(LineOp{2, 8, 2, 9, kRed});
    EXPECT_EQ(c.at(2, 8), kRedRgb);
    EXPECT_EQ(c.at(2, 9), kWhiteRgb);
    // Other line styles take the same pixels' path through the pen.
    c.surface.drawStyle = Surface::Dot;
    c.surface.draw(LineOp{0, 9, 2, 9, kRed});
    // Only the end pixel is checked, because a dotted pen may leave gaps before it.
    EXPECT_EQ(c.at(2, 9), kWhiteRgb);
    c.surface.drawStyle = Surface::InvisibleLine;
    c.surface.draw(LineOp{0, 6, 9, 6, kRed});
    EXPECT_EQ(c.at(1, 6), kWhiteRgb);
    // A line of one point draws nothing.
    c.surface.draw(LineOp{4, 4, 4, 4, kRed});
    EXPECT_EQ(c.at(4, 4), kWhiteRgb);
}

TEST(Surface, SystemColoursComeFromTheContainerTable) {
    Canvas c(10, 10);
    c.surface.draw(LineOp{0, 5, 10, 5, 0x80000010});
    // In 0x80000010 the high bit marks a system colour and the low byte, 0x10 = 16, is its index
    // in the table. The entry is packed with red lowest, hence the shifts below.
    const std::uint32_t shadow = *cadrelle::activex::systemColor(16);
    const QColor expected(shadow & 0xFF, (shadow >> 8) & 0xFF, (shadow >> 16) & 0xFF);
    EXPECT_EQ(QColor(c.at(3, 5)), expected);
}

// Unlike lines and rounded rectangles, a box paints its far edges as well: columns 1 to 4 and rows
// 1 to 3. Rounding 4.5 up to 5 would colour column 5, which has to stay white.
TEST(Surface, BoxesIncludeBothRoundedCorners) {
    Canvas c(10, 10);
    c.surface.draw(BoxOp{1, 1, 4.5, 3, kRed}); // 4.5 rounds to 4
    EXPECT_EQ(c.at(1, 1), kRedRgb);
    EXPECT_EQ(c.at(4, 3), kRedRgb);
    EXPECT_EQ(c.at(5, 3), kWhiteRgb);
    EXPECT_EQ(c.at(4, 4), kWhiteRgb);
    // Corners in any order.
    c.surface.draw(BoxOp{8, 9, 6, 7, kRed});
    EXPECT_EQ(c.at(6, 7), kRedRgb);
    EXPECT_EQ(c.at(8, 9), kRedRgb);
}

TEST(Surface, ClearShowsThePictureUnderThePainting) {
    Canvas c(10, 10);
    c.surface.picture = QImage(3, 2, QImage::Format_RGB32);
    c.surface.picture.fill(Qt::blue);
    c.surface.backColor = 0x000000;
    // The constructor has already cleared to white, so a second clear is needed for the new
    // settings to show. The 3 x 2 picture ends at pixel (2, 1); the next column shows the back
    // colour, so the picture is neither stretched nor tiled.
    c.surface.clear();
    EXPECT_EQ(c.at(2, 1), 0xFF0000FFu);
    EXPECT_EQ(c.at(3, 1), 0xFF000000u);
}

TEST(Region, SquareAndRoundedCorners) {
    // The plain rectangle of type 0 on a 40 x 30 control: (0, 0, 41, 31).
    const QRegion square = roundRectRegion(RegionSpec{0, 0, 41, 31, 0, 0});
    EXPECT_TRUE(square.contains(QPoint(0, 0)));
    EXPECT_TRUE(square.contains(QPoint(39, 29)));
    // Type 13 with radius 7: (1, 1, W, H) with 14 x 14 corners.
    const QRegion rounded = roundRectRegion(RegionSpec{1, 1, 40, 30, 14, 14});
    EXPECT_FALSE(rounded.contains(QPoint(0, 0)));
    EXPECT_FALSE(rounded.contains(QPoint(0, 15)));
    EXPECT_FALSE(rounded.contains(QPoint(1, 1)));
    // The 14 x 14 corner is a circle of radius 7 around (8, 8). The centre of this pixel, (2.5,
    // 2.5), lies about 7.8 away and so falls outside.
    EXPECT_FALSE(rounded.contains(QPoint(2, 2)));
    EXPECT_FALSE(rounded.contains(QPoint(38, 28)));
    EXPECT_FALSE(rounded.contains(QPoint(40, 15))); // right is exclusive
    EXPECT_TRUE(rounded.contains(QPoint(8, 8)));
    EXPECT_TRUE(rounded.contains(QPoint(20, 1)));
    EXPECT_TRUE(rounded.contains(QPoint(1, 15)));
    EXPECT_TRUE(rounded.contains(QPoint(39, 15)));
    EXPECT_TRUE(rounded.contains(QPoint(20, 29)));
    // Left equals right, so the width is 0 and the region is empty although its height is 4.
    EXPECT_TRUE(roundRectRegion(RegionSpec{5, 5, 5, 9, 0, 0}).isEmpty());
}
