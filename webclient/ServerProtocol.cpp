/*
 * Builds and sends the requests to the agenda server, and words the messages about its answers.
 * The connection values, the refresh action and the time-outs are function-local statics handed
 * out by reference, so a change made through one caller is seen by the whole program. A form makes
 * its request with newRequest; sendCommand then adds the stored connection values and passes on to
 * sendCommandTo, so these values must be set before the first command.
 */
#include "ServerProtocol.h"

#include <QUrl>
#include <QWidget>

namespace cadrelle::webclient {

ConnectionValues& connection() {
    static ConnectionValues values;
    return values;
}

QString& RefreshAction() {
    static QString action;
    return action;
}

QString commandUrl(const QString& server, const QString& port, const QString& command) {
    QString url = kUrlTemplate;
    url.replace(QStringLiteral("§serveur§"), server, Qt::CaseSensitive);
    url.replace(QStringLiteral("§Port§"), port, Qt::CaseSensitive);
    return url + command;
}

http::Timeouts& requestTimeouts() {
    static http::Timeouts timeouts{0, 120000, 120000, 120000};
    return timeouts;
}

QString checkServerAddress(const QString& server, const QString& port) {
    if (server.trimmed().isEmpty())
        return QStringLiteral("Indiquez le nom ou l'adresse du serveur d'agenda.");
    bool ok = false;
    const int number = port.trimmed().toInt(&ok);
    // Spaces around the port are refused, since the port enters the URL exactly as typed.
    if (!ok || number < 1 || number > 65535 || port.trimmed() != port)
        return QStringLiteral("Le port « %1 » n'est pas valide : indiquez un nombre de 1 à 65535.")
            .arg(port);
    const QUrl url(commandUrl(server, port, QStringLiteral("Init")), QUrl::StrictMode);
    // The URL is parsed back to see that each part landed where intended: "host/x" would push the
    // port into the path, and "name@host" would turn part of the server into user information.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() ||
        url.port() != number || url.path() != QStringLiteral("/Init"))
        return QStringLiteral("Le serveur « %1 » n'est pas un nom ou une adresse valide.")
            .arg(server);
    return {};
}

http::HttpRequest* newRequest(QWidget* owner, QObject* context, std::function<void()> onAnswer,
                              std::function<void(int, const QString&)> onError) {
    auto* request = new http::HttpRequest(owner);
    request->setObjectName(QStringLiteral("Req"));
    // With context as receiver, Qt drops both connections when that object is destroyed, so no
    // handler runs on a dead form.
    QObject::connect(request, &http::HttpRequest::responseFinished, context, std::move(onAnswer));
    QObject::connect(request, &http::HttpRequest::error, context, std::move(onError));
    return request;
}

void sendCommandTo(http::HttpRequest& request, const QString& server, const QString& port,
                   const QString& user, const QString& encryptedPassword, const QString& command,
                   const QByteArray& body) {
    request.setTimeouts(requestTimeouts());
    request.open(QStringLiteral("POST"), commandUrl(server, port, command));
    request.setCredentials(user, encryptedPassword);
    request.send(body);
}

void sendCommand(http::HttpRequest& request, const QString& command, const QByteArray& body) {
    const ConnectionValues& c = connection();
    sendCommandTo(request, c.ServerName, c.ServerPort, c.UserID, c.EncryptedPassword, command,
                  body);
}

bool isRecordsetAnswer(const QString& statusText) {
    // Only these two spellings count; "ALL:Ok", without the space, does not.
    return statusText == QStringLiteral("ALL: Ok") || statusText == QStringLiteral("ALL:OK");
}

QString serverAnswerMessage(int status, const QString& responseText) {
    return QStringLiteral("Réponse du serveur : \r\n") + QString::number(status) +
           QStringLiteral("\r\n") + responseText;
}

QString unexpectedAnswerMessage(const QString& statusText) {
    return QStringLiteral("Réponse inattendue du serveur : \r\n") + statusText;
}

} // namespace cadrelle::webclient
