// What the user sees while working in the calendar: an appointment follows
// the mouse while it is dragged or resized, Escape gives it back, the time
// area scrolls under a mouse held at its edge, a resize keeps one interval,
// the day views scroll with a visible bar and open on the first working
// hour, a selected appointment stands out, and a month day that holds more
// than fits says so and opens on a click.
#include "platform/calendar/views/CalendarView.h"
#include "platform/text/VbColor.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace cadrelle::calendar;

namespace {

QDateTime at(int day, int hour, int minute = 0) {
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute));
}

DisplayItem item(int id, const QDateTime& start, int minutes, const QString& subject) {
    DisplayItem it;
    it.key = ItemKey::of(id);
    it.start = start;
    it.end = start.addSecs(minutes * 60);
    it.subject = subject;
    it.labelColor = cadrelle::text::vbRgb(255, 255, 255);
    return it;
}

// A work week of 14 to 18 December 2026 with Dupont on Tuesday 9:00-10:00,
// the grid scrolled to 08:00, every edit recorded.
struct Week {
    CalendarView view;
    QList<EditOperation> queried, requested;
    Week() {
        view.resize(700, 420);
        view.setNowForTesting(QDateTime(QDate(2026, 12, 13), QTime(7, 0)));
        view.setAnchorDate(QDate(2026, 12, 17));
        view.setItems({item(1, at(15, 9), 60, "Dupont")});
        view.scrollToTime(QTime(8, 0));
        QObject::connect(&view, &CalendarView::editOperationQuery,
                         [this](EditOperation& op) { queried.append(op); });
        QObject::connect(&view, &CalendarView::editRequested,
                         [this](const EditOperation& op) { requested.append(op); });
    }
    QRect rectOf(int id) const {
        const auto& laid = view.laidOutItems();
        for (const ItemRect& r : view.geometry().items)
            if (laid[r.itemIndex].key == ItemKey::of(id))
                return r.rect;
        return {};
    }
    QPoint cell(int dayIndex, const QTime& t) const {
        const auto& g = view.geometry();
        return g.cellRect(dayIndex, (t.hour() * 60 + t.minute()) / g.options.timeScaleMinutes)
            .center();
    }
    int rowTop(const QTime& t) const {
        const auto& g = view.geometry();
        return g.cellRect(0, (t.hour() * 60 + t.minute()) / g.options.timeScaleMinutes).top();
    }
};

} // namespace

TEST(CalendarInteraction, ADraggedAppointmentFollowsTheMouseAndEscapeGivesItBack) {
    Week w;
    const QRect before = w.rectOf(1);
    const QPoint grab = w.cell(1, QTime(9, 30)) - QPoint(20, 0);
    ASSERT_TRUE(before.contains(grab));
    QTest::mousePress(&w.view, Qt::LeftButton, {}, grab);
    QTest::mouseMove(&w.view, grab + QPoint(0, 10));
    // Pressed at 9:30, moved to 11:00 a day on: the appointment is drawn
    // from 10:30 on Wednesday, snapped to the rows, before anything is stored.
    const QPoint target = w.cell(2, QTime(11, 0)) - QPoint(20, 0);
    QTest::mouseMove(&w.view, target);
    const QRect moving = w.rectOf(1);
    EXPECT_EQ(moving.top(), w.rowTop(QTime(10, 30)));
    EXPECT_GT(moving.left(), before.right());
    EXPECT_TRUE(w.requested.isEmpty());

    QTest::keyClick(&w.view, Qt::Key_Escape);
    EXPECT_EQ(w.rectOf(1), before);
    QTest::mouseMove(&w.view, target + QPoint(0, 40));
    QTest::mouseRelease(&w.view, Qt::LeftButton, {}, target + QPoint(0, 40));
    EXPECT_TRUE(w.queried.isEmpty());
    EXPECT_TRUE(w.requested.isEmpty());
    EXPECT_EQ(w.rectOf(1), before);
    EXPECT_EQ(w.view.laidOutItems().value(0).start, at(15, 9));
}

TEST(CalendarInteraction, AMouseHeldAtTheBottomEdgeScrollsTheTimeArea) {
    Week w;
    const int firstRow = w.view.scrollRow();
    const QPoint grab = w.cell(1, QTime(9, 30)) - QPoint(20, 0);
    QTest::mousePress(&w.view, Qt::LeftButton, {}, grab);
    QTest::mouseMove(&w.view, grab + QPoint(0, 10));
    const auto& g = w.view.geometry();
    const QPoint edge(grab.x(), g.gridArea.bottom() - 2);
    QTest::mouseMove(&w.view, edge);
    QTest::qWait(800);
    EXPECT_GT(w.view.scrollRow(), firstRow + 2);
    QTest::mouseRelease(&w.view, Qt::LeftButton, {}, edge);
    ASSERT_EQ(w.requested.size(), 1);
    // Landed below what was visible before the scroll.
    const int lastVisibleMinutes =
        (firstRow + g.gridArea.height() / g.options.rowHeight) * g.options.timeScaleMinutes;
    EXPECT_GT(w.requested[0].newStart.time().msecsSinceStartOfDay() / 60000,
              lastVisibleMinutes - 60);
    EXPECT_EQ(w.requested[0].newStart.secsTo(w.requested[0].newEnd), 3600);
}

TEST(CalendarInteraction, AResizeKeepsAtLeastOneIntervalAndShowsWhileDragged) {
    for (const bool endEdge : {true, false}) {
        Week w;
        const QRect r = w.rectOf(1);
        const QPoint edge = endEdge ? QPoint(r.center().x(), r.bottom() - 1)
                                    : QPoint(r.center().x(), r.top() + 1);
        ASSERT_EQ(w.view.hitTest(edge).code, endEdge ? HitEventEndEdge : HitEventStartEdge);
        QTest::mousePress(&w.view, Qt::LeftButton, {}, edge);
        // Past the other end: 7:30 for the end edge, 11:00 for the start edge.
        const QPoint past = w.cell(1, endEdge ? QTime(7, 30) : QTime(11, 0));
        QTest::mouseMove(&w.view, edge + QPoint(0, endEdge ? -8 : 8));
        QTest::mouseMove(&w.view, past);
        EXPECT_GE(w.rectOf(1).height(), w.view.geometry().options.rowHeight - 1);
        QTest::mouseRelease(&w.view, Qt::LeftButton, {}, past);
        ASSERT_EQ(w.requested.size(), 1);
        const EditOperation& op = w.requested[0];
        if (endEdge) {
            EXPECT_EQ(op.newStart, at(15, 9));
            EXPECT_EQ(op.newEnd, at(15, 9, 30));
        } else {
            EXPECT_EQ(op.newStart, at(15, 9, 30));
            EXPECT_EQ(op.newEnd, at(15, 10));
        }
    }
}

TEST(CalendarInteraction, TheDayViewsScrollWithAVisibleBarFromTheFirstWorkingHour) {
    for (const int height : {420, 1000}) {
        CalendarView view;
        view.resize(700, height);
        view.setAnchorDate(QDate(2026, 12, 17));
        view.setWorkDayHours(QTime(8, 0), QTime(19, 0));
        const auto& g = view.geometry();
        // The first working hour stands at the top, a tall window too.
        EXPECT_EQ(view.hitTest(g.gridArea.topLeft() + QPoint(60, 1)).cellStart.time(), QTime(8, 0))
            << height;
        auto* bar = view.findChild<QScrollBar*>("calendarVerticalScrollBar");
        ASSERT_TRUE(bar);
        EXPECT_TRUE(bar->isVisibleTo(&view));
        EXPECT_EQ(bar->value(), view.scrollRow());
        EXPECT_LE(bar->geometry().top(), g.gridArea.top());
        bar->setValue(0); // an appointment at 01:00 is reachable without the wheel
        EXPECT_EQ(view.scrollRow(), 0);
        EXPECT_EQ(view.hitTest(view.geometry().gridArea.topLeft() + QPoint(60, 1)).cellStart.time(),
                  QTime(0, 0));
        view.setViewType(ViewType::Month);
        view.geometry(); // laid out, as before any paint
        EXPECT_FALSE(bar->isVisibleTo(&view));
    }
}

TEST(CalendarInteraction, ASelectedAppointmentIsHighlightedAndEndsTheSlotSelection) {
    Week w;
    const QRect r = w.rectOf(1);
    const QPoint inside(r.right() - 4, r.bottom() - 4); // away from the text
    const QColor plain = w.view.grab().toImage().pixelColor(inside);
    QTest::mouseClick(&w.view, Qt::LeftButton, {}, w.cell(3, QTime(11, 0)));
    EXPECT_TRUE(w.view.selection().isValid());
    QTest::mouseClick(&w.view, Qt::LeftButton, {}, r.center());
    EXPECT_EQ(w.view.selectedItem(), ItemKey::of(1));
    EXPECT_FALSE(w.view.selection().isValid());
    const QColor selected = w.view.grab().toImage().pixelColor(inside);
    EXPECT_NE(selected, plain);
    EXPECT_GT(std::abs(selected.lightness() - plain.lightness()), 30);
}

TEST(CalendarInteraction, AFullMonthDaySaysSoAndOpensOnAClick) {
    CalendarView view;
    view.resize(700, 500);
    view.setAnchorDate(QDate(2026, 12, 17));
    view.setViewType(ViewType::Month);
    QList<DisplayItem> items;
    for (int i = 0; i < 12; ++i)
        items.append(item(i + 1, at(16, 8).addSecs(i * 1200), 20, QString("Patient %1").arg(i)));
    items.append(item(50, at(17, 9), 20, "Seul"));
    view.setItems(items);
    const auto& g = view.geometry();
    const int day16 = static_cast<int>(g.days.indexOf(QDate(2026, 12, 16)));
    const int day17 = static_cast<int>(g.days.indexOf(QDate(2026, 12, 17)));
    ASSERT_GE(day16, 0);
    EXPECT_GT(g.hiddenItems.value(day16).size(), 0);
    EXPECT_TRUE(g.hiddenItems.value(day17).isEmpty());
    const QRect more = g.moreMarks.value(day16);
    ASSERT_FALSE(more.isEmpty());
    EXPECT_TRUE(g.dayBoxes[day16].contains(more));
    EXPECT_TRUE(g.moreMarks.value(day17).isEmpty());
    EXPECT_EQ(view.hitTest(more.center()).code, HitDayBoxMore);
    QTest::mouseClick(&view, Qt::LeftButton, {}, more.center());
    EXPECT_EQ(view.viewType(), ViewType::Day);
    EXPECT_EQ(view.shownDays(), QList<QDate>{QDate(2026, 12, 16)});
}
