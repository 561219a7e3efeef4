#pragma once
// The asynchronous HTTP request object of the web client: open a method and
// a URL, give credentials, send, and hear later, on the window thread,
// either responseFinished() (an answer with its status line and body) or
// error() (a transport failure with its number and description).
//
// Over Qt Network, held to HTTP/1.1: the outcome of the agenda server's
// protocol is the reason phrase of the status line, which HTTP/2 does not
// carry. One object serves one request at a time; sending again, or
// destroying the object, abandons a request still running without any
// signal.
//
// - Credentials go only to a server that asks for them: a request goes out
//   without them, and only when its answer is a 401 whose WWW-Authenticate
//   offers the Basic scheme is it sent once more, the same way, with one
//   Basic "Authorization" header (user and password as UTF-8). Once a
//   server has taken them, the following requests of this object to the
//   same server (scheme, host, port, and a path under the one that was
//   challenged) with the same credentials carry them at once, as HTTP
//   clients do. A server that never challenges never sees them, and a
//   wrong password ends in the server's second 401, reported like any
//   other answer (no retry loop). Nothing of them is logged or kept
//   anywhere else.
// - Any status code is an answer (401 and 500 included): status(),
//   statusText() (the reason phrase exactly as sent, letter case and blanks
//   kept), responseText() and responseBody(). Redirections are not
//   followed: a 3xx is an answer like another, so credentials never travel
//   to another address.
// - A body is sent as given; a non-empty one with the header
//   "Content-Type: text/plain; Charset=UTF-8". No other header is set.
// - Time-outs, in milliseconds, 0 meaning no limit: connect (from the
//   sending until the request has gone out; Qt does not report name
//   resolution apart, so it counts here, and the resolve limit is accepted
//   but not applied on its own), send (while a body is being written), and
//   receive (the longest silence of the server once the request is out: any
//   byte of the answer restarts it). A limit that passes aborts the request
//   with error 12002.
// - The answer's size is capped (maxResponseSize, 256 MiB by default): a
//   larger announced or received body aborts the request with error 12152,
//   nothing of it kept.
// - A connection that the server closes before the first byte of its
//   answer is tried once more by Qt itself, on a new connection, before it
//   counts as broken (the server may then see the request twice).
// - Error numbers keep the values the program has always shown:
//   12002 time-out, 12005 invalid URL, 12007 server name not resolved,
//   12029 cannot connect (refused, unreachable), 12030 connection broken
//   (closed before or in the middle of the answer), 12152 invalid or too
//   large answer. Descriptions are French sentences; Qt's own text, when
//   there is one, follows after " : ".

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace cadrelle::http {

namespace HttpError {
constexpr int Timeout = 12002;
constexpr int InvalidUrl = 12005;
constexpr int NameNotResolved = 12007;
constexpr int CannotConnect = 12029;
constexpr int ConnectionError = 12030;
constexpr int InvalidResponse = 12152;
} // namespace HttpError

struct Timeouts {
    int resolveMs = 0;
    int connectMs = 120000;
    int sendMs = 120000;
    int receiveMs = 120000;
};

class HttpRequest : public QObject {
    Q_OBJECT
  public:
    explicit HttpRequest(QObject* parent = nullptr);
    ~HttpRequest() override;

    // The four limits (see the header comment); negative values count as 0.
    void setTimeouts(int resolveMs, int connectMs, int sendMs, int receiveMs);
    void setTimeouts(const Timeouts& timeouts);
    Timeouts timeouts() const { return timeouts_; }

    void setMaxResponseSize(qint64 bytes) { maxResponseSize_ = bytes; }
    qint64 maxResponseSize() const { return maxResponseSize_; }

    // Prepares the next request. The URL is checked when sending. Clears
    // the previous answer and credentials; abandons a request still running.
    void open(const QString& method, const QString& url);
    // Credentials for the server, given when it asks for them (Basic).
    void setCredentials(const QString& user, const QString& password);
    // Sends and returns at once. A URL that is not an absolute http address
    // with a host is reported as error 12005 (after the call returns, as
    // every outcome is).
    void send(const QByteArray& body = {});
    // Abandons the running request without any signal.
    void abort();
    bool isRunning() const;

    // The last answer (0 and empty before one has arrived).
    int status() const { return status_; }
    QString statusText() const { return statusText_; }
    // The body as text: UTF-8, or Windows-1252 when the answer's
    // Content-Type names iso-8859-1 or windows-1252.
    QString responseText() const;
    QByteArray responseBody() const { return body_; }

  signals:
    void responseFinished();
    void error(int number, const QString& description);

  private:
    void start(bool withCredentials);
    void onFinished();
    void onProgress();
    void armPhase(int limitMs);
    void onTimerExpired();
    void fail(int number, const QString& description);
    void clearAnswer();

    QNetworkAccessManager* manager_;
    QTimer* timer_;
    QPointer<QNetworkReply> reply_;
    Timeouts timeouts_;
    qint64 maxResponseSize_ = qint64(256) * 1024 * 1024;
    QString method_;
    QString url_;
    QString user_;
    QString password_;
    bool hasCredentials_ = false;
    QByteArray sentBody_;          // kept for the answer to a challenge
    bool credentialsSent_ = false; // the running request carries them
    // Where the credentials were taken: the server (scheme, host, port),
    // the path under which they go at once, and the credentials themselves.
    QString acceptedOrigin_;
    QString acceptedPath_;
    QString acceptedUser_;
    QString acceptedPassword_;
    bool requestOut_ = false;
    int status_ = 0;
    QString statusText_;
    QByteArray body_;
    QByteArray contentType_;
};

} // namespace cadrelle::http
