#include "platform/activex/Metrics.h"
#include "platform/activex/OleColor.h"

#include <gtest/gtest.h>

using namespace cadrelle::activex;

TEST(OleColor, TranslatesPlainSystemAndBadValues) {
    resetSystemColors();
    EXPECT_EQ(translateOleColor(0x00123456u), 0x00123456u);
    EXPECT_EQ(translateOleColor(0x8000000Fu), defaultSystemColors()[15]);
    EXPECT_EQ(translateOleColor(systemColorRef(18)), defaultSystemColors()[18]);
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
    EXPECT_EQ(twipsToPixels(22.5), 2); // 1.5 -> 2
    EXPECT_EQ(twipsToPixels(37.5), 2); // 2.5 -> 2
    EXPECT_EQ(pixelsToHimetric(96), 2540);
    EXPECT_EQ(himetricToPixels(2540), 96);
    EXPECT_EQ(himetricToPixels(423), 16); // 15.99...
    setTwipsPerPixel(0);                  // refused
    EXPECT_EQ(twipsPerPixel(), 15);
    setTwipsPerPixel(12);
    EXPECT_EQ(twipsToPixels(1440), 120);
    setTwipsPerPixel(15);
}
