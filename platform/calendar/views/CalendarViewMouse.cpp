// The mouse in the calendar widget: selecting cells, choosing, dragging and
// resizing appointments (drawn where they would land, Escape giving them
// back), scrolling the time grid under a mouse held at its edge, the wheel,
// and the day box's "more" mark.
#include "CalendarView.h"

#include "platform/calendar/model/Recurrence.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>

namespace cadrelle::calendar {

namespace {

// Pixels at the top and bottom of the time grid where a held mouse scrolls it.
constexpr int EdgeZone = 14;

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

} // namespace

QDateTime CalendarView::pointTime(const QPoint& p, bool* allDay) const {
    ensureLayout();
    const HitInfo h = calendar::hitTest(geometry_, p);
    if (allDay)
        *allDay = h.allDay;
    return h.cellStart;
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
    if (hit.code == HitDayBoxMore && event->button() == Qt::LeftButton) {
        // The day that holds more than its box shows opens in the day view.
        setViewType(ViewType::Day);
        setAnchorDate(hit.date);
        return;
    }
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
            emit itemActionBegun(hit.key);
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
    s.allDay = hit.allDay || !isTimeGridView(view_);
    s.begin = s.allDay ? QDateTime(hit.date, QTime(0, 0)) : hit.cellStart;
    s.end = s.allDay ? QDateTime(hit.date.addDays(1), QTime(0, 0))
                     : wallClockAdd(hit.cellStart, geomOptions_.timeScaleMinutes);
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
    lastDragPos_ = pos;
    followDrag(pos);
    scrollAtEdge(pos);
}

// The selection, or the dragged appointment, follows the mouse.
void CalendarView::followDrag(const QPoint& pos) {
    bool allDay = false;
    const QDateTime t = pointTime(pos, &allDay);
    if (!t.isValid())
        return;
    if (drag_ == Drag::Select) {
        Selection s = selection_;
        const QDateTime a = pressTime_;
        const QDateTime b = s.allDay ? QDateTime(t.date(), QTime(0, 0)) : t;
        s.begin = std::min(a, b);
        s.end = s.allDay ? QDateTime(std::max(a, b).date().addDays(1), QTime(0, 0))
                         : wallClockAdd(std::max(a, b), geomOptions_.timeScaleMinutes);
        if (s.begin != selection_.begin || s.end != selection_.end)
            setSelection(s);
        return;
    }
    if (!pressTime_.isValid())
        return;
    const DragKind kind = drag_ == Drag::Move          ? DragKind::Move
                          : drag_ == Drag::ResizeStart ? DragKind::ResizeStart
                                                       : DragKind::ResizeEnd;
    const bool wholeDays = !isTimeGridView(view_) || allDay || pressAllDay_;
    const auto [start, end] = draggedTimes(kind, dragStart_, dragEnd_, pressTime_, t, wholeDays,
                                           geomOptions_.timeScaleMinutes);
    if (previewing_ && start == previewStart_ && end == previewEnd_)
        return;
    previewing_ = true;
    previewStart_ = start;
    previewEnd_ = end;
    relayout();
}

// A mouse held near the top or bottom of the time grid (or below it) scrolls
// it a row at a time.
void CalendarView::scrollAtEdge(const QPoint& pos) {
    edgeDirection_ = 0;
    if (isTimeGridView(view_) && enableScrollV) {
        const QRect grid = geometry_.gridArea;
        if (pos.y() >= grid.top() && pos.y() < grid.top() + EdgeZone)
            edgeDirection_ = -1;
        else if (pos.y() > grid.bottom() - EdgeZone)
            edgeDirection_ = 1;
    }
    if (edgeDirection_ == 0)
        edgeTimer_->stop();
    else if (!edgeTimer_->isActive())
        edgeTimer_->start();
}

void CalendarView::edgeScrollTick() {
    if (drag_ == Drag::None || edgeDirection_ == 0) {
        edgeTimer_->stop();
        return;
    }
    const int before = scrollRow();
    setScrollRow(before + edgeDirection_);
    if (scrollRow() != before)
        followDrag(lastDragPos_);
}

void CalendarView::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    emit mouseUp(buttonCode(event->button()), shiftState(event->modifiers()), pos.x(), pos.y());
    if (event->button() != Qt::LeftButton)
        return;
    edgeTimer_->stop();
    const Drag d = drag_;
    drag_ = Drag::None;
    if ((d == Drag::Move || d == Drag::ResizeStart || d == Drag::ResizeEnd) && dragStarted_) {
        finishDrag(d);
    } else if (d == Drag::Move && !dragStarted_ && editSubjectOnClick && !dragKey_.isNull()) {
        beginEditSubject(dragKey_);
    }
    clearPreview();
    dragKey_ = {};
}

// Offers where the dragged appointment was drawn last; nothing when it did
// not move.
void CalendarView::finishDrag(Drag kind) {
    if (!previewing_ || (previewStart_ == dragStart_ && previewEnd_ == dragEnd_))
        return;
    EditOperation op;
    op.kind = kind == Drag::Move          ? EditOperation::DragMove
              : kind == Drag::ResizeStart ? EditOperation::DragResizeBegin
                                          : EditOperation::DragResizeEnd;
    op.key = dragKey_;
    op.newStart = previewStart_;
    op.newEnd = previewEnd_;
    emit editOperationQuery(op);
    if (op.cancel)
        return;
    // From here the appointment is drawn where the owner leaves it: at its
    // new place once stored, else where the store holds it.
    clearPreview();
    emit editRequested(op);
    if (editSubjectAfterResize && op.kind != EditOperation::DragMove && indexOfKey(op.key) >= 0)
        beginEditSubject(op.key);
}

// Escape during a drag: the appointment goes back, nothing is offered.
void CalendarView::cancelDrag() {
    drag_ = Drag::None;
    dragKey_ = {};
    edgeTimer_->stop();
    clearPreview();
}

void CalendarView::clearPreview() {
    if (!previewing_)
        return;
    previewing_ = false;
    relayout();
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
    if (horizontal && isTimeGridView(view_)) {
        if (enableScrollH)
            setAnchorDate(anchor_.addDays(steps > 0 ? 1 : -1));
    } else if (isTimeGridView(view_)) {
        if (enableScrollV)
            setScrollRow(geometry_.options.scrollRow + steps);
    } else if (view_ == ViewType::Month ? enableScrollVMonth : enableScrollVWeek) {
        setAnchorDate(anchor_.addDays(steps > 0 ? 7 : -7));
    }
    event->accept();
}

} // namespace cadrelle::calendar
