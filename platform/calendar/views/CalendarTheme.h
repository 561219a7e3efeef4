#pragma once
// The looks of the calendar. Paint themes 0 to 3 are fixed palettes; theme 4
// draws with a theme object whose parts a program may change, also from the
// before-draw notice while the calendar paints.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QMap>

#include <cstdint>

namespace cadrelle::calendar {

// A font and a colour (VB-packed).
struct TextStyle {
    QFont font;
    std::uint32_t color = 0;
};

struct HeaderPart {
    std::uint32_t color1 = 0;
    std::uint32_t color2 = 0;
    int setting = 1; // 0 flat (colour 1 only), otherwise a gradient colour 1 -> colour 2
};

// The parts of the theme object the drawing uses.
struct ThemeObject {
    struct TimeScalePart {
        std::uint32_t color = 0;
        bool showMinutes = false;
        std::uint32_t LineColor = 0;
        TextStyle Caption;
        TextStyle TimeTextBigBase;
        TextStyle textA; // hour figures
        TextStyle textB; // minute figures
        TextStyle textC; // the current-time mark
    } TimeScale;
    struct DayViewPart {
        HeaderPart dayHeader;
        std::uint32_t workCellBackground = 0;
        std::uint32_t nonWorkCellBackground = 0;
    } DayView;
    struct MonthViewPart {
        HeaderPart weekDayHeader;
        HeaderPart weekHeader;
        std::uint32_t monthDayColor = 0;
        HeaderPart monthDayHeader;
    } MonthView;
    // Custom icons by id.
    QMap<int, QImage> customIcons;

    // The starting values: a light blue look.
    static ThemeObject standard();
};

// Colours of one paint theme, as QColor for the painter.
struct Palette {
    QColor background;  // outside cells
    QColor workCell;    // cells inside the working hours
    QColor nonWorkCell; // cells outside them
    QColor selection;
    QColor gridLine; // hour lines
    QColor halfLine; // lines between the rows of an hour
    QColor scaleBackground;
    QColor scaleText;
    QColor scaleLine;
    QColor headerBackground;
    QColor headerBackground2; // gradient end (equal to the first for flat looks)
    QColor headerText;
    QColor todayHeader;
    QColor itemBorder;
    QColor itemText;
    QColor bandBackground;
    QColor boxHeader;     // week and month day-box headers
    QColor otherMonthDay; // month view: days outside the anchor's month
    QColor nowMarker;
    bool flatItems = false; // square items without shading
};

// Palette of paint theme 0..3; theme 4 derives it from the theme object.
// Other numbers give the palette of theme 3.
Palette paletteFor(int paintTheme, const ThemeObject* theme);

// Colour of a VB-packed value.
QColor vb(std::uint32_t color);

} // namespace cadrelle::calendar
