/*
 * Checks the parts of a mail and writes it out as the bytes to send. checkMessage comes first, and
 * composeMessage relies on it: it puts addresses and ASCII header texts in as they stand, without
 * looking for faults again. Header text outside ASCII becomes encoded words, and the HTML body
 * becomes base64 lines, so the message is built from ASCII text alone.
 */
#include "platform/mail/MailMessage.h"

#include <QLocale>
#include <QRegularExpression>

namespace cadrelle::mail {

namespace {

bool isAscii(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// "=?UTF-8?B?...?=" words of at most 39 bytes of text each (whole
// characters), separated by a folded line break, as header lines must stay
// short.
QByteArray encodedWords(const QString& text) {
    // 39 bytes give 52 base64 characters, 64 with the 12 of the frame, below the 75 allowed for
    // one encoded word. As 39 is a multiple of 3, a full word needs no padding.
    QByteArray out;
    QByteArray chunk;
    auto flush = [&] {
        if (chunk.isEmpty())
            return;
        // Mail readers drop the fold between two adjacent encoded words, so the text joins up
        // again without an added blank.
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is converted as one unit; its halves taken singly would each turn into
        // a replacement character.
        qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray bytes = text.mid(i, n).toUtf8();
        // The word is closed before a character that would not fit: after 19 "é" (38 bytes) the
        // twentieth would make 40, so it starts the next word.
        if (chunk.size() + bytes.size() > 39)
            flush();
        chunk += bytes;
        i += n - 1;
    }
    flush();
    return out;
}

QByteArray headerText(const QString& text) {
    return isAscii(text) ? text.toLatin1() : encodedWords(text);
}

// A display name as a quoted string, or encoded words when not ASCII.
QByteArray displayName(const QString& name) {
    if (!isAscii(name))
        return encodedWords(name);
    QByteArray quoted = "\"";
    for (const QChar c : name) {
        // Unescaped, either character would end or alter the quoted string: A "B" is written as "A
        // \"B\"".
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            quoted += '\\';
        quoted += c.toLatin1();
    }
    return quoted + '"';
}

QByteArray base64Lines(const QByteArray& data) {
    const QByteArray all = data.toBase64();
    QByteArray out;
    // 100 bytes give 136 characters, thus lines of 76 and 60. Empty data gives no line at all.
    for (qsizetype i = 0; i < all.size(); i += 76)
        out += all.mid(i, 76) + "\r\n";
    return out;
}

} // namespace

bool isValidAddress(const QString& address) {
    static const QRegularExpression pattern(
        QStringLiteral("^[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+(\\.[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+)*"
                       "@[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]{0,"
                       "61}[A-Za-z0-9])?)*$"));
    return address.size() <= 254 && pattern.match(address).hasMatch();
}

bool hasLineBreak(const QString& text) {
    for (const QChar c : text) {
        // Besides CR and LF this catches the other control characters and the Unicode line ends
        // (U+0085, U+2028, U+2029), which some programs treat as line breaks.
        if ((c.unicode() < 0x20 && c != QLatin1Char('\t')) || c.unicode() == 0x7F ||
            c == QChar(QChar::LineSeparator) || c == QChar(QChar::ParagraphSeparator) ||
            c.unicode() == 0x85)
            return true;
    }
    return false;
}

bool isValidServerName(const QString& server) {
    static const QRegularExpression pattern(
        QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]{0,"
                       "61}[A-Za-z0-9])?)*$"));
    return server.size() <= 253 && pattern.match(server).hasMatch();
}

QString checkMessage(const MailMessage& m) {
    // Emptiness is tested before form for each part, because an empty text would also fail the
    // pattern and get the less exact message. An empty subject or display name is accepted.
    if (m.server.isEmpty())
        return QStringLiteral("Aucun serveur SMTP n'est indiqué.");
    if (!isValidServerName(m.server))
        return QStringLiteral("Le nom du serveur SMTP n'est pas valide.");
    if (m.from.isEmpty())
        return QStringLiteral("L'adresse de l'expéditeur manque.");
    if (!isValidAddress(m.from))
        return QStringLiteral("L'adresse de l'expéditeur n'est pas valide.");
    if (m.to.isEmpty())
        return QStringLiteral("L'adresse du destinataire manque.");
    if (!isValidAddress(m.to))
        return QStringLiteral("L'adresse du destinataire n'est pas valide.");
    if (hasLineBreak(m.subject))
        return QStringLiteral("L'objet du message ne doit pas contenir de saut de ligne.");
    if (hasLineBreak(m.fromName))
        return QStringLiteral("Le nom de l'expéditeur ne doit pas contenir de saut de ligne.");
    return {};
}

QByteArray composeMessage(const MailMessage& m, const QDateTime& date,
                          const QString& messageToken) {
    // Neither side of a valid address can contain a second "@", so this is exactly the domain; it
    // also ends the Message-ID.
    const QString domain = m.from.section(QLatin1Char('@'), 1);
    QByteArray out;
    // English day and month names and a numeric offset, whatever the
    // machine's language and time zone name.
    const int offset = date.offsetFromUtc();
    // The sign is written apart and the digits come from the absolute value: -12600 seconds gives
    // "-", 03 and 30, thus "-0330".
    out += "Date: " +
           QLocale::c().toString(date, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")).toLatin1() +
           QStringLiteral("%1%2%3")
               .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
               .arg(qAbs(offset) / 3600, 2, 10, QLatin1Char('0'))
               .arg(qAbs(offset) % 3600 / 60, 2, 10, QLatin1Char('0'))
               .toLatin1();
    out += "\r\n";
    out += "From: ";
    if (!m.fromName.isEmpty())
        out += displayName(m.fromName) + ' ';
    out += '<' + m.from.toLatin1() + ">\r\n";
    out += "To: <" + m.to.toLatin1() + ">\r\n";
    out += "Subject: " + headerText(m.subject) + "\r\n";
    out += "Message-ID: <" + messageToken.toLatin1() + '@' + domain.toLatin1() + ">\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: text/html; charset=UTF-8\r\n";
    out += "Content-Transfer-Encoding: base64\r\n";
    // The empty line ends the headers; whatever follows it is body.
    out += "\r\n";
    // Base64 has no dot in its alphabet, so no body line can look like the lone dot that ends a
    // message in SMTP.
    out += base64Lines(m.htmlBody.toUtf8());
    return out;
}

} // namespace cadrelle::mail
