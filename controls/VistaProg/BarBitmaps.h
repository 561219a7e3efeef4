#pragma once
// The progress bar's six 2 x 15 pixel, 24-bit pictures: the grey track, the
// green fill, and the empty and full end caps. A left cap has its outer
// column first, a right cap its inner column first.

#include <QImage>

namespace cadrelle::vistaprog {

enum class BarBitmap { Track, Fill, LeftOff, LeftOn, RightOff, RightOn };

// The picture (RGB32, 2 x 15).
QImage barBitmap(BarBitmap which);

} // namespace cadrelle::vistaprog
