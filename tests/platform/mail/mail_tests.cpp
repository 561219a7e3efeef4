// The SMTP sender: message checks and composition, and real exchanges with
// a loopback SMTP server that accepts, refuses or hangs.
#include "platform/mail/MailMessage.h"
#include "platform/mail/SmtpSender.h"

#include "platform/ui/RecordingUi.h"

#include "SmtpTestServer.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTcpServer>
#include <QTimer>

#include <gtest/gtest.h>

#include <ostream>

using namespace cadrelle::mail;
using cadrelle::testing::SmtpTestServer;

// GoogleTest finds this printer by argument-dependent lookup, so it must be in the global
// namespace, where QString itself is declared. Inside the unnamed namespace below it would be
// ignored, and a failed comparison would not show readable text.
void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
void PrintTo(const QByteArray& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

QString u(const char* s) {
    return QString::fromUtf8(s);
}

// A message that passes every check. Tests take a fresh copy and change one field, so a failure
// can be traced to that field alone.
MailMessage sample() {
    MailMessage m;
    m.server = "127.0.0.1";
    m.from = "secretariat@cabinet.test";
    m.fromName = "Rappel de Rendez-Vous";
    m.to = "patient.dupont@example.test";
    // Accents and the long dash force an encoded subject. Its 46 UTF-8 bytes make 64 base64
    // characters, 76 with the word markers and 85 with "Subject: ", so one word would break the
    // 78-character line limit checked below.
    m.subject = u("Rappel de votre Rendez-Vous à 14H30 — café");
    // An HTML entity next to raw accented characters: the body must come back unchanged, with
    // neither form converted into the other.
    m.htmlBody = u("<font face=\"Arial\">Le secr&eacute;tariat d\u00e9j\u00e0 \u20ac</font>");
    return m;
}

// The text of a header made of "=?UTF-8?B?...?=" words (unfolded).
QString decodeWords(QByteArray header) {
    // Bytes of all words are joined before UTF-8 decoding, so a character whose bytes fall in two
    // words still decodes.
    QByteArray bytes;
    for (const QByteArray& word : header.replace("\r\n ", " ").split(' ')) {
        if (!word.startsWith("=?UTF-8?B?") || !word.endsWith("?="))
            return QStringLiteral("<not encoded: %1>").arg(QString::fromLatin1(word));
        // The opening marker takes 10 characters and the closing one 2. For "=?UTF-8?B?w6k=?=", 16
        // long, mid(10, 4) gives "w6k=", which is "é".
        bytes += QByteArray::fromBase64(word.mid(10, word.size() - 12));
    }
    return QString::fromUtf8(bytes);
}

// Short limits for a loopback server, so that the tests where the server stays silent end after
// about two seconds.
SmtpOptions quick(int port) {
    SmtpOptions o;
    o.port = port;
    o.connectTimeoutMs = 2000;
    o.timeoutMs = 2000;
    return o;
}

} // namespace

TEST(MailMessage, ChecksAddresses) {
    for (const char* good : {"a@b.fr", "jean.dupont+rdv@cabinet-medical.example.fr",
                             "x_y@localhost", "o'neil@mail.test"}) {
        EXPECT_TRUE(isValidAddress(good)) << good;
    }
    // Besides malformed names, this covers text that would change the SMTP dialogue or the
    // headers: a line break that starts a second command, a display name, or a list of two
    // recipients.
    for (const char* bad : {"", "a", "@b.fr", "a@", "a@b..fr", ".a@b.fr", "a..b@c.fr", "a b@c.fr",
                            "a@b.fr\r\nRCPT TO:<x@y.fr>", "<a@b.fr>", "Jean <a@b.fr>", "a@-b.fr",
                            "é@b.fr", "a@b.fr,c@d.fr", "a@b.fr;c@d.fr"}) {
        EXPECT_FALSE(isValidAddress(u(bad))) << bad;
    }
    EXPECT_TRUE(hasLineBreak("a\nb"));
    EXPECT_TRUE(hasLineBreak("a\rb"));
    // The Unicode line separator counts as a break as well as CR and LF; a tab does not.
    EXPECT_TRUE(hasLineBreak(u("a\u2028b")));
    EXPECT_FALSE(hasLineBreak(u("a\tb é")));
    EXPECT_TRUE(isValidServerName("smtp.orange.fr"));
    EXPECT_TRUE(isValidServerName("127.0.0.1"));
    EXPECT_FALSE(isValidServerName("smtp.fr/x"));
    // The port travels separately in SmtpOptions, so a server name that carries one is refused.
    EXPECT_FALSE(isValidServerName("smtp.fr:25"));
    EXPECT_FALSE(isValidServerName("a b"));
}

TEST(MailMessage, ChecksTheWholeMessage) {
    EXPECT_EQ(checkMessage(sample()), "");
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*spoil)(MailMessage&);
        const char* text;
    };
    // Each text is only a fragment of the expected French message, chosen to tell the cases apart:
    // a missing sender must not be reported as an invalid one.
    const Case cases[] = {
        {"no server", [](MailMessage& m) { m.server.clear(); }, "Aucun serveur SMTP"},
        {"bad server", [](MailMessage& m) { m.server = "smtp://x"; }, "nom du serveur"},
        {"no sender", [](MailMessage& m) { m.from.clear(); }, "expéditeur manque"},
        {"bad sender", [](MailMessage& m) { m.from = "x\r\n@y"; }, "expéditeur n'est pas valide"},
        {"no recipient", [](MailMessage& m) { m.to.clear(); }, "destinataire manque"},
        {"recipient with a line break", [](MailMessage& m) { m.to = "a@b.fr\r\nBcc: c@d.fr"; },
         "destinataire n'est pas valide"},
        {"subject with a line break", [](MailMessage& m) { m.subject = "Rappel\r\nBcc: c@d.fr"; },
         "objet"},
        {"name with a line break", [](MailMessage& m) { m.fromName = "A\nB"; }, "nom de l'exp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MailMessage m = sample();
        c.spoil(m);
        EXPECT_TRUE(checkMessage(m).contains(u(c.text))) << checkMessage(m).toStdString();
    }
}

TEST(MailMessage, ComposesHeadersAndBody) {
    // A QDateTime built without a zone is in local time, so the +0200 expected below needs a zone
    // two hours ahead of UTC in July, such as Europe/Paris.
    const QDateTime date(QDate(2026, 7, 14), QTime(9, 5, 0));
    const QByteArray data = composeMessage(sample(), date, "tok123");
    // The head stops before the blank line, so its last header has no CRLF here. The checks that
    // end in "\r\n" therefore also require another header to follow.
    const QByteArray head = data.left(data.indexOf("\r\n\r\n"));
    EXPECT_TRUE(head.startsWith("Date: Tue, 14 Jul 2026 09:05:00 +0200\r\n")) << head.toStdString();
    EXPECT_TRUE(
        head.contains("\r\nFrom: \"Rappel de Rendez-Vous\" <secretariat@cabinet.test>\r\n"));
    EXPECT_TRUE(head.contains("\r\nTo: <patient.dupont@example.test>\r\n"));
    EXPECT_TRUE(head.contains("\r\nMessage-ID: <tok123@cabinet.test>\r\n"));
    EXPECT_TRUE(head.contains("\r\nContent-Type: text/html; charset=UTF-8\r\n"));
    EXPECT_TRUE(head.contains("\r\nSubject: =?UTF-8?B?"));
    // Splitting at LF leaves the CR on each line, so the 78 allowed here include it.
    for (const QByteArray& line : data.split('\n'))
        EXPECT_LE(line.size(), 78) << line.toStdString();
    // The subject's words decode to the subject.
    QByteArray folded = head.mid(head.indexOf("Subject: ") + 9);
    // This relies on Message-ID coming directly after Subject. With another order the cut would
    // take in other headers and decodeWords would return its "not encoded" text.
    folded = folded.left(folded.indexOf("\r\nMessage-ID"));
    EXPECT_EQ(decodeWords(folded), sample().subject);
    const QByteArray body = data.mid(data.indexOf("\r\n\r\n") + 4);
    // The base64 body is wrapped with CRLF, which is removed before decoding; the inner copy is
    // needed because replace works in place and body is const.
    EXPECT_EQ(QString::fromUtf8(QByteArray::fromBase64(QByteArray(body).replace("\r\n", ""))),
              sample().htmlBody);
}

TEST(SmtpSender, DeliversOneHtmlMessage) {
    SmtpTestServer server(CADRELLE_SMTP_FIXTURE, SmtpTestServer::Mode::Accept);
    SmtpSender sender;
    sender.setOptions(quick(server.port()));
    // The spy must exist before send, which returns only when the exchange is over:
    // busyChanged(true) and busyChanged(false) have both been emitted by then.
    QSignalSpy busy(&sender, &SmtpSender::busyChanged);

    const MailResult result = sender.send(sample());
    EXPECT_TRUE(result.sent) << result.text.toStdString();
    EXPECT_EQ(result.text, u("Message envoyé."));
    // An assertion, not an expectation, because the next lines index both recorded signals.
    ASSERT_EQ(busy.count(), 2);
    EXPECT_TRUE(busy.at(0).at(0).toBool());
    EXPECT_FALSE(busy.at(1).at(0).toBool());
    EXPECT_FALSE(sender.isBusy());

    const auto mails = server.received();
    ASSERT_EQ(mails.size(), 1);
    const auto& mail = mails.first();
    EXPECT_TRUE(mail.greeting == QSysInfo::machineHostName() || mail.greeting == "localhost")
        << mail.greeting.toStdString();
    EXPECT_EQ(mail.envelopeFrom, "secretariat@cabinet.test");
    EXPECT_EQ(mail.envelopeTo, QStringList{"patient.dupont@example.test"});
    EXPECT_EQ(mail.headers.value("from"), "\"Rappel de Rendez-Vous\" <secretariat@cabinet.test>");
    EXPECT_EQ(mail.headers.value("to"), "<patient.dupont@example.test>");
    EXPECT_EQ(mail.headers.value("content-type"), "text/html; charset=UTF-8");
    EXPECT_EQ(decodeWords(mail.headers.value("subject")), sample().subject);
    EXPECT_EQ(mail.decodedBody(), sample().htmlBody);
}

TEST(SmtpSender, ClearFrenchErrorsWithinTheTimeOut) {
    SmtpTestServer refusing(CADRELLE_SMTP_FIXTURE, SmtpTestServer::Mode::Refuse);
    SmtpTestServer hanging(CADRELLE_SMTP_FIXTURE, SmtpTestServer::Mode::Hang);
    SmtpTestServer stalling(CADRELLE_SMTP_FIXTURE, SmtpTestServer::Mode::Stall);
    SmtpTestServer dropping(CADRELLE_SMTP_FIXTURE, SmtpTestServer::Mode::Drop);
    const struct {
        const char* name;
        int port;
        const char* text;
    } cases[] = {
        {"server refuses", refusing.port(), "Le serveur SMTP a refusé le destinataire (code 550)."},
        {"closed port", cadrelle::testing::closedPort(), "La connexion au serveur SMTP a échoué."},
        {"server hangs", hanging.port(), "Le serveur SMTP n'a pas répondu à temps."},
        // The message went out and the server never confirmed it: the
        // server's own waiting time must not stretch the time-out.
        {"server never confirms", stalling.port(), "Le serveur SMTP n'a pas répondu à temps."},
        {"connection dropped", dropping.port(),
         "La connexion au serveur SMTP a été interrompue."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SmtpSender sender;
        sender.setOptions(quick(c.port));
        QElapsedTimer clock;
        clock.start();
        const MailResult result = sender.send(sample());
        // The bound is loose to tolerate a slow machine, yet still shows that the sender's own
        // limit ended the wait.
        EXPECT_LT(clock.elapsed(), 20000); // 2 s configured; far from the server's 120 s
        EXPECT_FALSE(result.sent);
        // The French text alone; libcurl's English stays in the detail.
        EXPECT_EQ(result.text, u(c.text));
        EXPECT_FALSE(result.detail.isEmpty());
    }
    EXPECT_TRUE(refusing.received().isEmpty());
}

TEST(SmtpSender, ARefusedRecipientFailsAndTheOthersGetTheirMail) {
    SmtpTestServer server(CADRELLE_SMTP_FIXTURE, SmtpTestServer::Mode::Accept,
                          {"refuse@example.test"});
    SmtpSender sender;
    sender.setOptions(quick(server.port()));
    MailMessage refused = sample();
    // The case differs from the address given to the server, which must still refuse it.
    refused.to = "Refuse@Example.test";
    const MailResult no = sender.send(refused);
    EXPECT_FALSE(no.sent);
    EXPECT_EQ(no.text, u("Le serveur SMTP a refusé le destinataire (code 550)."));
    // The same sender object is used again, so a failed exchange must leave nothing behind that
    // spoils the next one.
    const MailResult yes = sender.send(sample());
    EXPECT_TRUE(yes.sent) << yes.text.toStdString();
    const auto mails = server.received();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails.first().envelopeTo, QStringList{"patient.dupont@example.test"});
}

TEST(SmtpSender, ChecksTheServersCertificateWhenItOffersTls) {
    SmtpTestServer server(CADRELLE_SMTP_FIXTURE, SmtpTestServer::Mode::StartTls);
    SmtpSender sender;
    sender.setOptions(quick(server.port()));
    const MailResult result = sender.send(sample());
    // With an unacceptable certificate the sender must fail, not fall back to an unencrypted
    // exchange; the empty mailbox below confirms that nothing was delivered.
    EXPECT_FALSE(result.sent);
    EXPECT_TRUE(result.text.contains(u("connexion sécurisée"))) << result.text.toStdString();
    EXPECT_TRUE(server.received().isEmpty());
}

TEST(SmtpSender, RefusesABadRecipientBeforeConnecting) {
    // A bare listener on a free port is enough: the test only needs to notice a connection, not
    // answer it.
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    SmtpSender sender;
    sender.setOptions(quick(listener.serverPort()));
    MailMessage m = sample();
    m.to = "patient@example.test\r\nRCPT TO:<autre@example.test>";
    const MailResult result = sender.send(m);
    EXPECT_FALSE(result.sent);
    EXPECT_TRUE(result.text.contains(u("destinataire")));
    EXPECT_FALSE(listener.waitForNewConnection(300));
}

TEST(SmtpSender, KeepsEventsRunningAndRefusesASecondSend) {
    SmtpTestServer hanging(CADRELLE_SMTP_FIXTURE, SmtpTestServer::Mode::Hang);
    SmtpSender sender;
    SmtpOptions o = quick(hanging.port());
    // A 50 ms ticker could fire about 30 times in 1500 ms; asking for 10 leaves room for a loaded
    // machine.
    o.timeoutMs = 1500;
    sender.setOptions(o);

    cadrelle::ui::RecordingUi ui;
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(50);
    MailResult second;
    // This fires while the first send is still waiting, so the second call is made from inside the
    // first. If send blocked the event loop, it would not run in time.
    QTimer::singleShot(200, [&] { second = sender.send(sample()); });

    const MailResult first = sender.send(sample());
    EXPECT_FALSE(first.sent);
    EXPECT_GE(ticks, 10); // the window's timers kept running during the wait
    EXPECT_GE(ui.count(cadrelle::ui::RecordingUi::Kind::Wait), 10); // through the program's pump
    EXPECT_FALSE(second.sent);
    // The text is the real proof: a second send that never ran would leave it empty.
    EXPECT_EQ(second.text, u("Un envoi de message est déjà en cours."));
}
