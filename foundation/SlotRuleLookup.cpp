#include "foundation/ConfigStore.h"
#include "foundation/SlotRules.h"

namespace cadrelle::foundation {

SlotRule GetSlotRule(const QDateTime& moment) {
    SlotRule rule = emptySlotRule(moment);
    jet::Statement query = ConfigDatabase().prepare(slotRuleQuery(moment));
    if (!query.step())
        return rule;
    // The first row is the most recently created rule among those that match.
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
    return rule;
}

} // namespace cadrelle::foundation
