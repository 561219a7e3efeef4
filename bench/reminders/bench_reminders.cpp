// "Rejeter &Tous les rappels" of the reminder window on 1,000 due reminders
// (the click's handler: the store's write, the notice and the list's
// rebuild) beside one raw SQLite transaction, on a connection of its own
// with the storage layer's settings, writing the same 1,000 rows of
// ReminderState with one prepared statement. Both run in turn on the same
// Events.mdb from the same state: every reminder due, no row in
// ReminderState.
//
// Prints "ratio dismiss-all/one-transaction VALUE" (goal: at most 2).
//
// Then the periodic check of the due reminders on two stores that differ
// only in the history of ReminderState: 1,000 rows left by earlier
// appointments in one, 500,000 in the other; the same 1,000 reminders due
// in both. Prints "ratio reminder-check-growth VALUE": the check on the
// large history over the check on the small one (goal: at most 1.5).

#include "bench/common/BenchReport.h"
#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/reminders/CalendarReminders.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/ui/RecordingUi.h"
#include "reminders/frmReminders.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>

using namespace cadrelle;

namespace {

constexpr int kReminders = 1000;
const QDateTime kNow(QDate(2026, 12, 17), QTime(8, 0));

QTemporaryDir* folder = nullptr;
QString eventsPath() {
    return folder->filePath("Events.mdb");
}

// Creates the store of provider with 1,000 appointments of the day, each
// reminded at least two hours before: all due at 8:00. Their ids, in order.
QList<int> addDueAppointments(calendar::CalendarDataProvider& provider) {
    if (!provider.create())
        qFatal("%s", qPrintable(provider.lastError()));
    QList<int> ids;
    for (int i = 0; i < kReminders; ++i) {
        auto event = provider.createEvent();
        event->Subject = QStringLiteral("Patient %1").arg(i);
        event->StartDateTime = kNow.addSecs(3600 + 60 * (i % 600));
        event->EndDateTime = event->StartDateTime.addSecs(900);
        event->IsReminder = true;
        event->ReminderMinutesBeforeStart = 120 + i % 600;
        if (!provider.addEvent(event))
            qFatal("%s", qPrintable(provider.lastError()));
        ids << event->EventID;
    }
    return ids;
}

// The store of the dismissals: made at the first call, opened at the next
// ones (the benchmark runs several times). Its appointments' ids, in order.
QList<int> build(calendar::CalendarDataProvider& provider) {
    static QList<int> ids;
    provider.setConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source='" + eventsPath() +
                                 "';");
    if (!ids.isEmpty()) {
        if (!provider.open())
            qFatal("%s", qPrintable(provider.lastError()));
        return ids;
    }
    ids = addDueAppointments(provider);
    return ids;
}

sqlite3* openRaw(const QString& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK)
        qFatal("cannot open %s", qPrintable(path));
    sqlite3_busy_timeout(db, 5000);
    sqlite3_exec(db, "PRAGMA journal_mode = DELETE; PRAGMA synchronous = FULL", nullptr, nullptr,
                 nullptr);
    return db;
}

void run(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK)
        qFatal("%s: %s", sql, error);
}

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// The floor: one transaction writing the reminder state of the ids, as the
// store writes it, through one prepared statement.
class OneTransaction {
  public:
    OneTransaction(sqlite3* db, QList<int> ids) : db_(db), ids_(std::move(ids)) {
        if (sqlite3_prepare_v2(db_,
                               "INSERT OR REPLACE INTO ReminderState (EventID, OccurrenceStart, "
                               "Dismissed, SnoozedUntil) VALUES (?, 0, -1, NULL)",
                               -1, &write_, nullptr) != SQLITE_OK)
            qFatal("%s", sqlite3_errmsg(db_));
    }
    ~OneTransaction() { sqlite3_finalize(write_); }
    OneTransaction(const OneTransaction&) = delete;
    OneTransaction& operator=(const OneTransaction&) = delete;

    void run() {
        ::run(db_, "BEGIN IMMEDIATE");
        for (const int id : ids_) {
            sqlite3_bind_int(write_, 1, id);
            if (sqlite3_step(write_) != SQLITE_DONE)
                qFatal("%s", sqlite3_errmsg(db_));
            sqlite3_reset(write_);
        }
        ::run(db_, "COMMIT");
    }

  private:
    sqlite3* db_;
    sqlite3_stmt* write_ = nullptr;
    QList<int> ids_;
};

// The seconds each side took in the last run, summed over its iterations.
double dismissAllSeconds = 0;
double oneTransactionSeconds = 0;

// Each iteration times the floor, then the click, on the same file from the
// same state, so that the disk's varying flushes weigh on both alike. The
// iteration's time is the click's; the floor's is kept beside it.
void DismissAll(benchmark::State& state) {
    calendar::CalendarDataProvider provider;
    const QList<int> ids = build(provider);
    calendar::CalendarReminders reminders(provider);
    reminders.setClock([] { return kNow; });
    reminders.setMonitoring(true);
    reminders::ReminderServices services;
    services.reminders = &reminders;
    services.now = [] { return kNow; };
    reminders::frmReminders window(false, services);
    QObject::connect(&reminders, &calendar::CalendarReminders::remindersNotice, &window,
                     [&window](int action, const calendar::CalendarReminderPtr& reminder) {
                         window.OnReminders(action, reminder);
                     });
    sqlite3* raw = openRaw(eventsPath());
    OneTransaction floor(raw, ids);
    dismissAllSeconds = oneTransactionSeconds = 0;
    for (auto _ : state) {
        run(raw, "DELETE FROM ReminderState");
        Clock::time_point start = Clock::now();
        floor.run();
        oneTransactionSeconds += seconds(start);

        run(raw, "DELETE FROM ReminderState");
        if (!reminders.check() || reminders.count() != kReminders)
            qFatal("the reminders are not due");
        window.OnReminders(calendar::ReminderFired, nullptr);
        if (!window.isLoaded() || window.ctrlReminders->topLevelItemCount() != kReminders)
            qFatal("the window does not list the reminders");
        start = Clock::now();
        window.btnDismissAll_Click();
        const double took = seconds(start);
        state.SetIterationTime(took);
        dismissAllSeconds += took;
        if (reminders.count() != 0 || window.ctrlReminders->topLevelItemCount() != 0)
            qFatal("dismiss all failed: %s", qPrintable(reminders.lastError()));
    }
    state.counters["one_transaction_ms"] =
        benchmark::Counter(oneTransactionSeconds * 1000 / double(state.iterations()));
    window.unload();
    sqlite3_close(raw);
}

// Two seconds of timed clicks: a flush of the disk varies from one to the
// next.
BENCHMARK(DismissAll)->UseManualTime()->MinTime(2.0)->Unit(benchmark::kMillisecond);

constexpr int kSmallHistory = 1000;
constexpr int kLargeHistory = 500000;
// The history's rows belong to appointments deleted since: ids far above
// those of the due appointments.
constexpr int kHistoryFirstId = 10000000;

QString historyPath(int rows) {
    return folder->filePath(QStringLiteral("History-%1.mdb").arg(rows));
}

// The two stores of the check, made once: the 1,000 due appointments, then
// `rows` rows of ReminderState of earlier appointments (dismissed ones, and
// every fourth an occurrence of a series).
void buildHistories() {
    const QString base = folder->filePath("History.mdb");
    if (QFile::exists(base))
        return;
    {
        calendar::CalendarDataProvider provider;
        provider.setConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source='" + base +
                                     "';");
        addDueAppointments(provider);
    }
    for (const int rows : {kSmallHistory, kLargeHistory}) {
        if (!QFile::copy(base, historyPath(rows)))
            qFatal("cannot copy %s", qPrintable(base));
        sqlite3* raw = openRaw(historyPath(rows));
        sqlite3_stmt* write = nullptr;
        if (sqlite3_prepare_v2(raw,
                               "INSERT INTO ReminderState (EventID, OccurrenceStart, Dismissed, "
                               "SnoozedUntil) VALUES (?, ?, -1, NULL)",
                               -1, &write, nullptr) != SQLITE_OK)
            qFatal("%s", sqlite3_errmsg(raw));
        run(raw, "BEGIN IMMEDIATE");
        for (int i = 0; i < rows; ++i) {
            sqlite3_bind_int(write, 1, kHistoryFirstId + i / 4);
            sqlite3_bind_double(write, 2, i % 4 == 0 ? 0.0 : 40000.375 + i % 4 * 7);
            if (sqlite3_step(write) != SQLITE_DONE)
                qFatal("%s", sqlite3_errmsg(raw));
            sqlite3_reset(write);
        }
        run(raw, "COMMIT");
        sqlite3_finalize(write);
        sqlite3_close(raw);
    }
}

double smallCheckSeconds = 0;
double largeCheckSeconds = 0;

// Each iteration checks both stores in turn; the iteration's time is the
// check on the large history, the small one's is kept beside it.
void ReminderCheck(benchmark::State& state) {
    buildHistories();
    struct Store {
        explicit Store(int rows) {
            provider.setConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source='" +
                                         historyPath(rows) + "';");
            if (!provider.open())
                qFatal("%s", qPrintable(provider.lastError()));
            reminders.setClock([] { return kNow; });
            reminders.setMonitoring(true);
        }
        double check() {
            const Clock::time_point start = Clock::now();
            if (!reminders.check() || reminders.count() != kReminders)
                qFatal("the reminders are not due: %s", qPrintable(reminders.lastError()));
            return seconds(start);
        }
        calendar::CalendarDataProvider provider;
        calendar::CalendarReminders reminders{provider};
    };
    Store small(kSmallHistory);
    Store large(kLargeHistory);
    smallCheckSeconds = largeCheckSeconds = 0;
    for (auto _ : state) {
        smallCheckSeconds += small.check();
        const double took = large.check();
        state.SetIterationTime(took);
        largeCheckSeconds += took;
    }
    state.counters["small_history_ms"] =
        benchmark::Counter(smallCheckSeconds * 1000 / double(state.iterations()));
}

BENCHMARK(ReminderCheck)->UseManualTime()->MinTime(1.0)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", "Europe/Paris");
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsSet("DISPLAY") ? "xcb" : "offscreen");
    QApplication app(argc, argv);
    ui::RecordingUi boxes; // a failure's box must not wait for a click
    QTemporaryDir dir;
    folder = &dir;
    benchmark::Initialize(&argc, argv);
    bench::BenchReport report;
    benchmark::RunSpecifiedBenchmarks(&report);
    if (dismissAllSeconds > 0 && oneTransactionSeconds > 0)
        bench::printRatio("dismiss-all/one-transaction", dismissAllSeconds / oneTransactionSeconds,
                          3);
    if (smallCheckSeconds > 0 && largeCheckSeconds > 0)
        bench::printRatio("reminder-check-growth", largeCheckSeconds / smallCheckSeconds, 3);
    return 0;
}
