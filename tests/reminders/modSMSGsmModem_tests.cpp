/*
 * Drives a GsmModem against a scripted FakeModem and checks return values, displayed messages and
 * the exact bytes the modem received. A ModemTest calls start(), which builds the fake's script
 * from line settings, shared rules and overrides, then connects; InitMobile() sends the
 * preparation commands, and SendSMS() sends AT+CMGS and then the text. The received bytes pile up
 * over one start(), so tests compare them with the preparation plus their own command. The busy
 * state belongs to the class, so a wait in one GsmModem also blocks another. The closing tests
 * check an unopened port and the text filter without a fake modem.
 */
#include "reminders/modDeclaresSMS.h"
#include "reminders/modSMS.h"
#include "reminders/modSMSGsmModem.h"

#include "FakeModem.h"
#include "TestSupport.h"

#include "platform/text/Cp1252.h"
#include "platform/ui/RecordingUi.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace cadrelle::reminders;
using cadrelle::testing::FakeModem;
using cadrelle::ui::RecordingUi;

namespace {

// AT+CMGS=* has to match whatever number a test dials, and <text> stands for the message body that
// follows the prompt.
const char* const kGoodModem = R"(
AT => OK
AT+COPS? => +COPS: 0,0,"Orange F"|OK
AT+CSMP=17,167,0,16 => OK
AT+CSCS=? => +CSCS: ("IRA","GSM","UCS2")|OK
AT+CSCS="GSM" => OK
AT+CMGS=* => >
<text> => +CMGS: 12|OK
)";

// What InitMobile() writes when each command succeeds, one carriage return per command. Tests
// compare whole byte strings, so adding or reordering a preparation command means changing this
// constant.
const QByteArray kPreparation = "AT\rAT+COPS?\rAT+CSMP=17,167,0,16\rAT+CSCS=?\rAT+CSCS=\"GSM\"\r";

// A working modem, with the line settings given first and the test's own
// rules last, where they replace the working modem's rule for the same
// command.
class ModemTest : public ::testing::Test {
  protected:
    // May run several times in one test, but gsm_ stays the same object: disconnect it first, or
    // msComConnect() finds an open port, returns 0 and the last assertion here fails.
    void start(const QString& settings, const QString& overrides = {}) {
        modem_ = std::make_unique<FakeModem>(settings + QLatin1Char('\n') +
                                             QString::fromLatin1(kGoodModem) + overrides);
        // A failed ASSERT leaves start() alone, not the test that called it, so the test body
        // still runs on.
        ASSERT_TRUE(modem_->started()) << modem_->error().toStdString();
        // Waits are counted in units: sendIt() with 2 units may last 3000 ms here. Tests of
        // silence shorten the unit after start(), since start() sets it again.
        gsm_.setTimeOutUnitMs(1500);
        // Keeps the repeated AT+COPS? requests short when the operator stays unknown.
        gsm_.setOperatorRetryPauseMs(20);
        // Records the title instead of closing a real window.
        gsm_.setCloseWindowByTitle([this](const QString& title) { closeAsked_ << title; });
        ASSERT_EQ(gsm_.msComConnect(modem_->portPath()), 1);
    }
    // modem_ is declared after gsm_ and so destroyed before it; disconnecting here closes the port
    // while the fake modem still exists. It also runs when a test stops at an ASSERT.
    void TearDown() override { gsm_.msComDisconnect(); }

    // Never handed to gsm_, yet it collects the messages the modem code shows. Being declared
    // first, it outlives the other members.
    RecordingUi ui_;
    GsmModem gsm_;
    std::unique_ptr<FakeModem> modem_;
    // Grows with each connection, so a test that connects repeatedly clears it before comparing.
    QStringList closeAsked_;
};

} // namespace

TEST_F(ModemTest, SendsAFullSmsWithOrWithoutEchoAndInChunks) {
    // The same GsmModem goes through connect, prepare, send and disconnect four times, which also
    // shows that no state of one round spoils the next.
    for (const char* settings :
         {"echo on", "echo off", "echo on\nchunk 1\ngap 1", "echo off\nchunk 3\ngap 2\ndelay 20"}) {
        SCOPED_TRACE(settings);
        closeAsked_.clear();
        start(QString::fromLatin1(settings));
        EXPECT_EQ(closeAsked_, QStringList{QStringLiteral("Modem USB HSPA")});
        EXPECT_EQ(gsm_.msComConnect(modem_->portPath()), 0); // already open: left as it is
        ASSERT_TRUE(gsm_.MSComm1().PortOpen());
        ASSERT_TRUE(gsm_.InitMobile());
        EXPECT_EQ(gsm_.lastOperator(), QStringLiteral("Orange F"));
        // Nine characters become nine bytes, é as 85 and à as 7F, so the cut at 159 changes
        // nothing here. The caller converts first and cuts afterwards.
        const QByteArray text = ConvertToGSM(QStringLiteral("Réservé à")).left(159);
        ASSERT_TRUE(gsm_.SendSMS(QStringLiteral("+33612345678"), text));
        EXPECT_TRUE(gsm_.msComDisconnect());
        EXPECT_FALSE(gsm_.MSComm1().PortOpen());

        // The modem's echo and the chunk size change what comes back, not what is sent, so one
        // expected value serves all four settings. The final 1A is the Ctrl-Z that ends the text.
        EXPECT_EQ(modem_->received(), kPreparation + "AT+CMGS=\"+33612345678\"\r" +
                                          QByteArray::fromHex("52857365727685207F") + "\x1a");
        EXPECT_TRUE(ui_.messages().empty());
        EXPECT_FALSE(ui_.isBusyCursor());
        EXPECT_FALSE(GsmModem::isBusy());
    }
}

TEST_F(ModemTest, TheTextKeepsItsLinesAndNoOtherControlCharacter) {
    // Each line break goes out as one carriage return (the modem answers it
    // with its "> " prompt and takes the next line); line feeds, Ctrl-Z,
    // Escape and tabs never reach the modem inside the text.
    start(QStringLiteral("echo on"));
    ASSERT_TRUE(gsm_.InitMobile());
    // Traced: CR LF leaves one CR, Ctrl-Z and Escape vanish before " fin", the tab and the lone
    // line feed vanish without leaving a space ("finOKA"), and LF CR leaves the CR before "B".
    const QByteArray text = ConvertToGSM(QStringLiteral("Le secrétariat\r\nDr Martin\r"
                                                        "Le lundi\x1a\x1b fin\tOK\nA\n\rB"));
    ASSERT_TRUE(gsm_.SendSMS(QStringLiteral("0612345678"), text));
    EXPECT_EQ(modem_->received(), kPreparation + "AT+CMGS=\"0612345678\"\r" +
                                      "Le secr\x85tariat\rDr Martin\rLe lundi finOKA\rB\x1a");
}

TEST_F(ModemTest, ContinuationPromptsAndEchoedLinesAreNotTheAnswer) {
    // Lines of the text that read as results, echoed after the modem's "> "
    // prompts, decide nothing: only the answer after Ctrl-Z does.
    for (const char* reply : {"+CMS ERROR: 38", "SILENT"}) {
        SCOPED_TRACE(reply);
        // InitMobile() is not called: SendSMS() works on an open port without the preparation.
        start(QStringLiteral("echo on"), QStringLiteral("<text> => ") + QLatin1String(reply));
        // The text waits 3 units by default, so each silent message costs about 900 ms instead of
        // 4500.
        gsm_.setTimeOutUnitMs(300);
        for (const char* message : {"A\rOK\rB", "OK\r\r", "AT+CMGS=\"1\"\rx", "A\r>\rERROR x"}) {
            SCOPED_TRACE(message);
            EXPECT_FALSE(gsm_.SendSMS(QStringLiteral("0612345678"), QByteArray(message)));
        }
        // Closes the port so that the next start() can connect again.
        gsm_.msComDisconnect();
    }
    // The counterpart: with a modem that accepts the text, the same kind of "OK" line inside it
    // does not prevent success, even when the replies arrive in small pieces.
    start(QStringLiteral("echo on\nchunk 2\ngap 1"));
    EXPECT_TRUE(gsm_.SendSMS(QStringLiteral("0612345678"), "Ligne 1\rOK\rLigne 3"));
}

TEST_F(ModemTest, TextHoldingOkOrPromptIsNotTakenForTheAnswer) {
    // The modem echoes the text, then refuses it: only the refusal counts.
    start(QStringLiteral("echo on\ndelay 50"), QStringLiteral("<text> => +CMS ERROR: 38\n"));
    ASSERT_TRUE(gsm_.InitMobile());
    // Result words and prompts, alone, inside a sentence and on a line of their own. Five refusals
    // follow each other on one open port.
    for (const char* message : {"OK", "Tout est OK", "> ", "RDV > 10h", "\r\nOK\r\n"}) {
        SCOPED_TRACE(message);
        EXPECT_FALSE(gsm_.SendSMS(QStringLiteral("0612345678"), QByteArray(message)));
    }
}

TEST_F(ModemTest, ErrorAnswersAreFailures) {
    start(QStringLiteral("echo on"), QStringLiteral("<text> => +CMS ERROR: 500\n"));
    ASSERT_TRUE(gsm_.InitMobile());
    EXPECT_FALSE(gsm_.SendSMS(QStringLiteral("0612345678"), "Bonjour"));
    // The text and its Ctrl-Z did go out, so the failure comes from the modem's answer and not
    // from a check made before writing.
    EXPECT_TRUE(modem_->received().endsWith("Bonjour\x1a"));
}

TEST_F(ModemTest, ARefusedNumberStopsBeforeTheText) {
    start(QStringLiteral("echo off"), QStringLiteral("AT+CMGS=* => ERROR\n"));
    EXPECT_FALSE(gsm_.SendSMS(QStringLiteral("0612345678"), "Bonjour"));
    // Neither text nor Ctrl-Z follows. SendSMS() must wait for the ">" prompt, because without it
    // the modem would read the text as a command.
    EXPECT_EQ(modem_->received(), QByteArray("AT+CMGS=\"0612345678\"\r"));
}

TEST_F(ModemTest, NoModemAnswerShowsTheMessage) {
    start(QStringLiteral("echo on"), QStringLiteral("AT => ERROR\n"));
    EXPECT_FALSE(gsm_.InitMobile());
    ASSERT_EQ(ui_.messages().size(), 1u);
    EXPECT_EQ(ui_.messages()[0].text, QStringLiteral("Pas de Mobile GSM trouvé"));
    EXPECT_EQ(ui_.messages()[0].style, cadrelle::ui::vbOKOnly);
    // The first refusal ends the preparation: no later command is written, and the busy cursor is
    // still put back.
    EXPECT_EQ(modem_->received(), QByteArray("AT\r"));
    EXPECT_FALSE(ui_.isBusyCursor());
}

TEST_F(ModemTest, ASilentModemTimesOut) {
    start(QStringLiteral("echo off"), QStringLiteral("AT => SILENT\n<text> => SILENT\n"));
    // Set after start(), which would otherwise restore 1500 ms.
    gsm_.setTimeOutUnitMs(100);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(gsm_.InitMobile());
    // A lower bound alone, since a loaded machine may take longer than the two units.
    EXPECT_GE(clock.elapsed(), 200); // 2 units
    EXPECT_EQ(ui_.messages().size(), 1u);

    // The text waits 3 units by default, 2 in the settings form's copy.
    EXPECT_EQ(gsm_.textTimeOut(), 3.0);
    // AT+CMGS is still answered, so the time goes into the wait for the text's result: at least
    // 300 ms, then at least 200 ms.
    for (const double units : {3.0, 2.0}) {
        gsm_.setTextTimeOut(units);
        clock.restart();
        EXPECT_FALSE(gsm_.SendSMS(QStringLiteral("0612345678"), "Bonjour"));
        EXPECT_GE(clock.elapsed(), static_cast<qint64>(units * 100));
    }
    EXPECT_FALSE(GsmModem::isBusy());
}

TEST_F(ModemTest, CharacterSetsWithoutGsmStopThePreparation) {
    start(QStringLiteral("echo on"), QStringLiteral("AT+CSCS=? => +CSCS: (\"IRA\",\"UCS2\")|OK\n"));
    EXPECT_FALSE(gsm_.InitMobile());
    // The list of character sets lacks "GSM", so AT+CSCS="GSM" is never sent.
    EXPECT_EQ(modem_->received(), QByteArray("AT\rAT+COPS?\rAT+CSMP=17,167,0,16\rAT+CSCS=?\r"));
    // Unlike a missing answer to AT, this failure shows no message; the caller learns of it from
    // the return value.
    EXPECT_TRUE(ui_.messages().empty());
}

TEST_F(ModemTest, UnknownOperatorIsAskedEightTimesThenPreparationGoesOn) {
    start(QStringLiteral("echo off"), QStringLiteral("AT+COPS? => +COPS: 1|OK\n"));
    EXPECT_TRUE(gsm_.InitMobile());
    EXPECT_EQ(gsm_.lastOperator(), QStringLiteral("Inconnu"));
    // Eight requests in all, the first included. An unknown operator does not make InitMobile()
    // fail.
    EXPECT_EQ(modem_->received().count("AT+COPS?\r"), 8);
}

TEST_F(ModemTest, OperatorCodesAreNamedFromTheTable) {
    cadrelle::testing::TempFolder home;
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("System")));
    // The table is written in Windows-1252, where é is one byte, and holds one "code; name" entry
    // per line.
    cadrelle::testing::writeBytes(
        home.file(QStringLiteral("System/opérateurs.TXT")),
        cadrelle::text::toCp1252(QStringLiteral("20801; Orange F\r\n20820; Bouygues Télécom\r\n")));
    const char* old = std::getenv("CADRELLE_HOME");
    // Copied before setenv(), which may invalidate the pointer from getenv(); afterwards old
    // serves only to tell whether the variable was set.
    const std::string oldHome = old ? old : "";
    setenv("CADRELLE_HOME", QFile::encodeName(home.path()).constData(), 1);

    // The modem gives the code 20820 instead of a name, so the name has to come from the table
    // under CADRELLE_HOME, which must be set by now.
    start(QStringLiteral("echo on"), QStringLiteral("AT+COPS? => +COPS: 0,2,\"20820\"|OK\n"));
    EXPECT_TRUE(gsm_.InitMobile());
    EXPECT_EQ(gsm_.lastOperator(), QStringLiteral("Bouygues Télécom"));

    if (old)
        setenv("CADRELLE_HOME", oldHome.c_str(), 1);
    else
        unsetenv("CADRELLE_HOME");
}

TEST_F(ModemTest, BadNumbersAreRefusedBeforeAnythingIsWritten) {
    start(QStringLiteral("echo on"));
    // A number goes between the quotes of AT+CMGS="...", so a quote would close them early and a
    // carriage return would end the command. A plus is accepted in front of digits, not alone or
    // between them.
    for (const char* number : {"", "+", "06 12", "06.12", "0612\"", "0612\",\"x", "+33a612",
                               "06+12", "0612\r", "ATD112"}) {
        SCOPED_TRACE(number);
        EXPECT_FALSE(gsm_.SendSMS(QString::fromLatin1(number), "Bonjour"));
    }
    // Not even AT+CMGS was written, so the check comes before the dialogue starts.
    EXPECT_TRUE(modem_->received().isEmpty());
    EXPECT_TRUE(isValidSmsNumber(QStringLiteral("+33612345678")));
    EXPECT_TRUE(isValidSmsNumber(QStringLiteral("0612345678")));
}

TEST_F(ModemTest, ASecondCommandDuringAWaitIsRefused) {
    // The answer takes 300 ms, so the timer at 50 ms fires in the middle of the wait. It can fire
    // because sendIt() lets Qt events run while it waits.
    start(QStringLiteral("echo off\ndelay 300"));
    GsmModem other; // the settings form's own modem shares the dialogue
    // These start at values the test rejects, so it also fails if the timer never fires.
    bool nested = true;
    bool otherResult = true;
    int otherConnect = -1;
    QTimer::singleShot(50, [&] {
        EXPECT_TRUE(GsmModem::isBusy());
        nested = gsm_.sendIt("ATI", QStringLiteral("OK"), QStringLiteral("ERROR"), 2);
        otherResult = other.InitMobile();
        otherConnect = gsm_.msComConnect(modem_->portPath());
        EXPECT_FALSE(gsm_.msComDisconnect()); // not while its own command waits
    });
    // The refused calls leave the waiting command intact: it still gets its OK, and "AT" remains
    // the one command written.
    EXPECT_TRUE(gsm_.sendIt("AT", QStringLiteral("OK"), QStringLiteral("ERROR"), 2));
    EXPECT_FALSE(nested);
    EXPECT_FALSE(otherResult);
    EXPECT_EQ(otherConnect, 0);
    EXPECT_TRUE(gsm_.MSComm1().PortOpen());
    EXPECT_EQ(modem_->received(), QByteArray("AT\r"));
    EXPECT_FALSE(GsmModem::isBusy());
    EXPECT_TRUE(ui_.messages().empty()); // the refused preparation shows nothing
}

TEST_F(ModemTest, ThePortAnswersComPortExists) {
    start(QStringLiteral("echo off"));
    // start() has already opened this port, so an open port still counts as existing.
    EXPECT_TRUE(ComPortExists(modem_->portPath()));
}

TEST(GsmModemConnect, PortZeroGivesZeroAfterAskingTheMakersProgramToQuit) {
    RecordingUi ui;
    GsmModem gsm;
    QStringList asked;
    gsm.setCloseWindowByTitle([&](const QString& title) { asked << title; });
    EXPECT_EQ(gsm.msComConnect(0), 0);
    // The request to close the window comes before the port is examined, so it is made even for
    // port 0.
    EXPECT_EQ(asked, QStringList{QStringLiteral("Modem USB HSPA")});
    EXPECT_FALSE(gsm.MSComm1().PortOpen());
    EXPECT_EQ(gsm.msComConnect(QStringLiteral("/nonexistent/ttyUSB0")), 0);
    EXPECT_TRUE(gsm.msComDisconnect()); // closing what is not open is no error
    EXPECT_FALSE(gsm.sendIt("AT", QStringLiteral("OK"), QStringLiteral("ERROR"), 2));
}

TEST(SmsPayload, CarriageReturnsStayLineFeedsAndOtherControlsGo) {
    // A lone line feed is dropped, not turned into a line break: "a\nb" becomes "ab". Carriage
    // returns are kept one by one, so "a\r\r\nb\r" keeps its empty line as "a\r\rb\r". The byte 7F
    // must pass although ASCII counts it as a control character, because it is à here. The case
    // with a zero byte gives its length, since a plain literal would end at the zero.
    const struct {
        QByteArray in;
        QByteArray out;
    } cases[] = {
        {"a\r\nb", "a\rb"},
        {"a\rb", "a\rb"},
        {"a\nb", "ab"},
        {"a\n\rb", "a\rb"},
        {"a\r\r\nb\r", "a\r\rb\r"},
        {"a\x1a\x1b\tb", "ab"},
        {QByteArray("a\0b", 3), "ab"},
        {QByteArray::fromHex("7F8085"), QByteArray::fromHex("7F8085")}, // GSM codes stay
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(smsPayload(c.in), c.out) << c.in.toHex().toStdString();
}
