/*
 * Turns a dated transition into a yearly rule and a rule back into a date, both counting weekdays
 * from Sunday as 0.
 */
#include "platform/calendar/timezones/SystemTime.h"

namespace cadrelle::calendar {

SystemTime ruleOfTransition(const QDateTime& local) {
    SystemTime rule;
    const QDate d = local.date();
    if (!d.isValid())
        return rule;
    rule.Month = d.month();
    rule.DayOfWeek = d.dayOfWeek() % 7; // Qt: Monday 1 ... Sunday 7
    // In a 31-day month the 25th gives 25 + 7 = 32 > 31, so ordinal 5; the 24th gives (24 - 1) / 7
    // + 1 = 4.
    rule.Day = d.day() + 7 > d.daysInMonth() ? 5 : (d.day() - 1) / 7 + 1;
    rule.Hour = local.time().hour();
    rule.Minute = local.time().minute();
    rule.Second = local.time().second();
    return rule;
}

QDateTime transitionInYear(const SystemTime& rule, int year) {
    if (rule.Month < 1 || rule.Month > 12 || rule.DayOfWeek < 0 || rule.DayOfWeek > 6 ||
        rule.Day < 1 || rule.Day > 5 || rule.Hour < 0 || rule.Hour > 23 || rule.Minute < 0 ||
        rule.Minute > 59)
        return {};
    const QDate first(year, rule.Month, 1);
    const int firstWeekday = first.dayOfWeek() % 7;
    // Last Sunday (0, ordinal 5) of a month that begins on a Friday (5): 1 + 2 + 28 = 31, which
    // the loop brings back to 24 in a 30-day month.
    int day = 1 + (rule.DayOfWeek - firstWeekday + 7) % 7 + (rule.Day - 1) * 7;
    while (day > first.daysInMonth())
        day -= 7; // ordinal 5 (or a fourth that does not exist) is the last one
    return QDateTime(QDate(year, rule.Month, day), QTime(rule.Hour, rule.Minute, rule.Second),
                     Qt::UTC);
}

} // namespace cadrelle::calendar
