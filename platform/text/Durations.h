#pragma once
// The reminder-duration vocabulary: the fixed list of French duration texts
// with their minutes, shared by the program's appointment dialog and
// reminder windows (foundation/Utils.h) and by the calendar kit's own
// dialogs, a free-text reader and a writer of durations.
//
// Durations are whole minutes, signed 32-bit. The list, in order:
// "0 minutes" 0, "1 minute" 1, "5 minutes" 5, "10 minutes" 10, "15 minutes"
// 15, "30 minutes" 30, "1 heure" 60, "2 heures" 120, "4 heures" 240,
// "8 heures" 480, "0.5 jour" 720, "1 jour" 1440, "2 jours" 2880, "3 jours"
// 4320, "4 jours" 5760, "1 semaine" 10080, "2 semaines" 20160.

#include <QString>
#include <QStringList>

#include <cstdint>

namespace cadrelle::text {

// The minutes of the list row whose text is exactly this one (letter case
// included); 0 for any other text ("0 minute" included).
std::int32_t DurationTextToMinutes(const QString& text);

// The row's text for the listed minutes; "0 minute" (singular) for 0; "" for
// any other number.
QString MinutesToDurationText(std::int32_t minutes);

// The rows a duration list offers, in order: "1 minute" unless
// skipOneMinute; "5 minutes" to "2 jours" unless skipUpToTwoDays; then
// "3 jours", "4 jours", "1 semaine", "2 semaines" always. "0 minutes" is
// never offered.
QStringList DurationChoices(bool skipOneMinute, bool skipUpToTwoDays);

// Reads a duration typed as free text: a number (sign, digits, one point as
// the decimal separator; a comma or a second sign or point ends it) and an
// optional unit whose first letter chooses minutes (m), hours (h), days
// (j, d) or weeks (s, w), any other unit or none meaning minutes; spaces
// around are ignored. The minutes are rounded half to even. True with the
// minutes when the text starts with a number character, else false with 0.
// A result beyond the signed 32-bit range is clamped to its nearest end
// (the reminder windows then show the largest representable delay rather
// than a wrapped, nonsensical one).
bool ParseDuration(const QString& text, std::int32_t& minutes);

// Writes the minutes in the largest fitting unit: "n semaine(s)", "n
// jour(s)", "n heure(s)", else "n minute(s)" ("s" when n > 1). Exact: a
// unit fits when the minutes are a whole number of it. Approximate: the
// first unit of which the minutes are more than half fits (more than 5040
// minutes give weeks, more than 720 days, more than 30 hours), its count
// rounded half to even. Negative minutes come out as minutes.
QString FormatDuration(std::int32_t minutes, bool approximate);

} // namespace cadrelle::text
