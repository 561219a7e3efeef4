/*
 * Draws the button's shapes into an image owned by the caller, converting colours between
 * 0x00BBGGRR and Qt's pixel layout at the boundary. Rectangles and lines write through a raw pixel
 * view made once per operation, ellipses go through QPainter, and the focus rectangle inverts what
 * is already there. The bevel frame is built from line calls, so its coordinates depend on line
 * leaving out its end point.
 */
#include "controls/Knobwell/KnobCanvas.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace cadrelle::controls {

namespace {
// Direct access to the pixels for one drawing operation (one detach check
// per operation instead of per pixel).
struct Pixels {
    // The stride is counted in pixels, so the image must have 32 bits per pixel. The pointer is
    // good just as long as the image's buffer is not replaced, so a view should not outlive its
    // operation.
    explicit Pixels(QImage& image)
        : base(reinterpret_cast<QRgb*>(image.bits())), stride(image.bytesPerLine() / 4),
          width(image.width()), height(image.height()) {}
    void set(int x, int y, QRgb value) {
        if (x >= 0 && y >= 0 && x < width && y < height)
            base[y * stride + x] = value;
    }
    QRgb* base;
    qsizetype stride;
    int width;
    int height;
};
} // namespace

void KnobCanvas::pixel(int x, int y, std::uint32_t color) {
    Pixels(image_).set(x, y, toQRgb(color));
}

std::uint32_t KnobCanvas::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height())
        return 0;
    // constScanLine reads without detaching, so looking at a pixel does not copy a shared image.
    return fromQRgb(reinterpret_cast<const QRgb*>(image_.constScanLine(y))[x]);
}

void KnobCanvas::clear(std::uint32_t color) {
    image_.fill(QColor::fromRgb(toQRgb(color)));
}

void KnobCanvas::rect(int x, int y, int w, int h, std::uint32_t color, bool frameOnly) {
    const int right = x + w;
    const int bottom = y + h;
    if (right <= x || bottom <= y)
        return; // an inverted rectangle draws nothing
    Pixels px(image_);
    const QRgb value = toQRgb(color);
    if (!frameOnly) {
        // The bounds are clipped once here, which lets the inner loop write without a test per
        // pixel.
        const int x0 = qMax(0, x);
        const int x1 = qMin(px.width, right);
        for (int yy = qMax(0, y); yy < qMin(px.height, bottom); ++yy)
            for (int xx = x0; xx < x1; ++xx)
                px.base[yy * px.stride + xx] = value;
        return;
    }
    // Corners are written twice, which does no harm because the value is simply overwritten.
    for (int xx = x; xx < right; ++xx) {
        px.set(xx, y, value);
        px.set(xx, bottom - 1, value);
    }
    for (int yy = y; yy < bottom; ++yy) {
        px.set(x, yy, value);
        px.set(right - 1, yy, value);
    }
}

void KnobCanvas::line(int x1, int y1, int x2, int y2, std::uint32_t color) {
    // Bresenham from the start, stopping before the end point.
    Pixels px(image_);
    const QRgb value = toQRgb(color);
    if (y1 == y2 || x1 == x2) {
        // Straight lines (the gradients draw one per row): the same pixels,
        // filled as a clipped run. The end point is not drawn.
        const bool across = y1 == y2;
        const int from = across ? x1 : y1;
        const int to = across ? x2 : y2;
        const int fixed = across ? y1 : x1;
        if (from == to || fixed < 0 || fixed >= (across ? px.height : px.width))
            return;
        // Both directions are turned into an ascending inclusive run without the end point: 2 to 6
        // fills 2..5, and 6 to 2 fills 3..6.
        const int lo = qMax(0, from < to ? from : to + 1);
        const int hi = qMin((across ? px.width : px.height) - 1, from < to ? to - 1 : from);
        if (across) {
            QRgb* row = px.base + fixed * px.stride;
            // A run wholly off the image leaves lo above hi, and std::fill must not be given a
            // reversed range.
            if (lo <= hi)
                std::fill(row + lo, row + hi + 1, value);
        } else {
            for (int y = lo; y <= hi; ++y)
                px.base[y * px.stride + fixed] = value;
        }
        return;
    }
    const int dx = std::abs(x2 - x1);
    const int dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1;
    const int sy = y1 < y2 ? 1 : -1;
    // dy is held negative, so err balances the two axes. From (0, 0) to (4, 2) it starts at 4 - 2
    // = 2 and the pixels are (0, 0), (1, 1), (2, 1) and (3, 2).
    int err = dx + dy;
    int x = x1;
    int y = y1;
    while (!(x == x2 && y == y2)) {
        px.set(x, y, value);
        // Taken before either update so that both tests judge the same error; when both pass, the
        // step is diagonal.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void KnobCanvas::ellipse(int x, int y, int w, int h, std::uint32_t pen, std::uint32_t fill) {
    if (w <= 0 || h <= 0)
        return;
    QPainter p(&image_);
    p.setRenderHint(QPainter::Antialiasing, false);
    // The outline is made by painting the whole ellipse in the pen colour and then a smaller one,
    // two pixels in, in the fill colour. A Qt pen would add its own width around the shape.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgb(toQRgb(pen)));
    p.drawEllipse(QRect(x, y, w, h));
    p.setBrush(QColor::fromRgb(toQRgb(fill)));
    p.drawEllipse(QRect(x + 2, y + 2, w - 4, h - 4));
}

void KnobCanvas::frame(std::uint32_t c1, std::uint32_t c2, std::uint32_t c3, std::uint32_t c4,
                       int n, bool outerOnly) {
    const int a = n;
    const int r = width() - 1 - n;
    const int b = height() - 1 - n;
    // Each side starts on the corner the previous one left out. The bottom side runs on to a - 1
    // so that it includes column a, which leaves the bottom-left corner in c2 rather than c1.
    line(a, b, a, a, c1);
    line(a, a, r, a, c1);
    line(r, a, r, b, c2);
    line(r, b, a - 1, b, c2);
    if (outerOnly)
        return;
    line(a + 1, b - 1, a + 1, a + 1, c3);
    line(a + 1, a + 1, r - 1, a + 1, c3);
    line(r - 1, a + 1, r - 1, b - 1, c4);
    line(r - 1, b - 1, a, b - 1, c4);
}

void KnobCanvas::focusRect(const KnobRect& r) {
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    auto invert = [this](int x, int y) {
        if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height())
            return;
        QRgb& p = reinterpret_cast<QRgb*>(image_.scanLine(y))[x];
        // The colour bits are flipped and the alpha byte stays opaque.
        p = 0xFF000000u | (~p & 0x00FFFFFFu);
    };
    // Every other pixel of the border, each pixel once.
    for (int x = r.left; x < r.right; ++x) {
        // Testing the sum of x and y gives one checkerboard for all four sides, so the dots keep
        // their rhythm around the corners.
        if ((x + r.top) % 2 == 0)
            invert(x, r.top);
        // In a rectangle one row high, top and bottom are the same row, and inverting it twice
        // would erase the dots.
        if (r.bottom - 1 > r.top && (x + r.bottom - 1) % 2 == 0)
            invert(x, r.bottom - 1);
    }
    // The corner rows were handled above, so the sides leave them out.
    for (int y = r.top + 1; y < r.bottom - 1; ++y) {
        if ((r.left + y) % 2 == 0)
            invert(r.left, y);
        if (r.right - 1 > r.left && (r.right - 1 + y) % 2 == 0)
            invert(r.right - 1, y);
    }
}

} // namespace cadrelle::controls
