/*
 * Computes the frame's layout and builds the lists of primitives for one repaint. Each function
 * works from its arguments alone and keeps no state, so results are passed on by the caller: the
 * caption band's edges go into the border plan, its top also into the flood offset, and the
 * caption margin into the caption's place. The order inside a list matters, since backgrounds come
 * first and later lines cover earlier ones where they meet. Positions may stay fractional until an
 * operation or rectangle needs whole numbers.
 */
#include "controls/Frame3D/FrameGeometry.h"

#include "platform/text/VbValues.h"

#include <limits>

namespace cadrelle::frame3d {

using text::roundHalfEven;

namespace {

// Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The result must fit in an int, as
// the cast does not check it.
int whole(double value) {
    return static_cast<int>(roundHalfEven(value));
}

bool isDoubleLineFrame(int borderType) {
    return borderType == 1 || borderType == 2 || borderType == 7 || borderType == 8;
}

// The two outlines of an etched or raised double-line frame: the first
// colour on the outer rectangle (up and left), the second one pixel further
// right and down.
void doubleOutline(DrawOps& ops, int W, double top, double bottom, int ellipse, std::uint32_t first,
                   std::uint32_t second) {
    // The two rectangles are the same size, one pixel apart. With W = 100, top = 0 and bottom = 50
    // they are (0, 0, 99, 49) and (1, 1, 100, 50), and the second colour wins where they cross.
    ops.push_back(RoundRectOp{first, 0, whole(top), W - 1, whole(bottom - 1), ellipse, ellipse});
    ops.push_back(RoundRectOp{second, 1, whole(top + 1), W, whole(bottom), ellipse, ellipse});
}

} // namespace

std::optional<std::int32_t> checkedDouble(std::int64_t value) {
    return checkedAdd(value, value);
}

std::optional<std::int32_t> checkedAdd(std::int64_t a, std::int64_t b) {
    // Added in 64 bits so that two 32-bit operands cannot wrap before the range test. Doubling
    // 1073741824 gives 2147483648, one too many, and so nullopt.
    const std::int64_t sum = a + b;
    if (sum < std::numeric_limits<std::int32_t>::min() ||
        sum > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(sum);
}

CaptionBand captionBand(int bevelInner, int captionLocation, bool captionEmpty, int alignment,
                        int H, double labelHeight) {
    // The defaults hold for every early return and for the middle row. With H = 100 and a label 18
    // high, a top-row caption moves the top line to 8 and a bottom-row one moves the bottom line
    // to 92.
    CaptionBand band{0, static_cast<double>(H), false};
    if (bevelInner != 0 || captionLocation != 1 || captionEmpty)
        return band;
    if (alignment >= 0 && alignment <= 2) {
        band.top = labelHeight / 2.25;
        band.showBlank = true;
    } else if (alignment >= 6 && alignment <= 8) {
        band.bottom = H - labelHeight / 2.25;
        band.showBlank = true;
    }
    return band;
}

InsideRect borderInside(int borderType, int W, int H, int tpx, int tpy) {
    // With W = 100 and 15 twips per pixel, a double-line frame gives left 30 and width 96 * 15 =
    // 1440.
    const int inset = isDoubleLineFrame(borderType) ? 2 : 1;
    return InsideRect{inset * tpx, inset * tpy, (W - 2 * inset) * tpx, (H - 2 * inset) * tpy};
}

InsideRect bevelInside(double inset, int W, int H, int tpx, int tpy) {
    // Rounded only after the change to twips, so a fractional inset keeps its precision: inset 2.5
    // at 15 twips per pixel gives 52.5, stored as 52.
    return InsideRect{whole((inset + 1) * tpx), whole((inset + 1) * tpy),
                      whole((W - 2 * inset - 2) * tpx), whole((H - 2 * inset - 2) * tpy)};
}

// Each line stops r short of the corners, leaving room for the arcs. With W = 100, inset 0 and r =
// 10 the top line runs from 10 to 89, and the upper arcs are centred at those same two x
// positions.
DrawOps edgePieces(int W, int H, double i, int r, std::uint32_t first, std::uint32_t second) {
    DrawOps ops{
        LineOp{i + r, i, W - r - 1 - i, i, first},                  // top
        LineOp{i, i + r, i, H - i - r - 1, first},                  // left
        LineOp{W - i - 1, i + r, W - i - 1, H - r - i - 1, second}, // right
        LineOp{i + r, H - i - 1, W - i - r - 1, H - i - 1, second}, // bottom
    };
    if (r != 0) {
        // The original's decimal angles, not exact multiples of pi.
        ops.push_back(ArcOp{i + r, i + r, double(r), first, 1.57, 3.14});
        ops.push_back(ArcOp{i + r, H - i - r - 1, double(r), first, 3.14, 4.71});
        ops.push_back(ArcOp{W - r - i - 1, i + r, double(r), second, 6.28, 1.57});
        ops.push_back(ArcOp{W - r - i - 1, H - i - r - 1, double(r), second, 4.71, std::nullopt});
    }
    return ops;
}

BorderPlan borderPlan(int borderType, int W, int H, double T, double B, int R, int D,
                      std::uint32_t hl, std::uint32_t sh, std::uint32_t bk) {
    BorderPlan plan;
    const RegionSpec square{0, 0, W + 1, H + 1, 0, 0};
    const RegionSpec rounded{0, 0, W + 1, H + 1, D, D};
    // Only types 7 to 12 round their outline. Type 13 draws a square box and gets its round
    // corners from the region alone.
    const int rounding = borderType >= 7 && borderType <= 12 ? D : 0;
    plan.region = borderType >= 7 && borderType <= 12 ? rounded : square;
    DrawOps& ops = plan.ops;
    switch (borderType) {
    case 1:
    case 7:
        doubleOutline(ops, W, T, B, rounding, sh, hl);
        break;
    case 2:
    case 8:
        doubleOutline(ops, W, T, B, rounding, hl, sh);
        break;
    case 3:
    case 9:
        ops.push_back(RoundRectOp{sh, 0, whole(T), W, whole(B), rounding, rounding});
        break;
    case 4:
    case 10:
        ops.push_back(RoundRectOp{hl, 0, whole(T), W, whole(B), rounding, rounding});
        break;
    // The panel types ignore T and B: their edges run the full height whatever the caption band
    // says.
    case 5:
        plan.hideBlank = true;
        ops.push_back(RoundRectOp{bk, 0, 0, W, H, 0, 0});
        ops.push_back(LineOp{W - 1.0, H - 1.0, W - 1.0, 0, sh});
        ops.push_back(LineOp{W - 1.0, H - 1.0, 0, H - 1.0, sh});
        // Drawn after the shadow lines, so the highlight takes the top-right and bottom-left
        // corner pixels where it starts.
        ops.push_back(LineOp{W - 1.0, 0, 0, 0, hl});
        ops.push_back(LineOp{0, H - 1.0, 0, 0, hl});
        break;
    case 6:
        plan.hideBlank = true;
        ops.push_back(RoundRectOp{bk, 0, 0, W, H, 0, 0});
        ops.push_back(LineOp{W - 1.0, H - 1.0, W - 1.0, 0, hl});
        ops.push_back(LineOp{W - 1.0, H - 1.0, 0, H - 1.0, hl});
        // Starts at W - 2, and the next line at H - 2, so that the shadow does not paint over the
        // corners where the highlight lines end.
        ops.push_back(LineOp{W - 2.0, 0, 0, 0, sh});
        ops.push_back(LineOp{0, H - 2.0, 0, 0, sh});
        break;
    case 11:
    case 12: {
        plan.hideBlank = true;
        ops.push_back(RoundRectOp{bk, 0, 0, W, H, D, D});
        const bool raised = borderType == 11;
        // The two types differ only in which colour goes first. Inset 0 puts the pieces on the
        // outer edge, over the background box added just before.
        DrawOps edges = edgePieces(W, H, 0, R, raised ? hl : sh, raised ? sh : hl);
        ops.insert(ops.end(), edges.begin(), edges.end());
        break;
    }
    case 13:
        ops.push_back(RoundRectOp{bk, 0, 0, W, H, 0, 0});
        plan.region = RegionSpec{1, 1, W, H, D, D};
        break;
    default:
        ops.push_back(RoundRectOp{bk, 0, 0, W, H, 0, 0});
        plan.region = square;
        break;
    }
    return plan;
}

DrawOps bevelPlan(int bevelInner, int W, int H, double i, int r, std::uint32_t hl,
                  std::uint32_t sh) {
    switch (bevelInner) {
    case 1:
        return edgePieces(W, H, i, r, sh, hl);
    case 2:
        return edgePieces(W, H, i, r, hl, sh);
    case 3:
    case 4:
        return DrawOps{RoundRectOp{bevelInner == 3 ? sh : hl, whole(i), whole(i), whole(W - i),
                                   whole(H - i), r, r}};
    default:
        return {};
    }
}

double floodOffset(double captionBandTop, int bevelInner, int bevelWidth) {
    // With the band at 0 and a bevel width of 3 the flood starts 4 pixels in, and without a bevel
    // 1 pixel in.
    return bevelInner != 0 ? captionBandTop + bevelWidth + 1 : captionBandTop + 1;
}

BoxOp floodBox(int floodType, int W, int H, double o, int percent, std::uint32_t colour) {
    if (floodType == 0) {
        // With W = 102, o = 1 and 50 percent, w is 50 and the box runs from 1 to 50. At 100
        // percent it ends at W - o - 1.
        const double w = (W - 2 * o) * percent / 100.0;
        return BoxOp{o, o, w + o - 1, H - o - 1, colour};
    }
    const double h = H - 2 * o - 1;
    // Measured downwards, so y shrinks as the percentage grows. With H = 103, o = 1 and 25
    // percent, h is 100, y is 75 and the box spans rows 101 up to 76.
    const double y = h - h * percent / 100.0;
    return BoxOp{o, H - o - 1, W - o - 1, y + o, colour};
}

std::optional<int> captionMargin(int borderType, int captionLocation, int cornerRadius) {
    // Any nonzero location counts as in the frame here, whereas captionBand() asks for exactly 1.
    // A stored 2 gets the wider margin but no moved border line.
    const bool inFrame = captionLocation != 0;
    if (borderType >= 7 && borderType <= 13) {
        if (!inFrame)
            return cornerRadius;
        return checkedAdd(cornerRadius, 3);
    }
    if (borderType >= 1 && borderType <= 6)
        return inFrame ? 6 : 3;
    return 1;
}

std::optional<CaptionPlace> captionPlace(int alignment, double w, double h, double lw, double lh,
                                         int m) {
    // Negative when the label is wider than the area, so it then overhangs both sides equally: w =
    // 100 and lw = 120 give -10.
    const double centre = (w - lw) / 2;
    const double middle = (h - lh) / 2;
    switch (alignment) {
    case 0:
        return CaptionPlace{double(m), 1};
    case 1:
        return CaptionPlace{centre, 1};
    case 2:
        return CaptionPlace{w - lw - m, 1};
    case 3:
        // The middle row keeps a fixed 3 from the sides; the margin m counts only in the four
        // corner positions.
        return CaptionPlace{3, middle};
    case 4:
        return CaptionPlace{centre, middle};
    case 5:
        return CaptionPlace{w - lw - 3, middle};
    case 6:
        return CaptionPlace{double(m), h - lh - 3};
    case 7:
        return CaptionPlace{centre, h - lh - 3};
    case 8:
        return CaptionPlace{w - lw - m, h - lh - 3};
    default:
        return std::nullopt;
    }
}

ShadowPlace shadowPlace(int caption3D) {
    switch (caption3D) {
    case 0:
        return ShadowPlace{true, std::nullopt, std::nullopt};
    case 1:
        return ShadowPlace{false, 1, 1};
    case 2:
        return ShadowPlace{false, -1, -1};
    default:
        return ShadowPlace{};
    }
}

RgbParts splitColor(std::uint32_t colour, const std::function<std::uint32_t(int)>& sysColor) {
    if (colour & 0x80000000u)
        colour = sysColor(static_cast<int>(colour & 0xFF));
    // Red sits in the lowest byte: 0x00FF8040 splits into red 64, green 128 and blue 255.
    return RgbParts{float(colour & 0xFF), float((colour >> 8) & 0xFF),
                    float((colour >> 16) & 0xFF)};
}

DrawOps gradientLines(int fillGradient, int W, int H, int R, RgbParts from, RgbParts to) {
    if (fillGradient != 1 && fillGradient != 2)
        return {};
    const bool across = fillGradient == 1;
    const std::int64_t n = roundHalfEven(double(across ? W : H) - R);
    DrawOps ops;
    if (n < 0)
        return ops;
    // With n = 0 the original's step divisions fail and leave the steps at 0.
    float dr = 0, dg = 0, db = 0;
    if (n != 0) {
        dr = (to.red - from.red) / float(n);
        dg = (to.green - from.green) / float(n);
        db = (to.blue - from.blue) / float(n);
    }
    float r = from.red, g = from.green, b = from.blue;
    // n is at least 0 by now; a negative count would turn into a huge size in this cast.
    ops.reserve(static_cast<std::size_t>(n + 1));
    for (std::int64_t i = 0; i <= n; ++i) {
        const auto colour =
            static_cast<std::uint32_t>(whole(r) | (whole(g) << 8) | (whole(b) << 16));
        if (across)
            ops.push_back(LineOp{double(i), 0, double(i), double(H), colour});
        else
            ops.push_back(LineOp{0, double(i), double(W), double(i), colour});
        r += dr;
        g += dg;
        b += db;
    }
    return ops;
}

} // namespace cadrelle::frame3d
