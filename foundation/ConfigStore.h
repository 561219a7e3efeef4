#pragma once
// The settings store of the agenda: table Ini of Config.mdb, one text value
// per (section, item), shared by every workstation of the practice. The
// database stays open from start-up (OpenConfigDatabase) to shut-down
// (CloseConfigDatabase); every Ini read and write and the booking-rule
// lookup go through it.
//
// Reads and writes run prepared statements on the unique index of
// (Section, Item) instead of positioning a table-type recordset: the same
// rows are found, and nothing stays positioned between calls.
//
// Sections and items compare as the database compares texts: without regard
// to case, with regard to accents ("Rdv" and "RDV" are one section). An
// empty Valeur counts as missing.
//
// Several workstations write at once, so every change is one transaction:
// WriteConfigValue is one insert-or-update (the last writer of a pair wins,
// and two writers of a new pair never collide on the unique index), and
// the slot reservation is one insert against that index. Each call waits
// for another workstation's lock at most the busy time-out (5 seconds) in
// all, then fails with jet::JetError (Busy). Opening writes nothing.
//
// Errors of the database (file gone, a value longer than 255 characters, a
// row held too long by another workstation) reach the caller as
// jet::JetError; an Ini operation while the database is not open throws
// jet::JetError (InvalidOperation).

#include "platform/jet/Database.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace cadrelle::foundation {

// Opens the database at path (normally DataFolder + "Config.mdb") for the
// whole run and checks that it holds table Ini; writes nothing to the file.
// True when both succeeded;
// false on any error (missing, unreadable or non-database file, no Ini
// table), nothing reported and the file left unchanged. A database opened
// before is closed first.
bool OpenConfigDatabase(const QString& path);

// Closes the settings database. Closing when nothing is open does nothing.
void CloseConfigDatabase();

// The open settings database (for the booking-rule lookup and the settings
// forms). Throws jet::JetError (InvalidOperation) when none is open.
jet::Database& ConfigDatabase();

class SlotRuleSnapshot;

// The booking rules kept in memory for the lookup (SlotRuleSnapshot.h); they
// go with the settings database when it closes. Throws like
// ConfigDatabase() when it is closed.
SlotRuleSnapshot& KeptSlotRules();

// The Valeur of (section, item) when that row exists and its Valeur is
// neither empty nor Null, else the default.
QString ReadConfigValue(const QString& section, const QString& item, const QString& defaultValue);

// Sets the Valeur of (section, item), adding the row when missing; a pair
// spelt with other letter case changes the existing row. "" is stored and
// then reads as the default.
void WriteConfigValue(const QString& section, const QString& item, const QString& value);

// Deletes every Ini row whose Valeur matches the pattern under Jet's LIKE
// ("*" any run, "?" one character, "#" one digit, [..] a set); apostrophes
// in the pattern are doubled before it enters the statement. Returns the
// number of rows deleted.
qint64 DeleteConfigValuesLike(const QString& pattern);

// The item of a slot reservation row.
inline const QString kReservationItem = QStringLiteral("Réservation");
// The item of the row beside a reservation (same section) that says when
// it was taken: "yyyy-MM-ddThh:mm:ssZ", in UTC. The reservation row itself
// keeps its format (its Valeur is the holder alone), so that workstations
// that know nothing of the time still read and release it as before.
inline const QString kReservationTimeItem = QStringLiteral("Réservation prise le");
// The item of the other row beside a reservation: which run of the program
// took it, "pid=P;start=T;boot=B;host=H" - the process id, its start in
// clock ticks since the computer booted (field 22 of /proc/P/stat), the
// boot's identity (/proc/sys/kernel/random/boot_id) and the computer's
// host name. One user may run the program twice on one computer, and both
// runs hold the same holder text: this row tells them apart, and tells a
// run that ended from one that still runs (a pid alone may have been given
// to another process since; the start time tells).
//
// Rows without it (written by builds that predate it) or with a record
// that cannot be read are taken as they always were: a row of this
// workstation's holder text without a record is this workstation's own,
// free for it and released by it (an older build running at the same time
// under the same user on the same computer is not told apart).
inline const QString kReservationProcessItem = QStringLiteral("Réservation prise par");
// The limit beyond which a reservation is free for anyone: Ini [RDV]
// "DureeMaxReservation", a whole number of hours from 1 to 168 (a week);
// blanks around it are allowed. Anything else (missing, 0, a fraction, a
// sign, hexadecimal, text, more than 168) gives 12 hours, more than any
// dialog stays open.
inline const QString kReservationLimitSection = QStringLiteral("RDV");
inline const QString kReservationLimitItem = QStringLiteral("DureeMaxReservation");
constexpr int kDefaultReservationLimitHours = 12;
constexpr int kMaxReservationLimitHours = 168;

// This workstation's holder text: GetComputerNameText() + " - " +
// GetWindowsUserName(), unless one was set (tests and their second
// workstations set their own; "" goes back to the names).
QString ReservationHolder();
void SetReservationHolder(const QString& holder);

// The clock of the reservations' times (tests move it); an empty function
// goes back to the system's.
void SetReservationClock(std::function<QDateTime()> now);

// Result of TryReserveSlot.
struct SlotReservation {
    bool reserved = false; // the slot is now held by the asking holder
    QString heldBy;        // when refused: who holds it
};

// Whether a slot's reservation row stands against holder asking from this
// process. It does not when the row names no one, when it is expired
// (older than the limit, or a time that cannot be trusted: see
// TryReserveSlot), or when it carries holder's own text and was taken by this
// process, by a process of this computer that no longer runs, or records
// no process (an older build's row). It does when it names another holder,
// or holder's text taken by another run that still runs on this computer,
// or by another computer. Returns the holder text when the slot is held
// against holder, "" when holder may take it. Reads only.
QString SlotHeldAgainst(const QString& section, const QString& holder);

// Reserves the slot named by section (the slot's start date-time as text)
// for holder with one atomic insert of (section, "Réservation", holder),
// and writes the time and this process's record beside it, in one
// transaction. When the slot already has a reservation row, it is taken
// over (holder, time and record rewritten) unless it stands against
// holder as SlotHeldAgainst says; then the slot is refused and heldBy
// names its holder. A row without a time nor a record beside it (an older
// workstation's) is never taken by age; one whose time cannot be read, is
// more than the limit ahead of this clock, or is missing beside a record,
// counts as expired.
SlotReservation TryReserveSlot(const QString& section, const QString& holder);

// Releases the slot reservations of holder that this process may free:
// the rows of item "Réservation" whose Valeur equals holder (compared as
// the database compares texts; no wildcard) and that were taken by this
// process, by a process of this computer that no longer runs, or record no
// process; the time and record beside each go with it. Another run's live
// rows, and rows that another computer took, stay. Returns the number of
// reservations deleted.
qint64 ReleaseSlotReservations(const QString& holder);

// At a workstation's start-up: releases the reservations of holder left by
// runs that ended with a dialog open - taken by a process of this computer
// that no longer runs (or before the computer last started), or recording
// no process - and removes the times and records whose reservation is
// gone. The rows of another run of the same holder that still runs on this
// computer stay, and so do those of other computers (freed by age only).
// Every holder's expired reservations (see TryReserveSlot) go too.
// Writes nothing when there is nothing to remove. Returns the number of
// reservations released.
qint64 ClearLeftReservations(const QString& holder);

} // namespace cadrelle::foundation
