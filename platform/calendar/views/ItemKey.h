#pragma once
// How the calendar views know an appointment: by what it is, never by its
// position in a list read from the store. A re-read (the 10-second refresh,
// another workstation's change, a drag) may reorder, add or remove
// appointments; a key keeps naming the same appointment, or names none once
// that appointment is gone.
//
// - eventId: the event's id; for an occurrence or an exception of a series,
//   the id of the series' master (an occurrence carries it, an exception has
//   an id of its own that the view does not use);
// - occurrence: for an occurrence or an exception, the start the occurrence
//   had in its series (RExceptionStartTimeOrig), so that an occurrence moved
//   by a drag is still the same appointment; invalid for a plain event;
// - group: the resource column that shows it (0 with a single resource), as
//   two resources may show appointments of two stores with the same ids.
// A null key (group -1) names no appointment.

#include <QDateTime>
#include <QHashFunctions>

namespace cadrelle::calendar {

struct ItemKey {
    int group = -1;
    int eventId = 0;
    QDateTime occurrence;

    static ItemKey of(int eventId, const QDateTime& occurrence = {}, int group = 0) {
        return ItemKey{group, eventId, occurrence};
    }
    bool isNull() const { return group < 0; }
    // Occurrences compare as the wall clock shows them (see sameWallClock).
    bool operator==(const ItemKey& other) const {
        return group == other.group && eventId == other.eventId &&
               occurrence.date() == other.occurrence.date() &&
               occurrence.time() == other.occurrence.time();
    }
    bool operator!=(const ItemKey& other) const { return !(*this == other); }
};

inline size_t qHash(const ItemKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.group, key.eventId, key.occurrence.date().toJulianDay(),
                      key.occurrence.time().msecsSinceStartOfDay());
}

} // namespace cadrelle::calendar
