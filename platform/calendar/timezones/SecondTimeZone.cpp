/*
 * Keeps an optional zone in a dynamic property of the calendar object and reads it back, so the
 * value lives exactly as long as that object.
 */
#include "platform/calendar/timezones/SecondTimeZone.h"

#include <QObject>
#include <QVariant>

namespace cadrelle::calendar {

namespace {
constexpr const char* PropertyName = "cadrelleSecondTimeZone";
}

std::optional<TimeZoneInfo> secondTimeZone(const QObject* calendar) {
    if (!calendar)
        return std::nullopt;
    const QVariant value = calendar->property(PropertyName);
    if (!value.canConvert<TimeZoneInfo>())
        return std::nullopt;
    return value.value<TimeZoneInfo>();
}

void setSecondTimeZone(QObject* calendar, const std::optional<TimeZoneInfo>& zone) {
    if (!calendar)
        return;
    // Setting an invalid QVariant removes a dynamic property, so a cleared zone reads back as
    // none.
    calendar->setProperty(PropertyName, zone ? QVariant::fromValue(*zone) : QVariant());
}

} // namespace cadrelle::calendar
