#pragma once
// The drawing primitives the frame's painter is written in. The geometry
// functions (FrameGeometry.h) produce lists of these; the Surface executes
// them on the back buffer. Colours are OLE colours: red in the low byte, a
// set top bit names a system colour that the Surface resolves.

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace cadrelle::frame3d {

// The rounded-rectangle outline of the surface's pen in `pen`, filled with the
// surface's brush (fill colour and fill style). Right and bottom are
// exclusive: the outline runs on columns left..right-1 and rows
// top..bottom-1. An ellipse of 0 (or 1) gives square corners.
struct RoundRectOp {
    std::uint32_t pen = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
    int ellipseWidth = 0, ellipseHeight = 0;
    bool operator==(const RoundRectOp&) const = default;
};

// A one-pixel line in `colour` and the surface's line style. Coordinates are
// rounded half to even; the end pixel is not drawn (the GDI convention), so
// two lines that meet at a corner never paint it twice.
struct LineOp {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::uint32_t colour = 0;
    bool operator==(const LineOp&) const = default;
};

// An arc of the circle about (cx, cy), drawn anticlockwise (as seen on the
// screen) from `start` to `end` radians, 0 being 3 o'clock; no end means 2*pi.
struct ArcOp {
    double cx = 0, cy = 0, radius = 0;
    std::uint32_t colour = 0;
    double start = 0;
    std::optional<double> end;
    bool operator==(const ArcOp&) const = default;
};

// A filled box, outline and interior, between two corner points given in any
// order; both corners are inside the box once rounded.
struct BoxOp {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::uint32_t colour = 0;
    bool operator==(const BoxOp&) const = default;
};

using DrawOp = std::variant<RoundRectOp, LineOp, ArcOp, BoxOp>;
using DrawOps = std::vector<DrawOp>;

// A rounded-rectangle window region, right and bottom exclusive.
struct RegionSpec {
    int left = 0, top = 0, right = 0, bottom = 0;
    int ellipseWidth = 0, ellipseHeight = 0;
    bool operator==(const RegionSpec&) const = default;
};

} // namespace cadrelle::frame3d
