/*
 * Checks that calendar events and recurring series survive storage, re-reading and changes made
 * through another provider on the same store. The parameterised cases run once on an Events.mdb
 * store and once on an XML file, and differ only in the connection string; the plain cases cover
 * XML files and refused connections. Each test works in its own temporary folder, edits events
 * through a wrapper that counts the provider's notices, then reads a fixed week or a chosen day
 * back. Two wrappers on one folder play two workstations. Edits are made on the event objects
 * themselves and then handed to the provider to be stored.
 */
#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/model/RecurrencePattern.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/calendar/store/XmlStore.h"
#include "tests/common/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <utility>

#include <sys/stat.h>
#include <unistd.h>

using namespace cadrelle::calendar;
using cadrelle::testing::TempFolder;

namespace {

// Days are in December 2026 and in local time. 7 December is a Monday, so at(7, 0) to at(14, 0) is
// one full week from Monday to Sunday, the range that week() reads.
QDateTime at(int day, int hour, int minute = 0) {
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute));
}

// One provider on one store file, with its notices counted.
struct Agenda {
    // The lambdas capture this, so an Agenda has to stay where it was built: a copy or a move
    // would leave them counting into the old object. The counters already hold zero when the
    // connections are made, since member initialisers run before the constructor's body.
    explicit Agenda(const QString& connection) {
        provider.setConnectionString(connection);
        QObject::connect(&provider, &CalendarDataProvider::eventAdded, [this](auto) { ++added; });
        QObject::connect(&provider, &CalendarDataProvider::eventChanged,
                         [this](auto) { ++changed; });
        QObject::connect(&provider, &CalendarDataProvider::eventDeleted,
                         [this](auto) { ++deleted; });
    }
    // An existing store wins: create() is tried only after open() has failed. Tests that must
    // prove a store already exists call provider.open() directly instead, so that a missing file
    // can't be hidden by a new one.
    bool openOrCreate() { return provider.open() || provider.create(); }
    // Each call asks the provider to refresh the same week before it returns the list, so a second
    // call also shows what another provider has stored since. The check is an EXPECT because an
    // ASSERT can't be used in a function that returns a value; after a failed read the test goes
    // on with whatever the provider holds.
    QList<CalendarEventPtr> week() {
        EXPECT_TRUE(provider.populate(at(7, 0), at(14, 0))) << provider.lastError().toStdString();
        return provider.events();
    }
    CalendarDataProvider provider;
    int added = 0, changed = 0, deleted = 0;
};

// Lasts half an hour from the full hour, for example 09:00 to 09:30. Nothing is stored here; the
// tests use the event's ID only after addEvent.
CalendarEventPtr appointment(const QString& subject, int day, int hour) {
    auto event = CalendarEvent::create();
    event->Subject = subject;
    event->StartDateTime = at(day, hour);
    event->EndDateTime = at(day, hour, 30);
    return event;
}

// Compares the whole subject, so a search for "Série" does not stop at "Série déplacée". The first
// match wins, and a null pointer means none, which callers check before they use the result.
CalendarEventPtr findSubject(const QList<CalendarEventPtr>& events, const QString& subject) {
    for (const auto& event : events)
        if (event->Subject == subject)
            return event;
    return nullptr;
}

// The file name is fixed, so two calls with the same folder name the same store; the
// two-workstation tests depend on that. The path stands in quotes here, while another test covers
// the form without them.
QString xmlConnection(const TempFolder& folder) {
    return "Provider=XML;Data Source='" + folder.file("agenda.xml") + "';Encoding=iso-8859-1;";
}

// The same behaviour on the Events.mdb store and on the XML file store.
class StoreTest : public testing::TestWithParam<const char*> {
  protected:
    // Only the parameter "xml" picks the file store; every other value falls through to the
    // database. A new store kind therefore needs its own branch here as well as its value in the
    // suite's list.
    QString connection(const TempFolder& folder) const {
        if (QLatin1String(GetParam()) == QLatin1String("xml"))
            return xmlConnection(folder);
        return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source='" + folder.file("Events.mdb") + "';";
    }
};

} // namespace

TEST_P(StoreTest, RoundTripOfEventsPatternsExceptionsPropertiesAndIcons) {
    // The folder is declared outside the inner block because it has to outlive the first provider:
    // the second one opens what the first left on disk.
    TempFolder folder;
    {
        // This provider lives only inside the block. The checks further down use a new one, so
        // what they see has come from the store and not from objects still in memory.
        Agenda agenda(connection(folder));
        ASSERT_TRUE(agenda.openOrCreate()) << agenda.provider.lastError().toStdString();
        auto plain = appointment("Dupont", 8, 9);
        plain->Location = "Consultation";
        // Section signs, a line break and an accented letter in one text show whether the store
        // changes separators, line ends or characters outside ASCII. All of them exist in ISO
        // 8859-1, the encoding named in the XML connection.
        plain->Body = "§1§2§ligne\navec é";
        plain->IsMeeting = true;
        plain->LabelID = 9;
        plain->BusyStatus = 1;
        plain->IsReminder = true;
        plain->ReminderMinutesBeforeStart = 60;
        plain->ReminderSoundFile = "ding.wav";
        plain->ScheduleID = 2;
        // Angle brackets, an ampersand and quotes have a meaning of their own in XML, so they come
        // back intact only if the file store escapes them.
        plain->customProperties.setValue("xtpMarkupText", "<b>x</b> & \"y\"");
        plain->customProperties.setValue("Compteur", 42);
        plain->customIcons.add(3);
        plain->customIcons.add(7);
        ASSERT_TRUE(agenda.provider.addEvent(plain));

        // Monday 7 December at 11:00. The start is set before createRecurrence(), which builds the
        // pattern from the event.
        auto master = appointment("Série", 7, 11);
        auto pattern = master->createRecurrence();
        pattern->Options.dayMask = 2 | 8; // Monday and Wednesday
        pattern->PatternEndMethod = PatternEndAfterCount;
        // With Mondays and Wednesdays, six occurrences are 7, 9, 14, 16, 21 and 23 December. Only
        // the first two lie in the week that is read, which together with the plain event makes
        // three.
        pattern->PatternEndAfterOccurrences = 6;
        pattern->customProperties.setValue("Note", "motif");
        ASSERT_TRUE(agenda.provider.addEvent(master));
        // addEvent writes the new IDs into the objects it was given, into the pattern as well as
        // the master, and links the pattern to its master by ID.
        EXPECT_GT(pattern->RecurrencePatternID, 0);
        EXPECT_EQ(pattern->MasterEventID, master->EventID);

        const auto shown = agenda.week();
        ASSERT_EQ(shown.size(), 3); // plain, Monday 7th, Wednesday 9th
        // Finds the occurrence of 9 December whether the plain event comes first or last in the
        // list: if the third entry is not that occurrence, the second is taken. The order of
        // events is thus not part of what is tested.
        auto wednesday = shown[2]->RecurrenceState == RecurrenceOccurrence &&
                                 shown[2]->StartDateTime.date().day() == 9
                             ? shown[2]
                             : shown[1];
        wednesday->Subject = "Série déplacée";
        wednesday->StartDateTime = at(9, 15);
        wednesday->EndDateTime = at(9, 15, 30);
        ASSERT_TRUE(agenda.provider.changeEvent(wednesday));
        // The handle itself turns from an occurrence into an exception when the change is stored.
        // It remembers the start it replaces, 11:00, although it now begins at 15:00; without that
        // the series would show both.
        EXPECT_EQ(wednesday->RecurrenceState, RecurrenceException);
        EXPECT_EQ(wednesday->RExceptionStartTimeOrig, at(9, 11));
        ASSERT_TRUE(agenda.provider.save());
        agenda.provider.close();
    }
    Agenda again(connection(folder));
    // Only open() is allowed here. Falling back to create() could turn a lost store into an empty
    // one and hide the cause.
    ASSERT_TRUE(again.provider.open()) << again.provider.lastError().toStdString();
    const auto shown = again.week();
    // Still three: the moved appointment takes the place of the Wednesday occurrence instead of
    // being added to it.
    ASSERT_EQ(shown.size(), 3);
    auto plain = findSubject(shown, "Dupont");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->Location, "Consultation");
    EXPECT_EQ(plain->Body, "§1§2§ligne\navec é");
    EXPECT_TRUE(plain->IsMeeting);
    EXPECT_EQ(plain->LabelID, 9);
    EXPECT_EQ(plain->BusyStatus, 1);
    EXPECT_TRUE(plain->IsReminder);
    EXPECT_EQ(plain->ReminderMinutesBeforeStart, 60);
    EXPECT_EQ(plain->ReminderSoundFile, "ding.wav");
    EXPECT_EQ(plain->ScheduleID, 2);
    EXPECT_EQ(plain->StartDateTime, at(8, 9));
    // The name was stored as "xtpMarkupText" and is asked for in lower case, so look-ups of custom
    // properties must ignore case.
    EXPECT_EQ(plain->customProperties.value("xtpmarkuptext").toString(), "<b>x</b> & \"y\"");
    EXPECT_EQ(plain->customProperties.value("Compteur").toInt(), 42);
    // Icons keep the order in which they were added.
    EXPECT_EQ(plain->customIcons.ids(), (QList<int>{3, 7}));
    EXPECT_TRUE(plain->CreationTime.isValid());
    auto moved = findSubject(shown, "Série déplacée");
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->RecurrenceState, RecurrenceException);
    EXPECT_EQ(moved->StartDateTime, at(9, 15));
    auto pattern = moved->recurrencePattern();
    ASSERT_TRUE(pattern);
    // Monday 2 plus Wednesday 8. The pattern is reached through the exception, so this also shows
    // that a moved occurrence still leads to its series after a reload.
    EXPECT_EQ(pattern->Options.dayMask, 10);
    EXPECT_EQ(pattern->PatternEndAfterOccurrences, 6);
    EXPECT_EQ(pattern->customProperties.value("Note").toString(), "motif");
    ASSERT_TRUE(pattern->masterEvent());
    // The master keeps its own subject; renaming one occurrence must not reach the series.
    EXPECT_EQ(pattern->masterEvent()->Subject, "Série");
}

TEST_P(StoreTest, OneNoticePerOperationAndNoneFromARead) {
    TempFolder folder;
    Agenda agenda(connection(folder));
    ASSERT_TRUE(agenda.openOrCreate());
    auto event = appointment("A", 8, 9);
    ASSERT_TRUE(agenda.provider.addEvent(event));
    event->Subject = "B";
    ASSERT_TRUE(agenda.provider.changeEvent(event));
    // Two reads in a row must leave the counters alone. Notices report edits made through this
    // provider, and a listener that re-read on every notice would otherwise never come to rest.
    agenda.week();
    agenda.week();
    // std::tie compares the three counters at once, in the order added, changed, deleted.
    EXPECT_EQ(std::tie(agenda.added, agenda.changed, agenda.deleted), std::make_tuple(1, 1, 0));
    ASSERT_TRUE(agenda.provider.deleteEvent(event));
    agenda.week();
    EXPECT_EQ(std::tie(agenda.added, agenda.changed, agenda.deleted), std::make_tuple(1, 1, 1));
    EXPECT_TRUE(agenda.week().isEmpty());
}

TEST_P(StoreTest, AnOccurrenceChangedBecomesAnExceptionWithOneChangedNotice) {
    TempFolder folder;
    Agenda agenda(connection(folder));
    ASSERT_TRUE(agenda.openOrCreate());
    auto master = appointment("Hebdo", 1, 10); // Tuesdays
    // No option is set, so this relies on the default pattern: weekly, on the weekday of the
    // event's start. From Tuesday 1 December the week read holds one occurrence, on the 8th.
    master->createRecurrence();
    ASSERT_TRUE(agenda.provider.addEvent(master));
    auto occurrence = agenda.week().at(0);
    ASSERT_EQ(occurrence->RecurrenceState, RecurrenceOccurrence);
    occurrence->BusyStatus = 0;
    occurrence->Subject = "Hebdo (salle)";
    ASSERT_TRUE(agenda.provider.changeEvent(occurrence));
    // Storing the first change to an occurrence creates an exception with an ID of its own, yet it
    // counts as one change. The single added notice is still the one for the master.
    EXPECT_EQ(agenda.changed, 1);
    EXPECT_EQ(agenda.added, 1);
    EXPECT_EQ(occurrence->RecurrenceState, RecurrenceException);
    EXPECT_NE(occurrence->EventID, master->EventID);
    const auto shown = agenda.week();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0]->Subject, "Hebdo (salle)");
    // Changing it again updates the same exception.
    const int id = shown[0]->EventID;
    shown[0]->Subject = "Hebdo 2";
    ASSERT_TRUE(agenda.provider.changeEvent(shown[0]));
    // The same ID shows that the second change went into the existing exception and did not create
    // another for the same day.
    EXPECT_EQ(agenda.week().at(0)->EventID, id);
    EXPECT_EQ(agenda.changed, 2);
}

TEST_P(StoreTest, DeletingAMasterRemovesTheSeriesAndAnOccurrenceOnlyItself) {
    TempFolder folder;
    Agenda agenda(connection(folder));
    ASSERT_TRUE(agenda.openOrCreate());
    auto master = appointment("Quotidien", 7, 8);
    auto pattern = master->createRecurrence();
    // From weekly to daily, so the week read holds seven occurrences, 7 to 13 December.
    pattern->Options.type = RecurrenceDaily;
    ASSERT_TRUE(agenda.provider.addEvent(master));
    auto shown = agenda.week();
    ASSERT_EQ(shown.size(), 7);
    // Deleting one occurrence takes one day out of the series: seven become six and the others
    // stay.
    ASSERT_TRUE(agenda.provider.deleteEvent(shown[2]));
    shown = agenda.week();
    EXPECT_EQ(shown.size(), 6);
    // An entry of the new, shorter list, so it is a day that still exists. Changing it gives the
    // series a changed exception beside the deleted one, and deleting the master has to clear
    // both.
    auto exceptionEdit = shown[3];
    exceptionEdit->Subject = "changé";
    ASSERT_TRUE(agenda.provider.changeEvent(exceptionEdit));
    ASSERT_TRUE(agenda.provider.deleteEvent(master));
    EXPECT_TRUE(agenda.week().isEmpty());
    // One notice for the single occurrence and one for the whole series, however many exceptions
    // went with it.
    EXPECT_EQ(agenda.deleted, 2);
    // Nothing of the series is left in the store.
    agenda.provider.close();
    // Opened afresh to look at the stored state: an exception left behind without its series could
    // otherwise go unnoticed while the provider still holds its own objects.
    ASSERT_TRUE(agenda.provider.open());
    EXPECT_TRUE(agenda.week().isEmpty());
}

TEST_P(StoreTest, IdsAreNeverReusedAfterADelete) {
    TempFolder folder;
    Agenda agenda(connection(folder));
    ASSERT_TRUE(agenda.openOrCreate());
    auto first = appointment("1", 8, 9);
    auto second = appointment("2", 8, 10);
    ASSERT_TRUE(agenda.provider.addEvent(first));
    ASSERT_TRUE(agenda.provider.addEvent(second));
    // The event with the highest ID is removed. A store that took the highest remaining ID plus
    // one would now give the third event the same ID as the second.
    ASSERT_TRUE(agenda.provider.deleteEvent(second));
    // Closing and reopening makes sure that the last ID used is kept in the store and not just in
    // the provider's memory.
    agenda.provider.close();
    ASSERT_TRUE(agenda.provider.open());
    auto third = appointment("3", 8, 11);
    ASSERT_TRUE(agenda.provider.addEvent(third));
    // A deleted event's handle keeps its ID, which is why it can still be compared here.
    EXPECT_GT(second->EventID, first->EventID);
    EXPECT_GT(third->EventID, second->EventID);
}

TEST_P(StoreTest, HandlesStayValidAndCurrentAcrossARereadOfAnotherWritersChange) {
    TempFolder folder;
    Agenda mine(connection(folder));
    ASSERT_TRUE(mine.openOrCreate());
    auto event = appointment("Avant", 8, 9);
    ASSERT_TRUE(mine.provider.addEvent(event));
    // Kept across the other provider's change, as a view would keep the event it shows or has
    // selected.
    const auto held = mine.week().at(0);

    Agenda other(connection(folder));
    ASSERT_TRUE(other.provider.open());
    auto theirs = other.week().at(0);
    theirs->Subject = "Après";
    ASSERT_TRUE(other.provider.changeEvent(theirs));

    const auto shown = mine.week();
    ASSERT_EQ(shown.size(), 1);
    // Compares pointers, not contents: the re-read has to fill the object already handed out. A
    // new object would leave the holder with a stale one.
    EXPECT_EQ(shown[0], held);
    EXPECT_EQ(held->Subject, "Après");
    // The other provider's change arrives through a read, and a read sends no changed notice here.
    EXPECT_EQ(mine.changed, 0);
}

TEST_P(StoreTest, AnOccurrenceHandleStaysValidAndCurrentAcrossARereadOfItsSeries) {
    TempFolder folder;
    Agenda mine(connection(folder));
    ASSERT_TRUE(mine.openOrCreate());
    auto master = appointment("Série", 8, 9);
    master->createRecurrence();
    ASSERT_TRUE(mine.provider.addEvent(master));
    // Tuesday 8 December, the series' first occurrence and its only one in the week. It comes from
    // expanding the pattern, so keeping its handle takes more than matching stored events by ID.
    const auto held = mine.week().at(0);
    ASSERT_EQ(held->RecurrenceState, RecurrenceOccurrence);

    Agenda other(connection(folder));
    ASSERT_TRUE(other.provider.open());
    // Goes from the occurrence to the series' master on purpose. Passing the occurrence itself to
    // changeEvent would make an exception for that day and leave the series as it was.
    auto theirs = other.week().at(0)->recurrencePattern()->masterEvent();
    ASSERT_TRUE(theirs);
    theirs->Subject = "Série renommée";
    ASSERT_TRUE(other.provider.changeEvent(theirs));

    const auto shown = mine.week();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], held);
    EXPECT_EQ(held->Subject, "Série renommée");
    ASSERT_TRUE(held->recurrencePattern()->masterEvent());
    // The way through the held occurrence's pattern must also lead to the renamed master, not to
    // one from before the re-read.
    EXPECT_EQ(held->recurrencePattern()->masterEvent()->Subject, "Série renommée");
}

TEST_P(StoreTest, AnUnchangedStoreIsNotReadAgain) {
    TempFolder folder;
    Agenda agenda(connection(folder));
    ASSERT_TRUE(agenda.openOrCreate());
    ASSERT_TRUE(agenda.provider.addEvent(appointment("A", 8, 9)));
    agenda.week();
    // The provider's own addEvent counts as a change to the store, so the first read after it is a
    // real one. The next finds nothing new and is skipped, and the later add of "B" forces reading
    // again.
    EXPECT_FALSE(agenda.provider.wasSkipped());
    agenda.week();
    EXPECT_TRUE(agenda.provider.wasSkipped());
    ASSERT_TRUE(agenda.provider.addEvent(appointment("B", 8, 10)));
    EXPECT_EQ(agenda.week().size(), 2);
    EXPECT_FALSE(agenda.provider.wasSkipped());
}

TEST_P(StoreTest, TheKitsOwnDeletionAsksFirstAndACancelKeepsTheEvent) {
    TempFolder folder;
    Agenda agenda(connection(folder));
    ASSERT_TRUE(agenda.openOrCreate());
    auto event = appointment("A", 8, 9);
    ASSERT_TRUE(agenda.provider.addEvent(event));
    bool answer = true;
    int asked = 0;
    // The slot answers through cancel, a reference, so it must run before the signal call returns;
    // the lambda is connected without a receiver object and is called directly.
    QObject::connect(&agenda.provider, &CalendarDataProvider::beforeEditOperation,
                     [&](int operation, const QList<CalendarEventPtr>& events, bool& cancel) {
                         ++asked;
                         EXPECT_EQ(operation, EditOperationDeleteEvent);
                         EXPECT_EQ(events.size(), 1);
                         cancel = answer;
                     });
    // A refused deletion returns false and leaves the event in place. The same call succeeds once
    // the slot stops cancelling, so the question is put anew each time: two questions, but one
    // deleted notice.
    EXPECT_FALSE(agenda.provider.deleteEventsByUser({event}, EditOperationDeleteEvent));
    EXPECT_EQ(agenda.week().size(), 1);
    answer = false;
    EXPECT_TRUE(agenda.provider.deleteEventsByUser({event}, EditOperationDeleteEvent));
    EXPECT_TRUE(agenda.week().isEmpty());
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(agenda.deleted, 1);
}

TEST(Provider, ACorruptXmlStoreIsReportedAndNeverReplaced) {
    TempFolder folder;
    // The text stops inside a tag, so it can't be parsed as XML.
    const QByteArray garbage = "<CadrelleCalendar><Event EventID='x'";
    cadrelle::testing::writeBytes(folder.file("agenda.xml"), garbage);
    Agenda agenda(xmlConnection(folder));
    EXPECT_FALSE(agenda.provider.open());
    EXPECT_TRUE(agenda.provider.lastError().contains("agenda.xml"));
    // create() has to refuse a path where a file already stands, even an unreadable one. Since
    // openOrCreate() falls back to create(), a damaged agenda would otherwise be replaced by an
    // empty one.
    EXPECT_FALSE(agenda.provider.create());
    // Compared byte for byte, so even a partial rewrite would show.
    EXPECT_EQ(cadrelle::testing::readBytes(folder.file("agenda.xml")), garbage);
}

TEST(Provider, TheUnquotedXmlFormAndTheMapiStore) {
    TempFolder folder;
    // No quotes, no closing semicolon and a different file extension; the path has to be read up
    // to the end of the string.
    Agenda xml("Provider=XML;Data Source=" + folder.file("Sample.xtp_cal"));
    // open() reports a missing file as a failure and does not create it. That is what lets callers
    // tell a first start from an existing agenda.
    EXPECT_FALSE(xml.provider.open());
    ASSERT_TRUE(xml.provider.create()) << xml.provider.lastError().toStdString();
    EXPECT_TRUE(QFile::exists(folder.file("Sample.xtp_cal")));

    // Both calls have to fail for this kind of store, each with a message that names it, so the
    // user learns which setting is to blame.
    Agenda mapi("Provider=MAPI;");
    EXPECT_FALSE(mapi.provider.open());
    EXPECT_TRUE(mapi.provider.lastError().contains("MAPI"));
    EXPECT_FALSE(mapi.provider.create());
    EXPECT_TRUE(mapi.provider.lastError().contains("MAPI"));
}

TEST_P(StoreTest, SchedulesAndLabelsKeepTheirOrder) {
    TempFolder folder;
    {
        Agenda agenda(connection(folder));
        ASSERT_TRUE(agenda.openOrCreate());
        EXPECT_EQ(agenda.provider.schedules().add("John"), 1);
        EXPECT_EQ(agenda.provider.schedules().add("Jane"), 2);
        // Schedules are added to a list in memory; save() comes before the provider goes away, and
        // the second one then reads them from the store.
        ASSERT_TRUE(agenda.provider.save());
    }
    Agenda agenda(connection(folder));
    ASSERT_TRUE(agenda.provider.open());
    ASSERT_EQ(agenda.provider.schedules().count(), 2);
    // at() takes a position from zero, while add() returned IDs from one, so "Jane" is at position
    // 1 with ID 2.
    EXPECT_EQ(agenda.provider.schedules().at(1).name, "Jane");
    // Added with ID 16 first and ID 0 second, so position and ID disagree: at(0) must give the
    // first one added, find(0) the one whose ID is 0. Sorting by ID would break the first check.
    agenda.provider.labels().add(16, "Praticien 1: VU", 0x00FF00);
    agenda.provider.labels().add(0, "Praticien 1 - Consultation", 0xFFFFFF);
    EXPECT_EQ(agenda.provider.labels().at(0).id, 16);
    EXPECT_EQ(agenda.provider.labels().find(0)->name, "Praticien 1 - Consultation");
}

// A series read for a range holds only the exceptions that range needs: a
// save of the series keeps the stored ones it lacks, and an occurrence
// changed on a stale view replaces the exception another workstation
// stored for it, however the series was read since.
TEST_P(StoreTest, ASeriesReadForARangeKeepsAndFindsTheExceptionsItDidNotRead) {
    TempFolder folder;
    // Two providers on one store, each with its own view; a only learns of b's changes when it
    // reads again.
    Agenda a(connection(folder)), b(connection(folder));
    ASSERT_TRUE(a.openOrCreate());
    ASSERT_TRUE(b.provider.open());
    auto master = appointment("Hebdomadaire", 7, 9); // Monday 7 December 2026
    master->createRecurrence();
    ASSERT_TRUE(a.provider.addEvent(master)) << a.provider.lastError().toStdString();
    // Reads one day from midnight to midnight. This replaces the provider's current range, so each
    // call also changes which exceptions its series holds.
    const auto day = [](CalendarDataProvider& provider, const QDate& date) {
        EXPECT_TRUE(provider.populate(QDateTime(date, QTime(0, 0)),
                                      QDateTime(date.addDays(1), QTime(0, 0))))
            << provider.lastError().toStdString();
        return provider.events();
    };
    // A shows 14 December; B then moves the occurrences of that day and of
    // 7 June 2027.
    const QList<CalendarEventPtr> shownByA = day(a.provider, QDate(2026, 12, 14));
    ASSERT_EQ(shownByA.size(), 1);
    const CalendarEventPtr stale = shownByA[0];
    ASSERT_EQ(stale->RecurrenceState, RecurrenceOccurrence);
    int storedByB = 0;
    // Both dates are Mondays, one and twenty-six weeks after the start, so each read shows exactly
    // one occurrence to move.
    for (const QDate& date : {QDate(2026, 12, 14), QDate(2027, 6, 7)}) {
        const QList<CalendarEventPtr> shown = day(b.provider, date);
        ASSERT_EQ(shown.size(), 1);
        shown[0]->StartDateTime = QDateTime(date, QTime(10, 0));
        shown[0]->EndDateTime = QDateTime(date, QTime(10, 30));
        ASSERT_TRUE(b.provider.changeEvent(shown[0])) << b.provider.lastError().toStdString();
        // Keeps the ID of the first exception only, the one for 14 December, which a will run into
        // later.
        if (!storedByB)
            storedByB = shown[0]->EventID;
    }
    // A reads another month, then changes 14 December as it showed it.
    ASSERT_TRUE(a.provider.populate(QDateTime(QDate(2027, 3, 1), QTime(0, 0)),
                                    QDateTime(QDate(2027, 4, 1), QTime(0, 0))));
    // This handle is still the plain occurrence that a showed before b moved it. The read of March
    // did not bring in b's exception either, so the provider has to look in the store for one with
    // the same original start.
    stale->StartDateTime = QDateTime(QDate(2026, 12, 14), QTime(11, 0));
    stale->EndDateTime = QDateTime(QDate(2026, 12, 14), QTime(11, 30));
    ASSERT_TRUE(a.provider.changeEvent(stale)) << a.provider.lastError().toStdString();
    EXPECT_EQ(stale->EventID, storedByB); // the one row of that occurrence
    const QList<CalendarEventPtr> moved = day(a.provider, QDate(2026, 12, 14));
    ASSERT_EQ(moved.size(), 1);
    EXPECT_EQ(moved[0]->StartDateTime.time(), QTime(11, 0));

    // The series itself saved from a read of one week.
    ASSERT_TRUE(a.provider.populate(QDateTime(QDate(2026, 12, 14), QTime(0, 0)),
                                    QDateTime(QDate(2026, 12, 22), QTime(0, 0))));
    // Mondays 14 and 21 December. The range ends at midnight on the 22nd, so the 21st is wholly
    // inside.
    ASSERT_EQ(a.provider.events().size(), 2);
    const CalendarEventPtr first = findSubject(a.provider.events(), "Hebdomadaire");
    ASSERT_TRUE(first && first->recurrencePattern());
    const CalendarEventPtr live = first->recurrencePattern()->masterEvent();
    ASSERT_TRUE(live);
    // The exception of 7 June lies outside this range and was not read. Saving the series in this
    // state must not take its absence for a deletion.
    EXPECT_FALSE(live->recurrencePattern()->holdsAllExceptions());
    live->Subject = "Hebdomadaire renommé";
    ASSERT_TRUE(a.provider.changeEvent(live)) << a.provider.lastError().toStdString();
    const QList<CalendarEventPtr> june = day(a.provider, QDate(2027, 6, 7));
    ASSERT_EQ(june.size(), 1);
    // June still shows b's time of 10:00, although the series was saved from a copy that did not
    // know that exception.
    EXPECT_EQ(june[0]->StartDateTime.time(), QTime(10, 0));
    EXPECT_EQ(june[0]->RecurrenceState, RecurrenceException);

    // A save checked against a copy read for that week: another
    // workstation's change outside the week neither stops it nor is undone;
    // one inside the week stops it.
    ASSERT_TRUE(a.provider.populate(QDateTime(QDate(2026, 12, 14), QTime(0, 0)),
                                    QDateTime(QDate(2026, 12, 22), QTime(0, 0))));
    // The state to compare the store with, taken before the other provider's deletion. It is a
    // clone because live follows later reads and would no longer show what was read at this point.
    const CalendarEventPtr read = live->clone();
    EXPECT_FALSE(read->recurrencePattern()->holdsAllExceptions());
    const QList<CalendarEventPtr> september = day(b.provider, QDate(2027, 9, 6));
    ASSERT_EQ(september.size(), 1);
    ASSERT_TRUE(b.provider.deleteEvent(september[0])) << b.provider.lastError().toStdString();
    // Made from the same state, so the new subject is the only difference between what was read
    // and what is to be saved.
    CalendarEventPtr copy = read->clone();
    copy->Subject = "Hebdomadaire du lundi";
    EXPECT_TRUE(a.provider.changeEventIfUnchanged(copy, read))
        << a.provider.lastError().toStdString();
    EXPECT_TRUE(day(a.provider, QDate(2027, 9, 6)).isEmpty());
    EXPECT_EQ(day(a.provider, QDate(2027, 6, 7)).value(0)->StartDateTime.time(), QTime(10, 0));
    ASSERT_TRUE(a.provider.populate(QDateTime(QDate(2026, 12, 14), QTime(0, 0)),
                                    QDateTime(QDate(2026, 12, 22), QTime(0, 0))));
    // A new state to compare with is needed, since the save just made changed the stored subject.
    // The deletion of 21 December is then the one difference left to find.
    const CalendarEventPtr readAgain = live->clone();
    const QList<CalendarEventPtr> inWeek = day(b.provider, QDate(2026, 12, 21));
    ASSERT_EQ(inWeek.size(), 1);
    ASSERT_TRUE(b.provider.deleteEvent(inWeek[0])) << b.provider.lastError().toStdString();
    copy = readAgain->clone();
    copy->Subject = "Hebdomadaire";
    // The deletion lies inside the range the copy was read for, so the save is refused and
    // lastConflict() gives the reason.
    EXPECT_FALSE(a.provider.changeEventIfUnchanged(copy, readAgain));
    EXPECT_EQ(a.provider.lastConflict(), StoredSince::Changed);

    // Every exception, read for an editor that must know them all.
    ASSERT_TRUE(a.provider.readAllExceptions(live->recurrencePattern()));
    EXPECT_TRUE(live->recurrencePattern()->holdsAllExceptions());
    // Two moved occurrences, 14 December and 7 June, and two deleted ones, 21 December and 6
    // September. Deleted occurrences count because they are kept as exceptions too.
    EXPECT_EQ(live->recurrencePattern()->exceptions().size(), 4);
}

// Each name becomes the fixture's parameter, so every StoreTest case runs once per store.
INSTANTIATE_TEST_SUITE_P(Stores, StoreTest, testing::Values("mdb", "xml"));

TEST(Provider, TwoWritersOfOneXmlFileKeepEachOthersChanges) {
    TempFolder folder;
    Agenda first(xmlConnection(folder));
    ASSERT_TRUE(first.openOrCreate());
    Agenda second(xmlConnection(folder));
    // Opened before the first provider adds its event. Its own save therefore has to take in what
    // the file holds by then, not write back the empty agenda it opened.
    ASSERT_TRUE(second.provider.open());
    ASSERT_TRUE(first.provider.addEvent(appointment("Premier", 8, 9)));
    ASSERT_TRUE(second.provider.addEvent(appointment("Second", 8, 10)));
    // A third provider, with no edits of its own, shows what the file really contains.
    Agenda reader(xmlConnection(folder));
    ASSERT_TRUE(reader.provider.open());
    EXPECT_EQ(reader.week().size(), 2);
}

// Another workstation's save replaces the XML file (a new file moved over
// the old one) just while this one parses the old file: the next re-read
// reads the new file, however long nothing changes after it.
TEST(Provider, AnXmlFileReplacedWhileItIsParsedIsReadAtTheNextRefresh) {
    TempFolder folder;
    Agenda writer(xmlConnection(folder));
    ASSERT_TRUE(writer.openOrCreate());
    ASSERT_TRUE(writer.provider.addEvent(appointment("Premier", 8, 9)));
    Agenda reader(xmlConnection(folder));
    ASSERT_TRUE(reader.provider.open());
    ASSERT_EQ(reader.week().size(), 1);
    // Without this change the reader could skip its next read, and the hook would not run.
    ASSERT_TRUE(writer.provider.addEvent(appointment("Deuxième", 8, 10)));

    Agenda other(xmlConnection(folder));
    ASSERT_TRUE(other.provider.open());
    // Lets the hook act once. It is cleared before the event is added, so if that add parses the
    // file too, the nested call returns at once instead of adding again.
    bool armed = true;
    XmlStore::setParseHook([&](const QString&) {
        if (!std::exchange(armed, false))
            return;
        EXPECT_TRUE(other.provider.addEvent(appointment("Pendant la lecture", 8, 11)))
            << other.provider.lastError().toStdString();
    });
    const QList<CalendarEventPtr> during = reader.week();
    // The hook belongs to the class, not to one store, and captures local variables by reference.
    // It has to be removed before they go out of scope.
    XmlStore::setParseHook({});
    // Proves that the hook ran; otherwise the checks below would pass without a file replaced in
    // mid-read.
    ASSERT_FALSE(armed);
    EXPECT_TRUE(findSubject(during, "Deuxième"));

    // The first round must notice the file that was moved into place during the parse. The second,
    // with nothing changed in between, must not fall back to the older content.
    for (int refresh = 0; refresh < 2; ++refresh) {
        const QList<CalendarEventPtr> after = reader.week();
        EXPECT_EQ(after.size(), 3) << "refresh " << refresh;
        EXPECT_TRUE(findSubject(after, "Pendant la lecture")) << "refresh " << refresh;
    }
}

TEST(Provider, AFifoInPlaceOfTheXmlStoreIsReportedWithoutWaitingAndStays) {
    TempFolder folder;
    // Opening a FIFO normally blocks until the other end is opened too, so a store that simply
    // opened the path would hang here.
    cadrelle::testing::PlantedFifo fifo(folder.file("agenda.xml"), 2000);
    Agenda agenda(xmlConnection(folder));
    EXPECT_FALSE(agenda.provider.open());
    EXPECT_TRUE(agenda.provider.lastError().contains("agenda.xml"))
        << agenda.provider.lastError().toStdString();
    EXPECT_FALSE(agenda.provider.create());
    EXPECT_FALSE(fifo.released()) << "the store waited for the FIFO's other end";
    struct stat st {};
    // lstat looks at the path itself and does not follow a link, so it shows whether the FIFO
    // still stands there after both failed calls.
    ASSERT_EQ(::lstat(QFile::encodeName(folder.file("agenda.xml")).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A rewrite of the file by an account whose primary group is another keeps
// the practice's group (root here, giving the file a spare group first).
TEST(Provider, AChangeToTheXmlStoreKeepsTheFilesGroup) {
    if (::getuid() != 0)
        GTEST_SKIP() << "giving a file a group of one's choice needs root";
    TempFolder folder;
    Agenda agenda(xmlConnection(folder));
    ASSERT_TRUE(agenda.openOrCreate());
    const QByteArray path = QFile::encodeName(folder.file("agenda.xml"));
    const gid_t practice = 4242;
    // An owner of -1 leaves the owner as it is and changes only the group. A numeric group needs
    // no entry in the system's group list.
    ASSERT_EQ(::chown(path.constData(), uid_t(-1), practice), 0);
    // Group members may read and write. A rewrite that made a new file with default rights would
    // lock the other accounts out.
    ASSERT_EQ(::chmod(path.constData(), 0660), 0);
    ASSERT_TRUE(agenda.provider.addEvent(appointment("Premier", 8, 9)));
    struct stat st {};
    ASSERT_EQ(::stat(path.constData(), &st), 0);
    EXPECT_EQ(st.st_gid, practice);
    // The mask drops the file type and keeps the permission bits with the set-ID and sticky bits,
    // so any extra bit would show as well.
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    EXPECT_EQ(agenda.week().size(), 1);
}
