/*
 * Converts message text into modem bytes and a modem's operator answer into a name, two jobs that
 * share no state. ConvertToGSM passes each character through replacement() and falls back to its
 * Windows-1252 byte. GetOperator cuts the quoted text out of the answer and hands it to
 * OperatorName, which reads the table from disk at each lookup, so an edited table counts from the
 * next query on. A failed lookup gives back the code it was asked for.
 */
#include "reminders/modSMS.h"

#include "platform/text/Cp1252.h"
#include "platform/text/Files.h"
#include "platform/text/VbValues.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace cadrelle::reminders {

namespace {

// Characters of the French text that change on the way to the modem.
const char* replacement(char16_t c, char& single) {
    // There are three outcomes: a returned word replaces the character, a null return with a
    // non-zero single gives one byte, and a null return with single at 0 means "no replacement".
    // No case may therefore map to byte 0. Codes below 32 would also be dropped later by
    // smsPayload, carriage return excepted.
    switch (c) {
    case u'@':
        single = char(128);
        return nullptr;
    case u'£':
        single = char(129);
        return nullptr;
    case u'$':
        single = char(130);
        return nullptr;
    case u'è':
        single = char(132);
        return nullptr;
    case u'é':
        single = char(133);
        return nullptr;
    case u'ù':
        single = char(134);
        return nullptr;
    case u'ç':
    case u'Ç':
        single = char(137);
        return nullptr;
    case u'ä':
        single = char(123);
        return nullptr;
    case u'à':
        single = char(127);
        return nullptr;
    case u'É':
    case u'Ê':
    case u'Ë':
        return "E";
    case u'ê':
    case u'ë':
        return "e";
    case u'â':
        return "a";
    case u'Â':
    case u'Ä':
        return "A";
    case u'ü':
    case u'û':
        return "u";
    case u'Û':
    case u'Ü':
        return "U";
    case u'ö':
    case u'ô':
        return "o";
    case u'Ö':
    case u'Ô':
        return "O";
    case u'ï':
    case u'î':
        return "i";
    case u'Ï':
    case u'Î':
        return "I";
    case u'€':
        return "Euro";
    default:
        single = 0;
        return nullptr;
    }
}

bool beginsWithNumber(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    qsizetype i = 0;
    if (t[0] == QLatin1Char('+') || t[0] == QLatin1Char('-'))
        i = 1;
    if (i < t.size() && t[i] == QLatin1Char('.'))
        ++i;
    // isDigit() also accepts the digits of other scripts, hence the limit to ASCII. "+.5" passes;
    // "-" and "Alpha" do not.
    return i < t.size() && t[i].isDigit() && t[i].unicode() < 128;
}

void trimLowEnd(QString& text) {
    while (!text.isEmpty() && text.back().unicode() <= 13)
        text.chop(1);
}

} // namespace

QByteArray ConvertToGSM(const QString& text) {
    QByteArray out;
    // One byte a character is only the starting size: "5 €" has 3 characters but gives 6 bytes,
    // because € becomes four letters.
    out.reserve(text.size());
    for (const QChar c : text) {
        char single = 0;
        if (const char* word = replacement(c.unicode(), single)) {
            out += word;
        } else if (single != 0) {
            out += single;
        } else {
            const int byte = text::cp1252Byte(c);
            out += byte < 0 ? '?' : char(byte);
        }
    }
    return out;
}

QString operatorTablePath() {
    return text::resolvePath(
        text::joinPath(text::programFolder(), QStringLiteral("System/Opérateurs.txt")));
}

QString OperatorName(const QString& code) {
    if (!beginsWithNumber(code))
        return code;
    QFile file(operatorTablePath());
    if (!text::openRegularFileForReading(file))
        return code;
    const QString contents = text::fromCp1252(file.readAll());
    file.close();

    const double wanted = text::val(code);
    const QString separator = QStringLiteral("; ");
    QString result = code;
    const QStringList lines =
        contents.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")), Qt::KeepEmptyParts);
    // The loop does not stop at a match, so a later line with the same code replaces the name
    // found before.
    for (const QString& line : lines) {
        if (text::val(line) != wanted)
            continue;
        const qsizetype start = line.indexOf(separator);
        // This leaves at once, and a name taken from an earlier matching line is lost with it.
        if (start < 0)
            return code;
        const qsizetype nameStart = start + separator.size();
        const qsizetype end = line.indexOf(separator, nameStart);
        // For "123; Alpha; x" the first separator is at 3, the name starts at 5 and the next
        // separator is at 10, which leaves "Alpha".
        result = end < 0 ? line.mid(nameStart) : line.mid(nameStart, end - nameStart);
    }
    return result;
}

QString GetOperator(const QString& reply) {
    const QString unknown = QStringLiteral("Inconnu");
    // The result line "+COPS: mode,format,"operator"": the echo of the
    // command and unsolicited notices around it (+CMTI: "SM",3) are not it.
    QString copsLine;
    const QStringList lines = reply.split(QRegularExpression(QStringLiteral("[\r\n]")));
    for (const QString& line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1String("+COPS:"))) {
            copsLine = trimmed;
            break;
        }
    }
    // Without a +COPS line copsLine is still empty, the search gives -1 and the answer is
    // "Inconnu".
    const qsizetype open = copsLine.indexOf(QLatin1Char('"'));
    if (open < 0)
        return unknown; // no operator named (not registered, or no result line)
    QString text = copsLine.mid(open + 1);
    const qsizetype close = text.indexOf(QLatin1Char('"'));
    if (close >= 0)
        text = text.left(close);
    if (text.isEmpty())
        return unknown;

    for (int i = 0; i < 4; ++i) {
        if (!text.isEmpty() && text.front().unicode() <= 13)
            text.remove(0, 1);
    }
    trimLowEnd(text);
    if (text.endsWith(QLatin1String("OK"))) {
        text.chop(2);
        trimLowEnd(text);
    }
    // Only text that begins with a number is looked up; a name sent by the modem passes through
    // unchanged.
    text = OperatorName(text);
    if (text == QLatin1String("+COPS: 1"))
        return unknown;
    return text;
}

} // namespace cadrelle::reminders
