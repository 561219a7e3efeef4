#pragma once
// The texts of the reminder windows (frmReminders and frmReminderSMS), as
// plain functions of the reminders and of the time now.

#include <QDateTime>
#include <QString>

namespace cadrelle::reminders {

// The number of minute boundaries from `from` to `to` (negative when `to`
// comes first), counted on the wall clock as the windows show it: 10:00:59
// to 10:01:00 is one, 10:00:00 to 10:00:59 none. Daylight saving changes
// do not add or take an hour.
qint64 minuteBoundaries(const QDateTime& from, const QDateTime& to);

// The "RDV dans : " column: the time to the start as an approximate
// duration ("2 heures"), or, from the start on, the time since it followed
// by " de retard" ("3 minutes de retard", "0 minute de retard").
QString timeToStartText(const QDateTime& start, const QDateTime& now);

// The window's caption: the number of rows and " Rappel", with "s" for more
// than one ("1 Rappel", "2 Rappels", "0 Rappel").
QString reminderCaption(int rows);

// txtDescription2 with no row selected: "Pas de Rappel à afficher." for an
// empty list, else "Pas de Rappel sélectionné".
QString noSelectionText(int rows);

// txtDescription2 for the selected reminder: "RDV à :  " (two blanks) and
// the start in the general date format ("21/12/2026 14:30:00"; the date
// alone at midnight).
QString startText(const QDateTime& start);

// The snooze list's text for the selected reminder: its lead time as an
// exact duration when it is above 4 minutes ("1 heure" for 60), else
// "5 minutes".
QString snoozePreset(int leadMinutes);

// The text above the snooze list: "Cliquer sur Snooze pour être rapellé à
// nouveau", followed by " dans :" in the mail and SMS window.
QString snoozeLabelText(bool mailAndSms);

} // namespace cadrelle::reminders
