/*
 * Builds the query that lists booking rules, and reads, adds, changes and merges the rules
 * themselves. The table kRuleColumns drives writing, comparing and merging, so a column is treated
 * alike in all three, while ruleFrom() does the reading for both the data control and a recordset.
 * addRule() and updateRule() go through the list's data control; updateRuleIfUnchanged() opens the
 * row itself and compares three versions of it: base, edited and stored. After a conflict, the
 * stored rule it returns is what mergedRule() starts from.
 */
#include "settings/RuleList.h"

#include "platform/forms/DataControl.h"
#include "platform/jet/Database.h"
#include "platform/jet/JetError.h"
#include "platform/jet/Recordset.h"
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

// The reverse of dateOf(): an empty date is written as Null, so it reads back as empty.
QVariant stored(const QDateTime& t) {
    return t.isValid() ? QVariant(t) : QVariant();
}

// The twelve columns as the value of each field gives them.
template <class ValueOf> RuleRecord ruleFrom(const ValueOf& value) {
    // The field names here are separate from kRuleColumns: a new column needs a line in both, or
    // it would be written and compared without being read. The two numbers kept as text pass
    // through an integer, so Null becomes "0".
    RuleRecord r;
    r.Jour = textOf(value(QStringLiteral("Jour")));
    r.JourNumero = QString::number(numberOf(value(QStringLiteral("JourNumero"))));
    r.Semaine = static_cast<std::int16_t>(numberOf(value(QStringLiteral("Semaine"))));
    r.DateDebut = dateOf(value(QStringLiteral("DateDebut")));
    r.DateFin = dateOf(value(QStringLiteral("DateFin")));
    r.HeureDebut = dateOf(value(QStringLiteral("HeureDebut")));
    r.HeureFin = dateOf(value(QStringLiteral("HeureFin")));
    r.Praticien = textOf(value(QStringLiteral("Praticien")));
    r.PraticienNumero = QString::number(numberOf(value(QStringLiteral("PraticienNumero"))));
    r.TypeRV = static_cast<std::int16_t>(numberOf(value(QStringLiteral("TypeRV"))));
    r.TypeText = textOf(value(QStringLiteral("TypeText")));
    r.TypeColor = numberOf(value(QStringLiteral("TypeColor")));
    return r;
}

// One column of a rule: its name, the value written for it, and the copy
// of its member from one record to another.
struct RuleColumn {
    const char* name;
    // Serves both for writing and for comparing, so "03" and "3" in JourNumero are the same value,
    // 3.
    QVariant (*value)(const RuleRecord&);
    // Copies the member itself rather than the converted value, so a number kept as digits keeps
    // its spelling.
    void (*copy)(RuleRecord& to, const RuleRecord& from);
};

// The twelve columns in the order they are written. A number kept as
// digits compares as the number it is written as.
const RuleColumn kRuleColumns[] = {
    {"DateDebut", [](const RuleRecord& r) { return stored(r.DateDebut); },
     [](RuleRecord& t, const RuleRecord& f) { t.DateDebut = f.DateDebut; }},
    {"DateFin", [](const RuleRecord& r) { return stored(r.DateFin); },
     [](RuleRecord& t, const RuleRecord& f) { t.DateFin = f.DateFin; }},
    {"HeureDebut", [](const RuleRecord& r) { return stored(r.HeureDebut); },
     [](RuleRecord& t, const RuleRecord& f) { t.HeureDebut = f.HeureDebut; }},
    {"HeureFin", [](const RuleRecord& r) { return stored(r.HeureFin); },
     [](RuleRecord& t, const RuleRecord& f) { t.HeureFin = f.HeureFin; }},
    {"Jour", [](const RuleRecord& r) { return QVariant(r.Jour); },
     [](RuleRecord& t, const RuleRecord& f) { t.Jour = f.Jour; }},
    {"JourNumero", [](const RuleRecord& r) { return QVariant(text::valInt(r.JourNumero)); },
     [](RuleRecord& t, const RuleRecord& f) { t.JourNumero = f.JourNumero; }},
    {"Semaine", [](const RuleRecord& r) { return QVariant(int(r.Semaine)); },
     [](RuleRecord& t, const RuleRecord& f) { t.Semaine = f.Semaine; }},
    {"Praticien", [](const RuleRecord& r) { return QVariant(r.Praticien); },
     [](RuleRecord& t, const RuleRecord& f) { t.Praticien = f.Praticien; }},
    {"PraticienNumero",
     [](const RuleRecord& r) { return QVariant(text::valInt(r.PraticienNumero)); },
     [](RuleRecord& t, const RuleRecord& f) { t.PraticienNumero = f.PraticienNumero; }},
    {"TypeRV", [](const RuleRecord& r) { return QVariant(int(r.TypeRV)); },
     [](RuleRecord& t, const RuleRecord& f) { t.TypeRV = f.TypeRV; }},
    {"TypeText", [](const RuleRecord& r) { return QVariant(r.TypeText); },
     [](RuleRecord& t, const RuleRecord& f) { t.TypeText = f.TypeText; }},
    {"TypeColor", [](const RuleRecord& r) { return QVariant(r.TypeColor); },
     [](RuleRecord& t, const RuleRecord& f) { t.TypeColor = f.TypeColor; }},
};

// Null equals Null and differs from any value: a cleared DateFin counts as a change against a
// dated one, but not against another empty one.
bool sameColumn(const RuleColumn& c, const RuleRecord& a, const RuleRecord& b) {
    const QVariant x = c.value(a);
    const QVariant y = c.value(b);
    if (x.isValid() != y.isValid())
        return false;
    return !x.isValid() || x == y;
}

} // namespace

RuleRecord readRule(const forms::DataControl& data) {
    return ruleFrom([&data](const QString& field) { return data.value(field); });
}

void setRuleColumns(forms::DataControl& data, const RuleRecord& rule) {
    for (const RuleColumn& c : kRuleColumns)
        data.setValue(QString::fromLatin1(c.name), c.value(rule));
}

int addRule(forms::DataControl& data, const RuleRecord& rule) {
    // Stays outside the try: if it throws, there is no addition to cancel.
    data.addNew();
    try {
        // Read while the new row is still being edited, so the number returned does not depend on
        // which row is current after update().
        const int number = data.value(QStringLiteral("Compteur")).toInt();
        setRuleColumns(data, rule);
        data.update();
        return number;
    } catch (...) {
        // Drops the half-filled row so that the data control is not left in the middle of an
        // addition.
        data.cancelUpdate();
        throw;
    }
}

void updateRule(forms::DataControl& data, const RuleRecord& rule) {
    // As in addRule(), a failure here leaves no edit to cancel; later ones drop the edit before
    // the error goes on.
    data.edit();
    try {
        setRuleColumns(data, rule);
        data.update();
    } catch (...) {
        data.cancelUpdate();
        throw;
    }
}

RuleWriteResult updateRuleIfUnchanged(jet::Database& database, int compteur, const RuleRecord& base,
                                      const RuleRecord& edited) {
    RuleWriteResult result;
    // Opened before the row is read, so that the check and the write belong to one transaction.
    // Reading beforehand would leave a gap in which another workstation could store its own
    // change.
    database.beginTrans();
    try {
        jet::Recordset rs = database.openRecordset(
            QStringLiteral("SELECT * FROM Regles WHERE Compteur = ") + QString::number(compteur),
            jet::RecordsetType::Dynaset);
        if (rs.eof()) {
            rs.close();
            database.rollback();
            result.outcome = RuleWrite::Deleted;
            return result;
        }
        result.stored = ruleFrom([&rs](const QString& field) { return rs.value(field); });
        QList<const RuleColumn*> changed;
        // Example with Semaine 1 in base and 2 in edited: a stored 1 is overwritten, a stored 2 is
        // the same change made twice and no conflict, and a stored 3 is a conflict. If edited
        // still has 1, the column is skipped whatever the store holds.
        for (const RuleColumn& c : kRuleColumns) {
            if (sameColumn(c, edited, base))
                continue;
            // Changed here; changed elsewhere too, to something else: hers
            // would go over theirs.
            if (!sameColumn(c, result.stored, base) && !sameColumn(c, result.stored, edited))
                result.outcome = RuleWrite::Conflict;
            changed.append(&c);
        }
        // One conflicting column holds back the whole rule, including columns that could have been
        // written. With nothing changed the outcome stays Written, though no write takes place.
        if (result.outcome == RuleWrite::Conflict || changed.isEmpty()) {
            rs.close();
            database.rollback();
            return result;
        }
        rs.edit();
        // Columns the editor left alone are not set, which is how another workstation's changes to
        // them survive.
        for (const RuleColumn* c : changed)
            rs.setValue(QString::fromLatin1(c->name), c->value(edited));
        rs.update();
        rs.close();
        database.commitTrans();
        // Brings the returned rule up to date after the commit: the values found in the store,
        // with the columns just written laid over them.
        for (const RuleColumn* c : changed)
            c->copy(result.stored, edited);
    } catch (...) {
        database.rollback();
        throw;
    }
    return result;
}

RuleRecord mergedRule(const RuleRecord& stored, const RuleRecord& base, const RuleRecord& edited) {
    // Starting from the stored rule settles the disputed columns in the store's favour. With
    // TypeRV 2 in base, 4 in edited and 5 in stored, the result is 5; had the store still held 2,
    // it would be 4.
    RuleRecord merged = stored;
    for (const RuleColumn& c : kRuleColumns)
        if (!sameColumn(c, edited, base) && sameColumn(c, stored, base))
            c.copy(merged, edited);
    return merged;
}

QString ruleConflictText() {
    return QStringLiteral(
        "Cette règle a été modifiée sur un autre poste pendant que vous la modifiiez : vos "
        "changements n'ont pas été enregistrés.\r\n\r\nVoulez-vous reprendre la règle telle "
        "qu'elle est enregistrée (vos changements qui ne s'y opposent pas sont gardés) ?");
}

QString endDateChangeStatement(const QString& oldDate, const QString& newDate) {
    // The texts go into the statement as they are, so both must already have the yyyy/mm/dd form
    // that changeRuleEndDate() checks.
    return QStringLiteral("UPDATE Regles SET DateFin = #") + newDate +
           QStringLiteral("# WHERE DateFin = #") + oldDate + QStringLiteral("# ;");
}

qint64 changeRuleEndDate(jet::Database& database, const QString& oldDate, const QString& newDate) {
    // The texts come from the end-date dialog, which writes checked dates;
    // anything else never reaches the statement.
    static const QRegularExpression dateText(QStringLiteral("^\\d{4}/\\d{2}/\\d{2}$"));
    // Both texts are checked before the statement is built. The pattern covers digits and slashes,
    // not the calendar, so giving a date that exists is up to the caller.
    for (const QString& d : {oldDate, newDate})
        if (!dateText.match(d).hasMatch())
            throw jet::JetError(jet::ErrorKind::Syntax,
                                QStringLiteral("%1 is not a yyyy/mm/dd date").arg(d));
    // The condition names no weekday: rules of every day that end on the old date are changed, not
    // just those of the day listed.
    return database.execute(endDateChangeStatement(oldDate, newDate));
}

QString ruleWriteFailureText(const jet::JetError& error) {
    // Two kinds have a fixed text of their own; the others show the error's message. A deleted
    // rule arrives here as an exception from updateRule(), whereas updateRuleIfUnchanged() reports
    // it as the outcome Deleted.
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
