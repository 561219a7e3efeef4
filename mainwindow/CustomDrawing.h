#pragma once
// The plain rules behind the main window's hidden custom-drawing commands:
// what the before-draw notice changes in the theme object, the custom icons
// loaded from the "Icons" folder, and the markup sample appointment.
//
// Before-draw (kind codes of CalendarNotices.h; the parameter carries
// "Value", "Index", "Minutes", "WorkCell" or "Date"): x mod m first takes x
// to a whole number (to the nearest, a half to the even neighbour), then the
// remainder. Kind 1 with the number 2 recolours time-scale texts A, B and
// the scale; kind 2 sets the caption's italic by the parity of the present
// second and its colour and the line colour; kind 4 styles one time-scale
// cell from its index, its minutes and the time-scale interval; kind 16
// colours a day header by its weekday; kind 64 every third cell's
// background; kind 4096 a month day's header by its day; kinds 16384 and
// 32768 the month view's week-day and week headers. Other kinds change
// nothing. Values the handler sets stay in the theme object afterwards.
//
// Decisions of this implementation:
// - Kind 4 with a time-scale interval of 0 changes nothing (the rule
//   divides by the interval).
// - The icon bitmaps are the program's own, in "Icons" of the program
//   folder; magenta (255, 0, 255) is their transparent colour, as in the
//   image lists they come from. A file that is missing or unreadable adds
//   no icon and reports nothing.

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <cstdint>

namespace cadrelle::calendar {
struct ThemeObject;
}

namespace cadrelle::mainwindow {

// x mod m as above.
std::int64_t vbMod(double x, std::int64_t m);

// Applies the before-draw rules of one theme part to the theme object.
// `scaleMinutes` is the day view's time-scale interval; `now` gives the
// second of kind 2.
void applyBeforeDraw(calendar::ThemeObject& theme, int kind, const QVariantMap& parameter,
                     int scaleMinutes, const QDateTime& now);

// Loads the five bitmaps of `iconsFolder` into the theme's custom icons:
// Reminder.bmp -1, Occ.bmp -2, Exc.bmp -3, Private.bmp -5, and the six
// images of the strip EventCustomIcons.bmp as 1 to 6.
void loadCustomIcons(calendar::ThemeObject& theme, const QString& iconsFolder);

// The markup sample: subject, markup text (custom property
// "xtpMarkupTemplate") and length (0.22 day).
QString markupSampleSubject();
QString markupSampleText();
constexpr qint64 MarkupSampleSeconds = 19008; // 0.22 day: 5 h 16 min 48 s

} // namespace cadrelle::mainwindow
