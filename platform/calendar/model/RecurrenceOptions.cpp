/*
 * Packs a recurrence's fields into four integers and unpacks them, and separately checks whether
 * the fields make sense for their type. Unpacking accepts any words and refuses nothing, so the
 * validity check has to be asked for on its own.
 */
#include "platform/calendar/model/RecurrenceOptions.h"

namespace cadrelle::calendar {

std::array<std::int32_t, 4> RecurrenceOptions::toWords() const {
    return {type, interval, (dayMask & 127) | (everyWorkDay ? 128 : 0),
            dayOfMonth + 100 * month + 10000 * ordinal};
}

RecurrenceOptions RecurrenceOptions::fromWords(const std::array<std::int32_t, 4>& words) {
    RecurrenceOptions options;
    options.type = words[0];
    options.interval = words[1];
    options.dayMask = words[2] & 127;
    options.everyWorkDay = (words[2] & 128) != 0;
    // A negative word becomes 0, so no field comes out negative. For example, 30415 gives day 15,
    // month 4 and ordinal 3.
    const std::int32_t packed = words[3] < 0 ? 0 : words[3];
    options.dayOfMonth = packed % 100;
    options.month = (packed / 100) % 100;
    options.ordinal = packed / 10000;
    return options;
}

// Only the fields the type uses count: a daily pattern with everyWorkDay set passes even with
// interval 0.
bool RecurrenceOptions::isValid() const {
    const bool maskOk = (dayMask & 127) != 0;
    const bool ordinalOk = ordinal >= 1 && ordinal <= 5;
    const bool monthOk = month >= 1 && month <= 12;
    const bool dayOk = dayOfMonth >= 1 && dayOfMonth <= 31;
    switch (type) {
    case RecurrenceDaily:
        return everyWorkDay || interval >= 1;
    case RecurrenceWeekly:
        return interval >= 1 && maskOk;
    case RecurrenceMonthly:
        return interval >= 1 && dayOk;
    case RecurrenceMonthNth:
        return interval >= 1 && maskOk && ordinalOk;
    case RecurrenceYearly:
        return interval >= 1 && monthOk && dayOk;
    case RecurrenceYearNth:
        return interval >= 1 && maskOk && ordinalOk && monthOk;
    default:
        return false;
    }
}

} // namespace cadrelle::calendar
