#pragma once
// The copy of each appointment's key facts in table Events of the agenda's
// patient database Patients.mdb, so that the patient forms can list a
// patient's appointments without opening the calendar store.
//
// Every write is one transaction on the shared file: the look-up of the row
// and its insert or update commit together or not at all, so a failure
// leaves the table as it was. Failures (file missing or locked past the
// storage layer's busy time-out, table missing) reach the caller as
// exceptions; the caller reports them and the calendar change stands.

#include "platform/calendar/model/CalendarTypes.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>

#include <cstdint>
#include <functional>

namespace cadrelle::jet {
class Database;
}

namespace cadrelle::mainwindow {

// Room of the text columns Praticien and Motif.
inline constexpr int kMirrorTextWidth = 64;

// One row of table Events.
struct MirrorRow {
    std::int32_t id = 0;     // the appointment's identifier in the calendar store
    std::int32_t numero = 0; // patient number of the body, 0 without one
    QDate dateRv;            // date of the start
    QTime heureRv;           // time of day of the start
    QDateTime dateModif;     // when the change was mirrored
    QString praticien;       // practitioner of the booking rule at the start, "" without rule
    QString motif;           // the appointment's location (reason of the visit)
    QDateTime datePrise;     // creation time in the calendar store (Null when unknown)
};

// The row of an appointment. Praticien and Motif are cut to their 64
// characters: a longer location still gets its row, with its first 64
// characters, instead of losing the whole mirror to a refused write. A body
// without a patient-number field gives numero 0 (no known patient).
MirrorRow mirrorRowOf(const calendar::CalendarEvent& event, const QString& praticien,
                      const QDateTime& now);

// Patients.mdb of the patient folder, found whatever the case of its name
// (it is created as "patients.mdb").
QString patientsDatabasePath(const QString& patientFolder);

// Updates the row whose ID is row.id, or adds it when there is none, and
// deletes the rows of `dropped` (the exceptions that a changed series no
// longer has), all in one transaction. Throws jet::JetError (or
// std::exception) on any failure; nothing is then written.
void writeMirrorRow(const QString& databasePath, const MirrorRow& row,
                    const QList<std::int32_t>& dropped = {});

// writeMirrorRow and deleteMirrorRows inside a transaction of an open
// Patients.mdb (the caller's, which it commits or undoes). Throw on failure.
void writeMirrorRowIn(jet::Database& db, const MirrorRow& row,
                      const QList<std::int32_t>& dropped = {});
void deleteMirrorRowsIn(jet::Database& db, const QList<std::int32_t>& ids);

// Runs work inside one write transaction of an open Patients.mdb, undone
// when it throws (the exception goes on).
void inMirrorTransaction(jet::Database& db, const std::function<void()>& work);

// Deletes the row of the identifier; no row is no error. Throws on failure.
void deleteMirrorRow(const QString& databasePath, std::int32_t id);
// Deletes the rows of these identifiers in one transaction: all or none.
void deleteMirrorRows(const QString& databasePath, const QList<std::int32_t>& ids);

// The identifiers whose rows go when the event is deleted: its own, and for
// the master of a series those of its exceptions (a moved occurrence has a
// row of its own), which the store deletes with it.
QList<std::int32_t> mirroredIdsOf(const calendar::CalendarEvent& event);
// The identifiers of these events (their rows go with them), but `keep`.
QList<std::int32_t> idsOf(const QList<calendar::CalendarEventPtr>& events, std::int32_t keep);

} // namespace cadrelle::mainwindow
