#include "controls/Knobwell/KnobCanvas.h"
#include "controls/Knobwell/PictureBlit.h"

#include <gtest/gtest.h>

using namespace cadrelle::controls;
using cadrelle::activex::Picture;

namespace {
constexpr std::uint32_t kMask = 0xC0C0C0u;
constexpr std::uint32_t kBack = 0x00302010u; // R16 G32 B48

// A 13 x 3 picture (13 * 3 bytes a row is not a multiple of 4): column 0
// mask colour, column 1 pure red, column 2 pure green, column 3 pure blue,
// column 4 white, the rest dark grey R60 G60 B60.
Picture samplePicture() {
    QImage img(13, 3, QImage::Format_RGB32);
    img.fill(QColor(60, 60, 60));
    for (int y = 0; y < 3; ++y) {
        img.setPixel(0, y, qRgb(192, 192, 192));
        img.setPixel(1, y, qRgb(255, 0, 0));
        img.setPixel(2, y, qRgb(0, 255, 0));
        img.setPixel(3, y, qRgb(0, 0, 255));
        img.setPixel(4, y, qRgb(255, 255, 255));
    }
    return Picture::fromImage(img);
}

QImage background() {
    QImage img(20, 6, QImage::Format_RGB32);
    img.fill(QColor::fromRgb(toQRgb(kBack)));
    return img;
}

std::uint32_t at(const QImage& img, int x, int y) {
    return fromQRgb(img.pixel(x, y));
}
} // namespace

TEST(PictureBlit, GreyValuesRoundHalfToEven) {
    EXPECT_EQ(greyValue(255, 0, 0), 76);
    EXPECT_EQ(greyValue(0, 255, 0), 150);
    EXPECT_EQ(greyValue(0, 0, 255), 28);
    EXPECT_EQ(greyValue(255, 255, 255), 254); // 76 + 150.45 + 28.05 = 254.5, to even
}

TEST(PictureBlit, MaskColourIsTransparentOnlyWhenAsked) {
    QImage img = background();
    BlitOptions o;
    o.maskRgb = kMask;
    o.maskColor = kMask;
    blitPicture(img, 2, 1, 13, 3, samplePicture(), o);
    EXPECT_EQ(at(img, 2, 1), kBack); // mask pixel: background stays
    EXPECT_EQ(at(img, 3, 1), 0x0000FFu);
    EXPECT_EQ(at(img, 14, 3), 0x3C3C3Cu); // last column of a 13-wide row
    EXPECT_EQ(at(img, 15, 3), kBack);     // beyond the picture
    EXPECT_EQ(at(img, 2, 4), kBack);      // below it
    o.useMaskColor = false;
    QImage img2 = background();
    blitPicture(img2, 2, 1, 13, 3, samplePicture(), o);
    EXPECT_EQ(at(img2, 2, 1), kMask);
}

TEST(PictureBlit, GreyscaleFadeAndSilhouettes) {
    BlitOptions o;
    o.maskRgb = kMask;
    o.maskColor = kMask;
    o.greyscale = true;
    QImage g = background();
    blitPicture(g, 0, 0, 13, 3, samplePicture(), o);
    EXPECT_EQ(at(g, 1, 0), 0x4C4C4Cu); // 76
    EXPECT_EQ(at(g, 2, 0), 0x969696u); // 150
    EXPECT_EQ(at(g, 3, 0), 0x1C1C1Cu); // 28
    EXPECT_EQ(at(g, 0, 0), kBack);

    o.greyscale = false;
    o.fade = true;
    QImage f = background();
    blitPicture(f, 0, 0, 13, 3, samplePicture(), o);
    // (2 * P + D) \ 3 per channel: red (255, 0, 0) over (16, 32, 48).
    EXPECT_EQ(at(f, 1, 0), cadrelle::controls::fromQRgb(qRgb((510 + 16) / 3, 32 / 3, 48 / 3)));

    o.fade = false;
    o.tint = 0x00112233;
    o.skipBright = true;
    QImage s = background();
    blitPicture(s, 0, 0, 13, 3, samplePicture(), o);
    EXPECT_EQ(at(s, 1, 0), 0x00112233u); // red: sum 255, painted
    EXPECT_EQ(at(s, 4, 0), kBack);       // white: sum 765 > 384, left out
    EXPECT_EQ(at(s, 0, 0), kBack);       // transparent
    EXPECT_EQ(at(s, 6, 0), 0x00112233u);
}

TEST(PictureBlit, ZeroSizeOrNoImageDrawsNothing) {
    QImage img = background();
    const QImage before = img;
    BlitOptions o;
    blitPicture(img, 0, 0, 0, 3, samplePicture(), o);
    blitPicture(img, 0, 0, 5, 5, Picture(), o);
    blitPicture(img, 0, 0, 5, 5, Picture::empty(), o);
    EXPECT_EQ(img, before);
}

TEST(KnobCanvasPrimitives, FrameLineAndRectRules) {
    QImage img(6, 5, QImage::Format_RGB32);
    KnobCanvas cv(img);
    cv.clear(0);
    cv.frame(1, 2, 3, 4, 0, false);
    // c1 left column rows 0..3 and top row 0..4; c2 right column and bottom row.
    EXPECT_EQ(cv.at(0, 0), 1u);
    EXPECT_EQ(cv.at(0, 3), 1u);
    EXPECT_EQ(cv.at(0, 4), 2u);
    EXPECT_EQ(cv.at(4, 0), 1u);
    EXPECT_EQ(cv.at(5, 0), 2u);
    EXPECT_EQ(cv.at(5, 4), 2u);
    EXPECT_EQ(cv.at(1, 1), 3u);
    EXPECT_EQ(cv.at(1, 2), 3u);
    EXPECT_EQ(cv.at(4, 1), 4u);
    EXPECT_EQ(cv.at(1, 3), 4u);
    EXPECT_EQ(cv.at(2, 2), 0u);
    cv.clear(0);
    cv.line(0, 2, 4, 2, 9); // end point excluded
    EXPECT_EQ(cv.at(3, 2), 9u);
    EXPECT_EQ(cv.at(4, 2), 0u);
    cv.rect(1, 1, 3, 2, 7, true);
    EXPECT_EQ(cv.at(1, 1), 7u);
    EXPECT_EQ(cv.at(3, 2), 7u);
    EXPECT_EQ(cv.at(4, 1), 0u);
    cv.rect(3, 3, -2, 2, 8, false); // inverted: nothing
    EXPECT_EQ(cv.at(2, 3), 0u);
    const QImage before = img;
    cv.focusRect({0, 0, 6, 5});
    EXPECT_NE(img, before);
    cv.focusRect({0, 0, 6, 5});
    EXPECT_EQ(img, before);
}

TEST(KnobCanvasPrimitives, StraightLinesMatchTheStepByStepRule) {
    // Every horizontal and vertical line from and to points inside, on and
    // beyond the edges of a small image, both directions: the pixels are
    // those of the step-by-step walk that stops before the end point, the
    // part outside the image dropped.
    const int W = 5, H = 4;
    for (int fixed = -1; fixed <= 5; ++fixed)
        for (int a = -2; a <= 6; ++a)
            for (int b = -2; b <= 6; ++b)
                for (bool across : {true, false}) {
                    QImage img(W, H, QImage::Format_RGB32);
                    KnobCanvas cv(img);
                    cv.clear(0);
                    QImage expected = img;
                    const int step = a < b ? 1 : -1;
                    for (int t = a; t != b; t += step) {
                        const int x = across ? t : fixed;
                        const int y = across ? fixed : t;
                        if (x >= 0 && y >= 0 && x < W && y < H)
                            expected.setPixel(x, y, toQRgb(5));
                    }
                    if (across)
                        cv.line(a, fixed, b, fixed, 5);
                    else
                        cv.line(fixed, a, fixed, b, 5);
                    ASSERT_EQ(img, expected) << (across ? "across " : "down ") << fixed << ": "
                                             << a << " to " << b;
                }
}
