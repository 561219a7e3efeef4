// The calendar widget, offscreen: hit tests, selection, dragging with the
// edit-operation query, the cell-drawing colour and the tooltip text.
#include "platform/calendar/views/CalendarView.h"
#include "platform/calendar/views/CaptionBar.h"
#include "platform/calendar/views/DatePicker.h"
#include "platform/calendar/views/Markup.h"
#include "platform/text/VbColor.h"

#include <QLineEdit>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace cadrelle::calendar;

namespace {

// Drives calendar views with synthetic mouse, key, wheel and help events, then checks what comes
// back through hit tests, signals, pixels and counters. item() builds December 2026 appointments,
// Fixture hands two of them to a fresh view, and cell() turns a day and a time into the pixel that
// the events and colour checks use. Several signals pass a reference that the handler writes to
// and the view reads back, which is how a test refuses an edit or supplies a text or a colour.
// grab() paints before it returns, so handlers and flags have to be set before it.
DisplayItem item(int key, int day, int h0, int m0, int h1, int m1, const QString& subject) {
    DisplayItem it;
    it.key = ItemKey::of(key);
    it.start = QDateTime(QDate(2026, 12, day), QTime(h0, m0));
    it.end = QDateTime(QDate(2026, 12, day), QTime(h1, m1));
    it.subject = subject;
    it.labelColor = cadrelle::text::vbRgb(200, 230, 255);
    return it;
}

// A work week of 14 to 18 December 2026, 30-minute rows of 20 pixels, the
// grid scrolled to 08:00; five columns of 120 pixels after a 52-pixel scale.
struct Fixture {
    // Each test builds its own Fixture, so scroll position, selection and handlers don't carry
    // over from one test to the next.
    CalendarView view;
    Fixture() {
        view.resize(652, 400);
        // The current-time marker stays out of the pixels the tests read.
        view.setNowForTesting(QDateTime(QDate(2026, 12, 13), QTime(7, 0)));
        // 17 December 2026 is a Thursday, so the week shown starts on Monday the 14th, and day
        // index 1 is the 15th and index 3 the 17th.
        view.setAnchorDate(QDate(2026, 12, 17));
        view.setItems({item(1, 15, 9, 0, 10, 0, "Dupont"), item(2, 17, 14, 0, 15, 0, "Martin")});
        view.scrollToTime(QTime(8, 0));
    }
    // Centre of the cell of a day (0..4) at a time.
    QPoint cell(int dayIndex, const QTime& t) const {
        const auto& g = view.geometry();
        // Rows count from midnight and not from the scrolled position: 09:30 is 570 minutes, and
        // 570 / 30 gives row 19. A time inside a row rounds down to that row.
        const int row = (t.hour() * 60 + t.minute()) / g.options.timeScaleMinutes;
        return g.cellRect(dayIndex, row).center();
    }
};

} // namespace

TEST(CalendarView, HitTestCodesOnAKnownLayout) {
    Fixture f;
    const auto& g = f.view.geometry();
    ASSERT_EQ(g.columns.size(), 5);
    EXPECT_EQ(f.view.hitTest(QPoint(10, g.gridArea.top() + 30)).code, HitTimeScale);
    // Repeats the previous check against the bare number, so that renumbering the constant fails
    // here even though the symbolic comparison would still pass.
    EXPECT_EQ(f.view.hitTest(QPoint(10, g.gridArea.top() + 30)).code, 4096);
    const auto header = f.view.hitTest(g.columns[2].header.center());
    EXPECT_EQ(header.code, HitDayHeader);
    EXPECT_EQ(header.date, QDate(2026, 12, 16));
    EXPECT_EQ(f.view.hitTest(g.columns[0].band.center()).code, HitAllDayBand);
    // Column 3 is the 17th, whose appointment runs from 14:00 to 15:00. The 11:00 cell is
    // therefore empty, and the hit has to carry a time but a null key.
    const auto cell = f.view.hitTest(f.cell(3, QTime(11, 0)));
    EXPECT_EQ(cell.code, HitTimeCell);
    EXPECT_EQ(cell.cellStart, QDateTime(QDate(2026, 12, 17), QTime(11, 0)));
    EXPECT_TRUE(cell.key.isNull());
    // Row 19 covers 09:30 to 10:00, the second half of the 09:00 appointment, so its centre moved
    // 20 pixels left still falls on that appointment.
    const auto onItem = f.view.hitTest(f.cell(1, QTime(9, 30)) - QPoint(20, 0));
    EXPECT_EQ(onItem.code, HitEventBody);
    EXPECT_EQ(onItem.key, ItemKey::of(1));
}

// A drag selects whole cells and includes the one under the release point. Pressing in the 10:00
// row and releasing in the 11:30 row therefore ends the selection at 12:00, the end of the last
// 30-minute cell.
TEST(CalendarView, ClickDragSelectsARange) {
    Fixture f;
    QSignalSpy changed(&f.view, &CalendarView::selectionChanged);
    QTest::mousePress(&f.view, Qt::LeftButton, {}, f.cell(3, QTime(10, 0)));
    QTest::mouseMove(&f.view, f.cell(3, QTime(11, 30)));
    QTest::mouseRelease(&f.view, Qt::LeftButton, {}, f.cell(3, QTime(11, 30)));
    const Selection s = f.view.selection();
    EXPECT_FALSE(s.allDay);
    EXPECT_EQ(s.begin, QDateTime(QDate(2026, 12, 17), QTime(10, 0)));
    EXPECT_EQ(s.end, QDateTime(QDate(2026, 12, 17), QTime(12, 0)));
    // The exact number of signals is left open; at least two are needed, so one single notice for
    // the whole gesture would fail.
    EXPECT_GE(changed.count(), 2);
}

TEST(CalendarView, DragMovesOnceAndACancelLeavesItAlone) {
    // The same gesture runs once allowed and once refused, with a new Fixture for each pass so
    // that the second drag starts from the original appointment.
    for (const bool cancel : {false, true}) {
        Fixture f;
        QList<EditOperation> requested;
        // The lambda writes through the reference while the signal is being emitted, so its answer
        // is already there when the emitting code goes on.
        QObject::connect(&f.view, &CalendarView::editOperationQuery,
                         [cancel](EditOperation& op) { op.cancel = cancel; });
        QObject::connect(&f.view, &CalendarView::editRequested,
                         [&](const EditOperation& op) { requested.append(op); });
        // The appointment is grabbed in its second half hour, and that offset has to survive the
        // drop. Going from 09:30 on the 15th to 11:00 on the 16th is one day and 90 minutes, so
        // 09:00-10:00 becomes 10:30-11:30 and the length stays one hour.
        const QPoint from = f.cell(1, QTime(9, 30)) - QPoint(20, 0);
        const QPoint to = f.cell(2, QTime(11, 0)) - QPoint(20, 0);
        QTest::mousePress(&f.view, Qt::LeftButton, {}, from);
        // A short move comes before the jump to the target. Both belong to one gesture, and the
        // size check below allows a single request for it.
        QTest::mouseMove(&f.view, from + QPoint(10, 10));
        QTest::mouseMove(&f.view, to);
        QTest::mouseRelease(&f.view, Qt::LeftButton, {}, to);
        if (cancel) {
            EXPECT_TRUE(requested.isEmpty());
            continue;
        }
        // Has to be an assertion that stops the test, since the lines after it index the first
        // element.
        ASSERT_EQ(requested.size(), 1);
        EXPECT_EQ(requested[0].kind, EditOperation::DragMove);
        EXPECT_EQ(requested[0].key, ItemKey::of(1));
        EXPECT_EQ(requested[0].newStart, QDateTime(QDate(2026, 12, 16), QTime(10, 30)));
        EXPECT_EQ(requested[0].newEnd, QDateTime(QDate(2026, 12, 16), QTime(11, 30)));
    }
}

TEST(CalendarView, TheCellColourAHandlerSetsIsPainted) {
    Fixture f;
    int cells = 0;
    // The handler recognises a cell by its start time. It leaves the colour untouched for cells
    // other than the two it names.
    QObject::connect(&f.view, &CalendarView::beforeDrawCell, [&](CellDrawInfo& c) {
        ++cells;
        if (c.begin == QDateTime(QDate(2026, 12, 17), QTime(12, 0)))
            c.backgroundColor = cadrelle::text::vbRgb(198, 198, 198);
        if (c.begin == QDateTime(QDate(2026, 12, 17), QTime(13, 0)))
            c.backgroundColor = cadrelle::text::vbRgb(255, 0, 0);
    });
    const QImage img = f.view.grab().toImage();
    // Without this count, a handler that was never called would show up merely as a wrong colour
    // further down.
    EXPECT_GT(cells, 0);
    // The sample sits 45 pixels right of the centre of a 120-pixel column, about 15 pixels from
    // its edge. The 12:00 and 13:00 cells are free of appointments, so the cell background is what
    // gets read.
    const QPoint grey = f.cell(3, QTime(12, 0)) + QPoint(45, 0);
    const QPoint red = f.cell(3, QTime(13, 0)) + QPoint(45, 0);
    EXPECT_EQ(img.pixelColor(grey), QColor(198, 198, 198));
    EXPECT_EQ(img.pixelColor(red), QColor(255, 0, 0));
    // The 10:00 cell was not given a colour, so red here would mean that one cell's setting had
    // leaked into others.
    EXPECT_NE(img.pixelColor(f.cell(3, QTime(10, 0)) + QPoint(45, 0)), QColor(255, 0, 0));
}

// The appointments' text is laid out once and kept: an appointment renamed,
// moved or resized after a paint is drawn as a fresh view draws it.
TEST(CalendarView, AChangedAppointmentIsDrawnAnewAfterAPaint) {
    // The three variants keep key 1. Text kept under the key alone would therefore be drawn stale,
    // and the comparison with a fresh view would show it.
    const QList<std::pair<const char*, DisplayItem>> changes = {
        {"renamed", item(1, 15, 9, 0, 10, 0, "Durand-Lefebvre")},
        {"moved", item(1, 16, 11, 0, 12, 0, "Dupont")},
        {"resized", item(1, 15, 9, 0, 9, 30, "Dupont")},
    };
    for (const auto& [name, changed] : changes) {
        SCOPED_TRACE(name);
        Fixture f;
        // This paint is what fills the kept layouts. Without it the changed view would have
        // nothing old to reuse and the test would prove nothing.
        const QImage before = f.view.grab().toImage();
        const QList<DisplayItem> items = {changed, item(2, 17, 14, 0, 15, 0, "Martin")};
        f.view.setItems(items);
        const QImage after = f.view.grab().toImage();
        Fixture fresh;
        // This view has not been painted before it receives the changed list, so its picture can't
        // contain text laid out for the old one.
        fresh.view.setItems(items);
        EXPECT_TRUE(after == fresh.view.grab().toImage());
        // Guards the comparison above: if setItems() were ignored, both views would still show the
        // original appointments and would match.
        EXPECT_FALSE(after == before);
    }
    // An unchanged repaint lays nothing out again.
    Fixture f;
    f.view.grab();
    const int made = f.view.textLayouts().layoutsMade();
    // A counter stuck at zero would satisfy the equality below, so it first has to show that the
    // first paint counted something.
    EXPECT_GT(made, 0);
    f.view.grab();
    EXPECT_EQ(f.view.textLayouts().layoutsMade(), made);
}

// A change of the appointments is laid out by the paint that shows it, and
// painted once: the layout asks no second paint of what is being painted.
TEST(CalendarView, ANewLayoutIsPaintedOnce) {
    // Counts paint events as they reach the view. Returning false lets the event through, so the
    // view still paints. The counter is declared before the Fixture, so the view is destroyed
    // first, while its filter still exists.
    struct Paints : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            count += e->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } paints;
    Fixture f;
    f.view.installEventFilter(&paints);
    f.view.show();
    // The first paint of the shown view (a slow machine takes its time).
    ASSERT_TRUE(QTest::qWaitFor([&] { return paints.count > 0; }, 5000));
    // Lets further paints caused by showing the window arrive before the counter is reset;
    // otherwise they would be counted against setItems().
    QTest::qWait(50);
    paints.count = 0;
    f.view.setItems({item(1, 16, 11, 0, 12, 0, "Dupont")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return paints.count > 0; }, 5000));
    // A second paint asked by the layout would follow at once.
    QTest::qWait(100);
    // Zero is already excluded by the wait above, so this catches a second paint that came within
    // the 100 milliseconds.
    EXPECT_EQ(paints.count, 1);
}

TEST(CalendarView, TooltipTextComesFromTheOwnerAsPlainText) {
    Fixture f;
    f.view.show();
    // The owner is asked for a text only when its flag is set, so without this line the handler
    // below would not supply the tooltip.
    f.view.itemTextFlags = ItemTextTooltip;
    QObject::connect(&f.view, &CalendarView::itemTextRequested, [](ItemTextRequest& r) {
        if (r.code == ItemTextTooltip)
            r.text = QStringLiteral("ID = [%1]  \r\n<b>Dupont</b>").arg(r.key.eventId);
    });
    const QPoint at = f.cell(1, QTime(9, 30)) - QPoint(20, 0);
    // The help event is built by hand, which avoids waiting for the hover delay. sendEvent()
    // delivers it before returning, so the tooltip text can be read straight afterwards.
    QHelpEvent help(QEvent::ToolTip, at, f.view.mapToGlobal(at));
    QApplication::sendEvent(&f.view, &help);
    const QString shown = QToolTip::text();
    EXPECT_TRUE(shown.contains("ID = [1]")) << shown.toStdString();
    // The owner's tags have to arrive escaped, so that they appear as typed characters and are not
    // rendered as bold text.
    EXPECT_TRUE(shown.contains("&lt;b&gt;Dupont&lt;/b&gt;")) << shown.toStdString();
    EXPECT_FALSE(shown.contains("<b>"));
    // The tooltip belongs to the application and not to this view, so a visible one would outlive
    // the test.
    QToolTip::hideText();
}

TEST(CalendarView, ShownDaysFollowTheViewAndTheFirstDayOfWeek) {
    CalendarView view;
    view.resize(600, 400);
    QSignalSpy spy(&view, &CalendarView::shownDaysChanged);
    view.setAnchorDate(QDate(2026, 12, 17));
    view.setViewType(ViewType::Month);
    // A month is shown as six full weeks of seven days, 42 in total, including days of the
    // neighbouring months.
    EXPECT_EQ(view.shownDays().size(), 42);
    ViewRange r;
    r.firstDayOfWeek = 1;
    view.setViewRange(r);
    // 1 December 2026 is a Tuesday. With 1 as first day of the week the grid starts on the Sunday
    // before, 29 November, where a Monday start would give the 30th.
    EXPECT_EQ(view.shownDays().first(), QDate(2026, 11, 29));
    view.setViewType(ViewType::Day);
    EXPECT_EQ(view.shownDays(), QList<QDate>{QDate(2026, 12, 17)});
    // Four setters ran after the spy was attached; three notices are enough, so one of them may go
    // unreported.
    EXPECT_GE(spy.count(), 3);
}

TEST(Markup, SubsetWithBindingsAndEscapedValues) {
    // The second attribute follows the closing quote of the first without a space, which strict
    // XML forbids, so the converter has to tolerate it. The event path in the text is replaced by
    // the first value of the list.
    const QString html = markupToHtml(
        "<StackPanel Margin='5, 5, 5, 5' VerticalAlignment='Top'HorizontalAlignment='Center'>"
        "<TextBlock><Bold>S:</Bold> /Calendar/Events/Event/Subject <Run Foreground='Red'>x</Run>"
        "<Hyperlink Cursor='Hand'>here</Hyperlink></TextBlock></StackPanel>",
        {"<i>Dupont</i>", "", ""});
    EXPECT_TRUE(html.contains("<b>S:</b>"));
    // Markup inside a bound value is escaped, while the tags of the template itself are converted,
    // as the bold check above shows.
    EXPECT_TRUE(html.contains("&lt;i&gt;Dupont&lt;/i&gt;"));
    EXPECT_TRUE(html.contains("color:Red"));
    // The hyperlink element gives its text but no link target.
    EXPECT_FALSE(html.contains("href"));
}

TEST(DatePickerAndCaptionBar, FollowAndDriveTheView) {
    CalendarView view;
    view.resize(600, 400);
    view.setAnchorDate(QDate(2026, 12, 17));
    DatePicker picker;
    // The picker and the bar are attached after the date was set, so they have to read the view's
    // present state and not just wait for its next change.
    picker.attachToCalendar(&view);
    CaptionBar bar;
    bar.attachToCalendar(&view);
    EXPECT_EQ(bar.captionText(), QString::fromUtf8("14 - 18 décembre 2026"));
    EXPECT_TRUE(picker.isMarked(QDate(2026, 12, 14)));
    EXPECT_FALSE(picker.isMarked(QDate(2026, 12, 19)));

    emit picker.clicked(QDate(2027, 1, 6)); // a click on a day moves the view there
    // 6 January 2027 is a Wednesday, so the work week around it starts on Monday the 4th, not on
    // the clicked day.
    EXPECT_EQ(view.shownDays().first(), QDate(2027, 1, 4));
    EXPECT_TRUE(picker.isMarked(QDate(2027, 1, 8)));
    EXPECT_FALSE(picker.isMarked(QDate(2026, 12, 14)));
    EXPECT_EQ(bar.captionText(), QString::fromUtf8("4 - 8 janvier 2027"));

    bar.findChild<QToolButton*>("btnView3")->click();
    EXPECT_EQ(view.viewType(), ViewType::Month);
    bar.findChild<QToolButton*>("btnNext")->click();
    // In the month view the next button moves the anchor by one month and keeps the day number,
    // from 6 January to 6 February.
    EXPECT_EQ(view.anchorDate(), QDate(2027, 2, 6));
    // Month and year are written once when both ends share them, as in "4 - 8 janvier 2027". A
    // range across New Year spells out both ends in full.
    EXPECT_EQ(CaptionBar::rangeText({QDate(2026, 12, 28), QDate(2027, 1, 3)}),
              QString::fromUtf8("28 décembre 2026 - 3 janvier 2027"));
}

TEST(CalendarView, InPlaceEditingFollowsItsSwitchesAndTheQuery) {
    Fixture f;
    f.view.show();
    QList<EditOperation> requested;
    QList<int> queried;
    // Captured by reference, so changing it later in the test changes the answer of the handler
    // that is already connected.
    bool refuseCreation = true;
    QObject::connect(&f.view, &CalendarView::editOperationQuery, [&](EditOperation& op) {
        queried.append(op.kind);
        if (op.kind == EditOperation::InPlaceCreate)
            op.cancel = refuseCreation;
    });
    QObject::connect(&f.view, &CalendarView::editRequested,
                     [&](const EditOperation& op) { requested.append(op); });

    // F2 on the selected appointment edits its subject.
    f.view.setSelectedItem(ItemKey::of(1));
    QTest::keyClick(&f.view, Qt::Key_F2);
    // The editor is found by its object name. The same pointer is used again for the creation
    // below, so one line edit has to serve both kinds of editing.
    auto* editor = f.view.findChild<QLineEdit*>("calendarSubjectEditor");
    ASSERT_TRUE(editor && editor->isVisible());
    editor->setText("Dupont Marie");
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_EQ(requested.size(), 1);
    EXPECT_EQ(requested[0].kind, EditOperation::EditSubject);
    EXPECT_EQ(requested[0].newSubject, "Dupont Marie");

    // Typing on a selection creates in place only when switched on and allowed.
    f.view.setSelectedItem({});
    Selection s;
    s.begin = QDateTime(QDate(2026, 12, 16), QTime(11, 0));
    s.end = s.begin.addSecs(1800);
    f.view.setSelection(s);
    QTest::keyClick(&f.view, Qt::Key_M);
    // With the switch off, typing must not even reach the query; a hidden editor alone would not
    // tell this apart from a refusal.
    EXPECT_TRUE(queried.indexOf(EditOperation::InPlaceCreate) < 0);
    f.view.createInPlace = true;
    // Creation is now switched on but the handler refuses it, so the editor has to stay hidden.
    QTest::keyClick(&f.view, Qt::Key_M);
    EXPECT_FALSE(editor->isVisible());
    refuseCreation = false;
    QTest::keyClicks(&f.view, "M");
    ASSERT_TRUE(editor->isVisible());
    editor->setText("Martin");
    QTest::keyClick(editor, Qt::Key_Return);
    // Two requests in total: the subject edit and the allowed creation. The refused attempt left
    // none behind.
    ASSERT_EQ(requested.size(), 2);
    EXPECT_EQ(requested[1].kind, EditOperation::InPlaceCreate);
    // The new appointment takes its times from the selection, 11:00 to 11:30.
    EXPECT_EQ(requested[1].newStart, s.begin);
    EXPECT_EQ(requested[1].newEnd, s.end);
    EXPECT_EQ(requested[1].newSubject, "Martin");
}

TEST(CalendarView, EveryFlaggedItemTextIsAskedWhereItIsDrawn) {
    Fixture f;
    QSet<int> asked;
    // A set is enough because a text may be asked for many times in one paint, and the checks need
    // just its code.
    QObject::connect(&f.view, &CalendarView::itemTextRequested, [&](ItemTextRequest& r) {
        asked.insert(r.code);
        if (r.code == ItemTextDayHeader)
            r.text = "Date:" + r.day.toString("dd/MM/yyyy");
    });
    f.view.grab();
    EXPECT_TRUE(asked.isEmpty()); // nothing asked until flagged
    // -1 has all bits set, so it turns on each flag at once.
    f.view.itemTextFlags = -1;
    f.view.grab();
    for (int code : {ItemTextSubject, ItemTextScheduleId, ItemTextDayHeader, ItemTextTimeScaleCell,
                     ItemTextBody, ItemTextDayNumberDay, ItemTextWeekdayDay, ItemTextYearDay})
        EXPECT_TRUE(asked.contains(code)) << code;
    // Emptied before each change of view, so a code asked by the previous view can't satisfy the
    // next check.
    asked.clear();
    f.view.setViewType(ViewType::Week);
    f.view.grab();
    for (int code :
         {ItemTextWeekViewHeader, ItemTextDayNumberWeek, ItemTextWeekdayWeek, ItemTextYearWeek})
        EXPECT_TRUE(asked.contains(code)) << code;
    asked.clear();
    f.view.setViewType(ViewType::Month);
    f.view.grab();
    for (int code :
         {ItemTextMonthDayHeader, ItemTextDayNumberMonth, ItemTextWeekdayMonth, ItemTextYearMonth})
        EXPECT_TRUE(asked.contains(code)) << code;
}

TEST(CalendarView, WheelScrollingFollowsItsSwitches) {
    Fixture f;
    const QPoint at = f.cell(2, QTime(10, 0));
    // The pixel delta stays empty and the movement is given as an angle, where 120 is one notch of
    // an ordinary wheel.
    auto wheel = [&](QPoint angle) {
        QWheelEvent e(at, f.view.mapToGlobal(at), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(&f.view, &e);
    };
    const int row = f.view.scrollRow();
    wheel(QPoint(0, -120));
    // One notch towards the user moves the grid three rows down.
    EXPECT_EQ(f.view.scrollRow(), row + 3);
    f.view.enableScrollV = false;
    wheel(QPoint(0, -120));
    EXPECT_EQ(f.view.scrollRow(), row + 3);
    f.view.setViewType(ViewType::Day);
    // Vertical scrolling is still switched off here, so this also shows that the two switches are
    // independent. One sideways notch in the day view moves the date from the 17th to the 18th.
    wheel(QPoint(-120, 0));
    EXPECT_EQ(f.view.anchorDate(), QDate(2026, 12, 18));
    f.view.enableScrollH = false;
    wheel(QPoint(-120, 0));
    EXPECT_EQ(f.view.anchorDate(), QDate(2026, 12, 18));
}

TEST(CalendarView, BeforeDrawChangesTheThemePartAboutToBeDrawn) {
    Fixture f;
    // A separate copy of the standard theme, shared between the test and the view: the handler can
    // recolour it in the middle of a paint and the view sees the change.
    auto theme = std::make_shared<ThemeObject>(ThemeObject::standard());
    f.view.setThemeObject(theme);
    f.view.setPaintTheme(4);
    // Puts the sampled 09:00 and 09:30 rows inside working hours, because the handler changes just
    // the background of work cells.
    f.view.setWorkDayHours(QTime(8, 0), QTime(17, 0));
    QSet<int> kinds;
    QObject::connect(
        &f.view, &CalendarView::beforeDrawThemePart, [&](int kind, const QVariantMap& p) {
            kinds.insert(kind);
            if (kind == DrawDayViewCell) // every third work cell in green, the others white
                theme->DayView.workCellBackground = p.value("Index").toInt() % 3 == 0
                                                        ? cadrelle::text::vbRgb(200, 255, 0)
                                                        : 0xFFFFFF;
        });
    f.view.grab();
    EXPECT_TRUE(kinds.isEmpty()); // no flag, no notice
    f.view.beforeDrawFlags = -1;
    const QImage img = f.view.grab().toImage();
    for (int kind :
         {DrawTimeScale, DrawTimeScaleCaption, DrawTimeScaleCell, DrawDayViewDay, DrawDayViewCell})
        EXPECT_TRUE(kinds.contains(kind)) << kind;
    // 30-minute rows: 09:00 is row 18 (18 % 3 == 0), 09:30 row 19.
    EXPECT_EQ(img.pixelColor(f.cell(0, QTime(9, 0)) + QPoint(45, 0)), QColor(200, 255, 0));
    // 19 % 3 is 1, so the handler set white again for this cell. That shows the colour is read
    // after each notice and not once per paint.
    EXPECT_EQ(img.pixelColor(f.cell(0, QTime(9, 30)) + QPoint(45, 0)), QColor(255, 255, 255));
    kinds.clear();
    f.view.setViewType(ViewType::Month);
    f.view.grab();
    for (int kind : {DrawMonthViewDay, DrawMonthWeekDayHeader, DrawMonthWeekHeader})
        EXPECT_TRUE(kinds.contains(kind)) << kind;
    // The flags are still set to -1, so the silence checked below comes from the missing theme
    // object.
    f.view.setThemeObject(nullptr);
    kinds.clear();
    f.view.grab();
    EXPECT_TRUE(kinds.isEmpty()); // without a theme object, nothing is raised
}

// Row 18 has to mean 09:00 on the clock, not nine elapsed hours. In Paris, midnight plus nine
// elapsed hours is 10:00 on 29 March and 08:00 on 25 October.
TEST(CalendarView, TheHitTestGivesTheWallClockTimeOfTheCellOnDaylightSavingSundays) {
    // Europe/Paris: 29 March 2026 has 23 hours, 25 October 25.
    for (const QDate day : {QDate(2026, 3, 29), QDate(2026, 10, 25)}) {
        CalendarView view;
        view.resize(400, 500);
        view.setViewType(ViewType::Day);
        view.setAnchorDate(day);
        view.scrollToTime(QTime(9, 0));
        const auto& g = view.geometry();
        const int scale = g.options.timeScaleMinutes;
        for (const QTime t : {QTime(9, 0), QTime(10, 0), QTime(11, 30)}) {
            const QPoint cell = g.cellRect(0, (t.hour() * 60 + t.minute()) / scale).center();
            const auto hit = view.hitTest(cell);
            EXPECT_EQ(hit.cellStart.date(), day);
            EXPECT_EQ(hit.cellStart.time(), t) << day.toString().toStdString();
            EXPECT_EQ(view.hitTest(QPoint(10, cell.y())).cellStart.time(), t); // the time scale
        }
        view.scrollToTime(QTime(1, 0));
        // 150 / 30 is row 5. In Paris 02:30 doesn't exist on the March day and occurs twice on the
        // October one, so the checks ask for a valid time on the right day and leave the hour
        // open.
        const auto gap = view.hitTest(view.geometry().cellRect(0, 150 / scale).center()); // 02:30
        EXPECT_TRUE(gap.cellStart.isValid());
        EXPECT_EQ(gap.cellStart.date(), day);
    }
}

TEST(CalendarView, RightToLeftMirrorsTheDayHeadersWithTheDays) {
    CalendarView view;
    view.resize(652, 400);
    view.setAnchorDate(QDate(2026, 12, 17));
    view.setResourceNames({"John", "Jane"});
    view.setRightToLeft(true);
    const auto& g = view.geometry();
    // Five days for each of two names give ten columns.
    ASSERT_EQ(g.columns.size(), 10);
    // The first day of John stands on the right.
    EXPECT_GT(g.columns[0].grid.left(), g.columns[9].grid.left());
    for (const DayColumn& c : g.columns) {
        EXPECT_TRUE(c.dayHeader.left() <= c.grid.left() && c.dayHeader.right() >= c.grid.right())
            << c.date.toString().toStdString();
        const auto onDay = view.hitTest(c.header.center());
        EXPECT_EQ(onDay.date, c.date);
        EXPECT_EQ(onDay.code, HitDayHeader);
        // Takes x from the day's grid and y from its header. A header left unmirrored above
        // mirrored days would answer with another column's name or date.
        const auto onName = view.hitTest(QPoint(c.grid.center().x(), c.dayHeader.center().y()));
        EXPECT_EQ(onName.group, c.group) << c.groupName.toStdString();
        EXPECT_EQ(onName.date, c.date);
    }
}
