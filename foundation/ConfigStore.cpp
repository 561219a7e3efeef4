#include "foundation/ConfigStore.h"

#include "foundation/SlotRuleSnapshot.h"
#include "foundation/modAPI.h"
#include "foundation/modCadrelle.h"
#include "platform/text/Processes.h"

#include <QSysInfo>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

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

enum class Access { Read, Write };

// Runs f in one transaction of the settings database, rolled back when f
// throws; the whole waits at most one busy time-out for another
// workstation. In a read transaction, the rows f reads are one state of the
// file, as one workstation's write left them. (A commit that fails has
// undone the transaction itself: the rollback then does nothing and its
// reason stands.)
template <class F> auto inTransaction(jet::Database& db, Access access, F&& f) {
    jet::BusyBudget budget(db);
    if (access == Access::Write)
        db.beginTrans();
    else
        db.beginReadTrans();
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
    inTransaction(s.db, Access::Write, [&] {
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

// The limit of Ini [RDV] "DureeMaxReservation" in hours: digits only once
// the blanks around them are trimmed, from 1 to 168; else the default.
int reservationLimitHours(const QString& setting) {
    const QString digits = setting.trimmed();
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        }))
        return kDefaultReservationLimitHours;
    bool ok = false;
    const int hours = digits.toInt(&ok);
    return ok && hours >= 1 && hours <= kMaxReservationLimitHours ? hours
                                                                  : kDefaultReservationLimitHours;
}

// Whether a reservation taken at time (its text; "" when missing) with
// record beside it ("" when none) is expired: taken longer ago than the
// limit, or a time that tells nothing - unreadable, more than the limit
// ahead of this clock (a workstation whose clock runs days fast), or
// missing beside a run's record (this build writes both at once: the row
// is damaged). Such a row would hold its slot against everyone for ever.
// A row with neither (an older build's) is not taken by age.
bool expiredAt(const QString& time, const QString& record, int hours, const QDateTime& now) {
    if (time.isEmpty())
        return !record.isEmpty();
    const QDateTime taken = QDateTime::fromString(time, Qt::ISODate);
    if (!taken.isValid())
        return true;
    const qint64 age = taken.secsTo(now);
    const qint64 limit = qint64(hours) * 3600;
    return age > limit || -age > limit;
}

int reservationLimit(Store& s) {
    return reservationLimitHours(readValue(s, kReservationLimitSection, kReservationLimitItem));
}

// Whether the reservation of section is expired (see expiredAt).
bool reservationExpired(Store& s, const QString& section, const QDateTime& now) {
    return expiredAt(readValue(s, section, kReservationTimeItem),
                     readValue(s, section, kReservationProcessItem), reservationLimit(s), now);
}

// --- Which run of the program took a reservation ---

// A small file of /proc, whole ("" when it cannot be read).
QByteArray procFile(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    char buffer[4096];
    QByteArray content;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        content.append(buffer, n);
    }
    ::close(fd);
    return content.trimmed();
}

// The start of process pid of this computer (see processStartTicks); ""
// when no such process runs.
QString processStart(qint64 pid) {
    const quint64 ticks = text::processStartTicks(pid);
    return ticks ? QString::number(ticks) : QString();
}

struct ProcessRecord {
    qint64 pid = 0;
    QString start;
    QString boot;
    QString host;
};

QString recordText(const ProcessRecord& r) {
    return QStringLiteral("pid=%1;start=%2;boot=%3;host=%4")
        .arg(r.pid)
        .arg(r.start, r.boot, r.host);
}

// A record as written by recordText; empty when it cannot be read.
std::optional<ProcessRecord> parseRecord(const QString& text) {
    ProcessRecord r;
    bool hasPid = false, hasHost = false;
    for (const QString& part : text.split(QLatin1Char(';'))) {
        const qsizetype equals = part.indexOf(QLatin1Char('='));
        if (equals < 0)
            return std::nullopt;
        const QString key = part.left(equals), value = part.mid(equals + 1);
        if (key == QLatin1String("pid")) {
            r.pid = value.toLongLong(&hasPid);
        } else if (key == QLatin1String("start")) {
            r.start = value;
        } else if (key == QLatin1String("boot")) {
            r.boot = value;
        } else if (key == QLatin1String("host")) {
            r.host = value;
            hasHost = !value.isEmpty();
        }
    }
    if (!hasPid || r.pid <= 0 || r.start.isEmpty() || !hasHost)
        return std::nullopt;
    return r;
}

// This run of the program; its start is "" where /proc cannot tell it,
// and then no record is written (the rows read as an older build's).
const ProcessRecord& thisProcess() {
    static const ProcessRecord me = [] {
        ProcessRecord r;
        r.pid = ::getpid();
        r.start = processStart(r.pid);
        r.boot = QString::fromLatin1(procFile("/proc/sys/kernel/random/boot_id"));
        r.host = QSysInfo::machineHostName().left(128);
        return r;
    }();
    return me;
}

QString thisProcessRecord() {
    return thisProcess().start.isEmpty() ? QString() : recordText(thisProcess());
}

enum class Taker {
    ThisProcess,   // this run
    Unrecorded,    // no readable record: an older build's row
    GoneFromHere,  // a run of this computer that has ended
    LiveHere,      // another run of this computer, still running
    OtherComputer, // freed by age only
};

Taker takerOf(const QString& recordValue) {
    const std::optional<ProcessRecord> r = parseRecord(recordValue);
    if (!r)
        return Taker::Unrecorded;
    const ProcessRecord& me = thisProcess();
    if (r->host.compare(me.host, Qt::CaseInsensitive) != 0)
        return Taker::OtherComputer;
    if (r->boot != me.boot)
        return Taker::GoneFromHere; // the computer has started again since
    if (r->pid == me.pid && r->start == me.start)
        return Taker::ThisProcess;
    return processStart(r->pid) == r->start ? Taker::LiveHere : Taker::GoneFromHere;
}

// Whether a row of holder's own text, taken as record says, is free for
// holder in this run; with ownToo false, this run's rows are not (a
// start-up frees only what runs that ended left).
bool ownRowFree(const QString& recordValue, bool ownToo) {
    switch (takerOf(recordValue)) {
    case Taker::ThisProcess:
        return ownToo;
    case Taker::Unrecorded:
    case Taker::GoneFromHere:
        return true;
    case Taker::LiveHere:
    case Taker::OtherComputer:
        return false;
    }
    return false;
}

// The holder of section's reservation when it stands against holder
// asking from this run, else "" (see SlotHeldAgainst).
QString heldAgainst(Store& s, const QString& section, const QString& holder, const QDateTime& now) {
    const QString current = readValue(s, section, kReservationItem);
    if (current.isEmpty())
        return {};
    if (current == holder && ownRowFree(readValue(s, section, kReservationProcessItem), true))
        return {};
    return reservationExpired(s, section, now) ? QString() : current;
}

// Runs one statement with its texts bound in order; the rows it changed.
qint64 run(jet::Database& db, const QString& sql, const QStringList& values) {
    jet::Statement statement = db.prepare(sql);
    for (int i = 0; i < values.size(); ++i)
        statement.bind(i + 1, values[i]);
    statement.step();
    return statement.changes();
}

// The sections of holder's reservations that this run may free (ownToo:
// its own too).
QStringList sectionsToFree(Store& s, const QString& holder, bool ownToo) {
    QList<std::pair<QString, QString>> rows; // section, record
    {
        jet::Statement select = s.db.prepare(QStringLiteral(
            "SELECT r.Section, p.Valeur FROM Ini AS r LEFT JOIN Ini AS p ON p.Section = "
            "r.Section AND p.Item = ? WHERE r.Item = ? AND r.Valeur = ?"));
        select.bind(1, kReservationProcessItem);
        select.bind(2, kReservationItem);
        select.bind(3, holder);
        while (select.step())
            rows.append({select.text(0), select.text(1)});
    }
    QStringList sections;
    for (const auto& [section, record] : rows)
        if (ownRowFree(record, ownToo))
            sections.append(section);
    return sections;
}

// The sections of every holder's reservations that are expired.
QStringList expiredSections(Store& s, const QDateTime& now) {
    const int hours = reservationLimit(s);
    QStringList expired;
    jet::Statement select = s.db.prepare(QStringLiteral(
        "SELECT r.Section, (SELECT t.Valeur FROM Ini AS t WHERE t.Section = r.Section AND "
        "t.Item = ?), (SELECT p.Valeur FROM Ini AS p WHERE p.Section = r.Section AND p.Item "
        "= ?) FROM Ini AS r WHERE r.Item = ?"));
    select.bind(1, kReservationTimeItem);
    select.bind(2, kReservationProcessItem);
    select.bind(3, kReservationItem);
    while (select.step())
        if (expiredAt(select.text(1), select.text(2), hours, now))
            expired.append(select.text(0));
    return expired;
}

// What a start-up frees: holder's rows left by runs that ended, and every
// expired row.
QStringList leftAtStart(Store& s, const QString& holder, const QDateTime& now) {
    QStringList sections = sectionsToFree(s, holder, false);
    for (const QString& section : expiredSections(s, now))
        if (!sections.contains(section))
            sections.append(section);
    return sections;
}

// Deletes the reservations of sections, each with the time and record
// beside it; the number of reservations deleted.
qint64 freeSections(Store& s, const QStringList& sections) {
    jet::Statement reservation =
        s.db.prepare(QStringLiteral("DELETE FROM Ini WHERE Section = ? AND Item = ?"));
    jet::Statement beside =
        s.db.prepare(QStringLiteral("DELETE FROM Ini WHERE Section = ? AND Item IN (?, ?)"));
    qint64 freed = 0;
    for (const QString& section : sections) {
        reservation.bind(1, section);
        reservation.bind(2, kReservationItem);
        reservation.step();
        freed += reservation.changes();
        reservation.reset();
        beside.bind(1, section);
        beside.bind(2, kReservationTimeItem);
        beside.bind(3, kReservationProcessItem);
        beside.step();
        beside.reset();
    }
    return freed;
}

// Times and records whose reservation is gone.
const QString kLoneRows = QStringLiteral(
    "FROM Ini WHERE Item IN (?, ?) AND Section NOT IN (SELECT Section FROM Ini WHERE Item = ?)");
const QStringList kLoneRowsValues{kReservationTimeItem, kReservationProcessItem, kReservationItem};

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

QString SlotHeldAgainst(const QString& section, const QString& holder) {
    Store& s = openStore();
    return inTransaction(s.db, Access::Read,
                         [&] { return heldAgainst(s, section, holder, reservationNow()); });
}

SlotReservation TryReserveSlot(const QString& section, const QString& holder) {
    Store& s = openStore();
    const QDateTime now = reservationNow();
    const QString nowText = now.toString(Qt::ISODate);
    return inTransaction(s.db, Access::Write, [&] {
        SlotReservation result;
        try {
            s.insert.bind(1, section);
            s.insert.bind(2, kReservationItem);
            s.insert.bind(3, holder);
            s.insert.step();
            s.insert.reset();
        } catch (const jet::JetError& e) {
            s.insert.reset();
            if (e.kind() != jet::ErrorKind::DuplicateKey)
                throw;
            // The slot has a reservation row: taken over unless it stands
            // against this holder.
            result.heldBy = heldAgainst(s, section, holder, now);
            if (!result.heldBy.isEmpty())
                return result;
            if (readValue(s, section, kReservationItem) != holder)
                upsert(s, section, kReservationItem, holder);
        }
        upsert(s, section, kReservationTimeItem, nowText);
        upsert(s, section, kReservationProcessItem, thisProcessRecord());
        result.reserved = true;
        return result;
    });
}

qint64 ReleaseSlotReservations(const QString& holder) {
    Store& s = openStore();
    return inTransaction(s.db, Access::Write,
                         [&] { return freeSections(s, sectionsToFree(s, holder, true)); });
}

qint64 ClearLeftReservations(const QString& holder) {
    Store& s = openStore();
    const QDateTime now = reservationNow();
    // Read first: a start-up with nothing left writes nothing (and never
    // waits for another workstation's write).
    const bool nothingLeft = inTransaction(s.db, Access::Read, [&] {
        jet::Statement lone = s.db.prepare(QStringLiteral("SELECT count(*) ") + kLoneRows);
        for (int i = 0; i < kLoneRowsValues.size(); ++i)
            lone.bind(i + 1, kLoneRowsValues[i]);
        return lone.step() && lone.integer(0) == 0 && leftAtStart(s, holder, now).isEmpty();
    });
    if (nothingLeft)
        return 0;
    return inTransaction(s.db, Access::Write, [&] {
        const qint64 released = freeSections(s, leftAtStart(s, holder, now));
        run(s.db, QStringLiteral("DELETE ") + kLoneRows, kLoneRowsValues);
        return released;
    });
}

} // namespace cadrelle::foundation
