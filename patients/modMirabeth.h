#pragma once
// The age of a person from a birth date typed in a date box, as the
// appointment subject and the identity forms show it: "N jours" up to 91
// days (1 jour), "N semaines" up to 364 days, "N mois" up to 1865 days,
// then "N ans" (1 an); the empty text for anything that is not a past
// date, and beyond 210 years.
//
// Dates read: "dd/mm/yyyy" and "d/m/yyyy" with "/" between the parts, and
// two-digit years "dd/mm/yy" (also as a masked box leaves them, followed
// by two blanks). A two-digit year takes the usual window of the desktop
// systems: 00 to 29 are 2000 to 2029, 30 to 99 are 1930 to 1999. Blanks
// around the text are ignored. A birth on 29 February counts as 28
// February of its year.

#include <QDate>
#include <QString>

#include <optional>

namespace cadrelle::patients {

// The age on `today` (the computer's date unless given).
QString AgeText(const QString& birthDate, const QDate& today = QDate::currentDate());

// The birth date that AgeText reads from a text, or nothing.
std::optional<QDate> readBirthDate(const QString& text);

} // namespace cadrelle::patients
