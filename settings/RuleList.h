#pragma once
// The booking rules as the rules tab lists and writes them: the list query
// of one weekday (optionally only the rules that end on or after a date),
// the twelve columns of a rule read from and written into the list's
// current row, and the bulk change of an end date.
//
// Each write is one short transaction of the storage layer (an addition,
// an edit, the bulk statement), never held while a dialog is open. The
// editor's change of a rule writes only the columns changed in it, after
// checking in the same transaction that nobody else changed them. A write
// that fails leaves nothing written and throws jet::JetError; the forms
// tell the user with ruleWriteFailureText().

#include "settings/SettingsValues.h"

#include <QDate>
#include <QString>

namespace cadrelle::jet {
class Database;
class JetError;
} // namespace cadrelle::jet
namespace cadrelle::forms {
class DataControl;
}

namespace cadrelle::settings {

// "SELECT * FROM Regles WHERE JourNumero = " + day + " ", followed, when
// the filter is on, by "AND DateFin >= #yyyy/mm/dd# ;" with the date. For
// Tuesday (3) and 12/05/2025: SELECT * FROM Regles WHERE JourNumero = 3 AND
// DateFin >= #2025/05/12# ;
QString ruleListQuery(int dayNumber, bool filterOn, const QDate& filterDate = {});

// The twelve columns of the current row (Null columns read as "" and 0,
// Null dates as empty). Throws jet::JetError when there is no current row.
RuleRecord readRule(const forms::DataControl& data);

// Sets the twelve columns of the data control's edit buffer, in the order
// DateDebut, DateFin, HeureDebut, HeureFin, Jour, JourNumero, Semaine,
// Praticien, PraticienNumero, TypeRV, TypeText, TypeColor.
void setRuleColumns(forms::DataControl& data, const RuleRecord& rule);

// Adds the rule as a new row and writes it; returns its Compteur. On
// failure nothing is written, the addition is dropped and the JetError
// goes to the caller.
int addRule(forms::DataControl& data, const RuleRecord& rule);
// Rewrites the current row with the rule (the same Compteur). A row that
// another workstation deleted meanwhile throws (NoCurrentRecord) and adds
// nothing.
void updateRule(forms::DataControl& data, const RuleRecord& rule);

// What a rule edited in the editor became when written.
enum class RuleWrite {
    Written,  // the columns changed in the editor are stored
    Conflict, // a column changed in the editor was changed elsewhere too
    Deleted,  // the rule no longer exists
};
struct RuleWriteResult {
    RuleWrite outcome = RuleWrite::Written;
    // The rule as stored when it was checked (Written, Conflict).
    RuleRecord stored;
};

// Writes to the rule numbered compteur the columns in which edited differs
// from base (the rule as the editor opened on it), in one write
// transaction of database that first reads the stored rule. A column that
// another workstation changed meanwhile and the editor did not keeps its
// stored value. When the rule is gone (Deleted), or a column changed in
// the editor was also changed to another value in the store since base was
// read (Conflict), nothing is written. Throws jet::JetError when the file
// cannot be read or written (nothing written).
RuleWriteResult updateRuleIfUnchanged(jet::Database& database, int compteur, const RuleRecord& base,
                                      const RuleRecord& edited);
// The rule to edit again after a conflict: the stored rule with the
// editor's changes (edited against base) in the columns where the store
// still holds base's value.
RuleRecord mergedRule(const RuleRecord& stored, const RuleRecord& base, const RuleRecord& edited);

// "UPDATE Regles SET DateFin = #new# WHERE DateFin = #old# ;" with the two
// "yyyy/mm/dd" texts.
QString endDateChangeStatement(const QString& oldDate, const QString& newDate);
// Runs it on the database (one transaction); returns the rules changed.
// Throws jet::JetError (Syntax) when a text is not a "yyyy/mm/dd" date.
qint64 changeRuleEndDate(jet::Database& database, const QString& oldDate, const QString& newDate);

// What the user is told when a rule changed in the editor was changed on
// another workstation meanwhile (a question: take the stored rule again?).
QString ruleConflictText();

// What the user is told when a rule could not be written.
QString ruleWriteFailureText(const jet::JetError& error);

} // namespace cadrelle::settings
