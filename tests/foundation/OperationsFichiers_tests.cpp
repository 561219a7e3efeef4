/*
 * Runs the folder, file and wait helpers against real files in temporary folders and checks both
 * the result and what is left on disk. Errors come back in different ways: MakeDirectoryTree and
 * ReadWholeFile throw a FileError with a number, RemoveFile returns the number, and WriteWholeFile
 * asks or tells the user. Tests that expect a prompt, a message or a wait create a RecordingUi
 * before the call, queue any answers in it and read its record afterwards. Cases that rely on file
 * permissions are skipped for root, who is not bound by them.
 */
#include "foundation/OperationsFichiers.h"

#include "TestSupport.h"
#include "platform/ui/RecordingUi.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace cadrelle::foundation;
using cadrelle::testing::readBytes;
using cadrelle::testing::TempFolder;
using cadrelle::testing::writeBytes;
using cadrelle::ui::RecordingUi;

TEST(MakeDirectoryTree, CreatesEveryFolderBeforeTheLastSeparator) {
    TempFolder tmp;
    // The closing separator makes 2024 a folder to create; without it, 2024 would be taken as a
    // file name.
    MakeDirectoryTree(tmp.path() + "/Log/2024/");
    EXPECT_TRUE(QDir(tmp.path() + "/Log/2024").exists());
    // A trailing file name is not created; existing levels are fine.
    MakeDirectoryTree(tmp.path() + "\\Log\\2025\\20250101_1.txt");
    // Backslashes separate levels just as slashes do, so this path ends up under the same Log
    // folder.
    EXPECT_TRUE(QDir(tmp.path() + "/Log/2025").exists());
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/Log/2025/20250101_1.txt"));
    MakeDirectoryTree(tmp.path() + "/Log/2024/");
    // An existing folder in another letter case is used, not doubled.
    MakeDirectoryTree(tmp.path() + "/LOG/2026/");
    EXPECT_TRUE(QDir(tmp.path() + "/Log/2026").exists());
    EXPECT_FALSE(QDir(tmp.path() + "/LOG").exists());
}

TEST(MakeDirectoryTree, ASingleNameIsOneFolderAndItsFailureIsAnError) {
    TempFolder tmp;
    // The bare name below is resolved against the current folder, which the whole process shares,
    // so it is saved here and put back at the end.
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(tmp.path()));
    // With no separator the name itself is the folder. Its failures are raised, unlike those of
    // the levels of a longer path, so the second call gives error 75.
    MakeDirectoryTree("Single");
    EXPECT_TRUE(QDir(tmp.path() + "/Single").exists());
    try {
        MakeDirectoryTree("Single");
        ADD_FAILURE() << "an existing folder must be an error";
    } catch (const FileError& e) {
        EXPECT_EQ(e.number(), 75);
    }
    EXPECT_THROW(MakeDirectoryTree(""), FileError);
    QDir::setCurrent(saved);
}

TEST(MakeDirectoryTree, APathThatCannotBeCreatedLeavesNothingBehind) {
    TempFolder tmp;
    writeBytes(tmp.file("blocker"), "x");
    // A file stands where a folder should: nothing below it is created and
    // no error is raised (failures of the levels are ignored).
    MakeDirectoryTree(tmp.path() + "/blocker/sub/");
    EXPECT_FALSE(QDir(tmp.path() + "/blocker/sub").exists());
    // The file in the way must keep its content and not be replaced by a folder.
    EXPECT_EQ(readBytes(tmp.file("blocker")), QByteArray("x"));
}

TEST(FileExists, OnlyFilesWhoseLengthCanBeRead) {
    TempFolder tmp;
    // A length of zero is still a readable length, so an empty file exists. A folder, a missing
    // parent or an empty name gives false without an exception.
    writeBytes(tmp.file("Patients.mdb"), "");
    EXPECT_TRUE(FileExists(tmp.file("Patients.mdb")));
    EXPECT_TRUE(FileExists(tmp.file("patients.MDB")));
    EXPECT_FALSE(FileExists(tmp.file("Config.mdb")));
    EXPECT_FALSE(FileExists(tmp.path()));
    EXPECT_FALSE(FileExists(tmp.path() + "/nofolder/x"));
    EXPECT_FALSE(FileExists(""));
}

TEST(WriteWholeFile, ReplacesALongerFileWithExactlyTheNewBytes) {
    TempFolder tmp;
    RecordingUi ui;
    // The path is a modifiable variable because WriteWholeFile can put a corrected name into it;
    // here it must come back unchanged.
    QString path = tmp.file("~maps.htm");
    // The old content is much longer than the new one, so any tail left by an overwrite without
    // truncation would show in the comparison.
    writeBytes(path, QByteArray(5000, 'o'));
    WriteWholeFile("Adresse : 12 rue de l'Église €", path);
    EXPECT_EQ(readBytes(path), QByteArray("Adresse : 12 rue de l'\xc9glise \x80"));
    EXPECT_EQ(path, tmp.file("~maps.htm"));
    EXPECT_TRUE(ui.calls().empty());
    // Hidden files are listed too, so a temporary file left beside the target would make this
    // fail.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"~maps.htm"});
}

TEST(WriteWholeFile, AnInvalidNameAsksForAnotherOne) {
    TempFolder tmp;
    RecordingUi ui;
    // A path ending in a separator names no file, which leads to the prompt for another name and
    // not to the error box.
    const QString invalid = tmp.path() + "/";
    ui.answerInputs({tmp.file("corrigé.htm")});
    QString path = invalid;
    WriteWholeFile("data", path);
    EXPECT_EQ(path, tmp.file("corrigé.htm"));
    EXPECT_EQ(readBytes(path), QByteArray("data"));
    const auto inputs = ui.inputs();
    ASSERT_EQ(inputs.size(), 1u);
    EXPECT_EQ(inputs[0].text,
              "Le nom '" + invalid + "' \r\nparait invalide : Merci de le corriger :");
    EXPECT_EQ(inputs[0].title, "Nom Invalide...");
    EXPECT_EQ(inputs[0].defaultText, invalid);
}

// An empty string stands for a confirmed empty answer and an empty optional for Cancel. Both must
// end the call after one prompt, with no message and no file.
TEST(WriteWholeFile, AnEmptyAnswerOrCancelWritesNothing) {
    for (const std::optional<QString>& answer :
         {std::optional<QString>(QString()), std::optional<QString>()}) {
        TempFolder tmp;
        RecordingUi ui;
        ui.answerInputs({answer});
        // 300 characters exceed the 255-byte limit that usual Unix file systems set for one name,
        // so this name is invalid although its folder exists.
        QString path = tmp.file(QString(300, u'n'));
        WriteWholeFile("data", path);
        EXPECT_EQ(ui.inputs().size(), 1u);
        EXPECT_TRUE(ui.messages().empty());
        EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::Files).isEmpty());
    }
}

TEST(WriteWholeFile, OtherFailuresShowTheErrorBoxAndKeepTheOldFile) {
    TempFolder tmp;
    RecordingUi ui;
    // The name is well formed and only its folder is missing, so error 76 is shown, no other name
    // is asked for, and the folder is not created.
    QString missingFolder = tmp.path() + "/absent/file.txt";
    WriteWholeFile("data", missingFolder);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, "Erreur : 76\r\nChemin d'accès introuvable");
    EXPECT_EQ(ui.messages()[0].title, "Erreur");
    EXPECT_EQ(ui.messages()[0].style, cadrelle::ui::vbExclamation);
    EXPECT_FALSE(QDir(tmp.path() + "/absent").exists());

    if (getuid() != 0) {
        // Drops the message of the first case, so that the count of one below belongs to this
        // write alone.
        ui.clear();
        QString readOnly = tmp.file("old.txt");
        writeBytes(readOnly, "old");
        // Only the file is read-only; its folder stays writable. Putting a new file in its place
        // by renaming would succeed, yet the write must be refused with error 70.
        QFile::setPermissions(readOnly, QFileDevice::ReadOwner);
        WriteWholeFile("new", readOnly);
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_EQ(ui.messages()[0].text, "Erreur : 70\r\nPermission refusée");
        EXPECT_EQ(readBytes(readOnly), QByteArray("old"));
    }
}

TEST(ReadWholeFile, ReadsBytesAsWindows1252) {
    TempFolder tmp;
    writeBytes(tmp.file("Html.htm"), "caf\xe9 \x80\r\n");
    writeBytes(tmp.file("empty.txt"), "");
    // The name differs in case from the file on disk and is still found. The line ending comes
    // back as CR LF, not shortened to LF.
    EXPECT_EQ(ReadWholeFile(tmp.file("HTML.htm")), "café €\r\n");
    EXPECT_EQ(ReadWholeFile(tmp.file("empty.txt")), "");
}

TEST(ReadWholeFile, AHiddenFileIsNotFound) {
    TempFolder tmp;
    RecordingUi ui;
    // The leading dot is what makes a file hidden on Unix.
    writeBytes(tmp.file(".hidden"), "x");
    try {
        ReadWholeFile(tmp.file(".hidden"));
        ADD_FAILURE() << "a hidden file must not be read";
    } catch (const FileError& e) {
        EXPECT_EQ(e.number(), 53);
    }
    // It exists, so there was no wait.
    EXPECT_EQ(ui.count(RecordingUi::Kind::Wait), 0);
}

TEST(ReadWholeFile, AMissingFileGetsOneThreeSecondWaitThenError53) {
    TempFolder tmp;
    RecordingUi ui;
    int ticks = 0;
    QTimer timer;
    // The timer can tick only while events are processed, so the ticks show whether the wait
    // blocks the program.
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(100);
    QElapsedTimer clock;
    clock.start();
    try {
        ReadWholeFile(tmp.file("absent.txt"));
        ADD_FAILURE() << "a missing file must be an error";
    } catch (const FileError& e) {
        EXPECT_EQ(e.number(), 53);
        EXPECT_EQ(e.description(), "Fichier introuvable");
    }
    EXPECT_GE(clock.elapsed(), 3000);
    // Two waits of three seconds would reach 6000 ms, so this bound also proves that there was a
    // single one.
    EXPECT_LT(clock.elapsed(), 6000);
    // Three seconds at 100 ms allow about 30 ticks; asking for 10 leaves room for a slow machine.
    EXPECT_GE(ticks, 10); // the windows stayed alive during the wait
    EXPECT_EQ(ui.cursorHistory(), (std::vector<bool>{true, false}));
    ASSERT_EQ(ui.calls(RecordingUi::Kind::Wait).size(), 1u);
    EXPECT_EQ(ui.calls(RecordingUi::Kind::Wait)[0].seconds, 3.0);
}

TEST(RemoveFile, ResultNumbers) {
    TempFolder tmp;
    writeBytes(tmp.file("Html.htm"), "x");
    EXPECT_EQ(RemoveFile(tmp.file("html.HTM")), 0);
    EXPECT_FALSE(QFile::exists(tmp.file("Html.htm")));
    EXPECT_EQ(RemoveFile(tmp.file("Html.htm")), 53);
    // A missing parent folder gives 53, the same number as a missing file, whereas WriteWholeFile
    // reports 76 for it.
    EXPECT_EQ(RemoveFile(tmp.path() + "/nofolder/x"), 53);
    QDir(tmp.path()).mkdir("folder");
    EXPECT_EQ(RemoveFile(tmp.file("folder")), 75);
    EXPECT_TRUE(QDir(tmp.file("folder")).exists());
    if (getuid() != 0) {
        QDir(tmp.path()).mkdir("locked");
        writeBytes(tmp.file("locked/f"), "keep");
        // Deleting a file needs write permission on its folder, not on the file. Execute
        // permission stays so that the file can still be reached.
        QFile::setPermissions(tmp.file("locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        EXPECT_EQ(RemoveFile(tmp.file("locked/f")), 70);
        // Write permission is given back so that the folder's content can be deleted again.
        QFile::setPermissions(tmp.file("locked"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner);
        EXPECT_EQ(readBytes(tmp.file("locked/f")), QByteArray("keep"));
    }
}

TEST(WaitSeconds, ShowsTheHourglassAndKeepsTimersRunningForTheElapsedTime) {
    RecordingUi ui;
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        // Checked at each tick, so the hourglass must be showing during the wait itself; the
        // history below proves only that it went on and then off.
        EXPECT_TRUE(ui.isBusyCursor());
    });
    timer.start(20);
    QElapsedTimer clock;
    clock.start();
    WaitSeconds(0.25);
    EXPECT_GE(clock.elapsed(), 250);
    EXPECT_LT(clock.elapsed(), 2000);
    // 250 ms at 20 ms allow about 12 ticks, so 5 is a loose minimum.
    EXPECT_GE(ticks, 5);
    EXPECT_EQ(ui.cursorHistory(), (std::vector<bool>{true, false}));
    EXPECT_FALSE(ui.isBusyCursor());
}
