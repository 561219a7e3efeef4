// A save over two files (a linked base and the agenda base, in two folders,
// one transaction) killed half-way, then opened by a workstation that
// reaches the share by another path. SQLite writes the full path of the
// transaction's super-journal into each journal; here the parent folder of
// both bases is renamed between the kill and the next open, as another
// mount point of the share would show them.

#include "JetFixture.h"
#include "StorageFixture.h"
#include "platform/jet/Connection.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <cstring>
#include <memory>
#include <random>
#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace cadrelle::jet;
using namespace cadrelle::jet::testing;
using cadrelle::testing::TempFolder;

namespace {

std::unique_ptr<QProcess> start(const QStringList& args) {
    auto p = std::make_unique<QProcess>();
    p->setProcessChannelMode(QProcess::SeparateChannels);
    p->start(cadrelle::testing::binFolder() + "/jet_worker", args);
    EXPECT_TRUE(p->waitForStarted(10000));
    return p;
}

QString run(const QStringList& args) {
    auto p = start(args);
    EXPECT_TRUE(p->waitForFinished(120000));
    return QString::fromUtf8(p->readAllStandardOutput()).trimmed();
}

// The share: folder "linked" holds the linked base, folder "agenda" the
// agenda's base, both under one parent folder that can be renamed.
class Share {
  public:
    Share() : share_(root_.path() + "/cabinet") {
        for (const QString& path : {linked(), agenda()}) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            Database db = Database::create(path);
            db.createTable(iniTable());
            db.execute("INSERT INTO Ini (Section, Item, Valeur) VALUES ('Compteur', 'n', '0')");
        }
    }
    QString linked() const { return share_ + "/linked/patients.mdb"; }
    QString agenda() const { return share_ + "/agenda/Patients.mdb"; }
    // Another path to the same folders.
    void reachByAnotherPath() {
        const QString other = root_.path() + "/partage" + QString::number(++moves_);
        ASSERT_TRUE(QDir().rename(share_, other));
        share_ = other;
    }
    // The super-journals beside both bases, and their journals that SQLite
    // would still roll back (a journal killed before its header was
    // complete begins with zeros: it stays, ignored, until the next write).
    QStringList leftOver() const {
        QStringList out;
        for (const QString& folder : {share_ + "/linked", share_ + "/agenda"}) {
            const QDir dir(folder);
            out << dir.entryList({"*-mj*"}, QDir::Files | QDir::Hidden);
            for (const QString& journal : dir.entryList({"*-journal"}, QDir::Files)) {
                QFile f(dir.filePath(journal));
                const QByteArray first = f.open(QIODevice::ReadOnly) ? f.read(1) : QByteArray();
                if (!first.isEmpty() && first[0] != 0)
                    out << journal;
            }
        }
        return out;
    }
    bool hasJournal(const QString& base) const { return QFile::exists(base + "-journal"); }

  private:
    TempFolder root_;
    QString share_;
    int moves_ = 0;
};

// PRAGMA integrity_check on a connection of the layer (its collation).
QString integrity(const QString& path) {
    try {
        Database db = Database::open(path, OpenMode::ReadOnly);
        sqlite3* handle = db.connection()->handle();
        sqlite3_stmt* s = nullptr;
        QString result;
        if (sqlite3_prepare_v2(handle, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        else
            result = QString::fromUtf8(sqlite3_errmsg(handle));
        sqlite3_finalize(s);
        return result;
    } catch (const JetError& e) {
        return e.message();
    }
}

// A save killed at `point` of its commit; the next open goes through
// another path.
void killSave(Share& share, const QString& point) {
    auto saver = start({"linked-save-killed", share.linked(), share.agenda(), point});
    ASSERT_TRUE(saver->waitForFinished(60000));
    ASSERT_EQ(saver->exitStatus(), QProcess::CrashExit) << point.toStdString();
    ASSERT_TRUE(share.hasJournal(share.linked())) << point.toStdString();
    ASSERT_TRUE(share.hasJournal(share.agenda())) << point.toStdString();
    share.reachByAnotherPath();
}

} // namespace

// Whatever moment of the commit the kill falls on, the next workstation
// opens the pair (the linked base, then the agenda base attached, as the
// linked save does) through another path and finds both with the save, or
// both without it: undone while the super-journal was there, kept once it
// was gone.
TEST(SharePaths, AKilledLinkedSaveIsWholeThroughAnotherPath) {
    const struct {
        const char* point;
        const char* expected;
    } cases[] = {
        {"other-write", "opened 0 0"},    // the linked base written, the agenda base not
        {"super-delete", "opened 0 0"},   // both written, not committed
        {"journal-delete", "opened 1 1"}, // committed, both journals left
    };
    for (const auto& c : cases) {
        Share share;
        killSave(share, c.point);
        EXPECT_EQ(run({"open-linked", share.linked(), share.agenda()}), c.expected) << c.point;
        EXPECT_EQ(share.leftOver(), QStringList{}) << c.point;
        EXPECT_EQ(integrity(share.linked()), "ok") << c.point;
        EXPECT_EQ(integrity(share.agenda()), "ok") << c.point;
    }
}

// The agenda base opened alone cannot tell a save to undo from one that was
// committed (the super-journal lives beside the linked base, whose folder it
// does not know; a link planted beside the agenda base under its name is
// not followed): it is refused, in French, naming both bases, and left as
// it is. Opening the linked base undoes the save in both; the agenda base
// then opens.
TEST(SharePaths, TheAgendaBaseAloneIsRefusedUntilTheLinkedBaseIsOpened) {
    Share share;
    killSave(share, "other-write");
    const QDir linkedFolder = QFileInfo(share.linked()).dir();
    const QStringList superJournals = linkedFolder.entryList({"*-mj*"}, QDir::Files);
    ASSERT_EQ(superJournals.size(), 1);
    const QString planted = QFileInfo(share.agenda()).dir().filePath(superJournals[0]);
    ASSERT_TRUE(QFile::link(linkedFolder.filePath(superJournals[0]), planted));
    const QString refused = run({"open", share.agenda()});
    QFile::remove(planted);
    EXPECT_TRUE(refused.startsWith(QStringLiteral("error %1 ").arg(int(ErrorKind::CannotOpen))))
        << refused.toStdString();
    const QString french = refused.section("\nfrench ", 1);
    EXPECT_TRUE(french.contains("Patients.mdb ne peut pas être ouvert")) << french.toStdString();
    EXPECT_TRUE(french.contains("/linked/patients.mdb")) << french.toStdString();
    EXPECT_TRUE(share.hasJournal(share.agenda()));

    EXPECT_EQ(run({"open", share.linked()}), "opened");
    EXPECT_EQ(run({"open", share.agenda()}), "opened");
    EXPECT_EQ(share.leftOver(), QStringList{});
    EXPECT_EQ(run({"open-linked", share.linked(), share.agenda()}), "opened 0 0");
}

// The program names its linked bases before it opens its own: the agenda
// base opened alone then finds the super-journal beside the linked base and
// is made whole at once, the linked base with it.
TEST(SharePaths, TheAgendaBaseIsWholeWhenItsLinkedBaseIsNamedFirst) {
    for (const char* point : {"other-write", "journal-delete"}) {
        Share share;
        killSave(share, point);
        EXPECT_EQ(run({"open-related", share.agenda(), share.linked()}), "opened") << point;
        const QString expected = point == QString("other-write") ? "opened 0 0" : "opened 1 1";
        EXPECT_EQ(run({"open-linked", share.linked(), share.agenda()}), expected) << point;
        EXPECT_EQ(share.leftOver(), QStringList{}) << point;
        EXPECT_EQ(integrity(share.agenda()), "ok") << point;
    }
}

// Saves killed at random moments, each followed by an open through another
// path: the two bases always agree and are sound, and nothing is left.
TEST(SharePaths, SavesKilledAtRandomAgreeThroughAnotherPath) {
    Share share;
    std::mt19937 random(20270127);
    for (int kill = 0; kill < 12; ++kill) {
        auto saver = start({"linked-saves", share.linked(), share.agenda()});
        ASSERT_TRUE(saver->waitForReadyRead(60000));
        QThread::usleep(random() % 30000);
        ::kill(pid_t(saver->processId()), SIGKILL);
        saver->waitForFinished(10000);
        share.reachByAnotherPath();
        const QStringList opened = run({"open-linked", share.linked(), share.agenda()}).split(' ');
        ASSERT_EQ(opened.size(), 3) << opened.join(' ').toStdString();
        EXPECT_EQ(opened[1], opened[2]) << kill;
        EXPECT_EQ(share.leftOver(), QStringList{}) << kill;
        EXPECT_EQ(integrity(share.linked()), "ok") << kill;
        EXPECT_EQ(integrity(share.agenda()), "ok") << kill;
    }
}

// The practice's layout: the agenda's base and the linked patient base are
// both "Patients.mdb", in two folders of the share - "Patients" and
// "Lien/Patients" (folders of the same name), or "Agenda" and "Lien".
namespace {

enum class Folders { SameName, OtherNames };
enum class Way { RenamedParent, MountPoint };

class PracticeShare {
  public:
    PracticeShare(Folders folders, Way way)
        : real_(root_.path() + "/cabinet"), folders_(folders), way_(way) {
        share_ = real_;
        for (const QString& path : {linked(), agenda()}) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            Database db = Database::create(path);
            db.createTable(iniTable());
            db.execute("INSERT INTO Ini (Section, Item, Valeur) VALUES ('Compteur', 'n', '0')");
        }
        // The saving workstation mounts the share at a mount point of its
        // own.
        if (way_ == Way::MountPoint)
            mounted_ = mountAt(root_.path() + "/poste0");
    }
    ~PracticeShare() {
        if (way_ == Way::MountPoint && mounted_)
            ::umount2(QFile::encodeName(share_).constData(), MNT_DETACH);
    }
    bool ready() const { return way_ == Way::RenamedParent || mounted_; }
    QString linked() const {
        return share_ + (folders_ == Folders::SameName ? "/Lien/Patients/Patients.mdb"
                                                       : "/Lien/Patients.mdb");
    }
    QString agenda() const {
        return share_ +
               (folders_ == Folders::SameName ? "/Patients/Patients.mdb" : "/Agenda/Patients.mdb");
    }
    // Another path to the same folders: the parent folder renamed, or the
    // saving workstation's mount point gone and the share mounted elsewhere.
    void reachByAnotherPath() {
        const QString next = QString::number(++moves_);
        if (way_ == Way::RenamedParent) {
            const QString other = root_.path() + "/partage" + next;
            ASSERT_TRUE(QDir().rename(share_, other));
            share_ = other;
            real_ = other;
        } else {
            ASSERT_EQ(::umount2(QFile::encodeName(share_).constData(), MNT_DETACH), 0);
            mounted_ = mountAt(root_.path() + "/poste" + next);
            ASSERT_TRUE(mounted_);
        }
    }
    QStringList leftOver() const {
        QStringList out;
        for (const QString& base : {linked(), agenda()}) {
            const QDir dir = QFileInfo(base).dir();
            out << dir.entryList({"*-mj*"}, QDir::Files | QDir::Hidden);
            QFile f(base + "-journal");
            const QByteArray first = f.open(QIODevice::ReadOnly) ? f.read(1) : QByteArray();
            if (!first.isEmpty() && first[0] != 0)
                out << dir.filePath("Patients.mdb-journal");
        }
        return out;
    }
    bool hasJournal(const QString& base) const { return QFile::exists(base + "-journal"); }

  private:
    bool mountAt(const QString& point) {
        QDir().mkpath(point);
        if (::mount(QFile::encodeName(real_).constData(), QFile::encodeName(point).constData(),
                    nullptr, MS_BIND, nullptr) != 0)
            return false;
        share_ = point;
        return true;
    }
    TempFolder root_;
    QString real_, share_;
    Folders folders_;
    Way way_;
    bool mounted_ = false;
    int moves_ = 0;
};

const char* folderName(Folders f) {
    return f == Folders::SameName ? "Patients/ and Lien/Patients/" : "Agenda/ and Lien/";
}

// A save killed at `point` of its commit, then the pair opened through
// another path, the linked base first (as the linked save opens them) or
// the agenda base first (as the program starts: its linked bases named,
// then its own base opened alone).
void killAndOpen(PracticeShare& share, const char* point, bool agendaFirst,
                 const QString& expected) {
    SCOPED_TRACE(std::string(point) +
                 (agendaFirst ? ", agenda base first" : ", linked base first"));
    auto saver = start({"linked-save-killed", share.linked(), share.agenda(), point});
    ASSERT_TRUE(saver->waitForFinished(60000));
    ASSERT_EQ(saver->exitStatus(), QProcess::CrashExit)
        << saver->readAllStandardOutput().toStdString();
    ASSERT_EQ(share.hasJournal(share.linked()), std::strcmp(point, "other-journal-delete") != 0);
    ASSERT_TRUE(share.hasJournal(share.agenda()));
    share.reachByAnotherPath();
    if (agendaFirst) {
        EXPECT_EQ(run({"open-related", share.agenda(), share.linked()}), "opened");
    }
    EXPECT_EQ(run({"open-linked", share.linked(), share.agenda()}), expected);
    EXPECT_EQ(share.leftOver(), QStringList{});
    EXPECT_EQ(integrity(share.linked()), "ok");
    EXPECT_EQ(integrity(share.agenda()), "ok");
}

void killAtEachPoint(Way way) {
    const struct {
        const char* point;
        const char* expected;
    } cases[] = {
        {"other-write", "opened 0 0"},
        {"super-delete", "opened 0 0"},
        {"journal-delete", "opened 1 1"},
        {"other-journal-delete", "opened 1 1"},
    };
    for (const Folders folders : {Folders::SameName, Folders::OtherNames})
        for (const auto& c : cases)
            for (const bool agendaFirst : {false, true}) {
                SCOPED_TRACE(folderName(folders));
                PracticeShare share(folders, way);
                if (!share.ready())
                    GTEST_SKIP() << "the share cannot be mounted here";
                killAndOpen(share, c.point, agendaFirst, c.expected);
            }
}

} // namespace

// Both bases named Patients.mdb: the super-journal's change of path is the
// one that takes its recorded folder to where it lies, never one guessed
// from the other base's journal of the same name, and a save is taken as
// committed only where it certainly was. Whatever the moment of the kill
// and whichever base is opened first, the two agree.
TEST(SharePaths, TwoBasesNamedPatientsMdbAgreeThroughARenamedParentFolder) {
    killAtEachPoint(Way::RenamedParent);
}

// The same through a bind mount of the share: another mount point, as a
// workstation that mounts the share elsewhere sees it (root only).
TEST(SharePaths, TwoBasesNamedPatientsMdbAgreeThroughAnotherMountPoint) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting needs root";
    killAtEachPoint(Way::MountPoint);
}

// The agenda base opened alone, the linked base's folder unknown, in a
// folder whose name is the linked base's folder's ("Patients"): the save
// it holds is neither undone nor taken as committed, but refused in French
// until the linked base is opened, which undoes it in both.
TEST(SharePaths, TheAgendaBaseAloneInAFolderOfTheSameNameIsRefused) {
    PracticeShare share(Folders::SameName, Way::RenamedParent);
    auto saver = start({"linked-save-killed", share.linked(), share.agenda(), "other-write"});
    ASSERT_TRUE(saver->waitForFinished(60000));
    ASSERT_EQ(saver->exitStatus(), QProcess::CrashExit);
    share.reachByAnotherPath();
    const QString refused = run({"open", share.agenda()});
    EXPECT_TRUE(refused.startsWith(QStringLiteral("error %1 ").arg(int(ErrorKind::CannotOpen))))
        << refused.toStdString();
    EXPECT_TRUE(refused.section("\nfrench ", 1).contains("Patients.mdb ne peut pas être ouvert"))
        << refused.toStdString();
    EXPECT_TRUE(share.hasJournal(share.agenda()));
    EXPECT_EQ(run({"open", share.linked()}), "opened");
    EXPECT_EQ(run({"open", share.agenda()}), "opened");
    EXPECT_EQ(share.leftOver(), QStringList{});
    EXPECT_EQ(run({"open-linked", share.linked(), share.agenda()}), "opened 0 0");
}

// Saves of several pages killed at random moments in the practice's
// layout, each followed by an open through another path, either base
// first: the two bases always agree and are sound, and nothing is left.
TEST(SharePaths, SavesBetweenTwoPatientsMdbKilledAtRandomAgree) {
    std::mt19937 random(20271218);
    for (const Folders folders : {Folders::SameName, Folders::OtherNames}) {
        SCOPED_TRACE(folderName(folders));
        PracticeShare share(folders, Way::RenamedParent);
        for (int kill = 0; kill < 6; ++kill) {
            auto saver = start({"linked-saves", share.linked(), share.agenda(), "pages"});
            ASSERT_TRUE(saver->waitForReadyRead(60000));
            QThread::usleep(random() % 30000);
            ::kill(pid_t(saver->processId()), SIGKILL);
            saver->waitForFinished(10000);
            share.reachByAnotherPath();
            const bool agendaFirst = kill % 2 == 1;
            if (agendaFirst) {
                EXPECT_EQ(run({"open-related", share.agenda(), share.linked()}), "opened") << kill;
            }
            const QStringList opened =
                run({"open-linked", share.linked(), share.agenda()}).split(' ');
            ASSERT_EQ(opened.size(), 3) << opened.join(' ').toStdString();
            EXPECT_EQ(opened[1], opened[2]) << kill;
            EXPECT_EQ(share.leftOver(), QStringList{}) << kill;
            EXPECT_EQ(integrity(share.linked()), "ok") << kill;
            EXPECT_EQ(integrity(share.agenda()), "ok") << kill;
        }
    }
}

// A save that is not killed leaves nothing beside the bases: neither its
// super-journal nor the note its commit writes for a moment.
TEST(SharePaths, ACommittedSaveLeavesNothingBeside) {
    PracticeShare share(Folders::SameName, Way::RenamedParent);
    EXPECT_EQ(run({"linked-save-killed", share.linked(), share.agenda(), "none"}), "not killed");
    for (const QString& base : {share.linked(), share.agenda()})
        EXPECT_EQ(QFileInfo(base).dir().entryList(QDir::Files | QDir::Hidden).join(' '),
                  "Patients.mdb");
    EXPECT_EQ(run({"open-linked", share.linked(), share.agenda()}), "opened 1 1");
}
