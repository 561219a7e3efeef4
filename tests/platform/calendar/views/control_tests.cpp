// The calendar control over a real store file: drags, cut, copy and paste go
// through the provider with one notice each, and the pre-populate notice
// lets the owner set the icons that are drawn.
#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/model/RecurrencePattern.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/calendar/views/CalendarControl.h"

#include "TestSupport.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace cadrelle::calendar;

namespace {

// A shown 700 by 500 calendar on a fresh XML store, anchored on Thursday 17 December 2026, so day
// index 0 is Monday the 14th and index 3 the 17th. The provider pointer is borrowed from the
// control and is valid only while the fixture lives.
struct Fixture {
    // Declared first, so it is destroyed last: the control is gone before the folder that holds
    // its store.
    cadrelle::testing::TempFolder tmp;
    CalendarControl control;
    CalendarDataProvider* provider = nullptr;
    Fixture() {
        control.resize(700, 500);
        control.show();
        QCoreApplication::processEvents(); // lays the view out at its size
        // Taken before the connection string is set, so the tests rely on setDataProvider keeping
        // the same provider object.
        provider = control.dataProvider();
        EXPECT_TRUE(
            control.setDataProvider("Provider=XML;Data Source='" + tmp.file("events.xml") + "';"));
        EXPECT_TRUE(provider->create());
        control.activeView()->setAnchorDate(QDate(2026, 12, 17));
        control.activeView()->scrollToTime(QTime(8, 0));
    }
    CalendarEventPtr add(const QString& subject, int day, int hour) {
        CalendarEventPtr e = provider->createEvent();
        e->Subject = subject;
        e->StartDateTime = QDateTime(QDate(2026, 12, day), QTime(hour, 0));
        e->EndDateTime = e->StartDateTime.addSecs(3600);
        EXPECT_TRUE(provider->addEvent(e));
        return e;
    }
    // Turns a time into a row by whole division, so a time inside a row finds that row: with
    // 30-minute rows, 09:30 is 570 / 30 = row 19. The point lies 20 pixels left of the cell's
    // middle and is good only for the current layout and scroll position.
    QPoint cellCentre(int dayIndex, const QTime& t) const {
        const auto& g = control.activeView()->geometry();
        return g.cellRect(dayIndex, (t.hour() * 60 + t.minute()) / g.options.timeScaleMinutes)
                   .center() -
               QPoint(20, 0);
    }
};

} // namespace

TEST(CalendarControl, ADragChangesTheAppointmentOnceThroughTheProvider) {
    Fixture f;
    f.add("Dupont", 15, 9);
    ASSERT_TRUE(f.control.populate());
    ASSERT_EQ(f.control.activeView()->items().size(), 1);
    QSignalSpy changed(f.provider, &CalendarDataProvider::eventChanged);
    bool cancel = true;
    // Asked before the edit is made; op.cancel set to true refuses it. The flag is captured by
    // reference, so the same handler refuses the first drag and lets the second through.
    QObject::connect(&f.control, &CalendarControl::isEditOperationDisabled,
                     [&](EditOperation& op, const CalendarEventPtr& e) {
                         EXPECT_EQ(e->Subject, "Dupont");
                         op.cancel = cancel;
                     });
    // Presses in the second half of the 09:00 appointment on Tuesday, nudges the mouse a little,
    // then drops it on Thursday at 14:30.
    auto drag = [&] {
        QWidget* v = f.control.activeView();
        const QPoint from = f.cellCentre(1, QTime(9, 30));
        const QPoint to = f.cellCentre(3, QTime(14, 30));
        QTest::mousePress(v, Qt::LeftButton, {}, from);
        QTest::mouseMove(v, from + QPoint(8, 8));
        QTest::mouseMove(v, to);
        QTest::mouseRelease(v, Qt::LeftButton, {}, to);
    };
    drag();
    EXPECT_EQ(changed.count(), 0);
    ASSERT_EQ(f.control.hitTest(f.cellCentre(1, QTime(9, 30))).event->Subject, "Dupont");
    cancel = false;
    drag();
    ASSERT_EQ(changed.count(), 1);
    ASSERT_TRUE(f.control.populate());
    const auto items = f.control.activeView()->items();
    ASSERT_EQ(items.size(), 1);
    // The grip is kept: picked up at 09:30, thirty minutes into the appointment, and dropped at
    // 14:30, it starts at 14:00.
    EXPECT_EQ(items[0].start, QDateTime(QDate(2026, 12, 17), QTime(14, 0)));
}

TEST(CalendarControl, CutCopyAndPasteThroughTheProvider) {
    Fixture f;
    f.add("Martin", 16, 10);
    f.control.populate();
    EXPECT_FALSE(f.control.canCopy());
    f.control.select(f.control.keyOfEvent(f.provider->events().value(0)));
    ASSERT_TRUE(f.control.canCopy());
    f.control.copy();
    Selection s;
    s.begin = QDateTime(QDate(2026, 12, 18), QTime(11, 0));
    s.end = s.begin.addSecs(1800);
    f.control.activeView()->setSelection(s);
    QSignalSpy added(f.provider, &CalendarDataProvider::eventAdded);
    QSignalSpy deleted(f.provider, &CalendarDataProvider::eventDeleted);
    ASSERT_TRUE(f.control.canPaste());
    f.control.paste();
    EXPECT_EQ(added.count(), 1);
    f.control.populate();
    ASSERT_EQ(f.control.activeView()->items().size(), 2);

    // The kit's own deletion asks first; a cancel keeps the appointment.
    bool cancel = true;
    // The last argument comes by reference and carries the answer back: true stops the deletion,
    // so the first cut must send no eventDeleted.
    QObject::connect(f.provider, &CalendarDataProvider::beforeEditOperation,
                     [&](int, const QList<CalendarEventPtr>&, bool& c) { c = cancel; });
    f.control.select(f.control.keyOfEvent(f.provider->events().value(0)));
    f.control.cut();
    EXPECT_EQ(deleted.count(), 0);
    cancel = false;
    // No new select() here: the refused cut has to leave the appointment selected for this one to
    // work.
    f.control.cut();
    EXPECT_EQ(deleted.count(), 1);
    f.control.populate();
    EXPECT_EQ(f.control.activeView()->items().size(), 1);
}

TEST(CalendarControl, PrePopulateSetsTheIconsThatAreDrawn) {
    Fixture f;
    QList<int> groups;
    // The notice comes with one day's events at a time, group being the index of the shown day.
    // Old icons are cleared first, since an event met again on a later read could otherwise gather
    // them.
    QObject::connect(&f.control, &CalendarControl::prePopulate,
                     [&](int group, QList<CalendarEventPtr>& events) {
                         groups.append(group);
                         for (auto& e : events) {
                             e->customIcons.clear();
                             e->customIcons.add(group == 0 ? 4 : 6);
                         }
                     });
    f.add("A", 14, 9); // each add re-reads the shown days
    f.add("B", 14, 11);
    groups.clear();
    f.add("C", 16, 9);
    // Day 0 is Monday the 14th, called once for both A and B, and day 2 is the 16th; the empty
    // days raise no notice.
    EXPECT_EQ(groups, (QList<int>{0, 2}));
    const auto items = f.control.activeView()->items();
    ASSERT_EQ(items.size(), 3);
    for (const auto& it : items)
        EXPECT_EQ(it.icons, QList<int>{it.start.date().day() == 14 ? 4 : 6})
            << it.subject.toStdString();
}

TEST(CalendarControl, ResourcesSideBySideInTheDayViews) {
    Fixture f;
    auto john = std::make_shared<CalendarResource>();
    john->name = "John";
    john->setDataProvider(f.provider, false);
    john->addScheduleId(1);
    auto jane = std::make_shared<CalendarResource>();
    jane->name = "Jane";
    jane->setDataProvider(f.provider, false);
    jane->addScheduleId(2);
    // One shown day and two resources give two columns, one per resource in the order given.
    f.control.activeView()->setViewType(ViewType::Day);
    f.control.setResources({john, jane});
    for (int schedule : {1, 2}) {
        CalendarEventPtr e = f.provider->createEvent();
        e->Subject = schedule == 1 ? "pour John" : "pour Jane";
        e->ScheduleID = schedule;
        e->StartDateTime = QDateTime(QDate(2026, 12, 17), QTime(9, 0));
        e->EndDateTime = e->StartDateTime.addSecs(3600);
        ASSERT_TRUE(f.provider->addEvent(e));
    }
    const auto& g = f.control.activeView()->geometry();
    ASSERT_EQ(g.columns.size(), 2);
    EXPECT_EQ(g.columns[0].groupName, "John");
    EXPECT_EQ(g.columns[1].groupName, "Jane");
    const QPoint inJane = g.cellRect(1, 19).center() - QPoint(20, 0); // 09:30
    const auto hit = f.control.hitTest(inJane);
    ASSERT_TRUE(hit.event);
    EXPECT_EQ(hit.event->Subject, "pour Jane");
    const QPoint inJohn = g.cellRect(0, 19).center() - QPoint(20, 0);
    EXPECT_EQ(f.control.hitTest(inJohn).event->Subject, "pour John");

    // A copy pasted into Jane's column lands in her schedule.
    f.control.activeView()->setSelectedItem(f.control.activeView()->hitTest(inJohn).key);
    f.control.copy();
    // Row 28 is 14:00, free in Jane's column; the click selects that time together with the
    // column's group, and the paste lands in that group's schedule.
    QTest::mouseClick(f.control.activeView(), Qt::LeftButton, {},
                      g.cellRect(1, 28).center() + QPoint(40, 0));
    EXPECT_EQ(f.control.activeView()->selection().group, 1);
    f.control.paste();
    int inJaneSchedule = 0;
    f.control.populate();
    // John's original keeps schedule 1 and Jane's own appointment has another subject, so only the
    // pasted copy matches both conditions.
    for (const auto& it : f.control.activeView()->items())
        if (f.control.eventOfKey(it.key)->Subject == "pour John" &&
            f.control.eventOfKey(it.key)->ScheduleID == 2)
            ++inJaneSchedule;
    EXPECT_EQ(inJaneSchedule, 1);
}

TEST(CalendarControl, ShownDaysFirstThenTheMonthAMomentLater) {
    Fixture f;
    f.add("cette semaine", 16, 9);
    f.add("dans deux semaines", 30, 9);
    // Leaving for February and coming back makes the December days be read afresh, so what is
    // loaded no longer comes from the two adds.
    f.control.activeView()->setAnchorDate(QDate(2027, 2, 3)); // another month
    f.control.activeView()->setAnchorDate(QDate(2026, 12, 17));
    ASSERT_EQ(f.provider->events().size(), 1); // the shown week only, at once
    EXPECT_EQ(f.provider->events()[0]->Subject, "cette semaine");
    // Runs the event loop so the delayed read of the month can happen; the grid of December takes
    // in the 30th.
    QTest::qWait(600);
    EXPECT_EQ(f.provider->events().size(), 2); // then the whole month grid
    // Switching views inside the month reads nothing new.
    f.control.setViewType(ViewType::Month);
    EXPECT_TRUE(f.provider->wasSkipped());
    EXPECT_EQ(f.control.activeView()->items().size(), 2);
}

TEST(CalendarControl, ARebuiltLabelListRecoloursTheShownAppointments) {
    Fixture f;
    f.provider->labels().add(3, "Praticien 1:Visite", 0x00FFFF);
    CalendarEventPtr e = f.provider->createEvent();
    e->Subject = "Visite";
    e->LabelID = 3;
    e->StartDateTime = QDateTime(QDate(2026, 12, 16), QTime(9, 0));
    e->EndDateTime = e->StartDateTime.addSecs(1800);
    ASSERT_TRUE(f.provider->addEvent(e));
    ASSERT_EQ(f.control.activeView()->items().size(), 1);
    EXPECT_EQ(f.control.activeView()->items()[0].labelColor, 0x00FFFFu);
    // The new label keeps id 3, so the appointment's LabelID still finds it and only the colour
    // differs; labelsChanged() makes the shown items take it, with no populate() from the test.
    f.provider->labels().clear();
    f.provider->labels().add(3, "Praticien 1:Visite", 0xFF0000);
    f.control.labelsChanged();
    EXPECT_EQ(f.control.activeView()->items()[0].labelColor, 0xFF0000u);
}

TEST(CalendarControl, TheCalendarsWorkWeekAndFirstDayReachItsSeries) {
    Fixture f;
    CalendarEventPtr e = f.provider->createEvent();
    e->Subject = "Ouvré";
    e->StartDateTime = QDateTime(QDate(2026, 12, 7), QTime(9, 0));
    e->EndDateTime = e->StartDateTime.addSecs(1800);
    auto pattern = e->createRecurrence();
    pattern->Options.type = RecurrenceDaily;
    pattern->Options.everyWorkDay = true;
    ASSERT_TRUE(f.provider->addEvent(e));
    CalendarEventPtr fortnight = f.provider->createEvent();
    fortnight->Subject = "Quinzaine";
    fortnight->StartDateTime = QDateTime(QDate(2026, 12, 7), QTime(11, 0));
    fortnight->EndDateTime = fortnight->StartDateTime.addSecs(1800);
    auto every2 = fortnight->createRecurrence();
    // The interval counts calendar weeks, so the first day of the week decides the dates. With
    // weeks from Sunday, 6 to 12 December holds only Monday the 7th, as the 6th is before the
    // start; 13 to 19 is skipped, and 20 to 26 gives the 20th and 21st.
    every2->Options.interval = 2;
    every2->Options.dayMask = 1 | 2; // Sunday and Monday
    ASSERT_TRUE(f.provider->addEvent(fortnight));
    // Keeps only items on shown days, as the view may hold others once more of the month is read.
    auto shownOn = [&](const QString& subject) {
        QStringList days;
        const QList<QDate> shown = f.control.activeView()->shownDays();
        for (const auto& it : f.control.activeView()->items())
            if (it.subject == subject && shown.contains(it.start.date()))
                days << it.start.toString("dd");
        days.sort();
        return days.join(" ").toStdString();
    };
    // A practice open on Saturdays, whose weeks begin on Sunday.
    ViewRange range;
    // Monday to Saturday: the bits run from 1 for Sunday to 64 for Saturday, and Sunday is left
    // out.
    range.workWeekMask = 2 | 4 | 8 | 16 | 32 | 64;
    range.firstDayOfWeek = 1;
    f.control.setViewType(ViewType::Week);
    f.control.activeView()->setViewRange(range);
    f.control.activeView()->setAnchorDate(QDate(2026, 12, 16));
    EXPECT_EQ(shownOn("Ouvré"), "14 15 16 17 18 19");
    f.control.activeView()->setAnchorDate(QDate(2026, 12, 9));
    EXPECT_EQ(shownOn("Quinzaine"), "07");
    f.control.activeView()->setAnchorDate(QDate(2026, 12, 23));
    EXPECT_EQ(shownOn("Quinzaine"), "20 21");
}
