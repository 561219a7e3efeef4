#pragma once
// The activity log: one line per appointment change, appended to a daily
// text file under the log folder, so that the practice can trace which
// appointments were booked, changed or removed on which day.
//
// Files: <log folder>/<yyyy>/<yyyymmdd>_<n>.txt, Windows-1252, lines ended by
// CR LF. Every workstation of the practice may write into the same folder at
// once: a writer holds an advisory record lock on the file while it appends,
// and a file whose lock another process (or another open of the file) holds
// counts as "cannot be opened": the line goes to the next number, 0 to 200.
// Another account may plant anything in the shared folder: the year folder
// and the file are opened without following links and without blocking, and
// a file that is not a regular file with one link (a symbolic or hard link,
// a FIFO, a device) counts as one that cannot be opened. New files are
// created 0660 under the umask.
// The line is built before any file is opened, so a failure never leaves an
// empty file behind, and a write that fails half-way is cut back to the
// file's former length before the next number is tried, so no half line
// stays in a file.

#include <QDateTime>
#include <QString>

namespace cadrelle::foundation {

// What the log reads of an appointment (named as the calendar event's
// members).
struct ActivityEntry {
    QDateTime StartDateTime;
    bool IsMeeting = false; // patient already seen: "Déjà venu"
    bool IsPrivate = false; // "Privé"
    QString Subject;
    QString Location;
};

// Action codes of the log.
enum ActivityAction { ActionNew = 0, ActionChanged = 1, ActionDeleted = 2 };

// "Nouveau     ", "Modification", "Effacement  " for 0, 1, 2; empty for any
// other code.
QString activityActionText(int action);

// One log line without its CR LF: the agenda name cut or padded to 30, the
// start "dd/mm/yyyy hh:nn:ss", the action text, "Déjà venu" or 9 blanks,
// "Privé" or 5 blanks, subject and location, each followed by " | ".
QString activityLogLine(const QString& agendaName, const ActivityEntry& entry, int action);

// Appends the line of the entry to the lowest-numbered file of today (0 to
// 200) that can be opened and locked under logFolder (with "/" added) and
// the current year; the year folder is created when missing. Returns the
// number of the file written, or -1 when the log folder is empty (nothing is
// created) or all 201 files failed (the line is lost). *problem, when
// given, says in French why a line was lost (the year folder that cannot be
// opened, a link planted in its place among others, or no file of the day
// that can be written), and is emptied otherwise.
int appendActivityLog(const QString& logFolder, const QString& agendaName,
                      const ActivityEntry& entry, int action, QString* problem = nullptr);

// The program's entry point: appendActivityLog with program().LogFolder and
// program().AgendaName. Returns why the line was lost, in French; empty
// when it was written or no log is kept.
QString WriteActivityLog(const ActivityEntry& entry, int action);

} // namespace cadrelle::foundation
