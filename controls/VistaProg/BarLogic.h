#pragma once
// The progress bar's rules as plain functions: the clamps of the Value, Max
// and Min lets, and the width of the fill.

#include <cstdint>

namespace cadrelle::vistaprog {

// Value lowered to max when above it, then raised to min when below it.
std::int32_t clampValue(std::int32_t value, std::int32_t min, std::int32_t max);

// A new Max: below 1 becomes 1; not above min becomes min + 1.
std::int32_t clampMax(std::int32_t value, std::int32_t min);

// A new Min: not below max becomes max - 1; a negative result becomes 0.
std::int32_t clampMin(std::int32_t value, std::int32_t max);

// The fill's width in twips: the control's width times value / max, rounded
// half to even. Min takes no part. A max of 0 or less (a control whose Max
// could not be loaded) gives an empty bar, 0, instead of dividing by zero.
std::int32_t barWidthTwips(std::int32_t controlWidthTwips, std::int32_t value, std::int32_t max);

} // namespace cadrelle::vistaprog
