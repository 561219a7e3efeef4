#pragma once
// The booking rules as the rules tab lists and writes them: the list query
// of one weekday (optionally only the rules that end on or after a date),
// the twelve columns of a rule read from and written into the list's
// current row, and the bulk change of an end date.
//
// Each write is one short transaction of the storage layer (an addition,
// an edit, the bulk statement), never held while a dialog is open. A write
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

// "UPDATE Regles SET DateFin = #new# WHERE DateFin = #old# ;" with the two
// "yyyy/mm/dd" texts.
QString endDateChangeStatement(const QString& oldDate, const QString& newDate);
// Runs it on the database (one transaction); returns the rules changed.
// Throws jet::JetError (Syntax) when a text is not a "yyyy/mm/dd" date.
qint64 changeRuleEndDate(jet::Database& database, const QString& oldDate, const QString& newDate);

// What the user is told when a rule could not be written.
QString ruleWriteFailureText(const jet::JetError& error);

} // namespace cadrelle::settings
