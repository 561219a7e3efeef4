/*
 * Builds a web page from a template by putting an address in place of each placeholder, and keeps
 * the page on disk as long as its MapPageFile lives. fillMapTemplate encodes the address in three
 * ways beforehand, then asks placeOf at each placeholder which one fits. placeOf looks for an
 * enclosing script element first and for an attribute value second. The constructor of MapPageFile
 * does the filling and writing and reports a failure through error_; opening the page is left to
 * the caller, through mapPageOpener.
 */
#include "patients/MapPage.h"

#include "platform/text/Files.h"

#include <QDesktopServices>
#include <QFile>

namespace cadrelle::patients {

QString mapAddress(const QString& address1, const QString& address2, const QString& postalCode,
                   const QString& town) {
    const QString blank = QStringLiteral(" ");
    return address1 + blank + address2 + blank + postalCode + blank + town + blank;
}

QByteArray htmlEscape(const QString& text) {
    QByteArray out;
    out.reserve(text.size() + 16);
    // Whole code points, so that a character beyond the BMP gives one reference and not two
    // halves: U+1F600 gives "&#128512;".
    const QList<uint> codes = text.toUcs4();
    for (uint c : codes) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            // Line breaks are among the characters turned into blanks; the tab alone is kept.
            if (c < 0x20 && c != '\t')
                out += ' '; // no control character in the page
            else if (c < 0x80)
                out += char(c);
            else
                out += "&#" + QByteArray::number(c) + ';';
        }
    }
    return out;
}

QByteArray percentEncode(const QString& text) {
    QByteArray out;
    for (char ch : text.toUtf8()) {
        // Where char is signed, a byte from 0x80 up would be negative and c >> 4 would index
        // before the table. "é" is the bytes C3 A9 and gives "%C3%A9".
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '.' || c == '_' || c == '~') {
            out += char(c);
        } else {
            static const char hex[] = "0123456789ABCDEF";
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

QByteArray javaScriptStringBody(const QString& text) {
    QByteArray out;
    out.reserve(text.size() * 2);
    static const char hex[] = "0123456789ABCDEF";
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        // Quotes, backslashes and "<" fall in the other branch, so the text can neither end the
        // string nor close the script element around it.
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == ' ') {
            out += char(c);
        } else {
            // UTF-16 units: a character beyond the BMP gives its two halves.
            out += "\\u";
            out += hex[(c >> 12) & 15];
            out += hex[(c >> 8) & 15];
            out += hex[(c >> 4) & 15];
            out += hex[c & 15];
        }
    }
    return out;
}

namespace {

bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == ':';
}

// The name of the attribute, in lower case, whose value holds position
// `at` of the page; empty when `at` is not in an attribute value of a tag.
QByteArray attributeAt(const QByteArray& page, qsizetype at) {
    const qsizetype open = page.lastIndexOf('<', at);
    // With at == 0 the start would be -1, which Qt takes as the end of the page; hence the test.
    const qsizetype close = at > 0 ? page.lastIndexOf('>', at - 1) : -1;
    if (open < 0 || close > open)
        return {}; // in text, not in a tag
    // Walk the tag's attributes up to `at`, keeping the name of the one whose
    // value holds it.
    qsizetype i = open + 1;
    while (i < at && isNameChar(page[i]))
        ++i; // the tag's name
    // Each turn reads one attribute: name, "=", value. In <a href="------ADRESSE------"> the name
    // starts at 3 and the value spans 9 to 28, so position 9 answers "href".
    while (i < at) {
        while (i < at && !isNameChar(page[i]))
            ++i;
        const qsizetype nameStart = i;
        while (i < at && isNameChar(page[i]))
            ++i;
        const QByteArray name = page.mid(nameStart, i - nameStart).toLower();
        while (i < at && (page[i] == ' ' || page[i] == '\t' || page[i] == '\r' || page[i] == '\n'))
            ++i;
        // An attribute without a value: the next turn goes on from here with the next name.
        if (i >= at || page[i] != '=')
            continue;
        ++i;
        while (i < at && (page[i] == ' ' || page[i] == '\t' || page[i] == '\r' || page[i] == '\n'))
            ++i;
        qsizetype end;
        if (i < page.size() && (page[i] == '"' || page[i] == '\'')) {
            end = page.indexOf(page[i], i + 1);
            ++i;
        } else {
            end = i;
            while (end < page.size() && page[end] != ' ' && page[end] != '>' && page[end] != '\t')
                ++end;
        }
        // A quote that is never closed makes the value run to the end of the page.
        if (end < 0)
            end = page.size();
        if (at >= i && at < end)
            return name;
        i = end + 1;
    }
    return {};
}

// Whether position `at` lies in the content of a <script> element (after
// its opening tag, before its "</script"); `lower` is the page in lower case.
bool inScriptContent(const QByteArray& lower, qsizetype at) {
    qsizetype open = lower.lastIndexOf("<script", at);
    while (open >= 0) {
        // 7 is the length of "<script"; the character after it tells this tag from a longer name,
        // for which the search goes on further back.
        const char after = open + 7 < lower.size() ? lower[open + 7] : '\0';
        if (after == '>' || after == '/' || after == ' ' || after == '\t' || after == '\r' ||
            after == '\n')
            break;
        open = open > 0 ? lower.lastIndexOf("<script", open - 1) : -1; // "<scripts>"...
    }
    if (open < 0)
        return false;
    const qsizetype content = lower.indexOf('>', open);
    if (content < 0 || content >= at)
        return false; // in the opening tag itself
    // A script element that is never closed holds the rest of the page.
    const qsizetype end = lower.indexOf("</script", content);
    return end < 0 || end > at;
}

enum class Place { Text, Url, Script };

Place placeOf(const QByteArray& page, const QByteArray& lower, qsizetype at) {
    // The script test comes first because "<" and "=" in code could look like a tag with
    // attributes to attributeAt.
    if (inScriptContent(lower, at))
        return Place::Script;
    const QByteArray attribute = attributeAt(page, at);
    if (attribute == "href" || attribute == "src")
        return Place::Url;
    if (attribute.startsWith("on"))
        return Place::Script; // an event handler's code
    return Place::Text;
}

} // namespace

QByteArray fillMapTemplate(const QByteArray& page, const QString& address) {
    const QByteArray placeholder(kMapPlaceholder);
    const QByteArray asText = htmlEscape(address);
    const QByteArray asUrl = percentEncode(address);
    const QByteArray asScript = javaScriptStringBody(address);
    const QByteArray lower = page.toLower(); // ASCII letters only: same positions
    QByteArray out;
    qsizetype from = 0;
    // The search goes on in the template, never in the output, so an address that itself contains
    // the placeholder text is not replaced again.
    for (qsizetype at = page.indexOf(placeholder); at >= 0; at = page.indexOf(placeholder, from)) {
        out += page.mid(from, at - from);
        switch (placeOf(page, lower, at)) {
        case Place::Text:
            out += asText;
            break;
        case Place::Url:
            out += asUrl;
            break;
        case Place::Script:
            out += asScript;
            break;
        }
        from = at + placeholder.size();
    }
    out += page.mid(from);
    return out;
}

PageOpener& mapPageOpener() {
    // One opener for the whole run; assigning to the returned reference changes it for later
    // callers too.
    static PageOpener opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return opener;
}

QString mapTemplatePath() {
    return text::joinPath(text::programFolder(), QStringLiteral("System/Maps.htm"));
}

MapPageFile::MapPageFile(const QString& templatePath, const QString& address) {
    const QString source = text::resolvePath(templatePath);
    QFile in(source);
    if (!in.exists() || !text::openRegularFileForReading(in)) {
        error_ = QStringLiteral("Le modèle de carte est introuvable : ") + templatePath;
        return;
    }
    // Filled in memory before the folder is made, so a missing template leaves nothing on disk.
    const QByteArray page = fillMapTemplate(in.readAll(), address);
    // QTemporaryDir makes its folder readable by its owner only.
    dir_ = std::make_unique<QTemporaryDir>();
    if (!dir_->isValid()) {
        // The error text is read before reset() destroys the object that holds it.
        error_ = QStringLiteral("Impossible de créer le dossier temporaire de la carte : ") +
                 dir_->errorString();
        dir_.reset();
        return;
    }
    path_ = dir_->filePath(QStringLiteral("~maps.htm"));
    QFile out(path_);
    // The write is buffered, so flush() is needed for a full disk to show up here rather than pass
    // unnoticed.
    if (!out.open(QIODevice::WriteOnly) || out.write(page) != page.size() || !out.flush()) {
        error_ = QStringLiteral("Impossible d'écrire la carte dans ") + path_ +
                 QStringLiteral(" : ") + out.errorString();
        // Closed before the removal, since Windows does not delete a file that is open.
        out.close();
        remove();
    }
}

MapPageFile::~MapPageFile() {
    remove();
}

void MapPageFile::remove() {
    // path_ is empty if the constructor stopped early. A second call does no harm: the file is
    // already gone and dir_ is null.
    if (!path_.isEmpty())
        QFile::remove(path_);
    dir_.reset(); // removes the folder
}

} // namespace cadrelle::patients
