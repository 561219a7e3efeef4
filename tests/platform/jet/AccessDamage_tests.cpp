// Damaged genuine Access files are read by a child program under limits of
// memory and time: whatever the damage (a crash of the library, an endless
// loop, memory without end, a fault our own reading would have met), the
// caller gets one clear French error naming the file, this process goes on,
// and nothing is written anywhere.

#include "AccessDamage.h"
#include "JetFixture.h"
#include "ReaderTemp.h"

#include "platform/jet/AccessReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <optional>

#include <signal.h>
#include <sys/resource.h>

using namespace cadrelle::jet;
using cadrelle::jet::testing::PrivateTemp;
using cadrelle::testing::AccessDamage;
using cadrelle::testing::damagedAccessFile;
using cadrelle::testing::readBytes;
using cadrelle::testing::TempFolder;

namespace {

// Smaller limits for one test: a damaged file fails sooner.
class Limits {
  public:
    explicit Limits(detail::ReaderLimits limits) : old_(detail::readerLimits()) {
        detail::setReaderLimits(limits);
    }
    ~Limits() { detail::setReaderLimits(old_); }

  private:
    detail::ReaderLimits old_;
};

// The error of reading the Signaletiques table of the file (opened as a
// database), or nothing.
std::optional<JetError> readError(const QString& path) {
    try {
        Database db = Database::open(path);
        db.openRecordset("SELECT count(*) FROM Signaletiques").value(0);
    } catch (const JetError& e) {
        return e;
    }
    return std::nullopt;
}

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

#if defined(__SANITIZE_ADDRESS__)
// An instrumented reader is held by the sanitizer's own memory limit, which
// counts only the memory used: the time limit may come first.
constexpr char kMemoryLimit256[] = " limit of ";
constexpr char kMemoryLimit512[] = " limit of ";
#else
constexpr char kMemoryLimit256[] = "memory limit of 256 MiB";
constexpr char kMemoryLimit512[] = "memory limit of 512 MiB";
#endif

} // namespace

TEST(DamagedAccessFiles, EachGivesTheFrenchErrorAndNothingIsWritten) {
    PrivateTemp temp;
    struct Case {
        AccessDamage damage;
        const char* technical; // what the technical text says of it
        int seconds;           // the reader's time limit
    };
    const Case cases[] = {
        {AccessDamage::TruncatedPage, "not a whole number of pages", 30},
        {AccessDamage::NullIndexList, "index list of table Signaletiques", 30},
        {AccessDamage::ColumnCountBeyondTable, "holds 6 columns, the table at most 5", 30},
        {AccessDamage::UsageMapPointingNowhere, "page map of table Signaletiques", 30},
        {AccessDamage::CatalogPropertiesLoop, "time limit of 2 s", 2},
        {AccessDamage::CatalogPropertiesGrow, kMemoryLimit256, 30},
        {AccessDamage::CutAtPageBoundary, "past the end of the file (800 pages)", 30},
        {AccessDamage::DataPageOfAnotherTable, "holds 2077 rows, its definition counts 2155", 30},
        {AccessDamage::EmptyColumnName, "a column of table Signaletiques has no name", 30},
        {AccessDamage::DuplicateColumnName, "two columns of table Signaletiques are named", 30},
        {AccessDamage::EmptyIndexName, "an index of table Signaletiques has no name", 30},
        {AccessDamage::DuplicateIndexName, "two indexes of table Signaletiques are named", 30},
        {AccessDamage::DamagedHeader, "not an Access file", 30},
    };
    for (const Case& c : cases) {
        const Limits limits({qint64(256) << 20, c.seconds});
        TempFolder folder;
        const QString path = damagedAccessFile(folder, c.damage);
        if (path.isEmpty())
            GTEST_SKIP() << "the Access test data are not there";
        const QByteArray bytes = readBytes(path);
        const QDateTime modified = QFileInfo(path).lastModified();
        const auto error = readError(path);
        if (!error) {
            ADD_FAILURE() << c.technical << ": read without an error";
            continue;
        }
        EXPECT_EQ(error->kind(), ErrorKind::NotADatabase) << error->message().toStdString();
        EXPECT_EQ(error->french(), "La base " + path + " est endommagée ou illisible.");
        EXPECT_TRUE(error->message().contains(c.technical)) << error->message().toStdString();
        // Named in a query beside a base of ours: the same error, and our
        // base is left as it was.
        Database own = Database::create(folder.file("Agenda.mdb"));
        own.createTable(cadrelle::jet::testing::iniTable());
        try {
            own.openRecordset("SELECT count(*) FROM [;Database=" + path + "].Signaletiques",
                              RecordsetType::Snapshot);
            ADD_FAILURE() << c.technical << ": the query went through";
        } catch (const JetError& e) {
            EXPECT_EQ(e.french(), "La base " + path + " est endommagée ou illisible.");
        }
        EXPECT_EQ(own.openRecordset("SELECT count(*) FROM Ini").value(0), QVariant(0));
        own.close();
        EXPECT_EQ(readBytes(path), bytes) << c.technical;
        EXPECT_EQ(QFileInfo(path).lastModified(), modified);
        EXPECT_EQ(entries(folder.path()), (QStringList{"Agenda.mdb", "patients.mdb"}))
            << c.technical;
        EXPECT_EQ(temp.left(), QStringList{}) << c.technical;
    }
    // This process goes on: a sound file reads as before.
    TempFolder folder;
    const QString sound = damagedAccessFile(folder, AccessDamage::Sound);
    EXPECT_FALSE(readError(sound));
    EXPECT_EQ(Database::open(sound).openRecordset("SELECT count(*) FROM Signaletiques").value(0),
              QVariant(2155));
}

TEST(DamagedAccessFiles, TheReaderStopsAtItsOwnMemoryLimit) {
    // The library takes memory without end on these properties: the
    // default limit ends it, in seconds.
    TempFolder folder;
    const QString path = damagedAccessFile(folder, AccessDamage::CatalogPropertiesGrow);
    if (path.isEmpty())
        GTEST_SKIP() << "the Access test data are not there";
    const auto error = readError(path);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->french(), "La base " + path + " est endommagée ou illisible.");
    EXPECT_TRUE(error->message().contains(kMemoryLimit512)) << error->message().toStdString();
}

TEST(DamagedAccessFiles, TheReaderIsTheProgramBesideTheExecutable) {
    // A program of the same name on the PATH and in the current folder is
    // never run.
    TempFolder folder;
    const QString path = damagedAccessFile(folder, AccessDamage::Sound);
    if (path.isEmpty())
        GTEST_SKIP() << "the Access test data are not there";
    const QString marker = folder.file("ran");
    const QString fake = folder.file("cadrelle-mdbread");
    cadrelle::testing::writeBytes(fake,
                                  "#!/bin/sh\ntouch '" + QFile::encodeName(marker) + "'\nexit 0\n");
    QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray oldPath = qgetenv("PATH");
    const QString oldCurrent = QDir::currentPath();
    qputenv("PATH", QFile::encodeName(folder.path()) + ":" + oldPath);
    QDir::setCurrent(folder.path());
    detail::forgetAccessImages();
    const auto error = readError(path);
    QDir::setCurrent(oldCurrent);
    qputenv("PATH", oldPath);
    EXPECT_FALSE(error) << error->message().toStdString();
    EXPECT_FALSE(QFile::exists(marker));
}

TEST(DamagedAccessFiles, AFileChangedSinceItWasReadIsReadAfresh) {
    // Reads are kept per file and used again only while the file is the
    // same one, unchanged.
    TempFolder folder;
    const QString path = damagedAccessFile(folder, AccessDamage::Sound);
    if (path.isEmpty())
        GTEST_SKIP() << "the Access test data are not there";
    EXPECT_TRUE(Database::open(path).tableDef("Signaletiques"));
    EXPECT_TRUE(Database::open(path).tableDef("Signaletiques"));
    // Damaged where it lies, keeping its size.
    TempFolder other;
    cadrelle::testing::writeBytes(path,
                                  readBytes(damagedAccessFile(other, AccessDamage::NullIndexList)));
    EXPECT_TRUE(readError(path));
    // Replaced by another file.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(
        QFile::copy(cadrelle::testing::copyAccessTestFile(other, "DateTestDatabase.mdb"), path));
    Database db = Database::open(path);
    EXPECT_FALSE(db.tableDef("Signaletiques"));
    EXPECT_EQ(db.openRecordset("SELECT count(*) FROM DateTest").value(0), QVariant(6));
}

namespace {

// The rows of the tables of the file, summed.
qint64 rowsOf(const QString& path, const QStringList& tables) {
    Database db = Database::open(path);
    qint64 rows = 0;
    for (const QString& t : tables)
        rows += db.openRecordset("SELECT count(*) FROM [" + t + "]", RecordsetType::Snapshot)
                    .value(0)
                    .toLongLong();
    return rows;
}

const QStringList kNwindTables{"Order Details", "Orders",    "Products",  "Shippers", "Categories",
                               "Customers",     "Employees", "Suppliers", "Umsätze"};

} // namespace

TEST(DamagedAccessFiles, AFileThatLostRowsIsRefusedAndAWholeOneReadsWhole) {
    // Cut at a page boundary or with a page gone astray, a file still opens:
    // the row counts of its definitions and the pages its maps name tell
    // what is missing.
    PrivateTemp temp;
    TempFolder whole, cut, other;
    const QString nwind = cadrelle::testing::copyAccessTestFile(whole, "nwind.mdb");
    const QString dates = cadrelle::testing::copyAccessTestFile(whole, "DateTestDatabase.mdb");
    if (nwind.isEmpty() || dates.isEmpty())
        GTEST_SKIP() << "the Access test data are not there";
    EXPECT_EQ(rowsOf(nwind, kNwindTables), 4032);
    EXPECT_EQ(rowsOf(dates, {"DateTest"}), 6);
    struct Case {
        QString path;
        QStringList tables;
        const char* technical;
    };
    const Case cases[] = {
        // 3,911 rows of 4,032: Umsätze ends early.
        {cadrelle::testing::cutAccessFile(cut, "nwind.mdb", 800), kNwindTables,
         "past the end of the file (800 pages)"},
        // The data page of DateTest is gone: no row at all.
        {cadrelle::testing::cutAccessFile(cut, "DateTestDatabase.mdb", 20),
         {"DateTest"},
         "past the end of the file (20 pages)"},
        // One byte: a data page that names another table is skipped.
        {damagedAccessFile(other, AccessDamage::DataPageOfAnotherTable),
         {"Signaletiques"},
         "holds 2077 rows, its definition counts 2155"},
    };
    for (const Case& c : cases) {
        try {
            const qint64 rows = rowsOf(c.path, c.tables);
            ADD_FAILURE() << c.technical << ": read as whole with " << rows << " rows";
        } catch (const JetError& e) {
            EXPECT_EQ(e.kind(), ErrorKind::NotADatabase) << e.message().toStdString();
            EXPECT_EQ(e.french(), "La base " + c.path + " est endommagée ou illisible.");
            EXPECT_TRUE(e.message().contains(c.technical)) << e.message().toStdString();
        }
    }
    EXPECT_EQ(temp.left(), QStringList{});
}

TEST(DamagedAccessFiles, OnlyAFailedWriteOfTheCopyBlamesTheTemporaryFolder) {
    // A sound file whose copy cannot be written (the system refuses the
    // writes: here a limit on the size of files) is the temporary folder's
    // fault; damaged names and headers are the file's (the table above).
    TempFolder folder;
    const QString path = damagedAccessFile(folder, AccessDamage::Sound);
    if (path.isEmpty())
        GTEST_SKIP() << "the Access test data are not there";
    PrivateTemp temp;
    QProcess worker;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", temp.path());
    worker.setProcessEnvironment(env);
    worker.setChildProcessModifier([] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{64 << 10, 64 << 10};
        ::setrlimit(RLIMIT_FSIZE, &small);
    });
    worker.start(cadrelle::testing::binFolder() + "/jet_worker", {"read-access", path});
    ASSERT_TRUE(worker.waitForFinished(60000));
    EXPECT_EQ(QString::fromUtf8(worker.readAllStandardOutput()).trimmed(),
              "error 18 La base " + path +
                  " n'a pas été lue : sa copie temporaire n'a pas pu être écrite (dossier "
                  "temporaire plein ?).");
    EXPECT_EQ(temp.left(), QStringList{});
}
