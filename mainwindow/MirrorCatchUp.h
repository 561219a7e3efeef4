#pragma once
// The rows of table Events of Patients.mdb that a change of the calendar
// could not write (the base held by another workstation past its wait,
// missing, unreadable): the appointment stands in the calendar, its row
// does not yet. They are remembered and brought up to date at the next
// chance, so that a patient's history is never left wrong for good.
//
// What is remembered is the appointment's id alone: a catch-up reads the
// appointment afresh from the calendar's store and writes the row it has
// now (or deletes the row of an appointment the store no longer holds, or
// holds as a deleted occurrence), all pending rows in one transaction of
// Patients.mdb. The ids are kept in memory and in Config.mdb, table Ini,
// section "HistoriqueEnAttente" (one item per id, the time it was noted as
// its value), so that the next start of the agenda on any workstation
// catches up what a run that ended could not. A catch-up that fails keeps
// every id for the next one.

#include "platform/calendar/model/CalendarTypes.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <exception>

namespace cadrelle::calendar {
class StoreBackend;
}

namespace cadrelle::mainwindow {

// The Ini section of the ids whose rows are still to be written.
inline const QString kPendingMirrorSection = QStringLiteral("HistoriqueEnAttente");

class MirrorCatchUp {
  public:
    // Remembers ids whose rows are not as the calendar holds them (also in
    // Config.mdb when it can be written now; otherwise at a later call).
    void add(const QList<std::int32_t>& ids);
    // Forgets ids whose rows were just written as the calendar holds them.
    void remove(const QList<std::int32_t>& ids);
    bool isEmpty() const { return ids_.isEmpty(); }
    QList<std::int32_t> ids() const { return ids_; }

    // Adds the ids that Config.mdb keeps (noted by this run or an earlier
    // one, on any workstation). Nothing when it cannot be read.
    void load();

    // Writes the row of every pending id from what the store holds now and
    // forgets them. With wait false, a base held by another workstation
    // fails at once instead of waiting its time-out (for the refresh, which
    // must not freeze the window). True when nothing is pending any more;
    // false, with *why, when the rows could not be written (all stay
    // pending; *why is mirrorFailureReason's sentence).
    bool catchUp(calendar::StoreBackend& store, const QString& patientsPath, bool wait,
                 QString* why);

  private:
    // Notes in Config.mdb what is pending and not noted yet; false when it
    // cannot be written now.
    bool save();

    QList<std::int32_t> ids_;
    QList<std::int32_t> saved_; // those Config.mdb holds
};

// Why a row of Patients.mdb could not be written, in French, one sentence
// ("la base est occupée par un autre poste.").
QString mirrorFailureReason(const std::exception& failure);
// What the status bar says when a change of an appointment (its deletion,
// with deleted) was stored in the calendar but its row of Patients.mdb was
// not: that, the reason, and when the row will be written.
QString mirrorFailureText(const std::exception& failure, bool deleted = false);
// The part of that text that tells it from others.
inline const QString kMirrorFailureMark =
    QStringLiteral(" dans le calendrier, mais pas encore dans l'historique du patient "
                   "(Patients.mdb) : ");

} // namespace cadrelle::mainwindow
