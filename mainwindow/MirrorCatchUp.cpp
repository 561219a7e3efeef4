/*
 * Keeps two lists of appointment ids: ids_, whose rows are still to be written, and saved_, those
 * known to be noted in Config.mdb. add() and a failed catchUp() call save(), which notes the
 * difference between the two; load() fills both from the table, and a successful catchUp() ends in
 * remove(), which clears them. Each list changes in step with its own store, so a failed write to
 * Config.mdb leaves a difference that a later call can settle.
 */
#include "MirrorCatchUp.h"

#include "AppointmentMirror.h"

#include "foundation/ConfigStore.h"
#include "foundation/SlotRules.h"
#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/store/StoreBackend.h"
#include "platform/jet/Database.h"
#include "platform/jet/JetError.h"
#include "platform/jet/Recordset.h"

#include <QDateTime>

namespace cadrelle::mainwindow {

namespace {

// The Ini row of an id, in Jet SQL (ids are numbers: nothing to quote).
QString pendingRowFilter(std::int32_t id) {
    return QStringLiteral("FROM Ini WHERE Section = '%1' AND Item = '%2'")
        .arg(kPendingMirrorSection, QString::number(id));
}

} // namespace

void MirrorCatchUp::add(const QList<std::int32_t>& ids) {
    for (std::int32_t id : ids)
        if (id != 0 && !ids_.contains(id))
            ids_.append(id);
    // The result is not needed: ids that could not be noted stay in ids_ without being in saved_,
    // and the next save() tries them again.
    save();
}

void MirrorCatchUp::remove(const QList<std::int32_t>& ids) {
    QList<std::int32_t> noted;
    for (std::int32_t id : ids) {
        ids_.removeAll(id);
        // Only ids with a row in Config.mdb need a DELETE, each once even if the caller repeats
        // it. If none has one, the database is not touched.
        if (saved_.contains(id) && !noted.contains(id))
            noted.append(id);
    }
    if (noted.isEmpty())
        return;
    try {
        jet::Database& db = foundation::ConfigDatabase();
        // beginTrans() stands outside the inner try, so a transaction that never began is not
        // rolled back.
        db.beginTrans();
        try {
            for (std::int32_t id : noted)
                db.execute(QStringLiteral("DELETE ") + pendingRowFilter(id));
            db.commitTrans();
        } catch (...) {
            db.rollback();
            throw;
        }
        // Done after the commit, because saved_ must match the table: after a rollback the rows
        // are still there, and the ids stay listed.
        for (std::int32_t id : noted)
            saved_.removeAll(id);
    } catch (const std::exception&) {
        // Left noted: a later catch-up writes the rows again, as they are.
    }
}

void MirrorCatchUp::load() {
    try {
        jet::Recordset rs = foundation::ConfigDatabase().openRecordset(
            QStringLiteral("SELECT Item FROM Ini WHERE Section = '%1'").arg(kPendingMirrorSection),
            jet::RecordsetType::Snapshot);
        for (; !rs.eof(); rs.moveNext()) {
            bool ok = false;
            const std::int32_t id = rs.value(0).toString().trimmed().toInt(&ok);
            // An item that is not a number, or does not fit an int, is passed over and its row
            // left alone. 0 is refused here as in add().
            if (!ok || id == 0)
                continue;
            if (!ids_.contains(id))
                ids_.append(id);
            // Tested apart from ids_: an id may already be pending in memory while its row was
            // unknown to this run. Listing it here spares save() a second write.
            if (!saved_.contains(id))
                saved_.append(id);
        }
    } catch (const std::exception&) {
        // Read again at the next start.
    }
}

bool MirrorCatchUp::save() {
    QList<std::int32_t> unsaved;
    for (std::int32_t id : ids_)
        if (!saved_.contains(id))
            unsaved.append(id);
    if (unsaved.isEmpty())
        return true;
    const QString now = QDateTime::currentDateTime().toString(Qt::ISODate);
    try {
        jet::Database& db = foundation::ConfigDatabase();
        db.beginTrans();
        try {
            for (std::int32_t id : unsaved)
                foundation::WriteConfigValue(kPendingMirrorSection, QString::number(id), now);
            db.commitTrans();
        } catch (...) {
            db.rollback();
            throw;
        }
    } catch (const std::exception&) {
        return false;
    }
    // Reached after the commit alone, so a failed transaction leaves all these ids unsaved for the
    // next call.
    saved_ += unsaved;
    return true;
}

bool MirrorCatchUp::catchUp(calendar::StoreBackend& store, const QString& patientsPath, bool wait,
                            QString* why) {
    if (ids_.isEmpty())
        return true;
    try {
        // The rows as the calendar holds the appointments now.
        QList<MirrorRow> rows;
        QList<std::int32_t> gone;
        const QDateTime now = QDateTime::currentDateTime();
        for (std::int32_t id : ids_) {
            calendar::CalendarEventPtr event;
            QString error;
            // One unreadable appointment stops the whole catch-up before Patients.mdb is opened. A
            // read that succeeds with a null event is different: the appointment is gone and its
            // row is to be deleted.
            if (!store.readEvent(id, event, &error))
                throw jet::JetError(jet::ErrorKind::CannotOpen, error,
                                    QStringLiteral("le calendrier ne peut pas être lu."));
            if (event && !event->RExceptionDeleted)
                rows.append(mirrorRowOf(
                    *event, foundation::GetSlotRule(event->StartDateTime).Praticien, now));
            else
                gone.append(id);
        }
        jet::Database db = jet::Database::open(patientsPath);
        {
            // The inner block ends the budget before the base is closed.
            const jet::BusyBudget budget(db, wait ? jet::BusyBudget::Wait::UpToTimeOut
                                                  : jet::BusyBudget::Wait::Never);
            inMirrorTransaction(db, [&] {
                for (const MirrorRow& row : rows)
                    writeMirrorRowIn(db, row);
                deleteMirrorRowsIn(db, gone);
            });
        }
        db.close();
    } catch (const std::exception& failure) {
        if (why)
            *why = mirrorFailureReason(failure);
        // Ids that an earlier save() could not note get another chance here, so that they outlive
        // this run.
        save();
        return false;
    }
    // Passes a copy, because remove() takes a reference and erases from ids_ while it walks the
    // list it was given.
    remove(QList<std::int32_t>(ids_));
    return true;
}

QString mirrorFailureReason(const std::exception& failure) {
    QString reason;
    if (const auto* e = dynamic_cast<const jet::JetError*>(&failure)) {
        if (e->kind() == jet::ErrorKind::Busy) {
            reason = QStringLiteral("la base est occupée par un autre poste.");
        } else {
            // The calendar holds the change: only the row was not stored.
            reason = e->french();
            reason.remove(QStringLiteral(" Les modifications n'ont pas été enregistrées."));
        }
    } else {
        reason = QStringLiteral("erreur inattendue du programme.");
    }
    // mirrorFailureText() adds another sentence straight after this one, so the full stop must be
    // there, and not twice.
    if (!reason.endsWith(u'.'))
        reason += u'.';
    return reason;
}

QString mirrorFailureText(const std::exception& failure, bool deleted) {
    return (deleted ? QStringLiteral("La suppression du rendez-vous est enregistrée")
                    : QStringLiteral("Le rendez-vous est enregistré")) +
           kMirrorFailureMark + mirrorFailureReason(failure) +
           QStringLiteral(" L'historique sera mis à jour au prochain rafraîchissement.");
}

} // namespace cadrelle::mainwindow
