// The HTTP request object against a raw HTTP/1.1 server on loopback: the
// reason phrase as the outcome, credentials only in answer to a challenge,
// answers of any status, transport failures with their numbers, time-outs
// and the size cap.
#include "platform/http/HttpRequest.h"

#include "AgendaServerStandIn.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

using cadrelle::http::HttpRequest;
using cadrelle::testing::AgendaServerStandIn;
using cadrelle::testing::ScriptedReply;
namespace HttpError = cadrelle::http::HttpError;

namespace {

// Holds what run() saw. An answer of any status, a 401 or a 500 included, sets finished; a
// transport failure fills the number and text instead and leaves finished false. With no signal at
// all the defaults stay, so a caller that asserts finished also catches a wait that expired.
struct Outcome {
    bool finished = false;
    int errorNumber = 0;
    QString errorText;
};

// Sends and waits for the one outcome (a generous deadline: the machine may be loaded).
Outcome run(HttpRequest& request, const QByteArray& body = {}) {
    Outcome out;
    bool done = false;
    auto c1 = QObject::connect(&request, &HttpRequest::responseFinished, [&] {
        out.finished = true;
        done = true;
    });
    auto c2 = QObject::connect(&request, &HttpRequest::error, [&](int n, const QString& t) {
        out.errorNumber = n;
        out.errorText = t;
        done = true;
    });
    // Both signals are connected before this call, so an outcome cannot slip by however early it
    // comes.
    request.send(body);
    QDeadlineTimer deadline(30000);
    // The outcome arrives through event processing, so this thread has to keep running events
    // until one of the lambdas sets done or the 30 seconds are over.
    while (!done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The lambdas hold references to out and done, which die with this call, while the request
    // lives on and is sent again by several tests. Left connected, the next signal would write to
    // dead variables.
    QObject::disconnect(c1);
    QObject::disconnect(c2);
    // An ASSERT macro returns without a value and so cannot stand in a function that returns one.
    // The test goes on with a default Outcome, and the caller's own check stops it.
    EXPECT_TRUE(done) << "no outcome";
    return out;
}

QString url(const AgendaServerStandIn& server, const char* path) {
    // The path is given without its slash: "Init" becomes "/Init", the form under which the
    // scripts and the request log know it.
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(server.port()).arg(QLatin1String(path));
}

} // namespace

TEST(HttpRequest, ReasonPhraseIsTheOutcomeAndAServerThatNeverAsksGetsNoCredentials) {
    AgendaServerStandIn server;
    server.script("/Init", ScriptedReply::answer(200, "init:OK", "corps"));
    server.script("/config", ScriptedReply::answer(200, "CONFIG:OK"));
    HttpRequest request;
    // One object makes both requests, so the status and reason phrase checked after the loop are
    // those of the second, "/config".
    for (const char* path : {"Init", "config"}) {
        request.open(QStringLiteral("POST"), url(server, path));
        request.setCredentials(QStringLiteral("dupont"), QStringLiteral("3FA2C0"));
        const Outcome out = run(request);
        ASSERT_TRUE(out.finished) << out.errorText.toStdString();
    }
    EXPECT_EQ(request.status(), 200);
    EXPECT_EQ(request.statusText(), QStringLiteral("CONFIG:OK"));

    ASSERT_EQ(server.requests().size(), 2);
    const auto& logged = server.requests()[0];
    EXPECT_EQ(logged.method, "POST");
    EXPECT_EQ(logged.path, "/Init");
    EXPECT_EQ(logged.version, "HTTP/1.1");
    // run() was called without a body: the POST goes out empty and then names no content type
    // either.
    EXPECT_TRUE(logged.body.isEmpty());
    EXPECT_TRUE(logged.header("Content-Type").isEmpty());
    for (const auto& r : server.requests()) {
        // Credentials were set before both sends, so their absence here shows that setting them is
        // not enough to send them.
        EXPECT_EQ(r.headerCount("Authorization"), 0) << r.path.constData();
        EXPECT_FALSE(r.hasCredentials);
    }
}

TEST(HttpRequest, ABodyTravelsAsUtf8Text) {
    AgendaServerStandIn server;
    server.script("/REGLES", ScriptedReply::answer(200, "REGLES:OK"));
    HttpRequest request;
    request.open(QStringLiteral("POST"), url(server, "REGLES"));
    // The è takes two bytes in UTF-8, and the tabs and the CR LF have to survive as well: the log
    // is compared byte by byte with what was given.
    const QByteArray body = QStringLiteral("1\tDocteur Lefèvre\t\r\n").toUtf8();
    ASSERT_TRUE(run(request, body).finished);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].body, body);
    EXPECT_EQ(server.requests()[0].header("Content-Type"), "text/plain; Charset=UTF-8");
    EXPECT_FALSE(server.requests()[0].hasCredentials);
}

namespace {

// A server that asks for "dupont" / "3FA2C0" with the given challenge and
// answers "/<path>" with "<PATH>:OK" once they come.
void challengeFor(AgendaServerStandIn& server, const QByteArray& challenge) {
    // The challenge is captured by value because the handler runs long after this function has
    // returned. Both branches name the optional type so that the lambda has a single return type.
    server.setHandler([challenge](const cadrelle::testing::LoggedRequest& r) {
        // The accepted answer gives the received body back, which lets a test see from the
        // client's side that the body went along with the credentials.
        if (r.hasCredentials && r.user == QStringLiteral("dupont") &&
            r.password == QStringLiteral("3FA2C0"))
            return std::optional<ScriptedReply>(
                ScriptedReply::answer(200, r.path.mid(1).toUpper() + ":OK", r.body));
        ScriptedReply refused = ScriptedReply::answer(401, "Unauthorized", "Refusé.");
        // An empty challenge leaves the header out altogether: a 401 that asks for nothing.
        if (!challenge.isEmpty())
            refused.headers.append(qMakePair(QByteArray("WWW-Authenticate"), challenge));
        return std::optional<ScriptedReply>(refused);
    });
}

} // namespace

TEST(HttpRequest, CredentialsAnswerABasicChallengeThenGoAtOnceToThatServer) {
    // The scheme has to be found in its usual form, in lower case without a realm, and after
    // another scheme. In the third header the first "Basic" lies inside the quoted realm of Digest
    // and does not count; the one after the closing quote does.
    for (const char* challenge :
         {"Basic realm=\"Agenda\"", "basic", "Digest realm=\"a, Basic b\", Basic realm=\"x\""}) {
        SCOPED_TRACE(challenge);
        AgendaServerStandIn server;
        challengeFor(server, challenge);
        HttpRequest request;
        request.open(QStringLiteral("POST"), url(server, "REGLES"));
        request.setCredentials(QStringLiteral("dupont"), QStringLiteral("3FA2C0"));
        const QByteArray body = QStringLiteral("1\tDocteur Lefèvre\t\r\n").toUtf8();
        ASSERT_TRUE(run(request, body).finished);
        EXPECT_EQ(request.status(), 200);
        EXPECT_EQ(request.statusText(), QStringLiteral("REGLES:OK"));
        EXPECT_EQ(request.responseBody(), body);
        // Asked without them, then once more with them and the same body.
        ASSERT_EQ(server.requests().size(), 2);
        EXPECT_EQ(server.requests()[0].headerCount("Authorization"), 0);
        EXPECT_EQ(server.requests()[1].headerCount("Authorization"), 1);
        EXPECT_EQ(server.requests()[1].body, body);

        // The following requests to that server carry them at once.
        for (const char* path : {"config", "events"}) {
            request.open(QStringLiteral("POST"), url(server, path));
            request.setCredentials(QStringLiteral("dupont"), QStringLiteral("3FA2C0"));
            ASSERT_TRUE(run(request).finished);
            EXPECT_EQ(request.status(), 200);
        }
        // Two requests for the first exchange and one for each of the two paths make 4; a new
        // challenge each time would have made 6.
        ASSERT_EQ(server.requests().size(), 4);
        EXPECT_TRUE(server.requests()[2].hasCredentials);
        EXPECT_TRUE(server.requests()[3].hasCredentials);
    }
}

TEST(HttpRequest, CredentialsGoNowhereElseWithoutBeingAskedFor) {
    AgendaServerStandIn asking;
    challengeFor(asking, "Basic realm=\"Agenda\"");
    AgendaServerStandIn other;
    // This server answers 200 without ever asking, so credentials seen in its log could only have
    // been sent unasked.
    other.script("/Init", ScriptedReply::answer(200, "INIT:OK"));
    HttpRequest request;
    request.open(QStringLiteral("POST"), url(asking, "Init"));
    request.setCredentials(QStringLiteral("dupont"), QStringLiteral("3FA2C0"));
    ASSERT_TRUE(run(request).finished);
    // The first server must have accepted the credentials, otherwise the request would have
    // nothing to carry over and the check on the other server would prove nothing.
    ASSERT_EQ(request.status(), 200);
    // Another server (another port of the same host) has not asked.
    request.open(QStringLiteral("POST"), url(other, "Init"));
    request.setCredentials(QStringLiteral("dupont"), QStringLiteral("3FA2C0"));
    ASSERT_TRUE(run(request).finished);
    ASSERT_EQ(other.requests().size(), 1);
    EXPECT_FALSE(other.requests()[0].hasCredentials);
}

TEST(HttpRequest, A401IsAnAnswerAndNothingIsRetriedTwice) {
    struct Case {
        const char* name;
        QByteArray challenge;
        QString password;
        int requests; // seen by the server
    };
    // The number is that of one attempt: 2 when a Basic challenge is answered and refused, 1 when
    // there is none to answer. In the last case "basic" is followed by an equals sign, which makes
    // it a parameter of Newauth and not a scheme.
    const Case cases[] = {
        {"wrong password", "Basic realm=\"Agenda\"", QStringLiteral("00"), 2},
        {"no challenge", "", QStringLiteral("3FA2C0"), 1},
        {"another scheme only", "Bearer realm=\"Agenda\", Negotiate", QStringLiteral("3FA2C0"), 1},
        {"a parameter named basic", "Newauth realm=\"x\", basic=\"1\"", QStringLiteral("3FA2C0"),
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AgendaServerStandIn server;
        challengeFor(server, c.challenge);
        HttpRequest request;
        for (int attempt = 0; attempt < 2; ++attempt) {
            request.open(QStringLiteral("POST"), url(server, "Init"));
            request.setCredentials(QStringLiteral("dupont"), c.password);
            const Outcome out = run(request);
            ASSERT_TRUE(out.finished) << out.errorText.toStdString();
            EXPECT_EQ(request.status(), 401);
            EXPECT_EQ(request.statusText(), QStringLiteral("Unauthorized"));
            EXPECT_EQ(request.responseText(), QStringLiteral("Refusé."));
            // Events still pending run before the count, so that a further request they would
            // start has a chance to show.
            QCoreApplication::processEvents();
            // Refused credentials are not sent at once the next time either.
            EXPECT_EQ(server.requests().size(), c.requests * (attempt + 1));
            // Index of the first request of this attempt. With the wrong password, the second
            // attempt starts at 2 * 1 = 2, after the two requests of the first.
            EXPECT_FALSE(server.requests()[c.requests * attempt].hasCredentials);
        }
    }
}

TEST(HttpRequest, RedirectionsAreAnswersNotFollowed) {
    AgendaServerStandIn server;
    ScriptedReply moved = ScriptedReply::answer(302, "Found");
    moved.headers.append(
        qMakePair(QByteArray("Location"), QByteArray("http://127.0.0.1:1/elsewhere")));
    server.script("/Init", moved);
    HttpRequest request;
    request.open(QStringLiteral("POST"), url(server, "Init"));
    ASSERT_TRUE(run(request).finished);
    // The Location names another port, so a followed redirection would not appear in this server's
    // count; the status still being 302 is what tells.
    EXPECT_EQ(request.status(), 302);
    EXPECT_EQ(server.requests().size(), 1);
}

TEST(HttpRequest, TransportFailuresCarryTheirNumbers) {
    struct Case {
        const char* name;
        ScriptedReply::Kind kind;
        int number;
    };
    const Case cases[] = {
        {"closed before answering", ScriptedReply::Kind::CloseAtOnce, HttpError::ConnectionError},
        {"closed in the middle of the body", ScriptedReply::Kind::CloseMidBody,
         HttpError::ConnectionError},
        {"silent past the receive time-out", ScriptedReply::Kind::Hang, HttpError::Timeout},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AgendaServerStandIn server;
        // Every time: Qt sends a request again once when a connection
        // closes before any answer.
        server.setHandler([&c](const cadrelle::testing::LoggedRequest&) {
            return std::optional<ScriptedReply>(ScriptedReply::of(c.kind));
        });
        HttpRequest request;
        // The last value is short so that the silent case ends quickly, far within the 30 seconds
        // of run(), whose own expiry would leave the error number at 0.
        request.setTimeouts(0, 5000, 5000, 300);
        request.open(QStringLiteral("POST"), url(server, "events"));
        const Outcome out = run(request);
        EXPECT_FALSE(out.finished);
        EXPECT_EQ(out.errorNumber, c.number) << out.errorText.toStdString();
        EXPECT_FALSE(out.errorText.isEmpty());
        // Nothing of a broken answer stays visible, even when the connection closed in the middle
        // of the body.
        EXPECT_TRUE(request.responseBody().isEmpty());
        EXPECT_EQ(request.status(), 0);
    }
}

TEST(HttpRequest, ARefusedConnectionCannotConnect) {
    quint16 port;
    {
        // The server lives only for this block. Its port number outlasts it, and nothing of this
        // test listens there any more when the request goes out.
        AgendaServerStandIn server;
        port = server.port();
    }
    HttpRequest request;
    request.open(QStringLiteral("POST"), QStringLiteral("http://127.0.0.1:%1/Init").arg(port));
    const Outcome out = run(request);
    EXPECT_EQ(out.errorNumber, HttpError::CannotConnect) << out.errorText.toStdString();
}

TEST(HttpRequest, AnInvalidAddressIsReportedAfterTheCallReturns) {
    // In turn: no host, a port that is not a number, a scheme other than HTTP, and a port above
    // 65535.
    for (const char* address : {"http://:32880/Init", "http://127.0.0.1:abc/Init", "ftp://h/Init",
                                "http://serveur:99999/Init"}) {
        SCOPED_TRACE(address);
        HttpRequest request;
        // A spy is used instead of run(), which could not tell an error emitted inside send() from
        // one that came later.
        QSignalSpy errors(&request, &HttpRequest::error);
        request.open(QStringLiteral("POST"), QString::fromLatin1(address));
        request.send();
        EXPECT_EQ(errors.count(), 0); // never inside send()
        ASSERT_TRUE(errors.wait(5000));
        EXPECT_EQ(errors[0][0].toInt(), HttpError::InvalidUrl);
    }
}

TEST(HttpRequest, AnswersAboveTheCapAreRefused) {
    AgendaServerStandIn server;
    server.script("/events", ScriptedReply::answer(200, "EVENTS:OK", QByteArray(5000, 'a')));
    server.script("/config", ScriptedReply::answer(200, "CONFIG:OK", QByteArray(1000, 'a')));
    HttpRequest request;
    // The cap itself is allowed: 5000 bytes are refused, exactly 1000 pass. It is set once and
    // holds across the next open(), and the refusal does not spoil the object for the next
    // request.
    request.setMaxResponseSize(1000);
    request.open(QStringLiteral("POST"), url(server, "events"));
    const Outcome big = run(request);
    EXPECT_EQ(big.errorNumber, HttpError::InvalidResponse);
    EXPECT_TRUE(request.responseBody().isEmpty());
    request.open(QStringLiteral("POST"), url(server, "config"));
    ASSERT_TRUE(run(request).finished);
    EXPECT_EQ(request.responseBody().size(), 1000);
}

TEST(HttpRequest, TheAnswerTextFollowsTheAnnouncedCharacterSet) {
    AgendaServerStandIn server;
    // The literal is cut after \xe9, the é of ISO-8859-1, because the following "e" is a
    // hexadecimal digit too and would be taken into the escape.
    ScriptedReply latin = ScriptedReply::answer(500, "Erreur",
                                                QByteArray("Donn\xe9"
                                                           "es"));
    latin.headers.append(
        qMakePair(QByteArray("Content-Type"), QByteArray("text/plain; charset=ISO-8859-1")));
    server.script("/a", latin);
    // The same word in UTF-8, with no character set added to the headers here: both answers must
    // give the same text.
    server.script("/b", ScriptedReply::answer(500, "Erreur", QStringLiteral("Données").toUtf8()));
    HttpRequest request;
    for (const char* path : {"a", "b"}) {
        request.open(QStringLiteral("POST"), url(server, path));
        ASSERT_TRUE(run(request).finished);
        EXPECT_EQ(request.responseText(), QStringLiteral("Données"));
    }
}

TEST(HttpRequest, SendingAgainAbandonsTheRunningRequestSilently) {
    AgendaServerStandIn server;
    server.script("/slow", ScriptedReply::of(ScriptedReply::Kind::Hang));
    server.script("/fast", ScriptedReply::answer(200, "INIT:OK"));
    HttpRequest request;
    QSignalSpy errors(&request, &HttpRequest::error);
    request.open(QStringLiteral("POST"), url(server, "slow"));
    // Sent directly, since run() would wait for an outcome that this silent server does not give.
    request.send();
    // The first request must have reached the server before it is replaced, otherwise the test
    // would not abandon one that is really under way.
    ASSERT_TRUE(server.waitForRequests(1));
    request.open(QStringLiteral("POST"), url(server, "fast"));
    ASSERT_TRUE(run(request).finished);
    EXPECT_EQ(request.statusText(), QStringLiteral("INIT:OK"));
    // The spy has watched since before the first send, so it would also have caught an error from
    // the abandoned request.
    EXPECT_EQ(errors.count(), 0);
}
