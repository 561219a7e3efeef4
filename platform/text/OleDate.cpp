#include "OleDate.h"

#include <cmath>

namespace cadrelle::text {

namespace {
// 30 December 1899 as a Julian day: a constant, so that code running while
// static objects are being set up gets the right value too.
constexpr qint64 kEpochJulianDay = 2415019;
constexpr int kSecondsPerDay = 86400;
} // namespace

double toOleDate(const QDate& date) {
    return static_cast<double>(date.toJulianDay() - kEpochJulianDay);
}

double toOleTime(const QTime& time) {
    return static_cast<double>(time.msecsSinceStartOfDay() / 1000) / kSecondsPerDay;
}

double toOleDateTime(const QDate& date, const QTime& time) {
    const double days = toOleDate(date);
    const double frac = time.isValid() ? toOleTime(time) : 0.0;
    return days >= 0 ? days + frac : days - frac;
}

double toOleDateTime(const QDateTime& dt) { return toOleDateTime(dt.date(), dt.time()); }

namespace {
// Beyond this many days from 1899 no calendar date exists (QDate ends long
// before), and a conversion to a whole number could overflow.
constexpr double kDaysBeyondEveryDate = 1e15;
} // namespace

QDate oleDatePart(double value) {
    if (!(std::fabs(value) < kDaysBeyondEveryDate)) // NaN too
        return QDate();
    const double whole = std::trunc(value);
    const double frac = std::fabs(value - whole);
    qint64 days = static_cast<qint64>(whole);
    // A fraction that rounds to a whole day belongs to the next day.
    if (std::llround(frac * kSecondsPerDay) >= kSecondsPerDay)
        days += value >= 0 ? 1 : -1;
    return QDate::fromJulianDay(kEpochJulianDay + days);
}

QTime oleTimePart(double value) {
    if (!(std::fabs(value) < kDaysBeyondEveryDate))
        return QTime();
    const double whole = std::trunc(value);
    const double frac = std::fabs(value - whole);
    qint64 secs = std::llround(frac * kSecondsPerDay);
    if (secs >= kSecondsPerDay)
        secs = 0;
    return QTime(0, 0).addSecs(static_cast<int>(secs));
}

QDateTime fromOleDate(double value) {
    const QDate date = oleDatePart(value);
    return date.isValid() ? QDateTime(date, oleTimePart(value)) : QDateTime();
}

} // namespace cadrelle::text
