/*
 * Holds what the calendar shows (days, appointments, selection, scroll position) and turns it into
 * a layout that painting, hit testing and editing share. Setters store a value and mark the layout
 * stale or ask for a repaint; the next reader calls ensureLayout, which rebuilds the list of
 * laid-out appointments and the geometry together. Indexes in the geometry refer to that list and
 * hold only until the next layout, so anything that must last is kept by key. Edits are not
 * applied here: they go out as signals, and the result comes back through setItems.
 */
#include "CalendarView.h"

#include "CalendarPainter.h"

#include "platform/text/VbValues.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>

#include <algorithm>

namespace cadrelle::calendar {

namespace {

// How often a mouse held at the edge of the time grid scrolls it by a row.
constexpr int EdgeScrollMs = 60;

// Where the in-place editor stands over an appointment's rectangle.
QRect editorRect(const QRect& r) {
    // The 6 pixels leave the left edge of the appointment visible. A rectangle 100 wide and 60
    // high gives an editor of 94 by 22; one 30 wide and 12 high gives 40 by 18, larger than the
    // appointment, so that there is room to type.
    return QRect(r.left() + 6, r.top(), std::max(40, r.width() - 6),
                 std::min(std::max(r.height(), 18), 22));
}

} // namespace

CalendarView::CalendarView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CalendarControl"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // Qt no longer clears the background before a paint, so the painter has to cover each pixel of
    // the area it is asked to draw.
    setAttribute(Qt::WA_OpaquePaintEvent);
    vbar_ = new QScrollBar(Qt::Vertical, this);
    vbar_->setObjectName(QStringLiteral("calendarVerticalScrollBar"));
    vbar_->hide();
    // The comparison keeps a value that is already the current row from making the layout stale
    // again.
    connect(vbar_, &QScrollBar::valueChanged, this, [this](int row) {
        if (row != geomOptions_.scrollRow)
            setScrollRow(row);
    });
    edgeTimer_ = new QTimer(this);
    edgeTimer_->setInterval(EdgeScrollMs);
    connect(edgeTimer_, &QTimer::timeout, this, &CalendarView::edgeScrollTick);
    anchor_ = QDate::currentDate();
    // Nothing is laid out yet: both calls only store values and mark the layout stale, and the
    // first paint or geometry question computes it.
    refreshDays();
    scrollToTime(workStart_);
}

CalendarView::~CalendarView() = default;

void CalendarView::setViewType(ViewType view) {
    if (view_ == view)
        return;
    view_ = view;
    refreshDays();
    emit viewTypeChanged();
}

void CalendarView::setAnchorDate(const QDate& date) {
    // An invalid date is dropped, so the anchor stays a real date for the day list and the
    // keyboard steps computed from it.
    if (!date.isValid())
        return;
    const QList<QDate> before = days_;
    anchor_ = date;
    refreshDays();
    if (days_ == before)
        update();
}

void CalendarView::setViewRange(const ViewRange& range) {
    range_ = range;
    refreshDays();
    emit viewRangeChanged();
}

// The days are stored and the layout marked stale before the signal, so a slot that gives new
// items or asks for geometry already works on the new days. The layout is made stale even for an
// equal list, since another view type can show the same days differently.
void CalendarView::refreshDays() {
    const QList<QDate> days = calendar::shownDays(view_, anchor_, range_);
    const bool changed = days != days_;
    days_ = days;
    relayout();
    if (changed)
        emit shownDaysChanged();
}

void CalendarView::setItems(const QList<DisplayItem>& items) {
    items_ = items;
    relayout();
    forgetMissingKeys();
}

// After the appointments were given again: what was selected, dragged or
// edited stays on its appointment, or is dropped when it is gone (deleted
// by another workstation), never moved to another one.
void CalendarView::forgetMissingKeys() {
    // Looks in all the items given, not only those laid out: an appointment that merely lies
    // outside the shown days is not lost.
    auto shown = [this](const ItemKey& key) {
        return std::any_of(items_.cbegin(), items_.cend(),
                           [&](const DisplayItem& it) { return it.key == key; });
    };
    if (!dragKey_.isNull() && !shown(dragKey_)) {
        EditOperation lost;
        lost.key = dragKey_;
        // The kind is read from drag_ before the drag is cleared below. Clearing comes before the
        // signal, so a slot that calls back finds no drag in progress.
        lost.kind = drag_ == Drag::ResizeStart ? EditOperation::DragResizeBegin
                    : drag_ == Drag::ResizeEnd ? EditOperation::DragResizeEnd
                                               : EditOperation::DragMove;
        // A key held without a move or resize under way is forgotten silently, as no action was
        // begun that could be lost.
        const bool acting = drag_ != Drag::None && drag_ != Drag::Select;
        drag_ = Drag::None;
        dragKey_ = {};
        if (acting)
            emit itemActionLost(lost);
    }
    // A null key means a new appointment is being typed; it depends on no existing item and its
    // editor stays open. Otherwise the typed text is dropped with the appointment, without a
    // commit.
    if (editor_ && editor_->isVisible() && !editorKey_.isNull() && !shown(editorKey_)) {
        EditOperation lost;
        lost.key = editorKey_;
        lost.kind = EditOperation::EditSubject;
        editor_->hide();
        editorKey_ = {};
        emit itemActionLost(lost);
    }
    if (!selectedKey_.isNull() && !shown(selectedKey_)) {
        selectedKey_ = {};
        emit selectionChanged();
    }
}

void CalendarView::relayout() {
    // Laid out when next needed (paint, hit test, geometry): a change of
    // view and the items that follow it cost one layout, not two.
    dirty_ = true;
    update();
}

// Lets const readers bring the layout up to date: the layout is a cache of the other members,
// rebuilt only while dirty_ is set.
void CalendarView::ensureLayout() const {
    if (dirty_)
        const_cast<CalendarView*>(this)->layoutNow();
}

void CalendarView::layoutNow() {
    // Cleared first, so a prePopulate slot that asks for geometry does not start a second layout
    // inside this one. If such a slot calls relayout(), the flag is set again and another layout
    // follows.
    dirty_ = false;
    // A dragged appointment is laid out where it would land.
    QList<DisplayItem> dragged;
    // Only the copy receives the preview times; items_ keeps the stored ones.
    if (previewing_) {
        dragged = items_;
        for (DisplayItem& it : dragged)
            if (it.key == dragKey_) {
                it.start = previewStart_;
                it.end = previewEnd_;
            }
    }
    const QList<DisplayItem>& items = previewing_ ? dragged : items_;
    // Pre-populate: each shown day's appointments go to the owner, who may
    // change what is drawn of them (icons among them).
    laidOut_.clear();
    // An appointment is handed out once, with the first shown day it touches: one from Monday to
    // Wednesday goes out with Monday only. Those touching no shown day never reach laidOut_, so
    // its indexes differ from those of items_.
    QList<bool> taken(items.size(), false);
    // Converted once here, because each span may be tested against each shown day.
    QList<std::pair<qint64, qint64>> spans;
    spans.reserve(items.size());
    for (const DisplayItem& it : items)
        spans.append({wallSeconds(it.start), wallSeconds(it.end)});
    for (const QDate& day : days_) {
        QList<DisplayItem> mine;
        QList<int> index;
        for (int i = 0; i < items.size(); ++i) {
            if (!taken[i] && touchesDay(spans[i].first, spans[i].second, day)) {
                mine.append(items[i]);
                index.append(i);
            }
        }
        if (!mine.isEmpty())
            emit prePopulate(day, mine);
        for (int k = 0; k < mine.size(); ++k) {
            laidOut_.append(mine[k]);
            taken[index[k]] = true;
        }
    }
    geomOptions_.compressWeekend = options.monthCompressWeekendDays;
    const bool bar = isTimeGridView(view_) && enableScrollV;
    // The size hint gives the width even while the bar is hidden, so the grid can make room before
    // the bar is placed.
    geomOptions_.scrollBarWidth = bar ? vbar_->sizeHint().width() : 0;
    // The row in which work starts, counted from midnight and rounded down: 8:15 is minute 495,
    // and with 30-minute rows 495 / 30 gives row 16.
    geomOptions_.fillFromRow =
        (workStart_.hour() * 60 + workStart_.minute()) / std::max(1, geomOptions_.timeScaleMinutes);
    geometry_ = computeGeometry(view_, size(), days_, laidOut_, geomOptions_);
    // The row actually used is taken back from the geometry, so later scrolling and time
    // computations start from what is shown and not from what was requested.
    geomOptions_.scrollRow = geometry_.options.scrollRow;
    // Both read geometry_, so they must come after it is stored.
    placeScrollBar();
    placeEditor();
    // No update() here: relayout() asked for the repaint when it made the
    // layout stale, and the layout is mostly made by that very paint.
}

void CalendarView::placeScrollBar() {
    const ViewGeometry& g = geometry_;
    if (g.verticalBar.isEmpty()) {
        vbar_->hide();
        return;
    }
    // Setting the range or the value would otherwise emit valueChanged and could request a new
    // layout from within this one.
    const QSignalBlocker quiet(vbar_);
    vbar_->setGeometry(g.verticalBar);
    // From the first row shown: none before it to suggest.
    vbar_->setRange(g.firstRow(), g.maxScrollRow);
    // Counted in rows: a grid 480 pixels high with rows of 20 pages by 24.
    vbar_->setPageStep(std::max(1, g.gridArea.height() / std::max(1, g.options.rowHeight)));
    vbar_->setValue(g.options.scrollRow);
    vbar_->show();
}

// Keeps the time at the top of the grid in place. It must be read with the old scale before the
// scale changes: row 16 at 30 minutes is 8:00, which becomes row 32 at 15 minutes. The layout is
// refreshed first so that the row is the one shown.
void CalendarView::setTimeScaleMinutes(int minutes) {
    ensureLayout();
    const QTime top = QTime(0, 0).addSecs(qint64(geometry_.options.scrollRow) *
                                          geomOptions_.timeScaleMinutes * 60);
    geomOptions_.timeScaleMinutes = std::clamp(minutes, 1, 1440);
    scrollToTime(top);
}

QTime CalendarView::dayViewOpeningTime() const {
    return QTime(0, 0).addSecs(qint64(geomOptions_.firstMinute) * 60);
}

// A QTime cannot hold 24:00, so a day shown to its end is reported as 00:00. Passing that back to
// setDayViewHours gives 1440 again.
QTime CalendarView::dayViewClosingTime() const {
    return geomOptions_.lastMinute >= 1440
               ? QTime(0, 0)
               : QTime(0, 0).addSecs(qint64(geomOptions_.lastMinute) * 60);
}

// An invalid time keeps the present limit. Seconds in the closing round up to the next minute, so
// 17:59:59 gives 1080, which is 18:00, and 23:59:59 gives 1440; seconds in the opening are
// dropped.
void CalendarView::setDayViewHours(const QTime& opening, const QTime& closing) {
    const int first =
        opening.isValid() ? opening.hour() * 60 + opening.minute() : geomOptions_.firstMinute;
    int last = closing.isValid()
                   ? closing.hour() * 60 + closing.minute() + (closing.second() > 0 ? 1 : 0)
                   : geomOptions_.lastMinute;
    if (last <= first)
        last = 1440; // a closing at or before the opening: the day to its end
    geomOptions_.firstMinute = first;
    geomOptions_.lastMinute = last;
    relayout();
}

// The repaint is enough for a new end, as the layout uses only the start; a new start goes through
// scrollToTime, which makes the layout stale.
void CalendarView::setWorkDayHours(const QTime& start, const QTime& end) {
    if (end.isValid())
        workEnd_ = end;
    if (start.isValid()) {
        workStart_ = start;
        scrollToTime(start);
    }
    update();
}

void CalendarView::setShowMinutes(bool on) {
    showMinutes_ = on;
    update();
}

void CalendarView::setTimeScaleCaption(const QString& caption) {
    scaleCaption_ = caption;
    update();
}

void CalendarView::setSecondTimeScale(bool shown, const QString& caption, int offsetMinutes) {
    geomOptions_.secondTimeScale = shown;
    scaleCaption2_ = caption;
    scaleOffset2_ = offsetMinutes;
    relayout();
}

// The row is taken unchecked; the next layout replaces it with the one the geometry settles on.
void CalendarView::setScrollRow(int row) {
    geomOptions_.scrollRow = row;
    relayout();
}

// Rows count from midnight, not from the opening time: 8:00 with 30-minute rows is row 16.
void CalendarView::scrollToTime(const QTime& time) {
    setScrollRow((time.hour() * 60 + time.minute()) / std::max(1, geomOptions_.timeScaleMinutes));
}

void CalendarView::setResourceNames(const QStringList& names) {
    geomOptions_.groups = names;
    relayout();
}

void CalendarView::setRightToLeft(bool on) {
    geomOptions_.rightToLeft = on;
    relayout();
}

void CalendarView::setPaintTheme(int theme) {
    paintTheme_ = theme;
    update();
}

// Ownership is shared, and palette() reads the object on each call, so a part changed through
// another pointer is picked up without setting the object again.
void CalendarView::setThemeObject(std::shared_ptr<ThemeObject> theme) {
    themeObject_ = std::move(theme);
    update();
}

Palette CalendarView::palette() const {
    return paletteFor(paintTheme_, themeObject_.get());
}

void CalendarView::setSelection(const Selection& selection) {
    selection_ = selection;
    // An invalid selection clears the slots but leaves a selected appointment alone. The signal
    // goes out even when the selection is the same as before.
    if (selection_.isValid())
        selectedKey_ = {}; // one thing is selected at a time
    update();
    emit selectionChanged();
}

// A key that is not among the items counts as null, so it clears the selected appointment.
// Selecting a real one also clears the slots, while a null key leaves them.
void CalendarView::setSelectedItem(const ItemKey& key) {
    const bool known = std::any_of(items_.cbegin(), items_.cend(),
                                   [&](const DisplayItem& it) { return it.key == key; });
    const ItemKey next = known ? key : ItemKey();
    const bool slotsCleared = !next.isNull() && selection_.isValid();
    // Nothing is announced when nothing changes, unless slots still have to be cleared.
    if (next == selectedKey_ && !slotsCleared)
        return;
    selectedKey_ = next;
    if (slotsCleared)
        selection_ = Selection();
    update();
    emit selectionChanged();
}

ItemKey CalendarView::keyOfIndex(int index) const {
    ensureLayout();
    return index >= 0 && index < laidOut_.size() ? laidOut_[index].key : ItemKey();
}

int CalendarView::indexOfKey(const ItemKey& key) const {
    ensureLayout();
    if (key.isNull())
        return -1;
    for (int i = 0; i < laidOut_.size(); ++i)
        if (laidOut_[i].key == key)
            return i;
    return -1;
}

CalendarView::Hit CalendarView::hitTest(const QPoint& point) const {
    ensureLayout();
    const HitInfo h = calendar::hitTest(geometry_, point);
    Hit out;
    out.code = h.code;
    out.date = h.date;
    out.cellStart = h.cellStart;
    out.allDay = h.allDay;
    out.group = h.group;
    // Callers get the key because an index loses its meaning at the next layout. A point on no
    // appointment gives a null key.
    out.key = keyOfIndex(h.itemIndex);
    return out;
}

QDateTime CalendarView::currentTime() const {
    // A valid now_ replaces the clock.
    return now_.isValid() ? now_ : QDateTime::currentDateTime();
}

// Computes a layout of another size from the same laid-out items and returns it, leaving the one
// on screen as it is. A missing or reversed time range keeps the opening hours and row height of
// the screen.
ViewGeometry CalendarView::layoutFor(const QSize& size, const QTime& from, const QTime& to,
                                     int boxLineHeight) const {
    ensureLayout();
    GeometryOptions o = geomOptions_;
    o.scrollBarWidth = 0; // nothing scrolls
    o.fillFromRow = -1;
    if (boxLineHeight > 0)
        o.boxItemHeight = boxLineHeight;
    if (isTimeGridView(view_) && from.isValid() && to.isValid() && from < to) {
        // A printed range shows exactly its rows, whatever the opening hours.
        o.firstMinute = 0;
        o.lastMinute = 1440;
        const int scale = std::max(1, o.timeScaleMinutes);
        // The start rounds down and the end up, so partly covered rows are included. From 8:15 to
        // 17:10 with 30-minute rows, first is 495 / 30 = 16 and last is (1030 + 29) / 30 = 35,
        // which makes 19 rows.
        const int first = (from.hour() * 60 + from.minute()) / scale;
        const int last = (to.hour() * 60 + to.minute() + scale - 1) / scale;
        const int rows = std::max(1, last - first);
        o.scrollRow = first;
        // The grid height is known only once a geometry exists, so one is computed to measure it
        // and the final one follows with the fitted row height. A grid of 950 pixels and 19 rows
        // gives rows of 50; below 6 pixels they shrink no further.
        const ViewGeometry probe = computeGeometry(view_, size, days_, laidOut_, o);
        o.rowHeight = std::max(6, probe.gridArea.height() / rows);
        o.scrollRow = first;
    }
    return computeGeometry(view_, size, days_, laidOut_, o);
}

void CalendarView::render(QPainter& painter, const ViewGeometry& geometry) {
    // Brings laidOut_ up to date before geometry_ is swapped; a layout made later, during the
    // paint, would overwrite the geometry passed in. That geometry must come from the same
    // laid-out items, since its indexes point into them.
    ensureLayout();
    // Drawn without what the user has selected on screen.
    const ViewGeometry savedGeometry = geometry_;
    const ItemKey savedItem = selectedKey_;
    const Selection savedSelection = selection_;
    // The members are swapped directly and not through the setters, so that no selection signal or
    // repaint goes out. They are put back after the paint.
    geometry_ = geometry;
    selectedKey_ = {};
    selection_ = {};
    rendering_ = true;
    CalendarPainter::paint(*this, painter, QRect(QPoint(0, 0), geometry.size));
    rendering_ = false;
    geometry_ = savedGeometry;
    selectedKey_ = savedItem;
    selection_ = savedSelection;
}

void CalendarView::paintEvent(QPaintEvent* event) {
    ensureLayout();
    QPainter p(this);
    CalendarPainter::paint(*this, p, event->rect());
}

void CalendarView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

QRect CalendarView::adjacentAppointmentButton(int direction) const {
    ensureLayout();
    // The buttons exist only while the shown days of a time grid hold no appointment at all. An
    // empty rectangle means there is no button.
    if (!prevNextEventButtons || !isTimeGridView(view_) || !laidOut_.isEmpty())
        return {};
    const QRect grid = geometry_.gridArea;
    // At most 96 high, with 8 pixels spared in the grid; grids under 32 high or 80 wide get no
    // button.
    const int h = std::min(96, grid.height() - 8);
    if (h < 24 || grid.width() < 80)
        return {};
    // The right button is 22 wide and QRect::right() is its last pixel, hence 21: its edge lies 4
    // pixels inside the grid, like that of the left one.
    const int x = direction < 0 ? grid.left() + 4 : grid.right() - 4 - 21;
    return QRect(x, grid.center().y() - h / 2, 22, h);
}

void CalendarView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && drag_ != Drag::None) {
        cancelDrag();
        return;
    }
    if (event->key() == Qt::Key_F2 && editSubjectOnF2 && !selectedKey_.isNull()) {
        beginEditSubject(selectedKey_);
        return;
    }
    // Typing starts a new appointment only when time slots are selected and no appointment is. The
    // typed character is passed on so that it is not lost.
    if (createInPlace && selectedKey_.isNull() && selection_.isValid() &&
        !event->text().isEmpty() && event->text().at(0).isPrint()) {
        beginCreateInPlace(event->text());
        return;
    }
    // Whole weeks keep the weekday of the anchor when paging; the month view moves by four of
    // them.
    const int span = view_ == ViewType::Day ? 1 : (view_ == ViewType::Month ? 28 : 7);
    switch (event->key()) {
    case Qt::Key_PageDown:
        setAnchorDate(anchor_.addDays(span));
        return;
    case Qt::Key_PageUp:
        setAnchorDate(anchor_.addDays(-span));
        return;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        // In a right-to-left layout the later day lies to the left, so the arrows swap their
        // direction.
        const int dir = (event->key() == Qt::Key_Right) != rightToLeft() ? 1 : -1;
        Selection s = selection_;
        // Without a selection the step starts from the first working row of the anchor day, so the
        // first press of the forward arrow lands on the day after it.
        if (!s.isValid()) {
            s.begin = QDateTime(anchor_, workStart_);
            s.end = s.begin.addSecs(qint64(geomOptions_.timeScaleMinutes) * 60);
        }
        s.begin = s.begin.addDays(dir);
        s.end = s.end.addDays(dir);
        // The days are moved first, so that listeners to the selection signal find the new slot
        // among them.
        if (!days_.contains(s.begin.date()))
            setAnchorDate(s.begin.date());
        setSelection(s);
        return;
    }
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int dir = event->key() == Qt::Key_Down ? 1 : -1;
        Selection s = selection_;
        // An all-day selection has no row to step from, so it restarts at the beginning of work.
        // With work from 8:00 and 30-minute rows, Down gives 8:30 to 9:00 and Up gives 7:30 to
        // 8:00.
        if (!s.isValid() || s.allDay) {
            s.begin = QDateTime(anchor_, workStart_);
            s.end = s.begin;
            s.allDay = false;
        }
        const qint64 step = qint64(geomOptions_.timeScaleMinutes) * 60;
        s.begin = s.begin.addSecs(dir * step);
        // The end follows from the new beginning, so a longer selection shrinks to one row. Left
        // and Right keep its length.
        s.end = s.begin.addSecs(step);
        setSelection(s);
        return;
    }
    default:
        QWidget::keyPressEvent(event);
    }
}

bool CalendarView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const Hit hit = hitTest(help->pos());
        const int idx = indexOfKey(hit.key);
        if (!tooltipsEnabled || idx < 0) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        const DisplayItem& it = laidOut_[idx];
        QString tip = it.subject;
        if (!it.location.isEmpty())
            tip += QStringLiteral("\n") + it.location;
        if (itemTextFlags & ItemTextTooltip) {
            ItemTextRequest req;
            req.code = ItemTextTooltip;
            req.text = tip;
            req.key = it.key;
            req.day = hit.date;
            emit itemTextRequested(req);
            // The owner's text replaces the tip before the escaping below, so it is treated like
            // the stored text.
            tip = req.text;
        }
        // Outside text is shown as plain text, whatever it looks like.
        QString html = tip.toHtmlEscaped();
        // Breaks are inserted after escaping, or their tags would show as text. The pair comes
        // first, so that no lone carriage return is left behind.
        html.replace(QStringLiteral("\r\n"), QStringLiteral("<br/>"));
        html.replace(QStringLiteral("\n"), QStringLiteral("<br/>"));
        QToolTip::showText(
            help->globalPos(),
            QStringLiteral("<p style='white-space:pre'>") + html + QStringLiteral("</p>"), this);
        return true;
    }
    return QWidget::event(event);
}

bool CalendarView::focusNextPrevChild(bool next) {
    ensureLayout();
    if (!editSubjectByTab || laidOut_.isEmpty())
        return QWidget::focusNextPrevChild(next);
    // Committed before moving on, because openEditor replaces both the text and the key of the one
    // editor.
    if (editor_)
        commitEditor();
    // The appointments of the view in time order; Tab goes to the one after
    // the selected appointment (the first when none is), Shift+Tab before.
    QList<int> order;
    for (int i = 0; i < laidOut_.size(); ++i)
        order.append(i);
    // Appointments with the same start keep their layout order, so Tab visits them in a steady
    // sequence.
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        return wallSeconds(laidOut_[a].start) < wallSeconds(laidOut_[b].start);
    });
    const int at = order.indexOf(indexOfKey(selectedKey_));
    const int n = int(order.size());
    // Wraps at both ends: with 5 appointments, forward from 4 gives 5 % 5 = 0, and back from 0
    // gives 4 % 5 = 4. With none selected, forward starts at the first and back at the last.
    const int to = at < 0 ? (next ? 0 : n - 1) : (at + (next ? 1 : n - 1)) % n;
    const ItemKey key = laidOut_[order[to]].key;
    setSelectedItem(key);
    beginEditSubject(key);
    return true;
}

void CalendarView::beginEditSubject(const ItemKey& key) {
    const int idx = indexOfKey(key);
    if (idx < 0)
        return;
    QRect r;
    // An appointment drawn in several pieces is edited over its first one.
    for (const ItemRect& ir : geometry_.items)
        if (ir.itemIndex == idx) {
            r = ir.rect;
            break;
        }
    // An appointment without a rectangle in the layout has no place for the editor, so editing
    // does not start.
    if (r.isNull())
        return;
    openEditor(key, laidOut_[idx].subject, r);
}

ItemKey CalendarView::editedItem() const {
    // The editor is kept hidden between uses and its key is not cleared after a commit, so only a
    // visible editor tells that editing goes on. While a new appointment is typed the result is
    // null as well.
    return editor_ && editor_->isVisible() ? editorKey_ : ItemKey();
}

// An editor open on an appointment follows it when the layout changes.
void CalendarView::placeEditor() {
    // An editor for a new appointment has no key to follow and stays where it was opened.
    if (!editor_ || !editor_->isVisible() || editorKey_.isNull())
        return;
    const int idx = indexOfKey(editorKey_);
    for (const ItemRect& ir : geometry_.items)
        if (ir.itemIndex == idx) {
            editor_->setGeometry(editorRect(ir.rect));
            return;
        }
}

void CalendarView::beginCreateInPlace(const QString& firstText) {
    ensureLayout();
    EditOperation op;
    op.kind = EditOperation::InPlaceCreate;
    op.newStart = selection_.begin;
    op.newEnd = selection_.end;
    // Asked before the editor opens, so a refusal costs the user no typing.
    emit editOperationQuery(op);
    if (op.cancel)
        return;
    // Where the selection is drawn: its first day's cells, or the day's band.
    QRect r;
    const int day = static_cast<int>(days_.indexOf(selection_.begin.date()));
    if (day >= 0 && isTimeGridView(view_) && !selection_.allDay) {
        const int scale = std::max(1, geomOptions_.timeScaleMinutes);
        const QTime t = selection_.begin.time();
        // The row counts from midnight: 9:15 with 30-minute rows is 555 / 30 = 18.
        r = geometry_.cellRect(day, (t.hour() * 60 + t.minute()) / scale);
    } else if (day >= 0 && isTimeGridView(view_)) {
        r = geometry_.columns[day].band;
    } else if (day >= 0 && day < geometry_.dayBoxes.size()) {
        const QRect box = geometry_.dayBoxes[day];
        r = QRect(box.left(), box.top() + geometry_.options.boxHeaderHeight, box.width(),
                  geometry_.options.boxItemHeight);
    }
    // A selection on a day that is not shown gives no rectangle, and nothing is opened.
    if (r.isNull())
        return;
    openEditor({}, firstText, r);
    // openEditor selects the whole text, so the next key would replace the first character typed;
    // the cursor goes to the end instead.
    editor_->deselect();
    editor_->end(false);
    // Kept for commitEditor, which has no appointment to read the times from.
    createStart_ = op.newStart;
    createEnd_ = op.newEnd;
}

void CalendarView::openEditor(const ItemKey& key, const QString& text, const QRect& r) {
    // Announced only for an existing appointment; a new one has no key yet.
    if (!key.isNull())
        emit itemActionBegun(key);
    // The editor is created once and reused, so Enter is connected a single time.
    if (!editor_) {
        editor_ = new QLineEdit(this);
        editor_->setObjectName(QStringLiteral("calendarSubjectEditor"));
        connect(editor_, &QLineEdit::returnPressed, this, [this] { commitEditor(); });
    }
    editorKey_ = key;
    editor_->setText(text);
    editor_->setGeometry(editorRect(r));
    editor_->show();
    editor_->setFocus();
    editor_->selectAll();
}

void CalendarView::commitEditor() {
    // A hidden editor has nothing to commit, so a second call does nothing.
    if (!editor_ || !editor_->isVisible())
        return;
    const QString text = editor_->text();
    const ItemKey key = editorKey_;
    // Hidden before any signal goes out: a slot that gives new items then finds no open edit that
    // forgetMissingKeys could report as lost.
    editor_->hide();
    setFocus();
    if (key.isNull()) {
        // A new appointment typed in place: already allowed by the query.
        EditOperation op;
        op.kind = EditOperation::InPlaceCreate;
        op.newStart = createStart_;
        op.newEnd = createEnd_;
        op.newSubject = text;
        // Blank text creates nothing. Other text is passed on untrimmed.
        if (!text.trimmed().isEmpty())
            emit editRequested(op);
        return;
    }
    const int idx = indexOfKey(key);
    // An unchanged subject, or an appointment no longer laid out, ends without a query or a
    // request.
    if (idx < 0 || laidOut_[idx].subject == text)
        return;
    EditOperation op;
    op.kind = EditOperation::EditSubject;
    op.key = key;
    // The times go along unchanged, so the request describes the whole appointment and not just
    // its subject.
    op.newStart = laidOut_[idx].start;
    op.newEnd = laidOut_[idx].end;
    op.newSubject = text;
    emit editOperationQuery(op);
    // The old subject stays in the view until the items are given again.
    if (!op.cancel)
        emit editRequested(op);
}

} // namespace cadrelle::calendar
