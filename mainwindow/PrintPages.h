#pragma once
// What a preview or a print of the calendar carries, and what the page setup
// keeps in Agenda.ini.
//
// Page texts: "Cadrelle" at the left of the header, the agenda's name in
// its centre, the fixed "Page 1 of 1 " (trailing blank included) at its
// right (the calendar prints the view on one page); at the foot a fixed
// line (kPrintFooterLine), "Imprimé le : " + the date and "à : " + the
// time of the command. Dates and times are written "dd/mm/yyyy" and
// "hh:nn:ss", never in the machine's locale.
//
// Print range keys of the agenda's section: "PrintOptions.PrintFrom" and
// "PrintOptions.PrintTo" as "hh:nn:ss" (a time alone, as start-up reads it
// back: 08:00 is "08:00:00"), "PrintOptions.PrintFromToExactly" "-1" or "0".

#include "platform/calendar/views/PrintOptions.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <utility>

namespace cadrelle::mainwindow {

// The left line of every page's footer.
QString printFooterLine();

// Sets the six page texts, header left to footer right, for a command run
// at `now`.
void setPageTexts(calendar::PrintOptions& options, const QString& agendaName, const QDateTime& now);

// The three keys of the print range, in the order they are written.
QList<std::pair<QString, QString>> printRangeKeys(const calendar::PrintOptions& options);

} // namespace cadrelle::mainwindow
