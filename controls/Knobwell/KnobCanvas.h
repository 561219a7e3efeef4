#pragma once
// The drawing primitives of the push button, on its back buffer (an RGB32
// QImage), with the pixel rules of the platform calls they stand for:
// rectangles exclude their right and bottom edges, a line excludes its end
// point, a frame is the one-pixel border inside its rectangle, and the
// focus rectangle is dotted by inversion. Everything outside the image is
// clipped. Colours are 0x00BBGGRR.

#include "controls/Knobwell/KnobwellTypes.h"

#include <QImage>

#include <cstdint>

namespace cadrelle::controls {

class KnobCanvas {
  public:
    explicit KnobCanvas(QImage& image) : image_(image) {}

    int width() const { return image_.width(); }
    int height() const { return image_.height(); }

    // DrawRect: (x, y) to (x + w, y + h); frameOnly draws its inner border.
    void rect(int x, int y, int w, int h, std::uint32_t color, bool frameOnly);
    // DrawLine: from (x1, y1) toward (x2, y2), the end point not drawn.
    void line(int x1, int y1, int x2, int y2, std::uint32_t color);
    // DrawPixel.
    void pixel(int x, int y, std::uint32_t color);
    // DrawEllipse: bounded by (x, y) to (x + w, y + h), a two-pixel pen and
    // a solid fill (not anti-aliased).
    void ellipse(int x, int y, int w, int h, std::uint32_t pen, std::uint32_t fill);
    // DrawFrame: one or two bevel rings at inset n (0 or 1) of the whole
    // image; outerOnly draws only the outer ring.
    void frame(std::uint32_t c1, std::uint32_t c2, std::uint32_t c3, std::uint32_t c4, int n,
               bool outerOnly);
    // The dotted focus rectangle on r, by inversion (drawing it twice
    // restores the pixels).
    void focusRect(const KnobRect& r);
    // Clears the whole image to color.
    void clear(std::uint32_t color);

    // The colour of a pixel (0x00BBGGRR); 0 outside.
    std::uint32_t at(int x, int y) const;

  private:
    QImage& image_;
};

// 0x00BBGGRR to and from Qt's 0xAARRGGBB pixels.
inline unsigned int toQRgb(std::uint32_t c) {
    return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
inline std::uint32_t fromQRgb(unsigned int p) {
    return ((p >> 16) & 0xFFu) | (p & 0xFF00u) | ((p & 0xFFu) << 16);
}

} // namespace cadrelle::controls
