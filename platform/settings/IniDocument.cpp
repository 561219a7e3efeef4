/*
 * Splits an INI text into lines, each kept with its own line end, and answers lookups and changes
 * by scanning those lines; no index or parsed copy is held. Lookup and change share the same
 * search: the first matching header, then the first matching key before the next header. Joining
 * the lines gives the text back, so untouched lines survive exactly. Only the last line may lack a
 * line end, and a change must keep it so, or two lines would merge when written.
 */
#include "IniDocument.h"

#include "platform/text/Cp1252.h"

namespace cadrelle::settings {

using cadrelle::text::fromCp1252;
using cadrelle::text::toCp1252;

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Strips spaces and tabs only. A carriage return inside the text counts as content, which
// trimmed() would remove.
QByteArray trimBlanks(const QByteArray& s) {
    int b = 0;
    int e = static_cast<int>(s.size());
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

// The section name of a header line, or nothing when the line is no header.
std::optional<QString> headerName(const QByteArray& line) {
    const QByteArray t = trimBlanks(line);
    if (!t.startsWith('['))
        return std::nullopt;
    // The first "]" ends the name. Without one, close stands just past the text, so the same mid()
    // serves both cases: "[Main" has size 5, and mid(1, 4) gives "Main". A line "[]" is still a
    // header, with an empty name, and ends the section before it.
    int close = static_cast<int>(t.indexOf(']'));
    if (close < 0)
        close = static_cast<int>(t.size());
    return fromCp1252(trimBlanks(t.mid(1, close - 1)));
}

// Compares decoded text rather than bytes, so that accented letters match without regard to case
// too.
bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Section and key names lose blanks and tabs at both ends, the same way
// when they are written and when they are looked for (and as the file's own
// lines are read), so that a key written can always be read back.
QString trimName(const QString& s) {
    // QString::trimmed() would also remove other white space, such as a no-break space, which the
    // byte version keeps in the file's names.
    qsizetype b = 0, e = s.size();
    while (b < e && (s[b] == u' ' || s[b] == u'\t'))
        ++b;
    while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t'))
        --e;
    return s.mid(b, e - b);
}

bool hasLineBreak(const QString& s) {
    return s.contains(u'\n') || s.contains(u'\r');
}

} // namespace

// The outputs are written only on success; on false they keep what they held.
bool splitKeyLine(const QByteArray& line, QByteArray* name, QByteArray* value) {
    const QByteArray t = trimBlanks(line);
    if (t.isEmpty() || t.startsWith(';') || t.startsWith('['))
        return false;
    // The first "=" separates, so "a=b=c" gives the name "a" and the value "b=c". Position 0 means
    // that there is no name.
    const int eq = static_cast<int>(t.indexOf('='));
    if (eq <= 0)
        return false;
    const QByteArray n = trimBlanks(t.left(eq));
    if (n.isEmpty())
        return false;
    *name = n;
    *value = trimBlanks(t.mid(eq + 1));
    return true;
}

QByteArray unquote(const QByteArray& value) {
    // Two characters at least, so that a lone quote is not taken for both ends of a pair; a value
    // of just two matching quotes becomes empty.
    if (value.size() >= 2) {
        const char first = value.front();
        if ((first == '"' || first == '\'') && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

IniDocument::IniDocument(const QByteArray& bytes) {
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype nl = bytes.indexOf('\n', start);
        if (nl < 0) {
            // Last line without a line end. A text that does end in a line feed leaves the loop
            // instead, without an extra empty line.
            lines_.push_back({bytes.mid(start), {}});
            break;
        }
        qsizetype textEnd = nl;
        // The CR of a CR LF belongs to the line end: for "a\r\n", textEnd goes from 2 to 1 and the
        // end takes two bytes. The test against start avoids reading before the buffer when the
        // text opens with a line feed.
        if (textEnd > start && bytes[textEnd - 1] == '\r')
            --textEnd;
        lines_.push_back({bytes.mid(start, textEnd - start), bytes.mid(textEnd, nl + 1 - textEnd)});
        start = nl + 1;
    }
}

int IniDocument::findSection(const QString& section) const {
    for (int i = 0; i < static_cast<int>(lines_.size()); ++i) {
        const auto name = headerName(lines_[static_cast<std::size_t>(i)].text);
        if (name && sameName(*name, section))
            return i;
    }
    return -1;
}

// Gives the line count when no header follows, so the result is a loop bound and not always a
// valid index.
int IniDocument::sectionEnd(int header) const {
    int i = header + 1;
    while (i < static_cast<int>(lines_.size()) &&
           !headerName(lines_[static_cast<std::size_t>(i)].text))
        ++i;
    return i;
}

// Searches this one section only: a key that stands solely in a later section of the same name is
// not found.
int IniDocument::findKey(int header, const QString& key) const {
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        QByteArray name, value;
        if (splitKeyLine(lines_[static_cast<std::size_t>(i)].text, &name, &value) &&
            sameName(fromCp1252(name), key))
            return i;
    }
    return -1;
}

std::optional<QString> IniDocument::value(const QString& section, const QString& key) const {
    const int header = findSection(trimName(section));
    if (header < 0)
        return std::nullopt;
    const int line = findKey(header, trimName(key));
    if (line < 0)
        return std::nullopt;
    QByteArray name, raw;
    // Cannot fail here, since findKey() returned this line only after splitting it.
    splitKeyLine(lines_[static_cast<std::size_t>(line)].text, &name, &raw);
    return fromCp1252(unquote(raw));
}

// The first line end found stands for the whole text, even when the text mixes both kinds.
QByteArray IniDocument::lineEnd() const {
    for (const Line& l : lines_) {
        if (!l.end.isEmpty())
            return l.end;
    }
    return QByteArrayLiteral("\r\n");
}

void IniDocument::endLine(Line& line, const QByteArray& eol) {
    if (!line.end.isEmpty())
        return;
    // A bare carriage return at its end is part of the line's text: only a
    // CR LF after it keeps it so when the file is read again ("[a\r" + LF
    // would read as the header "[a").
    line.end = line.text.endsWith('\r') ? QByteArrayLiteral("\r\n") : eol;
}

bool IniDocument::setValue(const QString& section, const QString& key, const QString& value) {
    const QString trimmedSection = trimName(section);
    const QString trimmedKey = trimName(key);
    // Each refused form would read back as something else: a line break starts a new line, "a]b"
    // would give the section "a", a "=" would cut the key short, and a key starting with "[" or
    // ";" would become a header or a comment.
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value) ||
        trimmedSection.isEmpty() || trimmedKey.isEmpty() || section.contains(u']') ||
        key.contains(u'=') || trimmedKey.startsWith(u'[') || trimmedKey.startsWith(u';'))
        return false;

    const QByteArray eol = lineEnd();
    const int header = findSection(trimmedSection);
    if (header >= 0) {
        const int line = findKey(header, trimmedKey);
        if (line >= 0) {
            Line& l = lines_[static_cast<std::size_t>(line)];
            QByteArray name, raw;
            splitKeyLine(l.text, &name, &raw);
            // The name's bytes come from the file, but blanks around "=" and quotes around the old
            // value are not kept: setting y on `Name = "x"` gives `Name=y`. The line end stays.
            l.text = name + '=' + toCp1252(value);
            return true;
        }
        // Starts at the header, so that a section without content gets its key right below it.
        // With a header at 0, a key at 1, a blank line at 2 and the next header at 3, last becomes
        // 1 and the blank line still separates the sections.
        int last = header;
        for (int i = header + 1; i < sectionEnd(header); ++i) {
            if (!trimBlanks(lines_[static_cast<std::size_t>(i)].text).isEmpty())
                last = i;
        }
        // Must come before the insertion: if this was the text's last line, without a line end,
        // the new key would run on from it.
        endLine(lines_[static_cast<std::size_t>(last)], eol);
        lines_.insert(lines_.begin() + last + 1,
                      Line{toCp1252(trimmedKey) + '=' + toCp1252(value), eol});
        return true;
    }
    // An empty text has no last line to end; the new section then simply starts it.
    if (!lines_.empty())
        endLine(lines_.back(), eol);
    lines_.push_back({'[' + toCp1252(trimmedSection) + ']', eol});
    lines_.push_back({toCp1252(trimmedKey) + '=' + toCp1252(value), eol});
    return true;
}

// Without a change the result equals the bytes read, which lets writeProfileString() compare the
// two and skip a needless rewrite.
QByteArray IniDocument::toBytes() const {
    QByteArray out;
    for (const Line& l : lines_)
        out += l.text + l.end;
    return out;
}

} // namespace cadrelle::settings
