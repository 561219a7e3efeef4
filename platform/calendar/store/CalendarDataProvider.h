#pragma once
// The calendar's data provider: the store chosen by a connection string,
// the label list and schedules, the appointment operations with their
// notices, and the re-read of a shown range.
//
// Notices are synchronous: signals meant for direct connections, emitted
// inside the operation that made the change and answered before it
// returns; mutable arguments are references. eventAdded, eventChanged and
// eventDeleted come exactly once per successful addEvent, changeEvent and
// deleteEvent, whatever called it, and never from populate().
//
// Handles: the provider keeps one live object per stored event, pattern
// and shown occurrence; populate() updates those objects in place, so
// handles held by dialogs and menus stay valid and current; a held
// occurrence or exception keeps its series (master and pattern) through
// reads that do not reach that series. A live pattern holds the exceptions
// of the last range read (see RecurrencePattern::holdsAllExceptions).

#include "platform/calendar/model/CalendarTypes.h"
#include "platform/calendar/model/EventLabels.h"
#include "platform/calendar/model/Recurrence.h"
#include "platform/calendar/model/Schedules.h"
#include "platform/calendar/store/ConnectionString.h"

#include <QHash>
#include <QObject>

#include <memory>
#include <optional>

namespace cadrelle::calendar {

class StoreBackend;
class CustomStoreHandler;

// What the store holds now of an appointment that an editor read earlier.
enum class StoredSince {
    Unchanged, // as the editor read it
    Changed,   // another workstation (or another editor) stored a change since
    Deleted,   // it is gone: the event, its series, or (for an occurrence) the occurrence,
               // deleted as such (a series that no longer makes it is Changed)
};

// Operation codes of the edit-operation query for the kit's own deletions.
constexpr int EditOperationDeleteSelected = 12;
constexpr int EditOperationDeleteEvent = 13;

class CalendarDataProvider : public QObject {
    Q_OBJECT
  public:
    explicit CalendarDataProvider(QObject* parent = nullptr);
    ~CalendarDataProvider() override;

    // Chooses the store from the connection string's head (closing any open
    // one). Returns false for an unknown head (the store then stays closed).
    bool setConnectionString(const QString& connection);
    QString connectionString() const { return connection_; }
    StoreKind storeKind() const { return info_.kind; }
    // The handler that answers the requests of a "Provider=Custom;" store;
    // not owned, must outlive the provider's use of it.
    void setCustomHandler(CustomStoreHandler* handler);

    // Opens the store; false (with lastError) when it cannot be opened. An
    // existing store is never changed by a failed open.
    bool open();
    // Creates the store when it does not exist and opens it; an existing
    // file (even an unreadable one) is never replaced. When the file turns
    // out to exist (another workstation made it first), it is opened, and a
    // failure gives the open's reason (damaged, empty, not a database...).
    bool create();
    bool save();
    void close();
    bool isOpen() const;
    QString lastError() const { return lastError_; }
    // What the last re-read could not take in but went on without (one
    // unreadable custom property of an event, say), each naming the event.
    QStringList lastWarnings() const { return warnings_; }

    EventLabels& labels() { return labels_; }
    // The store's schedules, read at open; save() writes them back.
    Schedules& schedules() { return schedules_; }
    // The calendar's work week and first day of the week, which its series
    // follow (the calendar control gives its own); a change makes the next
    // re-read expand the series again.
    const ExpansionSettings& expansionSettings() const { return expansion_; }
    void setExpansionSettings(const ExpansionSettings& settings);

    // A new, empty appointment object (not in the store: EventID 0).
    CalendarEventPtr createEvent() const;
    // New objects bearing a given id (for the custom store's handler).
    CalendarEventPtr createEventWithId(int id) const;
    RecurrencePatternPtr createPatternWithId(int id) const;

    // Stores a new event (a master with its pattern and exceptions); sets
    // its ids, creation and change times, then raises eventAdded.
    bool addEvent(const CalendarEventPtr& event);
    // Stores a changed event: an occurrence becomes an exception of its
    // series; a master rewrites its pattern (when the pattern holds all its
    // exceptions, those it no longer holds are removed; a pattern read for a
    // range keeps the stored ones it lacks; a master made plain loses its
    // series). Raises eventChanged once.
    bool changeEvent(const CalendarEventPtr& event);
    // The exceptions that the change being notified took out of the store
    // (a master made plain, or rewritten without them), as they were stored,
    // also those this provider had not read: for whoever keeps copies of
    // appointments by id. Read it inside eventChanged; empty otherwise.
    const QList<CalendarEventPtr>& droppedExceptions() const { return dropped_; }
    // changeEvent for an editor that read the appointment earlier: `read`
    // is a copy (CalendarEvent::clone) taken when the editor read it. The
    // change is stored only while the store still holds what `read` shows:
    // the event's row; for a series its pattern and every exception; for
    // an occurrence or an exception its series' master and pattern and the
    // exception of that occurrence (and every exception when the change
    // rewrites the series). "Every exception" is every one `read` holds: a
    // series read for a range holds those of the range only, and a save
    // leaves the others as they are. Otherwise nothing is written, lastConflict()
    // says Changed or Deleted, lastError() says so, and false is returned.
    // A value that only the views set (the icons) does not count.
    // Check and write are one change of the store: one write transaction
    // of Events.mdb, one lock of the XML file; the custom store has no
    // transaction, and checks just before it writes.
    bool changeEventIfUnchanged(const CalendarEventPtr& event, const CalendarEventPtr& read);
    // Why the last changeEventIfUnchanged stored nothing: Unchanged when it
    // stored, or failed for another reason.
    StoredSince lastConflict() const { return conflict_; }
    // The appointment as the store holds it now, for an editor that read
    // `read` (as changeEventIfUnchanged takes it): a detached copy, the
    // series copied with it; for an occurrence, its exception when there is
    // one, else the occurrence as its series now makes it; when the series
    // stands but no longer makes it at its start (moved or cut short
    // elsewhere: conflict Changed), the series' occurrence of the same day,
    // else the series itself. Null when it is gone (conflict Deleted) or the
    // store cannot be read (lastError).
    CalendarEventPtr storedVersion(const CalendarEventPtr& read);
    // Deletes: a plain event; a master with its pattern and exceptions; an
    // occurrence or exception is stored as a deleted exception. Raises
    // eventDeleted once; for a master, its pattern then lists every
    // exception deleted with it (as stored, whatever the handle held).
    bool deleteEvent(const CalendarEventPtr& event);
    // The kit's own deletion (operation 12 or 13): raises
    // beforeEditOperation; a cancel stops it; otherwise each event is
    // deleted as deleteEvent does. Returns false when cancelled or failed.
    bool deleteEventsByUser(const QList<CalendarEventPtr>& events, int operation);

    // Re-reads the events overlapping [from, to) (occurrences expanded)
    // inside one read of the store. When the store has not changed since
    // the last re-read of the same range, the read is skipped and the same
    // list kept (wasSkipped() tells). Returns false with lastError when the
    // store cannot be read; the previous list is then kept.
    bool populate(const QDateTime& from, const QDateTime& to);
    const QList<CalendarEventPtr>& events() const { return shown_; }
    bool wasSkipped() const { return skipped_; }

    // Gives a pattern read for a range (a live one or a copy) every stored
    // exception of its series, each once (for an editor that must know them
    // all); false with lastError when the store cannot be read.
    bool readAllExceptions(const RecurrencePatternPtr& pattern);

    // Candidates for reminders: events and occurrences starting in
    // [from - lookBackDays, from + periodMinutes], live handles.
    bool upcomingEvents(const QDateTime& from, int periodMinutes, int lookBackDays,
                        QList<CalendarEventPtr>& out);
    // The day of the nearest appointment (event or occurrence) that starts
    // after the day `from` (direction +1) or ends before it (-1), looked
    // for within maxDays; an invalid date when there is none or the store
    // cannot be read. For the previous/next appointment buttons.
    QDate adjacentEventDate(const QDate& from, int direction, int maxDays = 366);
    // The store, for the reminders' shared state. Null when not open.
    StoreBackend* backend() const { return open_ ? backend_.get() : nullptr; }
    // Called by the reminders after they wrote their state, so that the next
    // re-read is not skipped for this provider's own write.
    void noteOwnWrite() { ++ownWrites_; }

    // deleteEvent for a user who saw the appointment earlier: `read` is a
    // copy (CalendarEvent::clone) taken when she gave the command. It is
    // deleted only while the store still holds what `read` shows, checked
    // as changeEventIfUnchanged checks (a series with every exception read;
    // an occurrence with its series and its own exception); otherwise
    // nothing is deleted, lastConflict() says Changed or Deleted (already
    // gone), lastError() says so, and false is returned. Check and deletion
    // are one change of the store; eventDeleted follows once it is stored.
    // A null `read` deletes as deleteEvent does.
    bool deleteEventIfUnchanged(const CalendarEventPtr& event, const CalendarEventPtr& read);
    // The kit's own deletion (deleteEventsByUser) of one appointment, done
    // as deleteEventIfUnchanged; lastConflict() is Unchanged when cancelled.
    bool deleteEventByUserIfUnchanged(const CalendarEventPtr& event, const CalendarEventPtr& read,
                                      int operation);

  signals:
    void eventAdded(const CalendarEventPtr& event);
    void eventChanged(const CalendarEventPtr& event);
    void eventDeleted(const CalendarEventPtr& event);
    // Before the kit's own edit operations; set cancel to stop it.
    void beforeEditOperation(int operation, const QList<CalendarEventPtr>& events, bool& cancel);

  private:
    bool fail(const QString& text);
    bool storeSeries(CalendarEvent& master, bool isNew, QString* error);
    bool storeException(const CalendarEventPtr& exception, QString* error);
    bool changeInside(const CalendarEventPtr& event, QString* error);
    // The deletion of an appointment inside the caller's change.
    bool deleteInside(const CalendarEventPtr& event, QString* error);
    // Asks the listeners of beforeEditOperation; true (with lastError) when
    // one of them cancels the deletion.
    bool deletionCancelled(const QList<CalendarEventPtr>& events, int operation);
    // What the store holds now of `read` (inside the caller's change or
    // read): *current is the present version (null when gone); the result
    // is false when the store cannot be read.
    bool compareStored(const CalendarEvent& read, bool wholeSeries, StoredSince& since,
                       CalendarEventPtr* current, QString* error);
    // Inside a change: whether the store still holds what `read` shows of
    // the appointment `event` changes or deletes (its whole series when it
    // is a master or plain, else the occurrence and its series). False with
    // lastConflict and lastError otherwise, or when the store cannot be read.
    bool storedAsRead(const CalendarEvent& event, const CalendarEvent& read);
    void touch(CalendarEvent& event, bool isNew) const;
    CalendarEventPtr liveEvent(const CalendarEventPtr& fresh);
    RecurrencePatternPtr livePattern(const RecurrencePatternPtr& fresh);
    CalendarEventPtr liveOccurrence(const CalendarEventPtr& fresh);
    void adopt(const CalendarEventPtr& event);
    QList<CalendarEventPtr> materialise(const QList<CalendarEventPtr>& read, const QDateTime& from,
                                        const QDateTime& to, QList<CalendarEventPtr>& masters);
    // After a read: keeps those of `before` (the masters held before it)
    // that the reads no longer hold while a handle of one of their
    // occurrences or exceptions is held outside the provider.
    void keepHeldSeries(const QList<CalendarEventPtr>& before);
    std::optional<qint64> stamp();

    QString connection_;
    ConnectionInfo info_;
    std::unique_ptr<StoreBackend> backend_;
    CustomStoreHandler* customHandler_ = nullptr;
    bool open_ = false;
    QString lastError_;
    StoredSince conflict_ = StoredSince::Unchanged;
    QList<CalendarEventPtr> dropped_;
    QStringList warnings_;
    EventLabels labels_;
    Schedules schedules_;
    ExpansionSettings expansion_;

    QHash<int, std::weak_ptr<CalendarEvent>> liveEvents_;
    QHash<int, std::weak_ptr<RecurrencePattern>> livePatterns_;
    QHash<QPair<int, qint64>, std::weak_ptr<CalendarEvent>> liveOccurrences_;
    QList<CalendarEventPtr> shown_;
    // Masters of the shown series and of the reminder candidates: patterns
    // link their master weakly, so the provider holds them.
    QList<CalendarEventPtr> shownMasters_;
    QList<CalendarEventPtr> reminderMasters_;
    // Masters of series that no read holds any more, kept for the handles
    // of their occurrences and exceptions that a dialog, the selection or
    // the reminders still hold: those reach their series through it.
    QList<CalendarEventPtr> heldMasters_;
    QDateTime shownFrom_;
    QDateTime shownTo_;
    std::optional<qint64> shownStamp_;
    qint64 ownWrites_ = 0;
    bool skipped_ = false;
};

} // namespace cadrelle::calendar
