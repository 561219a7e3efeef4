/*
 * Finds the slot rule for a moment in a kept copy of the rules, read from the settings database
 * when needed. A lookup checks the copy against changesMade() alone; RefreshSlotRules() also
 * compares dataVersion() and drops a stale copy, which the next lookup reads again.
 */
#include "foundation/ConfigStore.h"
#include "foundation/SlotRuleSnapshot.h"
#include "foundation/SlotRules.h"

#include "platform/text/OleDate.h"
#include "platform/text/VbValues.h"

namespace cadrelle::foundation {

namespace {

SlotRule lookUp(const QDateTime& moment, jet::BusyBudget::Wait wait) {
    if (!moment.isValid())
        return SlotRule{};
    jet::Database& db = ConfigDatabase();
    SlotRuleSnapshot& rules = KeptSlotRules();
    if (!rules.holds(db)) {
        // The budget lasts to the end of this block and so covers the read. If the read throws,
        // the copy stays marked unread and the next lookup tries again.
        jet::BusyBudget budget(db, wait);
        rules.read(db);
    }
    SlotRule rule = emptySlotRule(moment);
    // The values the lookup's statement binds (slotRuleQuery): the seconds
    // of the moment count, its milliseconds do not.
    const SlotRuleSnapshot::Rule* found =
        rules.find(text::toOleDate(rule.SlotDate), text::toOleTime(rule.SlotTime), rule.WeekParity,
                   rule.DayNumber);
    if (found) {
        rule.Praticien = found->praticien;
        rule.PraticienNumero = found->praticienNumero;
        rule.TypeColor = found->typeColor;
        rule.TypeRV = found->typeRV;
        rule.TypeText = found->typeText;
    }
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
        // Only a busy database becomes nullopt; other errors reach the caller.
        if (e.kind() == jet::ErrorKind::Busy)
            return std::nullopt;
        throw;
    }
}

bool RefreshSlotRules() {
    try {
        return KeptSlotRules().refresh(ConfigDatabase());
    } catch (const jet::JetError&) {
        return false; // no settings database open
    }
}

} // namespace cadrelle::foundation
