#pragma once
// The layout of the main window when its size changes, in twips (1440 an
// inch, 15 a pixel at 96 dpi): the calendar fills the room left of the date
// picker down to above the status bar, the date picker keeps its width at
// the right edge, and the week label stretches right of the caption.

namespace cadrelle::mainwindow {

struct LayoutInput {
    double outerHeight = 0;     // the window's height with its frame
    double innerWidth = 0;      // the width inside the frame
    double statusBarHeight = 0; // 255 as designed
    double calendarTop = 0;     // 810 as designed
    double twipsPerPixelY = 15;
    double captionWidth = 0;    // lblCaption, 1620 as designed
    double datePickerWidth = 0; // wndDatePicker, 2415 as designed
};

struct LayoutResult {
    int height = 0;         // of the calendar and of the date picker; never negative
    int datePickerLeft = 0; // inner width - date picker width - 3
    int calendarWidth = 0;  // = datePickerLeft, never negative
    int dateLabelLeft = 0;  // = caption width
    int dateLabelWidth = 0; // inner width - caption width - 100, never negative
};

// Every size is taken to the nearest whole number (halves to even): the
// height is outer height - 3 x status bar - calendar top - 12 pixels, so a
// window smaller than its fixed parts gives height 0 (and a label width 0),
// not a negative size.
LayoutResult computeLayout(const LayoutInput& in);

} // namespace cadrelle::mainwindow
