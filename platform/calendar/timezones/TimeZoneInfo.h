#pragma once
// A zone object of the calendar kit: the fields of a time-zone information
// record, in its order, taken from the system's time-zone database.
//
// Bias is in minutes with UTC = local time + bias (Paris in winter: -60,
// Tokyo: -540). StandardBias is added to Bias in standard time (0 for every
// zone from the database), DaylightBias in daylight time (-60 where the zone
// keeps a one-hour daylight-saving time, 0 where it has none). A caller that
// sets both to 0 gets a zone that keeps its standard time all year (the
// time-zone dialogs' "no daylight adjustment").
//
// Decisions:
// - the transition dates are those of one reference year (the current year
//   unless asked), turned into rules; a zone with no daylight change in that
//   year has both dates of month 0, both biases 0 and its daylight name equal
//   to its standard name;
// - the names are the database's abbreviations ("CET", "CEST"); the display
//   text is "(UTC+01:00) Europe/Paris": the standard offset and the zone's
//   identifier;
// - two zone objects are equal when they are the same zone with the same
//   rules (identifier, Bias, names and both dates): the two adjustment biases
//   are the user's daylight choice, not part of the zone's identity, so a
//   zone stored with its daylight adjustment off is still found in the list.

#include "platform/calendar/timezones/SystemTime.h"

#include <QByteArray>
#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QTimeZone>

namespace cadrelle::calendar {

class TimeZoneInfo {
  public:
    int Bias = 0;
    QString StandardName;
    SystemTime StandardDate; // when daylight time ends (daylight wall clock)
    int StandardBias = 0;
    QString DaylightName;
    SystemTime DaylightDate; // when daylight time starts (standard wall clock)
    int DaylightBias = 0;

    // The record of a zone of the database, with the rules of a reference
    // year (0: the current year). An invalid zone gives an empty record
    // (UTC, no identifier).
    static TimeZoneInfo fromTimeZone(const QTimeZone& zone, int referenceYear = 0);
    // The machine's own zone.
    static TimeZoneInfo current(int referenceYear = 0);

    // The database identifier ("Europe/Paris"); empty for a record built by
    // hand.
    QByteArray id() const { return id_; }
    void setId(const QByteArray& id) { id_ = id; }

    // "(UTC+01:00) Europe/Paris"; "(UTC-03:30) ..." for negative offsets.
    QString displayText() const;

    // True when both transition dates name a month: the zone changes between
    // standard and daylight time.
    bool hasDaylightDates() const { return StandardDate.Month != 0 && DaylightDate.Month != 0; }
    // True when daylight time is in force at the given moment by this
    // record's rules (false without daylight dates).
    bool isDaylightAt(const QDateTime& moment) const;
    // Minutes east of UTC at the given moment: -(Bias + StandardBias) in
    // standard time, -(Bias + DaylightBias) in daylight time.
    int utcOffsetMinutesAt(const QDateTime& moment) const;

    // Same zone with the same rules (see above).
    bool isEqual(const TimeZoneInfo& other) const;
    bool operator==(const TimeZoneInfo& other) const { return isEqual(other); }

  private:
    QByteArray id_;
};

// Minutes to add to a wall-clock time of zone `from` to read it in zone `to`
// at the given moment (Paris to Tokyo in January: +480, in July: +420).
int offsetBetweenZones(const TimeZoneInfo& from, const TimeZoneInfo& to, const QDateTime& moment);

} // namespace cadrelle::calendar

Q_DECLARE_METATYPE(cadrelle::calendar::TimeZoneInfo)
