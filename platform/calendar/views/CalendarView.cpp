#include "CalendarView.h"

#include "CalendarPainter.h"

#include "platform/text/VbValues.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>

namespace cadrelle::calendar {

namespace {

int shiftState(Qt::KeyboardModifiers m) {
    int s = 0;
    if (m & Qt::ShiftModifier)
        s |= 1;
    if (m & Qt::ControlModifier)
        s |= 2;
    if (m & Qt::AltModifier)
        s |= 4;
    return s;
}

int buttonCode(Qt::MouseButtons b) {
    int c = 0;
    if (b & Qt::LeftButton)
        c |= 1;
    if (b & Qt::RightButton)
        c |= 2;
    if (b & Qt::MiddleButton)
        c |= 4;
    return c;
}

bool timeGrid(ViewType v) {
    return v == ViewType::Day || v == ViewType::WorkWeek;
}

// Where the in-place editor stands over an appointment's rectangle.
QRect editorRect(const QRect& r) {
    return QRect(r.left() + 6, r.top(), std::max(40, r.width() - 6),
                 std::min(std::max(r.height(), 18), 22));
}

} // namespace

CalendarView::CalendarView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CalendarControl"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    anchor_ = QDate::currentDate();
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
    auto shown = [this](const ItemKey& key) {
        return std::any_of(items_.cbegin(), items_.cend(),
                           [&](const DisplayItem& it) { return it.key == key; });
    };
    if (!dragKey_.isNull() && !shown(dragKey_)) {
        drag_ = Drag::None;
        dragKey_ = {};
    }
    if (editor_ && editor_->isVisible() && !editorKey_.isNull() && !shown(editorKey_)) {
        editor_->hide();
        editorKey_ = {};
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

void CalendarView::ensureLayout() const {
    if (dirty_)
        const_cast<CalendarView*>(this)->layoutNow();
}

void CalendarView::layoutNow() {
    dirty_ = false;
    // Pre-populate: each shown day's appointments go to the owner, who may
    // change what is drawn of them (icons among them).
    laidOut_.clear();
    QList<bool> taken(items_.size(), false);
    QList<std::pair<qint64, qint64>> spans;
    spans.reserve(items_.size());
    for (const DisplayItem& it : items_)
        spans.append({wallSeconds(it.start), wallSeconds(it.end)});
    for (const QDate& day : days_) {
        QList<DisplayItem> mine;
        QList<int> index;
        for (int i = 0; i < items_.size(); ++i) {
            if (!taken[i] && touchesDay(spans[i].first, spans[i].second, day)) {
                mine.append(items_[i]);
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
    geometry_ = computeGeometry(view_, size(), days_, laidOut_, geomOptions_);
    geomOptions_.scrollRow = geometry_.options.scrollRow;
    placeEditor();
    update();
}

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

QTime CalendarView::dayViewClosingTime() const {
    return geomOptions_.lastMinute >= 1440 ? QTime(0, 0)
                                           : QTime(0, 0).addSecs(qint64(geomOptions_.lastMinute) * 60);
}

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

void CalendarView::setWorkDayHours(const QTime& start, const QTime& end) {
    if (start.isValid())
        workStart_ = start;
    if (end.isValid())
        workEnd_ = end;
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

void CalendarView::setScrollRow(int row) {
    geomOptions_.scrollRow = row;
    relayout();
}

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

void CalendarView::setThemeObject(std::shared_ptr<ThemeObject> theme) {
    themeObject_ = std::move(theme);
    update();
}

Palette CalendarView::palette() const {
    return paletteFor(paintTheme_, themeObject_.get());
}

void CalendarView::setSelection(const Selection& selection) {
    selection_ = selection;
    if (selection_.isValid())
        selectedKey_ = {}; // one thing is selected at a time
    update();
    emit selectionChanged();
}

void CalendarView::setSelectedItem(const ItemKey& key) {
    const bool known = std::any_of(items_.cbegin(), items_.cend(),
                                   [&](const DisplayItem& it) { return it.key == key; });
    const ItemKey next = known ? key : ItemKey();
    const bool slotsCleared = !next.isNull() && selection_.isValid();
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
    out.key = keyOfIndex(h.itemIndex);
    return out;
}

QDateTime CalendarView::currentTime() const {
    return now_.isValid() ? now_ : QDateTime::currentDateTime();
}

void CalendarView::render(QPainter& painter, const QSize& size, const QTime& from,
                          const QTime& to) {
    ensureLayout();
    const ViewGeometry saved = geometry_;
    GeometryOptions o = geomOptions_;
    if (timeGrid(view_) && from.isValid() && to.isValid() && from < to) {
        // A printed range shows exactly its rows, whatever the opening hours.
        o.firstMinute = 0;
        o.lastMinute = 1440;
        const int scale = std::max(1, o.timeScaleMinutes);
        const int first = (from.hour() * 60 + from.minute()) / scale;
        const int last = (to.hour() * 60 + to.minute() + scale - 1) / scale;
        const int rows = std::max(1, last - first);
        o.scrollRow = first;
        const ViewGeometry probe = computeGeometry(view_, size, days_, laidOut_, o);
        o.rowHeight = std::max(6, probe.gridArea.height() / rows);
        o.scrollRow = first;
    }
    geometry_ = computeGeometry(view_, size, days_, laidOut_, o);
    rendering_ = true;
    CalendarPainter::paint(*this, painter, QRect(QPoint(0, 0), size));
    rendering_ = false;
    geometry_ = saved;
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

QDateTime CalendarView::pointTime(const QPoint& p, bool* allDay) const {
    ensureLayout();
    const HitInfo h = calendar::hitTest(geometry_, p);
    if (allDay)
        *allDay = h.allDay;
    return h.cellStart;
}

QRect CalendarView::adjacentAppointmentButton(int direction) const {
    ensureLayout();
    if (!prevNextEventButtons || !timeGrid(view_) || !laidOut_.isEmpty())
        return {};
    const QRect grid = geometry_.gridArea;
    const int h = std::min(96, grid.height() - 8);
    if (h < 24 || grid.width() < 80)
        return {};
    const int x = direction < 0 ? grid.left() + 4 : grid.right() - 4 - 21;
    return QRect(x, grid.center().y() - h / 2, 22, h);
}

void CalendarView::mousePressEvent(QMouseEvent* event) {
    ensureLayout();
    const QPoint pos = event->position().toPoint();
    emit mouseDown(buttonCode(event->buttons()), shiftState(event->modifiers()), pos.x(), pos.y());
    if (editor_)
        commitEditor();
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)
        return;
    if (event->button() == Qt::LeftButton) {
        for (int direction : {-1, 1}) {
            if (adjacentAppointmentButton(direction).contains(pos)) {
                emit adjacentAppointmentRequested(direction);
                return;
            }
        }
    }
    const Hit hit = hitTest(pos);
    pressPoint_ = pos;
    dragStarted_ = false;
    if (!hit.key.isNull()) {
        setSelectedItem(hit.key);
        if (event->button() == Qt::LeftButton && dragEnabled) {
            const int idx = indexOfKey(hit.key);
            dragKey_ = hit.key;
            dragStart_ = laidOut_[idx].start;
            dragEnd_ = laidOut_[idx].end;
            pressTime_ = hit.cellStart;
            pressAllDay_ = hit.allDay;
            drag_ = hit.code == HitEventStartEdge ? Drag::ResizeStart
                    : hit.code == HitEventEndEdge ? Drag::ResizeEnd
                                                  : Drag::Move;
        }
        return;
    }
    setSelectedItem({});
    if (!hit.cellStart.isValid())
        return;
    // A right click inside the selection keeps it.
    if (event->button() == Qt::RightButton && selection_.isValid() &&
        hit.cellStart >= selection_.begin && hit.cellStart < selection_.end)
        return;
    Selection s;
    s.allDay = hit.allDay || !timeGrid(view_);
    s.begin = s.allDay ? QDateTime(hit.date, QTime(0, 0)) : hit.cellStart;
    s.end = s.allDay ? QDateTime(hit.date.addDays(1), QTime(0, 0))
                     : hit.cellStart.addSecs(qint64(geomOptions_.timeScaleMinutes) * 60);
    s.group = hit.group;
    pressTime_ = s.begin;
    pressAllDay_ = s.allDay;
    drag_ = event->button() == Qt::LeftButton ? Drag::Select : Drag::None;
    setSelection(s);
}

void CalendarView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    emit mouseMoved(buttonCode(event->buttons()), shiftState(event->modifiers()), pos.x(), pos.y());
    if (drag_ == Drag::None || !(event->buttons() & Qt::LeftButton))
        return;
    if (!dragStarted_ && (pos - pressPoint_).manhattanLength() < QApplication::startDragDistance())
        return;
    dragStarted_ = true;
    bool allDay = false;
    const QDateTime t = pointTime(pos, &allDay);
    if (!t.isValid())
        return;
    if (drag_ == Drag::Select) {
        Selection s = selection_;
        const qint64 step = s.allDay ? 86400 : qint64(geomOptions_.timeScaleMinutes) * 60;
        const QDateTime a = pressTime_;
        const QDateTime b = s.allDay ? QDateTime(t.date(), QTime(0, 0)) : t;
        s.begin = std::min(a, b);
        s.end = std::max(a, b).addSecs(step);
        if (s.begin != selection_.begin || s.end != selection_.end)
            setSelection(s);
    }
}

void CalendarView::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    emit mouseUp(buttonCode(event->button()), shiftState(event->modifiers()), pos.x(), pos.y());
    if (event->button() != Qt::LeftButton)
        return;
    const Drag d = drag_;
    drag_ = Drag::None;
    if ((d == Drag::Move || d == Drag::ResizeStart || d == Drag::ResizeEnd) && dragStarted_) {
        drag_ = d;
        finishDrag(pos);
        drag_ = Drag::None;
    } else if (d == Drag::Move && !dragStarted_ && editSubjectOnClick && !dragKey_.isNull()) {
        beginEditSubject(dragKey_);
    }
    dragKey_ = {};
}

void CalendarView::finishDrag(const QPoint& p) {
    bool allDay = false;
    const QDateTime t = pointTime(p, &allDay);
    if (!t.isValid() || !pressTime_.isValid())
        return;
    EditOperation op;
    op.key = dragKey_;
    op.newStart = dragStart_;
    op.newEnd = dragEnd_;
    if (drag_ == Drag::Move) {
        op.kind = EditOperation::DragMove;
        if (timeGrid(view_) && !allDay && !pressAllDay_) {
            const qint64 delta = pressTime_.secsTo(t);
            op.newStart = dragStart_.addSecs(delta);
            op.newEnd = dragEnd_.addSecs(delta);
        } else {
            // Whole days, keeping the times of day.
            const qint64 days = pressTime_.date().daysTo(t.date());
            op.newStart = dragStart_.addDays(days);
            op.newEnd = dragEnd_.addDays(days);
        }
    } else {
        op.kind = drag_ == Drag::ResizeStart ? EditOperation::DragResizeBegin
                                             : EditOperation::DragResizeEnd;
        const QDateTime cellEnd = t.addSecs(qint64(geomOptions_.timeScaleMinutes) * 60);
        if (drag_ == Drag::ResizeStart)
            op.newStart = std::min(t, dragEnd_);
        else
            op.newEnd = std::max(cellEnd, dragStart_);
    }
    if (op.newStart == dragStart_ && op.newEnd == dragEnd_)
        return;
    emit editOperationQuery(op);
    if (op.cancel)
        return;
    emit editRequested(op);
    if (editSubjectAfterResize && op.kind != EditOperation::DragMove && indexOfKey(op.key) >= 0)
        beginEditSubject(op.key);
}

void CalendarView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}

void CalendarView::contextMenuEvent(QContextMenuEvent* event) {
    emit contextMenuRequested(event->pos());
    event->accept();
}

void CalendarView::wheelEvent(QWheelEvent* event) {
    ensureLayout();
    // Vertical: the day views scroll their hours, the week and month views
    // move by a week. Horizontal (or Shift with the wheel): the day views
    // move by a day. Each only while its switch allows it.
    const QPoint delta = event->angleDelta();
    const bool horizontal = delta.x() != 0 || (event->modifiers() & Qt::ShiftModifier);
    const int raw = delta.x() != 0 ? delta.x() : delta.y();
    const int steps = -raw / 40;
    if (steps == 0)
        return;
    if (horizontal && timeGrid(view_)) {
        if (enableScrollH)
            setAnchorDate(anchor_.addDays(steps > 0 ? 1 : -1));
    } else if (timeGrid(view_)) {
        if (enableScrollV)
            setScrollRow(geometry_.options.scrollRow + steps);
    } else if (view_ == ViewType::Month ? enableScrollVMonth : enableScrollVWeek) {
        setAnchorDate(anchor_.addDays(steps > 0 ? 7 : -7));
    }
    event->accept();
}

void CalendarView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F2 && editSubjectOnF2 && !selectedKey_.isNull()) {
        beginEditSubject(selectedKey_);
        return;
    }
    if (createInPlace && selectedKey_.isNull() && selection_.isValid() && !event->text().isEmpty() &&
        event->text().at(0).isPrint()) {
        beginCreateInPlace(event->text());
        return;
    }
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
        const int dir = (event->key() == Qt::Key_Right) != rightToLeft() ? 1 : -1;
        Selection s = selection_;
        if (!s.isValid()) {
            s.begin = QDateTime(anchor_, workStart_);
            s.end = s.begin.addSecs(qint64(geomOptions_.timeScaleMinutes) * 60);
        }
        s.begin = s.begin.addDays(dir);
        s.end = s.end.addDays(dir);
        if (!days_.contains(s.begin.date()))
            setAnchorDate(s.begin.date());
        setSelection(s);
        return;
    }
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int dir = event->key() == Qt::Key_Down ? 1 : -1;
        Selection s = selection_;
        if (!s.isValid() || s.allDay) {
            s.begin = QDateTime(anchor_, workStart_);
            s.end = s.begin;
            s.allDay = false;
        }
        const qint64 step = qint64(geomOptions_.timeScaleMinutes) * 60;
        s.begin = s.begin.addSecs(dir * step);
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
            tip = req.text;
        }
        // Outside text is shown as plain text, whatever it looks like.
        QString html = tip.toHtmlEscaped();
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
    if (editor_)
        commitEditor();
    // The appointments of the view in time order; Tab goes to the one after
    // the selected appointment (the first when none is), Shift+Tab before.
    QList<int> order;
    for (int i = 0; i < laidOut_.size(); ++i)
        order.append(i);
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        return wallSeconds(laidOut_[a].start) < wallSeconds(laidOut_[b].start);
    });
    const int at = order.indexOf(indexOfKey(selectedKey_));
    const int n = int(order.size());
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
    for (const ItemRect& ir : geometry_.items)
        if (ir.itemIndex == idx) {
            r = ir.rect;
            break;
        }
    if (r.isNull())
        return;
    openEditor(key, laidOut_[idx].subject, r);
}

ItemKey CalendarView::editedItem() const {
    return editor_ && editor_->isVisible() ? editorKey_ : ItemKey();
}

// An editor open on an appointment follows it when the layout changes.
void CalendarView::placeEditor() {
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
    emit editOperationQuery(op);
    if (op.cancel)
        return;
    // Where the selection is drawn: its first day's cells, or the day's band.
    QRect r;
    const int day = static_cast<int>(days_.indexOf(selection_.begin.date()));
    if (day >= 0 && timeGrid(view_) && !selection_.allDay) {
        const int scale = std::max(1, geomOptions_.timeScaleMinutes);
        const QTime t = selection_.begin.time();
        r = geometry_.cellRect(day, (t.hour() * 60 + t.minute()) / scale);
    } else if (day >= 0 && timeGrid(view_)) {
        r = geometry_.columns[day].band;
    } else if (day >= 0 && day < geometry_.dayBoxes.size()) {
        const QRect box = geometry_.dayBoxes[day];
        r = QRect(box.left(), box.top() + geometry_.options.boxHeaderHeight, box.width(),
                  geometry_.options.boxItemHeight);
    }
    if (r.isNull())
        return;
    openEditor({}, firstText, r);
    editor_->deselect();
    editor_->end(false);
    createStart_ = op.newStart;
    createEnd_ = op.newEnd;
}

void CalendarView::openEditor(const ItemKey& key, const QString& text, const QRect& r) {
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
    if (!editor_ || !editor_->isVisible())
        return;
    const QString text = editor_->text();
    const ItemKey key = editorKey_;
    editor_->hide();
    setFocus();
    if (key.isNull()) {
        // A new appointment typed in place: already allowed by the query.
        EditOperation op;
        op.kind = EditOperation::InPlaceCreate;
        op.newStart = createStart_;
        op.newEnd = createEnd_;
        op.newSubject = text;
        if (!text.trimmed().isEmpty())
            emit editRequested(op);
        return;
    }
    const int idx = indexOfKey(key);
    if (idx < 0 || laidOut_[idx].subject == text)
        return;
    EditOperation op;
    op.kind = EditOperation::EditSubject;
    op.key = key;
    op.newStart = laidOut_[idx].start;
    op.newEnd = laidOut_[idx].end;
    op.newSubject = text;
    emit editOperationQuery(op);
    if (!op.cancel)
        emit editRequested(op);
}

} // namespace cadrelle::calendar
