/*
 * Converts lengths between pixels, twips and HIMETRIC through one process-wide twips-per-pixel
 * value that is read on each call, so replacing it affects later conversions but not lengths
 * already computed.
 */
#include "platform/activex/Metrics.h"

#include "platform/text/VbValues.h"

namespace cadrelle::activex {

namespace {
int g_twipsPerPixel = 15;
}

int twipsPerPixel() {
    return g_twipsPerPixel;
}

void setTwipsPerPixel(int twips) {
    // This also keeps the divisor of the conversions from being zero.
    if (twips >= 1)
        g_twipsPerPixel = twips;
}

int twipsToPixels(double twips) {
    return static_cast<int>(text::roundHalfEven(twips / g_twipsPerPixel));
}

double pixelsToTwips(double pixels) {
    return pixels * g_twipsPerPixel;
}

int himetricToPixels(double himetric) {
    // At 15 twips per pixel, 2540 becomes 1440 twips and then 96 pixels.
    return static_cast<int>(text::roundHalfEven(himetric * 1440.0 / 2540.0 / g_twipsPerPixel));
}

int pixelsToHimetric(double pixels) {
    return static_cast<int>(text::roundHalfEven(pixels * g_twipsPerPixel * 2540.0 / 1440.0));
}

} // namespace cadrelle::activex
