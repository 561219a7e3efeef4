#pragma once
// The calendar kit's list of time zones: a collection with a count, items by
// position counted from 0 and enumeration in list order, sorted by standard
// offset (west first) and then by display text.
//
// Decisions: the list holds the system database's zones of the world regions
// (Africa, America, Antarctica, Asia, Atlantic, Australia, Europe, Indian,
// Pacific) and "UTC"; legacy aliases ("US/Eastern", "Etc/GMT+3") are left
// out so each place appears once under its own name. The database's list is
// built once per reference year and shared. Items are copies: changing one
// (its biases, say) never changes the list.

#include "platform/calendar/timezones/TimeZoneInfo.h"

#include <QList>

#include <optional>

namespace cadrelle::calendar {

class TimeZoneList {
  public:
    TimeZoneList() = default;
    // A list of the given zones, sorted.
    explicit TimeZoneList(QList<TimeZoneInfo> zones);
    // The system database's zones with the rules of a reference year (0: the
    // current year).
    static TimeZoneList fromDatabase(int referenceYear = 0);

    int count() const { return static_cast<int>(zones_.size()); }
    // The zone at a position counted from 0; none outside 0..count()-1.
    std::optional<TimeZoneInfo> item(int index) const;
    // Position of the first zone equal to `zone` (TimeZoneInfo::isEqual);
    // -1 when none is.
    int indexOf(const TimeZoneInfo& zone) const;
    // The zone with a database identifier; none when absent.
    std::optional<TimeZoneInfo> findById(const QByteArray& id) const;

    QList<TimeZoneInfo>::const_iterator begin() const { return zones_.cbegin(); }
    QList<TimeZoneInfo>::const_iterator end() const { return zones_.cend(); }

  private:
    QList<TimeZoneInfo> zones_;
};

} // namespace cadrelle::calendar
