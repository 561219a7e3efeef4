/*
 * Checks the calendar's layout arithmetic on fixed dates, without opening a window or a database.
 * The tests follow the path of a view: shownDays turns a view type, an anchor date and a ViewRange
 * into the dates shown, layoutDay and layoutBand place appointments on those dates as minutes,
 * columns and rows, and computeGeometry turns dates and appointments into pixel rectangles, which
 * hitTest reads back. Minutes are wall-clock minutes since midnight, 0 to 1440, and an
 * appointment's end is exclusive. The tests share only the helper at() and can run in any order.
 */
#include "platform/calendar/views/ViewGeometry.h"
#include "platform/calendar/views/ViewLayout.h"

#include <gtest/gtest.h>

using namespace cadrelle::calendar;

namespace {
// The result is in the machine's local time zone, so the March cases below meet a change of clocks
// only where that zone has one.
QDateTime at(int y, int m, int d, int h, int min = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min));
}
} // namespace

// The anchor is a Thursday, in the middle of the week, so a range that began at the anchor by
// mistake would show, except in the rows where the anchor is meant to come first.
TEST(ShownDays, EachViewAroundAnAnchor) {
    const QDate thursday(2026, 12, 17);
    struct Case {
        ViewType view;
        // Sunday counts as 1: with 2 the week of the anchor starts on Monday 14 December, with 1
        // on Sunday the 13th, with 5 on the anchor itself.
        int firstDay;
        // One bit for a weekday: 2 is Monday, 4 Tuesday, 64 Saturday. Week and Month keep their
        // seven-day rows whatever this mask leaves out, and a work week with an empty mask falls
        // back to the anchor date alone.
        int mask;
        QDate first;
        int count;
    };
    // For the month row, 1 December 2026 is a Tuesday, so with Monday first the grid starts on 30
    // November and runs for 6 * 7 = 42 days.
    const Case cases[] = {
        {ViewType::Day, 2, kMondayToFriday, thursday, 1},
        {ViewType::WorkWeek, 2, kMondayToFriday, QDate(2026, 12, 14), 5},
        {ViewType::WorkWeek, 1, kMondayToFriday, QDate(2026, 12, 14), 5},
        {ViewType::WorkWeek, 2, 2 | 4 | 64, QDate(2026, 12, 14), 3}, // Mon, Tue, Sat
        {ViewType::WorkWeek, 2, 0, thursday, 1},
        {ViewType::Week, 2, kMondayToFriday, QDate(2026, 12, 14), 7},
        {ViewType::Week, 1, kMondayToFriday, QDate(2026, 12, 13), 7},
        {ViewType::Week, 5, kMondayToFriday, QDate(2026, 12, 17), 7}, // Thursday first
        {ViewType::Month, 2, kMondayToFriday, QDate(2026, 11, 30), 42},
    };
    for (const Case& c : cases) {
        ViewRange r;
        r.firstDayOfWeek = c.firstDay;
        r.workWeekMask = c.mask;
        const auto days = shownDays(c.view, thursday, r);
        // An ASSERT, because first() on the next line needs a list that is not empty.
        ASSERT_EQ(days.size(), c.count) << int(c.view) << " " << c.firstDay;
        EXPECT_EQ(days.first(), c.first) << int(c.view) << " " << c.firstDay;
    }
    ViewRange r;
    r.workWeekMask = 2 | 4 | 64;
    // The shown days can have gaps, here the 14th, 15th and 19th, so a column number is not an
    // offset in days from the first date.
    EXPECT_EQ(shownDays(ViewType::WorkWeek, thursday, r).last(), QDate(2026, 12, 19));
}

TEST(ShownDays, MonthOfSixRowsAndShorterMonthViews) {
    // March 2026 begins on a Sunday: with Monday first it needs six rows.
    ViewRange r;
    // The Monday on or before 1 March is 23 February, and 41 days later is 5 April. Five rows
    // would stop at 29 March and lose the 30th and 31st.
    const auto days = shownDays(ViewType::Month, QDate(2026, 3, 10), r);
    ASSERT_EQ(days.size(), 42);
    EXPECT_EQ(days.first(), QDate(2026, 2, 23));
    EXPECT_EQ(days.last(), QDate(2026, 4, 5));
    EXPECT_TRUE(days.contains(QDate(2026, 3, 31)));
    r.monthWeeks = 2;
    EXPECT_EQ(shownDays(ViewType::Month, QDate(2026, 3, 10), r).size(), 14);
    // More weeks than six are cut back to six, so the result stays at 42 days and not 63.
    r.monthWeeks = 9;
    EXPECT_EQ(shownDays(ViewType::Month, QDate(2026, 3, 10), r).size(), 42);
}

// Items 1, 2 and 3 are all running between 9:45 and 10:00, so they need three columns. Items 4 and
// 5 overlap nothing and keep the full width.
TEST(LayoutDay, OverlappingAppointmentsShareTheWidth) {
    const QDate day(2026, 12, 17);
    const QList<TimedItem> items = {
        {1, at(2026, 12, 17, 9), at(2026, 12, 17, 10)},
        {2, at(2026, 12, 17, 9, 30), at(2026, 12, 17, 11)},
        {3, at(2026, 12, 17, 9, 45), at(2026, 12, 17, 10, 15)},
        {4, at(2026, 12, 17, 11), at(2026, 12, 17, 12)}, // touches 2 only at its end
        {5, at(2026, 12, 17, 14), at(2026, 12, 17, 14)}, // no duration
    };
    const auto placed = layoutDay(day, items);
    ASSERT_EQ(placed.size(), 5);
    // The slots come back in order of start, and each of the three takes the next free column, so
    // index and column agree here.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(placed[i].columns, 3);
        EXPECT_EQ(placed[i].column, i);
    }
    EXPECT_EQ(placed[3].key, 4);
    // Item 2 ends at 11:00 and item 4 starts at 11:00. With an exclusive end they do not overlap,
    // so a new group begins with a single column.
    EXPECT_EQ(placed[3].columns, 1);
    EXPECT_EQ(placed[3].top, 660);
    EXPECT_EQ(placed[4].top, 840);
    // An appointment without duration keeps its slot with top equal to bottom, 14 * 60 = 840. Code
    // that draws it has to give it a height of its own.
    EXPECT_EQ(placed[4].bottom, 840);
}

TEST(LayoutDay, ColumnsAreReusedInsideAGroup) {
    const QDate day(2026, 12, 17);
    // 1 overlaps 2 and 3; 2 ends before 3 starts, so 3 takes column 1 again.
    const auto placed = layoutDay(day, {{1, at(2026, 12, 17, 8), at(2026, 12, 17, 12)},
                                        {2, at(2026, 12, 17, 8), at(2026, 12, 17, 9)},
                                        {3, at(2026, 12, 17, 10), at(2026, 12, 17, 11)}});
    ASSERT_EQ(placed.size(), 3);
    EXPECT_EQ(placed[0].key, 1);
    EXPECT_EQ(placed[2].key, 3);
    EXPECT_EQ(placed[2].column, 1);
    // The column count belongs to the whole group: 2 and 3 never run together, yet both are half
    // as wide because 1 runs beside them.
    for (const auto& s : placed)
        EXPECT_EQ(s.columns, 2);
}

// An appointment is cut at midnight into one slot for each day it touches, with flags that tell
// where it goes on. 22:00 to 02:00 gives 1320 to 1440 on the first day and 0 to 120 on the second.
TEST(LayoutDay, AcrossMidnightAndDaylightSaving) {
    const TimedItem night{7, at(2026, 12, 17, 22), at(2026, 12, 18, 2)};
    const auto first = layoutDay(QDate(2026, 12, 17), {night});
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first[0].top, 1320);
    EXPECT_EQ(first[0].bottom, 1440);
    EXPECT_TRUE(first[0].continuesAfter);
    const auto second = layoutDay(QDate(2026, 12, 18), {night});
    ASSERT_EQ(second.size(), 1);
    EXPECT_EQ(second[0].top, 0);
    EXPECT_EQ(second[0].bottom, 120);
    EXPECT_TRUE(second[0].continuesBefore);
    EXPECT_TRUE(layoutDay(QDate(2026, 12, 19), {night}).isEmpty());
    // On the day the clocks go forward, 14:00 is still 840 minutes in.
    const auto dst = layoutDay(QDate(2026, 3, 29), {{1, at(2026, 3, 29, 14), at(2026, 3, 29, 15)}});
    // Counting the time elapsed since midnight would give 780 in a zone that skips an hour on this
    // date. The position has to come from the clock time.
    EXPECT_EQ(dst[0].top, 840);
}

// The band holds appointments that are flagged all-day or last a full day, and its slots count
// columns of shown days instead of minutes.
TEST(Band, AllDayAndMultiDayAppointments) {
    EXPECT_TRUE(isBandItem(at(2026, 12, 17, 0), at(2026, 12, 18, 0), true));
    // Noon to noon is a full day by the clock, even where the change of clocks leaves only 23 real
    // hours in between.
    EXPECT_TRUE(isBandItem(at(2026, 3, 28, 12), at(2026, 3, 29, 12), false));
    // Crossing midnight is not enough: these four hours stay among the timed appointments.
    EXPECT_FALSE(isBandItem(at(2026, 12, 17, 22), at(2026, 12, 18, 2), false));

    // The end at 00:00 on the 18th is exclusive, so the last day is the 17th. Counting the 18th
    // would draw a one-day appointment over two columns.
    const BandItem oneDay = bandItemOf(1, at(2026, 12, 17, 0), at(2026, 12, 18, 0));
    EXPECT_EQ(oneDay.first, QDate(2026, 12, 17));
    EXPECT_EQ(oneDay.last, QDate(2026, 12, 17));

    ViewRange r;
    const auto workWeek = shownDays(ViewType::WorkWeek, QDate(2026, 12, 17), r);
    const QList<BandItem> items = {
        bandItemOf(1, at(2026, 12, 17, 0), at(2026, 12, 18, 0)),  // Thursday
        bandItemOf(2, at(2026, 12, 12, 9), at(2026, 12, 15, 18)), // Sat .. Tue
        bandItemOf(3, at(2026, 12, 15, 0), at(2026, 12, 21, 0)),  // Tue .. Sun
        bandItemOf(4, at(2026, 12, 19, 0), at(2026, 12, 20, 0)),  // Saturday only: not shown
    };
    // The columns are Monday 0 to Friday 4. Item 4 touches none of them and gets no slot, which
    // leaves three.
    const auto placed = layoutBand(workWeek, items);
    ASSERT_EQ(placed.size(), 3);
    // Looks slots up by key, so the checks below do not depend on the order in which layoutBand
    // returns them.
    auto find = [&](int key) {
        for (const auto& s : placed)
            if (s.key == key)
                return s;
        return BandSlot{};
    };
    EXPECT_EQ(find(3).firstColumn, 1);
    // Item 3 runs to Sunday the 20th but is clipped to Friday, the last shown column, and
    // continuesAfter records the cut.
    EXPECT_EQ(find(3).lastColumn, 4);
    EXPECT_TRUE(find(3).continuesAfter);
    // Item 3 covers four columns and gets row 0 although item 2 begins earlier.
    EXPECT_EQ(find(3).row, 0);
    EXPECT_EQ(find(2).firstColumn, 0);
    EXPECT_EQ(find(2).lastColumn, 1);
    EXPECT_TRUE(find(2).continuesBefore);
    EXPECT_EQ(find(2).row, 1); // Tuesday is taken by 3 in row 0
    EXPECT_EQ(find(1).firstColumn, 3);
    // Row 0 is taken from column 1 to 4, while row 1 holds item 2 in columns 0 and 1 only. Column
    // 3 is free there, so no third row is opened.
    EXPECT_EQ(find(1).row, 1);
}

TEST(TimeCells, ScaleOfTheDay) {
    EXPECT_EQ(timeCellStarts(30).size(), 48);
    // 1440 / 45 gives 32 cells, and the last one starts at 31 * 45 = 1395.
    EXPECT_EQ(timeCellStarts(45).last(), 1395);
    // A scale of 0 is treated as one minute, which avoids a division by zero and gives 1440 cells.
    EXPECT_EQ(timeCellStarts(0).size(), 1440);
}

TEST(Geometry, MonthWeekendCompressionSharesTheLastColumn) {
    ViewRange r;
    const auto days = shownDays(ViewType::Month, QDate(2026, 12, 17), r);
    GeometryOptions o;
    o.compressWeekend = true;
    const ViewGeometry g = computeGeometry(ViewType::Month, QSize(700, 622), days, {}, o);
    ASSERT_EQ(g.dayBoxes.size(), 42);
    // Monday comes first by default, so indexes 4, 5 and 6 are Friday, Saturday and Sunday of the
    // first row.
    const QRect friday = g.dayBoxes[4], saturday = g.dayBoxes[5], sunday = g.dayBoxes[6];
    EXPECT_EQ(saturday.left(), sunday.left());
    EXPECT_EQ(saturday.width(), friday.width());
    EXPECT_EQ(saturday.top(), friday.top());
    EXPECT_EQ(sunday.bottom(), friday.bottom());
    // QRect::bottom() is the last pixel row inside the rectangle, hence the + 1: Saturday and
    // Sunday meet without gap or overlap, and together they are as high as Friday.
    EXPECT_EQ(saturday.bottom() + 1, sunday.top());
    o.compressWeekend = false;
    const ViewGeometry plain = computeGeometry(ViewType::Month, QSize(700, 622), days, {}, o);
    // Without compression seven columns share 700 pixels, 100 for each.
    EXPECT_EQ(plain.dayBoxes[6].width(), 100);
    EXPECT_EQ(plain.dayBoxes[5].height(), plain.dayBoxes[6].height());
}

TEST(Geometry, MultiDayAppointmentsInTheWeekAndMonthBoxes) {
    ViewRange r;
    DisplayItem congress;
    congress.start = QDateTime(QDate(2026, 12, 17), QTime(0, 0));
    // Midnight at the start of the 19th is exclusive, so the congress fills the 17th and 18th
    // only.
    congress.end = QDateTime(QDate(2026, 12, 19), QTime(0, 0));
    congress.allDay = true;
    DisplayItem night;
    night.start = QDateTime(QDate(2026, 12, 19), QTime(22, 0));
    night.end = QDateTime(QDate(2026, 12, 20), QTime(2, 0));
    for (ViewType view : {ViewType::Week, ViewType::Month}) {
        const auto days = shownDays(view, QDate(2026, 12, 17), r);
        const ViewGeometry g = computeGeometry(view, QSize(700, 600), days, {congress, night}, {});
        QList<QDate> congressDays, nightDays;
        // One ItemRect comes for each day an appointment touches. itemIndex counts in the list
        // passed in, so 0 is the congress and 1 the night; dayIndex counts in days.
        for (const ItemRect& it : g.items) {
            const QDate d = days[it.dayIndex];
            (it.itemIndex == 0 ? congressDays : nightDays).append(d);
            EXPECT_TRUE(g.dayBoxes[it.dayIndex].contains(it.rect.topLeft()));
            if (it.itemIndex == 0) {
                EXPECT_EQ(it.continuesBefore, d == QDate(2026, 12, 18));
                EXPECT_EQ(it.continuesAfter, d == QDate(2026, 12, 17));
            }
        }
        // Comparing whole lists also catches a day drawn twice or out of order.
        EXPECT_EQ(congressDays, (QList<QDate>{QDate(2026, 12, 17), QDate(2026, 12, 18)}))
            << int(view);
        EXPECT_EQ(nightDays, (QList<QDate>{QDate(2026, 12, 19), QDate(2026, 12, 20)})) << int(view);
    }
}

// The rows of the day views run from the opening to the closing, and further
// only as far as an appointment of the shown days needs.
TEST(ShownMinutes, OpeningHoursWidenedToTheAppointmentsOfTheShownDays) {
    const QDate mon(2026, 12, 14), tue(2026, 12, 15);
    struct Case {
        const char* what;
        QList<TimedItem> items;
        int opening, closing;
        int first, last;
    };
    // Times are minutes of the day, so 480 to 1140 is 8:00 to 19:00. An appointment without
    // duration counts as one minute, which moves the closing from 1140 to 1141, and one that ends
    // before it starts is treated in the same way at its start. Parts on a neighbouring day do not
    // count: 22:00 to 01:00 from the day before touches Monday from 0 to 60, so the first minute
    // becomes 0.
    const Case cases[] = {
        {"nothing", {}, 480, 1140, 480, 1140},
        {"inside the hours",
         {{1, at(2026, 12, 14, 9), at(2026, 12, 14, 10)}},
         480,
         1140,
         480,
         1140},
        {"at the opening and up to the closing",
         {{1, at(2026, 12, 14, 8), at(2026, 12, 14, 19)}},
         480,
         1140,
         480,
         1140},
        {"before the opening",
         {{1, at(2026, 12, 14, 7, 30), at(2026, 12, 14, 8, 30)}},
         480,
         1140,
         450,
         1140},
        {"after the closing",
         {{1, at(2026, 12, 14, 19, 30), at(2026, 12, 14, 20)}},
         480,
         1140,
         480,
         1200},
        {"across the closing",
         {{1, at(2026, 12, 14, 18, 30), at(2026, 12, 14, 19, 30)}},
         480,
         1140,
         480,
         1170},
        {"no duration at the closing",
         {{1, at(2026, 12, 14, 19), at(2026, 12, 14, 19)}},
         480,
         1140,
         480,
         1141},
        {"no duration before the opening",
         {{1, at(2026, 12, 14, 7), at(2026, 12, 14, 7)}},
         480,
         1140,
         420,
         1140},
        {"a day not shown", {{1, at(2026, 12, 16, 6), at(2026, 12, 16, 22)}}, 480, 1140, 480, 1140},
        {"from the night before",
         {{1, at(2026, 12, 13, 22), at(2026, 12, 14, 1)}},
         480,
         1140,
         0,
         1140},
        {"into the next night",
         {{1, at(2026, 12, 15, 23), at(2026, 12, 16, 1)}},
         480,
         1140,
         480,
         1440},
        {"one early day, one late day",
         {{1, at(2026, 12, 14, 7, 30), at(2026, 12, 14, 8)},
          {2, at(2026, 12, 15, 20), at(2026, 12, 15, 21)}},
         480,
         1140,
         450,
         1260},
        {"ends before it starts, shown at its start",
         {{1, at(2026, 12, 14, 6), at(2026, 12, 13, 6)}},
         480,
         1140,
         360,
         1140},
    };
    for (const Case& c : cases) {
        // The earliest start and the latest end may come from different days, since all columns
        // share the same rows.
        const auto [first, last] = shownMinutes({mon, tue}, c.items, c.opening, c.closing);
        EXPECT_EQ(first, c.first) << c.what;
        EXPECT_EQ(last, c.last) << c.what;
    }
}

// The day views' rows reach the appointments outside the opening hours: the
// grid, filled from the first working hour as it is, shows them all when
// it is tall enough, and the rows outside the hours are told apart.
TEST(Geometry, AppointmentsOutsideTheOpeningHoursGetRowsOfTheirOwn) {
    ViewRange r;
    const auto days = shownDays(ViewType::WorkWeek, QDate(2026, 12, 17), r);
    GeometryOptions o;
    o.firstMinute = 8 * 60;
    o.lastMinute = 19 * 60;
    // Rows are numbered from midnight, not from the opening: at 30 minutes a row, row 16 is 8:00.
    o.scrollRow = 16;
    o.fillFromRow = 16;
    DisplayItem early, late, inside;
    early.start = at(2026, 12, 14, 7, 30);
    early.end = at(2026, 12, 14, 8);
    late.start = at(2026, 12, 18, 19, 30);
    late.end = at(2026, 12, 18, 20);
    inside.start = at(2026, 12, 16, 10);
    inside.end = at(2026, 12, 16, 11);

    const ViewGeometry plain =
        computeGeometry(ViewType::WorkWeek, QSize(900, 700), days, {inside}, o);
    EXPECT_EQ(plain.firstRow(), 16); // nothing outside: the hours as set
    // rowCount() is the row after the last one, also counted from midnight: 1140 / 30 = 38. The
    // rows shown are 16 to 37, 22 of them.
    EXPECT_EQ(plain.rowCount(), 38);
    EXPECT_EQ(plain.maxScrollRow, 16);

    const ViewGeometry g =
        computeGeometry(ViewType::WorkWeek, QSize(900, 700), days, {early, late, inside}, o);
    // 7:30 is row 15, and the end at 20:00 makes the limit row 40. The asked scroll row 16 gives
    // way to 15, as all 25 rows fit in this height.
    EXPECT_EQ(g.firstRow(), 15);
    EXPECT_EQ(g.rowCount(), 40);
    EXPECT_EQ(g.options.scrollRow, 15);
    ASSERT_EQ(g.items.size(), 3);
    for (const ItemRect& it : g.items) {
        EXPECT_TRUE(g.rowsArea().contains(it.rect)) << it.itemIndex;
        EXPECT_FALSE(it.rect.isEmpty()) << it.itemIndex;
    }
    EXPECT_FALSE(g.withinOpeningHours(15));
    EXPECT_TRUE(g.withinOpeningHours(16));
    EXPECT_TRUE(g.withinOpeningHours(37));
    // Row 38 starts at 19:00, the closing itself, and is already outside. The widened rows do not
    // change what counts as opening hours.
    EXPECT_FALSE(g.withinOpeningHours(38));
    EXPECT_FALSE(g.withinOpeningHours(39));
    EXPECT_EQ(hitTest(g, g.cellRect(0, 15).center()).cellStart, at(2026, 12, 14, 7, 30));

    // A grid too short for every row scrolls through all of them.
    const ViewGeometry small =
        computeGeometry(ViewType::WorkWeek, QSize(900, 300), days, {early, late, inside}, o);
    EXPECT_EQ(small.firstRow(), 15);
    // The integer division counts only rows that fit entirely, so at the last scroll position row
    // 39 is fully visible.
    EXPECT_EQ(small.maxScrollRow, 40 - small.gridArea.height() / small.options.rowHeight);
    // A scroll row before the first shown row is raised to it, here from 0 to 15.
    o.scrollRow = 0;
    EXPECT_EQ(
        computeGeometry(ViewType::WorkWeek, QSize(900, 300), days, {early}, o).options.scrollRow,
        15);
}
