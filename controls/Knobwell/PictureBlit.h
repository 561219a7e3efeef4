#pragma once
// BlitPicture: composes a picture onto the button's back buffer pixel by
// pixel (mask colour, silhouettes, greyscale, fading), and the greyscale
// value it uses.

#include "platform/activex/Picture.h"

#include <QImage>

#include <cstdint>

namespace cadrelle::controls {

struct BlitOptions {
    std::uint32_t maskRgb = 0;   // RGB of a transparent picture pixel
    bool useMaskColor = true;    // False: no pixel is transparent
    std::uint32_t maskColor = 0; // background under an icon's transparent parts (RGB)
    std::int64_t tint = -1;      // a colour: every drawn pixel takes it
    bool skipBright = false;     // with a tint: pixels with R + G + B > 384 are left out
    bool greyscale = false;
    bool fade = false; // two thirds picture, one third background
};

// round(round(0.3 R) + 0.59 G + 0.11 B), each rounding half to even.
int greyValue(int red, int green, int blue);

// Draws w x h pixels of picture (from its top-left corner) onto target at
// (x, y). Nothing for w or h of 0, or without an image; a negative w or h
// is the picture's own size in pixels. An icon is first drawn over the mask
// colour so that its transparent parts take it; a bitmap's pixels are
// taken as they are. Pixels beyond the picture read as the mask colour;
// pixels outside the target are skipped.
void blitPicture(QImage& target, int x, int y, int w, int h, const activex::Picture& picture,
                 const BlitOptions& options);

} // namespace cadrelle::controls
