#pragma once
// The caption bar above a calendar view: the dates shown, buttons to go to
// the previous and next period, and the view-switch buttons (day, work week,
// week, month). Three flags: the bar is shown; the switch buttons are shown;
// single-column layout, which puts the switch buttons on a row of their own
// under the dates instead of beside them.

#include <QPointer>
#include <QWidget>

class QBoxLayout;
class QLabel;
class QToolButton;

namespace cadrelle::calendar {

class CalendarView;

class CaptionBar : public QWidget {
    Q_OBJECT
  public:
    explicit CaptionBar(QWidget* parent = nullptr);
    void attachToCalendar(CalendarView* view);

    bool showSwitchButtons() const { return switchButtons_; }
    void setShowSwitchButtons(bool on);
    bool singleColumn() const { return singleColumn_; }
    void setSingleColumn(bool on);

    // The text of the dates shown ("14 - 18 décembre 2026").
    QString captionText() const;
    static QString rangeText(const QList<QDate>& days);

  private:
    void refresh();
    void step(int direction);
    QPointer<CalendarView> view_;
    QLabel* caption_ = nullptr;
    QToolButton* buttons_[4] = {};
    QWidget* switchRow_ = nullptr;
    QBoxLayout* layout_ = nullptr;
    bool switchButtons_ = true;
    bool singleColumn_ = false;
};

} // namespace cadrelle::calendar
