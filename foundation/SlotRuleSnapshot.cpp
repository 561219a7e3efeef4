#include "foundation/SlotRuleSnapshot.h"

#include "platform/jet/Statement.h"

#include <cmath>
#include <limits>

namespace cadrelle::foundation {

namespace {

// A stored value as SQLite compares it with a number: Null never matches,
// a text or a blob is greater than any number.
double comparable(const QVariant& v) {
    if (!v.isValid())
        return std::numeric_limits<double>::quiet_NaN();
    const int id = v.metaType().id();
    if (id == QMetaType::QString || id == QMetaType::QByteArray)
        return std::numeric_limits<double>::infinity();
    return v.toDouble();
}

} // namespace

bool SlotRuleSnapshot::holds(const jet::Database& db) const {
    return read_ && db.changesMade() == changesMade_;
}

void SlotRuleSnapshot::read(jet::Database& db) {
    read_ = false;
    for (auto& day : byDay_)
        day.clear();
    // The counters before the rows: a write that comes between is read
    // again at the next refresh, never missed.
    const qint64 version = db.dataVersion();
    const qint64 changes = db.changesMade();
    // Every column as the lookup reads them (by name, whatever the file's
    // layout), then those it compares, named so that a file without one
    // fails as the lookup's statement would.
    jet::Statement rows = db.prepare(
        QStringLiteral("SELECT *, DateDebut, DateFin, HeureDebut, HeureFin, Semaine, JourNumero "
                       "FROM Regles ORDER BY Compteur DESC"));
    const int compared = rows.columnCount() - 6;
    int praticien = -1, praticienNumero = -1, typeColor = -1, typeRV = -1, typeText = -1;
    for (int c = 0; c < compared; ++c) {
        const QString name = rows.columnName(c);
        auto is = [&](const char* column) {
            return name.compare(QLatin1String(column), Qt::CaseInsensitive) == 0;
        };
        if (is("Praticien"))
            praticien = c;
        else if (is("PraticienNumero"))
            praticienNumero = c;
        else if (is("TypeColor"))
            typeColor = c;
        else if (is("TypeRV"))
            typeRV = c;
        else if (is("TypeText"))
            typeText = c;
    }
    while (rows.step()) {
        const double day = comparable(rows.stored(compared + 5));
        if (!(day >= 1 && day <= 7) || day != std::floor(day))
            continue; // equal to no weekday
        Rule r;
        r.dateFrom = comparable(rows.stored(compared));
        r.dateTo = comparable(rows.stored(compared + 1));
        r.timeFrom = comparable(rows.stored(compared + 2));
        r.timeTo = comparable(rows.stored(compared + 3));
        r.week = comparable(rows.stored(compared + 4));
        // Empty columns read as 0 or "".
        if (praticien >= 0)
            r.praticien = rows.text(praticien);
        if (praticienNumero >= 0)
            r.praticienNumero = static_cast<std::int16_t>(rows.integer(praticienNumero));
        if (typeColor >= 0)
            r.typeColor = static_cast<std::int32_t>(rows.integer(typeColor));
        if (typeRV >= 0)
            r.typeRV = static_cast<std::int16_t>(rows.integer(typeRV));
        if (typeText >= 0)
            r.typeText = rows.text(typeText);
        byDay_[static_cast<int>(day)].push_back(std::move(r));
    }
    dataVersion_ = version;
    changesMade_ = changes;
    read_ = true;
}

bool SlotRuleSnapshot::refresh(jet::Database& db) {
    if (!read_)
        return false;
    if (db.changesMade() != changesMade_) {
        read_ = false;
        return true;
    }
    try {
        jet::BusyBudget never(db, jet::BusyBudget::Wait::Never);
        if (db.dataVersion() == dataVersion_)
            return false;
    } catch (const jet::JetError&) {
        return false; // held or unreadable now: the next refresh looks again
    }
    read_ = false;
    return true;
}

const SlotRuleSnapshot::Rule* SlotRuleSnapshot::find(double date, double time, int parity,
                                                     int weekday) const {
    if (weekday < 1 || weekday > 7)
        return nullptr;
    // Comparisons with NaN are false: a Null column matches nothing.
    for (const Rule& r : byDay_[weekday])
        if (r.dateFrom <= date && r.dateTo >= date && r.timeFrom <= time && r.timeTo >= time &&
            (r.week == parity || r.week == 3))
            return &r;
    return nullptr;
}

} // namespace cadrelle::foundation
