/*
 * Builds a zone record from one year of a QTimeZone's transitions, then answers offset questions
 * from that record alone. The record keeps its changes as yearly rules; isDaylightAt turns them
 * back into dates for the year of the moment asked about, and the offset functions build on its
 * answer.
 */
#include "platform/calendar/timezones/TimeZoneInfo.h"

namespace cadrelle::calendar {

namespace {

// A moment shifted to a naive wall-clock time (see SystemTime.h).
QDateTime wallClock(const QDateTime& utc, int offsetSeconds) {
    return utc.toUTC().addSecs(offsetSeconds);
}

} // namespace

TimeZoneInfo TimeZoneInfo::fromTimeZone(const QTimeZone& zone, int referenceYear) {
    TimeZoneInfo info;
    if (!zone.isValid())
        return info;
    const int year = referenceYear > 0 ? referenceYear : QDate::currentDate().year();
    const QDateTime yearStart(QDate(year, 1, 1), QTime(0, 0), Qt::UTC);
    const QDateTime yearEnd(QDate(year + 1, 1, 1), QTime(0, 0), Qt::UTC);
    info.id_ = zone.id();
    // Qt counts seconds east of UTC, the record minutes with the opposite sign: 3600 becomes -60.
    info.Bias = -zone.standardTimeOffset(yearStart) / 60;

    QString standardName, daylightName;
    int daylightSeconds = 0;
    for (const QTimeZone::OffsetData& t : zone.transitions(yearStart, yearEnd)) {
        // One second earlier the zone still has its old offset and state. The rule is written on
        // that old clock: a change at 01:00 UTC from offset 7200 is recorded as 03:00.
        const QDateTime before = t.atUtc.addSecs(-1);
        const bool wasDaylight = zone.isDaylightTime(before);
        const QDateTime wall = wallClock(t.atUtc, zone.offsetFromUtc(before));
        // Month 0 marks a slot not yet filled, so the first change in each direction wins. A
        // transition that does not switch between standard and daylight time matches neither
        // branch.
        if (t.daylightTimeOffset != 0 && !wasDaylight && info.DaylightDate.Month == 0) {
            info.DaylightDate = ruleOfTransition(wall);
            daylightSeconds = t.daylightTimeOffset;
            daylightName = t.abbreviation;
        } else if (t.daylightTimeOffset == 0 && wasDaylight && info.StandardDate.Month == 0) {
            info.StandardDate = ruleOfTransition(wall);
            standardName = t.abbreviation;
        }
    }
    if (info.hasDaylightDates()) {
        info.DaylightBias = -daylightSeconds / 60;
    } else {
        // A change in one direction only (daylight time begun or abolished
        // that year) is no yearly rule.
        info.StandardDate = {};
        info.DaylightDate = {};
        daylightName.clear();
        standardName.clear();
    }
    if (standardName.isEmpty())
        standardName = zone.abbreviation(yearStart);
    info.StandardName = standardName;
    info.DaylightName = daylightName.isEmpty() ? standardName : daylightName;
    return info;
}

TimeZoneInfo TimeZoneInfo::current(int referenceYear) {
    return fromTimeZone(QTimeZone::systemTimeZone(), referenceYear);
}

QString TimeZoneInfo::displayText() const {
    // The sign is split off first so that hours and minutes both come from a positive number: Bias
    // 210 gives offset -210, shown as -03:30.
    const int offset = -Bias;
    const int magnitude = offset < 0 ? -offset : offset;
    const QString name = id_.isEmpty() ? StandardName : QString::fromUtf8(id_);
    return QStringLiteral("(UTC%1%2:%3) %4")
        .arg(offset < 0 ? QStringLiteral("-") : QStringLiteral("+"))
        .arg(magnitude / 60, 2, 10, QLatin1Char('0'))
        .arg(magnitude % 60, 2, 10, QLatin1Char('0'))
        .arg(name);
}

bool TimeZoneInfo::isDaylightAt(const QDateTime& moment) const {
    if (!hasDaylightDates() || !moment.isValid())
        return false;
    // Each rule was recorded on the clock in force before its change, so the start is compared on
    // the standard clock and the end on the daylight clock. With both adjustment biases 0 the two
    // clocks agree.
    const QDateTime standardWall = wallClock(moment, -(Bias + StandardBias) * 60);
    const QDateTime daylightWall = wallClock(moment, -(Bias + DaylightBias) * 60);
    const int year = standardWall.date().year();
    const QDateTime starts = transitionInYear(DaylightDate, year);
    const QDateTime ends = transitionInYear(StandardDate, year);
    if (!starts.isValid() || !ends.isValid())
        return false;
    if (starts < ends) // northern hemisphere: daylight time inside the year
        return standardWall >= starts && daylightWall < ends;
    // With a start in October and an end in April, a moment in January passes the first test and
    // one in November the second; July passes neither.
    return daylightWall < ends || standardWall >= starts; // across the new year
}

int TimeZoneInfo::utcOffsetMinutesAt(const QDateTime& moment) const {
    return -(Bias + (isDaylightAt(moment) ? DaylightBias : StandardBias));
}

bool TimeZoneInfo::isEqual(const TimeZoneInfo& other) const {
    return id_ == other.id_ && Bias == other.Bias && StandardName == other.StandardName &&
           StandardDate == other.StandardDate && DaylightName == other.DaylightName &&
           DaylightDate == other.DaylightDate;
}

int offsetBetweenZones(const TimeZoneInfo& from, const TimeZoneInfo& to, const QDateTime& moment) {
    // Both offsets belong to the same moment, so each zone's daylight state counts: Paris to Tokyo
    // in July is 540 - 120 = 420.
    return to.utcOffsetMinutesAt(moment) - from.utcOffsetMinutesAt(moment);
}

} // namespace cadrelle::calendar
