// The cadrelle-cipher program, run as a user runs it.
#include "TestSupport.h"
#include "foundation/EnCryptX.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <gtest/gtest.h>

using cadrelle::foundation::EnCryptX;
using cadrelle::testing::binFolder;
using cadrelle::testing::TempFolder;
using cadrelle::testing::writeBytes;

namespace {

// Must stay equal to the SharedCipherKey that SetUp writes to Agenda.ini: the tests encrypt and
// decrypt with this constant while the program reads the file.
const QString kKey = QStringLiteral("%&RmzP@wHj362Q417");

struct ToolRun {
    // Stays outside the codes that the tests expect from the program, which are 0, 1 and 2.
    int exitCode = -1;
    QString out;
    QString err;
};

ToolRun runTool(const QString& home, const QStringList& args) {
    QProcess p;
    // Starts from the current environment so that the program still finds what it needs to run;
    // only the home folder is replaced, and only for the child process.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("CADRELLE_HOME", home);
    p.setProcessEnvironment(env);
    p.start(binFolder() + "/cadrelle-cipher", args);
    // An ASSERT would not compile here, because it returns without a value and this function
    // returns a ToolRun.
    EXPECT_TRUE(p.waitForFinished(30000)) << "cadrelle-cipher did not run";
    ToolRun r;
    // After a crash exitCode() is not meaningful, so -1 is reported and cannot pass for a normal
    // result.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

class CipherTool : public ::testing::Test {
  protected:
    void SetUp() override {
        writeBytes(home.file("Agenda.ini"),
                   "; installation\r\n[Agenda1]\r\nPathDB1=/srv/agenda/\r\n"
                   "[Cadrelle]\r\nSharedCipherKey=%&RmzP@wHj362Q417\r\n");
    }
    TempFolder home;
};

} // namespace

TEST_F(CipherTool, EncryptPrintsUppercaseHexThatTheCipherReadsBack) {
    const ToolRun r = runTool(home.path(), {"encrypt", "12;Dr Müller €"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString hex = r.out.trimmed();
    // 64 hex digits are 32 bytes, or four Blowfish blocks of 8 bytes.
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{64}$").match(hex).hasMatch()) << hex.toStdString();
    EXPECT_TRUE(r.err.isEmpty());
    EXPECT_EQ(EnCryptX().DecryptString(hex, kKey, true), "12;Dr Müller €");
}

TEST_F(CipherTool, DecryptPrintsThePlainText) {
    const QString hex = EnCryptX().EncryptString("007 é", kKey, true);
    // Encryption prints capitals, but the program must read lowercase digits too.
    const ToolRun r = runTool(home.path(), {"decrypt", hex.toLower()});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "007 é\n");
}

TEST_F(CipherTool, UndecipherableTextsFailWithTheCiphersMessage) {
    // Each case gets one check further. 31 digits cannot form whole bytes; 32 letters Z have a
    // valid length but are not hex digits; a text made with another key is valid hex, and its
    // decrypted size makes no sense.
    const QString good = EnCryptX().EncryptString("1", kKey, true);
    const struct {
        QString text;
        QString reason;
    } cases[] = {
        {good.left(31), "Incorrect hexadecimal text length in Blowfish decryption"},
        {"ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ", "Incorrect hexadecimal digit in Blowfish decryption"},
        {EnCryptX().EncryptString("1", "another key", true),
         "Incorrect size descriptor in Blowfish decryption"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const ToolRun r = runTool(home.path(), {"decrypt", c.text});
        EXPECT_EQ(r.exitCode, 1);
        // Error text goes to the error stream alone, so standard output stays empty on failure.
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_EQ(r.err, "Erreur de décryptage : \n" + c.reason + "\n");
    }
}

TEST_F(CipherTool, AMissingKeyIsAClearFailure) {
    TempFolder empty;
    // The file exists but lacks the key, and the message must name both the missing key and the
    // file searched.
    writeBytes(empty.file("Agenda.ini"), "[Agenda1]\r\nPathDB1=/srv/agenda/\r\n");
    const ToolRun r = runTool(empty.path(), {"encrypt", "7"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(r.err.contains("SharedCipherKey")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(empty.file("Agenda.ini"))) << r.err.toStdString();
}

TEST_F(CipherTool, WrongUsage) {
    for (const QStringList& args :
         {QStringList{}, QStringList{"encrypt"}, QStringList{"scramble", "x"},
          QStringList{"decrypt", "a", "b"}}) {
        const ToolRun r = runTool(home.path(), args);
        // Code 2 marks a wrong call: no command, no text, an unknown command or one argument too
        // many. Code 1 is for a proper call that fails.
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.startsWith("usage: cadrelle-cipher"));
    }
}
