/*
 * Builds the colours the calendar is painted with, from fixed tables or from a theme object that a
 * program may alter. The standard object starts with packed colours made by vbRgb, and the palette
 * code unpacks them through vb when theme 4 is asked for. That theme begins as a copy of the blue
 * palette and then replaces the colours the object supplies, so the two stay related. No state is
 * kept between calls: a changed theme object takes effect the next time a palette is asked for.
 */
#include "CalendarTheme.h"

#include "platform/text/VbColor.h"

namespace cadrelle::calendar {

// The unpacking has to match the packing of vbRgb, which fills the theme object; paletteFor reads
// that object's colours only through here.
QColor vb(std::uint32_t color) {
    return text::toQColor(color);
}

ThemeObject ThemeObject::standard() {
    using text::vbRgb;
    // What is not set below keeps its member default: minutes are not shown, there are no custom
    // icons, and the text styles have the default font.
    ThemeObject t;
    t.TimeScale.color = vbRgb(227, 239, 255);
    t.TimeScale.LineColor = vbRgb(101, 147, 207);
    t.TimeScale.Caption.color = vbRgb(21, 66, 139);
    t.TimeScale.TimeTextBigBase.color = vbRgb(21, 66, 139);
    t.TimeScale.textA.color = vbRgb(21, 66, 139);
    t.TimeScale.textB.color = vbRgb(21, 66, 139);
    t.TimeScale.textC.color = vbRgb(255, 255, 255);
    // Only the hour figures get their own size; the other text styles differ from the default in
    // colour alone.
    t.TimeScale.textA.font.setPointSize(13);
    // The braces follow the member order of HeaderPart: first colour, second colour, setting. The
    // 1 asks for a gradient.
    t.DayView.dayHeader = {vbRgb(227, 239, 255), vbRgb(175, 210, 255), 1};
    t.DayView.workCellBackground = vbRgb(255, 255, 255);
    t.DayView.nonWorkCellBackground = vbRgb(230, 237, 247);
    t.MonthView.weekDayHeader = {vbRgb(227, 239, 255), vbRgb(175, 210, 255), 1};
    // Both colours are equal, so this header looks flat although its setting is a gradient.
    // Changing one colour is enough to make the gradient appear.
    t.MonthView.weekHeader = {vbRgb(175, 210, 255), vbRgb(175, 210, 255), 1};
    t.MonthView.monthDayColor = vbRgb(255, 255, 255);
    t.MonthView.monthDayHeader = {vbRgb(227, 239, 255), vbRgb(199, 223, 255), 1};
    return t;
}

// Palette colours start out invalid, so each self-contained case must set all of them; a colour
// added to Palette needs a value in themes 0 to 3. flatItems starts false, which themes 1 and 2
// rely on.
Palette paletteFor(int paintTheme, const ThemeObject* theme) {
    Palette p;
    switch (paintTheme) {
    case 0: // classic: grey chrome, yellow working hours
        p.background = QColor(212, 208, 200);
        p.workCell = QColor(255, 255, 213);
        p.nonWorkCell = QColor(255, 244, 188);
        p.selection = QColor(10, 36, 106);
        p.gridLine = QColor(128, 128, 128);
        p.halfLine = QColor(192, 192, 192);
        p.scaleBackground = QColor(212, 208, 200);
        p.scaleText = Qt::black;
        p.scaleLine = QColor(128, 128, 128);
        p.headerBackground = p.headerBackground2 = QColor(212, 208, 200);
        p.headerText = Qt::black;
        p.todayHeader = QColor(255, 255, 255);
        p.itemBorder = Qt::black;
        p.itemText = Qt::black;
        p.bandBackground = QColor(128, 128, 128);
        p.boxHeader = QColor(212, 208, 200);
        p.otherMonthDay = QColor(236, 233, 216);
        p.nowMarker = QColor(255, 0, 0);
        p.flatItems = true;
        break;
    case 1: // soft beige chrome
        p.background = QColor(236, 233, 216);
        p.workCell = QColor(255, 255, 255);
        p.nonWorkCell = QColor(255, 250, 230);
        p.selection = QColor(49, 106, 197);
        p.gridLine = QColor(172, 168, 153);
        p.halfLine = QColor(226, 223, 208);
        p.scaleBackground = QColor(236, 233, 216);
        p.scaleText = QColor(64, 64, 64);
        p.scaleLine = QColor(172, 168, 153);
        p.headerBackground = p.headerBackground2 = QColor(236, 233, 216);
        p.headerText = Qt::black;
        p.todayHeader = QColor(250, 220, 140);
        p.itemBorder = QColor(90, 90, 90);
        p.itemText = Qt::black;
        p.bandBackground = QColor(172, 168, 153);
        p.boxHeader = QColor(236, 233, 216);
        p.otherMonthDay = QColor(245, 244, 236);
        p.nowMarker = QColor(235, 137, 0);
        break;
    case 2: // blue gradients
        p.background = QColor(227, 239, 255);
        p.workCell = QColor(255, 255, 255);
        p.nonWorkCell = QColor(230, 237, 247);
        p.selection = QColor(41, 76, 122);
        p.gridLine = QColor(141, 174, 217);
        p.halfLine = QColor(218, 228, 242);
        p.scaleBackground = QColor(227, 239, 255);
        p.scaleText = QColor(21, 66, 139);
        p.scaleLine = QColor(101, 147, 207);
        p.headerBackground = QColor(227, 239, 255);
        p.headerBackground2 = QColor(175, 210, 255);
        p.headerText = Qt::black;
        p.todayHeader = QColor(255, 213, 141);
        p.itemBorder = QColor(93, 140, 201);
        p.itemText = Qt::black;
        p.bandBackground = QColor(175, 210, 255);
        p.boxHeader = QColor(199, 223, 255);
        p.otherMonthDay = QColor(240, 245, 252);
        p.nowMarker = QColor(235, 137, 0);
        break;
    case 4:
        if (theme) {
            // Colours the object has no say in, such as the selection, the grid lines and today's
            // header, stay those of theme 2. The inner call ends at once, since case 2 never looks
            // at the theme pointer.
            p = paletteFor(2, nullptr);
            p.workCell = vb(theme->DayView.workCellBackground);
            p.nonWorkCell = vb(theme->DayView.nonWorkCellBackground);
            p.scaleBackground = vb(theme->TimeScale.color);
            p.scaleText = vb(theme->TimeScale.textA.color);
            p.scaleLine = vb(theme->TimeScale.LineColor);
            p.headerBackground = vb(theme->DayView.dayHeader.color1);
            // Setting 0 repeats the first colour, so the gradient disappears. With the standard
            // object the setting is 1 and the end colour is (175, 210, 255).
            p.headerBackground2 = theme->DayView.dayHeader.setting == 0
                                      ? p.headerBackground
                                      : vb(theme->DayView.dayHeader.color2);
            // Only the first colour of this part counts here. The standard object gives (227, 239,
            // 255), lighter than the (199, 223, 255) of theme 2, so the two themes differ even
            // before a program changes anything.
            p.boxHeader = vb(theme->MonthView.monthDayHeader.color1);
            break;
        }
        // Theme 4 without an object has nothing to derive from and takes the flat palette.
        [[fallthrough]];
    case 3:
    default: // flat, white and blue
        p.background = QColor(255, 255, 255);
        p.workCell = QColor(255, 255, 255);
        p.nonWorkCell = QColor(242, 242, 242);
        p.selection = QColor(205, 230, 247);
        p.gridLine = QColor(213, 213, 213);
        p.halfLine = QColor(234, 234, 234);
        p.scaleBackground = QColor(255, 255, 255);
        p.scaleText = QColor(68, 68, 68);
        p.scaleLine = QColor(213, 213, 213);
        p.headerBackground = p.headerBackground2 = QColor(255, 255, 255);
        p.headerText = QColor(68, 68, 68);
        p.todayHeader = QColor(205, 230, 247);
        p.itemBorder = QColor(42, 141, 212);
        p.itemText = QColor(38, 38, 38);
        p.bandBackground = QColor(242, 242, 242);
        p.boxHeader = QColor(242, 242, 242);
        p.otherMonthDay = QColor(248, 248, 248);
        p.nowMarker = QColor(42, 141, 212);
        p.flatItems = true;
        break;
    }
    return p;
}

} // namespace cadrelle::calendar
