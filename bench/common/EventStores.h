#pragma once
// Events.mdb stores of a practice that has grown for years, for the
// calendar benchmarks: a number of appointments, 60 a weekday (two
// practitioners, 20-minute slots from 08:00 to 18:00) going back in time
// from the last booked day, plus monthly series: the same ten series still
// running in every store (begun years before; open-ended, ended after a
// count or on a date, all past the last booked day), and one series ended
// long before for every 2,000 appointments (the history a read must skip).
//
// The last booked day is the Friday of the third week of next month's grid
// of six weeks, so that the month shown around it holds the same 15 booked
// weekdays (900 appointments) in every store from 1,000 appointments up:
// reads of the same range then do the same work whatever the store's size.
//
// A store is made once, through the calendar's own store, checked with its
// reader, and kept in the build folder (CADRELLE_BENCH_STORES) under a name
// that holds its size, its last booked day and a digest of the store's
// schema: a new month or a change of the stored format makes a new one.

#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/model/RecurrencePattern.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/calendar/store/ConnectionString.h"
#include "platform/calendar/store/SqliteStore.h"
#include "platform/jet/Database.h"
#include "platform/jet/Statement.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

#ifndef CADRELLE_BENCH_STORES
#error "CADRELLE_BENCH_STORES names the folder that keeps the generated stores"
#endif

namespace cadrelle::bench {

// The last day with appointments (a Friday).
inline QDate lastBookedDay() {
    const QDate today = QDate::currentDate();
    const QDate first = QDate(today.year(), today.month(), 1).addMonths(1);
    const QDate gridStart = first.addDays(1 - first.dayOfWeek()); // its Monday
    return gridStart.addDays(18);
}

// The Monday of the week of the last booked day.
inline QDate lastBookedWeek() {
    return lastBookedDay().addDays(-4);
}

// The connection string of a store file.
inline QString storeConnection(const QString& path) {
    return calendar::accessConnectionString(path);
}

namespace detail {

[[noreturn]] inline void storeFailed(const QString& what) {
    std::fprintf(stderr, "benchmark store: %s\n", what.toUtf8().constData());
    std::exit(1);
}

// A digest of the schema an empty store gets today.
inline QString schemaDigest() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Events.mdb"));
    QString error;
    calendar::SqliteStore store(path);
    if (!store.create(&error))
        storeFailed(error);
    store.close();
    jet::Database db = jet::Database::open(path, jet::OpenMode::ReadOnly);
    jet::Statement schema =
        db.prepare(QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY name"));
    QCryptographicHash hash(QCryptographicHash::Sha1);
    while (schema.step())
        for (int c = 0; c < 3; ++c)
            hash.addData(schema.text(c).toUtf8());
    return QString::fromLatin1(hash.result().toHex().left(10));
}

// The ten series still running on the last booked day, the same in every
// store: a consultation each month at 18:00 on a given day.
inline void addRunningSeries(calendar::StoreBackend& store, QString* error) {
    const QDate last = lastBookedDay();
    for (int i = 0; i < 10; ++i) {
        auto master = calendar::CalendarEvent::create();
        master->Subject = QStringLiteral("SUIVI MENSUEL %1").arg(i);
        master->Location = QStringLiteral("Consultation");
        const QDate start = last.addMonths(-12 * (1 + i % 5) - i).addDays(-(i * 3) % 28);
        master->StartDateTime = QDateTime(start, QTime(18, 0));
        master->EndDateTime = master->StartDateTime.addSecs(1800);
        master->LabelID = i % 2 == 0 ? 0 : 8;
        auto pattern = master->createRecurrence();
        pattern->Options.type = calendar::RecurrenceMonthly;
        pattern->Options.dayOfMonth = start.day();
        if (i % 3 == 1) {
            pattern->PatternEndMethod = calendar::PatternEndAfterCount;
            pattern->PatternEndAfterOccurrences = 12 * (1 + i % 5) + i + 12;
        } else if (i % 3 == 2) {
            pattern->PatternEndMethod = calendar::PatternEndByDate;
            pattern->PatternEndDate = last.addMonths(6);
        }
        if (!store.addPattern(*pattern, error) || !store.addEvent(*master, error))
            storeFailed(*error);
        pattern->MasterEventID = master->EventID;
        if (!store.updatePattern(*pattern, error))
            storeFailed(*error);
    }
}

// A series of twelve months that ended more than a year before the last
// booked day: the n-th of the history, which begins historyDays before it.
inline void addEndedSeries(calendar::StoreBackend& store, int n, int historyDays, QString* error) {
    const QDate last = lastBookedDay();
    const int span = std::max(1, historyDays - 430);
    const QDate start = last.addDays(-430 - (n * 7919) % span);
    auto master = calendar::CalendarEvent::create();
    master->Subject = QStringLiteral("SÉRIE TERMINÉE %1").arg(n);
    master->Location = QStringLiteral("Rééducation");
    master->StartDateTime = QDateTime(start, QTime(18, 30));
    master->EndDateTime = master->StartDateTime.addSecs(1800);
    auto pattern = master->createRecurrence();
    pattern->Options.type = calendar::RecurrenceMonthly;
    pattern->Options.dayOfMonth = start.day();
    if (n % 3 == 0) {
        pattern->PatternEndMethod = calendar::PatternEndByDate;
        pattern->PatternEndDate = start.addMonths(11);
    } else {
        pattern->PatternEndMethod = calendar::PatternEndAfterCount;
        pattern->PatternEndAfterOccurrences = 12;
    }
    if (!store.addPattern(*pattern, error) || !store.addEvent(*master, error))
        storeFailed(*error);
    pattern->MasterEventID = master->EventID;
    if (!store.updatePattern(*pattern, error))
        storeFailed(*error);
}

// Makes the store at path (which must not exist).
inline void makeStore(const QString& path, int appointments) {
    static const char* const kNames[] = {
        "MARTIN Paul",  "BERNARD Léa",  "DUBOIS Hugo",    "THOMAS Chloé",  "ROBERT Louis",
        "RICHARD Emma", "PETIT Jules",  "DURAND Inès",    "LEROY Gabriel", "MOREAU Manon",
        "SIMON Arthur", "LAURENT Jade", "LEFÈVRE Nathan", "MICHEL Camille"};
    static const char* const kReasons[] = {"Consultation", "Visite", "Pédiatrie", "Vaccin",
                                           "Renouvellement"};
    calendar::SqliteStore store(path);
    QString error;
    if (!store.create(&error) || !store.open(&error) || !store.beginChange(&error))
        storeFailed(error);
    // Back in time from the last booked day, weekday by weekday.
    QDate day = lastBookedDay();
    int historyDays = 0;
    for (int n = 0; n < appointments; ++n) {
        const int slot = n % 60;
        if (n > 0 && slot == 0) {
            day = day.addDays(day.dayOfWeek() == 1 ? -3 : -1);
            historyDays = int(day.daysTo(lastBookedDay()));
        }
        const int practitioner = slot % 2;
        auto e = calendar::CalendarEvent::create();
        e->Subject = QString::fromUtf8(kNames[n % std::size(kNames)]);
        e->Location = QString::fromUtf8(kReasons[n % std::size(kReasons)]);
        e->Body = QStringLiteral("§%1§06%2§§§§§§§§§§")
                      .arg(n % 20000)
                      .arg(n % 100000000, 8, 10, QLatin1Char('0'));
        e->StartDateTime = QDateTime(day, QTime(8, 0).addSecs(20 * 60 * (slot / 2)));
        e->EndDateTime = e->StartDateTime.addSecs(20 * 60);
        e->LabelID = practitioner * 8 + n % 5;
        e->BusyStatus = n % 3 == 0 ? 1 : 0;
        if (!store.addEvent(*e, &error))
            storeFailed(error);
    }
    addRunningSeries(store, &error);
    for (int n = 0; n < appointments / 2000; ++n)
        addEndedSeries(store, n, historyDays, &error);
    if (!store.commitChange(&error))
        storeFailed(error);
    store.close();
}

// Checks the store with the calendar's reader: the last booked week holds
// its 300 appointments.
inline void checkStore(const QString& path) {
    calendar::CalendarDataProvider provider;
    provider.setConnectionString(storeConnection(path));
    if (!provider.open())
        storeFailed(provider.lastError());
    const QDateTime from(lastBookedWeek(), QTime(0, 0));
    if (!provider.populate(from, from.addDays(5)))
        storeFailed(provider.lastError());
    int plain = 0;
    for (const calendar::CalendarEventPtr& e : provider.events())
        plain += e->RecurrenceState == calendar::RecurrenceNone ? 1 : 0;
    if (plain != 300)
        storeFailed(QStringLiteral("%1: %2 appointments in the last booked week, not 300")
                        .arg(path)
                        .arg(plain));
}

} // namespace detail

// The path of the store of that many appointments (at least 300), made
// when missing. A store that cannot be made or read ends the program.
inline QString eventStore(int appointments) {
    const QString folder = QStringLiteral(CADRELLE_BENCH_STORES);
    if (!QDir().mkpath(folder))
        detail::storeFailed(QStringLiteral("cannot make %1").arg(folder));
    static const QString digest = detail::schemaDigest();
    const QString path = QStringLiteral("%1/events-%2-%3-%4.mdb")
                             .arg(folder)
                             .arg(appointments)
                             .arg(lastBookedDay().toString(QStringLiteral("yyyyMMdd")), digest);
    if (!QFile::exists(path)) {
        // Stores of that size for another month or format, and what a run
        // killed while making one left, are of no more use.
        QDir kept(folder);
        for (const QString& old :
             kept.entryList({QStringLiteral("events-%1-*.mdb").arg(appointments)}, QDir::Files))
            kept.remove(old);
        for (const QString& left : kept.entryList({QStringLiteral("making-*")}, QDir::Dirs))
            QDir(kept.filePath(left)).removeRecursively();
        std::fprintf(stderr, "making the store of %d appointments...\n", appointments);
        QElapsedTimer clock;
        clock.start();
        // Made aside and moved into place: an interrupted run leaves no
        // half store under the kept name.
        QTemporaryDir aside(folder + QStringLiteral("/making-XXXXXX"));
        const QString made = aside.filePath(QStringLiteral("Events.mdb"));
        detail::makeStore(made, appointments);
        detail::checkStore(made);
        if (!QFile::rename(made, path))
            detail::storeFailed(QStringLiteral("cannot move the store to %1").arg(path));
        std::fprintf(stderr, "made in %.1f s\n", clock.elapsed() / 1000.0);
    }
    detail::checkStore(path);
    return path;
}

// A copy of that store as folder/Events.mdb, for a benchmark that writes
// to it (the kept stores stay as made); its path.
inline QString copyOfEventStore(int appointments, const QString& folder) {
    const QString path = folder + QStringLiteral("/Events.mdb");
    QFile::remove(path);
    if (!QFile::copy(eventStore(appointments), path) ||
        !QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner))
        detail::storeFailed(QStringLiteral("cannot copy the store to %1").arg(path));
    return path;
}

} // namespace cadrelle::bench
