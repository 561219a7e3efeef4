#pragma once
// The page of the text control, in twips (1440 per inch; 1 mm is counted as
// 56.7 twips, as the printer formats are written).

namespace cadrelle::richtext {

struct PageTwips {
    double width = 11907.0; // A4 upright
    double height = 16839.9;
    double left = 340.2; // 6 mm margins
    double top = 340.2;
    double right = 340.2;
    double bottom = 340.2;
};

} // namespace cadrelle::richtext
