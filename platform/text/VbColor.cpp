/*
 * Packs and unpacks colours with red in the lowest byte; transparency is not carried.
 */
#include "VbColor.h"

namespace cadrelle::text {

QColor toQColor(std::uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

std::uint32_t fromQColor(const QColor& color) {
    const QColor rgb = color.toRgb();
    return vbRgb(rgb.red(), rgb.green(), rgb.blue());
}

} // namespace cadrelle::text
