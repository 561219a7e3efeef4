#include "foundation/ConfigStore.h"

#include "foundation/modCadrelle.h"

#include <memory>

namespace cadrelle::foundation {

namespace {

// The open settings database and the statements every Ini call runs,
// prepared once for the whole run.
struct Store {
    jet::Database db;
    jet::Statement read;
    jet::Statement update;
    jet::Statement insert;
    jet::Statement slotRule;
    bool slotRulePrepared = false;
};

std::unique_ptr<Store>& store() {
    static std::unique_ptr<Store> instance;
    return instance;
}

Store& openStore() {
    if (!store())
        throw jet::JetError(jet::ErrorKind::InvalidOperation,
                            QStringLiteral("Config.mdb: the settings database is not open"));
    return *store();
}

// Runs f in one write transaction of the settings database, rolled back
// when f throws; the whole waits at most one busy time-out for another
// workstation. (A commit that fails has undone the transaction itself: the
// rollback then does nothing and its reason stands.)
template <class F> auto inWriteTransaction(jet::Database& db, F&& f) {
    jet::BusyBudget budget(db);
    db.beginTrans();
    try {
        auto result = f();
        db.commitTrans();
        return result;
    } catch (...) {
        db.rollback();
        throw;
    }
}

// Sets (section, item) to value; the row must not need a check first
// because the caller holds a write transaction.
void upsert(Store& s, const QString& section, const QString& item, const QString& value) {
    s.update.bind(1, value);
    s.update.bind(2, section);
    s.update.bind(3, item);
    s.update.step();
    const qint64 changed = s.update.changes();
    s.update.reset();
    if (changed > 0)
        return;
    s.insert.bind(1, section);
    s.insert.bind(2, item);
    s.insert.bind(3, value);
    s.insert.step();
    s.insert.reset();
}

} // namespace

// The booking-rule lookup runs for every painted cell of the calendar. A
// storage index on the weekday, newest rule first, lets it read only the
// rules of that weekday and stop at the first that matches. It is not part of
// the table's declared indexes (the schema read back does not show it), and
// a file that cannot take it (read-only, older layout, another workstation
// writing) works without it. It is made only when a read shows it missing,
// and without waiting: opening the settings writes nothing, and never waits
// for another workstation's write.
static void addLookupIndex(jet::Database& db) {
    try {
        jet::Statement known = db.prepare(QStringLiteral(
            "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = "
            "'__jet_regles_lookup'"));
        if (known.step() && known.integer(0) > 0)
            return;
        known.reset();
        jet::BusyBudget never(db, jet::BusyBudget::Wait::Never);
        jet::Statement create = db.prepare(
            QStringLiteral("CREATE INDEX __jet_regles_lookup ON Regles (JourNumero, Compteur)"));
        create.step();
    } catch (const std::exception&) {
    }
}

jet::Statement& SlotRuleStatement() {
    Store& s = openStore();
    if (!s.slotRulePrepared) {
        s.slotRule = s.db.prepare(QStringLiteral(
            "SELECT * FROM Regles WHERE DateDebut <= ? AND DateFin >= ? AND HeureDebut <= ? AND "
            "HeureFin >= ? AND (Semaine = ? OR Semaine = 3) AND JourNumero = ? ORDER BY Compteur "
            "DESC"));
        s.slotRulePrepared = true;
    }
    return s.slotRule;
}

bool OpenConfigDatabase(const QString& path) {
    CloseConfigDatabase();
    try {
        auto s = std::make_unique<Store>();
        s->db = jet::Database::open(path);
        s->read =
            s->db.prepare(QStringLiteral("SELECT Valeur FROM Ini WHERE Section = ? AND Item = ?"));
        s->update = s->db.prepare(
            QStringLiteral("UPDATE Ini SET Valeur = ? WHERE Section = ? AND Item = ?"));
        s->insert = s->db.prepare(
            QStringLiteral("INSERT INTO Ini (Section, Item, Valeur) VALUES (?, ?, ?)"));
        addLookupIndex(s->db);
        store() = std::move(s);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void CloseConfigDatabase() {
    std::unique_ptr<Store> s = std::move(store());
    if (!s)
        return;
    // Statements first: they hold the connection's prepared forms.
    s->read = jet::Statement();
    s->update = jet::Statement();
    s->insert = jet::Statement();
    s->slotRule = jet::Statement();
    s->db.close();
}

jet::Database& ConfigDatabase() {
    return openStore().db;
}

QString ReadConfigValue(const QString& section, const QString& item, const QString& defaultValue) {
    Store& s = openStore();
    jet::BusyBudget budget(s.db);
    s.read.bind(1, section);
    s.read.bind(2, item);
    QString value;
    try {
        if (s.read.step())
            value = s.read.text(0);
    } catch (...) {
        s.read.reset();
        throw;
    }
    s.read.reset();
    return value.isEmpty() ? defaultValue : value;
}

void WriteConfigValue(const QString& section, const QString& item, const QString& value) {
    Store& s = openStore();
    inWriteTransaction(s.db, [&] {
        upsert(s, section, item, value);
        return 0;
    });
}

qint64 DeleteConfigValuesLike(const QString& pattern) {
    return openStore().db.execute(QStringLiteral("Delete * from Ini WHERE Valeur LIKE '") +
                                  EscapeSqlQuotes(pattern) + QStringLiteral("';"));
}

SlotReservation TryReserveSlot(const QString& section, const QString& holder) {
    Store& s = openStore();
    return inWriteTransaction(s.db, [&] {
        SlotReservation result;
        try {
            s.insert.bind(1, section);
            s.insert.bind(2, kReservationItem);
            s.insert.bind(3, holder);
            s.insert.step();
            s.insert.reset();
            result.reserved = true;
            return result;
        } catch (const jet::JetError& e) {
            s.insert.reset();
            if (e.kind() != jet::ErrorKind::DuplicateKey)
                throw;
        }
        // The slot has a reservation row: free when it is ours or names no one.
        s.read.bind(1, section);
        s.read.bind(2, kReservationItem);
        const QString current = s.read.step() ? s.read.text(0) : QString();
        s.read.reset();
        if (current == holder || current.isEmpty()) {
            if (current != holder)
                upsert(s, section, kReservationItem, holder);
            result.reserved = true;
        } else {
            result.heldBy = current;
        }
        return result;
    });
}

qint64 ReleaseSlotReservations(const QString& holder) {
    Store& s = openStore();
    jet::BusyBudget budget(s.db);
    jet::Statement del =
        s.db.prepare(QStringLiteral("DELETE FROM Ini WHERE Item = ? AND Valeur = ?"));
    del.bind(1, kReservationItem);
    del.bind(2, holder);
    del.step();
    return del.changes();
}

} // namespace cadrelle::foundation
