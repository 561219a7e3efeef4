/*
 * Joins a calendar view, a caption bar and one or more event providers in one widget. populate()
 * reads a date range from the providers into the parallel lists shown_, shownGroup_ and
 * shownProvider_, and rebuildItems() indexes these by key and hands display items to the view.
 * Edits come back as view signals: actionBegun keeps a copy of the appointment, applyEdit stores a
 * change against it, and a conflict goes through notStored, which re-reads and reports. Changes
 * signalled by a provider lead back to populate().
 */
#include "CalendarControl.h"

#include "CalendarPrinter.h"
#include "CaptionBar.h"

#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/store/CalendarDataProvider.h"

#include <QCursor>
#include <QPrinter>
#include <QTimer>
#include <QVBoxLayout>

namespace cadrelle::calendar {

namespace {
constexpr int kWideReadDelayMs = 250;
} // namespace

CalendarControl::CalendarControl(QWidget* parent)
    : QWidget(parent), provider_(std::make_unique<CalendarDataProvider>()) {
    setObjectName(QStringLiteral("CalendarControl"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    caption_ = new CaptionBar(this);
    view_ = new CalendarView(this);
    view_->setObjectName(QStringLiteral("CalendarView"));
    layout->addWidget(caption_);
    layout->addWidget(view_, 1);
    caption_->attachToCalendar(view_);
    caption_->hide();

    // The data is read before viewChanged goes out, so listeners find the events of the new days
    // in place.
    connect(view_, &CalendarView::shownDaysChanged, this, [this] {
        populate();
        emit viewChanged();
    });
    // The series follow the calendar's work week and first day of the week.
    connect(view_, &CalendarView::viewRangeChanged, this, [this] { populate(); });
    connect(view_, &CalendarView::selectionChanged, this, &CalendarControl::selectionChanged);
    connect(view_, &CalendarView::contextMenuRequested, this, &CalendarControl::contextMenu);
    connect(view_, &CalendarView::doubleClicked, this, &CalendarControl::dblClick);
    connect(view_, &CalendarView::mouseDown, this, &CalendarControl::mouseDown);
    connect(view_, &CalendarView::mouseMoved, this, &CalendarControl::mouseMove);
    connect(view_, &CalendarView::beforeDrawCell, this, &CalendarControl::beforeDrawDayViewCell);
    connect(view_, &CalendarView::beforeDrawThemePart, this,
            &CalendarControl::beforeDrawThemeObject);
    // The view knows appointments only by key. The event behind the key is added on the way out,
    // and is null when the key is not shown.
    connect(view_, &CalendarView::itemTextRequested, this,
            [this](ItemTextRequest& r) { emit getItemText(r, eventOfKey(r.key)); });
    connect(view_, &CalendarView::editOperationQuery, this,
            [this](EditOperation& op) { emit isEditOperationDisabled(op, eventOfKey(op.key)); });
    connect(view_, &CalendarView::itemActionBegun, this, &CalendarControl::actionBegun);
    connect(view_, &CalendarView::itemActionLost, this, &CalendarControl::actionLost);
    connect(view_, &CalendarView::editRequested, this, &CalendarControl::applyEdit);
    connect(view_, &CalendarView::adjacentAppointmentRequested, this, [this](int direction) {
        const QList<QDate> days = view_->shownDays();
        if (days.isEmpty())
            return;
        // The search starts at the edge of the shown days that faces the direction: the last day
        // going forward, the first going back. An invalid answer leaves the view where it is.
        const QDate day =
            provider_->adjacentEventDate(direction > 0 ? days.last() : days.first(), direction);
        if (day.isValid())
            view_->setAnchorDate(day);
    });
    watch(provider_.get());
}

// The provider's own changes show at once.
void CalendarControl::watch(CalendarDataProvider* provider) {
    // Several resources can share a provider, and setResources can name one again. A second set of
    // connections would run populate() twice for one change.
    if (!provider || watched_.contains(provider))
        return;
    watched_.append(provider);
    for (auto sig : {&CalendarDataProvider::eventAdded, &CalendarDataProvider::eventChanged,
                     &CalendarDataProvider::eventDeleted})
        connect(provider, sig, this, [this](const CalendarEventPtr&) { populate(); });
    // The pointer is only compared here, not followed, as the provider is already being destroyed.
    // Taking it off the list keeps the destructor from disconnecting an object that is gone.
    connect(provider, &QObject::destroyed, this,
            [this, provider] { watched_.removeAll(provider); });
}

void CalendarControl::setResources(const QList<CalendarResourcePtr>& resources) {
    resources_ = resources;
    QStringList names;
    for (const CalendarResourcePtr& r : resources_) {
        names.append(r->name);
        watch(r->dataProvider());
    }
    view_->setResourceNames(names);
    // The group numbers kept here are positions in the former resource list and mean nothing in
    // the new one.
    shown_.clear();
    shownGroup_.clear();
    shownProvider_.clear();
    rebuildItems();
    populate();
}

// The index applies to all three shown lists, which are filled together and must stay the same
// length. An unknown key gives null.
CalendarDataProvider* CalendarControl::providerOfKey(const ItemKey& key) const {
    const int index = shownIndex_.value(key, -1);
    return index >= 0 ? shownProvider_[index] : nullptr;
}

CalendarDataProvider* CalendarControl::targetProvider(int* scheduleId) const {
    *scheduleId = 0;
    // A new appointment goes to the resource whose column holds the selection. Without resources,
    // or with a group outside the list, it goes to the control's own provider with schedule 0. A
    // resource may have no provider, so callers test the result for null.
    const int group = view_->selection().group;
    if (resources_.isEmpty() || group < 0 || group >= resources_.size())
        return provider_.get();
    const CalendarResourcePtr& r = resources_[group];
    if (!r->scheduleIds().isEmpty())
        *scheduleId = r->scheduleIds().first();
    return r->dataProvider();
}

CalendarControl::~CalendarControl() {
    // Nothing may call back into this half-destroyed control: not the
    // providers (ours goes with the members), not the view.
    for (CalendarDataProvider* p : watched_)
        disconnect(p, nullptr, this, nullptr);
    watched_.clear();
    // Left to the QWidget destructor, this child would be deleted only after the members of this
    // class, which its signals still use, are gone.
    delete view_;
    view_ = nullptr;
}

bool CalendarControl::setDataProvider(const QString& connection) {
    return provider_->setConnectionString(connection);
}

bool CalendarControl::populate() {
    if (!view_)
        return false;
    const QList<QDate> days = view_->shownDays();
    QList<CalendarDataProvider*> providers;
    if (resources_.isEmpty()) {
        providers.append(provider_.get());
    } else {
        // A provider shared by several resources is read once per pass.
        for (const CalendarResourcePtr& r : resources_)
            if (r->dataProvider() && !providers.contains(r->dataProvider()))
                providers.append(r->dataProvider());
    }
    // The range read is the shown days together with the month grid around
    // the anchor: moving inside a month, or switching between the views,
    // then needs no new read of the store. Arriving in a new month, the
    // shown days are read first, so that they show at once, and the rest
    // of the month a moment later, once the window has been painted.
    QDate first = days.value(0);
    QDate last = days.isEmpty() ? QDate() : days.last();
    ViewRange monthRange = view_->viewRange();
    // Set on a copy, so the view keeps its own number of weeks.
    monthRange.monthWeeks = 6;
    const QList<QDate> month = shownDays(ViewType::Month, view_->anchorDate(), monthRange);
    if (!days.isEmpty() && !month.isEmpty()) {
        const QDate wideFirst = std::min(first, month.first());
        const QDate wideLast = std::max(last, month.last());
        // The wide range stands for what has been read. Two days inside the same month grid give
        // the same range, and the earlier read still counts; a different range starts as unread.
        if (wideFirst != wideFirst_ || wideLast != wideLast_) {
            wideFirst_ = wideFirst;
            wideLast_ = wideLast;
            wideLoaded_ = false;
        }
        // The wide range is read when it was read before, when the timer has asked for it, or when
        // the shown days already fill it. In other cases this pass keeps to the shown days and
        // leaves the rest to the timer.
        if (wideLoaded_ || wideReadDue_ || (wideFirst == first && wideLast == last)) {
            first = wideFirst;
            last = wideLast;
            wideLoaded_ = true;
            wideReadDue_ = false;
        } else if (!wideTimerPending_) {
            // One timer serves any number of moves made while it waits: its call to populate()
            // works out the range afresh and so reads the month shown by then. wideReadDue_ is
            // what lets that call through the test above.
            wideTimerPending_ = true;
            QTimer::singleShot(kWideReadDelayMs, this, [this] {
                wideTimerPending_ = false;
                wideReadDue_ = true;
                populate();
            });
        }
    }
    const QDateTime from(first, QTime(0, 0));
    // The range ends at midnight after the last day, so that day is covered in full: 1 to 7 March
    // reads from 1 March 00:00 to 8 March 00:00.
    const QDateTime to(last.isValid() ? last.addDays(1) : QDate(), QTime(0, 0));
    const ExpansionSettings week{view_->viewRange().workWeekMask,
                                 view_->viewRange().firstDayOfWeek};
    bool ok = true;
    bool changed = false;
    for (CalendarDataProvider* p : providers) {
        // Passed on before the read, since the expansion of series depends on the work week and
        // the first weekday.
        p->setExpansionSettings(week);
        if (days.isEmpty() || !p->isOpen()) {
            ok = false;
            // A closed provider, or a view without days, counts as a change so that the lists are
            // rebuilt without the events shown until now.
            changed = true;
            continue;
        }
        // A failed read makes the result false but asks for no rebuild: unless another provider
        // brought a change, the lists stay as they are.
        if (!p->populate(from, to))
            ok = false;
        else if (!p->wasSkipped())
            changed = true;
    }
    // With nothing new from any provider the items, their keys and the index remain valid, and
    // prePopulate is not sent again.
    if (!changed) {
        view_->update();
        return ok;
    }
    shown_.clear();
    shownGroup_.clear();
    shownProvider_.clear();
    if (resources_.isEmpty()) {
        if (provider_->isOpen() && !days.isEmpty())
            for (const CalendarEventPtr& e : provider_->events()) {
                shown_.append(e);
                shownGroup_.append(0);
                shownProvider_.append(provider_.get());
            }
    } else {
        for (int gr = 0; gr < resources_.size(); ++gr) {
            CalendarDataProvider* p = resources_[gr]->dataProvider();
            if (!p || !p->isOpen() || days.isEmpty())
                continue;
            // An event is listed once for each resource that shows it, so one event can stand in
            // several groups. The group is therefore part of its key.
            for (const CalendarEventPtr& e : p->events()) {
                if (!resources_[gr]->shows(e->ScheduleID))
                    continue;
                shown_.append(e);
                shownGroup_.append(gr);
                shownProvider_.append(p);
            }
        }
    }
    rebuildItems();
    // The result is false as soon as one provider is closed or fails, even when the events of the
    // others are shown.
    return ok;
}

void CalendarControl::labelsChanged() {
    // Label colours are copied into the display items, so a repaint alone would still show the old
    // ones.
    rebuildItems();
}

void CalendarControl::redrawControl() {
    if (view_)
        view_->update();
}

void CalendarControl::rebuildItems() {
    // The old positions no longer fit shown_. Until the item loop fills the index again, no key
    // leads to an event, not even for a prePopulate handler.
    shownIndex_.clear();
    // Pre-populate: each shown day's appointments, in order, once each.
    QList<bool> emitted(shown_.size(), false);
    // Start and end are converted once per event, not again for each day tested below.
    QList<std::pair<qint64, qint64>> spans;
    spans.reserve(shown_.size());
    for (const CalendarEventPtr& e : shown_)
        spans.append({wallSeconds(e->StartDateTime), wallSeconds(e->EndDateTime)});
    const QList<QDate> days = view_->shownDays();
    for (int d = 0; d < days.size(); ++d) {
        QList<CalendarEventPtr> group;
        for (int i = 0; i < shown_.size(); ++i) {
            // An appointment is reported with the first shown day it touches: one from Monday to
            // Wednesday, with all three days shown, goes out with Monday only.
            if (!emitted[i] && touchesDay(spans[i].first, spans[i].second, days[d])) {
                group.append(shown_[i]);
                emitted[i] = true;
            }
        }
        // Sent before the items are built, so what a handler changes in an event reaches the
        // display. The list itself is separate from shown_: adding or removing entries in it
        // changes nothing there.
        if (!group.isEmpty())
            emit prePopulate(d, group);
    }

    QList<DisplayItem> items;
    items.reserve(shown_.size());
    for (int i = 0; i < shown_.size(); ++i) {
        const CalendarEvent& e = *shown_[i];
        DisplayItem it;
        it.key = ItemKey::of(e.identityEventId(), e.identityOccurrence(), shownGroup_.value(i));
        shownIndex_.insert(it.key, i);
        it.start = e.StartDateTime;
        it.end = e.EndDateTime;
        it.allDay = e.IsAllDayEvent;
        it.subject = e.Subject;
        it.location = e.Location;
        it.body = e.Body;
        // Labels are looked up in the event's own provider, because each provider has its own set.
        // An identifier not found there gets the fixed colour below.
        CalendarDataProvider* owner = shownProvider_.value(i, provider_.get());
        const EventLabel* label = owner->labels().find(e.LabelID);
        it.labelColor = label ? label->color : 0xFFFFFF;
        it.busyStatus = e.BusyStatus;
        it.isPrivate = e.IsPrivate;
        it.hasReminder = e.IsReminder;
        it.recurrenceState = e.RecurrenceState;
        it.isMeeting = e.IsMeeting;
        it.scheduleId = e.ScheduleID;
        it.group = shownGroup_.value(i);
        it.icons = e.customIcons.ids();
        it.markup = e.customProperties.value(QStringLiteral("xtpMarkupTemplate")).toString();
        items.append(it);
    }
    view_->setItems(items);
}

CalendarEventPtr CalendarControl::eventOfKey(const ItemKey& key) const {
    // Positions change with each rebuild, so callers hold on to keys and look the event up when
    // they need it.
    const int index = shownIndex_.value(key, -1);
    return index >= 0 ? shown_[index] : nullptr;
}

ItemKey CalendarControl::keyOfEvent(const CalendarEventPtr& event) const {
    // Compares pointers, so a clone of a shown event is not found. For an event shown in several
    // groups, the key returned is whichever the index yields first.
    for (auto it = shownIndex_.cbegin(); it != shownIndex_.cend(); ++it)
        if (shown_[it.value()] == event)
            return it.key();
    return {};
}

ViewType CalendarControl::viewType() const {
    return view_->viewType();
}

void CalendarControl::setViewType(ViewType view) {
    view_->setViewType(view);
}

void CalendarControl::showDay(const QDate& day, bool select) {
    if (!day.isValid())
        return;
    view_->setViewType(ViewType::Day);
    view_->setAnchorDate(day);
    // Without select this stays empty and so clears the former selection; with it, the whole day
    // is selected, from midnight to the next midnight.
    Selection selection;
    if (select) {
        selection.begin = QDateTime(day, QTime(0, 0));
        selection.end = QDateTime(day.addDays(1), QTime(0, 0));
        selection.allDay = true;
    }
    view_->setSelectedItem(ItemKey());
    view_->setSelection(selection);
}

bool CalendarControl::showCaptionBar() const {
    // isVisible() would be false as long as the control itself is not on screen; isHidden() tells
    // only whether the bar was hidden.
    return !caption_->isHidden();
}

void CalendarControl::setShowCaptionBar(bool on) {
    caption_->setVisible(on);
}

CalendarControl::Hit CalendarControl::hitTest(const QPoint& p) const {
    // The point is in the view's coordinates, not the control's; hitTestAtCursor maps the cursor
    // position accordingly.
    const CalendarView::Hit h = view_->hitTest(p);
    Hit out;
    out.code = h.code;
    out.date = h.date;
    out.cellStart = h.cellStart;
    out.allDay = h.allDay;
    out.event = eventOfKey(h.key);
    // A key without a shown event is dropped, so the result has either both or neither.
    out.key = out.event ? h.key : ItemKey();
    return out;
}

CalendarControl::Hit CalendarControl::hitTestAtCursor() const {
    return hitTest(view_->mapFromGlobal(QCursor::pos()));
}

CalendarEventPtr CalendarControl::selectedEvent() const {
    return eventOfKey(view_->selectedItem());
}

ItemKey CalendarControl::selectedKey() const {
    // The view may still hold the key of an appointment that is no longer shown; such a key counts
    // as no selection.
    return selectedEvent() ? view_->selectedItem() : ItemKey();
}

void CalendarControl::select(const ItemKey& key) {
    view_->setSelectedItem(key);
}

int CalendarControl::paintTheme() const {
    return view_->paintTheme();
}

void CalendarControl::setPaintTheme(int theme) {
    view_->setPaintTheme(theme);
}

std::shared_ptr<ThemeObject> CalendarControl::themeObject() const {
    return view_->themeObject();
}

void CalendarControl::setThemeObject(std::shared_ptr<ThemeObject> theme) {
    view_->setThemeObject(std::move(theme));
}

void CalendarControl::applyEdit(const EditOperation& op) {
    if (op.kind == EditOperation::InPlaceCreate) {
        int schedule = 0;
        CalendarDataProvider* target = targetProvider(&schedule);
        // A subject of blanks only creates nothing. The test trims, but the subject is stored as
        // typed.
        if (op.newSubject.trimmed().isEmpty() || !target)
            return;
        CalendarEventPtr e = target->createEvent();
        e->ScheduleID = schedule;
        e->Subject = op.newSubject;
        e->StartDateTime = op.newStart;
        e->EndDateTime = op.newEnd;
        e->IsAllDayEvent = view_->selection().allDay;
        target->addEvent(e);
        return;
    }
    // The appointment as the user saw it when the action began: a re-read
    // since (the refresh, another change shown) does not make another
    // workstation's change its starting point.
    CalendarEventPtr read;
    CalendarDataProvider* owner = nullptr;
    // The key must match, since the copy may belong to an action on another appointment. Without a
    // match the event shown now is the starting point.
    if (begun_.read && begun_.key == op.key) {
        read = begun_.read;
        owner = begun_.owner;
    } else if (const CalendarEventPtr live = eventOfKey(op.key)) {
        read = live->clone();
        owner = providerOfKey(op.key);
    }
    // The copy serves one edit only; the next edit of this appointment must start from a fresh
    // one.
    begun_ = {};
    if (!read || !owner)
        return;
    // A copy is changed and stored: the shown object changes only when the
    // store took the change.
    CalendarEventPtr copy = read->clone();
    switch (op.kind) {
    case EditOperation::DragCopy:
    case EditOperation::DragMove:
    case EditOperation::DragResizeBegin:
    case EditOperation::DragResizeEnd:
        copy->StartDateTime = op.newStart;
        copy->EndDateTime = op.newEnd;
        break;
    case EditOperation::EditSubject:
        copy->Subject = op.newSubject;
        break;
    case EditOperation::InPlaceCreate:
    case EditOperation::DeleteSelected:
    case EditOperation::DeleteEvent:
        return; // the provider's own deletions do not come through the view
    }
    // read goes along unaltered as the version the change started from, and copy carries the new
    // values. When the store refuses, lastConflict() supplies the reason to pass on.
    if (owner->changeEventIfUnchanged(copy, read))
        return;
    notStored(op, owner->lastConflict());
}

void CalendarControl::actionBegun(const ItemKey& key) {
    begun_ = {};
    // Cloned, so that later changes to the shown object cannot reach the copy. For an unknown key
    // begun_ stays empty, and applyEdit turns to the event shown then.
    if (const CalendarEventPtr live = eventOfKey(key))
        begun_ = {key, live->clone(), providerOfKey(key)};
}

// The re-read that took the appointment away runs inside populate(): the
// message comes once it is done, and says whether the appointment was
// deleted or changed (moved out of the days shown) elsewhere.
void CalendarControl::actionLost(const EditOperation& op) {
    if (!begun_.read || begun_.key != op.key || !begun_.owner)
        return;
    // The state is taken out now, so an action begun before the timer fires gets a begun_ of its
    // own and is not mistaken for this one.
    const Begun lost = begun_;
    begun_ = {};
    QTimer::singleShot(0, this, [this, op, lost] {
        if (!lost.owner)
            return;
        // The returned version is not used: the call is made for the conflict it leaves to be read
        // on the next line, so the order matters.
        lost.owner->storedVersion(lost.read);
        notStored(op, lost.owner->lastConflict());
    });
}

void CalendarControl::notStored(const EditOperation& op, StoredSince since) {
    // Without a conflict there is nothing newer to show or report, so no re-read is made and no
    // signal sent.
    if (since == StoredSince::Unchanged)
        return;
    // The view showed an older version: it shows the stored one before the
    // owner says why nothing was done.
    populate();
    emit editNotStored(op, since);
}

bool CalendarControl::canCut() const {
    return selectedEvent() != nullptr;
}

bool CalendarControl::canCopy() const {
    return selectedEvent() != nullptr;
}

bool CalendarControl::canPaste() const {
    return clipboard_ && view_->selection().isValid();
}

void CalendarControl::copy() {
    // A clone keeps the clipboard apart from later changes to the event. With nothing selected the
    // former content stays.
    if (const CalendarEventPtr e = selectedEvent())
        clipboard_ = e->clone();
}

void CalendarControl::cut() {
    const CalendarEventPtr e = selectedEvent();
    const ItemKey key = view_->selectedItem();
    CalendarDataProvider* owner = providerOfKey(key);
    if (!e || !owner)
        return;
    // What is cut is the appointment as shown when the command was given:
    // the question before the deletion may span a re-read. Only a cut that
    // deleted it fills the clipboard, so a paste never brings back an
    // appointment that was not taken away.
    const CalendarEventPtr read = e->clone();
    if (owner->deleteEventByUserIfUnchanged(e, read, EditOperationDeleteSelected)) {
        clipboard_ = read;
        return;
    }
    // This deletion did not come from the view as an operation, so one is made up for the report,
    // with the key taken before the deletion was tried.
    EditOperation op;
    op.kind = EditOperation::DeleteSelected;
    op.key = key;
    notStored(op, owner->lastConflict());
}

void CalendarControl::paste() {
    if (!canPaste())
        return;
    int schedule = 0;
    CalendarDataProvider* target = targetProvider(&schedule);
    if (!target)
        return;
    CalendarEventPtr e = target->createEvent();
    // The resets below must follow this line, or the clipboard's values would replace them.
    // Identifier 0 and the cleared recurrence fields cut the tie to the appointment or series it
    // was copied from.
    e->assignValues(*clipboard_);
    e->EventID = 0;
    e->RecurrenceState = RecurrenceNone; // a pasted occurrence is a plain appointment
    e->RExceptionDeleted = false;
    e->RExceptionStartTimeOrig = QDateTime();
    e->RExceptionEndTimeOrig = QDateTime();
    // The length is kept and only the start moves: 09:00 to 10:30 is 5400 seconds, so pasted at
    // 14:00 it ends at 15:30.
    const qint64 length = clipboard_->StartDateTime.secsTo(clipboard_->EndDateTime);
    e->StartDateTime = view_->selection().begin;
    e->EndDateTime = e->StartDateTime.addSecs(length);
    // Without resources the schedule stays as assignValues left it.
    if (!resources_.isEmpty())
        e->ScheduleID = schedule;
    target->addEvent(e);
}

bool CalendarControl::showPageSetup() {
    // Page setup, preview, PDF and printing are all given the same print_, so they work from one
    // set of settings.
    return CalendarPrinter::pageSetup(print_, this);
}

CalendarPrinter::PreviewEnd CalendarControl::printPreview(QPrinter& printer, QString* failure) {
    return CalendarPrinter::preview(*view_, print_, printer, this, failure);
}

bool CalendarControl::printToPdf(const QString& path) {
    return CalendarPrinter::printToPdf(*view_, print_, path);
}

bool CalendarControl::printCalendar(QPrinter& printer, QString* refusal) {
    return CalendarPrinter::print(*view_, print_, printer, refusal);
}

} // namespace cadrelle::calendar
