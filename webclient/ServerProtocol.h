#pragma once
// The agenda server's protocol as the web client speaks it: plain HTTP
// POST to "http://" + server + ":" + port + "/" + command, Basic
// credentials made of the user ID and the password enciphered with the
// shared key (uppercase hexadecimal), no body but for "REGLES". The
// outcome of an answer is the reason phrase of its status line, compared
// exactly (letter case included) with the texts below, and counts only
// with status 200.
//
// The connection values are set by the login form's connect button and
// serve every later request of the run; the password itself is never kept.

#include "platform/http/HttpRequest.h"

#include <QByteArray>
#include <QString>

#include <functional>

class QWidget;

namespace cadrelle::webclient {

struct ConnectionValues {
    QString ServerName;
    QString ServerPort;
    QString UserID;
    QString EncryptedPassword; // the HTTP password; never shown or logged
};

// The program-wide connection values.
ConnectionValues& connection();

// The exchange that the progress form runs when it becomes active:
// "EVENTSREFRESH", "RESTOREREGLES" or "REGLES"; set by its callers, never
// cleared.
QString& RefreshAction();

// The URL template; "§serveur§" then "§Port§" are replaced (case-sensitive).
inline const QString kUrlTemplate = QStringLiteral("http://§serveur§:§Port§/");
QString commandUrl(const QString& server, const QString& port, const QString& command);

// The limits of every request: no limit on name resolution, 120 s to
// connect, to send and to receive. Tests shorten them here.
http::Timeouts& requestTimeouts();

// Whether a server name and a port can make a request: "" when they can,
// else the message that says what to correct (an empty server box, a port
// that is not a whole number from 1 to 65535, a name that no URL can hold).
QString checkServerAddress(const QString& server, const QString& port);

// A form's request object "Req", owned by its window, its answer and error
// connected to the form's handlers (context).
http::HttpRequest* newRequest(QWidget* owner, QObject* context, std::function<void()> onAnswer,
                              std::function<void(int, const QString&)> onError);

// Sends one command with the connection values (the request procedure
// shared by every exchange): time-outs, POST, credentials, the body.
void sendCommand(http::HttpRequest& request, const QString& command, const QByteArray& body = {});
// The same to a given address and account (the developer's test form).
void sendCommandTo(http::HttpRequest& request, const QString& server, const QString& port,
                   const QString& user, const QString& encryptedPassword, const QString& command,
                   const QByteArray& body = {});

// Status texts of the answers.
namespace StatusText {
inline const QString InitOk = QStringLiteral("INIT:OK");
inline const QString ConfigOk = QStringLiteral("CONFIG:OK");
inline const QString EventsOk = QStringLiteral("EVENTS:OK");
inline const QString PatientsOk = QStringLiteral("PATIENTS:OK");
inline const QString EventsRefreshOk = QStringLiteral("EVENTSREFRESH:OK");
inline const QString RestoreReglesOk = QStringLiteral("RESTOREREGLES:OK");
inline const QString ReglesOk = QStringLiteral("REGLES:OK");
} // namespace StatusText

// "ALL: Ok" or "ALL:OK": the answer is a recordset for table Event.
bool isRecordsetAnswer(const QString& statusText);

// The message of an answer whose status is not 200: "Réponse du serveur : ",
// CR LF, the status, CR LF, the answer's text.
QString serverAnswerMessage(int status, const QString& responseText);
// The message of a 200 answer whose status text the form does not expect.
QString unexpectedAnswerMessage(const QString& statusText);

// The title of the web client's own boxes.
inline const QString kClientTitle = QStringLiteral("Cadrelle Client");

} // namespace cadrelle::webclient
