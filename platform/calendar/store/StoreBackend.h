#pragma once
// What the data provider asks of a store. One implementation per kind of
// connection string: the SQLite store (Events.mdb), the XML file store and
// the custom store whose requests a handler answers.
//
// Every operation reports failure by returning false with a readable text
// in *error; nothing is thrown to the caller. Writes of one logical change
// are grouped between beginChange and commitChange (rollbackChange undoes
// them where the store can).

#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/model/CalendarTypes.h"
#include "platform/calendar/model/RecurrencePattern.h"
#include "platform/calendar/model/Schedules.h"
#include "platform/text/OleDate.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace cadrelle::calendar {

// Reminder state of one event (occurrence 0) or one occurrence of a series
// (occurrence = the OLE date of the occurrence's original start).
struct ReminderKey {
    int eventId = 0;
    double occurrence = 0;
    bool operator==(const ReminderKey&) const = default;
};
inline size_t qHash(const ReminderKey& key, size_t seed = 0) {
    return ::qHash(key.eventId, seed) ^ ::qHash(key.occurrence, seed);
}

// The reminder key of an event, occurrence or exception (see
// CalendarEvent::identityEventId): a single event's id with occurrence 0, or
// its series' master id with the occurrence's original start.
inline ReminderKey reminderKeyOf(const CalendarEvent& event) {
    const QDateTime occurrence = event.identityOccurrence();
    return {event.identityEventId(), occurrence.isValid() ? text::toOleDateTime(occurrence) : 0.0};
}

struct ReminderState {
    bool dismissed = false;
    QDateTime snoozedUntil; // invalid when not snoozed
    bool operator==(const ReminderState&) const = default;
};

// A state to write only while the stored one is still `expected` (nothing
// stored: nullopt), as the writer last read it.
struct ReminderStateWrite {
    ReminderKey key;
    std::optional<ReminderState> expected;
    ReminderState state;
};

// A workstation's hold on a reminder whose mail or SMS it is sending, kept
// apart from the reminder state (which builds that know nothing of it keep
// reading and writing as before). It lapses at `until`, so a workstation
// killed while sending leaves the reminder due again.
struct ReminderTaking {
    QString workstation;
    QDateTime until;
};

enum class ReminderTakeOutcome {
    Taken,          // held for this workstation until the time asked
    Dismissed,      // dismissed meanwhile (sent, or dismissed by hand)
    Snoozed,        // snoozed past now meanwhile
    TakenElsewhere, // another workstation holds it and its hold has not lapsed
};

class StoreBackend {
  public:
    virtual ~StoreBackend() = default;

    // Opens an existing store; never creates or changes it.
    virtual bool open(QString* error) = 0;
    // Creates the store when it does not exist; an existing store, even one
    // that failed to open, is never replaced (the call fails then).
    virtual bool create(QString* error) = 0;
    virtual bool save(QString* error) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // A value that changes whenever the store changes, also by another
    // process; nothing when the store cannot tell (always re-read).
    virtual std::optional<qint64> changeStamp() = 0;

    // A re-read is framed by these: the store shows one state throughout.
    virtual bool beginRead(QString*) { return true; }
    virtual void endRead() {}

    // Plain events overlapping [from, to) and every master whose series may
    // reach into it, masters with their pattern and its exceptions attached:
    // at least those the range needs (neededExceptions); a pattern that
    // holds only some says so (RecurrencePattern::holdsAllExceptions).
    virtual bool readRange(const QDateTime& from, const QDateTime& to, QList<CalendarEventPtr>& out,
                           QString* error) = 0;
    // The candidates for reminders falling due by from + periodMinutes.
    virtual bool readUpcoming(const QDateTime& from, int periodMinutes,
                              QList<CalendarEventPtr>& out, QString* error) {
        return readRange(from.addDays(-7), from.addSecs(qint64(periodMinutes) * 60 + 1), out,
                         error);
    }
    // One stored event by id (with its pattern and every exception when a
    // master); null when none.
    virtual bool readEvent(int id, CalendarEventPtr& out, QString* error) = 0;
    // The stored exception of a series for the occurrence that started at
    // originalStart (compared on the wall clock); null when none. By default
    // through the whole series (readEvent of its master).
    virtual bool readException(const RecurrencePattern& pattern, const QDateTime& originalStart,
                               CalendarEventPtr& out, QString* error) {
        out = nullptr;
        CalendarEventPtr master;
        if (!readEvent(pattern.MasterEventID, master, error))
            return false;
        if (const RecurrencePatternPtr stored = master ? master->recurrencePattern() : nullptr)
            out = stored->findException(originalStart);
        return true;
    }

    virtual bool beginChange(QString*) { return true; }
    virtual bool commitChange(QString*) { return true; }
    virtual void rollbackChange() {}

    // Row writes. addEvent / addPattern set the new id on the object.
    virtual bool addEvent(CalendarEvent& event, QString* error) = 0;
    virtual bool updateEvent(const CalendarEvent& event, QString* error) = 0;
    virtual bool deleteEvent(const CalendarEvent& event, QString* error) = 0;
    virtual bool addPattern(RecurrencePattern& pattern, QString* error) = 0;
    virtual bool updatePattern(const RecurrencePattern& pattern, QString* error) = 0;
    virtual bool deletePattern(const RecurrencePattern& pattern, QString* error) = 0;

    virtual bool readSchedules(Schedules& out, QString* error) = 0;
    virtual bool writeSchedules(const Schedules& schedules, QString* error) = 0;

    // The stored states of the keys given (a key with none is left out of
    // out), one lookup per key: a check asks for its candidates only, so its
    // cost follows what can be due, not every state the history left.
    virtual bool readReminderStates(const QList<ReminderKey>& keys,
                                    QHash<ReminderKey, ReminderState>& out, QString* error) = 0;
    virtual bool writeReminderState(const ReminderKey& key, const ReminderState& state,
                                    QString* error) = 0;
    // Writes the states of several keys as one change: all of them, or none
    // when any write fails.
    virtual bool writeReminderStates(const QList<std::pair<ReminderKey, ReminderState>>& states,
                                     QString* error) {
        if (!beginChange(error))
            return false;
        for (const auto& [key, state] : states) {
            if (!writeReminderState(key, state, error)) {
                rollbackChange();
                return false;
            }
        }
        return commitChange(error);
    }
    // Writes the states only while the stored state of every key is still
    // the one expected: all of them, or none (*changed set when the store
    // holds something else for one key). A key that already holds the state
    // asked (dismissed twice) needs nothing. One change of the store, so
    // that a dismissal made meanwhile on another workstation is never
    // written over.
    virtual bool writeReminderStatesIf(const QList<ReminderStateWrite>& writes, bool* changed,
                                       QString* error) {
        *changed = false;
        if (writes.isEmpty())
            return true;
        if (!beginChange(error))
            return false;
        QList<ReminderKey> keys;
        for (const ReminderStateWrite& write : writes)
            keys.append(write.key);
        QHash<ReminderKey, ReminderState> stored;
        if (!readReminderStates(keys, stored, error)) {
            rollbackChange();
            return false;
        }
        for (const ReminderStateWrite& write : writes) {
            const auto found = stored.constFind(write.key);
            const std::optional<ReminderState> now =
                found == stored.cend() ? std::nullopt : std::optional<ReminderState>(*found);
            if (now != write.expected && now != std::optional<ReminderState>(write.state)) {
                *changed = true;
                rollbackChange();
                return true;
            }
        }
        for (const ReminderStateWrite& write : writes) {
            if (!writeReminderState(write.key, write.state, error)) {
                rollbackChange();
                return false;
            }
        }
        return commitChange(error);
    }

    // Takes a reminder for the sending of `workstation` until `until`, in
    // one change: only while it is still due at `now` (not dismissed, not
    // snoozed past now) and no other workstation's taking lasts past now.
    virtual bool takeReminder(const ReminderKey& key, const QString& workstation,
                              const QDateTime& now, const QDateTime& until,
                              ReminderTakeOutcome* outcome, QString* error) {
        if (!beginChange(error))
            return false;
        QHash<ReminderKey, ReminderState> states;
        std::optional<ReminderTaking> held;
        if (!readReminderStates({key}, states, error) || !readReminderTaking(key, held, error)) {
            rollbackChange();
            return false;
        }
        const ReminderState state = states.value(key);
        if (state.dismissed)
            *outcome = ReminderTakeOutcome::Dismissed;
        else if (state.snoozedUntil.isValid() && state.snoozedUntil > now)
            *outcome = ReminderTakeOutcome::Snoozed;
        else if (held && held->workstation != workstation && held->until > now)
            *outcome = ReminderTakeOutcome::TakenElsewhere;
        else
            *outcome = ReminderTakeOutcome::Taken;
        if (*outcome != ReminderTakeOutcome::Taken) {
            rollbackChange();
            return true;
        }
        if (!writeReminderTaking(key, ReminderTaking{workstation, until}, error)) {
            rollbackChange();
            return false;
        }
        return commitChange(error);
    }
    // Lets go of the takings of `workstation` among the keys (another
    // workstation's are left as they are).
    virtual bool releaseReminders(const QList<ReminderKey>& keys, const QString& workstation,
                                  QString* error) {
        if (keys.isEmpty())
            return true;
        if (!beginChange(error))
            return false;
        bool released = false;
        for (const ReminderKey& key : keys) {
            std::optional<ReminderTaking> held;
            if (!readReminderTaking(key, held, error)) {
                rollbackChange();
                return false;
            }
            if (!held || held->workstation != workstation)
                continue;
            if (!writeReminderTaking(key, std::nullopt, error)) {
                rollbackChange();
                return false;
            }
            released = true;
        }
        if (!released) {
            rollbackChange(); // nothing to write
            return true;
        }
        return commitChange(error);
    }
    // The taking of one key (nullopt when none), and writing or removing
    // it; called inside a change.
    virtual bool readReminderTaking(const ReminderKey& key, std::optional<ReminderTaking>& out,
                                    QString* error) = 0;
    virtual bool writeReminderTaking(const ReminderKey& key,
                                     const std::optional<ReminderTaking>& taking,
                                     QString* error) = 0;

    // Forgets the dismissed and snoozed state of one key, or with
    // allOccurrences of every key of the event id (a whole series).
    virtual bool clearReminderState(const ReminderKey& key, bool allOccurrences,
                                    QString* error) = 0;

    // What the reads since the last call went on without (an event's
    // unreadable custom property, say), each text naming its event.
    QStringList takeWarnings() { return std::exchange(warnings_, {}); }

  protected:
    void warn(const QString& text) const {
        if (!text.isEmpty() && !warnings_.contains(text))
            warnings_.append(text);
    }

  private:
    mutable QStringList warnings_;
};

} // namespace cadrelle::calendar
