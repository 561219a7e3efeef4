/*
 * Builds the progress bar's small pictures from constant colour columns, so no image files are
 * needed. Each picture is two columns set side by side: track and fill repeat one column, while
 * the caps pair the outer column with an empty or full inner one, in mirrored order for left and
 * right.
 */
#include "controls/VistaProg/BarBitmaps.h"

#include <array>

namespace cadrelle::vistaprog {

namespace {

using Column = std::array<QRgb, 15>;

// Entries run from the top row to the bottom, one for each of the 15 rows.
constexpr Column kTrack{0xB2B2B2, 0xF3F3F3, 0xFCFCFC, 0xEFEFEF, 0xE6E6E6,
                        0xDEDEDE, 0xDBDBDB, 0xCACACA, 0xCACACA, 0xCCCCCC,
                        0xCECECE, 0xD1D1D1, 0xD5D5D5, 0xEAEAEA, 0x8C8C8C};
constexpr Column kFill{0xB2B2B2, 0xCDFFCD, 0xCDFFCD, 0xC5FAC9, 0xADF3B8,
                       0xA2EFAF, 0x9CEDAC, 0x00D228, 0x00D228, 0x01D329,
                       0x05D62A, 0x0AD92C, 0x10DE2E, 0x1CE133, 0x8C8C8C};
constexpr Column kCapOuter{0xF7F7F7, 0xBDBDBD, 0xAEAEAE, 0xABABAB, 0xA8A8A8,
                           0xA5A5A5, 0xA1A1A1, 0x9E9E9E, 0x9E9E9E, 0x9B9B9B,
                           0x979797, 0x949494, 0x919191, 0xA1A1A1, 0xF3F3F3};
constexpr Column kEmptyInner{0xC9C9C9, 0xDADADA, 0xF3F3F3, 0xEDEDED, 0xE5E5E5,
                             0xE0E0E0, 0xDDDDDD, 0xD1D1D1, 0xD1D1D1, 0xD1D1D1,
                             0xD2D2D2, 0xD1D1D1, 0xD3D3D3, 0xC3C3C3, 0x9E9E9E};
// Equals kFill except for the first and last entries, which it shares with kEmptyInner.
constexpr Column kFullInner{0xC9C9C9, 0xCDFFCD, 0xCDFFCD, 0xC5FAC9, 0xADF3B8,
                            0xA2EFAF, 0x9CEDAC, 0x00D228, 0x00D228, 0x01D329,
                            0x05D62A, 0x0AD92C, 0x10DE2E, 0x1CE133, 0x9E9E9E};

QImage fromColumns(const Column& left, const Column& right) {
    QImage image(2, 15, QImage::Format_RGB32);
    for (int y = 0; y < 15; ++y) {
        // The table entries carry no alpha, so the OR makes each pixel opaque.
        image.setPixel(0, y, 0xFF000000 | left[y]);
        image.setPixel(1, y, 0xFF000000 | right[y]);
    }
    return image;
}

} // namespace

QImage barBitmap(BarBitmap which) {
    switch (which) {
    case BarBitmap::Track:
        return fromColumns(kTrack, kTrack);
    case BarBitmap::Fill:
        return fromColumns(kFill, kFill);
    case BarBitmap::LeftOff:
        return fromColumns(kCapOuter, kEmptyInner);
    case BarBitmap::LeftOn:
        return fromColumns(kCapOuter, kFullInner);
    case BarBitmap::RightOff:
        return fromColumns(kEmptyInner, kCapOuter);
    case BarBitmap::RightOn:
        return fromColumns(kFullInner, kCapOuter);
    }
    // Reached only by a value outside the enumerators, which gets a null image.
    return {};
}

} // namespace cadrelle::vistaprog
