#pragma once
// Where things are in the calendar of a shown main window, and the user's
// clicks there: a time cell of a date-time, an appointment, the time scale,
// a day header, the appointments drawn whole; double and right clicks with
// the mouse pointer on the spot.

#include "platform/calendar/views/CalendarControl.h"

#include <QDateTime>
#include <QPoint>
#include <QStringList>

namespace cadrelle::testing {

// The middle of the time cell that starts at `at` in the active day view,
// scrolled into sight; a null point when that day is not shown.
QPoint cellPoint(calendar::CalendarControl& calendar, const QDateTime& at);
// The middle of the first time cell of that day, from the first working
// hour on, with no appointment on it; a null point when there is none.
QPoint emptyCellPoint(calendar::CalendarControl& calendar, const QDate& day);
// The middle of the shown appointment with that event id (and, when given,
// that start: an occurrence); a null point when it is not shown.
QPoint eventPoint(calendar::CalendarControl& calendar, int eventId, const QDateTime& start = {});
QPoint timeScalePoint(calendar::CalendarControl& calendar);
QPoint dayHeaderPoint(calendar::CalendarControl& calendar, const QDate& day);

// The subjects of the appointments a view draws whole: inside its rows of
// time cells and inside the view itself.
QStringList wholeShownSubjects(calendar::CalendarView& view);

// A left double click at a point of the active view, the pointer there.
void doubleClickAt(calendar::CalendarControl& calendar, const QPoint& point);
// A left click (selecting the cell or appointment) at a point.
void clickAt(calendar::CalendarControl& calendar, const QPoint& point);
// A right click (context menu) at a point, the pointer there.
void rightClickAt(calendar::CalendarControl& calendar, const QPoint& point);

} // namespace cadrelle::testing
