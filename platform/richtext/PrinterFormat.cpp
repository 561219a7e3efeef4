/*
 * Turns the name of a printer format into page size and margins, then passes them to the edit
 * control. The values are gathered in locals first, so an unknown name returns before any setter
 * has run.
 */
#include "platform/richtext/PrinterFormat.h"

#include "platform/richtext/HighEdit.h"

namespace cadrelle::richtext {

namespace {

// 1 mm is counted as 56.7 twips.
constexpr double mm(double millimetres) {
    // For example 297 mm gives 16839.9 and 6 mm gives 340.2, the same figures as the A4 defaults
    // in PageTwips; keep the two in step.
    return millimetres * 56.7;
}

} // namespace

bool InitHighEdit(const QString& printerFormat, HighEdit& edit) {
    double height = 0;
    double width = 0;
    double margin = 0;
    if (printerFormat == QLatin1String("A4")) {
        height = mm(297);
        width = mm(210);
        margin = mm(6);
    } else if (printerFormat == QLatin1String("Rouleau 80 mm")) {
        height = mm(100);
        width = mm(80);
        margin = mm(1);
    } else if (printerFormat == QLatin1String("Rouleau 58 mm")) {
        height = mm(100);
        width = mm(58);
        margin = mm(1);
    } else {
        return false;
    }
    edit.setPageHeight(height);
    edit.setPageWidth(width);
    edit.setPageMarginLeft(margin);
    edit.setPageMarginTop(margin);
    edit.setPageMarginRight(margin);
    edit.setPageMarginBottom(margin);
    edit.setFontName(QStringLiteral("Arial"));
    return true;
}

} // namespace cadrelle::richtext
