#include "OleDate.h"

#include <cmath>

namespace cadrelle::text {

namespace {
const QDate kEpoch(1899, 12, 30);
constexpr int kSecondsPerDay = 86400;
} // namespace

double toOleDate(const QDate& date) { return static_cast<double>(kEpoch.daysTo(date)); }

double toOleTime(const QTime& time) {
    return static_cast<double>(time.msecsSinceStartOfDay() / 1000) / kSecondsPerDay;
}

double toOleDateTime(const QDate& date, const QTime& time) {
    const double days = toOleDate(date);
    const double frac = time.isValid() ? toOleTime(time) : 0.0;
    return days >= 0 ? days + frac : days - frac;
}

double toOleDateTime(const QDateTime& dt) { return toOleDateTime(dt.date(), dt.time()); }

QDate oleDatePart(double value) {
    const double whole = std::trunc(value);
    const double frac = std::fabs(value - whole);
    qint64 days = static_cast<qint64>(whole);
    // A fraction that rounds to a whole day belongs to the next day.
    if (std::llround(frac * kSecondsPerDay) >= kSecondsPerDay)
        days += value >= 0 ? 1 : -1;
    return kEpoch.addDays(days);
}

QTime oleTimePart(double value) {
    const double whole = std::trunc(value);
    const double frac = std::fabs(value - whole);
    qint64 secs = std::llround(frac * kSecondsPerDay);
    if (secs >= kSecondsPerDay)
        secs = 0;
    return QTime(0, 0).addSecs(static_cast<int>(secs));
}

QDateTime fromOleDate(double value) { return QDateTime(oleDatePart(value), oleTimePart(value)); }

} // namespace cadrelle::text
