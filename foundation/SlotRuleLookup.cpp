#include "foundation/ConfigStore.h"
#include "foundation/SlotRules.h"

#include "platform/text/VbValues.h"

namespace cadrelle::foundation {

namespace {

SlotRule lookUp(const QDateTime& moment, jet::BusyBudget::Wait wait) {
    if (!moment.isValid())
        return SlotRule{};
    SlotRule rule = emptySlotRule(moment);
    // The statement that slotRuleQuery() writes out, kept prepared with its
    // values bound: the lookup runs for every painted cell of the calendar.
    // Both ends of the date period and of the time range belong to the rule.
    // The budget first: preparing the statement (once) reads the schema,
    // which must not wait either.
    jet::BusyBudget budget(ConfigDatabase(), wait);
    jet::Statement& query = SlotRuleStatement();
    const QDate date = moment.date();
    const QTime time(moment.time().hour(), moment.time().minute(), moment.time().second());
    query.bind(1, date);
    query.bind(2, date);
    query.bind(3, time);
    query.bind(4, time);
    query.bind(5, static_cast<int>(WeekParity(date)));
    query.bind(6, text::vbWeekday(date));
    const bool found = query.step();
    if (found) {
        // The first row is the most recently created rule among those that
        // match; empty columns read as 0 or "".
        for (int c = 0; c < query.columnCount(); ++c) {
            const QString name = query.columnName(c);
            auto is = [&](const char* column) {
                return name.compare(QLatin1String(column), Qt::CaseInsensitive) == 0;
            };
            if (is("Praticien"))
                rule.Praticien = query.text(c);
            else if (is("PraticienNumero"))
                rule.PraticienNumero = static_cast<std::int16_t>(query.integer(c));
            else if (is("TypeColor"))
                rule.TypeColor = static_cast<std::int32_t>(query.integer(c));
            else if (is("TypeRV"))
                rule.TypeRV = static_cast<std::int16_t>(query.integer(c));
            else if (is("TypeText"))
                rule.TypeText = query.text(c);
        }
    }
    query.reset(); // no read lock held between two look-ups
    return rule;
}

} // namespace

SlotRule GetSlotRule(const QDateTime& moment) {
    return lookUp(moment, jet::BusyBudget::Wait::UpToTimeOut);
}

std::optional<SlotRule> GetSlotRuleWithoutWaiting(const QDateTime& moment) {
    try {
        return lookUp(moment, jet::BusyBudget::Wait::Never);
    } catch (const jet::JetError& e) {
        if (e.kind() == jet::ErrorKind::Busy)
            return std::nullopt;
        throw;
    }
}

} // namespace cadrelle::foundation
