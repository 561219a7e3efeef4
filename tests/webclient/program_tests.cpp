// The cadrelle-client program run as a process: its folder is the user's
// data folder when CADRELLE_HOME is not set (never the executable's), and a
// missing shared key ends the start with the message that says where the
// key belongs, titled "Cadrelle Client".
#include "QtPrinters.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

// A copy of the client's program folder without one of the control
// libraries: the framed panel's and the push button's, which the client
// places on its forms, are said at start-up by name and the client stops
// cleanly; the progress bar's, which no form uses, is not missed (the start
// goes on to its next check, the missing key here).
TEST(ClientProgramRun, AControlLibraryMissingFromItsFolderIsSaidAtStartUp) {
    const struct {
        const char* missing;
        const char* progId;
        bool said;
    } cases[] = {{"libbevelon.so", "Bevelon.Frame3D", true},
                 {"libknobfest.so", "Knobfest.Knobwell", true},
                 {"libgaugery.so", "Gaugery.VistaProg", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missing);
        cadrelle::testing::TempFolder tmp;
        cadrelle::testing::TempFolder copy;
        const QString bin = cadrelle::testing::binFolder();
        for (const char* file :
             {"cadrelle-client", "libknobfest.so", "libbevelon.so", "libgaugery.so"})
            if (QString::fromLatin1(file) != QLatin1String(c.missing)) {
                ASSERT_TRUE(QFile::copy(bin + "/" + file, copy.file(file))) << file;
            }
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CADRELLE_HOME"), tmp.file(QStringLiteral("home")));
        env.insert(QStringLiteral("CADRELLE_BOX_LOG"), tmp.file(QStringLiteral("boxes.log")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.start(copy.file(QStringLiteral("cadrelle-client")), {});
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "no crash";
        EXPECT_EQ(process.exitCode(), 1);
        const QList<QByteArray> lines =
            cadrelle::testing::readBytes(tmp.file(QStringLiteral("boxes.log"))).split('\n');
        const QJsonObject box = QJsonDocument::fromJson(lines.value(0)).object();
        const QString text = box.value(QStringLiteral("text")).toString();
        EXPECT_EQ(box.value(QStringLiteral("title")).toString(), QStringLiteral("Cadrelle Client"));
        if (c.said) {
            EXPECT_EQ(text, QString::fromUtf8("La bibliothèque de contrôles ") + c.missing +
                                QString::fromUtf8(" (contrôle ") + c.progId +
                                QString::fromUtf8(") manque dans le dossier du programme ou ne "
                                                  "peut pas être chargée : ") +
                                QFileInfo(copy.path()).canonicalFilePath() +
                                QString::fromUtf8("\r\nLe programme va s'arrêter."));
        } else {
            EXPECT_FALSE(text.contains(c.missing)) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("Config.ini"))) << text.toStdString();
        }
    }
}
