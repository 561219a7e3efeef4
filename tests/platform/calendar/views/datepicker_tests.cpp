// The date picker beside the calendar: months keep their natural height and
// more of them show when there is room, below and side by side; today is
// always marked; a click on a day moves the calendar there.
#include "platform/calendar/views/CalendarView.h"
#include "platform/calendar/views/DatePicker.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace cadrelle::calendar;

TEST(DatePicker, MonthsKeepTheirHeightAndStackBelowAndBeside) {
    CalendarView view;
    view.setAnchorDate(QDate(2026, 12, 17));
    DatePicker picker;
    picker.attachToCalendar(&view);
    const QSize month = picker.monthSize();
    picker.resize(month.width() + 6, month.height() + 20);
    EXPECT_EQ(picker.monthCount(), 1);
    EXPECT_EQ(picker.firstMonth(), QDate(2026, 12, 1));
    const QRect one = picker.dayRect(QDate(2026, 12, 17));

    picker.resize(month.width() + 6, month.height() * 3 + 40); // a tall strip
    EXPECT_EQ(picker.monthCount(), 3);
    EXPECT_EQ(picker.columnCount(), 1);
    EXPECT_EQ(picker.dayRect(QDate(2026, 12, 17)).size(), one.size()); // rows never stretch
    EXPECT_GT(picker.dayRect(QDate(2027, 1, 1)).top(), picker.dayRect(QDate(2026, 12, 31)).bottom());
    EXPECT_FALSE(picker.dayRect(QDate(2027, 2, 10)).isEmpty());
    EXPECT_TRUE(picker.dayRect(QDate(2027, 3, 10)).isEmpty());

    picker.resize(month.width() * 2 + 20, month.height() + 20); // a wide one
    EXPECT_EQ(picker.monthCount(), 2);
    EXPECT_EQ(picker.columnCount(), 2);
    EXPECT_GT(picker.dayRect(QDate(2027, 1, 4)).left(), picker.dayRect(QDate(2026, 12, 31)).right());
}

TEST(DatePicker, MarksTheShownDaysAndTodayAndDrivesTheView) {
    CalendarView view;
    view.resize(600, 400);
    view.setAnchorDate(QDate(2026, 12, 17));
    DatePicker picker;
    picker.setTodayForTesting(QDate(2026, 12, 15));
    picker.attachToCalendar(&view);
    picker.resize(picker.monthSize() + QSize(6, 20));
    EXPECT_TRUE(picker.isMarked(QDate(2026, 12, 14)));
    EXPECT_TRUE(picker.isMarked(QDate(2026, 12, 18)));
    EXPECT_FALSE(picker.isMarked(QDate(2026, 12, 19)));

    // Today is framed whether or not the calendar shows it.
    const QImage shown = picker.grab().toImage();
    const QRect today = picker.dayRect(QDate(2026, 12, 15));
    EXPECT_EQ(shown.pixelColor(today.left() + 1, today.center().y()), picker.todayColor());
    view.setAnchorDate(QDate(2026, 12, 28));
    const QImage hidden = picker.grab().toImage();
    EXPECT_FALSE(picker.isMarked(QDate(2026, 12, 15)));
    EXPECT_EQ(hidden.pixelColor(today.left() + 1, today.center().y()), picker.todayColor());

    QTest::mouseClick(&picker, Qt::LeftButton, {}, picker.dayRect(QDate(2026, 12, 9)).center());
    EXPECT_EQ(view.shownDays().first(), QDate(2026, 12, 7));
    EXPECT_TRUE(picker.isMarked(QDate(2026, 12, 11)));
    EXPECT_FALSE(picker.isMarked(QDate(2026, 12, 28)));
}
