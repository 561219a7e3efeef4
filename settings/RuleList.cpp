#include "settings/RuleList.h"

#include "platform/forms/DataControl.h"
#include "platform/jet/Database.h"
#include "platform/jet/JetError.h"
#include "platform/text/VbValues.h"

#include <QRegularExpression>

namespace cadrelle::settings {

QString ruleListQuery(int dayNumber, bool filterOn, const QDate& filterDate) {
    QString sql = QStringLiteral("SELECT * FROM Regles WHERE JourNumero = ") +
                  QString::number(dayNumber) + QLatin1Char(' ');
    if (filterOn)
        sql += QStringLiteral("AND DateFin >= ") + text::jetDateLiteral(filterDate) +
               QStringLiteral(" ;");
    return sql;
}

namespace {

QString textOf(const QVariant& v) {
    return v.isValid() ? v.toString() : QString();
}

std::int32_t numberOf(const QVariant& v) {
    return v.isValid() ? v.toInt() : 0;
}

QDateTime dateOf(const QVariant& v) {
    return v.isValid() ? v.toDateTime() : QDateTime();
}

QVariant stored(const QDateTime& t) {
    return t.isValid() ? QVariant(t) : QVariant();
}

} // namespace

RuleRecord readRule(const forms::DataControl& data) {
    RuleRecord r;
    r.Jour = textOf(data.value(QStringLiteral("Jour")));
    r.JourNumero = QString::number(numberOf(data.value(QStringLiteral("JourNumero"))));
    r.Semaine = static_cast<std::int16_t>(numberOf(data.value(QStringLiteral("Semaine"))));
    r.DateDebut = dateOf(data.value(QStringLiteral("DateDebut")));
    r.DateFin = dateOf(data.value(QStringLiteral("DateFin")));
    r.HeureDebut = dateOf(data.value(QStringLiteral("HeureDebut")));
    r.HeureFin = dateOf(data.value(QStringLiteral("HeureFin")));
    r.Praticien = textOf(data.value(QStringLiteral("Praticien")));
    r.PraticienNumero = QString::number(numberOf(data.value(QStringLiteral("PraticienNumero"))));
    r.TypeRV = static_cast<std::int16_t>(numberOf(data.value(QStringLiteral("TypeRV"))));
    r.TypeText = textOf(data.value(QStringLiteral("TypeText")));
    r.TypeColor = numberOf(data.value(QStringLiteral("TypeColor")));
    return r;
}

void setRuleColumns(forms::DataControl& data, const RuleRecord& rule) {
    data.setValue(QStringLiteral("DateDebut"), stored(rule.DateDebut));
    data.setValue(QStringLiteral("DateFin"), stored(rule.DateFin));
    data.setValue(QStringLiteral("HeureDebut"), stored(rule.HeureDebut));
    data.setValue(QStringLiteral("HeureFin"), stored(rule.HeureFin));
    data.setValue(QStringLiteral("Jour"), rule.Jour);
    data.setValue(QStringLiteral("JourNumero"), text::valInt(rule.JourNumero));
    data.setValue(QStringLiteral("Semaine"), rule.Semaine);
    data.setValue(QStringLiteral("Praticien"), rule.Praticien);
    data.setValue(QStringLiteral("PraticienNumero"), text::valInt(rule.PraticienNumero));
    data.setValue(QStringLiteral("TypeRV"), rule.TypeRV);
    data.setValue(QStringLiteral("TypeText"), rule.TypeText);
    data.setValue(QStringLiteral("TypeColor"), rule.TypeColor);
}

int addRule(forms::DataControl& data, const RuleRecord& rule) {
    data.addNew();
    try {
        const int number = data.value(QStringLiteral("Compteur")).toInt();
        setRuleColumns(data, rule);
        data.update();
        return number;
    } catch (...) {
        data.cancelUpdate();
        throw;
    }
}

void updateRule(forms::DataControl& data, const RuleRecord& rule) {
    data.edit();
    try {
        setRuleColumns(data, rule);
        data.update();
    } catch (...) {
        data.cancelUpdate();
        throw;
    }
}

QString endDateChangeStatement(const QString& oldDate, const QString& newDate) {
    return QStringLiteral("UPDATE Regles SET DateFin = #") + newDate +
           QStringLiteral("# WHERE DateFin = #") + oldDate + QStringLiteral("# ;");
}

qint64 changeRuleEndDate(jet::Database& database, const QString& oldDate, const QString& newDate) {
    // The texts come from the end-date dialog, which writes checked dates;
    // anything else never reaches the statement.
    static const QRegularExpression dateText(QStringLiteral("^\\d{4}/\\d{2}/\\d{2}$"));
    for (const QString& d : {oldDate, newDate})
        if (!dateText.match(d).hasMatch())
            throw jet::JetError(jet::ErrorKind::Syntax,
                                QStringLiteral("%1 is not a yyyy/mm/dd date").arg(d));
    return database.execute(endDateChangeStatement(oldDate, newDate));
}

QString ruleWriteFailureText(const jet::JetError& error) {
    switch (error.kind()) {
    case jet::ErrorKind::Busy:
        return QStringLiteral("La base des règles est occupée par un autre poste : la règle n'a "
                              "pas été enregistrée. Veuillez réessayer dans un instant.");
    case jet::ErrorKind::NoCurrentRecord:
        return QStringLiteral("Cette règle a été supprimée depuis un autre poste : la "
                              "modification n'a pas été enregistrée.");
    default:
        return QStringLiteral("La règle n'a pas pu être enregistrée : ") + error.message();
    }
}

} // namespace cadrelle::settings
