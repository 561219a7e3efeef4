/*
 * Writes text to XML attributes and elements and reads it back unchanged, choosing between plain
 * characters and base64 of the UTF-16 units. One test, xmlCanCarry, makes the choice for both. The
 * reader does not repeat it: it follows the mark left by the writer, a suffixed attribute name or
 * an Encoding attribute.
 */
#include "platform/calendar/model/XmlText.h"

#include <QXmlStreamAttributes>
#include <QXmlStreamWriter>

namespace cadrelle::calendar {

namespace {

const QString Suffix = QStringLiteral("-UTF16");

QString toBase64(const QString& text) {
    QByteArray units;
    units.reserve(text.size() * 2);
    for (const QChar c : text) {
        // The low byte goes first on any machine, and fromBase64 relies on that order: U+20AC is
        // stored as AC 20.
        units.append(char(c.unicode() & 0xFF));
        units.append(char(c.unicode() >> 8));
    }
    return QString::fromLatin1(units.toBase64());
}

QString fromBase64(const QString& text, bool* ok) {
    // Decoding stops at the first bad character instead of skipping it, and an odd number of bytes
    // is refused too, since each unit takes two.
    const auto decoded =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    *ok = bool(decoded) && decoded.decoded.size() % 2 == 0;
    QString out;
    if (!*ok)
        return out;
    for (qsizetype i = 0; i < decoded.decoded.size(); i += 2)
        out.append(QChar(char16_t(quint8(decoded.decoded[i]) | quint8(decoded.decoded[i + 1]) << 8)));
    return out;
}

} // namespace

bool xmlCanCarry(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x20 && c != 0x9 && c != 0xA && c != 0xD)
            return false;
        if (c == 0xFFFE || c == 0xFFFF)
            return false;
        // A high surrogate counts only with a low one right after it; the pair is then skipped as
        // one character, so a low surrogate met on its own is a stray.
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= text.size() || !text[i + 1].isLowSurrogate())
                return false;
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            return false;
        }
    }
    return true;
}

void writeTextAttribute(QXmlStreamWriter& writer, const QString& name, const QString& text) {
    if (xmlCanCarry(text))
        writer.writeAttribute(name, text);
    else
        writer.writeAttribute(name + Suffix, toBase64(text));
}

QString readTextAttribute(const QXmlStreamAttributes& attributes, const QString& name,
                          bool* present, bool* ok) {
    *ok = true;
    *present = true;
    // The encoded form is looked for first. If it does not decode, the attribute still counts as
    // present, with *ok false.
    if (attributes.hasAttribute(name + Suffix))
        return fromBase64(attributes.value(name + Suffix).toString(), ok);
    if (attributes.hasAttribute(name))
        return attributes.value(name).toString();
    *present = false;
    return {};
}

void writeElementText(QXmlStreamWriter& writer, const QString& text) {
    if (!xmlCanCarry(text)) {
        // The attribute must come before the characters, because writing text closes the start
        // tag.
        writer.writeAttribute(QStringLiteral("Encoding"), QStringLiteral("UTF-16"));
        writer.writeCharacters(toBase64(text));
        return;
    }
    // A reader turns a carriage return into a line feed; a reference keeps it.
    const QStringList parts = text.split(u'\r');
    // One reference goes between neighbouring parts, so "a\rb" is written as a, the reference, b,
    // and two returns in a row give two references.
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            writer.writeEntityReference(QStringLiteral("#13"));
        if (!parts[i].isEmpty())
            writer.writeCharacters(parts[i]);
    }
}

QString elementText(const QString& read, const QXmlStreamAttributes& attributes, bool* ok) {
    *ok = true;
    if (attributes.value(QLatin1String("Encoding")) == QLatin1String("UTF-16"))
        return fromBase64(read, ok);
    return read;
}

} // namespace cadrelle::calendar
