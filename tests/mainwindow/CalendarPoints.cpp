/*
 * Turns times, days and event ids into points of the active calendar view, and sends mouse events
 * to such points. Each cell or appointment point is checked with the calendar's own hit test
 * before it is returned, so a click there lands on what the test asked for. Points hold only for
 * the current scroll position and layout, so they should be fetched just before use.
 */
#include "CalendarPoints.h"

#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/views/CalendarView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QTest>

namespace cadrelle::testing {

QPoint cellPoint(calendar::CalendarControl& calendar, const QDateTime& at) {
    calendar::CalendarView& view = *calendar.activeView();
    // Scrolling moves the cells, so it and its pending events come before the geometry is read.
    view.scrollToTime(at.time());
    QCoreApplication::processEvents();
    const calendar::ViewGeometry& g = view.geometry();
    // Rows count from midnight: 15:00 with a 30-minute scale is 900 / 30 = row 30.
    const int row = (at.time().hour() * 60 + at.time().minute()) / g.options.timeScaleMinutes;
    for (int i = 0; i < g.columns.size(); ++i) {
        if (g.columns[i].date != at.date())
            continue;
        const QPoint p = g.cellRect(i, row).center();
        // A time inside a cell is refused: 10:10 on a 30-minute scale falls in row 20, which
        // starts at 10:00, so the result is a null point.
        if (calendar.hitTest(p).cellStart == at)
            return p;
    }
    return {};
}

QPoint emptyCellPoint(calendar::CalendarControl& calendar, const QDate& day) {
    const int step = calendar.activeView()->geometry().options.timeScaleMinutes * 60;
    // QTime wraps past midnight, so the 23:00 limit is what ends the search on a full day.
    for (QTime t = calendar.activeView()->workDayStart(); t.isValid() && t < QTime(23, 0);
         t = t.addSecs(step)) {
        const QPoint p = cellPoint(calendar, QDateTime(day, t));
        if (!p.isNull() && !calendar.hitTest(p).event)
            return p;
    }
    return {};
}

QPoint eventPoint(calendar::CalendarControl& calendar, int eventId, const QDateTime& start) {
    calendar::CalendarView& view = *calendar.activeView();
    for (const calendar::ItemRect& item : view.geometry().items) {
        const QPoint p = item.rect.center();
        const auto hit = calendar.hitTest(p);
        // Occurrences of a series share the event id; the start tells them apart. An item whose
        // centre is covered by another one is passed over.
        if (hit.event && hit.event->EventID == eventId &&
            (!start.isValid() || hit.event->StartDateTime == start))
            return p;
    }
    return {};
}

QPoint timeScalePoint(calendar::CalendarControl& calendar) {
    return calendar.activeView()->geometry().timeScale.center();
}

QPoint dayHeaderPoint(calendar::CalendarControl& calendar, const QDate& day) {
    for (const calendar::DayColumn& c : calendar.activeView()->geometry().columns)
        if (c.date == day)
            return c.header.center();
    return {};
}

QStringList wholeShownSubjects(calendar::CalendarView& view) {
    const calendar::ViewGeometry& g = view.geometry();
    QStringList shown;
    for (const calendar::ItemRect& r : g.items)
        if (g.rowsArea().contains(r.rect) && view.rect().contains(r.rect))
            shown << view.laidOutItems()[r.itemIndex].subject;
    return shown;
}

void doubleClickAt(calendar::CalendarControl& calendar, const QPoint& point) {
    QWidget* view = calendar.activeView();
    QCursor::setPos(view->mapToGlobal(point));
    // A user's double click begins with an ordinary click, so the view gets that first.
    QTest::mouseClick(view, Qt::LeftButton, {}, point);
    QTest::mouseDClick(view, Qt::LeftButton, {}, point);
}

void clickAt(calendar::CalendarControl& calendar, const QPoint& point) {
    QWidget* view = calendar.activeView();
    QCursor::setPos(view->mapToGlobal(point));
    QTest::mouseClick(view, Qt::LeftButton, {}, point);
}

void rightClickAt(calendar::CalendarControl& calendar, const QPoint& point) {
    QWidget* view = calendar.activeView();
    QCursor::setPos(view->mapToGlobal(point));
    QTest::mouseClick(view, Qt::RightButton, {}, point);
    // QTest's right click sends only press and release, so the context menu event is sent by hand.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, point, view->mapToGlobal(point));
    QApplication::sendEvent(view, &menu);
}

} // namespace cadrelle::testing
