// The SQL Server store on a real server, only when CADRELLE_TEST_MSSQL_DSN
// names an ODBC data source whose database holds the reference tables
// (databases/sqlstore/CalendarTables.SQLServer.sql). The rows a test adds
// are deleted again. Without the variable the tests skip.
#include "databases/sqlstore/providerSQLServer.h"

#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/model/RecurrencePattern.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/ui/RecordingUi.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace cadrelle;
using namespace cadrelle::calendar;

namespace {

// Sends appointments and a recurrence pattern through the store's create, read, update and delete
// handlers and compares what comes back. SetUp opens the store, hands it the calendar and then
// opens the calendar on the same connection text; a failed step there keeps the test body from
// running. Events made by add() go into added_ with their new ids, which TearDown needs to delete
// them. A pattern is not listed there, so its test deletes it itself.
class SqlServerStore : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* dsn = std::getenv("CADRELLE_TEST_MSSQL_DSN");
        // An empty variable counts as unset. The skip leaves SetUp at once; TearDown still runs,
        // but added_ is empty then and the unopened store is not called.
        if (!dsn || !*dsn)
            GTEST_SKIP() << "set CADRELLE_TEST_MSSQL_DSN to an ODBC data source of SQL Server "
                            "to run the SQL Server store on a real server";
        connection_ = QStringLiteral("Provider=Custom;DSN=") + QString::fromLocal8Bit(dsn);
        ASSERT_TRUE(store_.OpenDB(connection_)) << store_.lastError().toStdString();
        store_.SetCalendar(&calendar_);
        calendar_.setConnectionString(connection_);
        ASSERT_TRUE(calendar_.open()) << calendar_.lastError().toStdString();
    }
    void TearDown() override {
        for (const CalendarEventPtr& e : added_) {
            bool result = false;
            // The result is not checked, because a test may already have deleted the event itself.
            store_.onDeleteEvent(e, result);
        }
    }

    CalendarEventPtr add(const QString& subject) {
        auto e = calendar_.createEvent();
        e->Subject = subject;
        // In Central European time 02:30 occurs twice on this night, so the round trip also shows
        // that the wall-clock time comes back unshifted.
        e->StartDateTime = QDateTime(QDate(2024, 10, 27), QTime(2, 30));
        e->EndDateTime = QDateTime(QDate(2024, 10, 27), QTime(3, 30));
        e->IsMeeting = true;
        e->customIcons.add(-5);
        e->customProperties.setValue(QStringLiteral("xtpMarkupText"), QStringLiteral("<b>x</b>"));
        int id = 0;
        bool result = false;
        store_.onCreateEvent(e, id, result);
        EXPECT_TRUE(result);
        // The handler returns the id through its argument; the later read, update and delete find
        // the row by the event's own EventID.
        e->EventID = id;
        added_ << e;
        return e;
    }

    ui::RecordingUi ui_;
    QString connection_;
    databases::providerSQLServer store_;
    CalendarDataProvider calendar_;
    QList<CalendarEventPtr> added_;
};

} // namespace

TEST_F(SqlServerStore, EventRoundTripWithIdsFromTheInsert) {
    const CalendarEventPtr first = add(QStringLiteral("Premier \"q\" \\ l'été €"));
    const CalendarEventPtr second = add(QStringLiteral("Second"));
    EXPECT_GT(second->EventID, first->EventID);

    CalendarEventPtr read;
    store_.onReadEvent(first->EventID, read);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Subject, first->Subject);
    EXPECT_EQ(read->StartDateTime.time(), QTime(2, 30));
    EXPECT_TRUE(read->IsMeeting);
    EXPECT_TRUE(read->customIcons == first->customIcons);
    EXPECT_TRUE(read->customProperties.contains(QStringLiteral("xtpMarkupText")));

    first->Subject = QStringLiteral("Changé");
    bool result = false;
    store_.onUpdateEvent(first, result);
    EXPECT_TRUE(result);
    // Success means that the row exists, not that a value differed: the same call succeeds here
    // and fails after the delete.
    store_.onUpdateEvent(first, result); // unchanged
    EXPECT_TRUE(result);
    store_.onDeleteEvent(first, result);
    EXPECT_TRUE(result);
    store_.onUpdateEvent(first, result); // gone
    EXPECT_FALSE(result);
    // Clearing the pointer in the call keeps the event from the earlier read from being taken for
    // a new result.
    store_.onReadEvent(first->EventID, read = nullptr);
    EXPECT_FALSE(read);
}

TEST_F(SqlServerStore, PatternRoundTrip) {
    auto p = RecurrencePattern::create();
    p->EventStartTime = QTime(9, 15);
    p->EventDuration = 20;
    p->PatternStartDate = QDate(2024, 1, 8);
    p->PatternEndMethod = PatternEndByDate;
    p->PatternEndDate = QDate(2024, 3, 29);
    int id = 0;
    bool result = false;
    store_.onCreatePattern(p, id, result);
    ASSERT_TRUE(result);
    p->RecurrencePatternID = id;
    RecurrencePatternPtr read;
    store_.onReadPattern(id, read);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->EventStartTime, QTime(9, 15));
    EXPECT_EQ(read->PatternEndDate, QDate(2024, 3, 29));
    store_.onDeletePattern(p, result);
    EXPECT_TRUE(result);
}
