/*
 * Checks the colour arithmetic and the geometry of the button as plain function calls, without
 * creating a widget. Colours go from PaletteInputs through computePalette to a finished palette,
 * whose entries are compared with literal values or with results of shiftColor and blendColor. In
 * the layout tests, the text rectangle from layoutCaption is passed on to placePicture, so a wrong
 * caption position also moves the expected picture. The system colour table is shared by the
 * process; the test that replaces it puts the default back.
 */
#include "controls/Knobwell/ColorMath.h"
#include "controls/Knobwell/KnobLayout.h"
#include "platform/activex/OleColor.h"
#include "platform/text/VbColor.h"

#include <gtest/gtest.h>

using namespace cadrelle::controls;
using cadrelle::text::vbRgb;

TEST(KnobColour, ShiftAndBlend) {
    struct Case {
        std::uint32_t in;
        int amount;
        bool proportional;
        bool soft;
        std::uint32_t out;
    };
    // Each channel is shifted separately and held within 0 to 255: 200 + 80 stops at 255 and 10 -
    // 50 at 0. The soft flag halves the amount, rounding towards zero. The proportional flag
    // scales the shift of blue alone, by blue / 192: with -64, red goes from 100 to 36 but blue
    // only from 96 to 64.
    const Case cases[] = {
        {vbRgb(200, 100, 50), 80, false, false, vbRgb(255, 180, 130)},
        {vbRgb(192, 192, 192), 48, true, false, vbRgb(240, 240, 240)},
        {vbRgb(10, 20, 96), -50, false, false, vbRgb(0, 0, 46)},
        {vbRgb(100, 100, 100), -9, false, true, vbRgb(96, 96, 96)},    // -9 \ 2 = -4
        {vbRgb(100, 100, 100), 47, false, true, vbRgb(123, 123, 123)}, // 47 \ 2 = 23
        {vbRgb(100, 100, 96), -64, true, false, vbRgb(36, 36, 64)},    // blue: 96 + (-64*96)\192
        {vbRgb(1, 2, 3), 0, false, false, vbRgb(1, 2, 3)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shiftColor(c.in, c.amount, c.proportional, c.soft), c.out) << c.amount;
    // A channel at 0 takes the amount itself and a channel at 255 stays there.
    EXPECT_EQ(blendColor(0, 176), vbRgb(176, 176, 176));
    EXPECT_EQ(blendColor(vbRgb(0, 0, 255), 128), vbRgb(128, 128, 255));
}

TEST(KnobColour, CustomPaletteFromBackColour) {
    PaletteInputs in;
    in.colorScheme = color_type::kCustom;
    in.buttonType = button_type::kKde2;
    in.backColor = 14215660; // R236 G233 B216
    in.foreColor = vbRgb(1, 2, 3);
    in.foreOver = vbRgb(4, 5, 6);
    in.maskColor = 0xC0C0C0;
    const KnobPalette p = computePalette(in);
    EXPECT_EQ(p.face, vbRgb(236, 233, 216));
    // Light is the face plus 31: only blue, 216 + 31 = 247, stays below the limit. Shadow is the
    // face minus 64 and dark shadow the face minus 192.
    EXPECT_EQ(p.light, vbRgb(255, 255, 247));
    EXPECT_EQ(p.highlight, vbRgb(255, 255, 255));
    EXPECT_EQ(p.shadow, vbRgb(172, 169, 152));
    EXPECT_EQ(p.darkShadow, vbRgb(44, 41, 24));
    EXPECT_EQ(p.text, vbRgb(1, 2, 3));
    EXPECT_EQ(p.textOver, vbRgb(4, 5, 6));
    EXPECT_EQ(p.hotFill, p.face);
    EXPECT_EQ(p.maskRgb, 0xC0C0C0u);
    EXPECT_EQ(shiftColor(p.shadow, -50, false, false), vbRgb(122, 119, 102));
    EXPECT_EQ(shiftColor(p.face, -9, false, false), vbRgb(227, 224, 207));
    in.softBevel = true;
    // The soft bevel halves the 31 to 15, rounding down, which gives (251, 248, 231).
    EXPECT_EQ(computePalette(in).light, shiftColor(vbRgb(236, 233, 216), 15, false, false));
}

TEST(KnobColour, ForceStandardIgnoresTheColourProperties) {
    PaletteInputs a;
    a.colorScheme = color_type::kForceStandard;
    // The copy differs from a only in the three colours set below, so any difference between the
    // palettes would come from them.
    PaletteInputs b = a;
    b.backColor = 0x123456;
    b.foreColor = 0x654321;
    b.foreOver = 0x111111;
    const KnobPalette pa = computePalette(a);
    const KnobPalette pb = computePalette(b);
    EXPECT_EQ(pa.face, pb.face);
    // 12632256 is 0xC0C0C0, a grey of 192 in each channel.
    EXPECT_EQ(pb.face, 12632256u);
    EXPECT_EQ(pb.text, 0u);
    EXPECT_EQ(pb.hotFill, 13741485u);
}

TEST(KnobColour, UseWindowsFollowsTheSystemTable) {
    cadrelle::activex::SystemColorTable table = cadrelle::activex::defaultSystemColors();
    table[15] = vbRgb(212, 208, 200);
    table[13] = vbRgb(0, 0, 0);
    cadrelle::activex::installSystemColors(table);
    PaletteInputs in;
    in.colorScheme = color_type::kUseWindows;
    const KnobPalette p = computePalette(in);
    // The palette is computed while the changed table is installed. The table is reset before the
    // checks, so the tests that follow find the default again.
    cadrelle::activex::resetSystemColors();
    EXPECT_EQ(p.face, vbRgb(212, 208, 200));
    EXPECT_EQ(p.hotFrame, 0u);
    // This is the black of entry 13 blended with 176, so each channel becomes 176.
    EXPECT_EQ(p.hotFill, vbRgb(176, 176, 176));
    // 212 + 48 and 208 + 48 both stop at 255, and blue becomes 248.
    EXPECT_EQ(p.tone, shiftColor(vbRgb(212, 208, 200), 48, false, false));
}

TEST(KnobLayout, RegionCornersPerLook) {
    // Counts the pixels of the w x h rectangle that the region leaves out; anything the region
    // covers beyond that rectangle goes unnoticed.
    auto missing = [](int type, int w, int h) {
        const QRegion r = makeRegion(type, w, h);
        int count = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                count += r.contains(QPoint(x, y)) ? 0 : 1;
        return count;
    };
    EXPECT_EQ(missing(button_type::kSimpleFlat, 22, 22), 0);
    // One pixel is cut at each of the four corners; the 12 further down amount to three per
    // corner.
    EXPECT_EQ(missing(button_type::kKde2, 22, 22), 4);
    EXPECT_EQ(missing(button_type::kWindows16, 30, 20), 4);
    EXPECT_EQ(missing(button_type::kWindowsXP, 22, 22), 12);
    EXPECT_EQ(missing(button_type::kMac, 22, 22), 12);
    EXPECT_EQ(missing(button_type::kJavaMetal, 22, 22), 2);
    const QRegion kde = makeRegion(button_type::kKde2, 40, 20);
    EXPECT_FALSE(kde.contains(QPoint(0, 0)));
    EXPECT_FALSE(kde.contains(QPoint(39, 19)));
    EXPECT_TRUE(kde.contains(QPoint(1, 0)));
    const QRegion java = makeRegion(button_type::kJavaMetal, 40, 20);
    // The two missing pixels are at the top right and bottom left, so this outline is not
    // symmetrical from left to right.
    EXPECT_TRUE(java.contains(QPoint(0, 0)));
    EXPECT_FALSE(java.contains(QPoint(39, 0)));
    EXPECT_FALSE(java.contains(QPoint(0, 19)));
    const QRegion xp = makeRegion(button_type::kWindowsXP, 40, 20);
    EXPECT_FALSE(xp.contains(QPoint(38, 19)));
    EXPECT_TRUE(xp.contains(QPoint(2, 0)));
    const QRegion oval = makeRegion(button_type::kOvalFlat, 40, 20);
    EXPECT_FALSE(oval.contains(QPoint(0, 0)));
    EXPECT_TRUE(oval.contains(QPoint(20, 10)));
    EXPECT_FALSE(oval.contains(QPoint(39, 19)));
}

TEST(KnobLayout, ContentRectangle) {
    // The numbers are edges, not sizes. Left and top are inset by 6 but right and bottom by only
    // 4: 80 - 4 = 76 and 24 - 4 = 20.
    EXPECT_EQ(contentRect(button_type::kKde2, 80, 24), (KnobRect{6, 6, 76, 20}));
    EXPECT_EQ(contentRect(button_type::kSimpleFlat, 22, 22), (KnobRect{3, 3, 19, 19}));
    EXPECT_EQ(contentRect(button_type::kWindows32, 80, 24), (KnobRect{4, 4, 76, 20}));
    EXPECT_EQ(contentRect(10, 80, 24), (KnobRect{3, 3, 77, 21}));
}

TEST(KnobLayout, AccessKeyOfCaption) {
    // The key comes back in lower case. A doubled ampersand is a literal one and is consumed as a
    // pair, so in "&&&a" the third marks the a. An ampersand with nothing after it gives no key.
    const std::pair<const char*, QChar> cases[] = {
        {"&OK", QChar('o')},
        {"Ann&uler", QChar('u')},
        {"A&&B", QChar()},
        {"&", QChar()},
        {"AB&", QChar()},
        {"&&&a", QChar('a')},
        {"R&&D &Cancel", QChar('c')},
        {"a&&b&&c", QChar()},
        {"x", QChar()},
        {"", QChar()},
        {"&&", QChar()},
        {"&&x&", QChar()},
    };
    for (const auto& [caption, key] : cases)
        EXPECT_EQ(accessKeyOf(QString::fromLatin1(caption)), key) << caption;
}

TEST(KnobLayout, CaptionAndPictureLayout) {
    // A fixed measure: 7 pixels a character, one line of 13.
    TextMeasure measure = [](const KnobRect& within, const QString& caption) {
        return KnobRect{within.left, within.top, within.left + 7 * int(caption.size()),
                        within.top + 13};
    };
    // 100 x 30, picture 16 x 16 on the left: measuring rect starts at 17.
    TextLayout t = layoutCaption("Valider", pic_position::kLeft, 100, 30, 16, 16, measure);
    EXPECT_EQ(t.textWidth, 49);
    EXPECT_EQ(t.textHeight, 13);
    EXPECT_EQ(t.text,
              (KnobRect{17 + 17, 1 + 8, 17 + 17 + 49, 1 + 8 + 13})); // ((100-66)\2, (30-14)\2)
    EXPECT_EQ(t.textDown, t.text.moved(1, 1));
    // The picture ends 4 pixels before the text and is centred vertically: x = 34 - 16 - 4 = 14, y
    // = (30 - 16) / 2 = 7.
    EXPECT_EQ(placePicture(t.text, true, pic_position::kLeft, 100, 30, 16, 16),
              QPoint(34 - 16 - 4, 7));
    // Right: moved by ((W - r - picW - 4) \ 2, (H - b) \ 2).
    t = layoutCaption("OK", pic_position::kRight, 100, 30, 16, 16, measure);
    // "OK" is 14 wide and measured from 1, so its right edge is 15. The shift is 65 / 2 = 32,
    // which puts the text at 33 to 47 and the picture at 51.
    EXPECT_EQ(t.text.left, 1 + (100 - 15 - 16 - 4) / 2);
    EXPECT_EQ(placePicture(t.text, true, pic_position::kRight, 100, 30, 16, 16).x(),
              t.text.right + 4);
    // Top and bottom.
    t = layoutCaption("OK", pic_position::kTop, 100, 50, 16, 16, measure);
    // The measured text starts below the picture at 17 and ends at 30. Moved by 10 it starts at
    // 27, and the picture lands at y = 27 - 16 - 2 = 9.
    EXPECT_EQ(t.text.top, 17 + (50 - 30) / 2);
    EXPECT_EQ(placePicture(t.text, true, pic_position::kTop, 100, 50, 16, 16),
              QPoint(42, t.text.top - 16 - 2));
    t = layoutCaption("OK", pic_position::kBottom, 100, 50, 16, 16, measure);
    // The shift is 16 / 2 = 8, so the text covers 9 to 22 and the picture starts at 24.
    EXPECT_EQ(t.text.top, 1 + (50 - 14 - 16 - 4) / 2);
    EXPECT_EQ(placePicture(t.text, true, pic_position::kBottom, 100, 50, 16, 16).y(),
              t.text.bottom + 2);
    // Empty caption or background: centred whatever the position.
    EXPECT_EQ(placePicture(t.text, false, pic_position::kLeft, 22, 22, 16, 16), QPoint(3, 3));
    EXPECT_EQ(placePicture(t.text, true, pic_position::kBackground, 22, 22, 16, 16), QPoint(3, 3));
}
