/*
 * Stateless integer rules that keep the bar's range and value consistent and turn them into a fill
 * width.
 */
#include "controls/VistaProg/BarLogic.h"

#include "platform/text/VbValues.h"

#include <limits>

namespace cadrelle::vistaprog {

std::int32_t clampValue(std::int32_t value, std::int32_t min, std::int32_t max) {
    if (value > max)
        value = max;
    // Tested last, so min wins if the limits are crossed.
    if (value < min)
        value = min;
    return value;
}

std::int32_t clampMax(std::int32_t value, std::int32_t min) {
    if (value < 1)
        value = 1;
    if (value <= min)
        // Min is always below a stored Max, so min + 1 fits.
        value = min < std::numeric_limits<std::int32_t>::max() ? min + 1 : min;
    return value;
}

std::int32_t clampMin(std::int32_t value, std::int32_t max) {
    if (value >= max)
        value = max > std::numeric_limits<std::int32_t>::min() ? max - 1 : max;
    // Tested after the lowering: with max 0, a min of 5 becomes -1 and then 0.
    if (value < 0)
        value = 0;
    return value;
}

std::int32_t barWidthTwips(std::int32_t controlWidthTwips, std::int32_t value, std::int32_t max) {
    if (max <= 0)
        return 0;
    // Floating point keeps fractions: width 3000 at 1 of 3 gives 1000.
    const double percent = 100.0 * value / max;
    return static_cast<std::int32_t>(text::roundHalfEven(controlWidthTwips * percent / 100));
}

} // namespace cadrelle::vistaprog
