#pragma once
// The lists and conversions of the recurrence editor, as plain functions.
//
// Day kinds (index, text, day mask): 0 "Jour" 127, 1 "Jour de semaine" 62,
// 2 "Weekend" 65, then 3 "Dimanche" 1 ... 9 "Samedi" 64 (Sunday 1,
// Monday 2, ... Saturday 64).

#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

namespace cadrelle::appointments {

// The index of the day kind of a mask (its low seven bits); 0 ("Jour")
// for a mask of no kind.
int WhichDayMask2index(int nWDay);
// The mask of a day kind; 0 outside 0-9.
int index2WhichDayMask(int nIndex);

QStringList dayKindNames();
QStringList ordinalNames(); // "premier" ... "dernier"
QStringList monthNames();   // "Janvier" ... "Décembre"
// "00:00", "00:30" ... "24:00" (49 entries).
QStringList startTimeEntries();
// "5 minutes" ... "2880 minutes (2 Jours)" (10 entries).
QStringList durationEntries();

// A start time as the editor reads it: the text split at ":", hours then
// minutes, seconds 0. "24:00" is the next midnight, kept as 00:00. Nothing
// for a text without ":" or with parts that are not whole numbers in range
// (hours 0-24, minutes 0-59, nothing after 24:00).
std::optional<QTime> readStartTime(const QString& text);
// The leading whole number of a duration text ("60 minutes (1 Heure)"
// gives 60); nothing when the text does not start with a digit.
std::optional<int> readDuration(const QString& text);
// "hh:mm".
QString shortTime(const QTime& time);

} // namespace cadrelle::appointments
