/*
 * Each draw notice goes to applyBeforeDraw, which picks a rule by kind and writes colours and
 * fonts straight into the caller's theme object, handing time-scale cells on to timeScaleCell.
 * Colours are built with vbRgb or given as bare packed numbers such as 20000 + 100 * weekday, and
 * vbMod supplies most of the remainders that vary them. Separately, loadCustomIcons fills the
 * theme's icon table under the same ids that applyIcons in DisplayAnswers.cpp gives to
 * appointments, and two functions return the texts of the markup sample.
 */
#include "CustomDrawing.h"

#include "platform/calendar/views/CalendarTheme.h"
#include "platform/text/Files.h"
#include "platform/text/VbColor.h"
#include "platform/text/VbValues.h"

#include <QImage>

#include <algorithm>

namespace cadrelle::mainwindow {

using text::vbRgb;

// Rounding comes before the remainder, so 2.5 mod 2 is 0 (2.5 goes to 2) and 3.5 mod 4 is also 0
// (3.5 goes to 4). The remainder takes the sign of x, as % does in C++, and m must not be 0.
std::int64_t vbMod(double x, std::int64_t m) {
    return text::roundHalfEven(x) % m;
}

namespace {

// Comparing with 0 rather than 1 keeps this right for negative numbers, whose odd remainder is -1.
bool even(double x) {
    return vbMod(x, 2) == 0;
}

void timeScaleCell(calendar::ThemeObject::TimeScalePart& t, int index, int minutes, int s) {
    if (s == 0)
        return;
    // r numbers the cell within its hour scale: at an interval of 10, minute 30 gives r = 3. The
    // division is done in double, so uneven quotients reach vbMod unrounded.
    const double r = static_cast<double>(minutes) / s;
    // A cell with minutes -1 is styled by its index alone, so this test must come before those
    // that use r.
    if (minutes == -1) {
        t.textA.font.setBold(even(index));
        t.textB.font.setBold(even(index));
        t.textB.color = 20000 + 1111 * index;
    } else if (s < 15 && even(r)) {
        // Below 15 minutes, cells with an even r lose their minutes text: at an interval of 10,
        // minute 20 (r = 2) is hidden and minute 30 (r = 3) goes on to the styling below.
        t.showMinutes = false;
    } else {
        t.textA.font.setBold(vbMod(r, 4) == 0);
        // At an interval of 10, minute 30 gives red 99 mod 200 = 99, green 2310 mod 55 = 0 and
        // blue 510 mod 155 = 45.
        t.textA.color =
            vbRgb(static_cast<int>(vbMod(33 * r, 200)), static_cast<int>(vbMod(77.0 * minutes, 55)),
                  static_cast<int>(vbMod(17.0 * minutes, 155)));
        t.textC.color = vbRgb(255, 255, 255);
        t.textC.font.setBold(true);
        t.textB.font.setBold(false);
        t.textB.color = 20000 + 111 * index;
    }
    if (s > 15)
        t.TimeTextBigBase.color = 20000 + 100 * index;
    // The line follows the big time text's colour in every branch; at intervals of 15 or less that
    // is the colour already in the theme.
    t.LineColor = t.TimeTextBigBase.color;
}

} // namespace

void applyBeforeDraw(calendar::ThemeObject& theme, int kind, const QVariantMap& parameter,
                     int scaleMinutes, const QDateTime& now) {
    auto& scale = theme.TimeScale;
    const int value = parameter.value(QStringLiteral("Value")).toInt();
    switch (kind) {
    case 1:
        if (value == 2) {
            scale.textA.color = vbRgb(200, 0, 0);
            scale.textB.color = vbRgb(0, 170, 0);
            scale.color = vbRgb(170, 170, 55);
        }
        break;
    case 2:
        // The parity of the second is read at each notice, so the caption changes between italic
        // and upright as it is redrawn over time.
        scale.Caption.font.setItalic(now.time().second() % 2 == 0);
        scale.Caption.color = vbRgb(10, 200, 100);
        scale.LineColor = vbRgb(10, 200, 100);
        break;
    case 4:
        timeScaleCell(scale, parameter.value(QStringLiteral("Index")).toInt(),
                      parameter.value(QStringLiteral("Minutes")).toInt(), scaleMinutes);
        break;
    case 16: {
        // Qt counts Monday 1 to Sunday 7; this turns it into Sunday 1 to Saturday 7, so color1
        // runs from 20100 to 20700.
        const int weekday = parameter.value(QStringLiteral("Date")).toDate().dayOfWeek() % 7 + 1;
        theme.DayView.dayHeader.setting = 0;
        theme.DayView.dayHeader.color1 = 20000 + 100 * weekday;
        theme.DayView.dayHeader.color2 = vbRgb(0, 0, 0);
        break;
    }
    case 64:
        // Indexes 0, 3, 6 and so on pass; other cells leave both backgrounds as they were.
        if (vbMod(parameter.value(QStringLiteral("Index")).toInt(), 3) == 0) {
            if (parameter.value(QStringLiteral("WorkCell")).toBool())
                theme.DayView.workCellBackground = vbRgb(200, 255, 0);
            else
                theme.DayView.nonWorkCellBackground = vbRgb(255, 200, 0);
        }
        break;
    case 4096: {
        const double d = parameter.value(QStringLiteral("Date")).toDate().day();
        auto& header = theme.MonthView.monthDayHeader;
        // Day 24 gives 264 mod 255 = 9, 6168 mod 255 = 48 and 24024 mod 255 = 54.
        header.color1 =
            vbRgb(static_cast<int>(vbMod(11 * d, 255)), static_cast<int>(vbMod(257 * d, 255)),
                  static_cast<int>(vbMod(1001 * d, 255)));
        header.color2 = vbRgb(255, 0, 0);
        theme.MonthView.monthDayColor = header.color2;
        break;
    }
    case 16384: {
        auto& header = theme.MonthView.weekDayHeader;
        header.setting = 0;
        // A negative value keeps the old color1. The added offsets hold red in 100 to 254, green
        // in 200 to 254 and blue in 55 to 254; value 3 gives (110, 221, 158).
        if (value >= 0)
            header.color1 = vbRgb(static_cast<int>(vbMod(55.0 * value, 155)) + 100,
                                  static_cast<int>(vbMod(7.0 * value, 55)) + 200,
                                  static_cast<int>(vbMod(101.0 * value, 200)) + 55);
        break;
    }
    case 32768: {
        const double n1 = value + 1.0;
        auto& header = theme.MonthView.weekHeader;
        // Red is capped instead of wrapped, reaching 255 from n1 = 24 on. Value 4 gives n1 = 5 and
        // the colour (55, 175, 19).
        header.color1 = vbRgb(static_cast<int>(std::min(11 * n1, 255.0)),
                              static_cast<int>(vbMod(7 * n1 * n1, 256)),
                              static_cast<int>(vbMod(311 * n1, 256)));
        header.setting = 0;
        break;
    }
    default:
        break;
    }
}

namespace {

QImage transparentImage(const QString& path) {
    QImage image(path);
    if (image.isNull())
        return image;
    // The pixel loop needs this format: one 32-bit QRgb per pixel, with an alpha channel to clear.
    // The mask below leaves alpha out of the comparison, and 0 is fully transparent.
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0xFFFFFF) == 0xFF00FF)
                line[x] = 0;
    }
    return image;
}

} // namespace

void loadCustomIcons(calendar::ThemeObject& theme, const QString& iconsFolder) {
    const struct {
        const char* file;
        int id;
    } singles[] = {{"Reminder.bmp", -1}, {"Occ.bmp", -2}, {"Exc.bmp", -3}, {"Private.bmp", -5}};
    for (const auto& icon : singles) {
        const QImage image =
            transparentImage(text::joinPath(iconsFolder, QLatin1String(icon.file)));
        if (!image.isNull())
            theme.customIcons.insert(icon.id, image);
    }
    const QImage strip =
        transparentImage(text::joinPath(iconsFolder, QStringLiteral("EventCustomIcons.bmp")));
    if (strip.isNull())
        return;
    // Whole division drops leftover columns at the right. A strip 96 wide gives images of 16, with
    // id 3 cut from column 32; one narrower than 6 gives width 0 and adds nothing.
    const int width = strip.width() / 6;
    for (int i = 0; i < 6 && width > 0; ++i)
        theme.customIcons.insert(i + 1, strip.copy(i * width, 0, width, strip.height()));
}

QString markupSampleSubject() {
    return QStringLiteral("Sample Markup-enhanced event");
}

// An appointment holding this text in xtpMarkupTemplate passes the non-empty test in itemText,
// which then answers ItemTextMarkup with its own template.
QString markupSampleText() {
    return QStringLiteral(
        "<StackPanel Margin='5, 5, 5, 5' VerticalAlignment='Top'"
        "HorizontalAlignment='Center'>"
        "<TextBlock Padding='0,10,0,0' TextWrapping='Wrap'><Bold>Subject:</Bold>  "
        "<Bold>KitPro</Bold> <Run Foreground='White'>2009</Run> "
        "Released!</TextBlock>"
        "<TextBlock Padding='0,10,0,0'><Bold>Body:</Bold></TextBlock>"
        "<TextBlock Padding='10,10,0,0' TextWrapping='Wrap'>"
        "<Bold><Run Foreground='Blue'>Vennic</Run> Software</Bold> released "
        "<Bold>KitPro</Bold> <Run Foreground='White'>2009</Run> today.  All"
        " development machines <Bold>must</Bold> be updated no later than "
        "<Run Foreground='Red'>06/15/08</Run>."
        "</TextBlock>"
        "<TextBlock Padding='10,10,0,0' TextWrapping='Wrap'>"
        "Download the software <Hyperlink Cursor='Hand'>here</Hyperlink>."
        "</TextBlock>"
        "<TextBlock Padding='10,10,0,0' TextWrapping='Wrap'>"
        "Implementation will begin immediately!  If you have and comments or"
        "concerns email John at <Hyperlink Foreground='Blue' Cursor='Hand'>"
        "john@cabinet.example"
        "</Hyperlink>."
        "</TextBlock>"
        "<TextBlock Padding='10,10,0,0'>"
        "   - Management"
        "</TextBlock>"
        "</StackPanel>");
}

} // namespace cadrelle::mainwindow
