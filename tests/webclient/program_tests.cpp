// The cadrelle-client program run as a process: its folder is the user's
// data folder when CADRELLE_HOME is not set (never the executable's), and a
// missing shared key ends the start with the message that says where the
// key belongs, titled "Cadrelle Client".
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

TEST(ClientProgramRun, WithoutAKeyTheStartEndsAndSaysWhere) {
    cadrelle::testing::TempFolder tmp;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("CADRELLE_HOME"));
    env.insert(QStringLiteral("HOME"), tmp.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), tmp.file(QStringLiteral("data")));
    env.insert(QStringLiteral("CADRELLE_BOX_LOG"), tmp.file(QStringLiteral("boxes.log")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(cadrelle::testing::binFolder() + QStringLiteral("/cadrelle-client"), {});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1);

    const QString folder = tmp.file(QStringLiteral("data/CadrelleClient"));
    EXPECT_TRUE(QDir(folder).exists());
    const QList<QByteArray> lines =
        cadrelle::testing::readBytes(tmp.file(QStringLiteral("boxes.log"))).split('\n');
    ASSERT_GE(lines.size(), 1);
    const QJsonObject box = QJsonDocument::fromJson(lines[0]).object();
    EXPECT_EQ(box.value(QStringLiteral("title")).toString(), QStringLiteral("Cadrelle Client"));
    EXPECT_TRUE(box.value(QStringLiteral("text"))
                    .toString()
                    .contains(folder + QStringLiteral("/Config.ini")))
        << box.value(QStringLiteral("text")).toString().toStdString();
    // Nothing beside the executable.
    EXPECT_FALSE(QFile::exists(cadrelle::testing::binFolder() + QStringLiteral("/Config.ini")));
}
