#pragma once
// The date record of a time-zone rule: when in the year a zone changes
// between standard and daylight time, read the way such rules have always
// been written: a month, a day of the week and which one of them in that
// month (1 first ... 4 fourth, 5 the last), and the wall-clock time of the
// change. Year 0 means "every year by this rule". A month of 0 means the
// zone has no change at all.
//
// The wall-clock times taken and given below are plain dates and times held
// in QDateTimes of UTC time, so that no gap or overlap of the machine's own
// zone can shift them.

#include <QDate>
#include <QDateTime>

namespace cadrelle::calendar {

struct SystemTime {
    int Year = 0;
    int Month = 0;     // 1..12; 0 = no transition
    int DayOfWeek = 0; // 0 Sunday ... 6 Saturday
    int Day = 0;       // week ordinal 1..5 in a rule (5 = last)
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int Milliseconds = 0;

    bool operator==(const SystemTime&) const = default;
};

// The rule record of a transition that happened at `local` (the wall-clock
// time just before the change): its month, day of week, week ordinal (5 when
// no later same weekday fits in the month, so "last Sunday" stays the last
// Sunday in every year) and time.
SystemTime ruleOfTransition(const QDateTime& local);

// The wall-clock date and time a rule names in a given year; invalid when
// the rule's month is 0 or its fields are out of range.
QDateTime transitionInYear(const SystemTime& rule, int year);

} // namespace cadrelle::calendar
