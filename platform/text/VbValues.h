#pragma once
// The value rules the program has always followed, kept in one place and
// never taken from the machine's locale: the leading-number reading of
// texts, round-half-to-even, weekdays counted from Sunday, fixed French
// date and time formats, Jet SQL literals and the words for true and false.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <cstdint>
#include <optional>

namespace cadrelle::text {

// The number at the head of a text. Blanks, tabs and line feeds are skipped
// wherever they stand ("1 2" reads 12); an optional sign, digits, one
// decimal point and an exponent (E or D) are read up to the first other
// character; no number gives 0. "&H" reads hexadecimal and "&O" octal
// digits: up to four digits are a signed 16-bit number ("&HFFFF" is -1),
// more are a signed 32-bit number ("&HFFFFFF" is 16777215).
double val(const QString& text);

// Nearest whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4,
// -2.5 -> -2). Every fractional-to-integer step of the program uses it.
// Beyond the 64-bit range it gives the nearest end; NaN and infinities 0.
std::int64_t roundHalfEven(double value);

// val() rounded half to even and kept within 32 bits (saturating).
std::int32_t valInt(const QString& text);

// Weekday with Sunday = 1 ... Saturday = 7.
int vbWeekday(const QDate& date);

// "dd/mm/yyyy", "hh:nn:ss" (24-hour clock), "dd/mm/yyyy hh:nn:ss".
QString formatDate(const QDate& date);
QString formatTime(const QTime& time);
QString formatDateTime(const QDateTime& dateTime);

// "yyyymmdd" and "yyyy", as file names of the activity log use them.
QString formatCompactDate(const QDate& date);

// Jet SQL literals: "#yyyy/mm/dd#" and "#hh:nn:ss#".
QString jetDateLiteral(const QDate& date);
QString jetTimeLiteral(const QTime& time);

// Reads "dd/mm/yyyy", "hh:nn:ss" (or "hh:nn") and "dd/mm/yyyy hh:nn:ss"
// (surrounding blanks ignored); nothing when the text is not such a value.
std::optional<QDate> parseDate(const QString& text);
std::optional<QTime> parseTime(const QString& text);
std::optional<QDateTime> parseDateTime(const QString& text);

// The words that a French system writes for true and false.
QString boolWord(bool value); // "Vrai" / "Faux"

// Left part cut to width, padded with blanks on the right to width.
QString padRight(const QString& text, int width);

} // namespace cadrelle::text
