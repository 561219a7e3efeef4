// Several workstations on one shared folder, played by separate processes
// (jet_worker) on the same files.

#include "JetFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSet>

#include <memory>
#include <signal.h>

using namespace cadrelle::jet;
using namespace cadrelle::jet::testing;
using cadrelle::testing::TempFolder;

namespace {

QString worker() {
    return cadrelle::testing::binFolder() + "/jet_worker";
}

std::unique_ptr<QProcess> start(const QStringList& args) {
    auto p = std::make_unique<QProcess>();
    p->setProcessChannelMode(QProcess::SeparateChannels);
    p->start(worker(), args);
    EXPECT_TRUE(p->waitForStarted(10000));
    return p;
}

QString finish(QProcess& p) {
    EXPECT_TRUE(p.waitForFinished(120000));
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

TEST(Workstations, TwoCreatingAtOnceEndWithOneGoodFile) {
    TempFolder folder;
    const QString path = folder.file("Config.mdb");
    auto a = start({"create", path, "400"});
    auto b = start({"create", path, "400"});
    const QStringList results = QStringList{finish(*a), finish(*b)};
    EXPECT_EQ(results.count("created"), 1) << results.join(",").toStdString();
    EXPECT_EQ(results.count("exists"), 1) << results.join(",").toStdString();
    // One file, whole, made by the process that says so; no temporary left.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Config.mdb"});
    Database db = Database::open(path);
    Recordset rs = db.openRecordset("SELECT Valeur FROM Ini WHERE Section = 'Origine'");
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_FALSE(rs.value(0).toString().isEmpty());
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

} // namespace
