/*
 * Runs one QNetworkReply at a time on the event loop. send checks the URL and calls start, which
 * ties the reply's signals to a timer whose limit changes with the phase; onFinished, or fail when
 * a limit is passed, ends the request. A non-null reply_ marks a running request, and it is
 * cleared before any outcome is emitted, so a handler may send again at once. The accepted fields
 * outlive open and carry credentials already taken over to later requests.
 */
#include "HttpRequest.h"

#include "platform/text/Cp1252.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace cadrelle::http {

namespace {

// Transport failures are the network and protocol errors of Qt; content
// and server errors (2xx and 4xx codes of the enumeration) only translate
// an HTTP status, which is an answer.
bool isTransportError(QNetworkReply::NetworkError e) {
    const int code = static_cast<int>(e);
    // A 404 reaches here as ContentNotFoundError, value 203, and falls between the two ranges, so
    // it stays an answer; a refused connection, value 1, does not.
    return (code >= 1 && code < 200) || (code >= 300 && code < 400);
}

QString withDetail(const QString& text, const QString& detail) {
    return detail.isEmpty() ? text : text + QStringLiteral(" : ") + detail;
}

// Whether one WWW-Authenticate value offers the Basic scheme among its
// challenges ("Digest realm=\"a, b\", Basic realm=\"x\""): a scheme is the
// first token of the value or the first token after a comma outside a
// quoted string, followed by a blank, a comma or the end.
bool offersBasic(const QByteArray& value) {
    bool quoted = false;
    // True only where a scheme may begin. In the example above, the comma inside "a, b" is skipped
    // as quoted text and the one after it sets this again, so Basic is compared. Parameters that
    // follow a comma are compared too and simply do not match.
    bool atStart = true;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (quoted) {
            // An escaped quote must not end the quoted string, so the character after a backslash
            // is skipped unread.
            if (c == '\\')
                ++i;
            else if (c == '"')
                quoted = false;
            continue;
        }
        if (c == '"') {
            quoted = true;
            atStart = false;
        } else if (c == ',') {
            atStart = true;
        } else if (atStart && c != ' ' && c != '\t') {
            atStart = false;
            const QByteArray token = value.mid(i, 5);
            // The end of the value counts as a blank: a bare "Basic" matches, while "Basically"
            // has an "a" here and does not.
            const char after = i + 5 < value.size() ? value[i + 5] : ' ';
            if (token.compare("basic", Qt::CaseInsensitive) == 0 &&
                (after == ' ' || after == '\t' || after == ','))
                return true;
        }
    }
    return false;
}

bool challengesBasic(const QNetworkReply& reply) {
    // Each line of a value is scanned from a fresh state, so a quote left open in one cannot hide
    // a Basic challenge in the next.
    for (const auto& [name, value] : reply.rawHeaderPairs())
        if (name.compare("WWW-Authenticate", Qt::CaseInsensitive) == 0)
            for (const QByteArray& line : value.split('\n'))
                if (offersBasic(line))
                    return true;
    return false;
}

QString originOf(const QUrl& url) {
    return url.scheme() + QStringLiteral("://") + url.host() + QLatin1Char(':') +
           QString::number(url.port(80));
}

// The path under which the credentials go at once: the challenged path up
// to its last "/".
QString spaceOf(const QUrl& url) {
    const QString path = url.path();
    // The final "/" is kept: "/agenda/list" gives "/agenda/", which "/agenda/day" starts with but
    // "/agenda2/day" does not.
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

HttpRequest::HttpRequest(QObject* parent)
    : QObject(parent), manager_(new QNetworkAccessManager(this)), timer_(new QTimer(this)) {
    manager_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &HttpRequest::onTimerExpired);
}

HttpRequest::~HttpRequest() {
    abort();
}

void HttpRequest::setTimeouts(int resolveMs, int connectMs, int sendMs, int receiveMs) {
    // A phase already being timed keeps its old limit; the new ones are read at the next armPhase.
    timeouts_ = {std::max(0, resolveMs), std::max(0, connectMs), std::max(0, sendMs),
                 std::max(0, receiveMs)};
}

void HttpRequest::setTimeouts(const Timeouts& t) {
    setTimeouts(t.resolveMs, t.connectMs, t.sendMs, t.receiveMs);
}

void HttpRequest::open(const QString& method, const QString& url) {
    abort();
    clearAnswer();
    method_ = method;
    url_ = url;
    // Only the credentials of the coming request are dropped. The accepted ones stay, so setting
    // the same pair again lets send use them without a new challenge.
    user_.clear();
    password_.clear();
    hasCredentials_ = false;
}

void HttpRequest::setCredentials(const QString& user, const QString& password) {
    user_ = user;
    password_ = password;
    hasCredentials_ = true;
}

void HttpRequest::clearAnswer() {
    status_ = 0;
    statusText_.clear();
    body_.clear();
    contentType_.clear();
}

bool HttpRequest::isRunning() const {
    return reply_ != nullptr;
}

void HttpRequest::abort() {
    timer_->stop();
    if (QNetworkReply* reply = reply_) {
        // Cleared and disconnected first, because QNetworkReply::abort() emits finished() during
        // the call and onFinished would report it as an error. The deletion is deferred since this
        // can run inside one of the reply's own signals, as when onProgress calls fail.
        reply_ = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void HttpRequest::send(const QByteArray& body) {
    abort();
    clearAnswer();
    const QUrl url(url_, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QStringLiteral("http") || url.host().isEmpty() ||
        method_.isEmpty()) {
        const QString text =
            QStringLiteral("L'adresse du serveur n'est pas valide (") + url_ + QStringLiteral(").");
        // With this as context, the pending call is dropped if the object is destroyed first.
        QTimer::singleShot(0, this, [this, text] { emit error(HttpError::InvalidUrl, text); });
        return;
    }
    sentBody_ = body;
    // All four must match what the server took; otherwise the request goes out bare and waits for
    // a 401, even if credentials are set.
    const bool known = hasCredentials_ && originOf(url) == acceptedOrigin_ &&
                       url.path().startsWith(acceptedPath_) && user_ == acceptedUser_ &&
                       password_ == acceptedPassword_;
    start(known);
}

// Called by send and again by onFinished after a challenge. The request is rebuilt from url_,
// method_ and sentBody_, so the second one differs only in its Authorization header.
void HttpRequest::start(bool withCredentials) {
    const QUrl url(url_, QUrl::StrictMode);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // The manager has a cookie jar of its own; without these two lines a cookie set by one answer
    // would go out with the next request.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // Stops Qt from adding credentials it has cached, which leaves the header set below as the
    // only source.
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    request.setTransferTimeout(0); // our own phases below
    credentialsSent_ = withCredentials;
    if (withCredentials) {
        // User "u" with password "p" gives "u:p", sent as "Basic dTpw".
        const QByteArray pair = user_.toUtf8() + ':' + password_.toUtf8();
        request.setRawHeader("Authorization", "Basic " + pair.toBase64());
    }
    if (!sentBody_.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("text/plain; Charset=UTF-8"));

    requestOut_ = false;
    QNetworkReply* reply = manager_->sendCustomRequest(request, method_.toLatin1(), sentBody_);
    reply_ = reply;
    connect(reply, &QNetworkReply::finished, this, &HttpRequest::onFinished);
    connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64, qint64) {
        // Upload progress reported after the request has gone out must not replace the receive
        // limit with the send limit.
        if (!requestOut_)
            armPhase(timeouts_.sendMs);
    });
    connect(reply, &QNetworkReply::requestSent, this, [this] {
        requestOut_ = true;
        armPhase(timeouts_.receiveMs);
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, &HttpRequest::onProgress);
    connect(reply, &QNetworkReply::readyRead, this, &HttpRequest::onProgress);
    connect(reply, &QNetworkReply::downloadProgress, this, &HttpRequest::onProgress);
    armPhase(timeouts_.connectMs);
}

void HttpRequest::armPhase(int limitMs) {
    // Starting the timer replaces the countdown in progress, so only the latest phase's limit
    // counts. A limit of 0 has to stop it, or the previous phase's limit would run on into this
    // one.
    if (limitMs > 0)
        timer_->start(limitMs);
    else
        timer_->stop();
}

void HttpRequest::onProgress() {
    QNetworkReply* reply = reply_;
    if (!reply)
        return;
    // Any sign of an answer ends the sending phase, even when the server replies before
    // requestSent has been seen.
    requestOut_ = true;
    armPhase(timeouts_.receiveMs);
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    const qint64 announcedSize = announced.isValid() ? announced.toLongLong() : 0;
    // The announced length stops an oversized answer early; one without a length counts as 0 and
    // is caught by the bytes waiting, which pile up because nothing is read before onFinished. A
    // size equal to the maximum passes. fail drops the reply, so it must not be used afterwards.
    if (announcedSize > maxResponseSize_ || reply->bytesAvailable() > maxResponseSize_)
        fail(HttpError::InvalidResponse,
             QStringLiteral("La réponse du serveur dépasse la taille permise (%1 octets).")
                 .arg(maxResponseSize_));
}

void HttpRequest::onTimerExpired() {
    if (!reply_)
        return;
    // The number is the same in both cases; a stall while the body is still being written gets the
    // second sentence.
    fail(HttpError::Timeout,
         requestOut_ ? QStringLiteral("Le serveur n'a pas répondu dans le délai imparti.")
                     : QStringLiteral("La connexion au serveur n'a pas abouti dans le délai "
                                      "imparti."));
}

void HttpRequest::fail(int number, const QString& description) {
    abort();
    clearAnswer();
    emit error(number, description);
}

void HttpRequest::onFinished() {
    QNetworkReply* reply = reply_;
    if (!reply)
        return;
    timer_->stop();
    // Cleared before anything is emitted or restarted, since start stores a new reply here. The
    // local pointer stays valid to the end of this method because deleteLater waits for the event
    // loop.
    reply_ = nullptr;
    reply->deleteLater();
    reply->disconnect(this);

    const QNetworkReply::NetworkError e = reply->error();
    const QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A reply without a status code is a failure even if Qt names no transport error; it then
    // takes the default case below, 12030.
    if (isTransportError(e) || !code.isValid()) {
        const QString detail = reply->errorString();
        switch (e) {
        case QNetworkReply::ConnectionRefusedError:
            emit error(HttpError::CannotConnect,
                       withDetail(QStringLiteral("Impossible de se connecter au serveur"), detail));
            break;
        case QNetworkReply::HostNotFoundError:
            emit error(
                HttpError::NameNotResolved,
                withDetail(QStringLiteral("Le nom du serveur n'a pas pu être résolu"), detail));
            break;
        case QNetworkReply::TimeoutError:
            emit error(HttpError::Timeout,
                       withDetail(QStringLiteral("Le délai d'attente est dépassé"), detail));
            break;
        case QNetworkReply::ProtocolFailure:
        case QNetworkReply::ProtocolUnknownError:
        case QNetworkReply::ProtocolInvalidOperationError:
            emit error(
                HttpError::InvalidResponse,
                withDetail(QStringLiteral("La réponse du serveur n'est pas valide"), detail));
            break;
        default:
            emit error(HttpError::ConnectionError,
                       withDetail(QStringLiteral("La connexion avec le serveur a été interrompue"),
                                  detail));
            break;
        }
        return;
    }
    QByteArray body = reply->readAll();
    // Measured again on the complete body, in case its last bytes came without a progress signal.
    // The answer fields are still empty since send, so nothing needs clearing.
    if (body.size() > maxResponseSize_) {
        emit error(HttpError::InvalidResponse,
                   QStringLiteral("La réponse du serveur dépasse la taille permise (%1 octets).")
                       .arg(maxResponseSize_));
        return;
    }
    const int status = code.toInt();
    const QUrl url(url_, QUrl::StrictMode);
    // A remembered pair sent at once and now refused is not tried again: credentialsSent_ is
    // already true, so the 401 is reported and the pair forgotten below.
    if (status == 401 && hasCredentials_ && !credentialsSent_ && challengesBasic(*reply)) {
        // The server asks: the same request once more, with the credentials.
        start(true);
        return;
    }
    if (credentialsSent_) {
        // Taken (any answer but 401) or refused: the following requests
        // carry them at once only in the first case.
        const bool taken = status != 401;
        // An empty origin can never equal what originOf builds, which contains "://", so after a
        // refusal send starts without credentials again.
        acceptedOrigin_ = taken ? originOf(url) : QString();
        acceptedPath_ = taken ? spaceOf(url) : QString();
        acceptedUser_ = taken ? user_ : QString();
        acceptedPassword_ = taken ? password_ : QString();
    }
    status_ = status;
    statusText_ = text::fromCp1252(
        reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
    contentType_ = reply->rawHeader("Content-Type");
    body_ = std::move(body);
    emit responseFinished();
}

QString HttpRequest::responseText() const {
    // Traced: Text/HTML; Charset="ISO-8859-1"; a=b is lowercased, cut after "charset=", cut at the
    // next ";" and stripped of its quotes, leaving iso-8859-1. Any other charset, or none, falls
    // through to UTF-8.
    const QByteArray type = contentType_.toLower();
    const int at = type.indexOf("charset=");
    if (at >= 0) {
        QByteArray charset = type.mid(at + 8).trimmed();
        const int end = charset.indexOf(';');
        if (end >= 0)
            charset.truncate(end);
        charset = charset.trimmed();
        if (charset.startsWith('"'))
            charset = charset.mid(1, charset.size() - 2);
        if (charset == "iso-8859-1" || charset == "windows-1252" || charset == "latin1")
            return text::fromCp1252(body_);
    }
    return QString::fromUtf8(body_);
}

} // namespace cadrelle::http
