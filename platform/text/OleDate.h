#pragma once
// OLE dates, the way Jet stores Date/Time: days since 30 December 1899, the
// time of day as the fraction. A time-only value is a fraction of day 0; a
// date-only value is a whole number. Before 1899-12-30 the whole part is
// negative and the fraction still counts forwards from midnight
// (-1.25 is 29 December 1899, 06:00).
//
// Values are computed from calendar date and wall-clock time, never from a
// time-zone-aware difference, so daylight saving never shifts them; times
// are rounded to whole seconds.

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace cadrelle::text {

double toOleDate(const QDate& date);
double toOleTime(const QTime& time);
double toOleDateTime(const QDate& date, const QTime& time);
double toOleDateTime(const QDateTime& dateTime); // date() and time() as they read

// Wall-clock date and time of an OLE date (a local QDateTime).
QDateTime fromOleDate(double value);
QDate oleDatePart(double value);
QTime oleTimePart(double value);

} // namespace cadrelle::text
