/*
 * Turns RTF text into an HTML fragment in two stages. RTF2HTML first strips the outer braces and
 * cuts the header groups out of the text, keeping the colours and font names, then splits the
 * remainder into lines and tokens and feeds them to an RtfTagWriter. NextLine, NextToken and
 * ExtractGroup consume the string they are given, so the shrinking string is itself the reading
 * position. The writer also receives the rest of the current line and may put decoded characters
 * back at its front, where the next NextToken call finds them.
 */
#include "reminders/Rtf2HTML.h"

#include "reminders/RtfTagWriter.h"

#include <algorithm>

namespace cadrelle::reminders {

namespace {

bool isBrace(QChar c) {
    return c == QLatin1Char('{') || c == QLatin1Char('}');
}

// The "+F=" default size: digits read one by one, kept within 16 bits.
int defaultSizeOption(const QString& options) {
    // The result is 0 when the option is absent or has no digits; the writer's sizes run from 1 to
    // 8, so none of them is then left out as the default.
    const qsizetype at = options.indexOf(QLatin1String("+F="));
    if (at < 0)
        return 0;
    long long size = 0;
    for (qsizetype i = at + 3; i < options.size() && options.at(i).isDigit(); ++i) {
        size = size * 10 + options.at(i).digitValue();
        // Checked after each digit, so that a long digit string cannot overflow the sum.
        if (size > 32767)
            return 32767;
    }
    return static_cast<int>(size);
}

// One colour component: up to three characters after the word, the second
// and third only when they are digits.
QString colourComponent(const QString& group, qsizetype wordAt, qsizetype wordLength) {
    if (wordAt < 0)
        return QStringLiteral("00");
    qsizetype i = wordAt + wordLength;
    QString digits;
    if (i < group.size() && group.at(i).isDigit()) {
        digits += group.at(i);
        for (++i; i < group.size() && digits.size() < 3 && group.at(i).isDigit(); ++i)
            digits += group.at(i);
    }
    // An empty text converts to 0. "\red10" gives "0A"; of "\red1000" only 100 is read, which
    // gives "64".
    const int value = std::min(digits.toInt(), 255);
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

QString TrimLine(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text.at(start) == QLatin1Char(' '))
        ++start;
    while (end > start && text.at(end - 1) == QLatin1Char(' '))
        --end;
    bool changed = true;
    // Blanks are not looked at again here: a blank, CR LF, a blank and "x" come out as a blank and
    // "x".
    while (changed) {
        changed = false;
        for (const QChar c : {QChar(u'\r'), QChar(u'\n')}) {
            if (end > start && text.at(end - 1) == c) {
                --end;
                changed = true;
            }
            if (end > start && text.at(start) == c) {
                ++start;
                changed = true;
            }
        }
    }
    return text.mid(start, end - start);
}

QString NextLine(QString& rest) {
    const qsizetype p = rest.indexOf(QLatin1String("\r\n"));
    if (p < 0) {
        const QString line = TrimLine(rest);
        rest.clear();
        return line;
    }
    const QString line = TrimLine(rest.left(p));
    // The remainder still begins with the CR LF itself. Trimming removes it together with empty
    // lines right after it, so the text gets shorter with every call and the loop in RTF2HTML
    // ends.
    rest = TrimLine(rest.mid(p));
    return line;
}

QString NextToken(QString& line) {
    if (line.isEmpty())
        return {};
    const QChar first = line.at(0);
    if (isBrace(first)) {
        line.remove(0, 1);
        return QString(first);
    }
    const QString two = line.left(2);
    if (two == QLatin1String("\\'")) {
        // Shorter than four characters when the line ends inside the escape; the writer then
        // decodes it to nothing.
        const QString token = line.left(4);
        line.remove(0, token.size());
        return token;
    }
    if (two == QLatin1String("\\\\") || two == QLatin1String("\\{") ||
        two == QLatin1String("\\}")) {
        line.remove(0, 2);
        return two;
    }
    // A Unicode character word ends with its number: what follows is its
    // stand-in and the text after it, never part of the word.
    if (two == QLatin1String("\\u")) {
        qsizetype end = 2;
        if (end < line.size() && line.at(end) == QLatin1Char('-'))
            ++end;
        const qsizetype digits = end;
        while (end < line.size() && line.at(end).isDigit() && line.at(end).unicode() < 128)
            ++end;
        if (end > digits) {
            const QString token = line.left(end);
            line.remove(0, end);
            if (line.startsWith(QLatin1Char(' ')))
                line.remove(0, 1);
            return token;
        }
    }
    // 1-based scan as the format was defined; the last character is never
    // examined.
    const qsizetype length = line.size();
    bool controlWord = false;
    // One past the end means that no stop was found and the token takes the whole line. In "\b
    // bold" the blank at position 3 stops the scan, so the token is the first two characters and
    // "bold" remains.
    qsizetype stop = length + 1;
    for (qsizetype i = 1; i < length; ++i) {
        const QChar c = line.at(i - 1);
        if (c == QLatin1Char('\\') || isBrace(c)) {
            if (i == 1) {
                controlWord = true;
                continue;
            }
            stop = i;
            break;
        }
        if (controlWord && c == QLatin1Char(' ')) {
            stop = i;
            break;
        }
    }
    QString token = line.left(stop - 1);
    // Because the scan leaves out the last character, "abc}" arrives here whole; the brace goes
    // back to the line and becomes a token of its own.
    while (!token.isEmpty() && isBrace(token.back())) {
        token.chop(1);
        --stop;
    }
    line.remove(0, stop - 1);
    if (line.startsWith(QLatin1Char(' ')))
        line.remove(0, 1);
    return token;
}

QString ExtractGroup(QString& text, qsizetype pos) {
    const qsizetype length = text.size();
    // Back to the "{" that encloses pos (1-based positions).
    int depth = 1;
    qsizetype s = pos - 1;
    for (;; --s) {
        if (s < 1) {
            --depth;
        } else if (text.at(s - 1) == QLatin1Char('}')) {
            ++depth;
        } else if (text.at(s - 1) == QLatin1Char('{')) {
            --depth;
        }
        if (depth <= 0)
            break;
    }
    const qsizetype cutStart = s <= 1 ? 2 : s;
    // Forward to the "}" that closes it.
    depth = 1;
    qsizetype e = pos + 1;
    for (;; ++e) {
        if (e >= length) {
            --depth;
        } else if (text.at(e - 1) == QLatin1Char('{')) {
            ++depth;
        } else if (text.at(e - 1) == QLatin1Char('}')) {
            --depth;
        }
        if (depth <= 0)
            break;
    }
    const qsizetype cutEnd = std::min(e, length - 1);
    QString group;
    if (cutEnd >= cutStart) {
        group = text.mid(cutStart - 1, cutEnd - cutStart + 1);
        text = text.left(cutStart - 1) + text.mid(cutEnd);
    }
    // A single pass that does not look again at what it has replaced: three line ends in a row
    // leave two.
    text = ReplaceAll(text, QStringLiteral("\r\n\r\n"), QStringLiteral("\r\n"));
    return group;
}

QStringList ReadColourTable(const QString& group) {
    QStringList table;
    const qsizetype p = group.indexOf(QLatin1String("\\colortbl"));
    if (p < 0)
        return table;
    // The first ";" ends entry 0, the automatic colour, so reading starts at colour 1, which lands
    // at index 0 of the table.
    qsizetype p2 = group.indexOf(QLatin1Char(';'), p);
    if (p2 < 0)
        return table;
    const qsizetype p3 = group.indexOf(QLatin1String(";}"), p2);
    if (p3 < 0)
        return table;
    for (;;) {
        const qsizetype r = group.indexOf(QLatin1String("\\red"), p2);
        if (r < 0 || r > p3)
            break;
        // An entry ends at its ";": a component missing there reads 0 and
        // is never taken from the next entry.
        qsizetype end = group.indexOf(QLatin1Char(';'), r);
        if (end < 0)
            end = group.size();
        // Turns a position outside the entry into -1, which colourComponent reads as "00".
        auto within = [end](qsizetype at) { return at >= 0 && at < end ? at : -1; };
        const qsizetype g = within(group.indexOf(QLatin1String("\\green"), r));
        const qsizetype b = within(group.indexOf(QLatin1String("\\blue"), g < 0 ? r : g));
        table.append(colourComponent(group, r, 4) + colourComponent(group, g, 6) +
                     colourComponent(group, b, 5));
        p2 = end;
    }
    return table;
}

QStringList ReadFontTable(const QString& group) {
    QStringList table;
    const qsizetype p = group.indexOf(QLatin1String("\\fonttbl"));
    if (p < 0)
        return table;
    const qsizetype e = group.indexOf(QLatin1String(";}}"), p + 1);
    if (e < 0)
        return table;
    qsizetype j = group.indexOf(QLatin1String("\\f0"), p);
    int k = 0;
    // Counts the groups nested inside a font entry, so that blanks within them do not end the
    // search. The name starts after the first blank outside them or after the brace that closes
    // one: "\f0\fnil Arial;" gives "Arial".
    int depth = 0;
    while (j >= 0 && j <= e) {
        qsizetype stop = j;
        for (; stop < group.size(); ++stop) {
            const QChar c = group.at(stop);
            bool blank = c == QLatin1Char(' ');
            if (c == QLatin1Char('{')) {
                ++depth;
            } else if (c == QLatin1Char('}')) {
                --depth;
                if (depth == 0)
                    blank = true;
            }
            if (depth <= 0 && (blank || stop > e))
                break;
        }
        QString name;
        if (stop < group.size()) {
            const qsizetype semicolon = group.indexOf(QLatin1Char(';'), stop + 1);
            if (semicolon >= 0)
                name = group.mid(stop + 1, semicolon - stop - 1);
        }
        // Appended even when empty, so that the index stays equal to the font number.
        table.append(name);
        ++k;
        j = group.indexOf(QStringLiteral("\\f%1").arg(k), stop + 1);
    }
    return table;
}

QString ReplaceAll(const QString& text, const QString& find, const QString& replacement) {
    // With an empty search text QString would insert the replacement around every character.
    if (text.isEmpty() || find.isEmpty())
        return text;
    QString out = text;
    out.replace(find, replacement);
    return out;
}

QString RTF2HTML(const QString& rtf, const QString& options) {
    RtfConversionInputs inputs;
    inputs.lineEnd = options.contains(QLatin1String("+CR")) ? QStringLiteral("\r\n") : QString();
    inputs.defaultSize = defaultSizeOption(options);
    inputs.facesOn = !options.contains(QLatin1String("-FF"));
    RtfTagWriter writer(inputs);
    writer.reset();

    QString rest = TrimLine(rtf);
    if (rest.size() >= 2 && rest.startsWith(QLatin1Char('{')) && rest.endsWith(QLatin1Char('}')))
        rest = rest.mid(1, rest.size() - 2);
    // Must be read before the loop below cuts the list table away.
    inputs.hasListTable = rest.contains(QLatin1String("\\list\\"));

    // These groups go before the main loop because font names and document information would
    // otherwise come out as text of the message.
    for (const char* word : {"\\colortbl", "\\fonttbl", "\\stylesheet", "\\info", "\\listtable",
                             "\\listoverridetable"}) {
        const qsizetype at = rest.indexOf(QLatin1String(word));
        if (at < 0)
            continue;
        // The search counts from 0 and ExtractGroup from 1.
        const QString group = ExtractGroup(rest, at + 1);
        if (qstrcmp(word, "\\colortbl") == 0)
            inputs.colourTable = ReadColourTable(group);
        else if (qstrcmp(word, "\\fonttbl") == 0)
            inputs.fontTable = ReadFontTable(group);
    }

    // Kept outside the line loop because a skipped group can run over several lines.
    int skipDepth = 0;
    while (!rest.isEmpty()) {
        QString line = NextLine(rest);
        while (!line.isEmpty()) {
            const QString token = NextToken(line);
            if (skipDepth >= 1) {
                if (token == QLatin1String("{"))
                    ++skipDepth;
                else if (token == QLatin1String("}"))
                    --skipDepth;
                continue;
            }
            if (token == QLatin1String("\\*") || token == QLatin1String("\\pict")) {
                // The group's opening brace has already been read, so counting starts at 1. Its
                // closing brace is swallowed above, and the writer does not see that group end.
                skipDepth = 1;
                continue;
            }
            // Unlike the two words above, this one is still passed on, because the writer starts a
            // list item with it; only the rest of its group is dropped.
            if (token == QLatin1String("\\pntext"))
                skipDepth = 1;
            if (!token.isEmpty())
                writer.handleToken(token, line);
        }
    }
    return writer.finishHtml();
}

} // namespace cadrelle::reminders
