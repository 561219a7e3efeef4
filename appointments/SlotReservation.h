#pragma once
// The reservation of an appointment's start slot against the other
// workstations: a row of Ini with Section = the slot's start as text, Item
// "Réservation" and Valeur = the holder (computer name + " - " + user
// name), held while an appointment dialog is open on that slot.
//
// - The section is "dd/mm/yyyy hh:nn:ss", or "dd/mm/yyyy" alone for a
//   start at midnight, on every workstation whatever its language, so two
//   workstations always name a slot alike.
// - Taking a slot is one atomic insert against Ini's unique index: a row
//   of this very holder counts as free when this run of the program took
//   it (the dialog's own reservation, read again after the recurrence
//   editor), when the run that took it has ended, or when it records no
//   run (an older build's). A row of this holder taken by another run that
//   still runs on this computer (the same user started the agenda twice)
//   is refused like another workstation's, with the same warning.
// - Releasing deletes exactly the holder's rows (no pattern) that this run
//   may free, as above, on every way the dialog closes; another live run's
//   rows stay.
// - A workstation that died with a dialog open leaves its rows behind: the
//   next start-up of the same holder on that computer clears them (never
//   those of a run still alive), and any workstation takes a row older
//   than the limit of ConfigStore.h (12 hours unless set), whose time is
//   written beside it. A live holder's row is refused as ever.
//
// Which run took a row is recorded beside it (ConfigStore.h).
//
// The holder text is the settings store's (foundation::ReservationHolder);
// tests and the second workstation of the two-process tests set their own.

#include <QDateTime>
#include <QString>

namespace cadrelle::appointments {

// This workstation's holder text: GetComputerNameText() + " - " +
// GetWindowsUserName(), unless one was set.
QString reservationHolder();
// Sets the holder text ("" goes back to the computer and user names).
void setReservationHolder(const QString& holder);

// The Section of a slot's reservation row.
QString slotSection(const QDateTime& start);

// The warning's text for a slot held by `holder`, and its title.
QString slotRefusedText(const QString& holder);
inline const QString kSlotRefusedTitle = QStringLiteral("Plage horaire réservée");

struct SlotResult {
    bool reserved = false;
    QString heldBy; // the other holder when refused
    QString error;  // the settings database could not be reached
};
// Takes the slot for this workstation's holder.
SlotResult reserveSlot(const QDateTime& start);
// What reserveSlot would answer for the slot, without taking it.
SlotResult checkSlot(const QDateTime& start);
// Releases every reservation of this workstation's holder; failures are
// swallowed (the rows then stay until the next release of this holder).
void releaseSlots();

} // namespace cadrelle::appointments
