// How the data provider tells whether the store still holds what an editor
// read: the comparison behind changeEventIfUnchanged and storedVersion.

#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/model/RecurrencePattern.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/calendar/store/StoreBackend.h"
#include "platform/calendar/store/StoreColumns.h"

#include <QHash>

namespace cadrelle::calendar {

namespace {

constexpr int kIconsColumn = 21; // CustomIconsIDs

// Whether two events hold the same stored values. The icons do not count:
// the program sets them on the shown appointments at every display.
bool sameRow(const CalendarEvent& a, const CalendarEvent& b) {
    QVariantList x = eventToValues(a);
    QVariantList y = eventToValues(b);
    x[kIconsColumn] = QVariant();
    y[kIconsColumn] = QVariant();
    return x == y;
}

bool samePattern(const RecurrencePattern& a, const RecurrencePattern& b) {
    return patternToValues(a) == patternToValues(b);
}

// Whether the series' stored exceptions are those read (by id), with the
// same values. A series read for a range (`pattern`) holds only the
// exceptions that range needs: a stored one it does not take in was not
// read, and a save from it leaves it as it is (storeSeries), so it does not
// count; one it takes in that was not read is new.
bool sameExceptions(const QList<CalendarEventPtr>& read, const RecurrencePattern& pattern,
                    const QList<CalendarEventPtr>& stored) {
    QHash<int, const CalendarEvent*> byId;
    for (const CalendarEventPtr& e : read)
        byId.insert(e->EventID, e.get());
    int matched = 0;
    for (const CalendarEventPtr& e : stored) {
        const CalendarEvent* was = byId.value(e->EventID);
        if (!was && !pattern.takesIn(*e))
            continue;
        if (!was || !sameRow(*was, *e))
            return false;
        ++matched;
    }
    return matched == byId.size();
}

// The occurrence that a stored series makes at `start` (as the wall clock
// shows it), or null when it makes none there.
CalendarEventPtr occurrenceAt(const CalendarEventPtr& master, const QDateTime& start,
                              const ExpansionSettings& settings) {
    CalendarEventPtr found;
    for (const CalendarEventPtr& shown : expandSeries(master, start, start.addSecs(1), settings))
        if (shown->RecurrenceState == RecurrenceOccurrence &&
            sameWallClock(shown->RExceptionStartTimeOrig, start))
            found = shown;
    return found;
}

// What stands now for an occurrence of `day` that its series no longer
// makes at its start (the series was moved or cut short): the series'
// occurrence of that day, as it is now (its exception when it has one),
// else the series itself.
CalendarEventPtr placedOn(const CalendarEventPtr& master, const QDate& day,
                          const ExpansionSettings& settings) {
    const RecurrencePatternPtr pattern = master->recurrencePattern();
    if (!occurrenceDates(*pattern, day, day, settings).isEmpty()) {
        const QDateTime start = wallClockTime(day, pattern->EventStartTime);
        if (const CalendarEventPtr exception = pattern->findException(start))
            return exception->RExceptionDeleted ? master : exception;
        if (const CalendarEventPtr occurrence = occurrenceAt(master, start, settings))
            return occurrence;
    }
    return master;
}

} // namespace

bool CalendarDataProvider::compareStored(const CalendarEvent& read, bool wholeSeries,
                                         StoredSince& since, CalendarEventPtr* current,
                                         QString* error) {
    since = StoredSince::Unchanged;
    if (current)
        *current = nullptr;
    if (read.RecurrenceState != RecurrenceOccurrence &&
        read.RecurrenceState != RecurrenceException) {
        // A plain event or a series: its row, and a series' pattern and
        // exceptions.
        CalendarEventPtr stored;
        if (!backend_->readEvent(read.EventID, stored, error))
            return false;
        if (!stored) {
            since = StoredSince::Deleted;
            return true;
        }
        bool same = sameRow(read, *stored);
        if (same && read.RecurrenceState == RecurrenceMaster) {
            const RecurrencePatternPtr a = read.recurrencePattern();
            const RecurrencePatternPtr b = stored->recurrencePattern();
            same = a && b && samePattern(*a, *b) &&
                   sameExceptions(a->exceptions(), *a, b->exceptions());
        }
        since = same ? StoredSince::Unchanged : StoredSince::Changed;
        if (current)
            *current = stored->clone();
        return true;
    }

    // An occurrence or an exception: its series as it stands now.
    const RecurrencePatternPtr pattern = read.recurrencePattern();
    const CalendarEventPtr master = pattern ? pattern->masterEvent() : nullptr;
    const int masterId = pattern ? pattern->MasterEventID : 0;
    CalendarEventPtr storedMaster;
    if (masterId != 0 && !backend_->readEvent(masterId, storedMaster, error))
        return false;
    const RecurrencePatternPtr storedPattern =
        storedMaster && storedMaster->RecurrenceState == RecurrenceMaster
            ? storedMaster->recurrencePattern()
            : nullptr;
    const QDateTime original = read.RExceptionStartTimeOrig;
    // The occurrence now: its exception, or the occurrence the series makes
    // at that start; none when it was deleted or the series no longer has it.
    const CalendarEventPtr storedException =
        storedPattern ? storedPattern->findException(original) : nullptr;
    CalendarEventPtr now;
    if (storedException) {
        if (!storedException->RExceptionDeleted)
            now = storedException;
    } else if (storedPattern && original.isValid()) {
        now = occurrenceAt(storedMaster, original, expansion_);
        if (!now) {
            // The series stands but makes nothing at that start any more:
            // it was moved or cut short elsewhere, which changed the
            // occurrence rather than deleted it.
            since = StoredSince::Changed;
            if (current)
                *current = placedOn(storedMaster, original.date(), expansion_)->clone();
            return true;
        }
    }
    if (!now) {
        since = StoredSince::Deleted;
        return true;
    }
    // The exception as read: the copy itself when it was a stored one (an
    // occurrence made an exception by the editor still bears its master's id).
    const bool readStored = read.RecurrenceState == RecurrenceException && read.EventID != 0 &&
                            read.EventID != masterId;
    bool same = master && sameRow(*master, *storedMaster) && samePattern(*pattern, *storedPattern);
    if (same)
        same = readStored ? storedException && sameRow(read, *storedException) : !storedException;
    if (same && wholeSeries) {
        QList<CalendarEventPtr> readExceptions = pattern->exceptions();
        if (readStored)
            readExceptions.append(std::const_pointer_cast<CalendarEvent>(read.shared_from_this()));
        same = sameExceptions(readExceptions, *pattern, storedPattern->exceptions());
    }
    since = same ? StoredSince::Unchanged : StoredSince::Changed;
    if (current)
        *current = now->clone();
    return true;
}

} // namespace cadrelle::calendar
