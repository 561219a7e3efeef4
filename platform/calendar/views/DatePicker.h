#pragma once
// The date picker attached to a calendar view: it marks the days the view
// shows, follows the view when its days change, and moves the view to the
// day the user clicks (keeping the view type).

#include <QCalendarWidget>
#include <QPointer>

namespace cadrelle::calendar {

class CalendarView;

class DatePicker : public QCalendarWidget {
    Q_OBJECT
  public:
    explicit DatePicker(QWidget* parent = nullptr);

    // Attaches to a view (none detaches). The picker shows the view's first
    // shown day and marks every shown day.
    void attachToCalendar(CalendarView* view);
    CalendarView* calendar() const { return view_; }

    // Marks the view's shown days again (after the view changed outside the
    // picker's notice, or to repaint).
    void redrawControl();

  private:
    void onClicked(const QDate& date);
    QPointer<CalendarView> view_;
    QList<QDate> marked_;
};

} // namespace cadrelle::calendar
