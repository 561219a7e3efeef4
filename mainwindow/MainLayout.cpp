/*
 * Two pure calculations place the main window's parts: computeLayout in twips, then
 * computeHeaderRow in pixels, which shares the label's row with the patient's name.
 */
#include "MainLayout.h"

#include "platform/text/VbValues.h"

#include <algorithm>

namespace cadrelle::mainwindow {

LayoutResult computeLayout(const LayoutInput& in) {
    auto whole = [](double v) { return static_cast<int>(text::roundHalfEven(v)); };
    LayoutResult r;
    r.height = std::max(0, whole(in.outerHeight - 3 * in.statusBarHeight - in.calendarTop -
                                 12 * in.twipsPerPixelY));
    r.dateLabelWidth = std::max(0, whole(in.innerWidth - in.captionWidth - 100));
    // Left unclamped, so a very narrow window gives a negative position while calendarWidth stops
    // at 0.
    r.datePickerLeft = whole(in.innerWidth - in.datePickerWidth - 3);
    r.calendarWidth = std::max(0, r.datePickerLeft);
    r.dateLabelLeft = whole(in.captionWidth);
    return r;
}

HeaderRowResult computeHeaderRow(const HeaderRowInput& in) {
    HeaderRowResult r;
    const int dateRight = in.dateLeft + in.dateWidth;
    r.dateLeft = in.dateLeft;
    r.dateWidth = in.dateWidth;
    if (in.nameTextWidth <= 0)
        return r;
    // With the label ending at 800, week text 500, gap 10 and nameLeft 8, room is 282.
    const int room = dateRight - in.dateTextWidth - in.gap - in.nameLeft;
    r.nameWidth = std::max(0, std::min({in.nameTextWidth, in.nameMaxWidth, room}));
    if (r.nameWidth > 0) {
        // The label's left edge moves but its right edge stays.
        r.dateLeft = std::max(in.dateLeft, in.nameLeft + r.nameWidth + in.gap);
        r.dateWidth = std::max(0, dateRight - r.dateLeft);
    }
    return r;
}

} // namespace cadrelle::mainwindow
