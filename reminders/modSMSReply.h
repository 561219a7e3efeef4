#pragma once
// How the answer to a modem command is judged. The modem answers a command
// with information lines and one final result line ("OK", "ERROR",
// "+CMS ERROR: n", "+CME ERROR: n"); "AT+CMGS=" is answered by the prompt
// "> " instead, which asks for the message text. Only those count:
// - the modem's echo of what was sent is skipped, so a message text holding
//   "OK" or ">" is never taken for the modem's answer;
// - a result is a whole line (ended by CR or LF), compared without the
//   blanks around it; "OK" somewhere inside another line does not count;
// - the prompt counts only after "AT+CMGS", and only as the modem sends it:
//   a line, or the unfinished last line, that is ">" alone.

#include <QByteArray>
#include <QString>

namespace cadrelle::reminders {

enum class ReplyVerdict {
    Pending,   // no final result yet: keep waiting
    Succeeded, // the success marker (or the prompt where it counts) arrived
    Failed,    // the failure marker arrived
};

// Judges everything received since the command went out.
// - received: the bytes received so far (as Windows-1252 text);
// - sent: what was written for the command (command + CR, or the message
//   text + Ctrl-Z), whose echo the modem may send back first;
// - okMarker: the success line ("OK"); ">" stands for the prompt;
// - errorMarker: the failure line ("ERROR"); "+CMS " or "+CME " followed by
//   it (and nothing or ": code") also fails;
// - promptAnswers: the command was "AT+CMGS" (see isPromptCommand()), so its
//   prompt succeeds.
// When the success and the failure line have both arrived, success wins, as
// it always has.
ReplyVerdict judgeReply(const QString& received, const QString& sent, const QString& okMarker,
                        const QString& errorMarker, bool promptAnswers);

// True for a command that the modem answers with the prompt: one that starts
// with "AT+CMGS" (letter case ignored, blanks before it ignored).
bool isPromptCommand(const QByteArray& command);

} // namespace cadrelle::reminders
