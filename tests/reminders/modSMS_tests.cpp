/*
 * Checks the text side of SMS sending without a modem: converting a message to the modem's bytes,
 * naming the operator, and judging a reply. GetOperator() takes the quoted operator out of the
 * AT+COPS? answer and resolves a numeric code as OperatorName() does, from a table in a folder
 * under CADRELLE_HOME. That variable belongs to the whole process, so tests that supply a table
 * set it and put it back. judgeReply() compares what came in with what was sent, to tell an echo
 * from an answer.
 */
#include "reminders/modDeclaresSMS.h"
#include "reminders/modSMS.h"
#include "reminders/modSMSReply.h"

#include "TestSupport.h"

#include "platform/text/Cp1252.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace cadrelle::reminders;
using cadrelle::testing::TempFolder;

TEST(ConvertToGSM, FrenchTextBecomesTheModemsBytes) {
    // One byte per character: é gives 85 three times, à gives 7F, and the unaccented letters and
    // the space keep their ASCII codes.
    EXPECT_EQ(ConvertToGSM(QStringLiteral("Réservé à")), QByteArray::fromHex("52857365727685207F"));

    // Three outcomes for a special character: a code of its own (è 84, é 85, ù 86, ä 7B), the bare
    // letter when there is none (É gives E), or several bytes (€ gives "Euro"). Both ç and Ç give
    // 89.
    const struct {
        const char16_t* text;
        QByteArray bytes;
    } cases[] = {
        {u"@£$", QByteArray::fromHex("808182")},
        {u"èéùçÇäà", QByteArray::fromHex("8485868989"
                                         "7B7F")},
        {u"ÉÊËêëâÂÄ", "EEEeeaAA"},
        {u"üûÛÜöôÖÔïîÏÎ", "uuUUooOOiiII"},
        {u"10 €", "10 Euro"},
        {u"Prix: 5€.", "Prix: 5Euro."},
        {u"abc XYZ 0123 ;:", "abc XYZ 0123 ;:"},
        {u"\r", "\r"},                        // copied; the sending drops it
        {u"ÿ…", QByteArray::fromHex("FF85")}, // other characters: Windows-1252
        {u"ŵ", "?"},                          // no Windows-1252 byte
        {u"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConvertToGSM(QString::fromUtf16(c.text)), c.bytes)
            << QString::fromUtf16(c.text).toStdString();
}

TEST(ConvertToGSM, EuroCountsFourWhenTheTextIsCut) {
    // 157 letters and the four bytes of "Euro" make 161, so the cut at 159 leaves "Eu". Cutting
    // the text before converting it would let the result exceed 159 bytes.
    const QString text = QString(157, QLatin1Char('x')) + QStringLiteral("€");
    const QByteArray cut = ConvertToGSM(text).left(159);
    EXPECT_EQ(cut, QByteArray(157, 'x') + "Eu");
}

namespace {

// A program folder with an operator table, for the time of one test.
class OperatorTable : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* old = std::getenv("CADRELLE_HOME");
        // Kept apart from the value, so that an unset variable is unset again rather than left
        // empty.
        hadHome_ = old != nullptr;
        if (hadHome_)
            oldHome_ = old;
        // If this fails, the test body is skipped but TearDown() still runs and restores the
        // variable.
        ASSERT_TRUE(QDir(home_.path()).mkpath(QStringLiteral("system")));
        setenv("CADRELLE_HOME", QFile::encodeName(home_.path()).constData(), 1);
    }
    void TearDown() override {
        if (hadHome_)
            setenv("CADRELLE_HOME", oldHome_.c_str(), 1);
        else
            unsetenv("CADRELLE_HOME");
    }
    // Written under a name in another letter case than the program asks for.
    void writeTable(const QString& text) {
        // The folder name is in lower case too. The table is looked up at each call, so a test can
        // first ask without a table and then write one.
        cadrelle::testing::writeBytes(home_.file(QStringLiteral("system/OPÉRATEURS.txt")),
                                      cadrelle::text::toCp1252(text));
    }

    TempFolder home_;
    bool hadHome_ = false;
    // A copy, because setenv() may invalidate the text that getenv() returned.
    std::string oldHome_;
};

} // namespace

TEST_F(OperatorTable, CodesAreNamedFromTheTableTheLastMatchWinning) {
    // 20810 has two lines, and the later one gives "SFR Mobile". The last line has no number in
    // front and must not disturb the lookup.
    writeTable(QStringLiteral("20801; Orange F; réseau\r\n"
                              "20810; SFR\r\n"
                              "20820; Bouygues Télécom\r\n"
                              "20810; SFR Mobile\r\n"
                              "Sans numéro; Inutile\r\n"));
    const struct {
        const char* code;
        const char16_t* name;
    } cases[] = {
        {"20801", u"Orange F"}, // name ends at the next "; "
        {"20810", u"SFR Mobile"},
        {"20820", u"Bouygues Télécom"},
        {"20899", u"20899"}, // no line: the code unchanged
        {"Orange F", u"Orange F"},
        {"+COPS: 1", u"+COPS: 1"}, // no number: never looked up as code 0
        {"", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OperatorName(QString::fromLatin1(c.code)), QString::fromUtf16(c.name)) << c.code;

    // The answer carries the code 20810, which the table turns into a name; in the next answer the
    // operator is already a name and passes through unchanged.
    EXPECT_EQ(GetOperator(QStringLiteral("\r\n+COPS: 0,2,\"20810\"\r\n\r\nOK\r\n")),
              QStringLiteral("SFR Mobile"));
    EXPECT_EQ(GetOperator(QStringLiteral("\r\n+COPS: 0,0,\"Orange F\"\r\n\r\nOK\r\n")),
              QStringLiteral("Orange F"));
}

TEST_F(OperatorTable, AMatchingLineWithoutSeparatorOrNoTableKeepsTheCode) {
    // Must come before writeTable(): it covers the missing file, where the code itself is
    // returned.
    EXPECT_EQ(OperatorName(QStringLiteral("20801")), QStringLiteral("20801")); // no table yet
    // Both lines match 20801 and the last one wins, although it has no "; " and so gives no name.
    // The code is returned, not the "Orange F" of the earlier line.
    writeTable(QStringLiteral("20801; Orange F\r\n20801 sans séparateur\r\n"));
    EXPECT_EQ(OperatorName(QStringLiteral("20801")), QStringLiteral("20801"));
}

TEST(GetOperator, CleansTheAnswer) {
    // No table is set up, since the quoted operators here are names and not codes. The echo
    // "AT+COPS?" has a question mark where the answer line has a colon, so it is not taken for
    // that line. In the +CMTI: cases, taking the first quoted text would give "SM" as the
    // operator.
    const struct {
        const char* reply;
        const char* name;
    } cases[] = {
        {"", "Inconnu"},
        {"+COPS: 0,0,\"\"\r\nOK", "Inconnu"},                               // empty quotes
        {"\r\n+COPS: 1\r\n\r\nOK\r\n", "Inconnu"},                          // no operator
        {"\r\n+COPS: 0\r\n\r\nOK\r\n", "Inconnu"},                          // not registered
        {"AT+COPS?\r\r\n+COPS: 0\r\n\r\nOK\r\n", "Inconnu"},               // echo never read
        {"AT+COPS?\r\r\n+COPS: 0,0,\"SFR\"\r\n\r\nOK\r\n", "SFR"},
        {"+COPS: 0,0,\"Free\r\n", "Free"}, // no closing quote
        {"+COPS: 0,0,\"\x01\x02\x03\x04\x05X\"", "\x05X"}, // four leading removed, no more
        // Only the +COPS: line names the operator, not a notice around it.
        {"\r\n+CMTI: \"SM\",3\r\n+COPS: 0,0,\"Orange F\"\r\n\r\nOK\r\n", "Orange F"},
        {"\r\n+COPS: 0,0,\"Bouygues\"\r\n+CMTI: \"SM\",3\r\nOK\r\n", "Bouygues"},
        {"\r\n+CMTI: \"SM\",3\r\n+COPS: 0\r\nOK\r\n", "Inconnu"},
        {"\r\n+CMTI: \"SM\",3\r\nOK\r\n", "Inconnu"}, // no +COPS: line at all
        {"\"Orange F\"\r\nOK\r\n", "Inconnu"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetOperator(QString::fromLatin1(c.reply)), QString::fromLatin1(c.name))
            << c.reply;
}

TEST(JudgeReply, OnlyFinalResultLinesAndThePromptAfterCmgsCount) {
    using V = ReplyVerdict;
    // Pending means keep waiting. A result counts as a whole, ended line: "\r\nO" and "\r\nOK" are
    // both pending until the line end arrives. When the sent text is itself "OK", the first "OK"
    // line is its echo, and the one after +CMGS: 4 decides. With prompt true, ">" is awaited and
    // needs no line end after it.
    const struct {
        const char* received;
        const char* sent;
        const char* ok;
        bool prompt;
        V verdict;
    } cases[] = {
        {"\r\nOK\r\n", "AT\r", "OK", false, V::Succeeded},
        {"AT\r\r\nOK\r\n", "AT\r", "OK", false, V::Succeeded}, // echo
        {"AT\r\r\nO", "AT\r", "OK", false, V::Pending},        // not all there
        {"AT\r\r\nOK", "AT\r", "OK", false, V::Pending},       // line not ended
        {"\r\nERROR\r\n", "AT\r", "OK", false, V::Failed},
        {"\r\n+CMS ERROR: 500\r\n", "x\x1a", "OK", false, V::Failed},
        {"\r\n+CME ERROR: 30\r\n", "AT+COPS?\r", "OK", false, V::Failed},
        {"\r\n+CMS ERRORS\r\n", "AT\r", "OK", false, V::Pending},
        {"\r\nOK\r\n\r\nERROR\r\n", "AT\r", "OK", false, V::Succeeded}, // success wins
        {"\r\n+COPS: 0,0,\"OK\"\r\n", "AT+COPS?\r", "OK", false, V::Pending},
        {"\r\nNOT OK\r\n", "AT\r", "OK", false, V::Pending},
        // The prompt answers AT+CMGS, and nothing else.
        {"AT+CMGS=\"+33612345678\"\r\r\n> ", "AT+CMGS=\"+33612345678\"\r", ">", true, V::Succeeded},
        {"\r\n> ", "AT+CMGS=\"0612\"\r", ">", true, V::Succeeded},
        {"\r\n> ", "AT\r", "OK", false, V::Pending},
        {"\r\nERROR\r\n", "AT+CMGS=\"0612\"\r", ">", true, V::Failed},
        // A message text holding "OK" or ">" is echoed, not an answer.
        {"OK", "OK\x1a", "OK", false, V::Pending},
        {"OK\r\n", "OK\x1a", "OK", false, V::Pending},
        {"OK\r\n+CMGS: 4\r\n\r\nOK\r\n", "OK\x1a", "OK", false, V::Succeeded},
        {"a > b\r\n", "a > b\x1a", "OK", false, V::Pending},
        {"\r\n>\r\n", "x\x1a", "OK", false, V::Pending},
    };
    // "ERROR" is the one failure word passed in, yet +CMS ERROR: and +CME ERROR: lines must be
    // recognised as failures as well.
    for (const auto& c : cases)
        EXPECT_EQ(judgeReply(QString::fromLatin1(c.received), QString::fromLatin1(c.sent),
                             QString::fromLatin1(c.ok), QStringLiteral("ERROR"), c.prompt),
                  c.verdict)
            << QByteArray(c.received).toHex().toStdString();

    // The command must stand at the start, in either letter case. AT+CMGF shares its first six
    // characters with AT+CMGS but brings no prompt, and a message that merely mentions AT+CMGS is
    // not a command.
    EXPECT_TRUE(isPromptCommand("AT+CMGS=\"+33612345678\""));
    EXPECT_TRUE(isPromptCommand("at+cmgs=\"0612\""));
    EXPECT_FALSE(isPromptCommand("AT+CMGF=1"));
    EXPECT_FALSE(isPromptCommand("Bonjour AT+CMGS"));
}

TEST(ComPortExists, ThereIsNoPortZeroAndAPathMustExist) {
    // Numbers below 1 are refused; a port may also be given as a path, which has to exist.
    EXPECT_FALSE(ComPortExists(0));
    EXPECT_FALSE(ComPortExists(-1));
    EXPECT_FALSE(ComPortExists(QStringLiteral("/nonexistent/ttyUSB0")));
}

TEST(OperatorTableFile, TheSuppliedTableNamesTheFrenchNetworks) {
    // The table shipped beside the program, read the way the program reads it.
    TempFolder home;
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("System")));
    // (__FILE__ may be relative to the build folder: the data folder is not.)
    const QString source =
        QStringLiteral(CADRELLE_REMINDERS_TEST_DATA "/../../../reminders/modSMSOperateurs.txt");
    // The supplied file has another name, so it is copied to the place and name under which the
    // program looks for it.
    ASSERT_TRUE(QFile::copy(source, home.file(QStringLiteral("System/Opérateurs.txt"))));
    const char* old = std::getenv("CADRELLE_HOME");
    // This test does not use the fixture, so it saves the variable and puts it back itself.
    const std::string oldHome = old ? old : "";
    setenv("CADRELLE_HOME", QFile::encodeName(home.path()).constData(), 1);
    // Takes the whole way from the modem's answer through the quoted code to the supplied table;
    // the lines below ask for a code directly.
    EXPECT_EQ(GetOperator(QStringLiteral("+COPS: 0,2,\"20801\"\r\nOK")),
              QStringLiteral("Orange F"));
    EXPECT_EQ(OperatorName(QStringLiteral("20810")), QStringLiteral("SFR"));
    EXPECT_EQ(OperatorName(QStringLiteral("20815")), QStringLiteral("Free"));
    // Written without accents in the supplied table, unlike the small tables made up by the other
    // tests.
    EXPECT_EQ(OperatorName(QStringLiteral("20820")), QStringLiteral("Bouygues Telecom"));
    if (old)
        setenv("CADRELLE_HOME", oldHome.c_str(), 1);
    else
        unsetenv("CADRELLE_HOME");
}
