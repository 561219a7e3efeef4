/*
 * Keeps a copy of calendar appointments in table Events of a Jet database, one row per event ID.
 * mirrorRowOf turns an event into a row, and mirroredIdsOf and idsOf collect the IDs whose rows
 * are concerned. writeMirrorRow and deleteMirrorRows open the database and run their work in a
 * transaction; the variants ending in In expect an open database and leave the transaction to
 * their caller, who can thus group several changes with inMirrorTransaction.
 */
#include "AppointmentMirror.h"

#include "foundation/PatientSearch.h"
#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/model/RecurrencePattern.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/text/Files.h"

namespace cadrelle::mainwindow {

MirrorRow mirrorRowOf(const calendar::CalendarEvent& event, const QString& praticien,
                      const QDateTime& now) {
    MirrorRow row;
    row.id = event.EventID;
    row.numero = foundation::PatientNumberFromBody(event.Body);
    row.dateRv = event.StartDateTime.date();
    row.heureRv = event.StartDateTime.time();
    row.dateModif = now;
    row.praticien = praticien.left(kMirrorTextWidth);
    row.motif = event.Location.left(kMirrorTextWidth);
    row.datePrise = event.CreationTime;
    return row;
}

QString patientsDatabasePath(const QString& patientFolder) {
    // The folder must already end with a separator, as EnsureBackslash leaves it, because the file
    // name is simply appended.
    return text::resolvePath(patientFolder + QStringLiteral("Patients.mdb"));
}

void inMirrorTransaction(jet::Database& db, const std::function<void()>& work) {
    // Begun outside the try block: if this throws, there is no transaction to roll back.
    db.beginTrans();
    try {
        work();
        // Inside the try block, so a failed commit is rolled back as well.
        db.commitTrans();
    } catch (...) {
        // A failing rollback is swallowed so that the caller receives the first exception, the one
        // that explains the failure.
        try {
            db.rollback();
        } catch (...) {
        }
        throw;
    }
}

void writeMirrorRow(const QString& databasePath, const MirrorRow& row,
                    const QList<std::int32_t>& dropped) {
    jet::Database db = jet::Database::open(databasePath);
    inMirrorTransaction(db, [&] { writeMirrorRowIn(db, row, dropped); });
    db.close();
}

// Deletes the dropped rows, then updates the event's row or adds it. The row's own ID is spared
// from deletion: for row 12 and dropped IDs 12 and 15, only 15 is deleted and 12 is edited in
// place, which keeps columns not set here.
void writeMirrorRowIn(jet::Database& db, const MirrorRow& row, const QList<std::int32_t>& dropped) {
    for (std::int32_t id : dropped)
        if (id != row.id)
            db.execute(QStringLiteral("DELETE * FROM Events WHERE ID = ") + QString::number(id));
    jet::Recordset rs = db.openRecordset(QStringLiteral("SELECT * FROM Events WHERE ID = ") +
                                         QString::number(row.id));
    if (rs.recordCount() == 1) {
        rs.edit();
    } else {
        rs.addNew();
        // Set only on a new row; an edited one was found by this ID.
        rs.setValue(QStringLiteral("ID"), row.id);
    }
    rs.setValue(QStringLiteral("Numero"), row.numero);
    rs.setValue(QStringLiteral("DateRv"), row.dateRv);
    rs.setValue(QStringLiteral("HeureRV"), row.heureRv);
    rs.setValue(QStringLiteral("DateModif"), row.dateModif);
    rs.setValue(QStringLiteral("Praticien"), row.praticien);
    rs.setValue(QStringLiteral("Motif"), row.motif);
    // An invalid creation time is passed as an empty QVariant instead of an invalid date.
    rs.setValue(QStringLiteral("DatePrise"),
                row.datePrise.isValid() ? QVariant(row.datePrise) : QVariant());
    rs.update();
    rs.close();
}

void deleteMirrorRow(const QString& databasePath, std::int32_t id) {
    deleteMirrorRows(databasePath, {id});
}

void deleteMirrorRows(const QString& databasePath, const QList<std::int32_t>& ids) {
    jet::Database db = jet::Database::open(databasePath);
    // One transaction for the whole list: if one deletion fails, the earlier ones are undone.
    inMirrorTransaction(db, [&] { deleteMirrorRowsIn(db, ids); });
    db.close();
}

void deleteMirrorRowsIn(jet::Database& db, const QList<std::int32_t>& ids) {
    for (std::int32_t id : ids)
        db.execute(QStringLiteral("DELETE * FROM Events WHERE ID = ") + QString::number(id));
}

// Only a recurrence master brings further IDs, those of its exceptions, without zeros or repeats:
// master 40 with exceptions 41, 0 and 41 gives 40, 41.
QList<std::int32_t> mirroredIdsOf(const calendar::CalendarEvent& event) {
    QList<std::int32_t> ids{event.EventID};
    if (event.RecurrenceState != calendar::RecurrenceMaster)
        return ids;
    if (const calendar::RecurrencePatternPtr pattern = event.recurrencePattern())
        for (const calendar::CalendarEventPtr& exception : pattern->exceptions())
            if (exception && exception->EventID != 0 && !ids.contains(exception->EventID))
                ids.append(exception->EventID);
    return ids;
}

// Keeps the order of first appearance and skips null events, zero IDs and the ID to keep: events
// 7, 9, 7 and 0 with keep 9 give just 7.
QList<std::int32_t> idsOf(const QList<calendar::CalendarEventPtr>& events, std::int32_t keep) {
    QList<std::int32_t> ids;
    for (const calendar::CalendarEventPtr& event : events)
        if (event && event->EventID != 0 && event->EventID != keep && !ids.contains(event->EventID))
            ids.append(event->EventID);
    return ids;
}

} // namespace cadrelle::mainwindow
