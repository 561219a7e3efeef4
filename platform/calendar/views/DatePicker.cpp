/*
 * Draws a block of month calendars, marks the days an attached view shows and moves that view when
 * a day is clicked. What is drawn follows from the first month, the marked days and the widget's
 * size and font; the layout is worked out on demand and not stored. Painting and clicking both
 * find a day through dayRect, so they agree on where it is. A click emits clicked, whose own slot
 * moves the view; the view's signals lead back to redrawControl, which reads the days again.
 */
#include "DatePicker.h"

#include "CalendarView.h"

#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>

namespace cadrelle::calendar {

namespace {

// A month of 31 days that starts in the sixth column takes 5 + 31 = 36 slots, one more than five
// rows hold, so each month keeps room for six.
constexpr int WeekRows = 6;

const QLocale& french() {
    static const QLocale l(QLocale::French, QLocale::France);
    return l;
}

QDate monthOf(const QDate& date) {
    return QDate(date.year(), date.month(), 1);
}

const QColor TitleBackground(43, 123, 185);
const QColor ShownDay(205, 230, 247);
const QColor AnchorDay(43, 123, 185);
const QColor Weekend(200, 0, 0);

} // namespace

DatePicker::DatePicker(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("wndDatePicker"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Narrow enough for the strip beside the calendar.
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    setFont(small);
    firstMonth_ = monthOf(QDate::currentDate());
    // Connected here, before outside code can connect, so the view has been told to move by the
    // time other directly connected receivers get the signal.
    connect(this, &DatePicker::clicked, this, &DatePicker::onClicked);
}

void DatePicker::attachToCalendar(CalendarView* view) {
    // Without this a view attached earlier would go on redrawing the picker, and attaching the
    // same view again would connect it twice.
    if (view_)
        disconnect(view_, nullptr, this, nullptr);
    view_ = view;
    if (view_) {
        connect(view_, &CalendarView::shownDaysChanged, this, &DatePicker::redrawControl);
        connect(view_, &CalendarView::viewRangeChanged, this, &DatePicker::redrawControl);
    }
    redrawControl();
}

void DatePicker::redrawControl() {
    marked_ = view_ ? view_->shownDays() : QList<QDate>();
    if (view_) {
        // Keep the months while the view's days are among them.
        const QDate first = monthOf(view_->anchorDate());
        // With January first and three months shown, last is March: an anchor in February keeps
        // the months, one in April makes April the first.
        const QDate last = firstMonth_.addMonths(monthCount() - 1);
        if (first < firstMonth_ || first > last)
            firstMonth_ = first;
    }
    update();
}

void DatePicker::setFirstMonth(const QDate& date) {
    if (!date.isValid())
        return;
    firstMonth_ = monthOf(date);
    update();
}

void DatePicker::setTodayForTesting(const QDate& date) {
    today_ = date;
    update();
}

QDate DatePicker::today() const {
    return today_.isValid() ? today_ : QDate::currentDate();
}

int DatePicker::firstDayOfWeek() const {
    const int vb = view_ ? view_->viewRange().firstDayOfWeek : 2; // 1 Sunday .. 7 Saturday
    // Sunday 1 becomes 7, Monday 2 becomes 1 and Saturday 7 becomes 6; a value below 1 is taken as
    // Monday.
    return vb == 1 ? 7 : std::clamp(vb, 2, 7) - 1;
}

DatePicker::Metrics DatePicker::metrics() const {
    const QFontMetrics fm(font());
    Metrics m;
    m.cell = std::max(20, fm.horizontalAdvance(QStringLiteral("00")) + 8);
    m.row = fm.height() + 3;
    m.title = fm.height() + 8;
    return m;
}

QSize DatePicker::monthSize() const {
    const Metrics m = metrics();
    return QSize(7 * m.cell + 2 * m.margin, m.title + (WeekRows + 1) * m.row + 2 * m.margin);
}

QSize DatePicker::sizeHint() const {
    return monthSize();
}

int DatePicker::columnCount() const {
    return std::max(1, width() / std::max(1, monthSize().width()));
}

int DatePicker::rowCount() const {
    return std::max(1, height() / std::max(1, monthSize().height()));
}

int DatePicker::monthCount() const {
    return columnCount() * rowCount();
}

// Months go left to right, then downwards; the block is centred across.
QRect DatePicker::monthRect(int index) const {
    const QSize m = monthSize();
    const int columns = columnCount();
    const int left = std::max(0, (width() - columns * m.width()) / 2);
    return QRect(QPoint(left + (index % columns) * m.width(), (index / columns) * m.height()), m);
}

QRect DatePicker::previousArrow() const {
    const QRect r = monthRect(0);
    const Metrics m = metrics();
    return QRect(r.left() + m.margin, r.top() + m.margin, m.title, m.title);
}

QRect DatePicker::nextArrow() const {
    const QRect r = monthRect(columnCount() - 1);
    const Metrics m = metrics();
    return QRect(r.right() - m.margin - m.title + 1, r.top() + m.margin, m.title, m.title);
}

QRect DatePicker::dayRect(const QDate& date) const {
    if (!date.isValid())
        return {};
    const QDate month = monthOf(date);
    // Months are counted across years: from December 2026 to February 2027 is 12 + 2 - 12 = 2.
    const int index = static_cast<int>((month.year() - firstMonth_.year()) * 12 + month.month() -
                                       firstMonth_.month());
    if (index < 0 || index >= monthCount())
        return {};
    const Metrics m = metrics();
    const QRect r = monthRect(index);
    // Blank cells before the 1st. For a month starting on Thursday (4) this is 3 with weeks from
    // Monday and 4 with weeks from Sunday; the 15th is then slot 17 or 18, in the third week row.
    const int lead = (month.dayOfWeek() - firstDayOfWeek() + 7) % 7;
    const int slot = lead + date.day() - 1;
    return QRect(r.left() + m.margin + (slot % 7) * m.cell,
                 r.top() + m.margin + m.title + (1 + slot / 7) * m.row, m.cell, m.row);
}

void DatePicker::paintMonth(QPainter& p, const QDate& month, const QRect& r) {
    const Metrics m = metrics();
    const QRect title(r.left() + m.margin, r.top() + m.margin, r.width() - 2 * m.margin, m.title);
    p.fillRect(title, TitleBackground);
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(Qt::white);
    p.drawText(title, Qt::AlignCenter,
               french().standaloneMonthName(month.month()) + u' ' + QString::number(month.year()));
    p.setFont(font());

    // Weekday letters.
    const int first = firstDayOfWeek();
    for (int i = 0; i < 7; ++i) {
        // The sum is reckoned from 0 and put back to 1..7, so weeks from Sunday give 7, 1, 2 and
        // so on up to 6.
        const int day = (first - 1 + i) % 7 + 1;
        const QRect cell(title.left() + i * m.cell, title.bottom() + 1, m.cell, m.row);
        p.setPen(day >= 6 ? Weekend : palette().color(QPalette::WindowText));
        p.drawText(cell, Qt::AlignCenter, french().dayName(day, QLocale::NarrowFormat).toUpper());
    }
    p.setPen(QColor(210, 210, 210));
    p.drawLine(title.left(), title.bottom() + m.row, title.right(), title.bottom() + m.row);

    const QDate anchor = view_ ? view_->anchorDate() : QDate();
    for (QDate d = month; d.month() == month.month(); d = d.addDays(1)) {
        const QRect cell = dayRect(d);
        QFont f = font();
        if (marked_.contains(d)) {
            p.fillRect(cell, d == anchor ? AnchorDay : ShownDay);
            f.setBold(true);
        }
        p.setFont(f);
        // White is readable only on the dark anchor fill, so the test is the same as the one for
        // that fill.
        p.setPen(d == anchor && marked_.contains(d) ? QColor(Qt::white)
                 : d.dayOfWeek() >= 6              ? Weekend
                                                   : palette().color(QPalette::WindowText));
        p.drawText(cell, Qt::AlignCenter, QString::number(d.day()));
    }
    p.setFont(font());
}

void DatePicker::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // WA_OpaquePaintEvent tells Qt not to clear the background, so the whole widget must be filled
    // here.
    p.fillRect(rect(), palette().color(QPalette::Base));
    for (int i = 0; i < monthCount(); ++i)
        paintMonth(p, firstMonth_.addMonths(i), monthRect(i));
    // The arrows of the first row's titles.
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    for (const auto& [r, dir] : {std::pair{previousArrow(), -1}, std::pair{nextArrow(), 1}}) {
        const QPointF c = QRectF(r).center();
        // dir turns the triangle round: in a box 25 high s is 5, so the tip lies 5 pixels ahead of
        // the centre and the base 5 behind it, reaching 7 up and 7 down.
        const double s = r.height() / 5.0;
        QPainterPath arrow;
        arrow.moveTo(c + QPointF(-dir * s, -s * 1.4));
        arrow.lineTo(c + QPointF(dir * s, 0));
        arrow.lineTo(c + QPointF(-dir * s, s * 1.4));
        arrow.closeSubpath();
        p.drawPath(arrow);
    }
    p.setRenderHint(QPainter::Antialiasing, false);
    // Today, framed last so that no other mark hides it.
    const QRect t = dayRect(today());
    if (!t.isEmpty()) {
        const QColor c = todayColor();
        // Four filled strips two pixels thick, all within the cell, so the frame does not spill
        // onto neighbouring days.
        p.fillRect(QRect(t.left(), t.top(), t.width(), 2), c);
        p.fillRect(QRect(t.left(), t.bottom() - 1, t.width(), 2), c);
        p.fillRect(QRect(t.left(), t.top(), 2, t.height()), c);
        p.fillRect(QRect(t.right() - 1, t.top(), 2, t.height()), c);
    }
}

void DatePicker::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (event->button() != Qt::LeftButton)
        return;
    if (previousArrow().contains(pos)) {
        setFirstMonth(firstMonth_.addMonths(-1));
        return;
    }
    if (nextArrow().contains(pos)) {
        setFirstMonth(firstMonth_.addMonths(1));
        return;
    }
    for (int i = 0; i < monthCount(); ++i) {
        const QDate month = firstMonth_.addMonths(i);
        if (!monthRect(i).contains(pos))
            continue;
        for (QDate d = month; d.month() == month.month(); d = d.addDays(1))
            if (dayRect(d).contains(pos)) {
                emit clicked(d);
                // The slots of clicked may already have moved the months, so the search must not
                // go on with the old ones.
                return;
            }
    }
}

void DatePicker::wheelEvent(QWheelEvent* event) {
    // A wheel notch is 120 units. Turning away from the user is positive and goes back in time, so
    // 240 shows two months earlier; the attached view stays where it is.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0)
        setFirstMonth(firstMonth_.addMonths(-steps));
    event->accept();
}

void DatePicker::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QWidget::changeEvent(event);
}

void DatePicker::onClicked(const QDate& date) {
    if (view_)
        view_->setAnchorDate(date);
}

} // namespace cadrelle::calendar
