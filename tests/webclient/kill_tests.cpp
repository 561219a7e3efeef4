// A web client killed at random points while it stores and unpacks
// archives that each bring the three databases: after its next start the
// folder holds one whole set (the old one or the new one, never a mix) and
// no temporary file. CADRELLE_KILLS sets the number of kills (20 by
// default; a longer run is the same test with a larger number).
#include "ClientFixture.h"

#include "platform/jet/Database.h"
#include "platform/ui/RecordingUi.h"
#include "webclient/ArchiveBody.h"
#include "webclient/ClientMain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <random>

using cadrelle::testing::AgendaServerStandIn;
using cadrelle::testing::ClientWorld;
using cadrelle::testing::readBytes;
using cadrelle::testing::writeBytes;
namespace jet = cadrelle::jet;
namespace ui = cadrelle::ui;
namespace webclient = cadrelle::webclient;

namespace {

const QStringList kDatabases = {QStringLiteral("Config.mdb"), QStringLiteral("Events.mdb"),
                                QStringLiteral("Patients.mdb")};

using Set = QList<QByteArray>;

Set setIn(const QString& folder) {
    Set set;
    for (const QString& name : kDatabases) {
        const QString path = folder + name;
        set.append(QFile::exists(path) ? readBytes(path) : QByteArray("(missing)"));
    }
    return set;
}

QByteArray archiveBody(const Set& set) {
    QList<QPair<QString, QByteArray>> files;
    for (int i = 0; i < kDatabases.size(); ++i)
        files.append({kDatabases[i], set[i]});
    return webclient::encodeArchiveBody(AgendaServerStandIn::zipContents(files));
}

std::unique_ptr<QProcess> startWorker(const QString& folder, const QStringList& bodies) {
    auto p = std::make_unique<QProcess>();
    p->setProcessChannelMode(QProcess::SeparateChannels);
    p->start(cadrelle::testing::binFolder() + QStringLiteral("/webclient_worker"),
             QStringList{folder} + bodies);
    EXPECT_TRUE(p->waitForStarted(10000));
    EXPECT_TRUE(p->waitForReadyRead(30000));
    EXPECT_EQ(p->readLine().trimmed(), "ready");
    return p;
}

void kill(QProcess& p) {
    ::kill(pid_t(p.processId()), SIGKILL);
    EXPECT_TRUE(p.waitForFinished(10000));
}

} // namespace

TEST(ClientFilesKilled, TheNextStartKeepsOneWholeSetAndNoTemporaryFile) {
    ClientWorld world;
    ui::RecordingUi recording;
    const QString folder = world.clientFolder();

    // Two sets of the three databases, told apart by their bytes.
    world.copyServerDataToClient();
    const Set a = setIn(folder);
    jet::Database::open(folder + "Config.mdb")
        .execute(QStringLiteral("DELETE FROM Regles WHERE Compteur = 1"));
    jet::Database::open(folder + "Events.mdb").execute(QStringLiteral("DELETE FROM Event"));
    jet::Database::open(folder + "Patients.mdb")
        .execute(
            QStringLiteral("INSERT INTO Signaletiques (Nom, Prenom, [Date de Naissance], Numero) "
                           "VALUES ('AUTRE', 'Anne', #1970/01/01#, 99)"));
    const Set b = setIn(folder);
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(a[i], b[i]) << kDatabases[i].toStdString();
    const QString bodyA = world.tempPath(QStringLiteral("a.body"));
    const QString bodyB = world.tempPath(QStringLiteral("b.body"));
    writeBytes(bodyA, archiveBody(a));
    writeBytes(bodyB, archiveBody(b));
    world.copyServerDataToClient(); // set a
    // What older builds and kills left, and a file of the user's.
    writeBytes(folder + "Config.zip.AbCdEf", "archive being written by an older build");
    writeBytes(folder + ".Events.mdb.QwErTy", "database being unpacked");
    writeBytes(folder + "Lisez-moi.txt", "à garder");

    // How long one answer takes, to spread the kills over it.
    qint64 perAnswerMs = 0;
    {
        auto worker = startWorker(folder, {bodyA, bodyB});
        QElapsedTimer clock;
        clock.start();
        int stored = 0;
        while (stored < 6 && worker->waitForReadyRead(30000))
            while (worker->canReadLine() && worker->readLine().size() > 0)
                ++stored;
        perAnswerMs = std::max<qint64>(1, clock.elapsed() / std::max(1, stored));
        kill(*worker);
        ASSERT_GE(stored, 6) << worker->readAllStandardError().toStdString();
    }

    const int kills = qEnvironmentVariableIsSet("CADRELLE_KILLS")
                          ? qEnvironmentVariableIntValue("CADRELLE_KILLS")
                          : 20;
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<qint64> delayUs(0, 3 * perAnswerMs * 1000);
    const QRegularExpression temporary(QStringLiteral("^\\.|\\.zip\\.[A-Za-z]{6}$"));
    int interrupted = 0; // kills that left a replacement to finish or undo
    for (int k = 0; k < kills; ++k) {
        SCOPED_TRACE("kill " + std::to_string(k));
        auto worker =
            startWorker(folder, k % 2 ? QStringList{bodyA, bodyB} : QStringList{bodyB, bodyA});
        QThread::usleep(static_cast<unsigned long>(delayUs(random)));
        kill(*worker);
        if (QFile::exists(folder + ".replace-set"))
            ++interrupted;

        // The next start.
        {
            webclient::ClientProgram program;
            ASSERT_TRUE(program.Main());
        }
        EXPECT_TRUE(recording.messages().empty());
        QStringList left;
        for (const QString& name : world.clientFiles())
            if (temporary.match(name).hasMatch())
                left << name;
        EXPECT_TRUE(left.isEmpty()) << left.join(QStringLiteral(", ")).toStdString();
        const Set now = setIn(folder);
        EXPECT_TRUE(now == a || now == b)
            << "Config " << (now[0] == a[0]) << (now[0] == b[0]) << ", Events " << (now[1] == a[1])
            << (now[1] == b[1]) << ", Patients " << (now[2] == a[2]) << (now[2] == b[2]);
        if (HasFailure())
            break;
    }
    EXPECT_EQ(readBytes(folder + "Lisez-moi.txt"), "à garder");
    std::printf("%d kills, %d in the middle of a replacement (one answer: %lld ms)\n", kills,
                interrupted, static_cast<long long>(perAnswerMs));
}
