#pragma once
// The modem dialogue state that every modem dialogue of the program shares
// (the main window's and the mail and SMS settings form's), so that only one
// command is ever pending, and the test for a serial port.

#include <QString>

namespace cadrelle::reminders {

struct ModemDialogue {
    QString ExpectedOk;          // success marker of the pending (or last) command
    QString ExpectedError;       // failure marker of the pending (or last) command
    QString ReplyBuffer;         // everything received since the command went out
    bool ReplyDone = false;      // the wait for the pending command is over
    bool ReplySucceeded = false; // the pending command succeeded
    QString LastReply;           // the whole answer, as the main window's receive
                                 // handler last saw it (InitMobile reads it)

    // What was written for the pending command, for the echo (modSMSReply.h).
    QString SentText;
    // The pending command is "AT+CMGS": its prompt answers it.
    bool PromptAnswers = false;
    // The dialogue that holds the modem: from the start of a command (or of a
    // whole preparation or sending) to its end. Null when free. A second
    // command asked meanwhile, e.g. from a click handled inside the wait, is
    // refused.
    const void* Owner = nullptr;
};

// The one dialogue state of the program.
ModemDialogue& modemDialogue();

// True when the serial port that the setting names (a number, the n-th
// serial port of the machine, or a device path) exists and can be opened now
// (it is not held exclusively by another program). The device is opened
// without touching its settings and closed at once.
bool ComPortExists(const QString& port);
bool ComPortExists(int port);

} // namespace cadrelle::reminders
