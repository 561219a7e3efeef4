// Moving an appointment on each kind of store: an occurrence moved outside
// its series' dates is still read (shown and reminded), and a move or a new
// reminder lead makes the reminder fall due again at the new time.
#include "CalendarOnStore.h"

#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/model/RecurrencePattern.h"
#include "platform/calendar/reminders/CalendarReminders.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace cadrelle::calendar;
using cadrelle::testing::TempFolder;

namespace {

QDateTime at(int month, int day, int hour, int minute = 0) {
    return QDateTime(QDate(2026, month, day), QTime(hour, minute));
}

// One workstation on a store of the kind under test; a second one on the
// same store is a restart.
struct Workstation : CalendarOnStore {
    Workstation(const QString& kind, const TempFolder& folder)
        : CalendarOnStore(kind, folder.path()) {}
    QList<CalendarEventPtr> read(const QDateTime& from, const QDateTime& to) {
        EXPECT_TRUE(provider.populate(from, to)) << provider.lastError().toStdString();
        return provider.events();
    }
    // The due reminders, "subject dd/MM hh:mm" in the order they fell due.
    std::string due(const QDateTime& now) {
        CalendarReminders reminders(provider);
        reminders.setMonitoring(true);
        EXPECT_TRUE(reminders.check(now)) << reminders.lastError().toStdString();
        QStringList list;
        for (const auto& reminder : reminders.all())
            list << reminder->event()->Subject + " " +
                        reminder->event()->StartDateTime.toString("dd/MM hh:mm");
        return list.join(", ").toStdString();
    }
};

CalendarEventPtr reminded(const QString& subject, const QDateTime& start) {
    auto event = CalendarEvent::create();
    event->Subject = subject;
    event->StartDateTime = start;
    event->EndDateTime = start.addSecs(1800);
    event->IsReminder = true;
    event->ReminderMinutesBeforeStart = 15;
    return event;
}

// The same as a series, weekly from start, its last date `last`.
CalendarEventPtr remindedSeries(const QString& subject, const QDateTime& start, const QDate& last) {
    auto series = reminded(subject, start);
    const auto pattern = series->createRecurrence();
    pattern->PatternEndMethod = PatternEndByDate;
    pattern->PatternEndDate = last;
    return series;
}

class MovedAppointments : public testing::TestWithParam<const char*> {};

// Mondays 7, 14 and 21 December at 09:00, stored through `w`, the first one
// then moved to Tuesday 8th there. Sets the moved occurrence's ID and the
// series' master.
void storeMondaysOneMoved(Workstation& w, int& moved, CalendarEventPtr& master) {
    auto series = remindedSeries("Kiné", at(12, 7, 9), QDate(2026, 12, 21));
    ASSERT_TRUE(w.provider.addEvent(series));
    auto shown = w.read(at(12, 7, 0), at(12, 22, 0));
    ASSERT_EQ(shown.size(), 3);
    shown[0]->StartDateTime = at(12, 8, 9);
    shown[0]->EndDateTime = at(12, 8, 9, 30);
    ASSERT_TRUE(w.provider.changeEvent(shown[0]));
    moved = shown[0]->EventID;
    master = shown[1]->recurrencePattern()->masterEvent();
    ASSERT_TRUE(master);
}

// Another workstation moves the second Monday to Tuesday 15th, 11:00, unseen
// by the first one. Sets its ID.
void moveTheSecondMonday(Workstation& other, int& moved) {
    auto theirs = other.read(at(12, 14, 0), at(12, 15, 0));
    ASSERT_EQ(theirs.size(), 1);
    theirs[0]->StartDateTime = at(12, 15, 11);
    theirs[0]->EndDateTime = at(12, 15, 11, 30);
    ASSERT_TRUE(other.provider.changeEvent(theirs[0]));
    moved = theirs[0]->EventID;
}

} // namespace

TEST_P(MovedAppointments, AnOccurrenceMovedOutsideItsSeriesIsShownAndReminds) {
    TempFolder folder;
    {
        Workstation first(GetParam(), folder);
        // Wednesdays 2, 9 and 16 December, 10:00.
        auto series = remindedSeries("Kiné", at(12, 2, 10), QDate(2026, 12, 16));
        ASSERT_TRUE(first.provider.addEvent(series));
        auto last = first.read(at(12, 16, 0), at(12, 17, 0));
        ASSERT_EQ(last.size(), 1);
        last[0]->StartDateTime = at(12, 23, 10); // a week after the series' end
        last[0]->EndDateTime = at(12, 23, 10, 30);
        ASSERT_TRUE(first.provider.changeEvent(last[0])) << first.provider.lastError().toStdString();
        auto firstOne = first.read(at(12, 2, 0), at(12, 3, 0));
        ASSERT_EQ(firstOne.size(), 1);
        firstOne[0]->StartDateTime = at(11, 25, 10); // a week before its start
        firstOne[0]->EndDateTime = at(11, 25, 10, 30);
        ASSERT_TRUE(first.provider.changeEvent(firstOne[0]));
    }
    Workstation next(GetParam(), folder); // after a restart
    const auto late = next.read(at(12, 21, 0), at(12, 28, 0));
    ASSERT_EQ(late.size(), 1);
    EXPECT_EQ(late[0]->StartDateTime, at(12, 23, 10));
    EXPECT_EQ(late[0]->RecurrenceState, RecurrenceException);
    const auto early = next.read(at(11, 23, 0), at(11, 30, 0));
    ASSERT_EQ(early.size(), 1);
    EXPECT_EQ(early[0]->StartDateTime, at(11, 25, 10));
    EXPECT_EQ(next.read(at(11, 30, 0), at(12, 21, 0)).size(), 1); // the 9th only
    EXPECT_EQ(next.due(at(12, 23, 9, 50)), "Kiné 23/12 10:00");
    EXPECT_EQ(next.due(at(11, 25, 9, 50)), "Kiné 25/11 10:00");
}

TEST_P(MovedAppointments, ADismissedReminderFallsDueAgainAfterAMoveOrANewLead) {
    TempFolder folder;
    Workstation w(GetParam(), folder);
    ASSERT_TRUE(w.provider.addEvent(reminded("Dupont", at(12, 17, 10))));
    auto series = remindedSeries("Kiné", at(12, 14, 9), QDate(2026, 12, 17));
    series->recurrencePattern()->Options.type = RecurrenceDaily; // every day to the 17th
    ASSERT_TRUE(w.provider.addEvent(series));
    auto dismissAll = [&](const QDateTime& now) {
        CalendarReminders reminders(w.provider);
        reminders.setMonitoring(true);
        ASSERT_TRUE(reminders.check(now));
        ASSERT_TRUE(reminders.dismissAll());
    };
    dismissAll(at(12, 17, 9, 55));
    EXPECT_EQ(w.due(at(12, 17, 9, 56)), "");

    // Both moved to the next week: due again there.
    for (const auto& e : w.read(at(12, 17, 0), at(12, 18, 0))) {
        e->StartDateTime = e->StartDateTime.addDays(7);
        e->EndDateTime = e->EndDateTime.addDays(7);
        ASSERT_TRUE(w.provider.changeEvent(e)) << w.provider.lastError().toStdString();
    }
    EXPECT_EQ(w.due(at(12, 24, 9, 55)), "Kiné 24/12 09:00, Dupont 24/12 10:00");

    // Dismissed again, then given an hour's lead: due again.
    dismissAll(at(12, 24, 9, 56));
    for (const auto& e : w.read(at(12, 24, 0), at(12, 25, 0)))
        if (e->Subject == "Dupont") {
            e->ReminderMinutesBeforeStart = 60;
            ASSERT_TRUE(w.provider.changeEvent(e));
        }
    EXPECT_EQ(w.due(at(12, 24, 9, 57)), "Dupont 24/12 10:00");
    // A change that moves nothing keeps the dismissal.
    dismissAll(at(12, 24, 9, 58));
    for (const auto& e : w.read(at(12, 24, 0), at(12, 25, 0))) {
        e->Location = "Cabinet";
        ASSERT_TRUE(w.provider.changeEvent(e));
    }
    EXPECT_EQ(w.due(at(12, 24, 9, 59)), "");
}

// The provider's own copy of an occurrence moved where its series has no
// dates (as a dialog or the selection holds it) keeps its series while the
// same provider reads a range where the series has nothing (the reminders'
// range, another week or month): a change or a deletion from it is stored
// as when it is read fresh.
TEST_P(MovedAppointments, AHeldCopyOfAMovedOccurrenceKeepsItsSeriesAcrossOtherReads) {
    const QDateTime january(QDate(2027, 1, 13), QTime(10, 0));
    const struct {
        const char* where;
        QDateTime original;
        QDateTime moved;
        QDateTime otherFrom;
        QDateTime otherTo;
    } cases[] = {
        {"before its start", at(12, 2, 10), at(11, 25, 10), at(11, 9, 0), at(11, 16, 0)},
        {"after its end", at(12, 16, 10), at(12, 23, 10), at(12, 28, 0),
         QDateTime(QDate(2027, 1, 4), QTime(0, 0))},
        {"into a month it no longer reaches", at(12, 9, 10), january,
         QDateTime(QDate(2027, 2, 1), QTime(0, 0)), QDateTime(QDate(2027, 3, 1), QTime(0, 0))},
    };
    for (const auto& c : cases)
        for (const bool deleting : {false, true}) {
            SCOPED_TRACE(std::string(c.where) + (deleting ? ", deleted" : ", changed"));
            TempFolder folder;
            Workstation w(GetParam(), folder);
            {
                // Wednesdays 2, 9 and 16 December, 10:00; one of them moved.
                // Only the provider holds the series after that.
                auto series = remindedSeries("Kiné", at(12, 2, 10), QDate(2026, 12, 16));
                ASSERT_TRUE(w.provider.addEvent(series));
                auto day = w.read(c.original, c.original.addDays(1));
                ASSERT_EQ(day.size(), 1);
                day[0]->StartDateTime = c.moved;
                day[0]->EndDateTime = c.moved.addSecs(1800);
                ASSERT_TRUE(w.provider.changeEvent(day[0])) << w.provider.lastError().toStdString();
            }

            // The copy held, with what it was read as.
            const QDateTime week = c.moved.addDays(-3);
            const auto shown = w.read(week, week.addDays(7));
            ASSERT_EQ(shown.size(), 1);
            const CalendarEventPtr held = shown[0];
            ASSERT_EQ(held->RecurrenceState, RecurrenceException);
            const CalendarEventPtr read = held->clone();
            EXPECT_TRUE(w.read(c.otherFrom, c.otherTo).isEmpty());

            if (deleting) {
                EXPECT_TRUE(w.provider.deleteEvent(held)) << w.provider.lastError().toStdString();
            } else {
                held->Location = "Cabinet 2";
                EXPECT_TRUE(w.provider.changeEventIfUnchanged(held, read))
                    << w.provider.lastError().toStdString();
            }
            Workstation next(GetParam(), folder); // read fresh
            const auto after = next.read(week, week.addDays(7));
            if (deleting) {
                EXPECT_TRUE(after.isEmpty());
            } else {
                ASSERT_EQ(after.size(), 1);
                EXPECT_EQ(after[0]->Location, "Cabinet 2");
                EXPECT_EQ(after[0]->StartDateTime, c.moved);
                EXPECT_EQ(after[0]->RecurrenceState, RecurrenceException);
            }
            // The rest of the series as it was.
            const bool movedInDecember =
                c.moved.date().year() == 2026 && c.moved.date().month() == 12;
            EXPECT_EQ(next.read(at(12, 1, 0), at(12, 31, 0)).size(),
                      movedInDecember && !deleting ? 3 : 2);
        }

    // An occurrence that belongs to no stored series is refused, saying why.
    TempFolder folder;
    Workstation w(GetParam(), folder);
    auto loose = reminded("Kiné", at(12, 9, 10));
    loose->EventID = 1;
    loose->RecurrenceState = RecurrenceException;
    EXPECT_FALSE(w.provider.deleteEvent(loose));
    EXPECT_EQ(w.provider.lastError().toStdString(),
              "Cette occurrence n'est rattachée à aucune série enregistrée.");
}

INSTANTIATE_TEST_SUITE_P(Stores, MovedAppointments, testing::Values("mdb", "xml", "custom"));

TEST_P(MovedAppointments, AnExceptionInTheAutumnsRepeatedHourReplacesItsOccurrence) {
    // Europe/Paris: on 25 October 2026 the hour from 02:00 to 03:00 comes twice.
    TempFolder folder;
    Workstation w(GetParam(), folder);
    auto series = reminded("Garde", at(10, 23, 2, 30)); // every day at 02:30
    series->createRecurrence()->Options.type = RecurrenceDaily;
    ASSERT_TRUE(w.provider.addEvent(series));
    auto day = w.read(at(10, 25, 0), at(10, 26, 0));
    ASSERT_EQ(day.size(), 1);
    day[0]->Subject = "Garde (Martin)";
    ASSERT_TRUE(w.provider.changeEvent(day[0]));
    Workstation again(GetParam(), folder);
    day = again.read(at(10, 25, 0), at(10, 26, 0));
    ASSERT_EQ(day.size(), 1);
    EXPECT_EQ(day[0]->Subject, "Garde (Martin)");
    EXPECT_EQ(day[0]->RecurrenceState, RecurrenceException);
    EXPECT_EQ(day[0]->StartDateTime.time(), QTime(2, 30));
}

// A deleted series takes its exceptions along, and its notice names them
// all, also one that another workstation stored after this one read the
// series: whoever keeps copies of appointments by id can drop theirs.
TEST(MovedAppointmentsShared, ADeletedSeriesNoticeNamesEveryExceptionItTook) {
    TempFolder folder;
    Workstation first("mdb", folder);
    int movedHere = 0;
    CalendarEventPtr master;
    ASSERT_NO_FATAL_FAILURE(storeMondaysOneMoved(first, movedHere, master));
    Workstation second("mdb", folder);
    int movedThere = 0;
    ASSERT_NO_FATAL_FAILURE(moveTheSecondMonday(second, movedThere));

    QList<int> named;
    QObject::connect(&first.provider, &CalendarDataProvider::eventDeleted,
                     [&](const CalendarEventPtr& deleted) {
                         named << deleted->EventID;
                         if (const auto p = deleted->recurrencePattern())
                             for (const CalendarEventPtr& exception : p->exceptions())
                                 named << exception->EventID;
                     });
    ASSERT_TRUE(first.provider.deleteEvent(master)) << first.provider.lastError().toStdString();
    std::sort(named.begin(), named.end());
    QList<int> expected{master->EventID, movedHere, movedThere};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(named, expected);
    EXPECT_TRUE(second.read(at(12, 1, 0), at(12, 31, 0)).isEmpty());
}

// A series changed without its exceptions (made plain, or given a pattern
// that drops them) takes them out of the store, and its change notice names
// every one, also one that another workstation stored unseen here; a change
// that keeps them names none.
TEST_P(MovedAppointments, AChangedSeriesNoticeNamesTheExceptionsItDropped) {
    for (const bool plain : {false, true}) {
        SCOPED_TRACE(plain ? "made plain" : "Tuesdays");
        TempFolder folder;
        Workstation first(GetParam(), folder);
        int movedHere = 0;
        CalendarEventPtr master;
        ASSERT_NO_FATAL_FAILURE(storeMondaysOneMoved(first, movedHere, master));

        QList<int> named;
        int notices = 0;
        QObject::connect(&first.provider, &CalendarDataProvider::eventChanged,
                         [&](const CalendarEventPtr&) {
                             ++notices;
                             named.clear();
                             for (const CalendarEventPtr& e : first.provider.droppedExceptions())
                                 named << e->EventID;
                         });
        // One more week, the exception kept.
        master->recurrencePattern()->PatternEndDate = QDate(2026, 12, 28);
        ASSERT_TRUE(first.provider.changeEvent(master)) << first.provider.lastError().toStdString();
        EXPECT_EQ(notices, 1);
        EXPECT_TRUE(named.isEmpty());

        Workstation second(GetParam(), folder);
        int movedThere = 0;
        ASSERT_NO_FATAL_FAILURE(moveTheSecondMonday(second, movedThere));

        if (plain) {
            master->removeRecurrence();
        } else {
            const auto p = master->recurrencePattern();
            p->Options.dayMask = 1 << 2; // Tuesdays
            p->PatternStartDate = QDate(2026, 12, 8);
            p->removeAllExceptions();
            master->updateRecurrence(p);
        }
        ASSERT_TRUE(first.provider.changeEvent(master)) << first.provider.lastError().toStdString();
        EXPECT_EQ(notices, 2);
        std::sort(named.begin(), named.end());
        QList<int> expected{movedHere, movedThere};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(named, expected);
        EXPECT_TRUE(first.provider.droppedExceptions().isEmpty()) << "outside the notice";
        const auto left = second.read(at(12, 1, 0), at(12, 31, 0));
        EXPECT_EQ(left.size(), plain ? 1 : 3);
        for (const CalendarEventPtr& e : left)
            EXPECT_TRUE(e->EventID != movedHere && e->EventID != movedThere);
    }
}
