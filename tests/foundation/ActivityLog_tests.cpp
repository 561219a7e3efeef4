// The activity log on a real folder: layout of a line, file numbering, a
// file locked by another process, and links and FIFOs planted in the shared
// folder by another account.
#include "foundation/ActivityLog.h"
#include "foundation/modCadrelle.h"

#include "TestSupport.h"
#include "platform/text/Cp1252.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

using namespace cadrelle::foundation;
using cadrelle::testing::TempFolder;

namespace {

ActivityEntry sampleEntry() {
    ActivityEntry e;
    e.StartDateTime = QDateTime(QDate(2024, 3, 15), QTime(8, 30, 0));
    e.Subject = QStringLiteral("DUPONT Jean (42)");
    e.Location = QStringLiteral("Vaccin");
    return e;
}

QString todayFile(const QString& root, int n) {
    const QDate d = QDate::currentDate();
    return QStringLiteral("%1/%2/%3_%4.txt")
        .arg(root)
        .arg(d.year())
        .arg(d.toString(QStringLiteral("yyyyMMdd")))
        .arg(n);
}

} // namespace

TEST(ActivityLogLine, Layout) {
    const QString sep = " | ";
    ActivityEntry e = sampleEntry();
    EXPECT_EQ(activityLogLine("Cabinet", e, ActionNew),
              "Cabinet" + QString(23, ' ') + sep + "15/03/2024 08:30:00" + sep + "Nouveau     " +
                  sep + QString(9, ' ') + sep + QString(5, ' ') + sep + "DUPONT Jean (42)" + sep +
                  "Vaccin" + sep);
    EXPECT_TRUE(
        activityLogLine("ABCDE", e, ActionNew).startsWith("ABCDE" + QString(25, ' ') + sep));
    e.IsMeeting = true;
    e.IsPrivate = true;
    const QString longName = QString(35, 'x');
    EXPECT_EQ(activityLogLine(longName, e, ActionDeleted),
              QString(30, 'x') + sep + "15/03/2024 08:30:00" + sep + "Effacement  " + sep +
                  QStringLiteral("Déjà venu") + sep + QStringLiteral("Privé") + sep +
                  "DUPONT Jean (42)" + sep + "Vaccin" + sep);
}

TEST(ActivityLogLine, ActionTexts) {
    EXPECT_EQ(activityActionText(0), "Nouveau     ");
    EXPECT_EQ(activityActionText(1), "Modification");
    EXPECT_EQ(activityActionText(2), "Effacement  ");
    EXPECT_EQ(activityActionText(3), "");
    EXPECT_EQ(activityActionText(-1), "");
    // Code 3: nothing between the two separators of the action field.
    EXPECT_TRUE(activityLogLine("A", sampleEntry(), 3).contains("08:30:00 |  | "));
    for (int action : {0, 1, 2})
        EXPECT_EQ(activityActionText(action).size(), 12);
}

TEST(WriteActivityLog, EmptyLogFolderCreatesNothing) {
    TempFolder dir;
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.path()); // a relative write would land here
    program().LogFolder.clear();
    program().AgendaName = "Cabinet";
    WriteActivityLog(sampleEntry(), ActionNew);
    EXPECT_EQ(appendActivityLog("", "Cabinet", sampleEntry(), ActionNew), -1);
    QDir::setCurrent(before);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    EXPECT_FALSE(QFile::exists(QStringLiteral("/%1").arg(QDate::currentDate().year())));
}

TEST(WriteActivityLog, CreatesYearFolderAndAppendsCp1252Lines) {
    TempFolder dir;
    const QString root = dir.file("logs/sub"); // missing levels are created
    program().LogFolder = root;                // no final separator
    program().AgendaName = QStringLiteral("Cabinet Médical");
    ActivityEntry e = sampleEntry();
    e.IsMeeting = true;
    WriteActivityLog(e, ActionNew);
    WriteActivityLog(e, ActionChanged);

    const QByteArray bytes = cadrelle::testing::readBytes(todayFile(root, 0));
    const QString expected =
        activityLogLine(QStringLiteral("Cabinet Médical"), e, ActionNew) + "\r\n" +
        activityLogLine(QStringLiteral("Cabinet Médical"), e, ActionChanged) + "\r\n";
    EXPECT_EQ(bytes, cadrelle::text::toCp1252(expected));
    EXPECT_TRUE(bytes.contains("D\xe9j\xe0 venu")); // Windows-1252, not UTF-8
    EXPECT_FALSE(QFile::exists(todayFile(root, 1)));
}

TEST(WriteActivityLog, UnwritableFileZeroGoesToFileOne) {
    TempFolder dir;
    // A folder standing where file 0 would be: it cannot be opened as a file.
    QDir().mkpath(todayFile(dir.path(), 0));
    EXPECT_EQ(appendActivityLog(dir.path(), "A", sampleEntry(), ActionNew), 1);
    EXPECT_TRUE(QFile::exists(todayFile(dir.path(), 1)));
}

TEST(WriteActivityLog, UnwritableYearFolderLosesTheLineAndSaysWhy) {
    TempFolder dir;
    const QDate d = QDate::currentDate();
    cadrelle::testing::writeBytes(dir.file(QString::number(d.year())), "not a folder");
    QString problem;
    EXPECT_EQ(appendActivityLog(dir.path(), "A", sampleEntry(), ActionNew, &problem), -1);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 1);
    EXPECT_EQ(problem, QString::fromUtf8("La ligne du journal d'activité n'est pas écrite : le "
                                         "dossier ") +
                           dir.path() + "/" + QString::number(d.year()) +
                           QString::fromUtf8(" ne peut pas être ouvert."));
}

// Run only as the child of the test below: holds the lock of the file named
// by CADRELLE_LOCK_FILE the way a writing workstation does, says "locked" and
// waits until its standard input closes.
TEST(ActivityLogHelper, DISABLED_HoldLock) {
    const QByteArray path = qgetenv("CADRELLE_LOCK_FILE");
    ASSERT_FALSE(path.isEmpty());
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT, 0666);
    ASSERT_GE(fd, 0);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), 0);
    std::cout << "locked" << std::endl;
    std::string line;
    std::getline(std::cin, line);
    ::close(fd);
}

TEST(WriteActivityLog, FileLockedByAnotherProcessGoesToFileOne) {
    TempFolder dir;
    QDir().mkpath(QFileInfo(todayFile(dir.path(), 0)).path());
    cadrelle::testing::writeBytes(todayFile(dir.path(), 0), "");

    QProcess holder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("CADRELLE_LOCK_FILE", todayFile(dir.path(), 0));
    holder.setProcessEnvironment(env);
    holder.start(QCoreApplication::applicationFilePath(),
                 {"--gtest_also_run_disabled_tests", "--gtest_filter=ActivityLogHelper.*"});
    ASSERT_TRUE(holder.waitForStarted(10000));
    QByteArray out;
    while (!out.contains("locked") && holder.waitForReadyRead(10000))
        out += holder.readAllStandardOutput();
    ASSERT_TRUE(out.contains("locked")) << out.toStdString();

    EXPECT_EQ(appendActivityLog(dir.path(), "A", sampleEntry(), ActionNew), 1);
    EXPECT_EQ(appendActivityLog(dir.path(), "A", sampleEntry(), ActionChanged), 1);
    EXPECT_TRUE(cadrelle::testing::readBytes(todayFile(dir.path(), 0)).isEmpty());

    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(10000));
    EXPECT_EQ(holder.exitCode(), 0);
    // Lock released: the next line goes back to file 0.
    EXPECT_EQ(appendActivityLog(dir.path(), "A", sampleEntry(), ActionDeleted), 0);
    EXPECT_EQ(cadrelle::testing::readBytes(todayFile(dir.path(), 1)).count("\r\n"), 2);
}

TEST(WriteActivityLog, NothingIsWrittenThroughALinkPlantedInTheFolder) {
    TempFolder dir, elsewhere;
    const QString victim = elsewhere.file(".bashrc");
    cadrelle::testing::writeBytes(victim, "alias ls='ls --color'\n");
    QDir().mkpath(QFileInfo(todayFile(dir.path(), 0)).path());
    // File 0 of the day links to the victim; file 1 is a dangling link
    // (an open that creates would make the file it names).
    ASSERT_TRUE(QFile::link(victim, todayFile(dir.path(), 0)));
    ASSERT_TRUE(QFile::link(elsewhere.file("created"), todayFile(dir.path(), 1)));
    EXPECT_EQ(appendActivityLog(dir.path(), "A", sampleEntry(), ActionNew), 2);
    EXPECT_EQ(cadrelle::testing::readBytes(victim), "alias ls='ls --color'\n");
    EXPECT_FALSE(QFile::exists(elsewhere.file("created")));
    EXPECT_EQ(cadrelle::testing::readBytes(todayFile(dir.path(), 2)).count("\r\n"), 1);

    // The year folder itself a link to another folder: nothing goes there,
    // and the caller is told the line was not written, and why.
    TempFolder other;
    const QString year = other.file(QString::number(QDate::currentDate().year()));
    ASSERT_TRUE(QFile::link(elsewhere.path(), year));
    QString problem;
    EXPECT_EQ(appendActivityLog(other.path(), "A", sampleEntry(), ActionNew, &problem), -1);
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    EXPECT_EQ(problem, QString::fromUtf8("La ligne du journal d'activité n'est pas écrite : le "
                                         "dossier ") +
                           year + QString::fromUtf8(" ne peut pas être ouvert."));
    // A line that was written says nothing.
    EXPECT_EQ(appendActivityLog(dir.path(), "A", sampleEntry(), ActionNew, &problem), 2);
    EXPECT_TRUE(problem.isEmpty());
}

TEST(WriteActivityLog, AFifoPlantedInTheFolderDoesNotBlock) {
    TempFolder dir;
    QDir().mkpath(QFileInfo(todayFile(dir.path(), 0)).path());
    cadrelle::testing::PlantedFifo fifo(todayFile(dir.path(), 0));
    EXPECT_EQ(appendActivityLog(dir.path(), "A", sampleEntry(), ActionNew), 1);
    EXPECT_FALSE(fifo.released()) << "the log waited for a reader of the FIFO";
    EXPECT_EQ(cadrelle::testing::readBytes(todayFile(dir.path(), 1)).count("\r\n"), 1);
}
