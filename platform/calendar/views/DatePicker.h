#pragma once
// The date picker attached to a calendar view: it marks the days the view
// shows, follows the view when its days change, and moves the view to the
// day the user clicks (keeping the view type).
//
// Months are drawn at their natural size (monthSize(): a title, the weekday
// letters and six week rows) and never stretched: a taller picker shows
// further months below, a wider one further months side by side, the block
// of months centred across the width. The first month shown is the one of
// the view's first day, and stays while the view's days are among the
// months shown; the arrows of the first title move all months by one. Today
// is always framed, also on a day the calendar shows. Weeks begin on the
// attached view's first day of the week (Monday without a view).

#include <QColor>
#include <QDate>
#include <QPointer>
#include <QWidget>

namespace cadrelle::calendar {

class CalendarView;

class DatePicker : public QWidget {
    Q_OBJECT
  public:
    explicit DatePicker(QWidget* parent = nullptr);

    // Attaches to a view (none detaches). The picker shows the month of the
    // view's first shown day and marks every shown day.
    void attachToCalendar(CalendarView* view);
    CalendarView* calendar() const { return view_; }

    // Marks the view's shown days again (after the view changed outside the
    // picker's notice, or to repaint).
    void redrawControl();

    // The size of one month; the layout of the months for the present size.
    QSize monthSize() const;
    int columnCount() const;
    int monthCount() const;
    // First day of the first month shown; setting it moves the months.
    QDate firstMonth() const { return firstMonth_; }
    void setFirstMonth(const QDate& date);
    // Where a day is drawn (empty when no month shown holds it).
    QRect dayRect(const QDate& date) const;
    // Whether a day is marked as shown by the calendar.
    bool isMarked(const QDate& date) const { return marked_.contains(date); }
    QColor todayColor() const { return QColor(200, 30, 30); }
    // The day the picker frames as today; tests fix it.
    void setTodayForTesting(const QDate& date);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return monthSize(); }

  signals:
    // A day was clicked (the view has been moved there).
    void clicked(const QDate& date);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    struct Metrics {
        int cell = 20; // width of a day
        int row = 16;  // height of a week row
        int title = 22;
        int margin = 4;
    };
    Metrics metrics() const;
    int rowCount() const;
    QRect monthRect(int index) const;
    QRect previousArrow() const;
    QRect nextArrow() const;
    int firstDayOfWeek() const; // Qt numbering, 1 Monday .. 7 Sunday
    QDate today() const;
    void onClicked(const QDate& date);
    void paintMonth(QPainter& p, const QDate& month, const QRect& r);

    QPointer<CalendarView> view_;
    QList<QDate> marked_;
    QDate firstMonth_;
    QDate today_;
};

} // namespace cadrelle::calendar
