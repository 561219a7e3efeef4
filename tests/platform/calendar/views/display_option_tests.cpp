// Display options the settings dialogs set: the day views' opening hours,
// the current-time mark (today, always, printed), font glyphs for the
// icons, the previous/next appointment buttons, in-place editing after a
// resize and by Tab, and the week and month views' own scrolling switches.
#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/model/RecurrencePattern.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/calendar/views/CalendarView.h"
#include "platform/text/VbColor.h"

#include "TestSupport.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace cadrelle::calendar;

namespace {

// Builds an appointment on a December 2026 day between whole hours. Hours must stay within 0 to
// 23, as QTime takes no 24:00; tests that need a half hour shift the start afterwards.
DisplayItem item(int key, int day, int h0, int h1, const QString& subject) {
    DisplayItem it;
    it.key = ItemKey::of(key);
    it.start = QDateTime(QDate(2026, 12, day), QTime(h0, 0));
    it.end = QDateTime(QDate(2026, 12, day), QTime(h1, 0));
    it.subject = subject;
    it.labelColor = cadrelle::text::vbRgb(200, 230, 255);
    return it;
}

// The work week of 14 to 18 December 2026, 30-minute rows.
struct View {
    CalendarView view;
    // The clock is fixed at Wednesday 10:00 so that the current-time mark falls on a known row,
    // and scrolling to 09:00 keeps that row in sight.
    explicit View(QList<DisplayItem> items = {}) {
        view.resize(652, 400);
        view.setNowForTesting(QDateTime(QDate(2026, 12, 16), QTime(10, 0)));
        view.setAnchorDate(QDate(2026, 12, 17));
        view.setItems(items);
        view.scrollToTime(QTime(9, 0));
    }
    // What render() draws (pages, pictures).
    QImage printed() {
        // A new QImage holds undefined pixels, so it is filled before anything is drawn; otherwise
        // colour checks could hit leftovers.
        QImage img(view.size(), QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        view.render(p, view.size());
        return img;
    }
    // Goes through the widget's own painting, unlike printed(), and grab() works without the
    // window being shown.
    QImage screen() { return view.grab().toImage(); }
    // The row of 10:00 in a column, and on the time scale.
    int markY() const {
        const auto& g = view.geometry();
        // Row 20 is 10:00 at 30 minutes a row (20 x 30 = 600 minutes). Column 0 serves for the
        // others too, since the columns and the time scale share their rows.
        return g.cellRect(0, 20).top();
    }
    // Looks one pixel above and below the row's top, so the exact placing of the line doesn't
    // matter, but the colour must match the palette exactly.
    bool marked(const QImage& img, int x) const {
        const QColor c = view.palette().nowMarker;
        for (int dy = -1; dy <= 1; ++dy)
            if (QColor(img.pixel(x, markY() + dy)) == c)
                return true;
        return false;
    }
};

} // namespace

TEST(DisplayOptions, OpeningHoursBoundTheDayViewsRows) {
    View v;
    v.view.setDayViewHours(QTime(8, 0), QTime(12, 0));
    EXPECT_EQ(v.view.dayViewOpeningTime(), QTime(8, 0));
    EXPECT_EQ(v.view.dayViewClosingTime(), QTime(12, 0));
    v.view.scrollToTime(QTime(6, 0));
    // 06:00 would be row 12; the scroll stops at row 16, which is 08:00.
    EXPECT_EQ(v.view.scrollRow(), 16); // no row before the opening
    const auto& g = v.view.geometry();
    // rowCount() is the end of the row numbers, counted from midnight, not the number of rows
    // shown: 12:00 is row 24, and rows 16 to 23 make the eight on screen.
    EXPECT_EQ(g.rowCount(), 24);
    // The grid is taller than the eight rows: below them there is no cell.
    const QRect rows = g.rowsArea();
    EXPECT_EQ(rows.height(), 8 * g.options.rowHeight);
    const QPoint below(g.columns[0].grid.center().x(), rows.bottom() + 10);
    EXPECT_FALSE(v.view.hitTest(below).cellStart.isValid());
    EXPECT_EQ(v.view.hitTest(QPoint(below.x(), rows.top() + 2)).cellStart,
              QDateTime(QDate(2026, 12, 14), QTime(8, 0)));
    // A closing at or before the opening shows the day to its end.
    v.view.setDayViewHours(QTime(8, 0), QTime(0, 0));
    // The grid runs to midnight, 48 half hours, while the getter below still returns the closing
    // time as it was set.
    EXPECT_EQ(v.view.geometry().rowCount(), 48);
    EXPECT_EQ(v.view.dayViewClosingTime(), QTime(0, 0));
    // An invalid time keeps the value.
    v.view.setDayViewHours(QTime(), QTime(20, 0));
    // Each time is judged by itself: the invalid opening is ignored and the valid closing beside
    // it is still taken.
    EXPECT_EQ(v.view.dayViewOpeningTime(), QTime(8, 0));
    EXPECT_EQ(v.view.dayViewClosingTime(), QTime(20, 0));
}

// Opening hours narrowed to 08:00-19:00 over appointments at 07:30 and
// 19:30: both get rows and stand whole in the grid, their rows drawn as
// closed whatever the working day says, and the scroll bar reaches them;
// a week without them keeps the hours as set.
TEST(DisplayOptions, AppointmentsOutsideTheOpeningHoursStayInSight) {
    // Only the start moves, so this one lasts from 07:30 to 08:00 and the late one from 19:30 to
    // 20:00.
    DisplayItem early = item(1, 14, 7, 8, "TOT Anne");
    early.start = early.start.addSecs(30 * 60);
    DisplayItem late = item(2, 18, 19, 20, "TARD Marc");
    late.start = late.start.addSecs(30 * 60);
    View v({early, late, item(3, 16, 10, 11, "MIDI Paul")});
    v.view.resize(652, 800);
    // The working day is wider than the opening hours on purpose: a closed look on the 07:30 row
    // can then come only from the opening hours.
    v.view.setWorkDayHours(QTime(7, 0), QTime(20, 0));
    v.view.setDayViewHours(QTime(8, 0), QTime(19, 0));
    const ViewGeometry& g = v.view.geometry();
    // 07:30 is row 15, one above the 08:00 opening at row 16.
    EXPECT_EQ(v.view.scrollRow(), 15);
    const QRect rows = g.rowsArea();
    // Counted because the loop would pass without a single check if the layout held no items.
    int seen = 0;
    for (const ItemRect& r : g.items) {
        EXPECT_TRUE(rows.contains(r.rect)) << r.itemIndex;
        ++seen;
    }
    EXPECT_EQ(seen, 3);
    const QImage shot = v.screen();
    const Palette pal = v.view.palette();
    // Tuesday has no appointment, so the sampled pixels show the bare cell. Row 15 is 07:30, row
    // 18 is 09:00 and row 39 is 19:30.
    const int tuesday = g.columns[1].grid.center().x();
    EXPECT_EQ(QColor(shot.pixel(tuesday, g.cellRect(1, 15).center().y())), pal.nonWorkCell);
    EXPECT_EQ(QColor(shot.pixel(tuesday, g.cellRect(1, 18).center().y())), pal.workCell);
    EXPECT_EQ(QColor(shot.pixel(tuesday, g.cellRect(1, 39).center().y())), pal.nonWorkCell);

    // A grid too short for them: the scroll bar reaches both.
    v.view.resize(652, 300);
    auto* bar = v.view.findChild<QScrollBar*>("calendarVerticalScrollBar");
    ASSERT_NE(bar, nullptr);
    // Asked for its effect: the layout is brought up to date after the resize before the bar's
    // range is read.
    v.view.geometry();
    EXPECT_EQ(bar->minimum(), 15);
    bar->setValue(bar->maximum());
    const ViewGeometry& bottom = v.view.geometry();
    ASSERT_EQ(bottom.items.size(), 3);
    bool lateShown = false;
    // itemIndex points into laidOutItems(), so the subject is looked up there and not in the list
    // given to setItems().
    for (const ItemRect& r : bottom.items)
        lateShown = lateShown || (v.view.laidOutItems()[r.itemIndex].subject == "TARD Marc" &&
                                  bottom.rowsArea().contains(r.rect));
    EXPECT_TRUE(lateShown);

    // The next week holds nothing outside the hours: their rows alone.
    v.view.setItems({item(4, 22, 10, 11, "MIDI Paul")});
    v.view.setAnchorDate(QDate(2026, 12, 22));
    // Back to 08:00 (row 16) and 19:00 (row 38): the extra rows belong to the shown week's
    // appointments and don't stick.
    EXPECT_EQ(v.view.geometry().firstRow(), 16);
    EXPECT_EQ(v.view.geometry().rowCount(), 38);
}

TEST(DisplayOptions, TheCurrentTimeMarkFollowsItsFlags) {
    View v;
    const auto& g = v.view.geometry();
    // Columns start on Monday, so index 2 is Wednesday; index 3, Thursday, has to stay unmarked in
    // every case.
    const int today = g.columns[2].grid.center().x(); // Wednesday 16
    const int other = g.columns[3].grid.center().x();
    const int scale = g.timeScale.center().x();
    struct Case {
        // A set of flags: CurrentTimeMarkPrinted is added to one of the others with a bitwise or.
        int mark;
        bool printed;
        bool todayShown;
        bool inColumn;
        bool onScale;
    };
    // Today draws in the column and on the scale, but only when the shown week holds today. Always
    // keeps the scale's mark in other weeks too, though no column gets one. On paper neither
    // appears unless the printed flag is added.
    const Case cases[] = {
        {CurrentTimeMarkNone, false, true, false, false},
        {CurrentTimeMarkToday, false, true, true, true},
        {CurrentTimeMarkToday, false, false, false, false},
        {CurrentTimeMarkAlways, false, false, false, true},
        {CurrentTimeMarkAlways, false, true, true, true},
        {CurrentTimeMarkToday, true, true, false, false},
        {CurrentTimeMarkToday | CurrentTimeMarkPrinted, true, true, true, true},
        {CurrentTimeMarkAlways | CurrentTimeMarkPrinted, true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mark " << c.mark << (c.printed ? " printed" : ""));
        v.view.currentTimeMark = c.mark;
        // The clock moves instead of the view, so the x positions taken above stay valid. 6
        // January 2027 is also a Wednesday at 10:00, which leaves the week as the only difference.
        v.view.setNowForTesting(
            QDateTime(c.todayShown ? QDate(2026, 12, 16) : QDate(2027, 1, 6), QTime(10, 0)));
        const QImage img = c.printed ? v.printed() : v.screen();
        EXPECT_EQ(v.marked(img, today), c.inColumn);
        EXPECT_FALSE(v.marked(img, other));
        EXPECT_EQ(v.marked(img, scale), c.onScale);
    }
}

TEST(DisplayOptions, IconsCanBeFontGlyphs) {
    DisplayItem it = item(1, 15, 9, 11, "Dupont");
    // The reminder is what gives the appointment an icon to compare.
    it.hasReminder = true;
    View v({it});
    const QImage pictures = v.screen();
    v.view.useFontGlyphs = true;
    v.view.update();
    const QImage glyphs = v.screen();
    // Only the icon's corner of the appointment changes.
    const QRect r = v.view.geometry().items.first().rect;
    const QRect icon(r.right() - 16, r.top(), 16, 16);
    // Two counts, since each catches a different failure: no change in the corner means the switch
    // did nothing, and a change elsewhere means it touched more than the icon.
    int changed = 0, elsewhere = 0;
    for (int y = 0; y < pictures.height(); ++y)
        for (int x = 0; x < pictures.width(); ++x)
            if (pictures.pixel(x, y) != glyphs.pixel(x, y))
                ++(icon.contains(x, y) ? changed : elsewhere);
    EXPECT_GT(changed, 0);
    EXPECT_EQ(elsewhere, 0);
}

// A null rectangle stands for a button that isn't shown. The argument is the direction, 1 for next
// and -1 for previous, and the signal carries the same number.
TEST(DisplayOptions, PreviousAndNextButtonsShowOnlyOverAnEmptyDayView) {
    View empty;
    EXPECT_TRUE(empty.view.adjacentAppointmentButton(1).isNull()); // switch off
    empty.view.prevNextEventButtons = true;
    const QRect next = empty.view.adjacentAppointmentButton(1);
    const QRect previous = empty.view.adjacentAppointmentButton(-1);
    ASSERT_FALSE(next.isNull());
    EXPECT_LT(previous.center().x(), next.center().x());
    QSignalSpy asked(&empty.view, &CalendarView::adjacentAppointmentRequested);
    QTest::mouseClick(&empty.view, Qt::LeftButton, {}, previous.center());
    ASSERT_EQ(asked.count(), 1);
    EXPECT_EQ(asked.at(0).at(0).toInt(), -1);
    // Still empty and still switched on, but the buttons belong to the day views.
    empty.view.setViewType(ViewType::Month);
    EXPECT_TRUE(empty.view.adjacentAppointmentButton(1).isNull());

    // One appointment on Tuesday is enough to hide the buttons for the whole shown week.
    View busy({item(1, 15, 9, 10, "Dupont")});
    busy.view.prevNextEventButtons = true;
    EXPECT_TRUE(busy.view.adjacentAppointmentButton(1).isNull());
}

TEST(DisplayOptions, TheButtonsGoToTheNearestAppointmentOfTheStore) {
    // Declared before the control so that the folder outlives it; locals are destroyed in reverse
    // order.
    cadrelle::testing::TempFolder tmp;
    CalendarControl control;
    control.resize(700, 500);
    ASSERT_TRUE(control.setDataProvider("Provider=XML;Data Source='" + tmp.file("e.xml") + "';"));
    CalendarDataProvider& provider = *control.dataProvider();
    ASSERT_TRUE(provider.create());
    // Only builds the event. Storing is left to the caller, so that the series below can receive
    // its pattern before it goes into the store.
    auto add = [&](const QDateTime& start) {
        CalendarEventPtr e = provider.createEvent();
        e->Subject = "Rendez-vous";
        e->StartDateTime = start;
        e->EndDateTime = start.addSecs(1800);
        return e;
    };
    ASSERT_TRUE(provider.addEvent(add(QDateTime(QDate(2026, 10, 5), QTime(9, 0)))));
    // A monthly series whose first occurrence falls in February 2027.
    CalendarEventPtr master = add(QDateTime(QDate(2027, 2, 10), QTime(9, 0)));
    RecurrencePatternPtr pattern = master->createRecurrence();
    pattern->Options.type = RecurrenceMonthly;
    pattern->Options.dayOfMonth = 10;
    pattern->PatternStartDate = QDate(2027, 2, 10);
    pattern->PatternEndMethod = PatternNoEnd;
    ASSERT_TRUE(provider.addEvent(master));

    // The series is found through its occurrences, 54 days on from 18 December.
    EXPECT_EQ(provider.adjacentEventDate(QDate(2026, 12, 18), 1), QDate(2027, 2, 10));
    EXPECT_EQ(provider.adjacentEventDate(QDate(2026, 12, 14), -1), QDate(2026, 10, 5));
    // The given day itself doesn't count: the search starts before 5 October, finds nothing and
    // returns an invalid date.
    EXPECT_FALSE(provider.adjacentEventDate(QDate(2026, 10, 5), -1).isValid());
    // The last argument limits how far the search goes; 30 stops it short of 10 February.
    EXPECT_FALSE(provider.adjacentEventDate(QDate(2026, 12, 18), 1, 30).isValid());

    control.activeView()->setAnchorDate(QDate(2026, 12, 17));
    // The signal is sent by hand, without a button, to test the control's part alone: it searches
    // the store and moves the anchor to the day found.
    emit control.activeView()->adjacentAppointmentRequested(1);
    EXPECT_EQ(control.activeView()->anchorDate(), QDate(2027, 2, 10));
}

TEST(DisplayOptions, InPlaceEditingAfterAResizeAndByTab) {
    View v(
        {item(1, 15, 9, 10, "Dupont"), item(2, 14, 11, 12, "Martin"), item(3, 16, 8, 9, "Durand")});
    v.view.show();
    const auto& g = v.view.geometry();
    // Reads the current layout at each call and gives a null rectangle when the key isn't laid
    // out.
    auto rectOf = [&](int key) {
        for (const ItemRect& r : g.items)
            if (v.view.laidOutItems()[r.itemIndex].key == ItemKey::of(key))
                return r.rect;
        return QRect();
    };
    // Read once and used for both resizes. The view asks for an edit through a signal, and nothing
    // here answers it, so the appointment's end edge is still in the same place the second time.
    const QRect r = rectOf(1);
    // Without the switch a resize opens no editor.
    auto resize = [&] {
        // One pixel inside the bottom edge grabs the end of the appointment and not its body,
        // which would start a move.
        QTest::mousePress(&v.view, Qt::LeftButton, {}, QPoint(r.center().x(), r.bottom() - 1));
        QTest::mouseMove(&v.view, QPoint(r.center().x(), r.bottom() + 45));
        QTest::mouseRelease(&v.view, Qt::LeftButton, {}, QPoint(r.center().x(), r.bottom() + 45));
    };
    resize();
    EXPECT_TRUE(v.view.editedItem().isNull());
    v.view.editSubjectAfterResize = true;
    resize();
    EXPECT_EQ(v.view.editedItem(), ItemKey::of(1));

    // By Tab: in time order across the week, Shift+Tab back.
    v.view.editSubjectByTab = true;
    // The order is by date first: Monday 11:00, Tuesday 09:00, Wednesday 08:00, that is keys 2, 1,
    // 3. Neither the order of the list nor the time of day alone would give this.
    v.view.setSelectedItem(ItemKey::of(2)); // Monday 11:00
    QTest::keyClick(&v.view, Qt::Key_Tab);
    EXPECT_EQ(v.view.selectedItem(), ItemKey::of(1)); // Tuesday 09:00
    // The editor has to move along with the selection.
    EXPECT_EQ(v.view.editedItem(), ItemKey::of(1));
    QTest::keyClick(&v.view, Qt::Key_Tab);
    EXPECT_EQ(v.view.selectedItem(), ItemKey::of(3));
    QTest::keyClick(&v.view, Qt::Key_Backtab);
    EXPECT_EQ(v.view.selectedItem(), ItemKey::of(1));
}

TEST(DisplayOptions, WeekAndMonthViewsScrollByTheirOwnSwitches) {
    View v;
    // One notch down, -120 in angle units. sendEvent() delivers at once, so the anchor can be
    // checked right after the call.
    auto wheel = [&] {
        const QPoint at = v.view.rect().center();
        QWheelEvent e(at, v.view.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&v.view, &e);
    };
    v.view.setViewType(ViewType::Week);
    v.view.enableScrollVWeek = false;
    wheel();
    EXPECT_EQ(v.view.anchorDate(), QDate(2026, 12, 17));
    v.view.setViewType(ViewType::Month);
    // The week view's switch is still off, yet the month view scrolls, by one week from 17 to 24
    // December.
    wheel();
    EXPECT_EQ(v.view.anchorDate(), QDate(2026, 12, 24));
    v.view.enableScrollVMonth = false;
    wheel();
    // Held at 24 December; a notch that got through would have given the 31st.
    EXPECT_EQ(v.view.anchorDate(), QDate(2026, 12, 24));
}
