#pragma once
// The frame's layout and drawing as plain functions: what the repaint
// computes and which primitives it draws, with no widget involved. W and H
// are the surface's size in pixels, TPX and TPY the twips per pixel, colours
// OLE colours. Fractional values that become whole pixels are rounded half
// to even.
//
// Integer steps that the frame does in 32-bit arithmetic report an overflow
// as std::nullopt, so that the caller can log it and go on with the value the
// step would have left.

#include "controls/Frame3D/DrawOps.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace cadrelle::frame3d {

// 32-bit helpers: the result, or nullopt when it does not fit.
std::optional<std::int32_t> checkedDouble(std::int64_t value);
std::optional<std::int32_t> checkedAdd(std::int64_t a, std::int64_t b);

// Where the border's top and bottom lines run. A caption "In Frame"
// (location exactly 1) with a text, and no inner bevel, moves the top line
// (top-row alignments 0-2) or the bottom line (bottom-row alignments 6-8)
// into the middle of the caption: labelHeight / 2.25 from that edge, and
// asks for the opaque blank patch behind the text. Otherwise top 0, bottom H.
struct CaptionBand {
    double top = 0;
    double bottom = 0;
    bool showBlank = false;
};
CaptionBand captionBand(int bevelInner, int captionLocation, bool captionEmpty, int alignment,
                        int H, double labelHeight);

// Inside area, in twips.
struct InsideRect {
    std::int32_t left = 0, top = 0, width = 0, height = 0;
    bool operator==(const InsideRect&) const = default;
};

// The area inside the border: two pixels in for the double-line frames
// (types 1, 2, 7, 8), one pixel for every other type.
InsideRect borderInside(int borderType, int W, int H, int tpx, int tpy);

// The area inside an inner bevel at inset i: (i + 1) pixels in on each side.
InsideRect bevelInside(double inset, int W, int H, int tpx, int tpy);

// The border of one repaint. `top` and `bottom` come from captionBand(); R is
// the corner radius and D the corner diameter (2R, or 0 after an overflow);
// hl, sh and bk the highlight, shadow and background colours. The region is
// the window shape; hideBlank is set by the panel types (5, 6, 11, 12), which
// never show the caption's blank patch. Unknown types draw as type 0.
struct BorderPlan {
    DrawOps ops;
    RegionSpec region;
    bool hideBlank = false;
};
BorderPlan borderPlan(int borderType, int W, int H, double top, double bottom, int R, int D,
                      std::uint32_t hl, std::uint32_t sh, std::uint32_t bk);

// The four edges and four corner arcs of a rounded panel or an inner bevel,
// inset by i from every edge with corner radius r (no arcs when r is 0).
// `firstColour` goes to top, left, top-left and bottom-left, `secondColour`
// to right, bottom, top-right and bottom-right.
DrawOps edgePieces(int W, int H, double inset, int r, std::uint32_t firstColour,
                   std::uint32_t secondColour);

// The inner bevel of type bevelInner at inset i (1 inserted, 2 raised, 3 flat
// shadow, 4 flat highlight; any other value draws nothing). r is the corner
// radius of the rounded borders, 0 for the square ones; the flat bevels use
// an r x r ellipse.
DrawOps bevelPlan(int bevelInner, int W, int H, double inset, int r, std::uint32_t hl,
                  std::uint32_t sh);

// How far the flood keeps from every edge.
double floodOffset(double captionBandTop, int bevelInner, int bevelWidth);

// The flood box for `percent` (not clamped here): type 0 grows from the left,
// every other type from the bottom.
BoxOp floodBox(int floodType, int W, int H, double offset, int percent, std::uint32_t colour);

// The caption's margin from the side for the left and right columns of the
// top and bottom rows; nullopt when CornerRadius + 3 overflows.
std::optional<int> captionMargin(int borderType, int captionLocation, int cornerRadius);

// Where the caption label (lw x lh) goes in an area w x h with margin m, for
// alignments 0-8; any other value gives nullopt (the label stays).
struct CaptionPlace {
    double left = 0;
    double top = 0;
};
std::optional<CaptionPlace> captionPlace(int alignment, double w, double h, double lw, double lh,
                                         int margin);

// Offset of the shadow label from the caption label for a Caption3D value:
// (1, 1) inserted, (-1, -1) raised; nullopt for the flat look (shadow hidden)
// and for unknown values (shadow left as it is), told apart by `hidden`.
struct ShadowPlace {
    bool hidden = false;
    std::optional<int> dx, dy;
};
ShadowPlace shadowPlace(int caption3D);

// Red, green and blue of an OLE colour; a negative (system) colour is first
// replaced by sysColor(colour AND 255), which returns &H00BBGGRR.
struct RgbParts {
    float red = 0, green = 0, blue = 0;
};
RgbParts splitColor(std::uint32_t oleColour, const std::function<std::uint32_t(int)>& sysColor);

// The gradient from `from` to `to`: n = W - R (horizontal, type 1) or H - R
// (vertical, type 2) rounded, and n + 1 one-pixel lines i = 0..n across the
// surface, each colour the running single-precision sum rounded. n = 0 draws
// one line in `from`; a negative n and other types draw nothing. The colours
// of the lines are plain RGB (never system colours).
DrawOps gradientLines(int fillGradient, int W, int H, int R, RgbParts from, RgbParts to);

} // namespace cadrelle::frame3d
