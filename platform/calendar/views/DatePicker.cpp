#include "DatePicker.h"

#include "CalendarView.h"

#include <QTextCharFormat>

namespace cadrelle::calendar {

DatePicker::DatePicker(QWidget* parent) : QCalendarWidget(parent) {
    setObjectName(QStringLiteral("wndDatePicker"));
    setLocale(QLocale(QLocale::French, QLocale::France));
    setFirstDayOfWeek(Qt::Monday);
    setGridVisible(false);
    // Narrow enough for the strip beside the calendar: no week-number
    // column (the caption above the calendar gives the week), one-letter day
    // names and a slightly smaller font.
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    setFont(small);
    connect(this, &QCalendarWidget::clicked, this, &DatePicker::onClicked);
}

void DatePicker::attachToCalendar(CalendarView* view) {
    if (view_)
        disconnect(view_, nullptr, this, nullptr);
    view_ = view;
    if (view_)
        connect(view_, &CalendarView::shownDaysChanged, this, &DatePicker::redrawControl);
    redrawControl();
}

void DatePicker::redrawControl() {
    for (const QDate& d : marked_)
        setDateTextFormat(d, QTextCharFormat());
    marked_.clear();
    if (!view_)
        return;
    QTextCharFormat shown;
    shown.setBackground(QColor(205, 230, 247));
    shown.setFontWeight(QFont::Bold);
    marked_ = view_->shownDays();
    for (const QDate& d : marked_)
        setDateTextFormat(d, shown);
    if (!marked_.isEmpty()) {
        const QSignalBlocker block(this);
        setSelectedDate(view_->anchorDate());
    }
}

void DatePicker::onClicked(const QDate& date) {
    if (view_)
        view_->setAnchorDate(date);
}

} // namespace cadrelle::calendar
