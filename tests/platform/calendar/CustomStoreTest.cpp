/*
 * Runs a calendar data provider against a custom store held in memory, and checks both the
 * requests the store receives and the events the provider returns. Calls on the provider become
 * handler callbacks; the handler logs each request and answers from its own maps of rows and
 * patterns. Rows kept by one call feed later reads, so the steps within a test depend on one
 * another. Tests often clear the log just before the call they examine, so that the comparison
 * covers that call alone. The connection text and the handler are both set before the provider is
 * opened.
 */
#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/model/Recurrence.h"
#include "platform/calendar/model/RecurrencePattern.h"
#include "platform/calendar/reminders/CalendarReminders.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/calendar/store/CustomStoreHandler.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QStringList>

#include <stdexcept>

using namespace cadrelle::calendar;

namespace {

// Joining the requests into one string makes a single comparison check their number, order and
// arguments, and a failure prints both sequences whole.
std::string text(const QStringList& list) {
    return list.join(" | ").toStdString();
}

// The month is fixed to December 2026, so the day must lie between 1 and 31 and the hour between 0
// and 23. Midnight of the following day serves as the end of a one-day range.
QDateTime at(int day, int hour) {
    return QDateTime(QDate(2026, 12, day), QTime(hour, 0));
}

// A store in memory that answers like the SQL stores do and writes down
// every request it receives.
class RecordingHandler : public CustomStoreHandler {
  public:
    explicit RecordingHandler(CalendarDataProvider& provider) : provider_(provider) {}

    QStringList log;
    // Makes creations and updates, and the deletion of events, return without setting their
    // result, as a store that declines without an explanation.
    bool refuse = false;
    // Makes the same requests throw instead, and the reading of a day too, so that the exception's
    // text can be looked for in the provider's last error.
    bool throwing = false;
    // Whether it answers the optional read of a series for a range.
    bool answersRanges = false;

    void onRetrieveDayEvents(const QDate& day, QList<CalendarEventPtr>& events) override {
        log << "day " + day.toString(Qt::ISODate);
        if (throwing)
            throw std::runtime_error("server gone");
        // A row answers for each day it touches, both ends included: one from 9:00 to 10:00 on the
        // 8th answers for the 8th only. Exceptions are passed over here because readPattern hands
        // them out with their series; a moved occurrence is therefore reached through its master's
        // row.
        for (const auto& row : events_)
            if (row->RecurrenceState != RecurrenceException && row->StartDateTime.date() <= day &&
                row->EndDateTime.date() >= day)
                events.append(copyOut(*row));
    }
    void onReadEvent(int id, CalendarEventPtr& event) override {
        log << QString("read event %1").arg(id);
        // An unknown id leaves the caller's pointer as it was received.
        if (events_.contains(id))
            event = copyOut(*events_[id]);
    }
    void onReadPattern(int id, RecurrencePatternPtr& pattern) override {
        log << QString("read pattern %1").arg(id);
        // The predicate accepts each exception, so this read gives the series with all its
        // exceptions.
        readPattern(id, pattern, [](const CalendarEvent&) { return true; });
    }
    void onReadPatternForRange(int id, const QDateTime& from, const QDateTime& to,
                               RecurrencePatternPtr& pattern, bool& answered) override {
        // Leaving before the log and before "answered" is set makes the request look unhandled,
        // and the provider then turns to onReadPattern.
        if (!answersRanges)
            return;
        log << QString("read pattern %1 for %2 %3")
                   .arg(id)
                   .arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate));
        // The predicate dereferences the output pointer, which works because readPattern creates
        // and fills the pattern before it tests the first exception.
        readPattern(id, pattern, [&](const CalendarEvent& exception) {
            return exceptionNeededFor(exception, *pattern, from, to);
        });
        // Set whether or not the id was found: it says that the request was handled, not that a
        // pattern exists.
        answered = true;
    }
    void onCreateEvent(const CalendarEventPtr& event, int& newId, bool& result) override {
        log << "create event " + event->Subject;
        // The refusal is tested after logging and before an id is taken, so a failed creation
        // still shows in the log but uses up no number and keeps no row.
        if (fails())
            return;
        newId = ++lastEvent_;
        keep(event, newId);
        result = true;
    }
    void onUpdateEvent(const CalendarEventPtr& event, bool& result) override {
        log << QString("update event %1 %2").arg(event->EventID).arg(event->Subject);
        if (fails())
            return;
        keep(event, event->EventID);
        result = true;
    }
    void onDeleteEvent(const CalendarEventPtr& event, bool& result) override {
        log << QString("delete event %1").arg(event->EventID);
        if (fails())
            return;
        events_.remove(event->EventID);
        result = true;
    }
    void onCreatePattern(const RecurrencePatternPtr& pattern, int& newId, bool& result) override {
        log << QString("create pattern master %1").arg(pattern->MasterEventID);
        if (fails())
            return;
        newId = ++lastPattern_;
        // The store keeps a pattern object of its own under the new id and fills it from the one
        // received. At this point the master has no id yet; onUpdatePattern brings it later.
        patterns_[newId] = RecurrencePattern::create(newId);
        patterns_[newId]->assignValues(*pattern);
        result = true;
    }
    void onUpdatePattern(const RecurrencePatternPtr& pattern, bool& result) override {
        log << QString("update pattern %1 master %2")
                   .arg(pattern->RecurrencePatternID)
                   .arg(pattern->MasterEventID);
        if (fails())
            return;
        // The id must be one given out by onCreatePattern, as the entry is used without checking
        // that it exists.
        patterns_[pattern->RecurrencePatternID]->assignValues(*pattern);
        result = true;
    }
    void onDeletePattern(const RecurrencePatternPtr& pattern, bool& result) override {
        log << QString("delete pattern %1").arg(pattern->RecurrencePatternID);
        patterns_.remove(pattern->RecurrencePatternID);
        result = true;
    }
    void onGetUpcomingEvents(const QDateTime& start, int period,
                             QList<CalendarEventPtr>& events) override {
        log << QString("upcoming %1 %2").arg(start.toString(Qt::ISODate)).arg(period);
        // The start and the period are only logged. Each row outside a series that has a reminder
        // is returned, due or not, which leaves the choice to the caller.
        for (const auto& row : events_)
            if (row->RecurrenceState == RecurrenceNone && row->IsReminder)
                events.append(copyOut(*row));
    }

  private:
    // Shared by both pattern reads, which differ only in the exceptions they accept. An unknown id
    // leaves the output untouched. Exceptions are made by the provider and keep their recurrence
    // state directly, unlike the rows that pass through copyOut.
    template <class Needed>
    void readPattern(int id, RecurrencePatternPtr& pattern, Needed&& needed) {
        if (!patterns_.contains(id))
            return;
        pattern = provider_.createPatternWithId(id);
        pattern->assignValues(*patterns_[id]);
        for (const auto& row : events_)
            if (row->RecurrenceState == RecurrenceException &&
                patternOf_.value(row->EventID) == id && needed(*row)) {
                auto exception = provider_.createEventWithId(row->EventID);
                exception->assignValues(*row);
                pattern->addException(exception);
            }
    }
    // Throws or returns true when a failure is wanted. Throwing is tested first, so it wins when
    // both switches are on.
    bool fails() {
        if (throwing)
            throw std::runtime_error("server gone");
        return refuse;
    }
    // Stores a new row in place of any earlier one with that id, so later edits of the caller's
    // event reach the store only through an update.
    void keep(const CalendarEventPtr& event, int id) {
        auto row = CalendarEvent::create(id);
        row->assignValues(*event);
        // Set again after the values are assigned, because an event being created does not carry
        // its new id yet.
        row->EventID = id;
        events_[id] = row;
        // The link to the series is kept beside the row. It can be recorded when a master is
        // created because the provider creates the pattern first.
        if (auto pattern = event->recurrencePattern())
            patternOf_[id] = pattern->RecurrencePatternID;
    }
    // As the SQL stores hand rows over: state and pattern id in properties.
    CalendarEventPtr copyOut(const CalendarEvent& row) {
        auto event = provider_.createEventWithId(row.EventID);
        event->assignValues(row);
        event->RecurrenceState = RecurrenceNone;
        event->customProperties.setValue("process_RecurrenceState", row.RecurrenceState);
        // Only a master names its pattern here; other rows give 0, which is no valid pattern id
        // since numbering starts at 1.
        event->customProperties.setValue(
            "process_RecurrencePatternID",
            row.RecurrenceState == RecurrenceMaster ? patternOf_.value(row.EventID) : 0);
        return event;
    }

    CalendarDataProvider& provider_;
    QMap<int, CalendarEventPtr> events_;
    QMap<int, RecurrencePatternPtr> patterns_;
    QMap<int, int> patternOf_;
    // Both counters are raised before use, so the first event and the first pattern each get id 1.
    int lastEvent_ = 0;
    int lastPattern_ = 0;
};

// Gives each test a fresh provider and store. The provider is declared before the handler because
// the handler's constructor takes a reference to it.
struct CustomAgenda : testing::Test {
    CustomAgenda() : handler(provider) {
        provider.setConnectionString("Provider=Custom;DSN=Calendar_MySQL");
        provider.setCustomHandler(&handler);
        // Additions, changes and deletions share one counter, so a test can check their total, or
        // that a failed call raised none.
        QObject::connect(&provider, &CalendarDataProvider::eventAdded, [this](auto) { ++notices; });
        QObject::connect(&provider, &CalendarDataProvider::eventChanged,
                         [this](auto) { ++notices; });
        QObject::connect(&provider, &CalendarDataProvider::eventDeleted,
                         [this](auto) { ++notices; });
    }
    CalendarEventPtr appointment(const QString& subject, int day) {
        auto event = provider.createEvent();
        event->Subject = subject;
        event->StartDateTime = at(day, 9);
        event->EndDateTime = at(day, 10);
        return event;
    }
    CalendarDataProvider provider;
    RecordingHandler handler;
    int notices = 0;
};

} // namespace

TEST_F(CustomAgenda, EveryRequestReachesTheHandlerWithItsArguments) {
    ASSERT_TRUE(provider.open());
    auto plain = appointment("Simple", 8);
    ASSERT_TRUE(provider.addEvent(plain));
    EXPECT_EQ(plain->EventID, 1);
    auto master = appointment("Série", 7);
    master->createRecurrence();
    ASSERT_TRUE(provider.addEvent(master));
    // A series takes three requests. Its pattern is created while the master's id is still 0, the
    // master is then stored as event 2, and the pattern is updated to point to it.
    EXPECT_EQ(text(handler.log),
              text(QStringList{"create event Simple", "create pattern master 0",
                               "create event Série", "update pattern 1 master 2"}));

    handler.log.clear();
    ASSERT_TRUE(provider.populate(at(7, 0), at(9, 0)));
    // The end of the range is exclusive: midnight on the 9th asks for the 7th and 8th only. The
    // pattern is read once for both days.
    EXPECT_EQ(text(handler.log),
              text(QStringList{"day 2026-12-07", "read pattern 1", "day 2026-12-08"}));
    ASSERT_EQ(provider.events().size(), 2);
    // The properties that carry state and pattern id out of the store must be gone from the events
    // the provider shows.
    for (const auto& event : provider.events())
        EXPECT_FALSE(event->customProperties.contains("process_RecurrenceState"));

    handler.log.clear();
    plain->Subject = "Changé";
    ASSERT_TRUE(provider.changeEvent(plain));
    ASSERT_TRUE(provider.deleteEvent(plain));
    EXPECT_EQ(text(handler.log),
              text(QStringList{"read event 1", "update event 1 Changé", "delete event 1"}));

    // A series shows on later days too, and its deletion takes the pattern.
    handler.log.clear();
    // The series starts on Monday the 7th and repeats weekly, so the 14th holds its second
    // occurrence.
    ASSERT_TRUE(provider.populate(at(14, 0), at(15, 0)));
    ASSERT_EQ(provider.events().size(), 1);
    EXPECT_EQ(provider.events()[0]->RecurrenceState, RecurrenceOccurrence);
    handler.log.clear();
    ASSERT_TRUE(provider.deleteEvent(master));
    EXPECT_EQ(text(handler.log), text(QStringList{"read event 2", "read pattern 1",
                                                  "delete event 2", "delete pattern 1"}));
    // Two additions, one change and two deletions; the populate calls raise no notice.
    EXPECT_EQ(notices, 5);
}

// A handler that answers the read of a series for a range gives only the
// exceptions the range needs; the series is still whole in the store, and a
// change of the series read that way keeps its row reaching an occurrence
// moved far from it.
TEST_F(CustomAgenda, AHandlerThatReadsASeriesForARangeIsAskedForTheRange) {
    ASSERT_TRUE(provider.open());
    handler.answersRanges = true;
    auto master = appointment("Série", 1);
    const RecurrencePatternPtr pattern = master->createRecurrence();
    pattern->Options.type = RecurrenceDaily;
    pattern->PatternEndMethod = PatternEndByDate;
    pattern->PatternEndDate = QDate(2026, 12, 12);
    ASSERT_TRUE(provider.addEvent(master));
    // Returns the first event of the series shown on that day, or null. It uses EXPECT because a
    // fatal assertion cannot return from a lambda that yields a value; callers check for null.
    const auto occurrenceOn = [&](int day) {
        EXPECT_TRUE(provider.populate(at(day, 0), at(day + 1, 0)));
        for (const auto& e : provider.events())
            if (e->Subject.startsWith("Série"))
                return e;
        return CalendarEventPtr();
    };
    // Each of the first ten days moved by an hour; the eleventh after the
    // series' end, to the 30th.
    for (int day = 1; day <= 11; ++day) {
        const CalendarEventPtr e = occurrenceOn(day);
        ASSERT_TRUE(e) << day;
        e->Subject = QString("Série déplacée %1").arg(day);
        // Days 1 to 10 go from 9:00 to 10:00 on the same day, while the 11th goes to the 30th at
        // 15:00, well past the series' end on the 12th.
        e->StartDateTime = day == 11 ? at(30, 15) : e->StartDateTime.addSecs(3600);
        e->EndDateTime = e->StartDateTime.addSecs(3600);
        ASSERT_TRUE(provider.changeEvent(e)) << provider.lastError().toStdString();
    }

    handler.log.clear();
    ASSERT_TRUE(provider.populate(at(5, 0), at(6, 0)));
    EXPECT_EQ(text(handler.log),
              text(QStringList{"day 2026-12-05",
                               "read pattern 1 for 2026-12-05T00:00:00 2026-12-06T00:00:00"}));
    ASSERT_EQ(provider.events().size(), 1);
    EXPECT_EQ(provider.events()[0]->Subject, "Série déplacée 5");
    EXPECT_EQ(provider.events()[0]->StartDateTime, at(5, 10));
    const RecurrencePatternPtr read = provider.events()[0]->recurrencePattern();
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->holdsAllExceptions());
    // The store holds eleven exceptions by now, so fewer than ten shows that the range narrowed
    // the read.
    EXPECT_LT(read->exceptions().size(), 10);

    // The series changed from that read: nothing of it is lost.
    const CalendarEventPtr shownMaster = read->masterEvent();
    ASSERT_TRUE(shownMaster);
    shownMaster->Location = "Salle 2";
    ASSERT_TRUE(provider.changeEvent(shownMaster)) << provider.lastError().toStdString();
    // The 30th is found only if the master's stored row still reaches that day after a save made
    // from a partial read. Days 2 and 9 then check exceptions that lie outside the range read.
    const CalendarEventPtr far = occurrenceOn(30);
    ASSERT_TRUE(far);
    EXPECT_EQ(far->Subject, "Série déplacée 11");
    EXPECT_EQ(far->StartDateTime, at(30, 15));
    for (int day : {2, 9}) {
        const CalendarEventPtr e = occurrenceOn(day);
        ASSERT_TRUE(e) << day;
        EXPECT_EQ(e->Subject, QString("Série déplacée %1").arg(day));
    }
    // The 11th must stay empty: its occurrence was moved away, and saving the series must not
    // bring it back.
    ASSERT_TRUE(provider.populate(at(11, 0), at(12, 0)));
    EXPECT_TRUE(provider.events().isEmpty());
}

// A handler that leaves that request unanswered (as every handler written
// before it) is asked for the whole series, which then holds every exception.
TEST_F(CustomAgenda, AHandlerThatLeavesTheRangeReadUnansweredGivesTheWholeSeries) {
    ASSERT_TRUE(provider.open());
    auto master = appointment("Série", 1);
    master->createRecurrence()->Options.type = RecurrenceDaily;
    ASSERT_TRUE(provider.addEvent(master));
    for (int day : {2, 20}) {
        ASSERT_TRUE(provider.populate(at(day, 0), at(day + 1, 0)));
        ASSERT_EQ(provider.events().size(), 1);
        const CalendarEventPtr e = provider.events()[0];
        e->StartDateTime = e->StartDateTime.addSecs(3600);
        e->EndDateTime = e->EndDateTime.addSecs(3600);
        ASSERT_TRUE(provider.changeEvent(e)) << provider.lastError().toStdString();
    }
    handler.log.clear();
    ASSERT_TRUE(provider.populate(at(2, 0), at(3, 0)));
    // The range request leaves no trace in the log, and the exception of the 20th comes along
    // although only the 2nd was asked for.
    EXPECT_EQ(text(handler.log), text(QStringList{"day 2026-12-02", "read pattern 1"}));
    ASSERT_EQ(provider.events().size(), 1);
    EXPECT_EQ(provider.events()[0]->StartDateTime, at(2, 10));
    const RecurrencePatternPtr read = provider.events()[0]->recurrencePattern();
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->holdsAllExceptions());
    EXPECT_EQ(read->exceptions().size(), 2);
}

TEST_F(CustomAgenda, UpcomingRemindersAreAskedWithStartAndPeriod) {
    ASSERT_TRUE(provider.open());
    auto event = appointment("Rappel", 17);
    event->IsReminder = true;
    event->ReminderMinutesBeforeStart = 30;
    ASSERT_TRUE(provider.addEvent(event));
    CalendarReminders reminders(provider);
    reminders.setMonitoring(true);
    // Cleared after monitoring is switched on, since that already checks once by itself.
    handler.log.clear();
    // The appointment starts at 9:00 with a reminder 30 minutes before, so it is due from 8:30 and
    // counts at 8:45.
    ASSERT_TRUE(reminders.check(at(17, 8).addSecs(45 * 60)));
    EXPECT_EQ(text(handler.log), "upcoming 2026-12-17T08:45:00 20160");
    EXPECT_EQ(reminders.count(), 1);
}

TEST_F(CustomAgenda, AHandlerFailureIsReportedAndRaisesNoNotice) {
    ASSERT_TRUE(provider.open());
    handler.refuse = true;
    EXPECT_FALSE(provider.addEvent(appointment("Refusé", 8)));
    // A refusal carries no text from the store, so the provider supplies its own message; a thrown
    // exception has its text passed on.
    EXPECT_TRUE(provider.lastError().contains("failed to add an appointment"))
        << provider.lastError().toStdString();
    handler.refuse = false;
    handler.throwing = true;
    EXPECT_FALSE(provider.addEvent(appointment("Panne", 8)));
    EXPECT_TRUE(provider.lastError().contains("server gone")) << provider.lastError().toStdString();
    EXPECT_FALSE(provider.populate(at(7, 0), at(8, 0)));
    EXPECT_TRUE(provider.lastError().contains("server gone"));
    EXPECT_EQ(notices, 0);
}

// The connection text alone selects the custom store but cannot serve it: opening fails, and the
// error mentions the handler.
TEST(CustomStore, NoHandlerMeansTheStoreCannotOpen) {
    CalendarDataProvider provider;
    provider.setConnectionString("Provider=Custom;DSN=Calendar_SQLServer");
    EXPECT_FALSE(provider.open());
    EXPECT_TRUE(provider.lastError().contains("handler"));
}
