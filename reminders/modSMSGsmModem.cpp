/*
 * Runs the modem dialogue over one serial port. exchange() writes the bytes and then lets window
 * messages run until MSComm1_OnComm, called inside that wait, has judged the collected reply, or
 * until the time is up. The two meet only in the shared ModemDialogue, whose Owner decides whose
 * data counts. sendIt, InitMobile and SendSMS take a ModemHold before calling exchange(), and the
 * last two keep it over several exchanges so that no other command can slip in between.
 */
#include "reminders/modSMSGsmModem.h"

#include "foundation/modAPI.h"
#include "platform/text/Cp1252.h"
#include "platform/text/VbValues.h"
#include "platform/ui/Ui.h"
#include "reminders/modDeclaresSMS.h"
#include "reminders/modSMS.h"
#include "reminders/modSMSReply.h"

#include <QElapsedTimer>
#include <QThread>

namespace cadrelle::reminders {

namespace {

const QString kOk = QStringLiteral("OK");
const QString kError = QStringLiteral("ERROR");

// The modem held by one dialogue from construction to destruction; empty
// (held() false) when another dialogue holds it already.
class ModemHold {
  public:
    explicit ModemHold(const void* owner) {
        ModemDialogue& d = modemDialogue();
        // The hold does not nest: a second request is refused even for the same owner. This is why
        // InitMobile and SendSMS call exchange() and not sendIt(), which would return false under
        // their own hold.
        if (d.Owner == nullptr) {
            d.Owner = owner;
            held_ = true;
        }
    }
    ~ModemHold() {
        // A refused hold must leave Owner alone, or it would free the modem in the middle of
        // another dialogue's command.
        if (held_)
            modemDialogue().Owner = nullptr;
    }
    ModemHold(const ModemHold&) = delete;
    ModemHold& operator=(const ModemHold&) = delete;
    bool held() const { return held_; }

  private:
    bool held_ = false;
};

} // namespace

bool isValidSmsNumber(const QString& number) {
    qsizetype i = number.startsWith(QLatin1Char('+')) ? 1 : 0;
    // Refuses an empty number and a lone "+".
    if (i >= number.size())
        return false;
    for (; i < number.size(); ++i) {
        const QChar c = number[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

QByteArray smsPayload(const QByteArray& message) {
    QByteArray out;
    out.reserve(message.size());
    for (const char c : message) {
        // Where char is signed, a code such as 133 (é) is negative and would fail the test against
        // 32, so the comparison needs the unsigned value.
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\r' || byte >= 32)
            out += c;
    }
    return out;
}

GsmModem::GsmModem(QObject* parent) : QObject(parent), lastOperator_(QStringLiteral("Inconnu")) {
    closeWindowByTitle_ = [](const QString& title) { foundation::CloseWindowByTitle(title); };
    connect(&port_, &serial::SerialPortControl::OnComm, this, &GsmModem::MSComm1_OnComm);
}

GsmModem& modemOfWindow(QObject& window) {
    const QString name = QStringLiteral("MSComm1");
    // Only direct children are searched, so a modem belonging to a nested object is not picked up.
    // The window is the parent of the new modem and deletes it.
    if (auto* modem = window.findChild<GsmModem*>(name, Qt::FindDirectChildrenOnly))
        return *modem;
    auto* modem = new GsmModem(&window);
    modem->setObjectName(name);
    return *modem;
}

GsmModem::~GsmModem() {
    ModemDialogue& d = modemDialogue();
    // Otherwise the pointer to a destroyed modem would stay in Owner and every later command would
    // be refused.
    if (d.Owner == this)
        d.Owner = nullptr;
}

bool GsmModem::isBusy() {
    return modemDialogue().Owner != nullptr;
}

int GsmModem::msComConnect(const QString& comSetting) {
    ui::Ui& u = ui::Ui::instance();
    if (closeWindowByTitle_)
        closeWindowByTitle_(QStringLiteral("Modem USB HSPA"));
    // Handlers that run here may open the port or start a command, so the test for both comes
    // after this call.
    u.processEvents();

    // Never reconfigure a port that is open or that a command waits on.
    if (isBusy() || port_.PortOpen())
        return 0;
    port_.setRThreshold(1);
    port_.setInputLen(0);
    port_.setSettings(QStringLiteral("19200,N,8,1"));
    port_.setDTREnable(true);
    if (!port_.setCommPort(comSetting))
        return 0;
    port_.setRTSEnable(true);
    u.processEvents();
    const bool opened = port_.setPortOpen(true);
    u.processEvents();
    if (!opened)
        return 0;
    if (comSetting.trimmed().contains(QLatin1Char('/')))
        return 1;
    // A numeric setting is rounded to the nearest whole number, halves to the even one: "2.5"
    // gives 2.
    const auto number = text::roundHalfEven(text::val(comSetting));
    return static_cast<int>(number);
}

bool GsmModem::msComDisconnect() {
    if (modemDialogue().Owner == this)
        return false;
    return port_.setPortOpen(false);
}

bool GsmModem::sendIt(const QByteArray& command, const QString& ok, const QString& eror,
                      double TOut) {
    ModemHold hold(this);
    if (!hold.held())
        return false;
    return exchange(command, ok, eror, TOut, true);
}

bool GsmModem::exchange(const QByteArray& bytes, const QString& ok, const QString& eror,
                        double TOut, bool appendCr) {
    ui::Ui& u = ui::Ui::instance();
    u.setBusyCursor(true);
    u.processEvents();

    ModemDialogue& d = modemDialogue();
    // The state is reset before anything is written, so that what remains of the previous reply
    // cannot answer this command.
    d.ExpectedOk = ok;
    d.ExpectedError = eror;
    d.ReplyDone = false;
    d.ReplySucceeded = false;
    d.ReplyBuffer.clear();
    const QByteArray sent = appendCr ? bytes + '\r' : bytes;
    // Received data goes through the same conversion, which lets judgeReply compare the echo
    // character by character.
    d.SentText = text::fromCp1252(sent);
    // Only a command is answered by the prompt; the "> " that follows each
    // line break of a message text only asks for the next line.
    d.PromptAnswers = appendCr && isPromptCommand(bytes);

    emit commandSent(bytes);
    if (port_.Output(sent)) {
        // With the default unit, 2 units are 17280 ms and the 3 units of a message text 25920 ms.
        const double limitMs = TOut * unitMs_;
        QElapsedTimer clock;
        clock.start();
        while (!d.ReplyDone) {
            if (!(clock.elapsed() < limitMs))
                break;
            u.processEvents();
            // The short sleep keeps the loop from spinning; it is skipped once the verdict is in.
            if (!d.ReplyDone)
                QThread::msleep(2);
        }
    }
    const bool result = d.ReplyDone && d.ReplySucceeded;
    // After a time-out this stops the judging: data that still arrives under the same hold is
    // added to the buffer but can no longer change the result.
    d.ReplyDone = true;
    u.setBusyCursor(false);
    u.processEvents();
    return result;
}

void GsmModem::MSComm1_OnComm() {
    ModemDialogue& d = modemDialogue();
    if (updatesLastReply_)
        d.LastReply.clear();
    if (port_.CommEvent() != serial::SerialPortControl::comEvReceive)
        return;
    // The data is read before the owner is checked, so an unsolicited notice is taken off the port
    // and does not end up at the head of the next reply.
    const QByteArray data = port_.Input();
    // Data that no command of this modem waits for (a late answer, an
    // unsolicited notice) does not disturb another dialogue.
    if (d.Owner != this)
        return;
    // An answer may come in pieces, such as "O" and then "K" with its line end, so the whole
    // buffer is judged at each arrival.
    d.ReplyBuffer += text::fromCp1252(data);
    if (!d.ReplyDone) {
        switch (
            judgeReply(d.ReplyBuffer, d.SentText, d.ExpectedOk, d.ExpectedError, d.PromptAnswers)) {
        case ReplyVerdict::Succeeded:
            d.ReplyDone = true;
            d.ReplySucceeded = true;
            break;
        case ReplyVerdict::Failed:
            d.ReplyDone = true;
            d.ReplySucceeded = false;
            break;
        case ReplyVerdict::Pending:
            break;
        }
    }
    if (updatesLastReply_)
        d.LastReply = d.ReplyBuffer;
    emit replyReceived(d.ReplyBuffer);
}

bool GsmModem::InitMobile() {
    ModemHold hold(this);
    if (!hold.held())
        return false;
    ui::Ui& u = ui::Ui::instance();
    ModemDialogue& d = modemDialogue();

    if (!exchange("AT", kOk, kError, 2, true)) {
        u.msgBox(QStringLiteral("Pas de Mobile GSM trouvé"), ui::vbOKOnly);
        u.setBusyCursor(false);
        return false;
    }
    lastOperator_ = QStringLiteral("Inconnu");
    for (int attempt = 1; attempt <= 8; ++attempt) {
        if (!exchange("AT+COPS?", kOk, kError, 2, true))
            return false;
        // GetOperator needs the whole answer from LastReply, which this object fills only while
        // updatesLastReply_ is true.
        lastOperator_ = GetOperator(d.LastReply);
        // An operator still unknown at the eighth try does not stop the preparation. At most seven
        // pauses are made, 7 seconds by default.
        if (lastOperator_ != QLatin1String("Inconnu") || attempt == 8)
            break;
        u.wait(retryPauseMs_ / 1000.0);
    }
    if (!exchange("AT+CSMP=17,167,0,16", kOk, kError, 2, true))
        return false;
    if (!exchange("AT+CSCS=?", kOk, kError, 2, true))
        return false;
    // LastReply may include the echo, but "AT+CSCS=?" does not contain "GSM", so only the modem's
    // own list can satisfy this.
    if (!d.LastReply.contains(QLatin1String("GSM")))
        return false;
    return exchange("AT+CSCS=\"GSM\"", kOk, kError, 2, true);
}

bool GsmModem::SendSMS(const QString& MobNo, const QByteArray& Msg) {
    if (!isValidSmsNumber(MobNo))
        return false;
    ModemHold hold(this);
    if (!hold.held())
        return false;
    // The number was checked above to be "+" and ASCII digits, so toLatin1() loses nothing.
    const QByteArray command = "AT+CMGS=\"" + MobNo.toLatin1() + '"';
    if (!exchange(command, QStringLiteral(">"), kError, 2, true))
        return false;
    // Ctrl-Z (26) is added after smsPayload, which would remove it. No carriage return follows,
    // and with appendCr false the prompts between lines are not taken as success.
    return exchange(smsPayload(Msg) + char(26), kOk, kError, textTimeOut_, false);
}

} // namespace cadrelle::reminders
