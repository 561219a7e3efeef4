/*
 * Checks plain conversions: OLE colour values to RGB, twips and HIMETRIC units to pixels and back,
 * and Qt keys, buttons and modifiers to numeric event codes. The system colour table and the
 * twips-per-pixel ratio are shared by the whole process, so a test that replaces one puts a known
 * value back before it ends.
 */
#include "platform/activex/InputCodes.h"
#include "platform/activex/Metrics.h"
#include "platform/activex/OleColor.h"

#include <QString>

#include <gtest/gtest.h>

using namespace cadrelle::activex;

TEST(OleColor, TranslatesPlainSystemAndBadValues) {
    resetSystemColors();
    EXPECT_EQ(translateOleColor(0x00123456u), 0x00123456u);
    // The high bit marks a system colour and the low byte is its index: 0x8000000F reads entry 15.
    EXPECT_EQ(translateOleColor(0x8000000Fu), defaultSystemColors()[15]);
    EXPECT_EQ(translateOleColor(systemColorRef(18)), defaultSystemColors()[18]);
    // A top byte of 0x02 marks a palette-relative RGB value; the byte is dropped and the colour
    // kept.
    EXPECT_EQ(translateOleColor(0x02102030u), 0x00102030u);
    EXPECT_FALSE(translateOleColor(0x80000040u).has_value()); // no such index
    EXPECT_FALSE(translateOleColor(0x01000005u).has_value()); // palette index without a palette
    EXPECT_EQ(translateOleColorOrBlack(0x80000040u), 0u);
}

TEST(OleColor, TableCanBeReplacedAndReset) {
    SystemColorTable table{};
    table[15] = 0x00C0C0C0u;
    installSystemColors(table);
    EXPECT_EQ(translateOleColorOrBlack(0x8000000Fu), 0x00C0C0C0u);
    resetSystemColors();
    EXPECT_EQ(translateOleColorOrBlack(0x8000000Fu), defaultSystemColors()[15]);
}

TEST(Metrics, TwipsAndHimetricRoundHalfToEven) {
    setTwipsPerPixel(15);
    EXPECT_EQ(twipsToPixels(1500), 100);
    // At 15 twips a pixel, 37.5 twips is 2.5 pixels; rounding halves up would give 3.
    EXPECT_EQ(twipsToPixels(22.5), 2); // 1.5 -> 2
    EXPECT_EQ(twipsToPixels(37.5), 2); // 2.5 -> 2
    // The ratio 15 means 1440 / 15 = 96 pixels an inch, and an inch is 2540 HIMETRIC units.
    EXPECT_EQ(pixelsToHimetric(96), 2540);
    EXPECT_EQ(himetricToPixels(2540), 96);
    EXPECT_EQ(himetricToPixels(423), 16); // 15.99...
    setTwipsPerPixel(0);                  // refused
    EXPECT_EQ(twipsPerPixel(), 15);
    setTwipsPerPixel(12);
    EXPECT_EQ(twipsToPixels(1440), 120);
    setTwipsPerPixel(15);
}

TEST(InputCodes, KeysButtonsAndShift) {
    const std::pair<int, short> keys[] = {
        {Qt::Key_A, 65},      {Qt::Key_Z, 90},      {Qt::Key_0, 48},      {Qt::Key_F1, 112},
        {Qt::Key_Return, 13}, {Qt::Key_Enter, 13},  {Qt::Key_Escape, 27}, {Qt::Key_Space, 32},
        {Qt::Key_Left, 37},   {Qt::Key_Up, 38},     {Qt::Key_Right, 39},  {Qt::Key_Down, 40},
        {Qt::Key_Tab, 9},     {Qt::Key_Delete, 46}, {Qt::Key_Shift, 16},  {Qt::Key_unknown, 0},
    };
    for (const auto& [qt, vk] : keys)
        EXPECT_EQ(virtualKeyCode(qt), vk) << qt;
    EXPECT_EQ(mouseButtonCode(Qt::LeftButton), 1);
    EXPECT_EQ(mouseButtonCode(Qt::RightButton), 2);
    EXPECT_EQ(mouseButtonCode(Qt::MiddleButton), 4);
    // Button codes are bits, so left (1) and middle (4) together give 5.
    EXPECT_EQ(mouseButtonsCode(Qt::LeftButton | Qt::MiddleButton), 5);
    // Shift is 1, Ctrl 2 and Alt 4, so Shift with Alt gives 5.
    EXPECT_EQ(shiftCode(Qt::ShiftModifier | Qt::AltModifier), 5);
    EXPECT_EQ(shiftCode(Qt::ControlModifier), 2);
    EXPECT_EQ(keyAsciiOf(QStringLiteral("é")), 0xE9);
    // The euro sign is U+20AC in Unicode, so 0x80 proves that the code page's byte is returned,
    // not the code point.
    EXPECT_EQ(keyAsciiOf(QStringLiteral("€")), 0x80);
    EXPECT_EQ(keyAsciiOf(QString()), 0);
    EXPECT_EQ(keyAsciiOf(QStringLiteral("\u4E00")), 0); // no Windows-1252 byte
}
