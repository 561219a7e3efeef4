/*
 * Copies a picture onto a target image in two steps. The picture is first rendered into an opaque
 * w x h buffer filled with the mask colour, then each buffer pixel inside the target is skipped,
 * tinted, greyed, faded or copied. A tint of 0 or more takes precedence over greyscale, and
 * greyscale over fade.
 */
#include "controls/Knobwell/PictureBlit.h"

#include "controls/Knobwell/KnobCanvas.h"
#include "platform/activex/Metrics.h"
#include "platform/text/VbValues.h"

#include <QPainter>

namespace cadrelle::controls {

int greyValue(int red, int green, int blue) {
    // Rounding red first can change the result: for (2, 1, 1), 0.6 becomes 1 and the sum 1.7 gives
    // 2, while the unrounded sum 1.3 would give 1.
    const double r = static_cast<double>(text::roundHalfEven(0.3 * red));
    return static_cast<int>(text::roundHalfEven(r + 0.59 * green + 0.11 * blue));
}

void blitPicture(QImage& target, int x, int y, int w, int h, const activex::Picture& picture,
                 const BlitOptions& o) {
    if (w == 0 || h == 0 || !picture.hasImage())
        return;
    if (w < 0)
        w = activex::himetricToPixels(picture.widthHimetric());
    if (h < 0)
        h = activex::himetricToPixels(picture.heightHimetric());
    // Catches a picture whose own size comes out as 0 pixels.
    if (w <= 0 || h <= 0)
        return;

    // The source in w x h, over the mask colour.
    QImage source(w, h, QImage::Format_RGB32);
    source.fill(QColor::fromRgb(toQRgb(o.maskColor)));
    {
        QPainter p(&source);
        if (picture.type() == activex::Picture::Icon)
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        else
            p.setCompositionMode(QPainter::CompositionMode_Source);
        const QImage img = picture.type() == activex::Picture::Icon
                               ? picture.image()
                               : picture.image().convertToFormat(QImage::Format_RGB32);
        p.drawImage(0, 0, img);
    }

    for (int py = 0; py < h; ++py) {
        const int ty = y + py;
        // Rows and columns outside the target are skipped before any write, since dst is a raw
        // pointer without bounds checks.
        if (ty < 0 || ty >= target.height())
            continue;
        const QRgb* src = reinterpret_cast<const QRgb*>(source.constScanLine(py));
        QRgb* dst = reinterpret_cast<QRgb*>(target.scanLine(ty));
        for (int px = 0; px < w; ++px) {
            const int tx = x + px;
            if (tx < 0 || tx >= target.width())
                continue;
            const std::uint32_t P = fromQRgb(src[px]);
            const int R = static_cast<int>(P & 255u);
            const int G = static_cast<int>((P >> 8) & 255u);
            const int B = static_cast<int>((P >> 16) & 255u);
            // The match must be exact, and it is tested before tinting, so transparent pixels stay
            // out of silhouettes too.
            if (o.useMaskColor && P == (o.maskRgb & 0x00FFFFFFu))
                continue;
            if (o.tint < 0) {
                if (o.greyscale) {
                    const int v = greyValue(R, G, B);
                    dst[tx] = qRgb(v, v, v);
                } else if (o.fade) {
                    const QRgb d = dst[tx];
                    // For example, red 90 over 30 gives (180 + 30) / 3 = 70.
                    dst[tx] = qRgb((2 * R + qRed(d)) / 3, (2 * G + qGreen(d)) / 3,
                                   (2 * B + qBlue(d)) / 3);
                } else {
                    dst[tx] = qRgb(R, G, B);
                }
            } else {
                // A grey of 128 sums to exactly 384 and is still tinted; 129 is left out.
                if (o.skipBright && R + G + B > 384)
                    continue;
                dst[tx] = toQRgb(static_cast<std::uint32_t>(o.tint));
            }
        }
    }
}

} // namespace cadrelle::controls
