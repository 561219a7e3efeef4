// The dismissed and snoozed state a check of the reminders reads: on
// Events.mdb a search of the key index per candidate, never a scan of the
// whole history of states; on every store the due reminders are the same
// whatever else the state table holds.
#include "SqlRowsHandler.h"

#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/model/RecurrencePattern.h"
#include "platform/calendar/reminders/CalendarReminders.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/calendar/store/SqliteStore.h"
#include "platform/text/OleDate.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QFile>

#include <memory>
#include <optional>

using namespace cadrelle::calendar;
using cadrelle::testing::TempFolder;

namespace {

QDateTime at(int month, int day, int hour, int minute = 0) {
    return QDateTime(QDate(2026, month, day), QTime(hour, minute));
}

// The query plan of a statement, one step a line, on a connection of its own.
QStringList planOf(const QString& file, const QString& sql) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).toUtf8().constData(), -1,
                                 &statement, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    QStringList steps;
    while (statement && sqlite3_step(statement) == SQLITE_ROW)
        steps << QString::fromUtf8(
            reinterpret_cast<const char*>(sqlite3_column_text(statement, 3)));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return steps;
}

QString connectionOf(const std::string& kind, const TempFolder& folder) {
    if (kind == "mdb")
        return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source='" + folder.file("Events.mdb") + "';";
    if (kind == "xml")
        return "Provider=XML;Data Source='" + folder.file("agenda.xml") + "';";
    return SqlRowsHandler::connectionFor(folder.file("calendar.db"));
}

CalendarEventPtr reminded(const QString& subject, const QDateTime& start, int lead) {
    auto event = CalendarEvent::create();
    event->Subject = subject;
    event->StartDateTime = start;
    event->EndDateTime = start.addSecs(1800);
    event->IsReminder = true;
    event->ReminderMinutesBeforeStart = lead;
    return event;
}

QString labelOf(const CalendarEvent& event) {
    return event.Subject + " " + event.StartDateTime.toString("dd/MM hh:mm");
}

ReminderState dismissed() {
    return {true, {}};
}

ReminderState snoozedUntil(const QDateTime& until) {
    return {false, until};
}

class ReminderStates : public testing::TestWithParam<const char*> {};

} // namespace

// Thursday 17 December 2026, 10:00. Plain appointments, the occurrences of
// a daily series, occurrences of a weekly series moved into the days the
// check looks at (one from before them), and state rows of appointments that
// are no candidate at all: an old one, a deleted one, and the series' own id
// without an occurrence (a search by event id alone would hit it).
TEST_P(ReminderStates, TheDueRemindersFollowTheStateOfTheirOwnKey) {
    TempFolder folder;
    CalendarDataProvider provider;
    std::unique_ptr<SqlRowsHandler> rows;
    provider.setConnectionString(connectionOf(GetParam(), folder));
    if (std::string(GetParam()) == "custom") {
        rows = std::make_unique<SqlRowsHandler>(provider, folder.file("calendar.db"));
        provider.setCustomHandler(rows.get());
    }
    ASSERT_TRUE(provider.create()) << provider.lastError().toStdString();

    QHash<QString, int> ids;
    const auto add = [&](const CalendarEventPtr& event) {
        ASSERT_TRUE(provider.addEvent(event)) << provider.lastError().toStdString();
        ids.insert(event->Subject, event->EventID);
    };
    for (const char* subject : {"Libre", "Rejeté", "Réveil passé", "Repoussé"})
        add(reminded(subject, at(12, 17, 10, 30), 60));
    add(reminded("Plus tard", at(12, 17, 12), 15));
    add(reminded("Ancien", at(11, 17, 10), 15));
    const CalendarEventPtr gone = reminded("Supprimé", at(12, 17, 11), 15);
    add(gone);
    auto series = reminded("Série", at(12, 14, 9), 15);
    const auto daily = series->createRecurrence();
    daily->Options.type = RecurrenceDaily;
    daily->PatternEndMethod = PatternEndByDate;
    daily->PatternEndDate = QDate(2026, 12, 20);
    add(series);
    auto weekly = reminded("Kiné", at(12, 3, 9, 30), 15); // Thursdays
    weekly->createRecurrence()->Options.type = RecurrenceWeekly;
    add(weekly);
    const auto move = [&](const QDateTime& from, const QDateTime& to) {
        ASSERT_TRUE(provider.populate(from, from.addSecs(60)));
        ASSERT_EQ(provider.events().size(), 1);
        const CalendarEventPtr occurrence = provider.events().first();
        occurrence->StartDateTime = to;
        occurrence->EndDateTime = to.addSecs(1800);
        ASSERT_TRUE(provider.changeEvent(occurrence)) << provider.lastError().toStdString();
    };
    move(at(12, 3, 9, 30), at(12, 17, 8)); // from two weeks back
    move(at(12, 10, 9, 30), at(12, 16, 14));
    ASSERT_TRUE(provider.deleteEvent(gone)) << provider.lastError().toStdString();

    const struct {
        const char* shown;  // as listed by the check; null: no candidate
        const char* owner;  // whose id the key has
        QDateTime original; // the occurrence's original start; none for a single event
        std::optional<ReminderState> state;
        bool due;
    } cases[] = {
        {"Libre 17/12 10:30", "Libre", {}, {}, true},
        {"Rejeté 17/12 10:30", "Rejeté", {}, dismissed(), false},
        {"Réveil passé 17/12 10:30", "Réveil passé", {}, snoozedUntil(at(12, 17, 9, 50)), true},
        {"Repoussé 17/12 10:30", "Repoussé", {}, snoozedUntil(at(12, 17, 10, 20)), false},
        {"Plus tard 17/12 12:00", "Plus tard", {}, {}, false},
        {"Série 14/12 09:00", "Série", at(12, 14, 9), {}, true},
        {"Série 15/12 09:00", "Série", at(12, 15, 9), dismissed(), false},
        {"Série 16/12 09:00", "Série", at(12, 16, 9), snoozedUntil(at(12, 17, 11)), false},
        {"Série 17/12 09:00", "Série", at(12, 17, 9), snoozedUntil(at(12, 17, 9)), true},
        {"Série 18/12 09:00", "Série", at(12, 18, 9), {}, false},
        {"Kiné 17/12 08:00", "Kiné", at(12, 3, 9, 30), snoozedUntil(at(12, 17, 8, 30)), true},
        {"Kiné 16/12 14:00", "Kiné", at(12, 10, 9, 30), dismissed(), false},
        {"Kiné 17/12 09:30", "Kiné", at(12, 17, 9, 30), {}, true},
        {nullptr, "Ancien", {}, dismissed(), false},
        {nullptr, "Supprimé", {}, dismissed(), false},
        {nullptr, "Série", {}, dismissed(), false},
    };
    QList<ReminderKey> keys;
    for (const auto& c : cases) {
        const ReminderKey key{ids.value(c.owner),
                              c.original.isValid() ? cadrelle::text::toOleDateTime(c.original) : 0};
        keys << key;
        QString error;
        if (c.state) {
            ASSERT_TRUE(provider.backend()->writeReminderState(key, *c.state, &error))
                << error.toStdString();
        }
    }

    // The table is no idle list: every row shown is a candidate of the check.
    const QDateTime now = at(12, 17, 10);
    QList<CalendarEventPtr> candidates;
    ASSERT_TRUE(provider.upcomingEvents(now, CalendarReminders::LookAheadMinutes,
                                        CalendarReminders::LookBackDays, candidates));
    QStringList candidateLabels;
    for (const CalendarEventPtr& event : candidates)
        candidateLabels << labelOf(*event);

    CalendarReminders reminders(provider);
    reminders.setMonitoring(true);
    ASSERT_TRUE(reminders.check(now)) << reminders.lastError().toStdString();
    QStringList due;
    for (const CalendarReminderPtr& reminder : reminders.all())
        due << labelOf(*reminder->event());
    QStringList expected;
    for (const auto& c : cases) {
        if (!c.shown)
            continue;
        SCOPED_TRACE(c.shown);
        EXPECT_TRUE(candidateLabels.contains(c.shown));
        EXPECT_EQ(due.contains(c.shown), c.due);
        if (c.due)
            expected << c.shown;
    }
    due.sort();
    expected.sort();
    EXPECT_EQ(due, expected);

    // The store answers for the keys asked, each with its own state, and
    // for no other.
    QHash<ReminderKey, ReminderState> states;
    QString error;
    ASSERT_TRUE(provider.backend()->readReminderStates(keys.mid(0, 9), states, &error))
        << error.toStdString();
    QHash<ReminderKey, ReminderState> wanted;
    for (int i = 0; i < 9; ++i) {
        if (cases[i].state)
            wanted.insert(keys[i], *cases[i].state);
    }
    ASSERT_EQ(states.size(), wanted.size());
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        ASSERT_TRUE(states.contains(it.key())) << it.key().eventId;
        EXPECT_EQ(states[it.key()].dismissed, it->dismissed);
        EXPECT_EQ(states[it.key()].snoozedUntil, it->snoozedUntil);
    }
}

// A deleted appointment leaves neither its reminder states nor the takings
// of its reminders behind.
TEST_P(ReminderStates, ADeletedAppointmentLeavesNoTakingBehind) {
    TempFolder folder;
    CalendarDataProvider provider;
    std::unique_ptr<SqlRowsHandler> rows;
    provider.setConnectionString(connectionOf(GetParam(), folder));
    if (std::string(GetParam()) == "custom") {
        rows = std::make_unique<SqlRowsHandler>(provider, folder.file("calendar.db"));
        provider.setCustomHandler(rows.get());
    }
    ASSERT_TRUE(provider.create()) << provider.lastError().toStdString();
    const CalendarEventPtr event = reminded("Supprimé", at(12, 17, 10, 30), 60);
    ASSERT_TRUE(provider.addEvent(event)) << provider.lastError().toStdString();
    QDateTime now = at(12, 17, 10);
    CalendarReminders reminders(provider);
    reminders.setClock([&now] { return now; });
    reminders.setTakingSeconds(600);
    reminders.setMonitoring(true);
    ASSERT_EQ(reminders.count(), 1);
    const CalendarReminderPtr reminder = reminders.all().first();
    ReminderTakeOutcome outcome{};
    ASSERT_TRUE(reminders.take(reminder, &outcome)) << reminders.lastError().toStdString();
    ASSERT_EQ(outcome, ReminderTakeOutcome::Taken);
    const ReminderKey key = reminderKeyOf(*reminder->event());

    ASSERT_TRUE(provider.deleteEvent(event)) << provider.lastError().toStdString();
    std::optional<ReminderTaking> held;
    QString error;
    ASSERT_TRUE(provider.backend()->readReminderTaking(key, held, &error)) << error.toStdString();
    EXPECT_FALSE(held.has_value());
}

INSTANTIATE_TEST_SUITE_P(Stores, ReminderStates, testing::Values("mdb", "xml", "custom"));

// On Events.mdb the state of a key is a search of the table's key index,
// whatever the number of rows the practice's history left in it.
TEST(ReminderStatePlans, TheStateOfAKeyIsASearchOfTheKeyIndex) {
    TempFolder folder;
    {
        CalendarDataProvider provider;
        provider.setConnectionString(connectionOf("mdb", folder));
        ASSERT_TRUE(provider.create()) << provider.lastError().toStdString();
    }
    const QStringList plan = planOf(folder.file("Events.mdb"), SqliteStore::reminderStateReadSQL());
    ASSERT_FALSE(plan.isEmpty());
    for (const QString& step : plan) {
        EXPECT_FALSE(step.startsWith("SCAN")) << step.toStdString();
        EXPECT_TRUE(step.startsWith("SEARCH ReminderState USING INDEX") &&
                    step.contains("(EventID=? AND OccurrenceStart=?)"))
            << step.toStdString();
    }
}

// Two workstations on one store (two providers on one file; on the custom
// store, whose states live in the process, two collections on one
// provider): a reminder taken for sending by one is not taken by the other
// until it lapses or is let go, and one dismissed or sent by one is neither
// sent nor brought back by the other's snooze from an older list.
TEST_P(ReminderStates, TwoWorkstationsNeitherSendTwiceNorUndoADismissal) {
    TempFolder folder;
    const bool custom = std::string(GetParam()) == "custom";
    CalendarDataProvider first;
    CalendarDataProvider second;
    std::unique_ptr<SqlRowsHandler> rows;
    first.setConnectionString(connectionOf(GetParam(), folder));
    if (custom) {
        rows = std::make_unique<SqlRowsHandler>(first, folder.file("calendar.db"));
        first.setCustomHandler(rows.get());
    }
    ASSERT_TRUE(first.create()) << first.lastError().toStdString();
    QHash<QString, CalendarEventPtr> events;
    for (const char* subject : {"Envoyé", "Rejeté", "Abandonné", "Repoussé"}) {
        events.insert(subject, reminded(subject, at(12, 17, 10, 30), 60));
        ASSERT_TRUE(first.addEvent(events[subject])) << first.lastError().toStdString();
    }
    if (!custom) {
        second.setConnectionString(connectionOf(GetParam(), folder));
        ASSERT_TRUE(second.open()) << second.lastError().toStdString();
    }
    QDateTime now = at(12, 17, 10);
    CalendarReminders a(first);
    CalendarReminders b(custom ? first : second);
    for (CalendarReminders* workstation : {&a, &b}) {
        workstation->setClock([&now] { return now; });
        workstation->setTakingSeconds(60);
        workstation->setMonitoring(true);
        ASSERT_EQ(workstation->count(), 4);
    }
    const auto of = [](const CalendarReminders& reminders, const QString& subject) {
        for (const CalendarReminderPtr& reminder : reminders.all())
            if (reminder->event()->Subject == subject)
                return reminder;
        return CalendarReminderPtr();
    };
    const auto take = [&](CalendarReminders& reminders, const CalendarReminderPtr& reminder) {
        ReminderTakeOutcome outcome = ReminderTakeOutcome::Taken;
        EXPECT_TRUE(reminders.take(reminder, &outcome)) << reminders.lastError().toStdString();
        return outcome;
    };

    // Sent by a, then dismissed: b does not send it.
    const CalendarReminderPtr sentThere = of(b, "Envoyé");
    EXPECT_EQ(take(a, of(a, "Envoyé")), ReminderTakeOutcome::Taken);
    EXPECT_EQ(take(b, sentThere), ReminderTakeOutcome::TakenElsewhere);
    EXPECT_EQ(take(a, of(a, "Envoyé")), ReminderTakeOutcome::Taken) << "its own taking";
    ASSERT_TRUE(a.dismissSent({of(a, "Envoyé")}));
    EXPECT_EQ(take(b, sentThere), ReminderTakeOutcome::Dismissed);

    // Dismissed by a: b's snooze from its older list writes nothing.
    ASSERT_TRUE(of(a, "Rejeté")->dismiss());
    const CalendarReminderPtr stale = of(b, "Rejeté");
    EXPECT_FALSE(stale->snooze(10));
    EXPECT_TRUE(b.lastChangedElsewhere());
    EXPECT_FALSE(of(b, "Rejeté")) << "b's list read again";
    now = now.addSecs(3600);
    ASSERT_TRUE(a.check());
    EXPECT_FALSE(of(a, "Rejeté")) << "still dismissed";

    // Taken by a workstation that then died: held until the taking lapses.
    now = at(12, 17, 10);
    ASSERT_TRUE(a.check());
    ASSERT_TRUE(b.check());
    EXPECT_EQ(take(a, of(a, "Abandonné")), ReminderTakeOutcome::Taken);
    now = now.addSecs(59);
    EXPECT_EQ(take(b, of(b, "Abandonné")), ReminderTakeOutcome::TakenElsewhere);
    now = now.addSecs(2);
    EXPECT_EQ(take(b, of(b, "Abandonné")), ReminderTakeOutcome::Taken);
    ASSERT_TRUE(b.release({of(b, "Abandonné")}));
    EXPECT_EQ(take(a, of(a, "Abandonné")), ReminderTakeOutcome::Taken) << "let go: due at once";

    // Snoozed by a: b neither sends it nor dismisses it.
    ASSERT_TRUE(of(a, "Repoussé")->snooze(30));
    EXPECT_EQ(take(b, of(b, "Repoussé")), ReminderTakeOutcome::Snoozed);
    EXPECT_FALSE(of(b, "Repoussé")->dismiss());
    EXPECT_TRUE(b.lastChangedElsewhere());
    now = now.addSecs(3600);
    ASSERT_TRUE(b.check());
    EXPECT_TRUE(of(b, "Repoussé")) << "due again after its snooze, not dismissed";
}
