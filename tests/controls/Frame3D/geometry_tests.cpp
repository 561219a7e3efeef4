// The frame's layout and drawing plans as plain functions.
#include "controls/Frame3D/FrameGeometry.h"

#include <gtest/gtest.h>

#include <limits>

using namespace cadrelle::frame3d;

namespace {

// The first two have the top bit set, which marks a system colour with its index in the low part
// (0x14 is 20, 0x10 is 16); kBk is a plain colour. The plans carry these values through
// unresolved, so the tests can compare pens with the constants directly.
constexpr std::uint32_t kHl = 0x80000014;
constexpr std::uint32_t kSh = 0x80000010;
constexpr std::uint32_t kBk = 0x00E0E0E0;

// Stands in for the colour lookup where none is expected. If a plain colour went through it, all
// its parts would come out 0 and the checks on them would fail.
std::uint32_t noSystemColours(int) {
    return 0;
}

// Both at() and std::get throw on a bad index or another kind of operation, so a wrong plan ends
// the test instead of reading a wrong object. The reference points into ops, which must outlive
// it.
const RoundRectOp& roundRectAt(const DrawOps& ops, std::size_t index) {
    return std::get<RoundRectOp>(ops.at(index));
}

} // namespace

TEST(CaptionBand, OpensOnlyForATextInFrameWithoutBevel) {
    // A row holds the inputs and the expected band. The band moves one edge only: the top for
    // alignments 0 and 2, the bottom for 7, each by the caption height over 2.25. In the rows
    // where it stays closed, the edges are 0 and the full height, and no blank patch is asked for.
    struct Case {
        int bevel, location;
        bool empty;
        int alignment;
        double top, bottom;
        bool blank;
    };
    const Case cases[] = {
        {0, 1, false, 0, 13 / 2.25, 100, true}, // top row
        {0, 1, false, 2, 13 / 2.25, 100, true},
        {0, 1, false, 7, 0, 100 - 13 / 2.25, true}, // bottom row
        {0, 1, false, 4, 0, 100, false},            // middle row never
        {0, 1, true, 0, 0, 100, false},             // empty caption never
        {1, 1, false, 0, 0, 100, false},            // an inner bevel never
        {0, 0, false, 0, 0, 100, false},            // inside the frame
        {0, 2, false, 0, 0, 100, false},            // only location 1 opens it
    };
    for (const Case& c : cases) {
        const CaptionBand band = captionBand(c.bevel, c.location, c.empty, c.alignment, 100, 13);
        EXPECT_DOUBLE_EQ(band.top, c.top) << c.bevel << c.location << c.alignment;
        EXPECT_DOUBLE_EQ(band.bottom, c.bottom) << c.bevel << c.location << c.alignment;
        EXPECT_EQ(band.showBlank, c.blank) << c.bevel << c.location << c.alignment;
    }
}

TEST(BorderInside, DoubleLineFramesKeepTwoPixels) {
    // A 100 x 50 frame at 15 twips per pixel.
    for (int type = -1; type <= 14; ++type) {
        const bool twoPixels = type == 1 || type == 2 || type == 7 || type == 8;
        const InsideRect inside = borderInside(type, 100, 50, 15, 15);
        if (twoPixels)
            EXPECT_EQ(inside, (InsideRect{30, 30, 1440, 690})) << type;
        else
            EXPECT_EQ(inside, (InsideRect{15, 15, 1470, 720})) << type;
    }
    // The login form's outer frame.
    EXPECT_EQ(borderInside(1, 505, 469, 15, 15), (InsideRect{30, 30, 7515, 6975}));
}

TEST(BorderPlan, TopRowCaptionMovesTheEtchedLines) {
    // 13 / 2.25 = 5.78: the two outlines start at rows 6 and 7.
    const CaptionBand band = captionBand(0, 1, false, 0, 60, 13);
    const BorderPlan plan = borderPlan(1, 120, 60, band.top, band.bottom, 7, 14, kHl, kSh, kBk);
    ASSERT_EQ(plan.ops.size(), 2u);
    EXPECT_EQ(roundRectAt(plan.ops, 0), (RoundRectOp{kSh, 0, 6, 119, 59, 0, 0}));
    EXPECT_EQ(roundRectAt(plan.ops, 1), (RoundRectOp{kHl, 1, 7, 120, 60, 0, 0}));
    EXPECT_FALSE(plan.hideBlank);
    // The region ignores the band: it starts at row 0 and reaches one past the frame's size both
    // ways. If it began at the band, the upper half of the caption would be cut off.
    EXPECT_EQ(plan.region, (RegionSpec{0, 0, 121, 61, 0, 0}));
}

TEST(BorderPlan, BottomRowCaptionOnRoundedFrame) {
    // B = 100 - 13 / 2.25 = 94.22: bottoms 93 and 94, corners 2R x 2R.
    const CaptionBand band = captionBand(0, 1, false, 6, 100, 13);
    // The 7 and 14 passed here are the radius and its double; the outline and region corners use
    // the double.
    const BorderPlan plan = borderPlan(7, 80, 100, band.top, band.bottom, 7, 14, kHl, kSh, kBk);
    EXPECT_EQ(roundRectAt(plan.ops, 0), (RoundRectOp{kSh, 0, 0, 79, 93, 14, 14}));
    EXPECT_EQ(roundRectAt(plan.ops, 1), (RoundRectOp{kHl, 1, 1, 80, 94, 14, 14}));
    // The bottom stays at 101 although the outlines end at 93 and 94, so the caption's lower part
    // remains inside the window region.
    EXPECT_EQ(plan.region, (RegionSpec{0, 0, 81, 101, 14, 14}));
}

TEST(BorderPlan, RaisedFrameSwapsTheColours) {
    const BorderPlan plan = borderPlan(2, 50, 40, 0, 40, 7, 14, kHl, kSh, kBk);
    // Only the pens are checked: type 2 draws the highlight first and the shadow second, the
    // reverse of type 1.
    EXPECT_EQ(roundRectAt(plan.ops, 0).pen, kHl);
    EXPECT_EQ(roundRectAt(plan.ops, 1).pen, kSh);
}

TEST(BorderPlan, SingleOutlinesAndRegions) {
    // One row for each type drawn with a single outline. Type 13 is the odd one: its outline is
    // square and its roundness comes from the region alone, which is also drawn in by one pixel at
    // the left and top.
    struct Case {
        int type;
        RoundRectOp first;
        RegionSpec region;
    };
    const Case cases[] = {
        {0, {kBk, 0, 0, 50, 40, 0, 0}, {0, 0, 51, 41, 0, 0}},
        {3, {kSh, 0, 0, 50, 40, 0, 0}, {0, 0, 51, 41, 0, 0}},
        {4, {kHl, 0, 0, 50, 40, 0, 0}, {0, 0, 51, 41, 0, 0}},
        {9, {kSh, 0, 0, 50, 40, 14, 14}, {0, 0, 51, 41, 14, 14}},
        {10, {kHl, 0, 0, 50, 40, 14, 14}, {0, 0, 51, 41, 14, 14}},
        {13, {kBk, 0, 0, 50, 40, 0, 0}, {1, 1, 50, 40, 14, 14}},
        {14, {kBk, 0, 0, 50, 40, 0, 0}, {0, 0, 51, 41, 0, 0}}, // unknown: as 0
        {-3, {kBk, 0, 0, 50, 40, 0, 0}, {0, 0, 51, 41, 0, 0}},
    };
    for (const Case& c : cases) {
        const BorderPlan plan = borderPlan(c.type, 50, 40, 0, 40, 7, 14, kHl, kSh, kBk);
        ASSERT_EQ(plan.ops.size(), 1u) << c.type;
        EXPECT_EQ(roundRectAt(plan.ops, 0), c.first) << c.type;
        EXPECT_EQ(plan.region, c.region) << c.type;
    }
}

TEST(BorderPlan, RoundedTypesWithRadiusZeroMatchTheSquareOnes) {
    for (int type = 7; type <= 10; ++type) {
        const BorderPlan rounded = borderPlan(type, 60, 30, 0, 30, 0, 0, kHl, kSh, kBk);
        // Subtracting 6 pairs each rounded type with its square partner: 7 with 1, 8 with 2, 9
        // with 3 and 10 with 4. With radius and diameter both 0 the pairs must agree in operations
        // and region.
        const BorderPlan square = borderPlan(type - 6, 60, 30, 0, 30, 0, 0, kHl, kSh, kBk);
        EXPECT_EQ(rounded.ops, square.ops) << type;
        EXPECT_EQ(rounded.region, square.region) << type;
    }
}

TEST(BorderPlan, PanelCornersDifferBetweenRaisedAndInserted) {
    const BorderPlan raised = borderPlan(5, 30, 20, 0, 20, 7, 14, kHl, kSh, kBk);
    EXPECT_TRUE(raised.hideBlank);
    // A line leaves out its end point, so direction and order decide the corners. The right edge
    // stops short of (29, 0), which the highlight line then covers as its start, and (0, 0) keeps
    // the back colour because both highlight lines end there.
    const DrawOps expectRaised{RoundRectOp{kBk, 0, 0, 30, 20, 0, 0}, LineOp{29, 19, 29, 0, kSh},
                               LineOp{29, 19, 0, 19, kSh}, LineOp{29, 0, 0, 0, kHl},
                               LineOp{0, 19, 0, 0, kHl}};
    EXPECT_EQ(raised.ops, expectRaised);
    const BorderPlan inserted = borderPlan(6, 30, 20, 0, 20, 7, 14, kHl, kSh, kBk);
    // The last two lines start one pixel short, at 28 and 18. The corners (29, 0) and (0, 19) are
    // therefore covered by no edge line and keep the back colour of the outline beneath.
    const DrawOps expectInserted{RoundRectOp{kBk, 0, 0, 30, 20, 0, 0}, LineOp{29, 19, 29, 0, kHl},
                                 LineOp{29, 19, 0, 19, kHl}, LineOp{28, 0, 0, 0, kSh},
                                 LineOp{0, 18, 0, 0, kSh}};
    EXPECT_EQ(inserted.ops, expectInserted);
}

TEST(BorderPlan, RoundedPanelEdgesAndArcs) {
    const BorderPlan plan = borderPlan(11, 40, 30, 0, 30, 7, 14, kHl, kSh, kBk);
    EXPECT_TRUE(plan.hideBlank);
    // The straight edges stop where the arcs begin: 7 is the radius, 32 is 40 - 7 - 1 and 22 is 30
    // - 7 - 1. The arc centres use the same numbers. The last arc has no end angle, and the plan
    // must hold that absence as such.
    const DrawOps expected{
        RoundRectOp{kBk, 0, 0, 40, 30, 14, 14},
        LineOp{7, 0, 32, 0, kHl},
        LineOp{0, 7, 0, 22, kHl},
        LineOp{39, 7, 39, 22, kSh},
        LineOp{7, 29, 32, 29, kSh},
        ArcOp{7, 7, 7, kHl, 1.57, 3.14},
        ArcOp{7, 22, 7, kHl, 3.14, 4.71},
        ArcOp{32, 7, 7, kSh, 6.28, 1.57},
        ArcOp{32, 22, 7, kSh, 4.71, std::nullopt},
    };
    EXPECT_EQ(plan.ops, expected);
    // Inserted: the same pieces with the colours exchanged.
    const BorderPlan inserted = borderPlan(12, 40, 30, 0, 30, 7, 14, kHl, kSh, kBk);
    // Positions matter here: index 1 is the top edge and index 8 the bottom right arc, so the
    // first and last coloured pieces stand for the whole exchange.
    EXPECT_EQ(std::get<LineOp>(inserted.ops[1]).colour, kSh);
    EXPECT_EQ(std::get<ArcOp>(inserted.ops[8]).colour, kHl);
}

TEST(BevelPlan, InsertedBevelAtInsetThreeOnASquareBorder) {
    const DrawOps ops = bevelPlan(1, 50, 40, 3, 0, kHl, kSh);
    // The far edges lie at 50 - 3 - 1 = 46 and 40 - 3 - 1 = 36. With radius 0 there are four lines
    // and no arcs.
    const DrawOps expected{LineOp{3, 3, 46, 3, kSh}, LineOp{3, 3, 3, 36, kSh},
                           LineOp{46, 3, 46, 36, kHl}, LineOp{3, 36, 46, 36, kHl}};
    EXPECT_EQ(ops, expected);
    // The usable area starts after the three-pixel inset and the bevel line itself, (3 + 1) x 15 =
    // 60, and loses those four pixels on both sides.
    EXPECT_EQ(bevelInside(3, 50, 40, 15, 15), (InsideRect{60, 60, (50 - 8) * 15, (40 - 8) * 15}));
}

TEST(BevelPlan, FlatBevelsUseTheRadiusAsEllipse) {
    // The corner values are 7 and 7, the radius itself and not its double as in the border plans.
    // Here the far corner is 50 - 3 = 47 and 40 - 3 = 37.
    EXPECT_EQ(bevelPlan(3, 50, 40, 3, 7, kHl, kSh),
              (DrawOps{RoundRectOp{kSh, 3, 3, 47, 37, 7, 7}}));
    EXPECT_EQ(bevelPlan(4, 50, 40, 3, 0, kHl, kSh),
              (DrawOps{RoundRectOp{kHl, 3, 3, 47, 37, 0, 0}}));
    EXPECT_TRUE(bevelPlan(5, 50, 40, 3, 0, kHl, kSh).empty());
    EXPECT_TRUE(bevelPlan(0, 50, 40, 3, 0, kHl, kSh).empty());
    // Raised with a radius: highlight first, and four arcs.
    const DrawOps raised = bevelPlan(2, 50, 40, 3, 7, kHl, kSh);
    ASSERT_EQ(raised.size(), 8u);
    // The top edge runs from 3 + 7 = 10 to 46 - 7 = 39, leaving the corners to the arcs, which
    // follow the four lines from index 4.
    EXPECT_EQ(std::get<LineOp>(raised[0]), (LineOp{10, 3, 39, 3, kHl}));
    EXPECT_EQ(std::get<ArcOp>(raised[4]), (ArcOp{10, 10, 7, kHl, 1.57, 3.14}));
}

TEST(Flood, BoxesForBothDirections) {
    // 50 % on a 101-pixel-wide frame, no bevel, no band: x from 1 to 49.5.
    const double o = floodOffset(0, 0, 3);
    EXPECT_DOUBLE_EQ(o, 1);
    // The usable width is 101 - 2 = 99 and half of it is 49.5. That value is the right edge
    // itself; the offset of 1 is not added to it.
    EXPECT_EQ(floodBox(0, 101, 40, o, 50, 0xFF), (BoxOp{1, 1, 49.5, 38, 0xFF}));
    // A bevel adds its width to the offset, 1 + 3 = 4, while without one the width is ignored. A
    // band adds its own height, 5.5 + 1 = 6.5.
    EXPECT_DOUBLE_EQ(floodOffset(0, 1, 3), 4);
    EXPECT_DOUBLE_EQ(floodOffset(5.5, 0, 3), 6.5);
    // Bottom to top: h' = 40 - 2 - 1 = 37; y = 37 - 18.5 = 18.5.
    EXPECT_EQ(floodBox(1, 101, 40, 1, 50, 0xFF), (BoxOp{1, 38, 99, 19.5, 0xFF}));
    // A direction other than 0 and 1, here 7, fills from the bottom just as 1 does.
    EXPECT_EQ(floodBox(7, 101, 40, 1, 50, 0xFF), floodBox(1, 101, 40, 1, 50, 0xFF));
}

TEST(Caption, MarginsByBorderAndLocation) {
    struct Case {
        int type, location, margin;
    };
    // Rounded types and 13 start from the radius, types 1 and 6 from 3, and a location other than
    // 0 adds 3 more: 7 + 3 = 10, 3 + 3 = 6. Types 0 and 14 keep 1 even in the frame line.
    const Case cases[] = {{8, 0, 7}, {8, 1, 10}, {13, 5, 10}, {1, 0, 3},
                          {6, 1, 6}, {0, 1, 1},  {14, 0, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(captionMargin(c.type, c.location, 7), c.margin) << c.type << c.location;
    // Adding 3 to the largest int would overflow, so there is no value; at location 0 nothing is
    // added and the same radius is still valid.
    EXPECT_FALSE(captionMargin(7, 1, std::numeric_limits<int>::max()).has_value());
    EXPECT_EQ(captionMargin(7, 0, std::numeric_limits<int>::max()),
              std::numeric_limits<int>::max());
}

TEST(Caption, PlacesForEveryAlignment) {
    // Area 200 x 100, label 40 x 13, margin 10.
    struct Case {
        int alignment;
        double left, top;
    };
    // The margin counts only in the top and bottom rows: 200 - 40 - 10 = 150. The middle row sits
    // 3 from the sides, 200 - 40 - 3 = 157. Vertically the gaps are fixed, 1 at the top and 3 at
    // the bottom: 100 - 13 - 3 = 84.
    const Case cases[] = {{0, 10, 1},     {1, 80, 1},  {2, 150, 1}, {3, 3, 43.5}, {4, 80, 43.5},
                          {5, 157, 43.5}, {6, 10, 84}, {7, 80, 84}, {8, 150, 84}};
    for (const Case& c : cases) {
        const auto place = captionPlace(c.alignment, 200, 100, 40, 13, 10);
        ASSERT_TRUE(place.has_value()) << c.alignment;
        EXPECT_DOUBLE_EQ(place->left, c.left) << c.alignment;
        EXPECT_DOUBLE_EQ(place->top, c.top) << c.alignment;
    }
    // Alignments outside 0 to 8 give no place at all instead of falling back to a default one.
    EXPECT_FALSE(captionPlace(9, 200, 100, 40, 13, 10).has_value());
    EXPECT_FALSE(captionPlace(-1, 200, 100, 40, 13, 10).has_value());
}

TEST(Caption, ShadowOffsets) {
    EXPECT_TRUE(shadowPlace(0).hidden);
    EXPECT_EQ(shadowPlace(1).dx, 1);
    EXPECT_EQ(shadowPlace(1).dy, 1);
    EXPECT_EQ(shadowPlace(2).dx, -1);
    // An unknown look neither hides the shadow nor gives offsets, so callers must cope with
    // missing dx and dy.
    EXPECT_FALSE(shadowPlace(3).hidden);
    EXPECT_FALSE(shadowPlace(3).dx.has_value());
}

TEST(Gradient, SplitColorPlainAndSystem) {
    // Red is in the lowest byte: 0x9F is 159, 0xC1 is 193 and 0xFF is 255.
    const RgbParts blue = splitColor(0x00FFC19F, noSystemColours);
    EXPECT_EQ(blue.red, 159);
    EXPECT_EQ(blue.green, 193);
    EXPECT_EQ(blue.blue, 255);
    int askedFor = -1;
    // The lookup gets the index without the top bit, 16 for 0x80000010, and its answer is split in
    // the same byte order.
    const RgbParts shadow = splitColor(0x80000010, [&](int index) {
        askedFor = index;
        return 0x00A0B0C0u;
    });
    EXPECT_EQ(askedFor, 16);
    EXPECT_EQ(shadow.red, 0xC0);
    EXPECT_EQ(shadow.green, 0xB0);
    EXPECT_EQ(shadow.blue, 0xA0);
}

TEST(Gradient, VerticalStepsOfTheCaptionFrame) {
    // 103 pixels high, radius 7: 97 lines, RGB 192,64,0 towards 255,192,128.
    const DrawOps lines =
        gradientLines(2, 493, 103, 7, RgbParts{192, 64, 0}, RgbParts{255, 192, 128});
    ASSERT_EQ(lines.size(), 97u);
    auto line = [&](std::size_t i) { return std::get<LineOp>(lines[i]); };
    EXPECT_EQ(line(0), (LineOp{0, 0, 493, 0, 0x000040C0}));
    EXPECT_EQ(line(1).colour, 0x0141C1u);  // 193, 65, 1
    EXPECT_EQ(line(48).colour, 0x4080E0u); // 224, 128, 64 (223.5 rounds to even)
    EXPECT_EQ(line(96), (LineOp{0, 96, 493, 96, 0x0080C0FF}));
}

TEST(Gradient, HorizontalAndDegenerateCases) {
    const RgbParts grey{128, 128, 128};
    const RgbParts light{224, 224, 224};
    const DrawOps across = gradientLines(1, 20, 10, 7, grey, light);
    // Across, the width counts instead: 20 - 7 = 13 steps, 14 vertical lines, each as long as the
    // height.
    ASSERT_EQ(across.size(), 14u); // n = 13
    EXPECT_EQ(std::get<LineOp>(across[13]), (LineOp{13, 0, 13, 10, 0xE0E0E0}));
    // The login form's outer frame: line 231 is &HB0B0B0.
    const DrawOps outer = gradientLines(2, 505, 469, 7, grey, light);
    ASSERT_EQ(outer.size(), 463u);
    EXPECT_EQ(std::get<LineOp>(outer[231]).colour, 0xB0B0B0u);
    // n = 0: one line in the fill colour; negative n and other types: none.
    const DrawOps single = gradientLines(2, 50, 7, 7, grey, light);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(std::get<LineOp>(single[0]).colour, 0x808080u);
    EXPECT_TRUE(gradientLines(2, 50, 6, 7, grey, light).empty());
    EXPECT_TRUE(gradientLines(0, 50, 60, 7, grey, light).empty());
    EXPECT_TRUE(gradientLines(3, 50, 60, 7, grey, light).empty());
}

TEST(Arithmetic, ThirtyTwoBitChecks) {
    EXPECT_EQ(checkedDouble(5), 10);
    // The limits are uneven: 2 x 1073741823 still fits, one more gives 2147483648 and does not,
    // while -1073741824 doubles to exactly the smallest int.
    EXPECT_EQ(checkedDouble(1073741823), 2147483646);
    EXPECT_FALSE(checkedDouble(1073741824).has_value());
    EXPECT_EQ(checkedDouble(-1073741824), std::numeric_limits<int>::min());
    EXPECT_FALSE(checkedDouble(-1073741825).has_value());
}
