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

// The row under the tool bar, in pixels: the current patient's name
// (lblNom, orange) stands at its designed place over the left part of the
// week label (lblDate), whose text stands at the label's right end. So that
// neither text is drawn over the other, the name takes the room its text
// needs, at most its designed width and never the room of the week's text
// (a name that does not fit is shortened), and the week label begins after
// the name.
struct HeaderRowInput {
    int nameLeft = 0;      // lblNom's left
    int nameMaxWidth = 0;  // its designed width
    int nameTextWidth = 0; // the name's width as drawn; 0 without a patient
    int dateLeft = 0;      // lblDate as computeLayout places it
    int dateWidth = 0;
    int dateTextWidth = 0; // the week text's width as drawn
    int gap = 0;           // between the two texts
};

struct HeaderRowResult {
    int nameWidth = 0; // 0 without a patient
    int dateLeft = 0;
    int dateWidth = 0;
};

HeaderRowResult computeHeaderRow(const HeaderRowInput& in);

} // namespace cadrelle::mainwindow
