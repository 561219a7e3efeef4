#pragma once
// Painting of a CalendarView: draws the rectangles its geometry holds, only
// those that meet the clip, and raises the drawing notices on the way.

#include <QRect>

class QPainter;

namespace cadrelle::calendar {

class CalendarView;

class CalendarPainter {
  public:
    static void paint(CalendarView& view, QPainter& painter, const QRect& clip);
};

} // namespace cadrelle::calendar
