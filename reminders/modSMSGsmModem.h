#pragma once
// The GSM modem dialogue of a window: its serial-port control MSComm1 and the
// operations that send one SMS, always in this order:
//
//     GsmModem modem;
//     if (modem.msComConnect(comSetting) > 0 && modem.InitMobile())
//         modem.SendSMS(number, ConvertToGSM(text).left(159));
//     modem.msComDisconnect(); // in every case
//
// The main window owns one for the whole run; the mail and SMS settings form
// owns its own (it logs through commandSent/replyReceived, waits 2 units for
// the message text and leaves LastReply alone). All dialogues share one
// state (modDeclaresSMS.h): one command at a time in the whole program.
//
// Waits keep the windows alive: they let window messages run through the
// user-interface service (platform/ui), and the serial control's receive
// event is handled inside them. A command asked while another one runs (a
// click handled inside a wait) is refused: the operation returns false (or 0)
// without writing anything. Time is measured as elapsed time, so a clock
// change during a wait does not stretch or cut it.
//
// Decisions where the old dialogue was unsafe or wrong:
// - answers are judged on the modem's final result lines and the prompt is
//   taken only after AT+CMGS (modSMSReply.h): the echo of a text holding
//   "OK" or ">" is not an answer;
// - the number must be "+" (first) and digits only: anything else is refused
//   before a byte is written, so it cannot close the quotes of AT+CMGS;
// - the message text keeps its lines: each carriage return goes to the
//   modem as a carriage return (in text mode the modem answers it with a
//   "> " prompt and takes the next line; that prompt is neither a result
//   nor a success); line feeds and every other control character are
//   dropped (Ctrl-Z would send early, Escape cancel); the text is followed
//   by the one Ctrl-Z that sends it and by nothing else;
// - the pause between two operator queries lets window messages run (the
//   modem stays held meanwhile).

#include "platform/serial/SerialPortControl.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

namespace cadrelle::reminders {

class GsmModem : public QObject {
    Q_OBJECT

  public:
    explicit GsmModem(QObject* parent = nullptr);
    ~GsmModem() override;

    // The serial-port control (the form's MSComm1).
    serial::SerialPortControl& MSComm1() { return port_; }

    // Asks the modem maker's connection program to quit (its window titled
    // "Modem USB HSPA"), then opens the port that the setting names (a
    // number n: the n-th serial port; or a device path) at "19200,N,8,1",
    // DTR and RTS on, a receive event for every arrival, reads taking
    // everything waiting. Returns the port number for a numeric setting, 1
    // for a device path, 0 when anything failed (port 0, no such port, busy,
    // already open, another command pending); nothing is shown.
    int msComConnect(const QString& comSetting);
    int msComConnect(int intPort) { return msComConnect(QString::number(intPort)); }

    // Closes the port. True when it is closed (also when it was not open);
    // false while a command of this modem is pending.
    bool msComDisconnect();

    // Sends one command (followed by CR) and waits for its answer: true when
    // the success marker `ok` came, false when the failure marker `eror`
    // came, when TOut time-out units (8.64 s each) passed, when the port is
    // closed or when another command is pending (then nothing is written).
    bool sendIt(const QByteArray& command, const QString& ok, const QString& eror, double TOut);

    // Checks that a modem answers and prepares it for text messages:
    // "AT" (no answer: the message "Pas de Mobile GSM trouvé"), "AT+COPS?"
    // up to 8 times while the operator is "Inconnu" (a pause between tries),
    // "AT+CSMP=17,167,0,16", "AT+CSCS=?" (must list GSM) and
    // "AT+CSCS=\"GSM\"". True when ready. Every command: "OK", "ERROR",
    // 2 units.
    bool InitMobile();

    // Sends the message Msg (already converted by ConvertToGSM) to MobNo:
    // "AT+CMGS=\"MobNo\"" waiting 2 units for the prompt, then the text and
    // Ctrl-Z waiting textTimeOut() units for "OK". True when the modem
    // accepted it. A number that is not "+" and digits is refused at once.
    bool SendSMS(const QString& MobNo, const QByteArray& Msg);

    // The receive handler (the OnComm handler of MSComm1): appends what
    // arrived to the reply of this modem's pending command and judges it.
    // Connected to MSComm1; not called directly.
    void MSComm1_OnComm();

    // The operator's name read by the last InitMobile ("Inconnu" before).
    QString lastOperator() const { return lastOperator_; }

    // Length of a time-out unit in milliseconds (8640 by default; tests
    // shorten it).
    void setTimeOutUnitMs(int ms) { unitMs_ = ms; }
    // Pause between two operator queries in milliseconds (1000 by default).
    void setOperatorRetryPauseMs(int ms) { retryPauseMs_ = ms; }
    // Time-out of the message text, in units (3 by default; the settings
    // form's copy waits 2).
    void setTextTimeOut(double units) { textTimeOut_ = units; }
    double textTimeOut() const { return textTimeOut_; }
    // Whether the receive handler keeps LastReply (the main window's does;
    // the settings form's does not).
    void setUpdatesLastReply(bool update) { updatesLastReply_ = update; }
    // What asks a window to quit by its exact title (by default the
    // foundation's CloseWindowByTitle).
    void setCloseWindowByTitle(std::function<void(const QString&)> close) {
        closeWindowByTitle_ = std::move(close);
    }

    // True while any modem dialogue of the program holds the modem.
    static bool isBusy();

  signals:
    // A command is being written (the settings form logs it).
    void commandSent(const QByteArray& command);
    // Data arrived for the pending command; replyBuffer is the whole answer
    // so far.
    void replyReceived(const QString& replyBuffer);

  private:
    // One exchange with the modem held by this object (no guard check).
    bool exchange(const QByteArray& bytes, const QString& ok, const QString& eror, double TOut,
                  bool appendCr);

    serial::SerialPortControl port_;
    QString lastOperator_;
    int unitMs_ = 8640;
    int retryPauseMs_ = 1000;
    double textTimeOut_ = 3;
    bool updatesLastReply_ = true;
    std::function<void(const QString&)> closeWindowByTitle_;
};

// The modem dialogue that a window owns for the rest of the run (the main
// window's MSComm1, used by its reminder windows and its appointment
// dialog): made on first use as the window's child named "MSComm1", the
// same object at every later call. The main window knows nothing of it:
// the reminders, above the main window, attach it.
GsmModem& modemOfWindow(QObject& window);

// "+" (first, optional) and one or more digits, nothing else.
bool isValidSmsNumber(const QString& number);

// The message text as it may reach the modem: carriage returns stay (a
// CR LF line break becomes CR), line feeds and every other byte below 32
// are dropped; all other bytes, 127 and above 127 included (GSM codes),
// stay as they are.
QByteArray smsPayload(const QByteArray& message);

} // namespace cadrelle::reminders
