// Several workstations on one shared folder, played by separate processes
// (jet_worker) on the same files.

#include "JetFixture.h"
#include "StorageFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSet>

#include <QThread>

#include <fcntl.h>
#include <memory>
#include <random>
#include <signal.h>
#include <unistd.h>

using namespace cadrelle::jet;
using namespace cadrelle::jet::testing;
using cadrelle::testing::LockHolder;
using cadrelle::testing::readBytes;
using cadrelle::testing::TempFolder;
using cadrelle::testing::writeBytes;

namespace {

QString worker() {
    return cadrelle::testing::binFolder() + "/jet_worker";
}

std::unique_ptr<QProcess> start(const QStringList& args,
                                const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::SeparateChannels);
    p->start(worker(), args);
    EXPECT_TRUE(p->waitForStarted(10000));
    return p;
}

QString finish(QProcess& p) {
    EXPECT_TRUE(p.waitForFinished(120000));
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QString finishCreation(QProcess& p) {
    const QStringList lines = finish(p).split('\n');
    return lines.isEmpty() ? QString() : lines.last().trimmed();
}

// Two workstations create at once, on a file system with every way of
// putting a file in place, without hard links (FAT, exFAT, many shares),
// and without hard links nor renameat2's RENAME_NOREPLACE.
TEST(Workstations, TwoCreatingAtOnceEndWithOneGoodFile) {
    const std::pair<const char*, QProcessEnvironment> systems[] = {
        {"links", QProcessEnvironment::systemEnvironment()},
        {"no links", cadrelle::testing::noHardLinksEnvironment()},
        {"no links, no noreplace", cadrelle::testing::noHardLinksEnvironment(true)},
    };
    for (const auto& [what, env] : systems) {
        TempFolder folder;
        const QString path = folder.file("Config.mdb");
        auto a = start({"create", path, "400"}, env);
        auto b = start({"create", path, "400"}, env);
        const QStringList results = QStringList{finishCreation(*a), finishCreation(*b)};
        EXPECT_EQ(results.count("created"), 1) << what << ": " << results.join(",").toStdString();
        EXPECT_EQ(results.count("exists"), 1) << what << ": " << results.join(",").toStdString();
        // One file, whole, made by the process that says so; no temporary left.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{"Config.mdb"})
            << what;
        Database db = Database::open(path);
        Recordset rs = db.openRecordset("SELECT Valeur FROM Ini WHERE Section = 'Origine'");
        ASSERT_EQ(rs.recordCount(), 1) << what;
        EXPECT_FALSE(rs.value(0).toString().isEmpty());
    }
}

// A creation killed while it builds leaves its temporary file and journal;
// the next creation in the folder removes them, never a running one's.
TEST(Workstations, AKilledCreationLeavesNoLitter) {
    TempFolder folder;
    const QString path = folder.file("Config.mdb");
    auto killed = start({"create", path, "60000"});
    ASSERT_TRUE(killed->waitForReadyRead(60000));
    EXPECT_EQ(QString::fromUtf8(killed->readLine()).trimmed(), "building");
    ::kill(pid_t(killed->processId()), SIGKILL);
    killed->waitForFinished(10000);
    auto running = start({"create", folder.file("Other.mdb"), "60000"});
    ASSERT_TRUE(running->waitForReadyRead(60000));
    const QStringList litter = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(litter.size(), 4) << litter.join(",").toStdString(); // two files, two journals
    QThread::msleep(1100); // litter younger than a second may be a creation starting
    EXPECT_TRUE(createDatabaseAtomically(path, {}, [](Database& db) { db.createTable(iniTable()); }));
    QStringList left = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
    left.removeAll("Config.mdb");
    EXPECT_EQ(left.size(), 2) << left.join(",").toStdString(); // the running creation's
    for (const QString& name : left)
        EXPECT_TRUE(name.startsWith(".Other.mdb.")) << name.toStdString();
    ::kill(pid_t(running->processId()), SIGKILL);
    running->waitForFinished(10000);
    QThread::msleep(1100);
    EXPECT_EQ(removeCreationLitter(folder.path()).size(), 2);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"Config.mdb"});
}

// Where the name is claimed before the file is moved onto it, a claim whose
// creator died is litter too; one whose creator lives is not.
TEST(Workstations, AClaimIsLitterOnlyOnceItsCreatorIsGone) {
    TempFolder folder;
    const QByteArray marker = "Cadrelle: database being created, do not open\n";
    writeBytes(folder.file("Dead.mdb"), marker);
    writeBytes(folder.file("Alive.mdb"), marker);
    writeBytes(folder.file("Notes.mdb"), "Cadrelle: a file of the user\n");
    const int fd = ::open(QFile::encodeName(folder.file("Alive.mdb")).constData(), O_RDWR);
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0x7FFFFF00;
    fl.l_len = 1;
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &fl), 0);
    QThread::msleep(1100);
    EXPECT_EQ(removeCreationLitter(folder.path()), QStringList{"Dead.mdb"});
    ::close(fd);
    EXPECT_EQ(removeCreationLitter(folder.path()), QStringList{"Alive.mdb"});
    EXPECT_EQ(readBytes(folder.file("Notes.mdb")), "Cadrelle: a file of the user\n");
}

TEST(Workstations, InterleavedWritersLoseNothing) {
    TempFolder folder;
    const QString path = folder.file("Config.mdb");
    {
        Database db = Database::create(path);
        db.createTable(iniTable());
    }
    auto a = start({"write", path, "500", "A"});
    auto b = start({"write", path, "500", "B"});
    // This process reads meanwhile, as a third workstation refreshing.
    for (int i = 0; i < 20; ++i)
        Database::open(path).openRecordset("SELECT * FROM Ini WHERE Section = 'A'").recordCount();
    EXPECT_EQ(finish(*a), "done");
    EXPECT_EQ(finish(*b), "done");
    EXPECT_EQ(a->exitCode(), 0);
    EXPECT_EQ(b->exitCode(), 0);
    Database db = Database::open(path);
    for (const char* tag : {"A", "B"}) {
        QSet<QString> items;
        Recordset rs =
            db.openRecordset(QStringLiteral("SELECT Item FROM Ini WHERE Section = '%1'").arg(tag));
        for (; !rs.eof(); rs.moveNext())
            items.insert(rs.value(0).toString());
        EXPECT_EQ(items.size(), 500) << tag;
    }
}

TEST(Workstations, AWriterKilledMidTransactionLeavesASoundFile) {
    TempFolder folder;
    const QString path = folder.file("Config.mdb");
    {
        Database db = Database::create(path);
        db.createTable(iniTable());
        db.execute("INSERT INTO Ini (Section, Item, Valeur) VALUES ('keep', '1', 'x')");
    }
    auto p = start({"hang", path});
    ASSERT_TRUE(p->waitForReadyRead(60000));
    EXPECT_EQ(QString::fromUtf8(p->readLine()).trimmed(), "ready");
    ::kill(pid_t(p->processId()), SIGKILL);
    p->waitForFinished(10000);
    Database db = Database::open(path);
    Statement check = db.prepare("PRAGMA integrity_check");
    ASSERT_TRUE(check.step());
    EXPECT_EQ(check.text(0), "ok");
    check.reset();
    Recordset rs = db.openRecordset("Ini");
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.value("Section").toString(), "keep");
}

TEST(Workstations, AFileHeldByAStuckWorkstationGivesAClearErrorAndStaysUnchanged) {
    TempFolder folder;
    const QString path = folder.file("Config.mdb");
    {
        Database db = Database::create(path);
        db.createTable(iniTable());
    }
    const QByteArray before = cadrelle::testing::readBytes(path);
    auto p = start({"lock", path});
    ASSERT_TRUE(p->waitForReadyRead(60000));
    EXPECT_EQ(QString::fromUtf8(p->readLine()).trimmed(), "ready");
    QElapsedTimer clock;
    clock.start();
    try {
        Database::open(path);
        ADD_FAILURE() << "a locked file was opened";
    } catch (const JetError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::Busy);
        EXPECT_TRUE(e.message().contains("Config.mdb")) << e.message().toStdString();
    }
    EXPECT_GE(clock.elapsed(), 4900); // the busy time-out, waited once
    EXPECT_LT(clock.elapsed(), 20000);
    EXPECT_EQ(cadrelle::testing::readBytes(path), before);
    ::kill(pid_t(p->processId()), SIGKILL);
    p->waitForFinished(10000);
}

// Another workstation holds the file (BEGIN EXCLUSIVE) longer than the busy
// time-out: each call gives up after that time-out once, not once per retry.
TEST(Workstations, OneCallWaitsAtMostTheBusyTimeOutInAll) {
    TempFolder folder;
    const QString path = folder.file("Config.mdb");
    Database db = Database::create(path);
    db.createTable(iniTable());
    db.execute("INSERT INTO Ini (Section, Item, Valeur) VALUES ('s', 'i', 'v')");
    Statement read = db.prepare("SELECT Valeur FROM Ini WHERE Section = ?");
    LockHolder holder(path, LockHolder::Mode::Exclusive, 60);
    ASSERT_TRUE(holder.holding());
    const std::function<void()> calls[] = {
        [&] { db.execute("UPDATE Ini SET Valeur = 'w'"); },
        [&] {
            read.bind(1, "s");
            read.step();
        },
        [&] {
            BusyBudget budget(db); // several calls, one time-out
            db.execute("INSERT INTO Ini (Section, Item, Valeur) VALUES ('t', 'i', 'v')");
        },
    };
    for (const auto& call : calls) {
        QElapsedTimer clock;
        clock.start();
        try {
            call();
            ADD_FAILURE() << "a locked file was read or written";
        } catch (const JetError& e) {
            EXPECT_EQ(e.kind(), ErrorKind::Busy) << e.message().toStdString();
        }
        read.reset();
        EXPECT_GE(clock.elapsed(), 4900);
        EXPECT_LT(clock.elapsed(), 15000); // once, not once per retry (35 s)
    }
    // Without waiting at all: refused at once.
    QElapsedTimer clock;
    clock.start();
    {
        BusyBudget never(db, BusyBudget::Wait::Never);
        read.bind(1, "s");
        EXPECT_THROW(read.step(), JetError);
        read.reset();
    }
    EXPECT_LT(clock.elapsed(), 2000);
}

// A reader on another workstation keeps a commit from finishing: the commit
// fails with its own reason, the transaction is undone once, and the
// caller's rollback after it is no second error.
TEST(Workstations, AFailedCommitKeepsItsOwnReason) {
    TempFolder folder;
    const QString path = folder.file("Config.mdb");
    Database db = Database::create(path);
    db.createTable(iniTable());
    LockHolder reader(path, LockHolder::Mode::Shared, 60);
    ASSERT_TRUE(reader.holding());
    QElapsedTimer clock;
    clock.start();
    db.beginTrans();
    db.execute("INSERT INTO Ini (Section, Item, Valeur) VALUES ('s', 'i', 'v')");
    try {
        db.commitTrans();
        ADD_FAILURE() << "the commit went through a reader's lock";
    } catch (const JetError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::Busy) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("in use by another workstation"))
            << e.message().toStdString();
        EXPECT_TRUE(e.french().contains(QString::fromUtf8("occupé par un autre poste")))
            << e.french().toStdString();
    }
    EXPECT_NO_THROW(db.rollback()); // already undone: nothing to do
    EXPECT_EQ(db.transactionDepth(), 0);
    EXPECT_LT(clock.elapsed(), 15000);
    EXPECT_THROW(db.rollback(), JetError); // a rollback of nothing is still a mistake
    EXPECT_EQ(db.openRecordset("Ini").recordCount(), 0);
}

} // namespace

// Saves over two files killed at random moments leave super-journals beside
// the main file; the next start, and the next save, remove those left over,
// and the two files still hold the same count of saves.
TEST(Workstations, KilledSavesOverTwoFilesLeaveNoSuperJournal) {
    TempFolder linkedFolder, agendaFolder;
    const QString linked = linkedFolder.file("patients.mdb");
    const QString agenda = agendaFolder.file("Patients.mdb");
    for (const QString& path : {linked, agenda}) {
        Database db = Database::create(path);
        db.createTable(iniTable());
        db.execute("INSERT INTO Ini (Section, Item, Valeur) VALUES ('Compteur', 'n', '0')");
    }
    auto superJournals = [&] {
        return QDir(linkedFolder.path()).entryList({"patients.mdb-mj*"}, QDir::Files);
    };
    auto counts = [&] {
        QStringList out;
        for (const QString& path : {linked, agenda})
            out << Database::open(path, OpenMode::ReadOnly)
                       .openRecordset("SELECT Valeur FROM Ini")
                       .value(0)
                       .toString();
        return out;
    };
    std::mt19937 random(20260601);
    auto killSaves = [&] {
        // Until one is left (when the kill falls while a save commits), a
        // bounded number of times.
        for (int kill = 0; kill < 60 && superJournals().isEmpty(); ++kill) {
            auto p = start({"linked-saves", linked, agenda});
            ASSERT_TRUE(p->waitForReadyRead(60000));
            QThread::usleep(random() % 40000);
            ::kill(pid_t(p->processId()), SIGKILL);
            p->waitForFinished(10000);
        }
        ASSERT_FALSE(superJournals().isEmpty()) << "no kill left a super-journal";
    };
    for (int round = 0; round < 3; ++round) {
        killSaves();
        // The next start: a workstation opens the base to write.
        auto opened = start({"open", linked});
        EXPECT_EQ(finish(*opened), "opened");
        EXPECT_EQ(superJournals(), QStringList{}) << round;
        const QStringList afterStart = counts();
        EXPECT_EQ(afterStart[0], afterStart[1]) << round;
    }
    // The next save, by a workstation that had the base open all along.
    Database db = Database::open(linked);
    db.attach("agenda", agenda);
    for (int round = 0; round < 3; ++round) {
        killSaves();
        db.beginTrans();
        EXPECT_EQ(superJournals(), QStringList{}) << round;
        db.execute("UPDATE Ini SET Valeur = Valeur + 1");
        db.execute("UPDATE [agenda].Ini SET Valeur = Valeur + 1");
        db.commitTrans();
        EXPECT_EQ(superJournals(), QStringList{}) << round;
        const QStringList afterSave = counts();
        EXPECT_EQ(afterSave[0], afterSave[1]) << round;
    }
}
