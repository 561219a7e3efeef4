// The reminder e-mail: the RTF that the text control writes for the
// reminder texts and the HTML the converter makes of it (golden files), and
// the mail as a loopback SMTP server receives it.
#include "reminders/ReminderMail.h"
#include "reminders/Rtf2HTML.h"

#include "platform/text/Cp1252.h"

#include "SmtpTestServer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace cadrelle;
using cadrelle::testing::SmtpTestServer;

// GoogleTest finds this overload through the argument's own namespace, so it has to stay outside
// the unnamed namespace below. With it, a failed comparison shows readable text instead of a list
// of characters.
void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
// Needed as well because the golden files are compared as bytes.
void PrintTo(const QByteArray& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

QString u(const char* s) {
    return QString::fromUtf8(s);
}

// Nothing is normalised: line ends and encoding count in the comparison. The RTF is in
// Windows-1252 and the HTML is compared as UTF-8.
QByteArray golden(const char* name) {
    return cadrelle::testing::readBytes(QStringLiteral(CADRELLE_REMINDERS_TEST_DATA "/") + name);
}

// What the settings form and the batch pass by default.
struct Texts {
    // These texts are part of the golden files, letter for letter; changing one means renewing
    // both files.
    QString first = u("Le secrétariat du Cabinet médical vous rappelle votre rendez-vous avec le");
    // Starts with a line break of its own, which sets the closing text apart from the date before
    // it.
    QString last = u("\r\nMerci de prévenir le secrétariat au 01.02.03.04.05 en cas d'empèchement."
                     "\r\n\r\nCabinet Médical Cadrelle\r\n12 rue des Lilas\r\n75001 Paris");
    QString date = u("Le lundi 21 décembre 2026 à 14H30 ");
    // Holds accents, an ampersand and angle brackets, so that the HTML has to escape each kind.
    QString praticien = u("Docteur Émile Noël & Fils <cabinet>");
};

// Sets an environment variable for one scope and puts it back on leaving, even when an ASSERT
// returns early.
class EnvGuard {
  public:
    EnvGuard(const char* name, const QByteArray& value) : name_(name), old_(qgetenv(name)) {
        // Read before qputenv(), which would make it true in any case. qgetenv() gives an empty
        // value both for an unset and for an empty variable, so this flag is needed to tell them
        // apart.
        had_ = qEnvironmentVariableIsSet(name);
        qputenv(name, value);
    }
    ~EnvGuard() {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

  private:
    // The pointer alone is kept, so the name must outlive the guard, as a string literal does.
    const char* name_;
    QByteArray old_;
    bool had_ = false;
};

} // namespace

TEST(ReminderMail, ComposedRtfAndHtmlMatchTheGoldenFiles) {
    const Texts t;
    richtext::HighEdit edit;
    // A ticket's page and bold text before must not leak into the mail.
    edit.setPageWidth(4536);
    // The editor is left in a bold, narrow state with text in it. composeReminder() must replace
    // the text, the format and the page size, since the caller may pass an editor already used for
    // something else.
    edit.setFontBold(true);
    edit.insertText("ticket");
    reminders::composeReminder(edit, t.first, t.last, t.date, t.praticien);
    EXPECT_DOUBLE_EQ(edit.pageWidth(), 11907);
    EXPECT_DOUBLE_EQ(edit.pageHeight(), 16839.9);

    edit.setSelStart(0);
    // Far more than the text holds, so the selection covers everything; selectedRtf() writes just
    // the selection.
    edit.setSelLength(99999999);
    EXPECT_EQ(edit.selectedRtf(), golden("reminder.rtf"));
    // Takes the editor's content through the converter, so an error in either shows here, while
    // the check below tests the converter alone.
    const QString html = reminders::reminderBody(edit);
    EXPECT_EQ(html.toUtf8(), golden("reminder.html"));
    // The converter reads the golden RTF to the same HTML.
    EXPECT_EQ(reminders::RTF2HTML(text::fromCp1252(golden("reminder.rtf")), "+H").toUtf8(),
              golden("reminder.html"));
}

TEST(ReminderMail, CharactersOutsideWindows1252KeepTheirWords) {
    // Names and texts from other alphabets, and what French typing puts in:
    // a non-breaking hyphen, a narrow no-break space before ":".
    richtext::HighEdit edit;
    reminders::composeReminder(edit, u("Docteur Łukasz Kılıç-Şahin"),
                               u("Prévenir\u2011nous au plus tôt\u202F: merci"), u("Le lundi"),
                               u("Mme Ewa Łódź"));
    const QString html = reminders::reminderBody(edit);
    // Characters in Windows-1252 get named entities (ç gives &ccedil;), the others their decimal
    // code: Ł is U+0141, so &#321;, and the hyphen U+2011 gives &#8209;. Losing one would break
    // the word around it.
    for (const char* words : {"Docteur &#321;ukasz K&#305;l&#305;&ccedil;-&#350;ahin",
                              "Pr&eacute;venir&#8209;nous au plus t&ocirc;t&#8239;: merci",
                              "Mme Ewa &#321;&oacute;d&#378;"})
        EXPECT_TRUE(html.contains(u(words))) << words << "\n" << html.toStdString();
}

TEST(ReminderMail, DateTextIsFrench) {
    // The trailing space is part of the result. The test sets no locale, and the day and month
    // names must still be French.
    EXPECT_EQ(reminders::reminderDateText(QDateTime(QDate(2026, 12, 21), QTime(14, 30))),
              u("Le lundi 21 décembre 2026 à 14H30 "));
    // Day, hour and minute are padded to two digits: 6 gives "06" and 8:05 gives "08H05".
    EXPECT_EQ(reminders::reminderDateText(QDateTime(QDate(2027, 2, 6), QTime(8, 5))),
              u("Le samedi 06 février 2027 à 08H05 "));
}

TEST(ReminderMail, EmptyClosingTextLeavesTwoEmptyLines) {
    richtext::HighEdit edit;
    reminders::composeReminder(edit, "A", "", "B", "C");
    // The parameters come as first, last, date, practitioner, but the text runs first,
    // practitioner, date: hence A, C, B. The first line feed after B ends its line and the other
    // two are the empty lines before the notice.
    EXPECT_EQ(edit.text(), "A\nC\nB\n\n\n" + reminders::replyNotice());
}

TEST(ReminderMail, ArrivesWithHeadersHtmlAndAccents) {
    const Texts t;
    SmtpTestServer server(CADRELLE_SMTP_FIXTURE, SmtpTestServer::Mode::Accept);
    richtext::HighEdit edit;
    mail::SmtpSender sender;
    mail::SmtpOptions options;
    // The server chooses its port, so it has to be running before the options are filled in.
    options.port = server.port();
    options.connectTimeoutMs = 3000;
    options.timeoutMs = 5000;
    sender.setOptions(options);

    const mail::MailResult result = reminders::SendMailReminder(
        edit, sender, "rappels@cabinet.test", "jean.dupont@example.test", "127.0.0.1",
        u("Rappel de votre Rendez-Vous"), t.first, t.last, t.date, t.praticien);
    ASSERT_TRUE(result.sent) << result.text.toStdString();

    const auto mails = server.received();
    // An ASSERT, because first() on an empty list is not allowed.
    ASSERT_EQ(mails.size(), 1);
    const auto& mail = mails.first();
    EXPECT_EQ(mail.envelopeFrom, "rappels@cabinet.test");
    EXPECT_EQ(mail.envelopeTo, QStringList{"jean.dupont@example.test"});
    // The sender's display name is fixed and is not the subject, which reads "Rappel de votre
    // Rendez-Vous".
    EXPECT_EQ(mail.headers.value("from"), "\"Rappel de Rendez-Vous\" <rappels@cabinet.test>");
    EXPECT_EQ(mail.headers.value("to"), "<jean.dupont@example.test>");
    EXPECT_EQ(mail.headers.value("subject"), "Rappel de votre Rendez-Vous");
    EXPECT_EQ(mail.headers.value("content-type"), "text/html; charset=UTF-8");
    // Once the transfer encoding is undone, the body must equal the converter's HTML, so sending
    // adds and loses nothing.
    EXPECT_EQ(mail.decodedBody().toUtf8(), golden("reminder.html"));
    EXPECT_TRUE(
        mail.decodedBody().contains("Docteur &Eacute;mile No&euml;l &amp; Fils &lt;cabinet&gt;"));
}

TEST(ReminderMail, FailuresAreReportedAndNothingIsSent) {
    const Texts t;
    // This server accepts mail, so the refusals below come from the sending side and not from the
    // server.
    SmtpTestServer server(CADRELLE_SMTP_FIXTURE, SmtpTestServer::Mode::Accept);
    richtext::HighEdit edit;
    mail::SmtpSender sender;
    mail::SmtpOptions options;
    options.port = server.port();
    options.timeoutMs = 3000;
    sender.setOptions(options);
    auto send = [&](const QString& to, const QString& subject) {
        return reminders::SendMailReminder(edit, sender, "rappels@cabinet.test", to, "127.0.0.1",
                                           subject, t.first, t.last, t.date, t.praticien);
    };

    const mail::MailResult empty = send("", "Rappel");
    EXPECT_FALSE(empty.sent);
    EXPECT_TRUE(empty.text.contains("destinataire"));

    // A line break in the recipient would start a new SMTP command, and one in the subject a new
    // header line, so both are refused before anything is sent.
    const mail::MailResult injected = send("a@b.test\r\nRCPT TO:<c@d.test>", "Rappel");
    EXPECT_FALSE(injected.sent);
    const mail::MailResult header = send("a@b.test", "Rappel\r\nBcc: c@d.test");
    EXPECT_FALSE(header.sent);
    EXPECT_TRUE(header.text.contains("objet"));

    {
        // No place for the scratch file: an error, not a silent success.
        EnvGuard tmp("TMPDIR", "/nonexistent-folder-for-the-scratch-file");
        // Recipient and subject are valid here, so the scratch file is what fails. The block ends
        // right after the checks and gives TMPDIR its old value back.
        const mail::MailResult noScratch = send("a@b.test", "Rappel");
        EXPECT_FALSE(noScratch.sent);
        EXPECT_TRUE(noScratch.text.contains("fichier temporaire")) << noScratch.text.toStdString();
    }
    // Asked once at the end, so it covers all four attempts.
    EXPECT_TRUE(server.received().isEmpty());
}

TEST(ReminderMail, TheOneMessageSmsOfTheMailModuleSendsNothing) {
    // The number is well formed, so the false result does not come from a refused number.
    EXPECT_FALSE(cadrelle::reminders::SendUniqueSMS("+33601020304", "Rappel"));
}
