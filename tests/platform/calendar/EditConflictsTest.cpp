// Two workstations on each kind of store: a change made from a copy read
// earlier is stored only while the store still holds what was read. A move
// or a deletion made meanwhile by the other workstation (a second process)
// is never written over nor brought back: the change stores nothing and
// says whether the appointment was changed or deleted, and the stored
// version can be read back to start again from it.
#include "CalendarOnStore.h"

#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/model/RecurrencePattern.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QProcess>

using namespace cadrelle::calendar;
using cadrelle::testing::TempFolder;

namespace {

QDateTime at(int day, int hour, int minute = 0) {
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute));
}

const QDateTime kMarch = at(1, 0);
const QDateTime kApril = QDateTime(QDate(2026, 4, 1), QTime(0, 0));

struct Workstation : CalendarOnStore {
    Workstation(const QString& kind, const TempFolder& folder)
        : CalendarOnStore(kind, folder.path()) {}
    // The shown appointment of that subject starting at `start`.
    CalendarEventPtr find(const QString& subject, const QDateTime& start) {
        EXPECT_TRUE(provider.populate(kMarch, kApril)) << provider.lastError().toStdString();
        for (const auto& e : provider.events())
            if (e->Subject == subject && e->StartDateTime == start)
                return e;
        return nullptr;
    }
    // Every appointment of March as "subject dd hh:mm body", in order.
    std::string march() {
        EXPECT_TRUE(provider.populate(kMarch, kApril)) << provider.lastError().toStdString();
        QList<CalendarEventPtr> events = provider.events();
        std::sort(events.begin(), events.end(),
                  [](const auto& a, const auto& b) { return a->StartDateTime < b->StartDateTime; });
        QStringList out;
        for (const auto& e : events)
            out << e->Subject + " " + e->StartDateTime.toString("dd hh:mm") +
                       (e->Body.isEmpty() ? QString() : " " + e->Body);
        return out.join(", ").toStdString();
    }
    // The second workstation does one thing to the store.
    void other(const QStringList& arguments) {
        QProcess peer;
        peer.start(cadrelle::testing::binFolder() + "/calendar_peer",
                   QStringList{connection} + arguments);
        ASSERT_TRUE(peer.waitForFinished(30000));
        ASSERT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().toStdString();
    }
    // A copy of `read` with a new body, stored only if nothing changed since.
    bool save(const CalendarEventPtr& read, const QString& body) {
        CalendarEventPtr copy = read->clone();
        if (copy->RecurrenceState == RecurrenceOccurrence)
            copy->makeAsRException();
        copy->Body = body;
        return provider.changeEventIfUnchanged(copy, read);
    }
};

CalendarEventPtr appointment(const QString& subject, const QDateTime& start) {
    auto event = CalendarEvent::create();
    event->Subject = subject;
    event->StartDateTime = start;
    event->EndDateTime = start.addSecs(1800);
    return event;
}

class EditConflicts : public testing::TestWithParam<const char*> {};

} // namespace

TEST_P(EditConflicts, AnAppointmentMovedOrDeletedElsewhereIsNotWrittenOver) {
    TempFolder folder;
    Workstation a(GetParam(), folder);
    ASSERT_TRUE(a.provider.addEvent(appointment("Dupont", at(2, 10))));
    ASSERT_TRUE(a.provider.addEvent(appointment("Martin", at(2, 11))));
    ASSERT_TRUE(a.provider.addEvent(appointment("Petit", at(2, 12))));
    const CalendarEventPtr dupont = a.find("Dupont", at(2, 10))->clone();
    const CalendarEventPtr martin = a.find("Martin", at(2, 11))->clone();
    const CalendarEventPtr petit = a.find("Petit", at(2, 12));
    ASSERT_TRUE(dupont && martin && petit);

    // Nothing changed elsewhere: stored, whatever icons the view gave it.
    petit->customIcons.add(-5);
    ASSERT_TRUE(a.save(petit->clone(), "vu")) << a.provider.lastError().toStdString();
    EXPECT_EQ(a.provider.lastConflict(), StoredSince::Unchanged);

    a.other({"moveat", "Dupont", "2026-03-02T10:00", "2026-03-04T14:00"});
    a.other({"deleteat", "Martin", "2026-03-02T11:00"});
    EXPECT_FALSE(a.save(dupont, "rappeler"));
    EXPECT_EQ(a.provider.lastConflict(), StoredSince::Changed);
    EXPECT_FALSE(a.save(martin, "annulé ?"));
    EXPECT_EQ(a.provider.lastConflict(), StoredSince::Deleted);
    EXPECT_EQ(a.march(), "Petit 02 12:00 vu, Dupont 04 14:00");

    // The stored version, read back, is the one to start again from.
    const CalendarEventPtr now = a.provider.storedVersion(dupont);
    ASSERT_TRUE(now);
    EXPECT_EQ(a.provider.lastConflict(), StoredSince::Changed);
    EXPECT_EQ(now->StartDateTime, at(4, 14));
    ASSERT_TRUE(a.save(now, "rappeler")) << a.provider.lastError().toStdString();
    EXPECT_FALSE(a.provider.storedVersion(martin));
    EXPECT_EQ(a.provider.lastConflict(), StoredSince::Deleted);
    EXPECT_EQ(a.march(), "Petit 02 12:00 vu, Dupont 04 14:00 rappeler");
}

TEST_P(EditConflicts, ASeriesKeepsTheOccurrencesMovedOrDeletedElsewhere) {
    TempFolder folder;
    Workstation a(GetParam(), folder);
    auto series = appointment("Kiné", at(2, 9)); // Mondays from 2 March
    series->createRecurrence();
    ASSERT_TRUE(a.provider.addEvent(series));
    const CalendarEventPtr first = a.find("Kiné", at(2, 9));
    ASSERT_TRUE(first);
    const CalendarEventPtr master = first->recurrencePattern()->masterEvent()->clone();
    const CalendarEventPtr on16 = a.find("Kiné", at(16, 9))->clone();
    const CalendarEventPtr on23 = a.find("Kiné", at(23, 9))->clone();
    const CalendarEventPtr on30 = a.find("Kiné", at(30, 9))->clone();

    a.other({"moveat", "Kiné", "2026-03-09T09:00", "2026-03-10T15:00"});
    a.other({"deleteat", "Kiné", "2026-03-23T09:00"});
    a.other({"moveat", "Kiné", "2026-03-30T09:00", "2026-03-31T08:00"});
    const std::string elsewhere = "Kiné 02 09:00, Kiné 10 15:00, Kiné 16 09:00, Kiné 31 08:00";
    ASSERT_EQ(a.march(), elsewhere);

    // The series as read lacks the other workstation's exceptions: saving
    // it would bring back the 9th and the 23rd and drop the 31st.
    EXPECT_FALSE(a.save(master, "bilan"));
    EXPECT_EQ(a.provider.lastConflict(), StoredSince::Changed);
    // The very occurrence changed or deleted elsewhere.
    EXPECT_FALSE(a.save(on23, "bilan"));
    EXPECT_EQ(a.provider.lastConflict(), StoredSince::Deleted);
    EXPECT_FALSE(a.save(on30, "bilan"));
    EXPECT_EQ(a.provider.lastConflict(), StoredSince::Changed);
    EXPECT_EQ(a.march(), elsewhere);

    // Another occurrence of the series is its own.
    ASSERT_TRUE(a.save(on16, "bilan")) << a.provider.lastError().toStdString();
    const CalendarEventPtr moved = a.provider.storedVersion(on30);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->StartDateTime, at(31, 8));
    EXPECT_FALSE(a.provider.storedVersion(on23));
    EXPECT_EQ(a.provider.lastConflict(), StoredSince::Deleted);
    // The series read again now holds every exception: saved whole.
    const CalendarEventPtr again = a.provider.storedVersion(master);
    ASSERT_TRUE(again);
    ASSERT_TRUE(a.save(again, "bilan")) << a.provider.lastError().toStdString();
    EXPECT_EQ(a.march(), "Kiné 02 09:00 bilan, Kiné 10 15:00, Kiné 16 09:00 bilan, "
                         "Kiné 31 08:00");
}

// A deletion from a copy read earlier deletes only what was read: an
// appointment moved elsewhere since stays, one deleted elsewhere is not
// deleted again; a series goes whole only while it holds what was read,
// while one occurrence needs only its series and itself unchanged.
TEST_P(EditConflicts, ADeletionFromAnOlderCopyDeletesOnlyWhatWasRead) {
    TempFolder folder;
    Workstation a(GetParam(), folder);
    ASSERT_TRUE(a.provider.addEvent(appointment("Dupont", at(2, 10))));
    ASSERT_TRUE(a.provider.addEvent(appointment("Martin", at(2, 11))));
    ASSERT_TRUE(a.provider.addEvent(appointment("Petit", at(2, 12))));
    auto series = appointment("Kiné", at(2, 9)); // Mondays from 2 March
    series->createRecurrence();
    ASSERT_TRUE(a.provider.addEvent(series));
    const CalendarEventPtr dupont = a.find("Dupont", at(2, 10));
    const CalendarEventPtr martin = a.find("Martin", at(2, 11));
    const CalendarEventPtr petit = a.find("Petit", at(2, 12));
    const CalendarEventPtr on16 = a.find("Kiné", at(16, 9));
    ASSERT_TRUE(dupont && martin && petit && on16);
    const CalendarEventPtr master = on16->recurrencePattern()->masterEvent();
    ASSERT_TRUE(master);
    struct Case {
        CalendarEventPtr event;
        CalendarEventPtr read;
    };
    const Case dupontCase{dupont, dupont->clone()}, martinCase{martin, martin->clone()},
        petitCase{petit, petit->clone()}, on16Case{on16, on16->clone()},
        seriesCase{master, master->clone()};

    a.other({"moveat", "Dupont", "2026-03-02T10:00", "2026-03-04T14:00"});
    a.other({"deleteat", "Martin", "2026-03-02T11:00"});
    a.other({"moveat", "Kiné", "2026-03-09T09:00", "2026-03-10T15:00"});
    int deletions = 0;
    QObject::connect(&a.provider, &CalendarDataProvider::eventDeleted,
                     [&](const CalendarEventPtr&) { ++deletions; });

    const struct {
        const char* name;
        const Case& c;
        bool deleted;
        StoredSince since;
    } cases[] = {
        {"moved elsewhere", dupontCase, false, StoredSince::Changed},
        {"deleted elsewhere", martinCase, false, StoredSince::Deleted},
        {"series with an occurrence moved elsewhere", seriesCase, false, StoredSince::Changed},
        {"untouched", petitCase, true, StoredSince::Unchanged},
        {"another occurrence of that series", on16Case, true, StoredSince::Unchanged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = deletions;
        EXPECT_EQ(a.provider.deleteEventIfUnchanged(c.c.event, c.c.read), c.deleted)
            << a.provider.lastError().toStdString();
        EXPECT_EQ(a.provider.lastConflict(), c.since);
        EXPECT_EQ(deletions - before, c.deleted ? 1 : 0) << "one notice per deletion";
    }
    EXPECT_EQ(a.march(), "Kiné 02 09:00, Dupont 04 14:00, Kiné 10 15:00, Kiné 23 09:00, "
                         "Kiné 30 09:00");
}

// The other workstation moves the whole series (its time, or its weekday):
// an occurrence read before is changed, not deleted, and its stored version
// is that occurrence as the series now places it: the series' occurrence of
// the same day, else (no occurrence on that day any more) the series itself.
TEST_P(EditConflicts, AnOccurrenceOfASeriesMovedElsewhereIsChangedNotDeleted) {
    const struct {
        const char* newStart;
        int state;
        QDateTime start;
        std::string after;
    } cases[] = {
        {"2026-03-02T14:00", RecurrenceOccurrence, at(16, 14),
         "Kiné 02 14:00, Kiné 09 14:00, Kiné 16 14:00 bilan, Kiné 23 14:00, Kiné 30 14:00"},
        {"2026-03-03T09:00", RecurrenceMaster, at(3, 9),
         "Kiné 03 09:00 bilan, Kiné 10 09:00 bilan, Kiné 17 09:00 bilan, Kiné 24 09:00 bilan, "
         "Kiné 31 09:00 bilan"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.newStart);
        TempFolder folder;
        Workstation a(GetParam(), folder);
        auto series = appointment("Kiné", at(2, 9)); // Mondays from 2 March
        series->createRecurrence();
        ASSERT_TRUE(a.provider.addEvent(series));
        const CalendarEventPtr on16 = a.find("Kiné", at(16, 9))->clone();
        a.other({"moveseries", "Kiné", "2026-03-02T09:00", c.newStart});

        EXPECT_FALSE(a.save(on16, "bilan"));
        EXPECT_EQ(a.provider.lastConflict(), StoredSince::Changed);
        const CalendarEventPtr now = a.provider.storedVersion(on16);
        ASSERT_TRUE(now) << a.provider.lastError().toStdString();
        EXPECT_EQ(a.provider.lastConflict(), StoredSince::Changed);
        EXPECT_EQ(now->RecurrenceState, c.state);
        EXPECT_EQ(now->StartDateTime, c.start);
        // Saved from the stored version, as the editor offers.
        ASSERT_TRUE(a.save(now, "bilan")) << a.provider.lastError().toStdString();
        EXPECT_EQ(a.march(), c.after);
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, EditConflicts, testing::Values("mdb", "xml", "custom"));
