/*
 * Decides from all the text received so far whether a command has succeeded, failed or must wait.
 * judgeReply strips the echo, cuts the rest into lines and looks for success, then failure, then
 * the prompt. It keeps no state, so it can be called again as the reply grows.
 */
#include "reminders/modSMSReply.h"

#include <QStringList>

namespace cadrelle::reminders {

namespace {

bool isFailureLine(const QString& line, const QString& marker) {
    if (marker.isEmpty())
        return false;
    if (line == marker)
        return true;
    for (const QLatin1String head : {QLatin1String("+CMS "), QLatin1String("+CME ")}) {
        const QString full = head + marker;
        if (line.startsWith(full)) {
            // With the marker "ERROR", "+CMS ERROR: 500" leaves ": 500" and fails the command,
            // while "+CMS ERRORS" leaves "S" and does not.
            const QString rest = line.mid(full.size()).trimmed();
            if (rest.isEmpty() || rest.startsWith(QLatin1Char(':')))
                return true;
        }
    }
    return false;
}

} // namespace

ReplyVerdict judgeReply(const QString& received, const QString& sent, const QString& okMarker,
                        const QString& errorMarker, bool promptAnswers) {
    // The echo, when the modem sends one, comes first and repeats what was
    // sent; whatever part of it has arrived is not the answer.
    qsizetype echo = 0;
    // For "AT" and CR sent, an echoed reply loses its first 3 characters; a reply that starts
    // directly with a line break loses none.
    while (echo < received.size() && echo < sent.size() && received[echo] == sent[echo])
        ++echo;
    const QString answer = received.mid(echo);

    QStringList lines;
    QString current;
    for (const QChar c : answer) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines << current.trimmed();
            current.clear();
        } else {
            current += c;
        }
    }
    // The prompt has no line end, so it is looked for here too; an "OK" here still waits for its
    // CR or LF.
    const QString unfinished = current.trimmed();

    const bool okIsPrompt = okMarker == QLatin1String(">");
    if (!okIsPrompt && !okMarker.isEmpty() && lines.contains(okMarker))
        return ReplyVerdict::Succeeded;
    for (const QString& line : lines) {
        if (isFailureLine(line, errorMarker))
            return ReplyVerdict::Failed;
    }
    if (promptAnswers && (unfinished == QLatin1String(">") || lines.contains(QStringLiteral(">"))))
        return ReplyVerdict::Succeeded;
    return ReplyVerdict::Pending;
}

bool isPromptCommand(const QByteArray& command) {
    return command.trimmed().toUpper().startsWith("AT+CMGS");
}

} // namespace cadrelle::reminders
