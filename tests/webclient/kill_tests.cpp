// A web client killed at random points while it stores and unpacks
// archives, that each bring the three databases or (as the login's do) one:
// after its next start the folder holds one whole set (the old one or the
// new one, never a mix) and no temporary file. CADRELLE_KILLS sets the
// number of kills of each test (20 by default; a longer run is the same
// test with a larger number).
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

#include <algorithm>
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

// The answer body of an archive of the set's databases that only names.
QByteArray archiveBody(const Set& set, const QStringList& only = kDatabases) {
    QList<QPair<QString, QByteArray>> files;
    for (int i = 0; i < kDatabases.size(); ++i)
        if (only.contains(kDatabases[i]))
            files.append({kDatabases[i], set[i]});
    return webclient::encodeArchiveBody(AgendaServerStandIn::zipContents(files));
}

// What a worker stores: the archive's name, the database it must bring, the
// files holding the answer bodies.
struct Answers {
    QString archive;
    QString database;
    QStringList bodies;
};

std::unique_ptr<QProcess> startWorker(const QString& folder, const Answers& answers,
                                      bool reversed) {
    QStringList bodies = answers.bodies;
    if (reversed)
        std::reverse(bodies.begin(), bodies.end());
    auto p = std::make_unique<QProcess>();
    p->setProcessChannelMode(QProcess::SeparateChannels);
    p->start(cadrelle::testing::binFolder() + QStringLiteral("/webclient_worker"),
             QStringList{folder, answers.archive, answers.database} + bodies);
    EXPECT_TRUE(p->waitForStarted(10000));
    EXPECT_TRUE(p->waitForReadyRead(30000));
    EXPECT_EQ(p->readLine().trimmed(), "ready");
    return p;
}

void kill(QProcess& p) {
    ::kill(pid_t(p.processId()), SIGKILL);
    EXPECT_TRUE(p.waitForFinished(10000));
}

struct KillWorld {
    ClientWorld world;
    ui::RecordingUi recording;
    QString folder = world.clientFolder();
    Set a; // the set in place at the start
    Set b; // another set, each database told apart from a's by its bytes

    KillWorld() {
        world.copyServerDataToClient();
        a = setIn(folder);
        jet::Database::open(folder + "Config.mdb")
            .execute(QStringLiteral("DELETE FROM Regles WHERE Compteur = 1"));
        jet::Database::open(folder + "Events.mdb").execute(QStringLiteral("DELETE FROM Event"));
        jet::Database::open(folder + "Patients.mdb")
            .execute(QStringLiteral(
                "INSERT INTO Signaletiques (Nom, Prenom, [Date de Naissance], Numero) "
                "VALUES ('AUTRE', 'Anne', #1970/01/01#, 99)"));
        b = setIn(folder);
        world.copyServerDataToClient(); // set a
        // What older builds and kills left, and a file of the user's.
        writeBytes(folder + "Config.zip.AbCdEf", "archive being written by an older build");
        writeBytes(folder + ".Events.mdb.QwErTy", "database being unpacked");
        writeBytes(folder + "Lisez-moi.txt", "à garder");
    }

    QString body(const QString& name, const QByteArray& bytes) {
        const QString path = world.tempPath(name);
        writeBytes(path, bytes);
        return path;
    }

    // Kills a worker storing the answers at random points, each followed by
    // a start of the web client: the folder then holds one of the expected
    // sets and no temporary file.
    void killWhileStoring(const Answers& answers, const QList<Set>& expected) {
        for (int i = 0; i < 3; ++i)
            ASSERT_NE(a[i], b[i]) << kDatabases[i].toStdString();
        // How long one answer takes, to spread the kills over it.
        qint64 perAnswerMs = 0;
        {
            auto worker = startWorker(folder, answers, false);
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
            auto worker = startWorker(folder, answers, k % 2 == 0);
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
            EXPECT_TRUE(expected.contains(now))
                << "Config " << (now[0] == a[0]) << (now[0] == b[0]) << ", Events "
                << (now[1] == a[1]) << (now[1] == b[1]) << ", Patients " << (now[2] == a[2])
                << (now[2] == b[2]);
            if (::testing::Test::HasFailure())
                break;
        }
        EXPECT_EQ(readBytes(folder + "Lisez-moi.txt"), "à garder");
        std::printf("%d kills, %d in the middle of a replacement (one answer: %lld ms)\n", kills,
                    interrupted, static_cast<long long>(perAnswerMs));
    }
};

} // namespace

TEST(ClientFilesKilled, TheNextStartKeepsOneWholeSetAndNoTemporaryFile) {
    KillWorld w;
    const Answers answers{QStringLiteral("Config.zip"),
                          QStringLiteral("Config.mdb"),
                          {w.body("a.body", archiveBody(w.a)), w.body("b.body", archiveBody(w.b))}};
    w.killWhileStoring(answers, {w.a, w.b});
}

TEST(ClientFilesKilled, AnArchiveOfOneDatabaseReplacesItWholeOrNotAtAll) {
    KillWorld w;
    const QStringList events{QStringLiteral("Events.mdb")};
    const Answers answers{
        QStringLiteral("Events.zip"),
        QStringLiteral("Events.mdb"),
        {w.body("a.body", archiveBody(w.a, events)), w.body("b.body", archiveBody(w.b, events))}};
    // The other two databases stay as they are.
    w.killWhileStoring(answers, {w.a, Set{w.a[0], w.b[1], w.a[2]}});
}
