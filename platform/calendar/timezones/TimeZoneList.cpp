/*
 * Builds, sorts and searches lists of zone records. fromDatabase filters the system's identifiers,
 * turns each valid zone into a record and passes them to the sorting constructor; the finished
 * list stays in a static hash by year, and later calls for that year get a copy of it.
 */
#include "platform/calendar/timezones/TimeZoneList.h"

#include <QHash>
#include <QMutex>

#include <algorithm>

namespace cadrelle::calendar {

namespace {

bool isListedId(const QByteArray& id) {
    static const char* const regions[] = {"Africa/", "America/",  "Antarctica/",
                                          "Asia/",   "Atlantic/", "Australia/",
                                          "Europe/", "Indian/",   "Pacific/"};
    // This identifier has no region prefix and needs its own test.
    if (id == "UTC")
        return true;
    return std::any_of(std::begin(regions), std::end(regions),
                       [&](const char* region) { return id.startsWith(region); });
}

} // namespace

TimeZoneList::TimeZoneList(QList<TimeZoneInfo> zones) : zones_(std::move(zones)) {
    std::stable_sort(zones_.begin(), zones_.end(),
                     [](const TimeZoneInfo& a, const TimeZoneInfo& b) {
                         // Bias 480 (UTC-8) comes before -60 (UTC+1).
                         if (a.Bias != b.Bias)
                             return a.Bias > b.Bias; // larger bias = further west
                         return a.displayText() < b.displayText();
                     });
}

TimeZoneList TimeZoneList::fromDatabase(int referenceYear) {
    // The year is settled before the lookup, so 0 and the current year share one entry, and a new
    // year gets a list of its own.
    const int year = referenceYear > 0 ? referenceYear : QDate::currentDate().year();
    static QMutex mutex;
    static QHash<int, TimeZoneList> built;
    // The lock is held through the build as well, so threads asking for the same year at once wait
    // for one list instead of each building it.
    QMutexLocker lock(&mutex);
    const auto found = built.constFind(year);
    if (found != built.constEnd())
        return *found;
    QList<TimeZoneInfo> zones;
    for (const QByteArray& id : QTimeZone::availableTimeZoneIds()) {
        if (!isListedId(id))
            continue;
        const QTimeZone zone(id);
        if (zone.isValid())
            zones.append(TimeZoneInfo::fromTimeZone(zone, year));
    }
    TimeZoneList list(std::move(zones));
    built.insert(year, list);
    return list;
}

std::optional<TimeZoneInfo> TimeZoneList::item(int index) const {
    if (index < 0 || index >= count())
        return std::nullopt;
    return zones_.at(index);
}

int TimeZoneList::indexOf(const TimeZoneInfo& zone) const {
    for (int k = 0; k < count(); ++k) {
        if (zones_.at(k).isEqual(zone))
            return k;
    }
    return -1;
}

std::optional<TimeZoneInfo> TimeZoneList::findById(const QByteArray& id) const {
    for (const TimeZoneInfo& zone : zones_) {
        if (zone.id() == id)
            return zone;
    }
    return std::nullopt;
}

} // namespace cadrelle::calendar
