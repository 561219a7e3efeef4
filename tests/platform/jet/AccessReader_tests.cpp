// The reader of genuine Access files is a child process that writes a copy
// of the base in a private temporary folder: the copy is for this account
// only, the reader ends with the program that started it, what a killed
// program left behind goes at the next read, and the wait for the reader
// ends with the reader, whatever else holds its error output.

#include "AccessDamage.h"
#include "JetFixture.h"
#include "ReaderTemp.h"

#include "platform/jet/AccessReader.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <functional>
#include <future>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace cadrelle::jet;
using cadrelle::jet::testing::PrivateTemp;
using cadrelle::testing::AccessDamage;
using cadrelle::testing::damagedAccessFile;
using cadrelle::testing::TempFolder;

namespace {

// Start time of process pid (clock ticks since boot), 0 when it has ended
// (gone, or a zombie waiting for its parent).
quint64 startTime(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = f.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 20 || fields[0] == "Z" || fields[0] == "X")
        return 0;
    return fields[19].toULongLong();
}

// The readers that run with a file of folder among their arguments.
QList<qint64> readersIn(const QString& folder) {
    QList<qint64> out;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        QFile f("/proc/" + entry + "/cmdline");
        if (!number || !f.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> args = f.readAll().split('\0');
        if (args.isEmpty() || !args[0].endsWith("/cadrelle-mdbread"))
            continue;
        for (const QByteArray& a : args)
            if (QFile::decodeName(a).startsWith(folder + "/") && startTime(pid) != 0)
                out << pid;
    }
    return out;
}

// Waits (within the deadline) until done() holds.
bool waitFor(const std::function<bool()>& done, int ms = 20000) {
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

// A folder of the temporary folder as a reader's, with what it holds.
QString makeFolder(const QString& temp, const QString& name, const QByteArray& reader = {}) {
    const QString path = temp + "/" + name;
    QDir().mkpath(path);
    cadrelle::testing::writeBytes(path + "/image.sqlite", "copy of the base");
    if (!reader.isEmpty())
        cadrelle::testing::writeBytes(path + "/reader", reader);
    return path;
}

} // namespace

TEST(AccessReader, TheCopyIsForThisAccountOnly) {
    TempFolder folder;
    const QString nwind = cadrelle::testing::copyAccessTestFile(folder, "nwind.mdb");
    if (nwind.isEmpty())
        GTEST_SKIP() << "the Access test data are not there";
    // Whatever the umask of the program that runs it.
    const QString image = folder.file("image.sqlite");
    QProcess reader;
    reader.setChildProcessModifier([] { ::umask(022); });
    reader.start(cadrelle::testing::binFolder() + "/cadrelle-mdbread",
                 {nwind, image, "--tables", "Customers"});
    ASSERT_TRUE(reader.waitForFinished(60000));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(image).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST(AccessReader, AReaderEndsWithItsProgramAndTheNextReadRemovesItsFolder) {
    // A program killed during a read (its reader loops on this file until
    // its time limit, half a minute): the reader is killed with it, and the
    // folder it left is removed by the next read of any Access file.
    TempFolder folder;
    const QString looping = damagedAccessFile(folder, AccessDamage::CatalogPropertiesLoop);
    const QString sound = damagedAccessFile(folder, AccessDamage::Sound, "sound.mdb");
    if (looping.isEmpty())
        GTEST_SKIP() << "the Access test data are not there";
    TempFolder temp;
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", temp.path());
    program.setProcessEnvironment(env);
    program.start(cadrelle::testing::binFolder() + "/jet_worker", {"read-access", looping});
    QList<qint64> readers;
    ASSERT_TRUE(waitFor([&] { return !(readers = readersIn(temp.path())).isEmpty(); }));
    program.kill();
    program.waitForFinished();
    const bool ended = waitFor([&] { return readersIn(temp.path()).isEmpty(); }, 10000);
    EXPECT_TRUE(ended) << "the reader runs on after its program was killed";
    for (qint64 pid : readersIn(temp.path()))
        ::kill(pid_t(pid), SIGKILL);
    const PrivateTemp sameTemp(temp.path());
    ASSERT_FALSE(sameTemp.left().isEmpty()); // the killed program could not remove it
    detail::forgetAccessImages();
    EXPECT_EQ(Database::open(sound).openRecordset("SELECT count(*) FROM Signaletiques").value(0),
              QVariant(2155));
    EXPECT_EQ(sameTemp.left(), QStringList{});
}

TEST(AccessReader, LeftFoldersGoOnlyWhenNeitherTheirProgramNorTheirReaderRuns) {
    const PrivateTemp temp;
    const QString me = QString::number(::getpid());
    const quint64 myStart = startTime(::getpid());
    ASSERT_NE(myStart, 0u);
    const QString alive = me + "-" + QString::number(myStart);
    // This process's number with another start time: a process that ended,
    // whose number was given again.
    const QString ended = me + "-" + QString::number(myStart + 1);
    const QByteArray readerAlive = alive.toLatin1().replace('-', ' ') + "\n";
    const QByteArray readerEnded = ended.toLatin1().replace('-', ' ') + "\n";
    const QString t = temp.path();
    makeFolder(t, "cadrelle-mdbread-" + alive + "-aaaaaa");              // its program runs
    makeFolder(t, "cadrelle-mdbread-" + ended + "-bbbbbb", readerEnded); // nobody runs
    makeFolder(t, "cadrelle-mdbread-" + ended + "-cccccc", readerAlive); // its reader runs
    makeFolder(t, "cadrelle-mdbread-99999999-1-dddddd");                 // no such process
    makeFolder(t, "cadrelle-mdbread-eeeeee");                            // an older kind, fresh
    const QString old = makeFolder(t, "cadrelle-mdbread-ffffff");        // ... two hours old
    const timespec twoHoursAgo[2] = {{::time(nullptr) - 7200, 0}, {::time(nullptr) - 7200, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(old).constData(), twoHoursAgo, 0), 0);
    // A link to a folder elsewhere, a plain file, and a link inside a folder
    // that goes: nothing is followed.
    TempFolder elsewhere;
    const QString target = makeFolder(elsewhere.path(), "target", readerEnded);
    ASSERT_TRUE(QFile::link(target, t + "/cadrelle-mdbread-" + ended + "-gggggg"));
    cadrelle::testing::writeBytes(t + "/cadrelle-mdbread-" + ended + "-hhhhhh", "a file");
    const QString withLink = makeFolder(t, "cadrelle-mdbread-" + ended + "-iiiiii");
    ASSERT_TRUE(QFile::link(target + "/image.sqlite", withLink + "/linked"));
    // A folder of another account.
    const QString foreign = makeFolder(t, "cadrelle-mdbread-" + ended + "-jjjjjj");
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 12345, 12345), 0);
    }

    QStringList removed = removeLeftAccessCopies();
    removed.sort();
    QStringList expected{"cadrelle-mdbread-" + ended + "-bbbbbb",
                         "cadrelle-mdbread-99999999-1-dddddd", "cadrelle-mdbread-ffffff",
                         "cadrelle-mdbread-" + ended + "-iiiiii"};
    if (!root) // a folder of this account after all
        expected << "cadrelle-mdbread-" + ended + "-jjjjjj";
    expected.sort();
    EXPECT_EQ(removed, expected);
    QStringList kept{"cadrelle-mdbread-" + alive + "-aaaaaa",
                     "cadrelle-mdbread-" + ended + "-cccccc", "cadrelle-mdbread-eeeeee",
                     "cadrelle-mdbread-" + ended + "-gggggg",
                     "cadrelle-mdbread-" + ended + "-hhhhhh"};
    if (root)
        kept << "cadrelle-mdbread-" + ended + "-jjjjjj";
    kept.sort();
    EXPECT_EQ(temp.left(), kept);
    EXPECT_EQ(cadrelle::testing::readBytes(target + "/image.sqlite"), "copy of the base");
    EXPECT_TRUE(QFile::exists(target + "/reader"));
}

TEST(AccessReader, TheWaitEndsWithTheReaderWhateverElseHoldsItsErrorOutput) {
    // A reader that leaves a process of its own behind, holding its error
    // output open for minutes: the read ends as soon as the reader has.
    TempFolder folder;
    const QString path = damagedAccessFile(folder, AccessDamage::Sound);
    if (path.isEmpty())
        GTEST_SKIP() << "the Access test data are not there";
    const PrivateTemp temp;
    const QString pidFile = folder.file("held-by");
    const QString fake = folder.file("fake-reader");
    cadrelle::testing::writeBytes(fake, "#!/bin/sh\nsleep 300 &\necho $! > '" +
                                            QFile::encodeName(pidFile) +
                                            "'\necho 'cadrelle-mdbread: damaged' >&2\nexit 2\n");
    QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    detail::setReaderProgram(fake);
    detail::forgetAccessImages();
    auto read = std::async(std::launch::async, [&]() -> QString {
        try {
            Database::open(path);
        } catch (const JetError& e) {
            return e.french();
        }
        return QString();
    });
    const bool ended = read.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    // Whatever happened, the process holding the output goes.
    ASSERT_TRUE(waitFor([&] { return QFile::exists(pidFile); }));
    const qint64 holder = cadrelle::testing::readBytes(pidFile).trimmed().toLongLong();
    const bool held = holder > 0 && startTime(holder) != 0;
    if (holder > 0)
        ::kill(pid_t(holder), SIGKILL);
    const QString french = read.get();
    detail::setReaderProgram({});
    EXPECT_TRUE(held) << "nothing held the reader's error output";
    EXPECT_TRUE(ended) << "the read waited for the end of the reader's error output";
    EXPECT_EQ(french, "La base " + path + " est endommagée ou illisible.");
    EXPECT_EQ(temp.left(), QStringList{});
}
