/*
 * Picks a store backend from the connection string and serves its appointments as live objects:
 * when a range is read again, weak maps find the objects callers still hold and the new values go
 * into those. Range reads pass through materialise(), which expands each series into its
 * occurrences. Writes run inside a Change, and after the commit they raise ownWrites_ and emit
 * their signal. A connection string must be set before open() or create(), and the store must be
 * open before appointments are read or written. Failures leave their text in lastError_.
 */
#include "platform/calendar/store/CalendarDataProvider.h"

#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/model/RecurrencePattern.h"
#include "platform/calendar/store/CustomStore.h"
#include "platform/calendar/store/StoreColumns.h"
#ifdef CADRELLE_CALENDAR_SQLITE_STORE
#include "platform/calendar/store/SqliteStore.h"
#endif
#include "platform/calendar/store/XmlStore.h"
#include "platform/text/Files.h"
#include "platform/text/OleDate.h"

#include <QFileInfo>

#include <QSet>

namespace cadrelle::calendar {

namespace {

// Groups the writes of one logical change; rolled back unless committed.
class Change {
  public:
    // When beginChange() fails, ok_ is false and the destructor leaves the store alone, since
    // there is no change to roll back.
    Change(StoreBackend& store, QString* error) : store_(store), ok_(store.beginChange(error)) {}
    ~Change() {
        if (ok_ && !done_)
            store_.rollbackChange();
    }
    bool started() const { return ok_; }
    bool commit(QString* error) {
        // Set whatever the commit returns: the destructor rolls back only a change that was never
        // offered for commit.
        done_ = true;
        return store_.commitChange(error);
    }

  private:
    StoreBackend& store_;
    bool ok_;
    bool done_ = false;
};

// The start as whole seconds, so that it can serve as an exact key. Adding 0.5 before the cast
// rounds to the nearest second, since the day fraction is a floating-point number and may fall
// just short: 2.25 days gives 194400.
qint64 occurrenceKey(const QDateTime& start) {
    return static_cast<qint64>(text::toOleDateTime(start) * 86400.0 + 0.5);
}

} // namespace

CalendarDataProvider::CalendarDataProvider(QObject* parent) : QObject(parent) {}

CalendarDataProvider::~CalendarDataProvider() = default;

// Returns false so that a caller can note the text and fail in one statement.
bool CalendarDataProvider::fail(const QString& text) {
    lastError_ = text;
    return false;
}

bool CalendarDataProvider::setConnectionString(const QString& connection) {
    // Must come before the reset below: close() needs the old backend to close its store.
    close();
    connection_ = connection;
    info_ = parseConnectionString(connection);
    backend_.reset();
    switch (info_.kind) {
    case StoreKind::Access:
#ifdef CADRELLE_CALENDAR_SQLITE_STORE
        backend_ = std::make_unique<SqliteStore>(info_.dataSource);
        return true;
#else
        return fail(QStringLiteral("This build has no Access (Events.mdb) calendar store"));
#endif
    case StoreKind::Xml:
        backend_ = std::make_unique<XmlStore>(info_.dataSource);
        return true;
    case StoreKind::Custom:
        backend_ = std::make_unique<CustomStore>(customHandler_);
        return true;
    case StoreKind::Mapi:
        return true; // known, but open and create fail with their message
    default:
        return fail(QStringLiteral("Unknown calendar data provider: \"%1\"").arg(connection));
    }
}

void CalendarDataProvider::setCustomHandler(CustomStoreHandler* handler) {
    // Remembered as well as passed on, so the handler may be set before or after a connection
    // string that selects the custom store.
    customHandler_ = handler;
    if (auto* custom = dynamic_cast<CustomStore*>(backend_.get()))
        custom->setHandler(handler);
}

bool CalendarDataProvider::open() {
    close();
    if (info_.kind == StoreKind::Mapi)
        return fail(QStringLiteral("The MAPI (Outlook) calendar store is not available on this "
                                   "system; choose an Access, XML or custom store."));
    if (!backend_)
        return fail(QStringLiteral("No calendar data provider is set"));
    QString error;
    if (!backend_->open(&error))
        return fail(error);
    Schedules read;
    if (!backend_->readSchedules(read, &error)) {
        // The backend is closed directly, because open_ is still false and close() would pass over
        // it.
        backend_->close();
        return fail(error);
    }
    schedules_ = read;
    open_ = true;
    shownStamp_.reset();
    return true;
}

bool CalendarDataProvider::create() {
    if (info_.kind == StoreKind::Mapi)
        return fail(QStringLiteral("The MAPI (Outlook) calendar store cannot be created on this "
                                   "system; choose an Access, XML or custom store."));
    if (!backend_)
        return fail(QStringLiteral("No calendar data provider is set"));
    close();
    QString error;
    if (!backend_->create(&error)) {
        // The file is there: another workstation made it meanwhile (the
        // creation race of a first start), or it existed and failed to open.
        // Open it: the reason given, if any, is the open's own.
        if (!info_.dataSource.isEmpty() && QFileInfo::exists(text::resolvePath(info_.dataSource)))
            return open();
        return fail(error);
    }
    // The new store is closed and opened again through open(), so that the schedules and the open
    // state are set up in one place.
    backend_->close();
    return open();
}

bool CalendarDataProvider::save() {
    if (!open_)
        return fail(QStringLiteral("The calendar store is not open"));
    QString error;
    // The schedules go to the backend first, so that its save() includes them.
    if (!backend_->writeSchedules(schedules_, &error) || !backend_->save(&error))
        return fail(error);
    // The count is part of stamp(): after a write made here the next populate() sees another stamp
    // and reads again.
    ++ownWrites_;
    return true;
}

// On a provider that is not open this only clears the lists. The weak maps are left as they are,
// so an object a caller still holds is found and refilled when the store is opened again.
void CalendarDataProvider::close() {
    if (backend_ && open_)
        backend_->close();
    open_ = false;
    shown_.clear();
    shownMasters_.clear();
    reminderMasters_.clear();
    heldMasters_.clear();
    shownStamp_.reset();
}

bool CalendarDataProvider::isOpen() const {
    return open_;
}

void CalendarDataProvider::setExpansionSettings(const ExpansionSettings& settings) {
    if (settings == expansion_)
        return;
    expansion_ = settings;
    shownStamp_.reset(); // the shown series are expanded again
}

CalendarEventPtr CalendarDataProvider::createEvent() const {
    return CalendarEvent::create();
}

CalendarEventPtr CalendarDataProvider::createEventWithId(int id) const {
    return CalendarEvent::create(id);
}

RecurrencePatternPtr CalendarDataProvider::createPatternWithId(int id) const {
    return RecurrencePattern::create(id);
}

void CalendarDataProvider::touch(CalendarEvent& event, bool isNew) const {
    // Both times are cut to whole seconds. An appointment without a valid creation time gets one
    // here even when it is only being changed.
    QDateTime now = QDateTime::currentDateTime();
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    if (isNew || !event.CreationTime.isValid())
        event.CreationTime = now;
    event.LastModificationTime = now;
}

// Writes a whole series in the order its ids depend on: pattern, master, the pattern again, then
// the exceptions, and last the removal of what the series no longer has. It stops at the first
// failure and relies on the caller's Change to undo the steps already made.
bool CalendarDataProvider::storeSeries(CalendarEvent& master, bool isNew, QString* error) {
    const RecurrencePatternPtr pattern = master.recurrencePattern();
    if (!pattern) {
        *error = QStringLiteral("The recurring appointment has no recurrence pattern");
        return false;
    }
    // What the store holds now, to drop what the series no longer has.
    CalendarEventPtr stored;
    // A new series skips this read, so stored stays null and the reminder and clean-up steps below
    // do nothing.
    if (!isNew && !backend_->readEvent(master.EventID, stored, error))
        return false;
    const RecurrencePatternPtr storedPattern = stored ? stored->recurrencePattern() : nullptr;

    // An id of 0 marks a pattern that is not in the store yet.
    if (pattern->RecurrencePatternID == 0 ? !backend_->addPattern(*pattern, error)
                                          : !backend_->updatePattern(*pattern, error))
        return false;
    if (isNew ? !backend_->addEvent(master, error) : !backend_->updateEvent(master, error))
        return false;
    // A new master has its id only after addEvent(), so the pattern can name it only now; the
    // second update stores that link.
    pattern->MasterEventID = master.EventID;
    if (!backend_->updatePattern(*pattern, error))
        return false;
    // A series given another lead or other times reminds afresh.
    if (stored &&
        (stored->ReminderMinutesBeforeStart != master.ReminderMinutesBeforeStart ||
         (storedPattern && (storedPattern->EventStartTime != pattern->EventStartTime ||
                            storedPattern->PatternStartDate != pattern->PatternStartDate ||
                            !(storedPattern->Options == pattern->Options)))) &&
        !backend_->clearReminderState(reminderKeyOf(master), true, error))
        return false;
    QSet<int> kept;
    for (const CalendarEventPtr& exception : pattern->exceptions()) {
        // Exceptions are brought into line with their series before they are written; one with
        // schedule 0 takes the master's schedule.
        exception->RecurrenceState = RecurrenceException;
        exception->ScheduleID = exception->ScheduleID ? exception->ScheduleID : master.ScheduleID;
        if (exception->EventID == 0 ? !backend_->addEvent(*exception, error)
                                    : !backend_->updateEvent(*exception, error))
            return false;
        kept.insert(exception->EventID);
    }
    if (storedPattern) {
        // A pattern read for a range lacks what it did not read: only one
        // that holds every exception (all removed, say) drops what it lacks.
        for (const CalendarEventPtr& old : storedPattern->exceptions()) {
            // With 5, 6 and 7 stored and 5 and 7 kept, 6 is deleted, provided the pattern holds
            // every exception. For a pattern read for a range, a missing 6 may just lie outside
            // that range, so it stays.
            if (!pattern->holdsAllExceptions() || kept.contains(old->EventID))
                continue;
            if (!backend_->deleteEvent(*old, error))
                return false;
            // Collected for the time of the change signal: changeEventIfUnchanged() empties the
            // list before it starts and again after emitting.
            dropped_.append(old);
        }
        // The series came with a pattern of another id, so the one it had before would be left
        // without a master.
        if (storedPattern->RecurrencePatternID != pattern->RecurrencePatternID &&
            !backend_->deletePattern(*storedPattern, error))
            return false;
    }
    return true;
}

// Stores one changed or deleted occurrence as an exception of its series. It first settles which
// stored event this is, then notes where its reminder stood, writes it, and finally brings the
// live pattern up to date. The series must already be stored.
bool CalendarDataProvider::storeException(const CalendarEventPtr& exception, QString* error) {
    const RecurrencePatternPtr pattern = exception->recurrencePattern();
    if (!pattern || pattern->RecurrencePatternID == 0) {
        *error = QStringLiteral("Cette occurrence n'est rattachée à aucune série enregistrée.");
        return false;
    }
    exception->makeAsRException();
    if (exception->EventID == 0 || exception->EventID == pattern->MasterEventID) {
        // An occurrence carries its master's id: reuse the id of an
        // exception already stored for the same original start.
        exception->EventID = 0;
        // The live pattern is asked first, since the event may hang on a copy that lacks
        // exceptions stored after the copy was made.
        const auto live = livePatterns_.value(pattern->RecurrencePatternID).lock();
        const RecurrencePatternPtr known = live ? live : pattern;
        // The original start identifies an occurrence even after it was moved. If a first edit was
        // stored as event 12, a second edit of the same occurrence finds 12 here and updates it,
        // where it would otherwise add a second exception for one start.
        CalendarEventPtr existing = known->findException(exception->RExceptionStartTimeOrig);
        // A pattern read for another range may lack it: the store tells.
        if (!existing && !known->holdsAllExceptions() &&
            !backend_->readException(*known, exception->RExceptionStartTimeOrig, existing, error))
            return false;
        if (existing)
            exception->EventID = existing->EventID;
    }
    // Where its reminder stood: the stored exception, or the occurrence as
    // its series made it.
    QDateTime wasStart = exception->RExceptionStartTimeOrig;
    const CalendarEventPtr master = pattern->masterEvent();
    // Without a master to ask, the event's own lead is taken, so the lead by itself does not count
    // as changed.
    int wasLead =
        master ? master->ReminderMinutesBeforeStart : exception->ReminderMinutesBeforeStart;
    if (exception->EventID != 0) {
        CalendarEventPtr stored;
        if (!backend_->readEvent(exception->EventID, stored, error))
            return false;
        // An exception that is already stored is the better measure: it may have been moved or
        // given another lead by an earlier edit.
        if (stored) {
            wasStart = stored->StartDateTime;
            wasLead = stored->ReminderMinutesBeforeStart;
        }
    }
    touch(*exception, exception->EventID == 0);
    if (exception->EventID == 0 ? !backend_->addEvent(*exception, error)
                                : !backend_->updateEvent(*exception, error))
        return false;
    // Moving an occurrence from 9:00 to 10:00, or changing its lead from 15 to 30 minutes, clears
    // its reminder state so that it reminds again. A changed title alone leaves the state, and so
    // does a deletion.
    if (!exception->RExceptionDeleted &&
        (wasStart != exception->StartDateTime ||
         wasLead != exception->ReminderMinutesBeforeStart) &&
        !backend_->clearReminderState(reminderKeyOf(*exception), false, error))
        return false;
    // Whoever holds the live pattern should see the change without a new read: an exception it
    // already has is filled in place, a missing one is added.
    if (const auto live = livePatterns_.value(pattern->RecurrencePatternID).lock()) {
        CalendarEventPtr kept = live->findException(exception->RExceptionStartTimeOrig);
        if (kept && kept != exception) {
            kept->assignValues(*exception);
        } else if (!kept) {
            // An exception that belongs to another pattern object is cloned, so that the live
            // pattern gets an object of its own.
            kept = exception->recurrencePattern() == live ? exception : exception->clone();
            if (kept != exception)
                kept->assignValues(*exception);
            live->addException(kept);
        }
        liveEvents_.insert(exception->EventID, kept);
    }
    return true;
}

// Makes the written values those of the live object. If callers hold another object for this id,
// the values are copied into it, and for a series into its live pattern too; if there is none, the
// written event itself becomes the live one.
void CalendarDataProvider::adopt(const CalendarEventPtr& event) {
    const CalendarEventPtr live = liveEvents_.value(event->EventID).lock();
    if (live && live != event) {
        live->assignValues(*event);
        const RecurrencePatternPtr pattern = event->recurrencePattern();
        const RecurrencePatternPtr livePattern = live->recurrencePattern();
        if (event->RecurrenceState == RecurrenceMaster && pattern && livePattern &&
            livePattern != pattern)
            livePattern->assignValues(*pattern);
    } else if (!live) {
        liveEvents_.insert(event->EventID, event);
    }
}

bool CalendarDataProvider::addEvent(const CalendarEventPtr& event) {
    if (!open_)
        return fail(QStringLiteral("The calendar store is not open"));
    if (!event)
        return fail(QStringLiteral("No appointment to add"));
    QString error;
    Change change(*backend_, &error);
    if (!change.started())
        return fail(error);
    bool ok = false;
    // An occurrence or exception belongs to a series, so it takes the exception path, which may
    // update a stored exception instead of adding one.
    if (event->RecurrenceState == RecurrenceOccurrence ||
        event->RecurrenceState == RecurrenceException) {
        ok = storeException(event, &error);
    } else {
        // An id left over from another appointment is dropped, so that this one is stored as new.
        event->EventID = 0;
        touch(*event, true);
        ok = event->RecurrenceState == RecurrenceMaster ? storeSeries(*event, true, &error)
                                                        : backend_->addEvent(*event, &error);
    }
    if (!ok || !change.commit(&error))
        return fail(error);
    ++ownWrites_;
    // The write count and the live object are brought up to date before the signal, so a listener
    // that reads at once gets the new state.
    adopt(event);
    emit eventAdded(event);
    return true;
}

// Chooses the write by the event's recurrence state and runs inside the caller's Change. Only the
// plain case at the end has to look at what the store holds, because there the stored appointment
// may still be a series.
bool CalendarDataProvider::changeInside(const CalendarEventPtr& event, QString* error) {
    switch (event->RecurrenceState) {
    case RecurrenceOccurrence:
    case RecurrenceException:
        return storeException(event, error);
    case RecurrenceMaster:
        touch(*event, false);
        return storeSeries(*event, false, error);
    default:
        break;
    }
    touch(*event, false);
    CalendarEventPtr stored;
    bool ok = backend_->readEvent(event->EventID, stored, error);
    if (ok && stored && stored->RecurrenceState == RecurrenceMaster) {
        // The series was removed: its pattern and exceptions go with it.
        if (const RecurrencePatternPtr old = stored->recurrencePattern()) {
            for (const CalendarEventPtr& exception : old->exceptions()) {
                // Once a step fails, ok keeps the later ones from running, so the error text stays
                // that of the first failure.
                ok = ok && backend_->deleteEvent(*exception, error);
                if (ok)
                    dropped_.append(exception);
            }
            ok = ok && backend_->deletePattern(*old, error);
        }
    }
    ok = ok && backend_->updateEvent(*event, error);
    // A moved appointment, or a new lead, reminds afresh.
    if (ok && stored &&
        (stored->StartDateTime != event->StartDateTime ||
         stored->ReminderMinutesBeforeStart != event->ReminderMinutesBeforeStart))
        ok = backend_->clearReminderState(reminderKeyOf(*event), false, error);
    return ok;
}

// Tells whether the store still holds what the caller read. A difference is left in conflict_,
// whereas a comparison that fails sets only the error text; since the callers reset conflict_
// first, the two kinds of failure can be told apart.
bool CalendarDataProvider::storedAsRead(const CalendarEvent& event, const CalendarEvent& read) {
    const bool wholeSeries = event.RecurrenceState != RecurrenceOccurrence &&
                             event.RecurrenceState != RecurrenceException;
    StoredSince since = StoredSince::Unchanged;
    QString error;
    if (!compareStored(read, wholeSeries, since, nullptr, &error))
        return fail(error);
    if (since == StoredSince::Unchanged)
        return true;
    conflict_ = since;
    return fail(since == StoredSince::Deleted
                    ? QStringLiteral("The appointment was deleted since it was read")
                    : QStringLiteral("The appointment was changed since it was read"));
}

bool CalendarDataProvider::changeEvent(const CalendarEventPtr& event) {
    // A null read leaves out the comparison, so this overwrites whatever was stored in the
    // meantime.
    return changeEventIfUnchanged(event, nullptr);
}

bool CalendarDataProvider::changeEventIfUnchanged(const CalendarEventPtr& event,
                                                  const CalendarEventPtr& read) {
    conflict_ = StoredSince::Unchanged;
    dropped_.clear();
    if (!open_)
        return fail(QStringLiteral("The calendar store is not open"));
    if (!event)
        return fail(QStringLiteral("No appointment to change"));
    // Only an occurrence may come with id 0, because storeException() finds or creates its id; any
    // other appointment would have nothing to update.
    if (event->EventID == 0 && event->RecurrenceState != RecurrenceOccurrence)
        return fail(QStringLiteral("The appointment is not in the calendar yet"));
    QString error;
    // Begun before the comparison below, so that the check and the write belong to one change. A
    // return before the commit rolls it back through the destructor.
    Change change(*backend_, &error);
    if (!change.started())
        return fail(error);
    // A change that rewrites a series (or makes one plain) touches every
    // exception; a change of one occurrence, that one alone.
    if (read && !storedAsRead(*event, *read))
        return false;
    if (!changeInside(event, &error) || !change.commit(&error)) {
        dropped_.clear();
        return fail(error);
    }
    ++ownWrites_;
    adopt(event);
    emit eventChanged(event);
    dropped_.clear();
    return true;
}

// Gives the version the store holds now, together with its whole series. Null has two meanings:
// after a failure conflict_ is still Unchanged, while for an appointment that is gone it carries
// the result of the comparison.
CalendarEventPtr CalendarDataProvider::storedVersion(const CalendarEventPtr& read) {
    conflict_ = StoredSince::Unchanged;
    if (!open_) {
        fail(QStringLiteral("The calendar store is not open"));
        return nullptr;
    }
    if (!read) {
        fail(QStringLiteral("No appointment to read"));
        return nullptr;
    }
    QString error;
    if (!backend_->beginRead(&error)) {
        fail(error);
        return nullptr;
    }
    StoredSince since = StoredSince::Unchanged;
    CalendarEventPtr current;
    const bool ok = compareStored(*read, true, since, &current, &error);
    // The read is ended before its result is looked at, so that a failure does not leave it open;
    // the other reads here do the same.
    backend_->endRead();
    if (!ok) {
        fail(error);
        return nullptr;
    }
    conflict_ = since;
    if (!current)
        fail(QStringLiteral("The appointment was deleted since it was read"));
    return current;
}

bool CalendarDataProvider::deleteEvent(const CalendarEventPtr& event) {
    if (!open_)
        return fail(QStringLiteral("The calendar store is not open"));
    if (!event)
        return fail(QStringLiteral("No appointment to delete"));
    QString error;
    Change change(*backend_, &error);
    if (!change.started())
        return fail(error);
    if (!deleteInside(event, &error) || !change.commit(&error))
        return fail(error);
    ++ownWrites_;
    emit eventDeleted(event);
    return true;
}

// Deletes inside the caller's Change. A single occurrence is stored as an exception marked
// deleted, since the series would otherwise produce it again. A series loses its exceptions first,
// then the master, then the pattern.
bool CalendarDataProvider::deleteInside(const CalendarEventPtr& event, QString* error) {
    bool ok = true;
    switch (event->RecurrenceState) {
    case RecurrenceOccurrence:
    case RecurrenceException:
        event->RExceptionDeleted = true;
        ok = storeException(event, error);
        break;
    case RecurrenceMaster: {
        CalendarEventPtr stored;
        ok = backend_->readEvent(event->EventID, stored, error);
        // The stored pattern is preferred: the event's own may have been read for a range only,
        // and deleting by it would leave exceptions without a series. The event's own serves when
        // the store gives none.
        const RecurrencePatternPtr pattern = stored && stored->recurrencePattern()
                                                 ? stored->recurrencePattern()
                                                 : event->recurrencePattern();
        if (ok && pattern) {
            for (const CalendarEventPtr& exception : pattern->exceptions())
                ok = ok && backend_->deleteEvent(*exception, error);
            ok = ok && backend_->deleteEvent(*event, error) &&
                 backend_->deletePattern(*pattern, error);
            // The notice's master names every exception that went with it,
            // also those stored since its handle was read.
            const RecurrencePatternPtr own = event->recurrencePattern();
            if (ok && own && own != pattern)
                for (const CalendarEventPtr& exception : pattern->exceptions())
                    if (!own->findException(exception->RExceptionStartTimeOrig))
                        own->addException(exception);
        } else {
            ok = ok && backend_->deleteEvent(*event, error);
        }
        break;
    }
    default:
        ok = backend_->deleteEvent(*event, error);
        break;
    }
    return ok;
}

bool CalendarDataProvider::deletionCancelled(const QList<CalendarEventPtr>& events, int operation) {
    bool cancel = false;
    // The answer is used as soon as emit returns, so only a listener called directly can cancel.
    // With no listener the deletion goes ahead.
    emit beforeEditOperation(operation, events, cancel);
    if (cancel)
        fail(QStringLiteral("Deletion cancelled"));
    return cancel;
}

bool CalendarDataProvider::deleteEventsByUser(const QList<CalendarEventPtr>& events,
                                              int operation) {
    if (deletionCancelled(events, operation))
        return false;
    // The user was asked once for the whole list. deleteEvent() stands before ok in the
    // expression, so one failure does not stop the rest. Each deletion has its own Change, so
    // those that worked stay, and lastError_ tells of the last one that failed.
    bool ok = true;
    for (const CalendarEventPtr& event : events)
        ok = deleteEvent(event) && ok;
    return ok;
}

// Joins the store's change stamp with the writes made here, so that either one changing gives
// another value: stamp 5 with 2 writes gives 5000017, with 3 writes 5000018. A store without a
// stamp gives none, and populate() then reads every time.
std::optional<qint64> CalendarDataProvider::stamp() {
    const std::optional<qint64> store = backend_->changeStamp();
    if (!store)
        return std::nullopt;
    // Mixed in unsigned arithmetic: a store's stamp may use all 63 bits
    // (a hash), and only equality matters.
    return static_cast<qint64>(static_cast<quint64>(*store) * 1000003u +
                               static_cast<quint64>(ownWrites_));
}

// Keeps one object per event id. If a caller still holds one, the fresh values are copied into it
// and the fresh object is dropped; an expired handle counts as none and is replaced.
CalendarEventPtr CalendarDataProvider::liveEvent(const CalendarEventPtr& fresh) {
    const CalendarEventPtr live = liveEvents_.value(fresh->EventID).lock();
    if (!live) {
        liveEvents_.insert(fresh->EventID, fresh);
        return fresh;
    }
    live->assignValues(*fresh);
    return live;
}

// Like liveEvent(), but for a pattern and its exceptions. The exceptions are removed and added
// again from the fresh read, so that those deleted in the store since the last read disappear from
// the live pattern as well.
RecurrencePatternPtr CalendarDataProvider::livePattern(const RecurrencePatternPtr& fresh) {
    RecurrencePatternPtr live = livePatterns_.value(fresh->RecurrencePatternID).lock();
    if (!live) {
        live = RecurrencePattern::create(fresh->RecurrencePatternID);
        livePatterns_.insert(fresh->RecurrencePatternID, live);
    }
    live->assignValues(*fresh);
    live->removeAllExceptions();
    for (const CalendarEventPtr& exception : fresh->exceptions())
        live->addException(liveEvent(exception));
    // How much was read must travel with the pattern: storeSeries() deletes stored exceptions that
    // a complete pattern lacks, so a partial one marked complete would lose those outside its
    // range.
    if (fresh->holdsAllExceptions())
        live->holdAllExceptions();
    else
        live->holdExceptionsOf(fresh->exceptionsFrom(), fresh->exceptionsTo());
    return live;
}

// Completes a pattern that was read for a range. A null or already complete pattern counts as done
// and needs no open store.
bool CalendarDataProvider::readAllExceptions(const RecurrencePatternPtr& pattern) {
    if (!pattern || pattern->holdsAllExceptions())
        return true;
    if (!open_)
        return fail(QStringLiteral("The calendar store is not open"));
    QString error;
    if (!backend_->beginRead(&error))
        return fail(error);
    CalendarEventPtr stored;
    const CalendarEventPtr master = pattern->masterEvent();
    // The series is read through its master; when that object is gone, the pattern still knows its
    // id.
    const bool ok =
        backend_->readEvent(master ? master->EventID : pattern->MasterEventID, stored, &error);
    backend_->endRead();
    if (!ok)
        return fail(error);
    // The live pattern takes the live objects; a copy, objects of its own.
    const bool isLive = livePatterns_.value(pattern->RecurrencePatternID).lock() == pattern;
    if (const RecurrencePatternPtr all = stored ? stored->recurrencePattern() : nullptr) {
        // Only missing exceptions are added, so those already in the pattern keep their values,
        // including edits not yet stored.
        for (const CalendarEventPtr& exception : all->exceptions())
            if (!pattern->findException(exception->RExceptionStartTimeOrig))
                pattern->addException(isLive ? liveEvent(exception) : exception);
    }
    // Also reached when the store no longer has the series, as there is then nothing more to read.
    pattern->holdAllExceptions();
    return true;
}

CalendarEventPtr CalendarDataProvider::liveOccurrence(const CalendarEventPtr& fresh) {
    const RecurrencePatternPtr pattern = fresh->recurrencePattern();
    // Occurrences share their master's id, so they are told apart by pattern id and original
    // start, the latter as whole seconds.
    const QPair<int, qint64> key(pattern ? pattern->RecurrencePatternID : 0,
                                 occurrenceKey(fresh->RExceptionStartTimeOrig));
    const CalendarEventPtr live = liveOccurrences_.value(key).lock();
    if (!live) {
        liveOccurrences_.insert(key, fresh);
        return fresh;
    }
    live->assignValues(*fresh);
    live->attachPattern(pattern, true);
    return live;
}

// Turns what the backend read into the list to show. Plain appointments pass through liveEvent();
// a master is not shown itself but collected in masters, and what its series has in the range is
// appended in its place.
QList<CalendarEventPtr> CalendarDataProvider::materialise(const QList<CalendarEventPtr>& read,
                                                          const QDateTime& from,
                                                          const QDateTime& to,
                                                          QList<CalendarEventPtr>& masters) {
    QList<CalendarEventPtr> result;
    masters.clear();
    for (const CalendarEventPtr& fresh : read) {
        if (fresh->RecurrenceState != RecurrenceMaster) {
            result.append(liveEvent(fresh));
            continue;
        }
        // Taken before liveEvent(), which may return an older object that still has its own
        // pattern.
        const RecurrencePatternPtr freshPattern = fresh->recurrencePattern();
        const CalendarEventPtr master = liveEvent(fresh);
        masters.append(master);
        if (!freshPattern)
            continue;
        const RecurrencePatternPtr pattern = livePattern(freshPattern);
        // Master and pattern are linked both ways before the expansion, which gets only the master
        // to work from.
        master->attachPattern(pattern, true);
        pattern->setMasterEvent(master);
        // Only generated occurrences need a lookup here; exceptions come out of the pattern and
        // were made live by livePattern().
        for (const CalendarEventPtr& shown : expandSeries(master, from, to, expansion_))
            result.append(shown->RecurrenceState == RecurrenceOccurrence ? liveOccurrence(shown)
                                                                         : shown);
    }
    return result;
}

// Keeps the master of a series that has left both read lists for as long as someone outside still
// holds one of its occurrences or exceptions. It finds the series that were dropped, looks through
// the weak maps for handles still in use, and stores just those masters in heldMasters_; the
// others may go.
void CalendarDataProvider::keepHeldSeries(const QList<CalendarEventPtr>& before) {
    QSet<const RecurrencePattern*> read;
    for (const QList<CalendarEventPtr>* masters : {&shownMasters_, &reminderMasters_})
        for (const CalendarEventPtr& master : *masters)
            if (const RecurrencePatternPtr pattern = master->recurrencePattern())
                read.insert(pattern.get());
    QHash<const RecurrencePattern*, CalendarEventPtr> left;
    for (const CalendarEventPtr& master : before)
        if (const RecurrencePatternPtr pattern = master->recurrencePattern();
            pattern && !read.contains(pattern.get()))
            left.insert(pattern.get(), master);
    heldMasters_.clear();
    if (left.isEmpty())
        return;
    // An exception reaches its pattern weakly (the pattern owns it) and the
    // pattern its master: while one is held outside, its master stays. Its
    // pattern holds it twice (list and index) while it holds it at all.
    QSet<const RecurrencePattern*> held;
    for (const std::weak_ptr<CalendarEvent>& handle : liveEvents_) {
        // Counted before lock(), which adds an owner of its own.
        const long owners = handle.use_count();
        const CalendarEventPtr event = handle.lock();
        if (!event || event->RecurrenceState != RecurrenceException)
            continue;
        const RecurrencePatternPtr pattern = event->recurrencePattern();
        if (!pattern || !left.contains(pattern.get()))
            continue;
        const bool inPattern = pattern->findException(event->RExceptionStartTimeOrig) == event;
        // An exception held by its pattern alone has 2 owners and does not count; a third means
        // someone outside has it. For one no longer in the pattern, a single owner is enough.
        if (owners > (inPattern ? 2 : 0))
            held.insert(pattern.get());
    }
    // An occurrence of a series no read holds is held outside.
    for (const std::weak_ptr<CalendarEvent>& handle : liveOccurrences_)
        if (const CalendarEventPtr occurrence = handle.lock())
            if (const RecurrencePatternPtr pattern = occurrence->recurrencePattern())
                if (left.contains(pattern.get()))
                    held.insert(pattern.get());
    for (auto it = left.cbegin(); it != left.cend(); ++it)
        if (held.contains(it.key()))
            heldMasters_.append(it.value());
}

// Fills shown_ with the appointments of the range. When neither the stamp nor the range has
// changed since the last time, it keeps the list as it is and sets skipped_.
bool CalendarDataProvider::populate(const QDateTime& from, const QDateTime& to) {
    skipped_ = false;
    if (!open_)
        return fail(QStringLiteral("The calendar store is not open"));
    QString error;
    if (!backend_->beginRead(&error))
        return fail(error);
    // Taken inside the read and before the rows, so that it belongs to the state being read. It is
    // kept only after success, so a failed read is tried again.
    const std::optional<qint64> now = stamp();
    if (now && shownStamp_ && *now == *shownStamp_ && from == shownFrom_ && to == shownTo_) {
        backend_->endRead();
        skipped_ = true;
        return true;
    }
    QList<CalendarEventPtr> read;
    const bool ok = backend_->readRange(from, to, read, &error);
    backend_->endRead();
    // Fetched before the result is checked, so the warnings of a failed read are kept too.
    warnings_ = backend_->takeWarnings();
    if (!ok)
        return fail(error);
    // A copy, because materialise() clears shownMasters_; it also keeps the earlier masters alive
    // until keepHeldSeries() has decided about them.
    const QList<CalendarEventPtr> before = shownMasters_ + heldMasters_;
    shown_ = materialise(read, from, to, shownMasters_);
    // Runs after shown_ was replaced, since the previous list would otherwise count as an outside
    // holder of its own appointments.
    keepHeldSeries(before);
    shownFrom_ = from;
    shownTo_ = to;
    shownStamp_ = now;
    // Forget handles nobody holds any more.
    for (auto it = liveOccurrences_.begin(); it != liveOccurrences_.end();)
        it = it->expired() ? liveOccurrences_.erase(it) : std::next(it);
    for (auto it = liveEvents_.begin(); it != liveEvents_.end();)
        it = it->expired() ? liveEvents_.erase(it) : std::next(it);
    for (auto it = livePatterns_.begin(); it != livePatterns_.end();)
        it = it->expired() ? livePatterns_.erase(it) : std::next(it);
    return true;
}

bool CalendarDataProvider::upcomingEvents(const QDateTime& from, int periodMinutes,
                                          int lookBackDays, QList<CalendarEventPtr>& out) {
    out.clear();
    if (!open_)
        return fail(QStringLiteral("The calendar store is not open"));
    QString error;
    if (!backend_->beginRead(&error))
        return fail(error);
    QList<CalendarEventPtr> read;
    const bool ok = backend_->readUpcoming(from, periodMinutes, read, &error);
    backend_->endRead();
    if (!ok)
        return fail(error);
    const QDateTime begin = from.addDays(-lookBackDays);
    // The extra second lets the strict comparison below include the last moment of the period.
    // From Wednesday 9:00 with 60 minutes and 2 days back, the range runs from Monday 9:00 to
    // Wednesday 10:00:01, so a start at exactly 10:00 is in.
    const QDateTime end = from.addSecs(qint64(periodMinutes) * 60 + 1);
    const QList<CalendarEventPtr> before = reminderMasters_ + heldMasters_;
    // The read and the expansion may also give appointments that only reach into the range; those
    // that start outside it are left out.
    for (const CalendarEventPtr& event : materialise(read, begin, end, reminderMasters_))
        if (event->StartDateTime >= begin && event->StartDateTime < end)
            out.append(event);
    keepHeldSeries(before);
    return true;
}

// Looks for the nearest day with an appointment, forwards for a positive direction and otherwise
// backwards. An invalid date means none was found, the store is not open or a read failed.
QDate CalendarDataProvider::adjacentEventDate(const QDate& from, int direction, int maxDays) {
    if (!open_ || !from.isValid())
        return {};
    // Month-long windows outwards from the day, until one holds an
    // appointment: the nearest of that window is the answer.
    constexpr int kWindow = 31;
    // The distance is covered in whole windows, so a maxDays of 40 looks 62 days far.
    for (int offset = 0; offset < maxDays; offset += kWindow) {
        // The starting day itself is left out: forwards the first window begins on the day after
        // it, backwards it ends at that day's midnight. From 10 March forwards it runs from 11
        // March up to, but not including, 11 April, where the next one begins.
        const QDate near = direction > 0 ? from.addDays(1 + offset) : from.addDays(-offset);
        const QDate far = direction > 0 ? near.addDays(kWindow) : near.addDays(-kWindow);
        const QDateTime a(direction > 0 ? near : far, QTime(0, 0));
        const QDateTime b(direction > 0 ? far : near, QTime(0, 0));
        QString error;
        if (!backend_->beginRead(&error))
            return {};
        QList<CalendarEventPtr> read;
        const bool ok = backend_->readRange(a, b, read, &error);
        backend_->endRead();
        if (!ok)
            return {};
        QDate best;
        auto consider = [&](const CalendarEventPtr& e) {
            if (!overlapsRange(e->StartDateTime, e->EndDateTime, a, b))
                return;
            // The day is held inside the window, so an appointment that began earlier counts from
            // the window's first day. Backwards, its last day counts; the second taken off makes
            // one that ends at midnight on 5 May count for 4 May.
            const QDate day =
                direction > 0 ? std::max(e->StartDateTime.date(), a.date())
                              : std::min(e->EndDateTime.addSecs(-1).date(), b.date().addDays(-1));
            if (!best.isValid() || (direction > 0 ? day < best : day > best))
                best = day;
        };
        for (const CalendarEventPtr& e : read) {
            if (e->RecurrenceState != RecurrenceMaster) {
                consider(e);
                continue;
            }
            // Only dates are wanted here, so the series are expanded without live objects, and the
            // shown lists stay as they are.
            for (const CalendarEventPtr& shown : expandSeries(e, a, b, expansion_))
                consider(shown);
        }
        if (best.isValid())
            return best;
    }
    return {};
}

bool CalendarDataProvider::deleteEventIfUnchanged(const CalendarEventPtr& event,
                                                  const CalendarEventPtr& read) {
    conflict_ = StoredSince::Unchanged;
    // Without a version to compare with, this is a plain deletion.
    if (!read)
        return deleteEvent(event);
    if (!open_)
        return fail(QStringLiteral("The calendar store is not open"));
    if (!event)
        return fail(QStringLiteral("No appointment to delete"));
    QString error;
    Change change(*backend_, &error);
    if (!change.started())
        return fail(error);
    // Deleting a series takes every exception with it; an occurrence, that
    // one alone.
    if (!storedAsRead(*event, *read))
        return false;
    if (!deleteInside(event, &error) || !change.commit(&error))
        return fail(error);
    ++ownWrites_;
    emit eventDeleted(event);
    return true;
}

bool CalendarDataProvider::deleteEventByUserIfUnchanged(const CalendarEventPtr& event,
                                                        const CalendarEventPtr& read,
                                                        int operation) {
    // Reset before the question, so that a cancelled deletion is not taken for a conflict left by
    // an earlier call.
    conflict_ = StoredSince::Unchanged;
    if (deletionCancelled({event}, operation))
        return false;
    return deleteEventIfUnchanged(event, read);
}

} // namespace cadrelle::calendar
