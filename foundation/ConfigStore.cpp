#include "foundation/ConfigStore.h"

#include "foundation/SlotRuleSnapshot.h"
#include "foundation/modAPI.h"
#include "foundation/modCadrelle.h"
#include "platform/text/VbValues.h"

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
    SlotRuleSnapshot rules;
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

// The Valeur of (section, item) ("" when missing); inside the caller's
// transaction when it holds one.
QString readValue(Store& s, const QString& section, const QString& item) {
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
    return value;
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

SlotRuleSnapshot& KeptSlotRules() {
    return openStore().rules;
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
    s->db.close();
}

jet::Database& ConfigDatabase() {
    return openStore().db;
}

QString ReadConfigValue(const QString& section, const QString& item, const QString& defaultValue) {
    Store& s = openStore();
    jet::BusyBudget budget(s.db);
    const QString value = readValue(s, section, item);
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

namespace {

QString& holderSet() {
    static QString holder;
    return holder;
}

std::function<QDateTime()>& reservationClock() {
    static std::function<QDateTime()> clock;
    return clock;
}

QDateTime reservationNow() {
    const auto& clock = reservationClock();
    return (clock ? clock() : QDateTime::currentDateTimeUtc()).toUTC();
}

// Whether the reservation of section was taken longer ago than the limit.
// A missing or unreadable time, or one ahead of this clock, is not.
bool reservationExpired(Store& s, const QString& section, const QDateTime& now) {
    const QDateTime taken =
        QDateTime::fromString(readValue(s, section, kReservationTimeItem), Qt::ISODate);
    if (!taken.isValid())
        return false;
    double hours = text::val(readValue(s, kReservationLimitSection, kReservationLimitItem));
    if (!(hours > 0))
        hours = kDefaultReservationLimitHours;
    return static_cast<double>(taken.secsTo(now)) > hours * 3600;
}

// Runs one statement with its texts bound in order; the rows it changed.
qint64 run(jet::Database& db, const QString& sql, const QStringList& values) {
    jet::Statement statement = db.prepare(sql);
    for (int i = 0; i < values.size(); ++i)
        statement.bind(i + 1, values[i]);
    statement.step();
    return statement.changes();
}

const QString kDeleteTimesOfHolder = QStringLiteral(
    "DELETE FROM Ini WHERE Item = ? AND Section IN (SELECT Section FROM Ini WHERE Item = ? AND "
    "Valeur = ?)");
const QString kDeleteReservationsOfHolder =
    QStringLiteral("DELETE FROM Ini WHERE Item = ? AND Valeur = ?");
const QString kLoneTimes = QStringLiteral(
    "FROM Ini WHERE Item = ? AND Section NOT IN (SELECT Section FROM Ini WHERE Item = ?)");

qint64 releaseInside(Store& s, const QString& holder) {
    run(s.db, kDeleteTimesOfHolder, {kReservationTimeItem, kReservationItem, holder});
    return run(s.db, kDeleteReservationsOfHolder, {kReservationItem, holder});
}

} // namespace

QString ReservationHolder() {
    if (!holderSet().isEmpty())
        return holderSet();
    return GetComputerNameText() + QStringLiteral(" - ") + GetWindowsUserName();
}

void SetReservationHolder(const QString& holder) {
    holderSet() = holder;
}

void SetReservationClock(std::function<QDateTime()> now) {
    reservationClock() = std::move(now);
}

SlotReservation TryReserveSlot(const QString& section, const QString& holder) {
    Store& s = openStore();
    const QDateTime now = reservationNow();
    const QString nowText = now.toString(Qt::ISODate);
    return inWriteTransaction(s.db, [&] {
        SlotReservation result;
        try {
            s.insert.bind(1, section);
            s.insert.bind(2, kReservationItem);
            s.insert.bind(3, holder);
            s.insert.step();
            s.insert.reset();
            upsert(s, section, kReservationTimeItem, nowText);
            result.reserved = true;
            return result;
        } catch (const jet::JetError& e) {
            s.insert.reset();
            if (e.kind() != jet::ErrorKind::DuplicateKey)
                throw;
        }
        // The slot has a reservation row: free when it is ours, names no
        // one, or was left longer ago than any dialog stays open.
        const QString current = readValue(s, section, kReservationItem);
        if (current == holder || current.isEmpty() || reservationExpired(s, section, now)) {
            if (current != holder)
                upsert(s, section, kReservationItem, holder);
            upsert(s, section, kReservationTimeItem, nowText);
            result.reserved = true;
        } else {
            result.heldBy = current;
        }
        return result;
    });
}

qint64 ReleaseSlotReservations(const QString& holder) {
    Store& s = openStore();
    return inWriteTransaction(s.db, [&] { return releaseInside(s, holder); });
}

qint64 ClearLeftReservations(const QString& holder) {
    Store& s = openStore();
    // Read first: a start-up with nothing left writes nothing (and never
    // waits for another workstation's write).
    {
        jet::BusyBudget budget(s.db);
        jet::Statement left = s.db.prepare(
            QStringLiteral("SELECT (SELECT count(*) FROM Ini WHERE Item = ? AND Valeur = ?) + "
                           "(SELECT count(*) ") +
            kLoneTimes + QStringLiteral(")"));
        left.bind(1, kReservationItem);
        left.bind(2, holder);
        left.bind(3, kReservationTimeItem);
        left.bind(4, kReservationItem);
        if (!left.step() || left.integer(0) == 0)
            return 0;
    }
    return inWriteTransaction(s.db, [&] {
        const qint64 released = releaseInside(s, holder);
        run(s.db, QStringLiteral("DELETE ") + kLoneTimes, {kReservationTimeItem, kReservationItem});
        return released;
    });
}

} // namespace cadrelle::foundation
