/*
 * Walks the paragraphs and their fragments, writing format words only where something differs from
 * what is already in force. The body is built first because fonts and colours get their numbers as
 * the text uses them. The header with both tables is put in front of it at the end. Two flags
 * follow the output as it grows: whether a control word still needs its delimiting blank, and
 * whether an RTF line has just begun.
 */
#include "platform/richtext/RtfWriter.h"

#include "platform/text/Cp1252.h"
#include "platform/text/VbValues.h"

#include <QColor>
#include <QList>
#include <QStringList>
#include <QTextBlock>
#include <QTextCharFormat>

#include <algorithm>

namespace cadrelle::richtext {

namespace {

// The formatting in force at the current point of the output. The -1 values match no real font or
// size, so the first fragment always writes both; the other defaults are RTF's starting state and
// need no word.
struct CharState {
    int font = -1;
    int halfPoints = -1;
    int colour = 0;     // 0: automatic
    int background = 0; // 0: none
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
};

QString familyOf(const QTextCharFormat& format, const QTextDocument& document) {
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.first().isEmpty())
        return families.first();
    return document.defaultFont().family();
}

double pointSizeOf(const QTextCharFormat& format, const QTextDocument& document) {
    // A size not given in points falls back to the document's font, then to 12, the same fallback
    // the reader uses.
    if (format.fontPointSize() > 0)
        return format.fontPointSize();
    const double size = document.defaultFont().pointSizeF();
    return size > 0 ? size : 12.0;
}

// Text of the RTF body, escaped. `atLineStart` tells that nothing was
// written on the current RTF line yet, where a blank would be lost.
void appendText(QByteArray& out, const QString& text, bool& atLineStart) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += static_cast<char>(u);
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u == ' ' && atLineStart) {
            // Written as an escape, so a leading blank cannot be lost at the line start.
            out += "\\'20";
        } else if (u >= 0x20 && u < 0x80) {
            out += static_cast<char>(u);
        } else if (u < 0x20) {
            // Nothing was written, so the line-start flag must stay as it is.
            continue; // control characters have no place in the text
        } else {
            const int byte = text::cp1252Byte(c);
            if (byte >= 0x80) {
                out += QByteArray("\\'") + QByteArray::number(byte, 16).rightJustified(2, '0');
            } else {
                // The character as a signed 16-bit number; its stand-in for
                // readers that do not know \u is "?" written as an escape,
                // so the word ends at the backslash and the text after it
                // stays text (a plain "?" would run on into the next word).
                out += "\\u" + QByteArray::number(static_cast<qint16>(u)) + "\\'3f";
            }
        }
        atLineStart = false;
    }
}

QByteArray fontNameText(const QString& family) {
    QString name = family;
    // A ";" ends the entry in the font table, so one inside the name would cut it short.
    name.remove(QLatin1Char(';'));
    QByteArray out;
    // The name follows other words on the same line, so a leading blank needs no escape.
    bool lineStart = false;
    appendText(out, name, lineStart);
    return out;
}

int twips(double value) {
    // RTF numbers are whole: 16839.9 becomes 16840 and 340.2 becomes 340.
    return static_cast<int>(text::roundHalfEven(value));
}

} // namespace

QByteArray writeRtf(const QTextDocument& document, const PageTwips& page, int from, int to) {
    const int end = document.characterCount() - 1; // the last paragraph mark is not text
    // from is bounded first because it is the lower limit for to, and std::clamp needs its limits
    // in order. A negative to means up to the end.
    from = std::clamp(from, 0, std::max(end, 0));
    to = to < 0 ? end : std::clamp(to, from, std::max(end, 0));

    QStringList fonts;
    QList<QColor> colours;
    QByteArray body;
    CharState state;
    bool firstParagraph = true;
    int lastAlign = -1;
    bool atLineStart = true;
    bool needDelimiter = false;

    // The index is the number written after \f and also the position in the table below, so
    // entries may be added but not reordered.
    auto fontIndex = [&fonts](const QString& family) {
        qsizetype at = fonts.indexOf(family);
        if (at < 0) {
            fonts.append(family);
            at = fonts.size() - 1;
        }
        return static_cast<int>(at);
    };
    auto colourIndex = [&colours](const QBrush& brush) {
        // No brush means automatic colour or no background, number 0. Real colours start at 1, as
        // the table opens with an empty entry. Text and background share the table.
        if (brush.style() == Qt::NoBrush)
            return 0;
        const QColor colour = brush.color();
        qsizetype at = colours.indexOf(colour);
        if (at < 0) {
            colours.append(colour);
            at = colours.size() - 1;
        }
        return static_cast<int>(at) + 1;
    };

    // A block that starts exactly at to is included: the paragraph mark before it lies in the
    // range, so its \par is written even though no text follows.
    for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        if (!firstParagraph) {
            // Written between paragraphs and not after the last one, since the reader would turn a
            // final \par into an extra empty paragraph. The line break also ends the word, so no
            // blank is due.
            body += "\\par\r\n";
            atLineStart = true;
            needDelimiter = false;
        }
        const Qt::Alignment h = block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        const int align = h & Qt::AlignHCenter   ? 1
                          : h & Qt::AlignRight   ? 2
                          : h & Qt::AlignJustify ? 3
                                                 : 0;
        // Paragraph format carries over \par, so it is repeated only on a change. \pard alone
        // means left, and it leaves character formatting untouched, so state stays valid.
        if (firstParagraph || align != lastAlign) {
            body += "\\pard";
            body += align == 1 ? "\\qc" : align == 2 ? "\\qr" : align == 3 ? "\\qj" : "";
            atLineStart = false;
            needDelimiter = true;
            lastAlign = align;
        }
        firstParagraph = false;

        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // The fragment is cut to the requested range. One wholly outside is passed over before
            // its font or colours can enter the tables.
            const int fStart = std::max(fragment.position(), from);
            const int fEnd = std::min(fragment.position() + fragment.length(), to);
            if (fEnd <= fStart)
                continue;
            const QTextCharFormat format = fragment.charFormat();
            CharState next;
            next.font = fontIndex(familyOf(format, document));
            // Sizes are in half points: 10.5 becomes \fs21.
            next.halfPoints = twips(pointSizeOf(format, document) * 2);
            next.colour = colourIndex(format.foreground());
            next.background = colourIndex(format.background());
            // RTF bold is on or off, so any weight above normal is written as \b and reads back as
            // plain bold.
            next.bold = format.fontWeight() > QFont::Normal;
            next.italic = format.fontItalic();
            next.underline = format.fontUnderline();
            next.strike = format.fontStrikeOut();

            QByteArray words;
            if (next.font != state.font)
                words += "\\f" + QByteArray::number(next.font);
            if (next.halfPoints != state.halfPoints)
                words += "\\fs" + QByteArray::number(next.halfPoints);
            if (next.colour != state.colour)
                words += "\\cf" + QByteArray::number(next.colour);
            if (next.background != state.background)
                words += "\\highlight" + QByteArray::number(next.background);
            if (next.bold != state.bold)
                words += next.bold ? "\\b" : "\\b0";
            if (next.italic != state.italic)
                words += next.italic ? "\\i" : "\\i0";
            if (next.underline != state.underline)
                words += next.underline ? "\\ul" : "\\ulnone";
            if (next.strike != state.strike)
                words += next.strike ? "\\strike" : "\\strike0";
            if (!words.isEmpty()) {
                body += words;
                atLineStart = false;
                needDelimiter = true;
            }
            // Kept across paragraphs too, because \par does not reset character formatting.
            state = next;

            QString text = fragment.text().mid(fStart - fragment.position(), fEnd - fStart);
            // Line separators and paragraph marks inside a fragment become
            // paragraphs: the converter knows no line break but "\par".
            text.replace(QChar(QChar::LineSeparator), QChar(QChar::ParagraphSeparator));
            const QStringList parts = text.split(QChar(QChar::ParagraphSeparator));
            // An empty part writes no text but its \par remains, so two separators in a row keep
            // the empty paragraph between them.
            for (qsizetype p = 0; p < parts.size(); ++p) {
                if (p > 0) {
                    body += "\\par\r\n";
                    atLineStart = true;
                    needDelimiter = false;
                }
                if (parts.at(p).isEmpty())
                    continue;
                // A word before text takes one blank as its delimiter.
                if (needDelimiter)
                    body += ' ';
                needDelimiter = false;
                appendText(body, parts.at(p), atLineStart);
            }
        }
    }
    // The header names font 0 as default, so a document without text still needs one entry.
    if (fonts.isEmpty())
        fonts.append(document.defaultFont().family());
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
    for (qsizetype i = 0; i < fonts.size(); ++i)
        out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 " + fontNameText(fonts.at(i)) +
               ";}";
    out += "}\r\n";
    if (!colours.isEmpty()) {
        // The lone ";" is entry 0, the automatic colour. With red as the only colour the table
        // reads ";\red255\green0\blue0;" and the text refers to it as 1.
        out += "{\\colortbl ;";
        for (const QColor& c : colours)
            out += "\\red" + QByteArray::number(c.red()) + "\\green" +
                   QByteArray::number(c.green()) + "\\blue" + QByteArray::number(c.blue()) + ';';
        out += "}\r\n";
    }
    out += "\\paperw" + QByteArray::number(twips(page.width)) + "\\paperh" +
           QByteArray::number(twips(page.height)) + "\\margl" +
           QByteArray::number(twips(page.left)) + "\\margr" +
           QByteArray::number(twips(page.right)) + "\\margt" + QByteArray::number(twips(page.top)) +
           "\\margb" + QByteArray::number(twips(page.bottom)) + "\r\n";
    out += body;
    out += '}';
    return out;
}

} // namespace cadrelle::richtext
