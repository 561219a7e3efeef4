#pragma once
// Booking-rule lookup and ISO 8601 week numbers.
//
// A booking rule (a row of table Regles of Config.mdb) says for a weekday, a
// time range, a period of dates and the odd, even or every ISO week which
// practitioner works and which appointment type is expected. GetSlotRule
// answers which rule applies at one moment; among several, the most recently
// created one (highest Compteur) wins.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <cstdint>
#include <optional>

namespace cadrelle::foundation {

// The booking rule that applies to one date-time. Without a rule the
// practitioner, type and colour members are 0 or empty; TypeColor 0 means
// "no rule applies".
struct SlotRule {
    QDate SlotDate;                   // date part of the asked moment
    QTime SlotTime;                   // time of day, to the second
    std::int16_t DayNumber = 0;       // 1 Sunday ... 7 Saturday
    QString DayName;                  // DayNames entry DayNumber
    std::int16_t WeekParity = 0;      // 1 odd ISO week, 2 even
    std::int16_t WeekNumber = 0;      // ISO 8601 week, 1..53
    std::int16_t PraticienNumero = 0; // 1 or 2; 0 without a rule
    QString Praticien;
    std::int16_t TypeRV = 0; // 0..6 a type, 7 absent
    QString TypeText;
    std::int32_t TypeColor = 0; // VB-packed colour; 0: no rule

    bool operator==(const SlotRule&) const = default;
};

// ISO 8601 week number of the date (weeks begin on Monday, week 1 holds the
// year's first Thursday): 1 January 2021 is in week 53, 31 December 2024 in
// week 1. An invalid date gives 0.
std::int16_t IsoWeekNumber(const QDate& date);

// 1 when the ISO week of the date is odd, 2 when it is even (the Semaine
// codes of the rules; 3, every week, is never returned). 0 for an invalid
// date.
std::int16_t WeekParity(const QDate& date);

// The Jet statement that finds the rules of a moment, exactly as the rule
// lookup runs it: both ends of the date period and of the time range belong
// to a rule, rules of the moment's week parity or of every week (3) match,
// highest Compteur first. The seconds of the moment count; milliseconds do
// not.
QString slotRuleQuery(const QDateTime& moment);

// The record of the moment without any rule: date, time, day number and
// name (from program().DayNames), week number and parity filled.
SlotRule emptySlotRule(const QDateTime& moment);

// The rule that applies at the moment, among the rules of table Regles of
// the open settings database (OpenConfigDatabase), found as the statement
// of slotRuleQuery finds it. No matching row is no failure: the record of
// emptySlotRule comes back. A matching row with empty (Null) columns reads
// as 0 and "". An empty (invalid) moment gives the empty record SlotRule{}
// without a look-up.
//
// The rules are read once and kept in memory (the lookup runs for every
// painted cell): a write through the settings database's own connection
// shows at the next lookup; a change made by another workstation, or
// through another connection to the file, once RefreshSlotRules has seen
// it. When the rules must be read and the database cannot be read,
// jet::JetError is thrown, after at most the busy time-out when another
// workstation holds it.
SlotRule GetSlotRule(const QDateTime& moment);

// The same look-up for painting, which never waits: nothing when the rules
// must be read and another workstation holds the settings database at this
// instant (the caller paints with what it read before and tries again
// later). Other failures throw as GetSlotRule does.
std::optional<SlotRule> GetSlotRuleWithoutWaiting(const QDateTime& moment);

// Looks, without waiting, whether Config.mdb has changed since the rules
// were read (its change counter: another workstation's write counts); when
// it has, the next lookup reads them again, and true comes back. A file
// held by another workstation right now is looked at again at the next
// call. False when nothing changed, or no settings database is open. The
// agenda calls it with its 10-second refresh and when the settings window
// closes.
bool RefreshSlotRules();

} // namespace cadrelle::foundation
