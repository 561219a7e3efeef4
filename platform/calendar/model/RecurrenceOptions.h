#pragma once
// What a recurrence pattern repeats on, and its four option words.
//
// Types: 1 daily, 2 weekly, 3 monthly on a day, 4 monthly on the n-th
// weekday kind, 5 yearly on a date, 6 yearly on the n-th weekday kind.
// Day mask: Sunday 1, Monday 2, Tuesday 4, Wednesday 8, Thursday 16,
// Friday 32, Saturday 64. Ordinal 1 to 5, 5 = last. Months 1 to 12.
//
// The four option words (OptionsData1 to OptionsData4 of a store) are:
//   word 1: the type;
//   word 2: the interval (days, weeks, months or years);
//   word 3: the day mask in bits 0-6, plus 128 for "every work day";
//   word 4: day of month + 100 x month + 10000 x ordinal
//           (ordinal 5, February, day 29 -> 50229).
// Words that do not decode into valid fields still round-trip unchanged
// through fromWords/toWords of the same fields; expansion then finds them
// invalid and gives no occurrence.

#include <array>
#include <cstdint>

namespace cadrelle::calendar {

enum RecurrenceType : int {
    RecurrenceDaily = 1,
    RecurrenceWeekly = 2,
    RecurrenceMonthly = 3,
    RecurrenceMonthNth = 4,
    RecurrenceYearly = 5,
    RecurrenceYearNth = 6,
};

constexpr int DayMaskAll = 127;
constexpr int DayMaskWorkWeek = 62; // Monday to Friday

struct RecurrenceOptions {
    int type = RecurrenceWeekly;
    int interval = 1;
    int dayMask = 0;
    bool everyWorkDay = false;
    int dayOfMonth = 1;
    int month = 1;
    int ordinal = 1;

    bool operator==(const RecurrenceOptions&) const = default;

    std::array<std::int32_t, 4> toWords() const;
    static RecurrenceOptions fromWords(const std::array<std::int32_t, 4>& words);
    // Whether expansion can produce occurrences from these fields.
    bool isValid() const;
};

} // namespace cadrelle::calendar
