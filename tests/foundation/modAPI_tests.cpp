/*
 * Exercises the small system helpers against real files and the real environment: reading the
 * cipher key from an ini file, deciphering a parameter with it, login and host names, opening a
 * file, and closing a window by title. The decipher tests first point CADRELLE_HOME at a temporary
 * folder, because the key is looked up in the Agenda.ini found there. Message boxes go to a
 * RecordingUi and opened addresses to a UrlCatcher, so that nothing reaches a real desktop.
 */
#include "foundation/modAPI.h"

#include "TestSupport.h"
#include "foundation/EnCryptX.h"
#include "platform/ui/RecordingUi.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QSysInfo>
#include <QUrl>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace cadrelle::foundation;
using cadrelle::testing::TempFolder;
using cadrelle::testing::writeBytes;
using cadrelle::ui::RecordingUi;

namespace {

const QString kKey = QStringLiteral("%&RmzP@wHj362Q417");

// Points the program folder at a temporary folder for one test.
class ProgramFolder {
  public:
    // The old value is read while the members are built, before the body overwrites the variable.
    // The folder is declared first, so its path exists by then.
    ProgramFolder() : saved_(qgetenv("CADRELLE_HOME")) {
        qputenv("CADRELLE_HOME", tmp_.path().toLocal8Bit());
    }
    // Runs before the members are destroyed, so the variable stops naming the folder before the
    // folder goes away.
    ~ProgramFolder() { qputenv("CADRELLE_HOME", saved_); }
    QString file(const QString& name) const { return tmp_.file(name); }

  private:
    TempFolder tmp_;
    QByteArray saved_;
};

} // namespace

// Receives what the desktop is asked to open.
class UrlCatcher : public QObject {
    Q_OBJECT
  public:
    QList<QUrl> urls;
  public slots:
    void open(const QUrl& url) { urls.append(url); }
};

TEST(SharedCipherKey, IsReadFromTheCadrelleSectionOnly) {
    TempFolder tmp;
    const QString ini = tmp.file("Agenda.ini");
    // No file yet: a missing file, a key in another section and an empty value give the same
    // result, nullopt.
    EXPECT_EQ(readSharedCipherKey(ini), std::nullopt);
    writeBytes(ini, "[Agenda1]\r\nSharedCipherKey=elsewhere\r\n");
    EXPECT_EQ(readSharedCipherKey(ini), std::nullopt);
    writeBytes(ini, "[Cadrelle]\r\nSharedCipherKey=\r\n");
    EXPECT_EQ(readSharedCipherKey(ini), std::nullopt);
    // Section and key names match in any case, and a stray line or a comment before them does not
    // stop the reading.
    writeBytes(ini, "junk line\r\n[cadrelle]\r\n; note\r\nsharedcipherkey=%&RmzP@wHj362Q417\r\n");
    EXPECT_EQ(readSharedCipherKey(ini), kKey);
}

TEST(DecryptParameter, DeciphersWithTheKeyOfAgendaIni) {
    ProgramFolder home;
    writeBytes(home.file("Agenda.ini"), "[Cadrelle]\r\nSharedCipherKey=%&RmzP@wHj362Q417\r\n");
    RecordingUi ui;
    const QString line = EnCryptX().EncryptString("007", kKey, true);
    EXPECT_EQ(DecryptParameter(line), "007");
    // The cipher text may arrive in lower case and still deciphers to the same value.
    EXPECT_EQ(DecryptParameter(line.toLower()), "007");
    EXPECT_EQ(DecryptParameter(""), "");
    EXPECT_TRUE(ui.messages().empty());
    // Not a cipher text: the cipher's own box, and nothing.
    EXPECT_EQ(DecryptParameter("hello"), "");
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_TRUE(ui.messages()[0].text.startsWith("Erreur de décryptage : \n"));
}

TEST(DecryptParameter, AMissingKeyIsAClearError) {
    ProgramFolder home;
    RecordingUi ui;
    // An empty command line needs no key and says nothing.
    EXPECT_EQ(DecryptParameter(""), "");
    EXPECT_TRUE(ui.messages().empty());
    // The cipher text itself is valid, so the one thing lacking is the key: this fresh folder
    // holds no Agenda.ini.
    EXPECT_EQ(DecryptParameter(EnCryptX().EncryptString("1", kKey, true)), "");
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, missingCipherKeyMessage(home.file("Agenda.ini")));
    EXPECT_TRUE(ui.messages()[0].text.contains("SharedCipherKey"));
    EXPECT_EQ(ui.messages()[0].title, "Cadrelle");
    EXPECT_EQ(ui.messages()[0].style, cadrelle::ui::vbCritical);
}

TEST(SystemNames, LoginAndHostNames) {
    EXPECT_FALSE(GetWindowsUserName().isEmpty());
    EXPECT_LE(GetWindowsUserName().size(), 249);
    EXPECT_EQ(GetComputerNameText(), QSysInfo::machineHostName().left(249));
    EXPECT_FALSE(GetComputerNameText().contains(QChar(0)));
}

TEST(ShellOpen, HandsAnExistingFileToTheDesktop) {
    TempFolder tmp;
    writeBytes(tmp.file("Cadrelle.chm"), "help");
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("file", &catcher, "open");
    // The name differs from the file on disk in case only. As with the Windows call, a result
    // above 32 means success and 2 means file not found.
    EXPECT_GT(ShellOpen(tmp.file("cadrelle.CHM")), 32);
    EXPECT_EQ(ShellOpen(tmp.file("absent.chm")), 2);
    QDesktopServices::unsetUrlHandler("file");
    // One address for two calls: the absent file never reached the handler.
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0], QUrl::fromLocalFile(tmp.file("Cadrelle.chm")));
}

TEST(CloseWindowByTitle, ReturnsAtOnce) {
    RecordingUi ui;
    QElapsedTimer clock;
    clock.start();
    CloseWindowByTitle("Modem USB HSPA");
    EXPECT_LT(clock.elapsed(), 500);
    EXPECT_TRUE(ui.calls().empty());
}

#include "modAPI_tests.moc"
