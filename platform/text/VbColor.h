#pragma once
// Colours as the program stores them: red + 256 * green + 65536 * blue.
// The conversion to QColor happens here and nowhere else.

#include <QColor>

#include <cstdint>

namespace cadrelle::text {

constexpr std::uint32_t vbRgb(int red, int green, int blue) {
    return static_cast<std::uint32_t>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}

// Only the low 24 bits count.
QColor toQColor(std::uint32_t vbColor);
std::uint32_t fromQColor(const QColor& color);

} // namespace cadrelle::text
