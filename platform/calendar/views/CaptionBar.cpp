/*
 * Shows the dates a CalendarView displays and lets the user page through them or switch the view
 * type. Clicks change only the attached view. The caption and the checked button are then read
 * back from it in refresh(), which the view's shownDaysChanged and viewTypeChanged signals also
 * trigger. Changes made elsewhere, such as by the wheel, therefore reach the bar the same way.
 * Until attachToCalendar() supplies a view, paging does nothing and the caption stays empty.
 */
#include "CaptionBar.h"

#include "CalendarView.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QToolButton>

namespace cadrelle::calendar {

CaptionBar::CaptionBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("calendarCaptionBar"));
    layout_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
    layout_->setContentsMargins(4, 2, 4, 2);
    auto* prev = new QToolButton(this);
    prev->setObjectName(QStringLiteral("btnPrevious"));
    prev->setArrowType(Qt::LeftArrow);
    prev->setAutoRaise(true);
    auto* next = new QToolButton(this);
    next->setObjectName(QStringLiteral("btnNext"));
    next->setArrowType(Qt::RightArrow);
    next->setAutoRaise(true);
    caption_ = new QLabel(this);
    caption_->setObjectName(QStringLiteral("lblCaptionBar"));
    caption_->setTextFormat(Qt::PlainText);
    QFont f = caption_->font();
    f.setPointSizeF(f.pointSizeF() * 1.3);
    caption_->setFont(f);
    auto* dates = new QHBoxLayout;
    dates->addWidget(prev);
    dates->addWidget(next);
    dates->addWidget(caption_, 1);
    layout_->addLayout(dates, 1);

    // The four buttons share one parent widget so that setShowSwitchButtons() can hide them
    // together.
    switchRow_ = new QWidget(this);
    auto* row = new QHBoxLayout(switchRow_);
    row->setContentsMargins(0, 0, 0, 0);
    const char* names[4] = {"Jour", "Semaine de travail", "Semaine", "Mois"};
    // The index doubles as the ViewType value, here and in refresh(), so the names must keep the
    // order of that enum.
    for (int i = 0; i < 4; ++i) {
        buttons_[i] = new QToolButton(switchRow_);
        buttons_[i]->setObjectName(QStringLiteral("btnView%1").arg(i));
        buttons_[i]->setText(QString::fromUtf8(names[i]));
        buttons_[i]->setCheckable(true);
        buttons_[i]->setAutoRaise(true);
        row->addWidget(buttons_[i]);
        connect(buttons_[i], &QToolButton::clicked, this, [this, i] {
            if (view_)
                view_->setViewType(static_cast<ViewType>(i));
            // A click toggles a checkable button by itself, so clicking the current view's button
            // would uncheck it; this sets the marks from the view again.
            refresh();
        });
    }
    layout_->addWidget(switchRow_);
    connect(prev, &QToolButton::clicked, this, [this] { step(-1); });
    connect(next, &QToolButton::clicked, this, [this] { step(1); });
}

void CaptionBar::attachToCalendar(CalendarView* view) {
    // Drops every connection from the former view to this bar; otherwise it would keep triggering
    // refresh(), and attaching the same view twice would connect it twice.
    if (view_)
        disconnect(view_, nullptr, this, nullptr);
    view_ = view;
    if (view_) {
        connect(view_, &CalendarView::shownDaysChanged, this, &CaptionBar::refresh);
        connect(view_, &CalendarView::viewTypeChanged, this, &CaptionBar::refresh);
    }
    refresh();
}

void CaptionBar::setShowSwitchButtons(bool on) {
    switchButtons_ = on;
    switchRow_->setVisible(on);
}

void CaptionBar::setSingleColumn(bool on) {
    singleColumn_ = on;
    layout_->setDirection(on ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

// Reads only the first and last entries, so the days must be in ascending order. Parts common to
// both ends are written once: "3 - 9 mars 2025", "28 avril - 4 mai 2025", "29 décembre 2025 - 4
// janvier 2026".
QString CaptionBar::rangeText(const QList<QDate>& days) {
    if (days.isEmpty())
        return {};
    const QLocale fr(QLocale::French, QLocale::France);
    const QDate a = days.first();
    const QDate b = days.last();
    if (a == b)
        return fr.toString(a, QStringLiteral("dddd d MMMM yyyy"));
    // Years are compared before months, since the same month in two different years must still
    // show both years.
    if (a.year() != b.year())
        return fr.toString(a, QStringLiteral("d MMMM yyyy")) + QStringLiteral(" - ") +
               fr.toString(b, QStringLiteral("d MMMM yyyy"));
    if (a.month() != b.month())
        return fr.toString(a, QStringLiteral("d MMMM")) + QStringLiteral(" - ") +
               fr.toString(b, QStringLiteral("d MMMM yyyy"));
    return QString::number(a.day()) + QStringLiteral(" - ") +
           fr.toString(b, QStringLiteral("d MMMM yyyy"));
}

QString CaptionBar::captionText() const {
    return caption_->text();
}

void CaptionBar::refresh() {
    if (!view_)
        return;
    caption_->setText(rangeText(view_->shownDays()));
    for (int i = 0; i < 4; ++i)
        buttons_[i]->setChecked(static_cast<int>(view_->viewType()) == i);
}

void CaptionBar::step(int direction) {
    if (!view_)
        return;
    const ViewType v = view_->viewType();
    const QDate a = view_->anchorDate();
    // addMonths() clamps to the month's length: 31 January steps to 28 or 29 February, and the
    // next step keeps that day.
    if (v == ViewType::Month)
        view_->setAnchorDate(a.addMonths(direction));
    else
        view_->setAnchorDate(a.addDays(direction * (v == ViewType::Day ? 1 : 7)));
}

} // namespace cadrelle::calendar
