/*
 * Turns text into HTML in which markup characters and everything beyond ASCII are written as
 * entities. escapeHtml walks the UTF-16 text, joins surrogate pairs into one code point and asks
 * htmlEntity about each; an empty answer means that the character can stand as it is. htmlEntity
 * prefers a name from its tables and falls back to a decimal reference.
 */
#include "reminders/HtmlEntities.h"

#include <array>

namespace cadrelle::reminders {

namespace {

// HTML 4 names of U+00A0 ... U+00FF, in code order.
constexpr std::array<const char*, 96> kLatin1Names = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",
    "copy",   "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn",
    "sup2",   "sup3",   "acute",  "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",
    "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde",
    "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave",
    "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde",
    "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",
    "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil",
    "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",   "eth",
    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave",
    "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};

struct NamedCode {
    char32_t code;
    const char* name;
};

// The characters of Windows-1252's 80-9F range that HTML 4 names, and the
// markup characters.
constexpr std::array<NamedCode, 28> kOtherNames = {{
    {U'&', "amp"},      {U'<', "lt"},       {U'>', "gt"},       {U'"', "quot"},
    {0x20AC, "euro"},   {0x201A, "sbquo"},  {0x0192, "fnof"},   {0x201E, "bdquo"},
    {0x2026, "hellip"}, {0x2020, "dagger"}, {0x2021, "Dagger"}, {0x02C6, "circ"},
    {0x2030, "permil"}, {0x0160, "Scaron"}, {0x2039, "lsaquo"}, {0x0152, "OElig"},
    {0x2018, "lsquo"},  {0x2019, "rsquo"},  {0x201C, "ldquo"},  {0x201D, "rdquo"},
    {0x2022, "bull"},   {0x2013, "ndash"},  {0x2014, "mdash"},  {0x02DC, "tilde"},
    {0x2122, "trade"},  {0x0161, "scaron"}, {0x203A, "rsaquo"}, {0x0153, "oelig"},
}};

} // namespace

QString htmlEntity(char32_t code) {
    // The table has one name for each of the 96 codes, so the offset is the index: é is 0xE9, 0xE9
    // - 0xA0 = 73, and entry 73 is "eacute".
    if (code >= 0xA0 && code <= 0xFF)
        return QStringLiteral("&%1;").arg(QLatin1String(kLatin1Names[code - 0xA0]));
    if (code == 0x0178)
        return QStringLiteral("&Yuml;");
    for (const auto& named : kOtherNames) {
        if (named.code == code)
            return QStringLiteral("&%1;").arg(QLatin1String(named.name));
    }
    // Must come after the table search: the markup characters are below 0x80 too and would
    // otherwise go out unescaped.
    if (code < 0x80)
        return {};
    // Decimal form: U+1F600 becomes &#128512;.
    return QStringLiteral("&#%1;").arg(static_cast<unsigned>(code));
}

QString escapeHtml(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t code = text.at(i).unicode();
        if (QChar::isHighSurrogate(code) && i + 1 < text.size() &&
            text.at(i + 1).isLowSurrogate()) {
            // The halves D83D and DE00 give U+1F600; the extra step of i keeps the second half
            // from being read again.
            code = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        } else if (QChar::isSurrogate(code)) {
            // Half a pair on its own is not a character, so it is dropped from the output.
            continue;
        }
        const QString entity = htmlEntity(code);
        // Empty only for codes below 0x80, so the cast to 16 bits loses nothing.
        if (entity.isEmpty())
            out.append(QChar(static_cast<char16_t>(code)));
        else
            out.append(entity);
    }
    return out;
}

} // namespace cadrelle::reminders
