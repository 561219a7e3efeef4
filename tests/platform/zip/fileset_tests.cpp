// A set of files replaced all or nothing: a replacement that fails half-way
// puts the old set back; a start that finds the manifest of a replacement
// that a kill interrupted, in each of the states the kill can leave,
// finishes it or gives the old set back; leftovers are swept; the folder
// lock keeps two processes apart.
#include "platform/zip/FileSet.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace cadrelle::zip;
using cadrelle::testing::readBytes;
using cadrelle::testing::TempFolder;
using cadrelle::testing::writeBytes;

namespace {

// In alphabetical order, because files() sorts by name and its result is compared with this list
// as it stands.
const QStringList kNames = {QStringLiteral("Config.mdb"), QStringLiteral("Events.mdb"),
                            QStringLiteral("Patients.mdb")};

// A temporary folder with short ways to fill it and look at it. The checks compare the whole
// listing, so a forgotten backup or manifest fails a test just as a wrong content does.
struct Folder {
    TempFolder tmp;
    QString path() const { return tmp.path(); }
    QString file(const QString& name) const { return tmp.file(name); }
    void write(const QString& name, const QByteArray& bytes) const {
        writeBytes(file(name), bytes);
    }
    QByteArray read(const QString& name) const {
        // A missing file reads as a marker, so it can't be mistaken for an empty one when the
        // contents are compared.
        return QFile::exists(file(name)) ? readBytes(file(name)) : QByteArray("(none)");
    }
    QStringList files() const {
        // Hidden entries are listed because new files, backups and the manifest have names that
        // start with a dot. Folders are listed because one test puts a folder at a target's name.
        return QDir(path()).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::Dirs |
                                          QDir::NoDotAndDotDot,
                                      QDir::Name);
    }
    // The three targets' contents, in order.
    QList<QByteArray> set() const { return {read(kNames[0]), read(kNames[1]), read(kNames[2])}; }
};

// The device and inode numbers in the form the manifest holds them. A rename within one file
// system keeps both, so they still identify a new file after it has moved to its target's name.
QByteArray inodeFields(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return QByteArray::number(quint64(st.st_dev)) + '\t' + QByteArray::number(quint64(st.st_ino));
}

// Old and new contents, by the same index as kNames.
const QList<QByteArray> kOld = {"old config", "old events", "old patients"};
const QList<QByteArray> kNew = {"new config", "new events", "new patients"};

// Accepts any new file but one whose contents are "refused".
QString acceptAll(const QString&, const QString& path) {
    // An empty string accepts the file; any other text is the reason for refusing it.
    return readBytes(path) == "refused" ? QStringLiteral("refusé") : QString();
}

} // namespace

TEST(FileSet, ReplacesTheWholeSetAndLeavesNothingBehind) {
    Folder f;
    for (int i = 0; i < 3; ++i) {
        f.write(kNames[i], kOld[i]);
        f.write(QStringLiteral(".") + kNames[i] + QStringLiteral(".AbCdEf"), kNew[i]);
    }
    // The journal belongs to the old contents and must not stay beside the new file. The stale
    // backup below uses the name this replacement needs for its own, so it must not get in the
    // way.
    f.write(QStringLiteral("Events.mdb-journal"), "journal of the old file");
    f.write(QStringLiteral(".Config.mdb.previous"), "a backup that an older kill left");
    QList<Replacement> set;
    for (const QString& name : kNames)
        set.append({QStringLiteral(".") + name + QStringLiteral(".AbCdEf"), name});
    // An empty string means success; a failure returns its message.
    EXPECT_EQ(replaceFileSet(f.path(), set), QString());
    EXPECT_EQ(f.set(), kNew);
    EXPECT_EQ(f.files(), kNames);
}

TEST(FileSet, AReplacementThatFailsHalfWayPutsTheOldSetBack) {
    // The last target's old file cannot be moved to its backup: that name
    // is longer than the file system allows.
    const QString last = QString(246, u'p') + QStringLiteral(".mdb");
    // The long name has 246 + 4 = 250 characters, which fits the usual limit of 255. Its backup
    // adds a dot in front and ".previous" behind, 260 in all, and fails. As the last of three, it
    // fails after the first two targets have been replaced.
    const QStringList targets = {kNames[0], kNames[1], last};
    for (const bool firstDownload : {false, true}) {
        SCOPED_TRACE(firstDownload ? "no old files" : "old files");
        Folder f;
        QList<Replacement> set;
        for (int i = 0; i < 3; ++i) {
            // The last target has an old file in both rounds, since the failure comes from moving
            // that file away.
            if (!firstDownload || i == 2)
                f.write(targets[i], kOld[i]);
            // Built from kNames and not from the target, or the new file of the long name would
            // itself be too long to create.
            const QString newName = QStringLiteral(".") + kNames[i] + QStringLiteral(".AbCdEf");
            f.write(newName, kNew[i]);
            set.append({newName, targets[i]});
        }
        EXPECT_FALSE(replaceFileSet(f.path(), set).isEmpty());
        if (firstDownload) {
            // The first two targets did not exist before, so putting the old set back means
            // removing the new files already renamed there.
            EXPECT_EQ(f.files(), QStringList{last});
        } else {
            EXPECT_EQ(f.files(), (QStringList{"Config.mdb", "Events.mdb", last}));
            EXPECT_EQ(f.read(kNames[0]), kOld[0]);
            EXPECT_EQ(f.read(kNames[1]), kOld[1]);
        }
        EXPECT_EQ(f.read(last), kOld[2]);
    }
}

TEST(FileSet, ASetOfOneFileIsRenamedIntoPlaceAlone) {
    // With one file a single rename is already all or nothing, so there is no half-way state to
    // record.
    struct Case {
        const char* name;
        bool oldFile; // the target exists, with a journal
        bool blocked; // a folder stands at the target's name: the rename fails
    };
    const Case cases[] = {
        {"over the old file", true, false},
        {"first download", false, false},
        {"rename refused", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder f;
        if (c.oldFile) {
            f.write(QStringLiteral("Events.mdb"), "old events");
            f.write(QStringLiteral("Events.mdb-journal"), "journal of the old file");
        }
        if (c.blocked) {
            // The folder is given a folder inside it, and a file can't be renamed over a folder.
            // The failure must leave the folder alone and still remove the new file.
            ASSERT_TRUE(QDir(f.path()).mkpath(QStringLiteral("Events.mdb/inside")));
        }
        f.write(QStringLiteral(".Events.mdb.AbCdEf"), "new events");
        const QString error = replaceFileSet(
            f.path(), {{QStringLiteral(".Events.mdb.AbCdEf"), QStringLiteral("Events.mdb")}});
        // Nothing else is left: no manifest, no backup, no new file.
        EXPECT_EQ(f.files(), QStringList{"Events.mdb"});
        if (c.blocked) {
            EXPECT_FALSE(error.isEmpty());
            EXPECT_TRUE(QFileInfo(f.file(QStringLiteral("Events.mdb"))).isDir());
        } else {
            EXPECT_EQ(error, QString());
            EXPECT_EQ(f.read(QStringLiteral("Events.mdb")), "new events");
        }
    }
}

// Each state a kill can leave behind the manifest, and what the next start
// makes of it.
TEST(FileSet, AStartFinishesOrUndoesWhatAKillInterrupted) {
    enum class Step {
        Written,      // manifest in place, nothing renamed
        OldMovedAway, // Config.mdb renamed to its backup, the new one not yet in place
        OneRenamed,   // Config.mdb replaced
        AllRenamed,   // every target replaced, manifest and backups still there
        BackupsGone,  // manifest still there, a backup already removed
    };
    // The faults that make finishing impossible. A refused new file is still under its temporary
    // name, while a refused renamed file already stands at its target, so undoing must also take
    // back a finished rename.
    enum class Fault { None, NewFileMissing, NewFileRefused, RenamedFileRefused };
    struct Case {
        const char* name;
        Step step;
        Fault fault;
        bool hadOld;
        Recovery::Outcome outcome;
    };
    using O = Recovery::Outcome;
    const Case cases[] = {
        {"nothing renamed", Step::Written, Fault::None, true, O::Finished},
        {"between the backup and the rename", Step::OldMovedAway, Fault::None, true, O::Finished},
        {"one renamed", Step::OneRenamed, Fault::None, true, O::Finished},
        {"all renamed", Step::AllRenamed, Fault::None, true, O::Finished},
        {"backups being removed", Step::BackupsGone, Fault::None, true, O::Finished},
        {"first download, one renamed", Step::OneRenamed, Fault::None, false, O::Finished},
        {"a new file missing", Step::OneRenamed, Fault::NewFileMissing, true, O::Undone},
        {"a new file refused", Step::OldMovedAway, Fault::NewFileRefused, true, O::Undone},
        {"a renamed file refused", Step::OneRenamed, Fault::RenamedFileRefused, true, O::Undone},
        {"first download, a file refused", Step::OneRenamed, Fault::NewFileRefused, false,
         O::Undone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder f;
        // After this heading the manifest has one line for each file with five fields parted by
        // tabs: new name, target, device, inode, and 1 or 0 for whether the target had an old
        // file.
        QByteArray manifest = "Cadrelle file set 1\n";
        for (int i = 0; i < 3; ++i) {
            const QString newName = QStringLiteral(".") + kNames[i] + QStringLiteral(".AbCdEf");
            QByteArray contents = kNew[i];
            if ((c.fault == Fault::NewFileRefused && i == 2) ||
                (c.fault == Fault::RenamedFileRefused && i == 0))
                contents = "refused";
            f.write(newName, contents);
            if (c.hadOld)
                f.write(kNames[i], kOld[i]);
            // The inode is read before the renames below, as it must describe the new file while
            // it is still under its temporary name.
            manifest += newName.toUtf8() + '\t' + kNames[i].toUtf8() + '\t' +
                        inodeFields(f.file(newName)) + '\t' + (c.hadOld ? "1" : "0") + '\n';
        }
        f.write(QStringLiteral(".replace-set"), manifest);
        auto backup = [](const QString& name) {
            return QStringLiteral(".") + name + QStringLiteral(".previous");
        };
        // Repeats the two renames of one target in their order: old file to its backup, then new
        // file into place. A kill between them leaves the target's name empty, which is the
        // OldMovedAway state.
        auto renameStep = [&](int i) {
            if (c.hadOld) {
                ASSERT_TRUE(QFile::rename(f.file(kNames[i]), f.file(backup(kNames[i]))));
            }
            ASSERT_TRUE(QFile::rename(f.file(QStringLiteral(".") + kNames[i] + ".AbCdEf"),
                                      f.file(kNames[i])));
        };
        switch (c.step) {
        case Step::Written:
            break;
        case Step::OldMovedAway:
            ASSERT_TRUE(QFile::rename(f.file(kNames[0]), f.file(backup(kNames[0]))));
            break;
        case Step::OneRenamed:
            renameStep(0);
            break;
        case Step::AllRenamed:
        case Step::BackupsGone:
            for (int i = 0; i < 3; ++i)
                renameStep(i);
            // With one backup gone the old set can't be put back any more, so finishing is the
            // only way to a complete set.
            if (c.step == Step::BackupsGone)
                QFile::remove(f.file(backup(kNames[0])));
            break;
        }
        // In this case only Config.mdb has been renamed, so the new Events.mdb is still under its
        // temporary name. Recovery finds new contents in one target and none for the next, and
        // must go back to the old set.
        if (c.fault == Fault::NewFileMissing)
            QFile::remove(f.file(QStringLiteral(".Events.mdb.AbCdEf")));

        // Recovery gets the folder as a kill would leave it, the target names it may touch and the
        // check that new files must pass.
        const Recovery r = recoverFileSet(f.path(), kNames, acceptAll);
        EXPECT_EQ(int(r.outcome), int(c.outcome)) << r.error.toStdString();
        if (c.outcome == O::Finished) {
            EXPECT_EQ(f.set(), kNew);
            EXPECT_EQ(f.files(), kNames);
        } else if (c.hadOld) {
            EXPECT_EQ(f.set(), kOld);
            EXPECT_EQ(f.files(), kNames);
        } else {
            // There was no old set, so undoing leaves an empty folder: the renamed Config.mdb goes
            // as well as the two files still waiting.
            EXPECT_EQ(f.files(), QStringList());
        }
        // A second start finds nothing to do.
        EXPECT_EQ(int(recoverFileSet(f.path(), kNames, acceptAll).outcome), int(O::None));
    }
}

TEST(FileSet, AManifestNamingOtherFilesTouchesNothing) {
    // Each line breaks one rule: a target outside the folder, a new file outside it, a target that
    // is not among the names given, a device that is not a number, and four fields where five are
    // needed.
    const QByteArray lines[] = {
        ".Config.mdb.AbCdEf\t../outside.txt\t1\t2\t1\n",
        "../outside.txt\tConfig.mdb\t1\t2\t1\n",
        ".Config.mdb.AbCdEf\tAgenda.ini\t1\t2\t1\n",
        ".Config.mdb.AbCdEf\tConfig.mdb\tdevice\t2\t1\n",
        ".Config.mdb.AbCdEf\tConfig.mdb\t1\t2\n",
    };
    for (const QByteArray& line : lines) {
        SCOPED_TRACE(line.constData());
        TempFolder tmp;
        Folder f;
        writeBytes(tmp.file(QStringLiteral("outside.txt")), "outside");
        f.write(QStringLiteral("Config.mdb"), "old config");
        f.write(QStringLiteral("Agenda.ini"), "ini");
        f.write(QStringLiteral(".Config.mdb.AbCdEf"), "new config");
        f.write(QStringLiteral(".replace-set"), "Cadrelle file set 1\n" + line);
        const Recovery r = recoverFileSet(f.path(), kNames, acceptAll);
        // A manifest that can't be used is reported as Failed with a message, not as None, so the
        // caller can tell it from a folder with nothing to recover.
        EXPECT_EQ(int(r.outcome), int(Recovery::Outcome::Failed));
        EXPECT_FALSE(r.error.isEmpty());
        EXPECT_EQ(f.read(QStringLiteral("Config.mdb")), "old config");
        EXPECT_EQ(f.read(QStringLiteral("Agenda.ini")), "ini");
        EXPECT_EQ(readBytes(tmp.file(QStringLiteral("outside.txt"))), "outside");
        // The manifest is removed even so; if it stayed, the next start would fail on it again.
        EXPECT_FALSE(QFile::exists(f.file(QStringLiteral(".replace-set"))));
    }
}

TEST(FileSet, LitterIsSweptOnlyWithoutAManifest) {
    Folder f;
    // Litter is a dot, a target's name in any case and a dot with six characters, or the same with
    // ".previous", or an unfinished manifest with six characters added.
    const QStringList litter = {".Config.mdb.AbCdEf", ".events.MDB.xYz012",
                                ".Patients.mdb.previous", ".replace-set.QwErTy"};
    // Near misses that must stay: a suffix of five characters, a name outside the set, no leading
    // dot, and a journal's ending.
    const QStringList kept = {"Config.mdb",         "Lisez-moi.txt",     ".Config.mdb.AbCdE",
                              ".Agenda.ini.AbCdEf", "Config.mdb.AbCdEf", ".Config.mdb-journal"};
    for (const QString& name : litter + kept)
        f.write(name, "x");
    // While a manifest is there, the same files may be the new contents or backups that recovery
    // needs, so nothing is swept. Recovery therefore has to come before the sweep.
    f.write(QStringLiteral(".replace-set"), "Cadrelle file set 1\n");
    EXPECT_TRUE(removeReplacementLitter(f.path(), kNames).isEmpty());
    QFile::remove(f.file(QStringLiteral(".replace-set")));
    QStringList removed = removeReplacementLitter(f.path(), kNames);
    // Both lists are sorted so that the order of removal does not matter.
    removed.sort();
    QStringList expected = litter;
    expected.sort();
    EXPECT_EQ(removed, expected);
    QStringList left = kept;
    left.sort();
    EXPECT_EQ(f.files(), left);
}

TEST(FileSet, TheFolderLockKeepsASecondHolderOut) {
    Folder f;
    {
        FolderLock first(f.path(), FolderLock::Wait::Block);
        ASSERT_TRUE(first.held());
        // This one must not block: the first lock is released only at the end of the scope, so
        // waiting for it here would hang the test. The refusal also shows that two holders in one
        // process exclude each other, which POSIX record locks would not do.
        FolderLock second(f.path(), FolderLock::Wait::DontBlock);
        EXPECT_FALSE(second.held());
    }
    // The first holder's end released the folder, so the lock can be taken at once.
    FolderLock again(f.path(), FolderLock::Wait::DontBlock);
    EXPECT_TRUE(again.held());
}
