#pragma once
// Twips: 1440 per inch, 15 per pixel at 96 dots per inch.

#include "platform/text/VbValues.h"

namespace cadrelle::text {

constexpr int kTwipsPerInch = 1440;
constexpr int kTwipsPerPixel = 15;

// Pixels of a length in twips, rounded half to even.
inline int twipsToPixels(double twips, int twipsPerPixel = kTwipsPerPixel) {
    return static_cast<int>(roundHalfEven(twips / twipsPerPixel));
}
inline double pixelsToTwips(double pixels, int twipsPerPixel = kTwipsPerPixel) {
    return pixels * twipsPerPixel;
}

} // namespace cadrelle::text
