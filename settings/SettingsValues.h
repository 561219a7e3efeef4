#pragma once
// The program-wide values of the agenda settings: the booking rule that
// the rules tab and the rule editor exchange (CurrentRule), the two dates
// of the bulk end-date change. (The patient-records program's folder,
// MirabethFolder, which the settings dialog reads when it loads, is a
// value of foundation::program(): the patient-base link dialogs use it.)

#include <QDateTime>
#include <QString>

#include <cstdint>

namespace cadrelle::settings {

// One booking rule as it travels between the rules tab and the rule
// editor; each member matches the Regles column of the same name. The two
// numbers kept as digits (JourNumero, PraticienNumero) are turned into the
// 16-bit columns on writing and back on reading. Dates are whole days,
// times fall on day 0 (1899-12-30), as the rule editor writes them; an
// invalid date-time is an empty one (a Null column).
struct RuleRecord {
    QString Jour;             // "Dimanche" ... "Samedi"
    QString JourNumero;       // "1" (Sunday) ... "7"; "-1" when the editor was cancelled
    std::int16_t Semaine = 0; // 1 odd ISO weeks, 2 even, 3 every week
    QDateTime DateDebut;
    QDateTime DateFin;
    QDateTime HeureDebut;
    QDateTime HeureFin;
    QString Praticien;
    QString PraticienNumero; // "1" or "2"
    std::int16_t TypeRV = 0; // 0..6 a type, 7 absent
    QString TypeText;
    std::int32_t TypeColor = 0; // VB-packed colour

    bool operator==(const RuleRecord&) const = default;
};

struct SettingsValues {
    // The rule between a rule command and the editor (the empty record
    // between commands).
    RuleRecord CurrentRule;
    // Whether the command that opens the editor gives it an existing rule
    // to show (Dupliquer, Editer): told explicitly, so that a rule whose
    // colour is black (TypeColor 0) still opens filled.
    bool CurrentRuleExists = false;
    // The bulk end-date change: "yyyy/mm/dd" texts, both empty after
    // "Retour".
    QString OldRuleEndDate;
    QString NewRuleEndDate;
};

// The one program-wide instance.
SettingsValues& settingsValues();

// Shorthands.
inline RuleRecord& CurrentRule() {
    return settingsValues().CurrentRule;
}

// A date as the rules store it (the day at midnight) and a time as they
// store it (on day 0); invalid in, invalid out.
QDateTime ruleDate(const QDate& date);
QDateTime ruleTime(const QTime& time);

} // namespace cadrelle::settings
