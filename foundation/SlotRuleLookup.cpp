#include "foundation/ConfigStore.h"
#include "foundation/SlotRules.h"

#include "platform/jet/Recordset.h"

namespace cadrelle::foundation {

SlotRule GetSlotRule(const QDateTime& moment) {
    SlotRule rule = emptySlotRule(moment);
    // Run as a read-only query: its date, time and number literals become
    // bound values of one statement kept prepared across calls, so a
    // repaint's hundreds of look-ups share it.
    jet::Recordset rows =
        ConfigDatabase().openRecordset(slotRuleQuery(moment), jet::RecordsetType::ForwardOnly);
    if (rows.eof())
        return rule;
    // The first row is the most recently created rule among those that match;
    // empty columns read as 0 or "".
    rule.Praticien = rows.value(QStringLiteral("Praticien")).toString();
    rule.PraticienNumero =
        static_cast<std::int16_t>(rows.value(QStringLiteral("PraticienNumero")).toInt());
    rule.TypeColor =
        static_cast<std::int32_t>(rows.value(QStringLiteral("TypeColor")).toLongLong());
    rule.TypeRV = static_cast<std::int16_t>(rows.value(QStringLiteral("TypeRV")).toInt());
    rule.TypeText = rows.value(QStringLiteral("TypeText")).toString();
    rows.close();
    return rule;
}

} // namespace cadrelle::foundation
