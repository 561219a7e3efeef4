// VistaProg: clamps, stored properties and the bitmap bar.
#include "controls/VistaProg/BarBitmaps.h"
#include "controls/VistaProg/BarLogic.h"
#include "controls/VistaProg/VistaProg.h"

#include "platform/activex/Metrics.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using namespace cadrelle::vistaprog;
using cadrelle::activex::PropertyBag;

namespace {

// Returns a bar that is laid out and shown. The scale is set first because the expected sizes are
// in twips: at 15 twips a pixel, the default 100 pixels make 1500 twips. Posted events are then
// delivered so that the checks see the finished layout.
std::unique_ptr<VistaProg> placed(int widthPixels = 100) {
    cadrelle::activex::setTwipsPerPixel(15);
    auto bar = std::make_unique<VistaProg>();
    bar->initProperties();
    bar->resize(widthPixels, 15);
    bar->show();
    QCoreApplication::sendPostedEvents();
    return bar;
}

// Takes the stored-properties path instead of initProperties(). The bar is neither sized nor
// shown, so a test that needs the layout must do that itself.
std::unique_ptr<VistaProg> loaded(const PropertyBag& bag) {
    auto bar = std::make_unique<VistaProg>();
    bar->readProperties(bag);
    return bar;
}

// Drops the alpha byte, so colours can be compared as plain 0xRRGGBB.
QRgb pixel(BarBitmap which, int x, int y) {
    return barBitmap(which).pixel(x, y) & 0xFFFFFF;
}

} // namespace

TEST(BarLogic, Clamps) {
    EXPECT_EQ(clampValue(150, 0, 100), 100);
    EXPECT_EQ(clampValue(5, 20, 100), 20);
    EXPECT_EQ(clampValue(50, 20, 100), 50);
    struct MaxCase {
        int given, min, result;
    };
    // A negative or zero Max first becomes 1, and the result must then lie above Min: 5 with Min
    // 20 gives 21.
    for (const MaxCase& c : {MaxCase{0, 0, 1}, MaxCase{-7, 0, 1}, MaxCase{20, 20, 21},
                             MaxCase{5, 20, 21}, MaxCase{100, 20, 100}})
        EXPECT_EQ(clampMax(c.given, c.min), c.result) << c.given << " " << c.min;
    struct MinCase {
        int given, max, result;
    };
    // A Min that is not below Max becomes Max - 1, and the floor of 0 comes last: with Max 0, 5
    // would give -1 and ends as 0.
    for (const MinCase& c : {MinCase{100, 100, 99}, MinCase{150, 100, 99}, MinCase{-3, 100, 0},
                             MinCase{5, 1, 0}, MinCase{5, 0, 0}, MinCase{30, 100, 30}})
        EXPECT_EQ(clampMin(c.given, c.max), c.result) << c.given << " " << c.max;
}

// The width is total * value / max, and Min plays no part: 1500 * 1 / 3 = 500.
TEST(BarLogic, FillMeasuresValueAgainstMaxFromZero) {
    EXPECT_EQ(barWidthTwips(1500, 50, 100), 750);
    EXPECT_EQ(barWidthTwips(1500, 1, 3), 500);
    EXPECT_EQ(barWidthTwips(1500, 20, 100), 300); // with Min 20: still a fifth
    EXPECT_EQ(barWidthTwips(1500, 100, 100), 1500);
    EXPECT_EQ(barWidthTwips(1000, 1, 8), 125);
    EXPECT_EQ(barWidthTwips(100, 1, 8), 12); // 12.5 rounds to even
    EXPECT_EQ(barWidthTwips(1500, 0, 0), 0); // no division by zero
    // 1500 times the largest int does not fit in 32 bits, so the product must be formed in a wider
    // type.
    EXPECT_EQ(barWidthTwips(1500, std::numeric_limits<int>::max(), std::numeric_limits<int>::max()),
              1500);
}

TEST(BarBitmaps, TablesOfTheSixPictures) {
    // Each picture is 2 pixels wide and 15 high, which is why the control has a fixed height and
    // its caps take 2 * 15 = 30 twips.
    for (BarBitmap b : {BarBitmap::Track, BarBitmap::Fill, BarBitmap::LeftOff, BarBitmap::LeftOn,
                        BarBitmap::RightOff, BarBitmap::RightOn})
        EXPECT_EQ(barBitmap(b).size(), QSize(2, 15));
    EXPECT_EQ(pixel(BarBitmap::Track, 0, 0), 0xB2B2B2u);
    EXPECT_EQ(pixel(BarBitmap::Track, 1, 14), 0x8C8C8Cu);
    EXPECT_EQ(pixel(BarBitmap::Fill, 1, 7), 0x00D228u);
    // Left caps: outer column first; right caps: inner column first.
    EXPECT_EQ(pixel(BarBitmap::LeftOff, 0, 0), 0xF7F7F7u);
    EXPECT_EQ(pixel(BarBitmap::LeftOff, 1, 1), 0xDADADAu);
    EXPECT_EQ(pixel(BarBitmap::LeftOn, 1, 1), 0xCDFFCDu);
    EXPECT_EQ(pixel(BarBitmap::LeftOn, 1, 14), 0x9E9E9Eu);
    EXPECT_EQ(pixel(BarBitmap::RightOff, 0, 13), 0xC3C3C3u);
    EXPECT_EQ(pixel(BarBitmap::RightOn, 0, 12), 0x10DE2Eu);
    EXPECT_EQ(pixel(BarBitmap::RightOn, 1, 14), 0xF3F3F3u);
}

TEST(VistaProgControl, NewInstanceAndLets) {
    auto bar = placed();
    EXPECT_EQ(bar->Max(), 100);
    EXPECT_EQ(bar->Min(), 0);
    EXPECT_EQ(bar->Value(), 50);
    // The spy is attached after setup, so only the lets made below are recorded.
    QSignalSpy spy(bar.get(), &VistaProg::propertyChanged);
    // No setter rejects its input; each moves it to the nearest allowed value, so the getters can
    // differ from what was passed.
    bar->setValue(150);
    EXPECT_EQ(bar->Value(), 100);
    bar->setMin(20);
    bar->setValue(5);
    EXPECT_EQ(bar->Value(), 20);
    bar->setValue(80);
    bar->setMax(10); // not above Min: Min + 1, Value pulled down through its let
    EXPECT_EQ(bar->Max(), 21);
    EXPECT_EQ(bar->Value(), 21);
    bar->setMax(0);
    EXPECT_EQ(bar->Max(), 21); // 1, then not above Min 20: 21
    bar->setMin(50);           // not below Max: Max - 1
    EXPECT_EQ(bar->Min(), 20);
    bar->setMin(-4);
    EXPECT_EQ(bar->Min(), 0);
    bar->setMax(-5);
    EXPECT_EQ(bar->Max(), 1);
    EXPECT_EQ(bar->Value(), 1);
    QStringList names;
    for (const auto& args : spy)
        names << args.at(0).toString();
    // A let notifies even when the stored number does not change, as with setMax(0) and
    // setMin(50). When a new Max pulls Value down, "Value" is announced before "Max", which
    // accounts for both Value, Max pairs.
    EXPECT_EQ(names, (QStringList{"Value", "Min", "Value", "Value", "Value", "Max", "Max", "Min",
                                  "Min", "Value", "Max"}));
}

TEST(VistaProgControl, StoredPropertiesInAnyCaseWithDefaults) {
    PropertyBag bag;
    bag.writeLong("value", 20);
    bag.writeLong("MIN", 10);
    bag.writeLong("max", 200);
    auto bar = loaded(bag);
    EXPECT_EQ(bar->Max(), 200);
    EXPECT_EQ(bar->Min(), 10);
    EXPECT_EQ(bar->Value(), 20);
    PropertyBag written;
    bar->writeProperties(written);
    // Keys are written under their proper names, whatever case they were read in.
    EXPECT_EQ(written.keys(), (QStringList{"Max", "Min", "Value"}));
    EXPECT_EQ(written.readLong("Max", 0), 200);
    EXPECT_EQ(written.readLong("Min", 0), 10);
    EXPECT_EQ(written.readLong("Value", 0), 20);
    // Missing keys read their defaults, which are not written back.
    auto fresh = loaded(PropertyBag());
    EXPECT_EQ(fresh->Max(), 100);
    EXPECT_EQ(fresh->Min(), 0);
    EXPECT_EQ(fresh->Value(), 50);
    PropertyBag none;
    fresh->writeProperties(none);
    // Properties equal to their defaults are left out, so an untouched bar writes an empty bag.
    EXPECT_EQ(none.size(), 0);
    // Reading goes through the lets, Max first.
    PropertyBag clamped;
    // Traced in reading order: Max 0 becomes 1, Min 5 is not below 1 and becomes 0, and Value 9 is
    // cut to 1.
    clamped.writeLong("Max", 0);
    clamped.writeLong("Min", 5);
    clamped.writeLong("Value", 9);
    auto c = loaded(clamped);
    EXPECT_EQ(c->Max(), 1);
    EXPECT_EQ(c->Min(), 0);
    EXPECT_EQ(c->Value(), 1);
}

// An unreadable entry does not stop the load: the other keys are still applied, and a missing Max
// still gets its default of 100.
TEST(VistaProgControl, ABadKeyIsSkipped) {
    PropertyBag bag;
    bag.writeString("Value", "moitié");
    bag.writeLong("Min", 10);
    auto bar = loaded(bag);
    EXPECT_EQ(bar->Max(), 100);
    EXPECT_EQ(bar->Min(), 10);
    EXPECT_EQ(bar->Value(), 10); // raised to Min by the Min let; the bad key left it
    // A Max that cannot be read leaves the bar empty instead of dividing by 0.
    PropertyBag noMax;
    noMax.writeString("Max", "beaucoup");
    noMax.writeLong("Value", 30);
    auto empty = loaded(noMax);
    EXPECT_EQ(empty->Max(), 0);
    // With Max at 0, the stored Value of 30 is clamped down to 0.
    EXPECT_EQ(empty->Value(), 0);
    empty->resize(100, 15);
    empty->show();
    QCoreApplication::sendPostedEvents();
    // The fill never gets narrower than one pixel, 15 twips, even for an empty bar.
    EXPECT_EQ(empty->part("Barmain")->width, 15);
    EXPECT_EQ(empty->part("Barright")->picture, barBitmap(BarBitmap::RightOff));
    EXPECT_EQ(empty->part("BarLeft")->picture, barBitmap(BarBitmap::LeftOff));
}

TEST(VistaProgControl, PartsFollowTheValue) {
    auto bar = placed(100); // 1500 twips
    EXPECT_EQ(bar->part("Barmain")->width, 750);
    // The right cap starts at 1500 - 30 = 1470.
    EXPECT_EQ(bar->part("Barright")->left, 1470);
    EXPECT_EQ(bar->part("Barback")->width, 1500);
    EXPECT_EQ(bar->part("BarLeft")->picture, barBitmap(BarBitmap::LeftOn));
    EXPECT_EQ(bar->part("Barright")->picture, barBitmap(BarBitmap::RightOff));
    bar->setValue(0);
    EXPECT_EQ(bar->part("Barmain")->width, 15);
    EXPECT_EQ(bar->part("BarLeft")->picture, barBitmap(BarBitmap::LeftOff));
    bar->setValue(1);
    // The left cap lights up as soon as Value is above 0, while the right one waits until Value
    // reaches Max.
    EXPECT_EQ(bar->part("BarLeft")->picture, barBitmap(BarBitmap::LeftOn));
    bar->setValue(99);
    EXPECT_EQ(bar->part("Barright")->picture, barBitmap(BarBitmap::RightOff));
    bar->setValue(100);
    EXPECT_EQ(bar->part("Barright")->picture, barBitmap(BarBitmap::RightOn));
    EXPECT_EQ(bar->part("Barmain")->width, 1500);
    // Value is still 100 here, so this also pulls it down to 3 before it is set to 1.
    bar->setMax(3);
    bar->setValue(1);
    EXPECT_EQ(bar->part("Barmain")->width, 500);
    EXPECT_EQ(bar->part("nothing"), nullptr);
}

TEST(VistaProgControl, BackBufferShowsTrackFillAndCaps) {
    auto bar = placed(100);
    // The reference is kept across setValue() below, so the checks after it rely on the bar
    // redrawing this same image, without waiting for events.
    const QImage& image = bar->surface();
    auto at = [&](int x, int y) { return image.pixel(x, y) & 0xFFFFFF; };
    EXPECT_EQ(at(0, 0), 0xF7F7F7u);  // left cap, outer column
    EXPECT_EQ(at(1, 1), 0xCDFFCDu);  // full left cap, inner column
    EXPECT_EQ(at(20, 7), 0x00D228u); // the fill
    // At half value the fill is 750 / 15 = 50 pixels wide: column 49 is its last and column 50
    // already shows the track.
    EXPECT_EQ(at(49, 7), 0x00D228u);
    EXPECT_EQ(at(50, 7), 0xCACACAu); // the track
    EXPECT_EQ(at(98, 1), 0xDADADAu); // empty right cap, inner column
    EXPECT_EQ(at(99, 0), 0xF7F7F7u);
    bar->setValue(100);
    EXPECT_EQ(at(98, 1), 0xCDFFCDu);
    EXPECT_EQ(at(80, 7), 0x00D228u);
    // Checks that the widget's own painting shows the buffer's content.
    const QImage shown = bar->grab().toImage();
    EXPECT_EQ(shown.pixel(80, 7) & 0xFFFFFF, 0x00D228u);
}

TEST(VistaProgControl, AlwaysFifteenPixelsHigh) {
    auto bar = placed(100);
    // A taller size is undone once the events have run; the twips setter below is held to 225
    // without any event.
    bar->resize(100, 40);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(bar->height(), 15);
    EXPECT_EQ(bar->heightTwips(), 225);
    bar->setHeightTwips(1000);
    EXPECT_EQ(bar->heightTwips(), 225);
    bar->resize(60, 15);
    QCoreApplication::sendPostedEvents();
    // 60 pixels are 900 twips, so the right cap moves while the height stays the same.
    EXPECT_EQ(bar->part("Barright")->left, 900 - 30);
    EXPECT_EQ(bar->part("Barback")->width, 900);
}
