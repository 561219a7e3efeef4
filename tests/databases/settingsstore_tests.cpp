// The settings store on a real Config.mdb: reads with defaults, writes,
// deletes by pattern, slot reservations, files that are no settings
// database, and two processes working on one data folder at once.
#include "foundation/ConfigStore.h"

#include "StorageFixture.h"
#include "TestSupport.h"
#include "databases/modCreerBaseConfig.h"
#include "databases/modCreerBasePatients.h"
#include "platform/ui/RecordingUi.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>

// Readable texts in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

using namespace cadrelle;
using namespace cadrelle::foundation;
using cadrelle::testing::LockHolder;
using cadrelle::testing::TempFolder;

namespace {

jet::ErrorKind failureOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const jet::JetError& e) {
        return e.kind();
    }
    return jet::ErrorKind::Other;
}

int iniRows(const QString& where = QString()) {
    jet::Recordset rs = ConfigDatabase().openRecordset(
        "SELECT * FROM Ini" + (where.isEmpty() ? QString() : " WHERE " + where),
        jet::RecordsetType::Snapshot);
    return rs.recordCount();
}

// A new Config.mdb in a temporary data folder, open as the settings store.
class SettingsStore : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(databases::CreateConfigDatabase(dir.path() + "/").createdNow());
        ASSERT_TRUE(OpenConfigDatabase(path()));
    }
    void TearDown() override { CloseConfigDatabase(); }
    QString path() const { return dir.file("Config.mdb"); }
    TempFolder dir;
};

} // namespace

TEST_F(SettingsStore, ReadGivesTheDefaultForMissingOrEmptyValues) {
    EXPECT_EQ(ReadConfigValue("RDV", "Duree", "0"), "0"); // empty table
    ConfigDatabase().execute("INSERT INTO Ini (Section, Item, Valeur) VALUES ('A', 'Null', Null)");
    ConfigDatabase().execute("INSERT INTO Ini (Section, Item, Valeur) VALUES ('A', 'Empty', '')");
    EXPECT_EQ(ReadConfigValue("A", "Null", "d1"), "d1");
    EXPECT_EQ(ReadConfigValue("A", "Empty", "d2"), "d2");
    EXPECT_EQ(ReadConfigValue("A", "Missing", "d3"), "d3");
    WriteConfigValue("RDV", "Duree", "");
    EXPECT_EQ(iniRows("Section = 'RDV'"), 1);             // "" is stored ...
    EXPECT_EQ(ReadConfigValue("RDV", "Duree", "0"), "0"); // ... and reads as missing
}

TEST_F(SettingsStore, WriteChangesTheSamePairWhateverItsCase) {
    WriteConfigValue("RDV", "Duree", "15");
    EXPECT_EQ(ReadConfigValue("RDV", "Duree", "0"), "15");
    WriteConfigValue("Rdv", "DUREE", "20");
    EXPECT_EQ(iniRows(), 1);
    EXPECT_EQ(ReadConfigValue("rdv", "duree", "0"), "20");
    // Accents count: another section.
    WriteConfigValue(QStringLiteral("Réservation"), "x", "1");
    WriteConfigValue("Reservation", "x", "2");
    EXPECT_EQ(ReadConfigValue(QStringLiteral("RÉSERVATION"), "X", ""), "1");
    EXPECT_EQ(iniRows(), 3);
    WriteConfigValue("RDVType1", "Couleur1", "&HFFFFFF");
    EXPECT_EQ(ReadConfigValue("RDVType1", "Couleur1", ""), "&HFFFFFF");
}

TEST_F(SettingsStore, TooLongValueReachesTheCallerAndChangesNothing) {
    WriteConfigValue("S", "K", "before");
    EXPECT_EQ(failureOf([] { WriteConfigValue("S", "K", QString(256, 'v')); }),
              jet::ErrorKind::TooLong);
    EXPECT_EQ(failureOf([] { WriteConfigValue("S", "New", QString(256, 'v')); }),
              jet::ErrorKind::TooLong);
    EXPECT_EQ(ReadConfigValue("S", "K", ""), "before");
    EXPECT_EQ(iniRows(), 1);
    WriteConfigValue("S", "K", QString(255, 'v'));
    EXPECT_EQ(ReadConfigValue("S", "K", ""), QString(255, 'v'));
}

TEST_F(SettingsStore, DeleteByPatternWithApostrophe) {
    WriteConfigValue("15/03/2024 08:30:00", QStringLiteral("Réservation"), "PC1 - d'Artagnan");
    WriteConfigValue("15/03/2024 09:00:00", QStringLiteral("Réservation"), "PC1 - d'Artagnan");
    WriteConfigValue("15/03/2024 09:30:00", QStringLiteral("Réservation"), "PC1 - dArtagnan");
    WriteConfigValue("15/03/2024 10:00:00", QStringLiteral("Réservation"), "PC2 - d'Artagnan");
    WriteConfigValue("Other", "Item", "PC1 - d%Artagnan");
    EXPECT_EQ(DeleteConfigValuesLike("PC1 - d'Artagnan"), 2);
    EXPECT_EQ(iniRows(), 3);
    EXPECT_EQ(DeleteConfigValuesLike("PC? - d*"), 3); // Jet wildcards
    EXPECT_EQ(iniRows(), 0);
}

TEST_F(SettingsStore, SlotReservationBetweenTwoHolders) {
    const QString slot = "15/03/2024 08:30:00";
    const SlotReservation first = TryReserveSlot(slot, "PC1 - jean");
    EXPECT_TRUE(first.reserved);
    const SlotReservation refused = TryReserveSlot(slot, "PC2 - marie");
    EXPECT_FALSE(refused.reserved);
    EXPECT_EQ(refused.heldBy, "PC1 - jean");
    // The dialog's own reservation counts as free for it.
    EXPECT_TRUE(TryReserveSlot(slot, "PC1 - jean").reserved);
    EXPECT_EQ(iniRows("Item = 'Réservation'"), 1);
    // A second slot of the same holder, then its release: exact text only.
    EXPECT_TRUE(TryReserveSlot("15/03/2024 09:00:00", "PC1 - jean").reserved);
    EXPECT_TRUE(TryReserveSlot("15/03/2024 09:30:00", "PC1 - *").reserved);
    WriteConfigValue("Other", "Item", "PC1 - jean"); // not a reservation
    EXPECT_EQ(ReleaseSlotReservations("PC1 - *"), 1);
    EXPECT_EQ(ReleaseSlotReservations("PC1 - jean"), 2);
    EXPECT_EQ(ReadConfigValue("Other", "Item", ""), "PC1 - jean");
    EXPECT_TRUE(TryReserveSlot(slot, "PC2 - marie").reserved);
    EXPECT_EQ(ReadConfigValue(slot, QStringLiteral("Réservation"), ""), "PC2 - marie");
    EXPECT_EQ(iniRows(), 4)
        << "marie's reservation, its time and process beside it, and the other row";
}

namespace {
// Whole seconds in UTC, as the time beside a reservation is written.
const QDateTime kNow(QDate(2026, 3, 17), QTime(9, 0), Qt::UTC);
QString utcText(const QDateTime& t) {
    return t.toUTC().toString(Qt::ISODate);
}
} // namespace

// The time a reservation was taken is written beside it, in UTC; a
// reservation older than the limit (Ini [RDV] "DureeMaxReservation",
// hours, 12 by default) is free for anyone; a row without a time (written
// by an older workstation) keeps its holder.
TEST_F(SettingsStore, AReservationOlderThanTheLimitIsFreeForAnyone) {
    SetReservationClock([] { return kNow; });
    const QString slot = "15/03/2024 08:30:00";
    ASSERT_TRUE(TryReserveSlot(slot, "PC1 - jean").reserved);
    EXPECT_EQ(ReadConfigValue(slot, kReservationTimeItem, ""), "2026-03-17T09:00:00Z");
    struct Case {
        const char* name;
        const char* limit; // null: no setting
        const char* taken; // null: no time beside the row
        bool free;
    };
    const Case cases[] = {
        {"no time beside it", nullptr, nullptr, false},
        {"11 h 59 under the default", nullptr, "2026-03-16T21:01:00Z", false},
        {"12 h 01 under the default", nullptr, "2026-03-16T20:59:00Z", true},
        {"90 minutes under a limit of one hour", "1", "2026-03-17T07:30:00Z", true},
        {"30 minutes under a limit of one hour", "1", "2026-03-17T08:30:00Z", false},
        {"half an hour is no whole number of hours", "0.5", "2026-03-17T08:20:00Z", false},
        {"a limit of 0 is the default", "0", "2026-03-17T07:00:00Z", false},
        {"an unreadable limit is the default", "jamais", "2026-03-16T20:00:00Z", true},
        {"an unreadable time", nullptr, "hier", true},
        {"a day ahead of this clock", nullptr, "2026-03-18T09:00:00Z", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteConfigValuesLike("*"); // every row
        WriteConfigValue(slot, kReservationItem, "PC1 - jean");
        if (c.taken)
            WriteConfigValue(slot, kReservationTimeItem, c.taken);
        if (c.limit)
            WriteConfigValue("RDV", "DureeMaxReservation", c.limit);
        const SlotReservation r = TryReserveSlot(slot, "PC2 - marie");
        EXPECT_EQ(r.reserved, c.free);
        EXPECT_EQ(ReadConfigValue(slot, kReservationItem, ""),
                  c.free ? "PC2 - marie" : "PC1 - jean");
        if (c.free)
            EXPECT_EQ(ReadConfigValue(slot, kReservationTimeItem, ""), utcText(kNow));
        else
            EXPECT_EQ(r.heldBy, "PC1 - jean");
    }
    SetReservationClock({});
}

// A row whose time cannot be read (damaged), or is ahead of this clock by
// more than the limit (a workstation whose clock runs days fast), or that
// has its run beside it but no time, would hold its slot against everyone
// for ever: it counts as expired, taken by anyone and freed at any
// workstation's start. A time ahead within the limit, and a live run's
// row, stay as they are.
TEST_F(SettingsStore, ARowWithoutAReadableOrLikelyTimeBlocksNoSlotForGood) {
    SetReservationClock([] { return kNow; });
    struct Case {
        const char* name;
        const char* limit; // null: no setting (12 hours)
        QString taken;     // "": no time beside the row
        bool record;       // a run recorded beside it (another computer's)
        bool expired;
    };
    const Case cases[] = {
        {"an unreadable time", nullptr, "hier", true, true},
        {"an unreadable time, older build", nullptr, "31/02/2026 25:00", false, true},
        {"three days ahead", nullptr, utcText(kNow.addDays(3)), true, true},
        {"a minute past the limit ahead", nullptr, utcText(kNow.addSecs(12 * 3600 + 60)), true,
         true},
        {"two hours ahead, limit one hour", "1", utcText(kNow.addSecs(2 * 3600)), true, true},
        {"a run but no time", nullptr, QString(), true, true},
        {"a minute within the limit ahead", nullptr, utcText(kNow.addSecs(12 * 3600 - 60)), true,
         false},
        {"taken now", nullptr, utcText(kNow), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool atStart : {false, true}) {
            DeleteConfigValuesLike("*"); // every row
            const QString slot = "15/03/2024 08:30:00";
            WriteConfigValue(slot, kReservationItem, "PC1 - jean");
            if (!c.taken.isEmpty())
                WriteConfigValue(slot, kReservationTimeItem, c.taken);
            if (c.record)
                WriteConfigValue(slot, kReservationProcessItem,
                                 "pid=4242;start=17;boot=b;host=AUTRE-POSTE");
            if (c.limit)
                WriteConfigValue("RDV", "DureeMaxReservation", c.limit);
            if (atStart) {
                // Another workstation starts.
                EXPECT_EQ(ClearLeftReservations("PC3 - paul"), c.expired ? 1 : 0);
                EXPECT_EQ(iniRows(QStringLiteral("Section = '%1'").arg(slot)),
                          c.expired ? 0 : 1 + int(!c.taken.isEmpty()) + int(c.record));
            } else {
                EXPECT_EQ(SlotHeldAgainst(slot, "PC2 - marie"), c.expired ? "" : "PC1 - jean");
                EXPECT_EQ(TryReserveSlot(slot, "PC2 - marie").reserved, c.expired);
            }
        }
    }

    // A live run of this computer keeps its row at every start, its time
    // being within the limit.
    DeleteConfigValuesLike("*");
    ASSERT_TRUE(TryReserveSlot("live", "PC1 - jean").reserved);
    EXPECT_EQ(ClearLeftReservations("PC3 - paul"), 0);
    EXPECT_EQ(ClearLeftReservations("PC1 - jean"), 0);
    EXPECT_EQ(SlotHeldAgainst("live", "PC2 - marie"), "PC1 - jean");
    EXPECT_FALSE(TryReserveSlot("live", "PC2 - marie").reserved);
    SetReservationClock({});
}

// Ini [RDV] "DureeMaxReservation" is a whole number of hours from 1 to
// 168, blanks around it allowed; anything else is the default, 12 hours.
// Each setting: a row taken a minute short of its limit stays, a minute past
// it is free.
TEST_F(SettingsStore, TheLimitIsAWholeNumberOfHoursFrom1To168ElseTwelve) {
    SetReservationClock([] { return kNow; });
    const QString slot = "15/03/2024 08:30:00";
    const std::pair<const char*, int> cases[] = {
        {"12", 12},  {"1", 1},     {"168", 168}, {"0", 12}, {"169", 12}, {"0.0001", 12},
        {"1,5", 12}, {"&H10", 12}, {"-3", 12},   {"", 12},  {"abc", 12}, {" 24 ", 24},
    };
    for (const auto& [setting, hours] : cases) {
        SCOPED_TRACE(std::string("\"") + setting + "\"");
        WriteConfigValue("RDV", "DureeMaxReservation", setting);
        for (const int past : {-60, 60}) {
            WriteConfigValue(slot, kReservationItem, "PC1 - jean");
            WriteConfigValue(slot, kReservationTimeItem,
                             utcText(kNow.addSecs(-(qint64(hours) * 3600 + past))));
            const SlotReservation r = TryReserveSlot(slot, "PC2 - marie");
            EXPECT_EQ(r.reserved, past > 0) << past << " s past the limit";
        }
    }
    SetReservationClock({});
}

// Releasing takes the times and process records along; a workstation's
// start-up clears what its holder left and the times and records that lost
// their reservation, nothing else.
TEST_F(SettingsStore, ReleaseAndStartUpLeaveNoReservationOfTheHolderAndNoLoneTime) {
    for (const char* slot : {"15/03/2024 08:30:00", "15/03/2024 09:00:00"})
        ASSERT_TRUE(TryReserveSlot(slot, "PC1 - jean").reserved);
    ASSERT_TRUE(TryReserveSlot("15/03/2024 09:30:00", "PC2 - marie").reserved);
    WriteConfigValue("15/03/2024 10:00:00", kReservationTimeItem, utcText(kNow)); // alone
    WriteConfigValue("15/03/2024 10:30:00", kReservationProcessItem, "pid=1;start=1;boot=;host=h");
    EXPECT_EQ(ReleaseSlotReservations("PC1 - jean"), 2);
    EXPECT_EQ(iniRows("Section IN ('15/03/2024 08:30:00', '15/03/2024 09:00:00')"), 0);

    // Left by a run that ended (rows of an older build, which records no
    // process beside them).
    for (const char* slot : {"15/03/2024 08:30:00", "15/03/2024 09:00:00"})
        WriteConfigValue(slot, kReservationItem, "PC1 - jean");
    EXPECT_EQ(ClearLeftReservations("PC1 - jean"), 2);
    EXPECT_EQ(iniRows(), 3) << "marie's reservation, its time and its process";
    EXPECT_EQ(ReadConfigValue("15/03/2024 09:30:00", kReservationItem, ""), "PC2 - marie");
    EXPECT_NE(ReadConfigValue("15/03/2024 09:30:00", kReservationTimeItem, ""), "");
    EXPECT_NE(ReadConfigValue("15/03/2024 09:30:00", kReservationProcessItem, ""), "");
    EXPECT_EQ(ClearLeftReservations("PC1 - jean"), 0);
}

namespace {

const QString kProcessItem = QStringLiteral("Réservation prise par");

QByteArray procText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
}

// The start of process pid in clock ticks since boot (field 22 of its
// stat line, counted after the command name's closing parenthesis); ""
// when it does not run.
QString startTicks(qint64 pid) {
    const QByteArray stat = procText(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return {};
    return QString::fromLatin1(stat.mid(close + 2).split(' ').value(19));
}

QString bootId() {
    return QString::fromLatin1(procText("/proc/sys/kernel/random/boot_id"));
}

// The record written beside a reservation: which process of which computer
// took it.
QString processRecord(qint64 pid, const QString& start, const QString& boot = bootId(),
                      const QString& host = QSysInfo::machineHostName()) {
    return QStringLiteral("pid=%1;start=%2;boot=%3;host=%4").arg(pid).arg(start, boot, host);
}

} // namespace

// Beside each reservation, the process that took it. Start-up frees the
// holder's rows of processes gone from this computer (ended, their pid now
// another process's, or a boot ago) and the rows without that record (an
// older build's); a dialog's closing frees those and this process's own.
// Rows of another live process of this computer, and of another computer,
// stay and refuse the slot to this holder too; other holders' rows are
// never touched.
TEST_F(SettingsStore, TheHoldersRowsGoOnlyWithTheProcessThatTookThem) {
    QProcess live;
    live.start("sleep", {"60"});
    ASSERT_TRUE(live.waitForStarted());
    const qint64 pid = live.processId();
    const QString start = startTicks(pid);
    ASSERT_FALSE(start.isEmpty());
    const QString me = "PC1 - jean";
    const qint64 self = QCoreApplication::applicationPid();

    ASSERT_TRUE(TryReserveSlot("own", me).reserved);
    EXPECT_EQ(ReadConfigValue("own", kProcessItem, ""), processRecord(self, startTicks(self)));
    struct Row {
        const char* section;
        const char* holder;
        QString record; // "": none
        bool leftBehind;
    };
    const Row rows[] = {
        {"live", "PC1 - jean", processRecord(pid, start), false},
        {"other computer", "PC1 - jean", processRecord(pid, "1", "b", "AUTRE-POSTE"), false},
        {"pid reused", "PC1 - jean", processRecord(pid, QString::number(start.toLongLong() + 1)),
         true},
        {"a boot ago", "PC1 - jean", processRecord(pid, start, "0-0-0"), true},
        {"older build", "PC1 - jean", QString(), true},
        {"unreadable record", "PC1 - jean", "pid=;host", true},
        {"another holder", "PC2 - marie", processRecord(pid, "1", "0-0-0"), false},
    };
    for (const Row& r : rows) {
        WriteConfigValue(r.section, kReservationItem, r.holder);
        WriteConfigValue(r.section, kReservationTimeItem, utcText(QDateTime::currentDateTimeUtc()));
        if (!r.record.isEmpty())
            WriteConfigValue(r.section, kProcessItem, r.record);
    }

    EXPECT_EQ(ClearLeftReservations(me), 4);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.section);
        const int rowsBeside = r.record.isEmpty() ? 1 : 2;
        EXPECT_EQ(ReadConfigValue(r.section, kReservationItem, ""), r.leftBehind ? "" : r.holder);
        EXPECT_EQ(iniRows(QStringLiteral("Section = '%1'").arg(r.section)),
                  r.leftBehind ? 0 : 1 + rowsBeside)
            << "the time and the record go with the reservation";
    }
    EXPECT_EQ(ReadConfigValue("own", kReservationItem, ""), me) << "this process is alive";
    // Read without taking: what stands against this holder in this process.
    EXPECT_EQ(SlotHeldAgainst("own", me), "");
    EXPECT_EQ(SlotHeldAgainst("own", "PC2 - marie"), me);
    EXPECT_EQ(SlotHeldAgainst("live", me), me);
    EXPECT_EQ(SlotHeldAgainst("other computer", me), me);
    EXPECT_EQ(SlotHeldAgainst("another holder", me), "PC2 - marie");
    EXPECT_EQ(SlotHeldAgainst("pid reused", me), "") << "no row left";
    for (const char* section : {"live", "other computer"}) {
        SCOPED_TRACE(section);
        const SlotReservation r = TryReserveSlot(section, me);
        EXPECT_FALSE(r.reserved);
        EXPECT_EQ(r.heldBy, me);
    }
    EXPECT_TRUE(TryReserveSlot("own", me).reserved);
    EXPECT_TRUE(TryReserveSlot("pid reused", me).reserved);

    EXPECT_EQ(ReleaseSlotReservations(me), 2) << "this process's rows";
    EXPECT_EQ(ReadConfigValue("live", kReservationItem, ""), me);
    live.kill();
    ASSERT_TRUE(live.waitForFinished());
    EXPECT_TRUE(TryReserveSlot("live", me).reserved) << "its process has ended";
    EXPECT_EQ(ReadConfigValue("live", kProcessItem, ""), processRecord(self, startTicks(self)));
    EXPECT_EQ(ReleaseSlotReservations(me), 1);
    EXPECT_EQ(iniRows(), 6) << "the other computer's and the other holder's rows";
}

TEST_F(SettingsStore, ReservationRowWithoutHolderIsTakenOver) {
    WriteConfigValue("S", QStringLiteral("Réservation"), "");
    EXPECT_TRUE(TryReserveSlot("s", "PC1 - jean").reserved);
    EXPECT_EQ(ReadConfigValue("S", QStringLiteral("Réservation"), ""), "PC1 - jean");
    EXPECT_EQ(iniRows("Item = 'Réservation'"), 1);
}

TEST_F(SettingsStore, NothingRunsAfterClose) {
    CloseConfigDatabase();
    EXPECT_EQ(failureOf([] { ReadConfigValue("A", "B", ""); }), jet::ErrorKind::InvalidOperation);
    EXPECT_EQ(failureOf([] { WriteConfigValue("A", "B", "c"); }), jet::ErrorKind::InvalidOperation);
    EXPECT_EQ(failureOf([] { TryReserveSlot("A", "B"); }), jet::ErrorKind::InvalidOperation);
    CloseConfigDatabase(); // twice does nothing
    ASSERT_TRUE(OpenConfigDatabase(path()));
    EXPECT_EQ(ReadConfigValue("A", "B", "d"), "d");
}

TEST(OpenConfigDatabase, FilesThatAreNoSettingsDatabase) {
    TempFolder dir;
    // Not a database: refused, bytes unchanged.
    const QByteArray junk("\0\1\0\0Standard Jet DB\0not ours", 28);
    cadrelle::testing::writeBytes(dir.file("Config.mdb"), junk);
    EXPECT_FALSE(OpenConfigDatabase(dir.file("Config.mdb")));
    EXPECT_EQ(cadrelle::testing::readBytes(dir.file("Config.mdb")), junk);
    // Missing: refused, not created.
    EXPECT_FALSE(OpenConfigDatabase(dir.file("Absent.mdb")));
    EXPECT_FALSE(QFile::exists(dir.file("Absent.mdb")));
    // A folder where the file should be cannot be read.
    QDir().mkpath(dir.file("Folder.mdb"));
    EXPECT_FALSE(OpenConfigDatabase(dir.file("Folder.mdb")));
    // A database of the program without table Ini.
    QString folder = dir.path();
    ui::RecordingUi ui;
    ASSERT_TRUE(databases::CreatePatientsDatabase(folder).createdNow());
    const QByteArray before = cadrelle::testing::readBytes(dir.file("patients.mdb"));
    EXPECT_FALSE(OpenConfigDatabase(dir.file("patients.mdb")));
    EXPECT_EQ(cadrelle::testing::readBytes(dir.file("patients.mdb")), before);
    EXPECT_EQ(failureOf([] { ReadConfigValue("A", "B", ""); }), jet::ErrorKind::InvalidOperation);
}

// Run only as a child of the test below: 500 rounds of writes and reads on
// the Config.mdb named by CADRELLE_CONFIG_PATH, as workstation
// CADRELLE_WORKSTATION, with reservations of 100 slots that the other
// child wants too. Any error fails the child.
TEST(SettingsStoreHelper, DISABLED_Workstation) {
    const QString path = qEnvironmentVariable("CADRELLE_CONFIG_PATH");
    const QString me = qEnvironmentVariable("CADRELLE_WORKSTATION");
    ASSERT_TRUE(OpenConfigDatabase(path));
    try {
        for (int i = 0; i < 500; ++i) {
            const QString item = QString::number(i);
            WriteConfigValue("Poste " + me, item, me + "-" + item);
            ASSERT_EQ(ReadConfigValue("Poste " + me, item, ""), me + "-" + item);
            // Both workstations write the same new pairs too.
            WriteConfigValue("Commun", QString::number(i % 50), me + "-" + item);
            ASSERT_FALSE(ReadConfigValue("Commun", QString::number(i % 50), "").isEmpty());
            // Both want the same 100 slots, from opposite ends, so they meet
            // in the middle: each slot goes to one of them.
            const int n = me == "A" ? i / 5 : 99 - i / 5;
            if (i % 5 == 0 &&
                TryReserveSlot(QStringLiteral("slot %1").arg(n), "Poste " + me).reserved)
                std::cout << "reserved " << n << std::endl;
        }
    } catch (const jet::JetError& e) {
        FAIL() << e.what();
    }
    CloseConfigDatabase();
    std::cout << "done" << std::endl;
}

TEST(SettingsStoreProcesses, TwoWorkstationsOnOneDataFolder) {
    TempFolder dir;
    ASSERT_TRUE(databases::CreateConfigDatabase(dir.path() + "/").createdNow());
    std::vector<std::unique_ptr<QProcess>> children;
    for (const char* name : {"A", "B"}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("CADRELLE_CONFIG_PATH", dir.file("Config.mdb"));
        env.insert("CADRELLE_WORKSTATION", name);
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QCoreApplication::applicationFilePath(),
                 {"--gtest_also_run_disabled_tests", "--gtest_filter=SettingsStoreHelper.*"});
        children.push_back(std::move(p));
    }
    int reservedSlots = 0;
    for (auto& p : children) {
        ASSERT_TRUE(p->waitForFinished(180000));
        const QByteArray out = p->readAll();
        reservedSlots += out.count("reserved ");
        EXPECT_EQ(p->exitCode(), 0) << out.toStdString();
        EXPECT_TRUE(out.contains("done")) << out.toStdString();
        EXPECT_FALSE(out.contains("locked")) << out.toStdString();
    }
    ASSERT_TRUE(OpenConfigDatabase(dir.file("Config.mdb")));
    EXPECT_EQ(iniRows("Section = 'Poste A'"), 500);
    EXPECT_EQ(iniRows("Section = 'Poste B'"), 500);
    EXPECT_EQ(iniRows("Section = 'Commun'"), 50);
    EXPECT_EQ(ReadConfigValue("Poste A", "499", ""), "A-499");
    EXPECT_EQ(ReadConfigValue("Poste B", "0", ""), "B-0");
    // Every slot has exactly one holder, and only that one was told "reserved".
    EXPECT_EQ(reservedSlots, 100);
    EXPECT_EQ(iniRows(QStringLiteral("Item = 'Réservation'")), 100);
    CloseConfigDatabase();
}

// Another workstation holds Config.mdb (BEGIN EXCLUSIVE) past the busy
// time-out: each settings call gives up after that time-out once, with the
// reason, instead of seven times over.
TEST_F(SettingsStore, ALockedFileCostsOneBusyTimeOutPerCall) {
    WriteConfigValue("RDV", "Duree", "15");
    LockHolder holder(path(), LockHolder::Mode::Exclusive, 120);
    ASSERT_TRUE(holder.holding());
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"ReadConfigValue", [] { ReadConfigValue("RDV", "Duree", "0"); }},
        {"WriteConfigValue", [] { WriteConfigValue("RDV", "Duree", "30"); }},
        {"TryReserveSlot", [] { TryReserveSlot("15/03/2024 08:00:00", "PC - moi"); }},
    };
    for (const auto& [name, call] : calls) {
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(failureOf(call), jet::ErrorKind::Busy) << name;
        EXPECT_GE(clock.elapsed(), 4900) << name;
        EXPECT_LT(clock.elapsed(), 15000) << name;
    }
}

// A reader on another workstation keeps the commit from finishing: the
// write fails once, with the lock as its reason (not "rollback without a
// transaction"), and nothing of it stays.
TEST_F(SettingsStore, AFailedCommitIsReportedWithItsOwnReason) {
    {
        LockHolder reader(path(), LockHolder::Mode::Shared, 120);
        ASSERT_TRUE(reader.holding());
        for (const auto& call : std::initializer_list<std::function<void()>>{
                 [] { WriteConfigValue("RDV", "Duree", "30"); },
                 [] { TryReserveSlot("15/03/2024 08:00:00", "PC - moi"); }}) {
            QElapsedTimer clock;
            clock.start();
            try {
                call();
                ADD_FAILURE() << "a write went through a reader's lock";
            } catch (const jet::JetError& e) {
                EXPECT_EQ(e.kind(), jet::ErrorKind::Busy) << e.message().toStdString();
                EXPECT_TRUE(e.message().contains("in use by another workstation"))
                    << e.message().toStdString();
            }
            EXPECT_LT(clock.elapsed(), 15000);
        }
    }
    EXPECT_EQ(iniRows(), 0);
}

// Opening reads only: a workstation that starts while another is writing
// opens at once, and the file is not touched.
TEST_F(SettingsStore, OpeningWritesNothing) {
    CloseConfigDatabase();
    const QByteArray before = cadrelle::testing::readBytes(path());
    const QDateTime modified = QFileInfo(path()).lastModified();
    ASSERT_TRUE(OpenConfigDatabase(path()));
    CloseConfigDatabase();
    EXPECT_EQ(cadrelle::testing::readBytes(path()), before);
    EXPECT_EQ(QFileInfo(path()).lastModified(), modified);
    LockHolder writer(path(), LockHolder::Mode::Immediate, 120);
    ASSERT_TRUE(writer.holding());
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(OpenConfigDatabase(path()));
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_EQ(ReadConfigValue("A", "B", "d"), "d");
}
