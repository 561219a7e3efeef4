// Extraction of expected files only: hostile archives write nothing outside
// the folder and nothing unexpected inside it, and a failed extraction
// leaves the old files.
#include "platform/zip/ZipArchive.h"

#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

using namespace cadrelle::zip;
using cadrelle::testing::readBytes;
using cadrelle::testing::TempFolder;
using cadrelle::testing::writeBytes;

namespace {

// No entry is required and none carries a check, so an archive may lack any of them. A test that
// needs either copies the list and changes index 1, Events.mdb.
const QList<ExpectedFile> kExpected = {{QStringLiteral("Config.mdb"), false, {}},
                                       {QStringLiteral("Events.mdb"), false, {}},
                                       {QStringLiteral("Patients.mdb"), false, {}}};

// Every file under root, relative, sorted.
QStringList tree(const QString& root) {
    QStringList out;
    // AllEntries brings in folders as well as files, and Hidden brings in dot files, so a stray
    // folder or a leftover temporary file also changes the list.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out.append(QDir(root).relativeFilePath(it.next()));
    // QDirIterator promises no order; sorting lets two lists be compared directly.
    out.sort();
    return out;
}

// The target folder and the archive sit in sibling folders under one temporary folder. An entry
// such as ../Config.mdb would thus land in tmp.path(), where tree(s.tmp.path()) sees it. The
// target starts with one old Config.mdb, so a test can tell an untouched file from a replaced one.
struct Sandbox {
    TempFolder tmp;
    QString folder() const { return tmp.path() + QStringLiteral("/client"); }
    QString archive() const { return tmp.path() + QStringLiteral("/in/archive.zip"); }
    Sandbox() {
        QDir().mkpath(folder());
        QDir().mkpath(tmp.path() + QStringLiteral("/in"));
        writeBytes(folder() + QStringLiteral("/Config.mdb"), "old config");
    }
    // ASSERT_TRUE needs a function that returns void, and a failure ends make() only, not the test
    // that called it.
    void make(const QList<ZipEntry>& entries) {
        QString why;
        ASSERT_TRUE(writeArchive(archive(), entries, &why)) << why.toStdString();
    }
};

} // namespace

TEST(ZipExtract, TakesOnlyTheExpectedNamesWithoutRegardToCase) {
    Sandbox s;
    s.make({{QStringLiteral("config.MDB"), "new config"},
            {QStringLiteral("Events.mdb"), "events"},
            {QStringLiteral("Lisez-moi.txt"), "texte"}});
    const ExtractResult r = extractExpected(s.archive(), s.folder(), kExpected);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // The entry is spelled config.MDB, yet the content must arrive under the spelling already on
    // disk.
    EXPECT_EQ(readBytes(s.folder() + QStringLiteral("/Config.mdb")), "new config");
    EXPECT_EQ(readBytes(s.folder() + QStringLiteral("/Events.mdb")), "events");
    // Patients.mdb is absent from the archive and not required, so its absence is no error and
    // creates nothing.
    EXPECT_EQ(tree(s.folder()), (QStringList{"Config.mdb", "Events.mdb"}));
    EXPECT_EQ(r.ignored, QStringList{"Lisez-moi.txt"});
    EXPECT_EQ(r.written.size(), 2);
}

TEST(ZipExtract, HostileEntriesWriteNothingAnywhere) {
    // Apart from evil.txt, each base name here is an expected one, so an extraction that merely
    // stripped the path would write the file. The last two rows also set a flag on the entry, so
    // the name alone does not decide.
    const QList<ZipEntry> hostile = {
        {QStringLiteral("../Config.mdb"), "escape"},
        {QStringLiteral("../../evil.txt"), "escape"},
        {QStringLiteral("/tmp/Config.mdb"), "absolute"},
        {QStringLiteral("C:\\Config.mdb"), "drive"},
        {QStringLiteral("C:Config.mdb"), "drive"},
        {QStringLiteral("sub\\Config.mdb"), "backslash"},
        {QStringLiteral("sub/Config.mdb"), "folder"},
        {QStringLiteral("Events.mdb/"), {}, false, true},
        {QStringLiteral("Patients.mdb"), "/etc/passwd", true},
    };
    for (const ZipEntry& e : hostile) {
        SCOPED_TRACE(e.name.toStdString());
        Sandbox s;
        s.make({e});
        // Taken after make(), so the archive itself is in both lists and any difference comes from
        // the extraction.
        const QStringList before = tree(s.tmp.path());
        const ExtractResult r = extractExpected(s.archive(), s.folder(), kExpected);
        // Entries of this kind are passed over and do not make the extraction fail, unlike the
        // cases of the next test.
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_TRUE(r.written.isEmpty());
        EXPECT_EQ(tree(s.tmp.path()), before);
        EXPECT_EQ(readBytes(s.folder() + QStringLiteral("/Config.mdb")), "old config");
    }
}

TEST(ZipExtract, FailuresLeaveTheOldFilesAndNoLitter) {
    struct Case {
        const char* name;
        QList<ZipEntry> entries;
        QList<ExpectedFile> expected;
        ExtractLimits limits;
    };
    ExtractLimits small;
    small.maxEntrySize = 100;
    ExtractLimits smallTotal;
    // Each entry of 100 bytes fits under 150 alone; together they make 200, so only the running
    // total can refuse them.
    smallTotal.maxTotalSize = 150;
    QList<ExpectedFile> checked = kExpected;
    // The check receives the path of a temporary file and answers with an empty string to accept
    // it, or with the reason for refusing it.
    checked[1].check = [](const QString& temp) {
        return readBytes(temp) == "good" ? QString() : QStringLiteral("pas une base");
    };
    QList<ExpectedFile> required = kExpected;
    required[1].required = true;
    // In each row the first entry is an acceptable Config.mdb. An extraction that replaced files
    // one by one would already have overwritten the old one before meeting the problem, and the
    // content check below would catch it.
    const Case cases[] = {
        {"oversized entry",
         {{QStringLiteral("Config.mdb"), "new"},
          {QStringLiteral("Events.mdb"), QByteArray(5000, 'z')}},
         kExpected,
         small},
        {"total above the cap",
         {{QStringLiteral("Config.mdb"), QByteArray(100, 'a')},
          {QStringLiteral("Events.mdb"), QByteArray(100, 'b')}},
         kExpected,
         smallTotal},
        {"the check refuses a file",
         {{QStringLiteral("Config.mdb"), "new"}, {QStringLiteral("Events.mdb"), "bad"}},
         checked,
         {}},
        {"a required file is missing", {{QStringLiteral("Config.mdb"), "new"}}, required, {}},
        {"two entries for one name",
         {{QStringLiteral("Config.mdb"), "new"}, {QStringLiteral("CONFIG.mdb"), "other"}},
         kExpected,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox s;
        s.make(c.entries);
        const ExtractResult r = extractExpected(s.archive(), s.folder(), c.expected, c.limits);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.error.isEmpty());
        // Neither an Events.mdb nor a temporary file may remain beside the old file.
        EXPECT_EQ(tree(s.folder()), QStringList{"Config.mdb"});
        EXPECT_EQ(readBytes(s.folder() + QStringLiteral("/Config.mdb")), "old config");
    }
}

TEST(ZipExtract, ANonArchiveIsRefused) {
    Sandbox s;
    // The text begins with the two letters that open a zip file, so a look at those alone would
    // not be enough to refuse it.
    writeBytes(s.archive(), "PK this is no archive at all");
    const ExtractResult r = extractExpected(s.archive(), s.folder(), kExpected);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("archive.zip")));
    EXPECT_EQ(tree(s.folder()), QStringList{"Config.mdb"});
    EXPECT_FALSE(
        extractExpected(s.tmp.path() + QStringLiteral("/missing.zip"), s.folder(), kExpected).ok);
}

TEST(ZipExtract, ReplacesTheExistingFileWhateverItsCaseAndDropsItsJournal) {
    Sandbox s;
    // On a case-sensitive disk the old file now differs in name from both the entry and the
    // expected name, and a plain write would leave two files.
    QFile::rename(s.folder() + QStringLiteral("/Config.mdb"),
                  s.folder() + QStringLiteral("/config.mdb"));
    // SQLite takes a file of this name for the unfinished transaction of config.mdb, and could
    // roll its old pages back into the new database on opening it.
    writeBytes(s.folder() + QStringLiteral("/config.mdb-journal"), "hot journal of the old file");
    s.make({{QStringLiteral("Config.mdb"), "new config"}});
    const ExtractResult r = extractExpected(s.archive(), s.folder(), kExpected);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(tree(s.folder()), QStringList{"config.mdb"});
    EXPECT_EQ(readBytes(s.folder() + QStringLiteral("/config.mdb")), "new config");
}
