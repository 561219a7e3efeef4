#pragma once
// The enumerations of the push button's interface (their member names, with
// blanks, are part of the type library: see KnobfestTypeLibrary) and the
// small value types its painter passes around.

#include <QRect>

#include <cstdint>

namespace cadrelle::controls {

// ButtonTypes: the thirteen looks (there is no 10).
namespace button_type {
constexpr int kWindows16 = 1;
constexpr int kWindows32 = 2;
constexpr int kWindowsXP = 3;
constexpr int kMac = 4;
constexpr int kJavaMetal = 5;
constexpr int kNetscape6 = 6;
constexpr int kSimpleFlat = 7;
constexpr int kFlatHighlight = 8;
constexpr int kOfficeXP = 9;
constexpr int kTransparent = 11;
constexpr int kHover3D = 12;
constexpr int kOvalFlat = 13;
constexpr int kKde2 = 14;
} // namespace button_type

// ColorTypes.
namespace color_type {
constexpr int kUseWindows = 1;
constexpr int kCustom = 2;
constexpr int kForceStandard = 3;
constexpr int kUseContainer = 4;
} // namespace color_type

// PicPositions.
namespace pic_position {
constexpr int kLeft = 0;
constexpr int kRight = 1;
constexpr int kTop = 2;
constexpr int kBottom = 3;
constexpr int kBackground = 4;
} // namespace pic_position

// fx.
namespace special_effect {
constexpr int kNone = 0;
constexpr int kEmbossed = 1;
constexpr int kEngraved = 2;
constexpr int kShadowed = 3;
} // namespace special_effect

// The palette that SetColors computes; every member an RGB colour
// (0x00BBGGRR).
struct KnobPalette {
    std::uint32_t face = 0;
    std::uint32_t light = 0;
    std::uint32_t highlight = 0;
    std::uint32_t shadow = 0;
    std::uint32_t darkShadow = 0;
    std::uint32_t text = 0;
    std::uint32_t textOver = 0;
    std::uint32_t maskRgb = 0;
    std::uint32_t tone = 0;
    std::uint32_t hotFrame = 0;
    std::uint32_t hotFill = 0;
};

// A rectangle as the painter keeps it: right and bottom exclusive.
struct KnobRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    KnobRect moved(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    QRect toQRect() const { return QRect(left, top, right - left, bottom - top); }
    bool operator==(const KnobRect&) const = default;
};

} // namespace cadrelle::controls
