// Dismissing or snoozing several reminders is one write to the store: all
// of them or, when the store refuses one row, none, and the list stays as
// it was. The refusal is real: a trigger that another connection puts on
// Events.mdb.
#include "SqlRowsHandler.h"

#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/model/RecurrencePattern.h"
#include "platform/calendar/reminders/CalendarReminders.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QFile>

#include <functional>
#include <memory>

using namespace cadrelle::calendar;
using cadrelle::testing::TempFolder;

namespace {

QDateTime at(int hour, int minute = 0) {
    return QDateTime(QDate(2026, 12, 17), QTime(hour, minute));
}

// Runs SQL on the file through a connection of its own; returns the first
// column of the first row, if any.
QString sql(const QString& file, const char* text) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    QString first;
    char* error = nullptr;
    const int rc = sqlite3_exec(
        db, text,
        [](void* out, int, char** values, char**) {
            if (values[0] && static_cast<QString*>(out)->isEmpty())
                *static_cast<QString*>(out) = QString::fromUtf8(values[0]);
            return 0;
        },
        &first, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    return first;
}

// Three due reminders at 9:55 on a store of the kind given ("mdb", "xml",
// or "sql" for the custom store of the SQL servers): A, B and Tuesday's
// occurrence of a weekly series (first in the list: it fell due first).
struct Calendar {
    explicit Calendar(const std::string& kind = "mdb") {
        if (kind == "mdb") {
            provider.setConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source='" + file() +
                                         "';");
        } else if (kind == "xml") {
            provider.setConnectionString("Provider=XML;Data Source='" + folder.file("agenda.xml") +
                                         "';");
        } else {
            rows = std::make_unique<SqlRowsHandler>(provider, folder.file("calendar.db"));
            provider.setConnectionString(SqlRowsHandler::connectionFor(folder.file("calendar.db")));
            provider.setCustomHandler(rows.get());
        }
        EXPECT_TRUE(provider.create()) << provider.lastError().toStdString();
        for (const char* subject : {"A", "B"}) {
            auto event = provider.createEvent();
            event->Subject = subject;
            event->StartDateTime = at(10);
            event->EndDateTime = at(10, 30);
            event->IsReminder = true;
            event->ReminderMinutesBeforeStart = 15;
            EXPECT_TRUE(provider.addEvent(event));
            ids << event->EventID;
        }
        auto series = provider.createEvent();
        series->Subject = "Série";
        series->StartDateTime = at(10).addDays(-30);
        series->EndDateTime = at(10, 30).addDays(-30);
        series->IsReminder = true;
        series->ReminderMinutesBeforeStart = 10;
        series->createRecurrence()->Options.type = RecurrenceWeekly;
        EXPECT_TRUE(provider.addEvent(series));
        ids << series->EventID;
        reminders.setClock([] { return at(9, 55); });
        reminders.setMonitoring(true);
        QObject::connect(&reminders, &CalendarReminders::remindersNotice,
                         [this](int action, const CalendarReminderPtr&) { actions << action; });
    }
    QString file() const { return folder.file("Events.mdb"); }
    std::string due() const {
        QStringList subjects;
        for (const CalendarReminderPtr& reminder : reminders.all())
            subjects << reminder->event()->Subject;
        return subjects.join(",").toStdString();
    }
    // The store refuses to write the reminder state of the appointment.
    void refuse(int eventId) {
        sql(file(), QStringLiteral("CREATE TRIGGER Refuse BEFORE INSERT ON ReminderState WHEN "
                                   "NEW.EventID = %1 BEGIN SELECT RAISE(ABORT, 'refusé'); END")
                        .arg(eventId)
                        .toUtf8()
                        .constData());
    }
    void accept() { sql(file(), "DROP TRIGGER Refuse"); }
    std::string storedRows() const {
        return sql(file(), "SELECT count(*) FROM ReminderState").toStdString();
    }

    TempFolder folder;
    CalendarDataProvider provider;
    std::unique_ptr<SqlRowsHandler> rows;
    CalendarReminders reminders{provider};
    QList<int> ids; // A, B, the series
    QList<int> actions;
};

} // namespace

// Dismiss all, the dismissals of a batch (reminders kept from an earlier
// check) and snooze all: a refused row leaves every reminder due.
TEST(ReminderWrites, SeveralRemindersAreWrittenAllOrNone) {
    const struct {
        const char* name;
        std::function<bool(CalendarReminders&, const QList<CalendarReminderPtr>& earlier)> act;
        int action;
        const char* dueAfter;
        const char* rowsAfter;
    } cases[] = {
        {"dismiss all", [](auto& r, auto&) { return r.dismissAll(); }, ReminderAllDismissed, "",
         "3"},
        {"dismiss some", [](auto& r, auto& earlier) { return r.dismiss(earlier.mid(1)); },
         ReminderDismissed, "Série", "2"},
        {"snooze all", [](auto& r, auto&) { return r.snooze(r.all(), 10); }, ReminderSnoozed, "",
         "3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Calendar calendar;
        ASSERT_TRUE(calendar.reminders.check());
        ASSERT_EQ(calendar.due(), "Série,A,B");
        const QList<CalendarReminderPtr> earlier = calendar.reminders.all();
        ASSERT_TRUE(calendar.reminders.check()); // read again: new objects
        calendar.actions.clear();

        calendar.refuse(calendar.ids[1]);
        EXPECT_FALSE(c.act(calendar.reminders, earlier));
        EXPECT_TRUE(calendar.reminders.lastError().contains("refusé"))
            << calendar.reminders.lastError().toStdString();
        EXPECT_EQ(calendar.due(), "Série,A,B");
        EXPECT_EQ(calendar.storedRows(), "0") << "the refused row undoes the rows before it";
        EXPECT_TRUE(calendar.actions.isEmpty()) << "nothing changed: no notice";
        ASSERT_TRUE(calendar.reminders.check());
        EXPECT_EQ(calendar.due(), "Série,A,B");

        calendar.accept();
        EXPECT_TRUE(c.act(calendar.reminders, earlier));
        EXPECT_EQ(calendar.due(), c.dueAfter);
        EXPECT_EQ(calendar.storedRows(), c.rowsAfter);
        EXPECT_EQ(calendar.actions, QList<int>{c.action});
        ASSERT_TRUE(calendar.reminders.check());
        EXPECT_EQ(calendar.due(), c.dueAfter);
    }
}

// The same on the stores that keep the reminder state otherwise: the XML
// file (one replacement of the file) and the SQL servers' custom store (in
// memory for the session).
TEST(ReminderWrites, EveryStoreKeepsTheStateOfSeveralReminders) {
    for (const char* kind : {"mdb", "xml", "sql"}) {
        SCOPED_TRACE(kind);
        Calendar calendar(kind);
        ASSERT_TRUE(calendar.reminders.check());
        ASSERT_EQ(calendar.due(), "Série,A,B");
        const QList<CalendarReminderPtr> earlier = calendar.reminders.all();
        ASSERT_TRUE(calendar.reminders.check());
        EXPECT_TRUE(calendar.reminders.snooze(earlier.mid(0, 2), 20)); // until 10:15
        EXPECT_EQ(calendar.due(), "B");
        EXPECT_TRUE(calendar.reminders.dismiss(earlier.mid(2)));
        EXPECT_EQ(calendar.due(), "");
        EXPECT_EQ(calendar.actions, (QList<int>{ReminderSnoozed, ReminderDismissed}));

        // What another collection on the store finds at 10:20.
        CalendarReminders later(calendar.provider);
        later.setClock([] { return at(10, 20); });
        later.setMonitoring(true);
        ASSERT_TRUE(later.check(at(10, 20)));
        QStringList subjects;
        for (const CalendarReminderPtr& reminder : later.all())
            subjects << reminder->event()->Subject;
        EXPECT_EQ(subjects.join(",").toStdString(), "Série,A");
    }
}
