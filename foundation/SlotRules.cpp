/*
 * Works out a moment's weekday, ISO week number and week parity for the booking rules. Parity
 * derives from the week number, and slotRuleQuery and emptySlotRule use the same helpers, so
 * statement and record describe a moment alike. Day names come from program().DayNames, which
 * InitDefaults must have filled.
 */
#include "foundation/SlotRules.h"

#include "foundation/modCadrelle.h"
#include "platform/text/VbValues.h"

namespace cadrelle::foundation {

std::int16_t IsoWeekNumber(const QDate& date) {
    if (!date.isValid())
        return 0;
    // Weekday of the day before, Sunday first, is the ISO weekday of the date.
    const int w = text::vbWeekday(date.addDays(-1));
    const int year = date.addDays(4 - w).year(); // year of the week's Thursday
    const QDate jan3(year, 1, 3);
    const int k = text::vbWeekday(jan3);
    // k + 5 brings the Monday of week 1 to exactly 7, so the division gives 1. For 1 January 2021
    // the Thursday falls in 2020, k is 6 (a Friday), and (364 + 6 + 5) / 7 gives 53.
    return static_cast<std::int16_t>((jan3.daysTo(date) + k + 5) / 7);
}

std::int16_t WeekParity(const QDate& date) {
    const std::int16_t week = IsoWeekNumber(date);
    if (week == 0)
        return 0;
    return week % 2 == 1 ? 1 : 2;
}

QString slotRuleQuery(const QDateTime& moment) {
    const QString d = text::jetDateLiteral(moment.date());
    const QString t = text::jetTimeLiteral(moment.time());
    const QString p = QString::number(WeekParity(moment.date()));
    const QString j = QString::number(text::vbWeekday(moment.date()));
    // AND binds tighter than OR: without the parentheses a rule with Semaine 3 would match on its
    // weekday alone, outside its dates and hours.
    return QStringLiteral("SELECT * FROM Regles WHERE DateDebut <= ") + d +
           QStringLiteral(" AND DateFin >= ") + d + QStringLiteral(" AND HeureDebut <= ") + t +
           QStringLiteral(" AND HeureFin >= ") + t + QStringLiteral(" AND (Semaine = ") + p +
           QStringLiteral(" OR Semaine = 3) AND JourNumero = ") + j +
           QStringLiteral(" ORDER BY Compteur DESC ;");
}

SlotRule emptySlotRule(const QDateTime& moment) {
    SlotRule rule;
    rule.SlotDate = moment.date();
    const QTime t = moment.time();
    // Rebuilding the time from its parts drops the milliseconds.
    rule.SlotTime = QTime(t.hour(), t.minute(), t.second());
    rule.DayNumber = static_cast<std::int16_t>(text::vbWeekday(rule.SlotDate));
    const auto& names = program().DayNames;
    if (rule.DayNumber >= 1 && rule.DayNumber < static_cast<int>(names.size()))
        rule.DayName = names[rule.DayNumber];
    rule.WeekNumber = IsoWeekNumber(rule.SlotDate);
    rule.WeekParity = WeekParity(rule.SlotDate);
    return rule;
}

} // namespace cadrelle::foundation
