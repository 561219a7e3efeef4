// The RTF-to-HTML converter: the reader (lines, tokens, tables, groups) and
// the tag writer, as tables of cases.
#include "reminders/HtmlEntities.h"
#include "reminders/Rtf2HTML.h"
#include "reminders/RtfTagWriter.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <initializer_list>
#include <ostream>
#include <random>

using namespace cadrelle::reminders;

// Googletest finds this printer by argument-dependent lookup, so it has to stay in the global
// namespace, where QString lives. Moved into the unnamed namespace below, it would no longer be
// found and failures would lose the quoted, readable text.
void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// One whole-document case: the RTF source and the option string go to RTF2HTML, and the result
// must equal html exactly, blanks and tag order included.
struct ConvertCase {
    const char* name;
    const char* rtf;
    // Switches as the converter reads them. With "+F=3", \fs22 gives no tag because it maps to
    // size 3, the default just named; with "+F=2" the same word gives <font size=3>.
    const char* options;
    const char* html;
};

// Utf-8 source text to QString.
QString u(const char* s) {
    // The cases hold accents both as source characters and as raw bytes (\xc3\xa9). Read as
    // Latin-1, each would become two characters and the expected entities would not match.
    return QString::fromUtf8(s);
}

// Feeds tokens one by one, as the reader would with a line of its own.
QString writeTokens(const RtfConversionInputs& inputs, std::initializer_list<const char*> tokens) {
    RtfTagWriter writer(inputs);
    writer.reset();
    for (const char* token : tokens) {
        // A fresh empty line for each token, so a word finds no text after it except what it puts
        // back itself. In the loop below NextToken first shortens the line and handleToken then
        // gets the remainder; the loop ends only because each round takes something off the line.
        QString line;
        writer.handleToken(u(token), line);
        // Text that a token put back in front of the line is read as tokens.
        while (!line.isEmpty())
            writer.handleToken(NextToken(line), line);
    }
    // Finishing closes the tags and alignment table still open and drops a trailing paragraph
    // mark: "A", "\par" gives "A", not "A<br>".
    return writer.finishHtml();
}

} // namespace

TEST(Rtf2Html, ConvertsDocuments) {
    const ConvertCase cases[] = {
        {"empty", "", "+H", ""},
        {"font and paragraph",
         R"({\rtf1\ansi\deff0{\fonttbl{\f0\fswiss Arial;}}\f0 Hello\par World})", "+H",
         R"(<font face="Arial">Hello<br>World</font>)"},
        {"line ends, no faces",
         R"({\rtf1\ansi\deff0{\fonttbl{\f0\fswiss Arial;}}\f0 Hello\par World})", "x+CR -FF",
         "Hello<br>\r\nWorld"},
        {"default size not written", R"({\rtf1 \fs22 Hello})", "+F=3", "Hello"},
        {"other size written", R"({\rtf1 \fs22 Hello})", "+F=2", "<font size=3>Hello</font>"},
        {"blank at a line break lost", "{\\rtf1 Hello \r\nWorld}", "", "HelloWorld"},
        {"ignorable groups", R"({\rtf1 {\*\generator x;}{\pict 0a0b{\x}0c}{\info{\title x}}Text})",
         "", "Text"},
        {"list item", R"({\rtf1 {\pntext\f1\'b7\tab}Item\par})", "", "<li>Item</li>"},
        {"list item, line end", R"({\rtf1 {\pntext\f1\'b7\tab}Item\par})", "+CR", "<li>Item</li>"},
        {"control symbols", R"({\rtf1 A\~Dupont B})", "", "AB"},
        // A character without a Windows-1252 byte keeps its word, whatever
        // its stand-in: an escape or a "?" glued to the word.
        {"unicode characters keep their words",
         R"({\rtf1 \u321\'3fod\u378\'3f B\u8364? C \u305\'3fstanbul \u-3?x \u8209\'3f\u8239\'3f:})",
         "", "&#321;od&#378; B&euro; C &#305;stanbul &#65533;x &#8209;&#8239;:"},
        {"unicode beyond 16 bits", R"({\rtf1 a\u-10179\'3f\u-8704\'3fb \u-8704\'3fc})", "",
         "a&#128512;b c"},
        {"unicode specials stay text", R"({\rtf1 \u92\'3f\u123\'3f\u60\'3f\u9\'3fx\u1\'3f})", "",
         "\\{&lt;\tx"},
        {"escape split over two lines", "{\\rtf1 caf\\'e\r\n9 x}", "", "caf9 x"},
        {"colour table",
         R"({\rtf1{\colortbl ;\red255\green0\blue0;\red0\green128\blue0;}\cf2 Vert})", "",
         R"(<font color="#008000">Vert</font>)"},
        {"colour outside the table", R"({\rtf1{\colortbl ;\red255\green0\blue0;}\cf7 X})", "", "X"},
        {"escape", R"({\rtf1 \'e9cole})", "", "&eacute;cole"},
        {"upper-case escape", R"({\rtf1 \'E9cole})", "", "&eacute;cole"},
        {"a umlaut is not trade mark", R"({\rtf1 \'e4\'99})", "", "&auml;&trade;"},
        {"characters once dropped", R"({\rtf1 \'a0\'ae\'85\'9a\'9e\'80\'00})", "",
         "&nbsp;&reg;&hellip;&scaron;&#382;&euro;&nbsp;"},
        {"undefined bytes dropped", R"({\rtf1 a\'81\'8db})", "", "ab"},
        {"escaped RTF specials", R"({\rtf1 \'5c\'7b\'7d \\ \{ \}})", "", "\\{} \\ { }"},
        {"text escaped for HTML", R"({\rtf1 a<b>&"c"})", "", "a&lt;b&gt;&amp;&quot;c&quot;"},
        {"raw accents escaped", "{\\rtf1 d\xc3\xa9j\xc3\xa0}", "", "d&eacute;j&agrave;"},
        {"no outer braces", R"(\b Gras\b0  fin)", "", "<b>Gras</b> fin"},
        {"unbalanced braces", R"({\rtf1 {\b A}}}} B)", "", "<b>A</b> B"},
        {"tab", R"({\rtf1 a\tab b})", "", "a\tb"},
        {"centred then normal", R"({\rtf1\pard\qc Titre\par\pard Normal})", "",
         R"(<table width=100%><tr><td align="center">Titre</td></tr></table><br>Normal)"},
    };
    for (const auto& c : cases) {
        // EXPECT_EQ carries on after a mismatch, so several cases can fail in one run; the trace
        // tells which ones.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RTF2HTML(u(c.rtf), u(c.options)), u(c.html));
    }
}

struct TokenCase {
    const char* name;
    // The list only points at its elements. They live as long as the array of cases because each
    // case is brace-initialised in place; a TokenCase copied out of that array would not keep them
    // alive.
    std::initializer_list<const char*> tokens;
    const char* html;
};

TEST(RtfTagWriter, WritesTokens) {
    RtfConversionInputs inputs;
    // The tables are given directly, without the reader. \f0 is index 0 here, but \cf1 is the
    // first colour, since \cf0 means no colour of its own. Colours are stored without the "#" that
    // the tag writer adds.
    inputs.fontTable = {QStringLiteral("Arial")};
    inputs.colourTable = {QStringLiteral("FF0000")};
    // Tags follow the state in force when text comes, not the words themselves: two groups with
    // the same font share one <font> tag, while a new size closes the tag and opens another.
    // \plain ends bold but leaves the alignment table open, as that belongs to the paragraph.
    const TokenCase cases[] = {
        {"paragraph mark", {"Hello", "\\par", "World"}, "Hello<br>World"},
        {"group", {"x ", "{", "\\b", "Bold", "}", " y"}, "x <b>Bold</b> y"},
        {"toggles at paragraph start", {"\\pard", "\\b", "\\i", "word"}, "<b><i>word</i></b>"},
        {"toggles inline", {"\\b", "\\i", "word"}, "<i><b>word</i></b>"},
        {"centred paragraph",
         {"\\pard", "\\qc", "Title", "\\par", "\\pard", "Normal"},
         R"(<table width=100%><tr><td align="center">Title</td></tr></table><br>Normal)"},
        {"right paragraph",
         {"\\pard", "\\qr", "R"},
         R"(<table width=100%><tr><td align="right">R</td></tr></table>)"},
        {"left and justified do nothing", {"\\pard", "\\ql", "\\qj", "L"}, "L"},
        {"font tag",
         {"{", "\\f0", "\\fs22", "\\cf1", "Hello", "}"},
         R"(<font face="Arial" color="#FF0000" size=3>Hello</font>)"},
        {"same font in two groups",
         {"{", "\\f0", "A", "}", "{", "\\f0", "B", "}"},
         R"(<font face="Arial">AB</font>)"},
        {"font size change",
         {"\\fs22", "A", "\\fs28", "B"},
         "<font size=3>A</font><font size=4>B</font>"},
        {"font outside the table", {"\\f5", "X"}, "X"},
        {"escapes", {"\\'e9", "cole"}, "&eacute;cole"},
        {"trade mark", {"\\'99"}, "&trade;"},
        {"blanks at line start", {"A", "\\par", "  ", "\\b", "B"}, "A&nbsp;&nbsp;<br><b>B</b>"},
        {"blanks inside a line", {"A", "  ", "B"}, "A  B"},
        {"last paragraph mark", {"A", "\\par"}, "A"},
        {"bullet text skipped", {"\\pntxtb", "\\'b7", "x"}, "x"},
        {"words without effect", {"\\line", "\\ql", "x"}, "x"},
        {"unicode word", {"\\u8364", "x"}, "&euro;x"},
        {"bold off", {"\\b", "A", "\\b0", "B"}, "<b>A</b>B"},
        {"bold twice", {"\\b", "A", "\\b", "B"}, "<b>AB</b>"},
        {"inner reopened", {"\\b", "\\i", "A", "\\b0", "B"}, "<i><b>A</i></b><i>B</i>"},
        {"underline, strike",
         {"\\ul", "\\strike", "A", "\\ulnone", "\\strike0", "B"},
         "<s><u>A</s></u>B"},
        {"super and sub",
         {"\\super", "2", "\\nosupersub", "x", "\\sub", "i"},
         "<sup>2</sup>x<sub>i</sub>"},
        {"plain", {"\\b", "A", "\\plain", "B"}, "<b>A</b>B"},
        {"bullet paragraph", {"\\pard", "\\bullet", "One", "\\par", "Two"}, "<li>One</li>Two"},
        {"list level bullet", {"\\pard", "\\pnlvlblt", "\\b", "x", "\\par"}, "<li><b>x</b></li>"},
        {"plain keeps the alignment table",
         {"\\pard", "\\qc", "\\b", "A", "\\plain", "B"},
         R"(<table width=100%><tr><td align="center"><b>A</b>B</td></tr></table>)"},
        {"colour reset", {"\\cf1", "A", "\\cf0", "B"}, R"(<font color="#FF0000">A</font>B)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // writeTokens builds a new writer each time, so no open tag or font carries over from one
        // case to the next.
        EXPECT_EQ(writeTokens(inputs, c.tokens), u(c.html));
    }
    // Separate inputs, because the cases above rely on the default, which writes nothing after
    // <br>.
    RtfConversionInputs withLineEnd;
    withLineEnd.lineEnd = QStringLiteral("\r\n");
    EXPECT_EQ(writeTokens(withLineEnd, {"Hello", "\\par", "World"}), "Hello<br>\r\nWorld");
}

TEST(RtfTagWriter, BuildsFontTags) {
    EXPECT_EQ(RtfTagWriter::buildFontTag("", "", "", 0), "");
    // The arguments are colour, size, face and default size, whereas the attributes come out as
    // face, colour, size.
    EXPECT_EQ(RtfTagWriter::buildFontTag("#FF0000", "3", "Arial", 0),
              R"(<font face="Arial" color="#FF0000" size=3>)");
    // A size equal to the default loses its attribute but the tag is still written, bare. Only
    // when colour, size and face are all empty is the result empty.
    EXPECT_EQ(RtfTagWriter::buildFontTag("", "3", "", 3), "<font>");
    // The face comes from the document's font table; unescaped, its quote would end the attribute
    // and the rest would be read as markup.
    EXPECT_EQ(RtfTagWriter::buildFontTag("", "", R"(A"><script>)", 0),
              R"(<font face="A&quot;&gt;&lt;script&gt;">)");
}

TEST(RtfTagWriter, SizesFromHalfPoints) {
    RtfConversionInputs inputs;
    // Sizes are held between 1 and 8: \fs2 gives 1 and \fs400 gives 8. 4294967296 is 2 to the
    // power 32, so a number cut to 32 bits would read 0 and come out as the smallest size instead
    // of the largest.
    const std::pair<const char*, const char*> cases[] = {
        {"\\fs22", "3"},
        {"\\fs28", "4"},
        {"\\fs18", "2"},
        {"\\fs12", "1"},
        {"\\fs56", "8"},
        {"\\fs400", "8"},
        {"\\fs2", "1"},
        // Beyond 32 and 64 bits alike: the largest size.
        {"\\fs4294967296", "8"},
        {"\\fs99999999999999999999999999", "8"},
    };
    for (const auto& [word, size] : cases) {
        SCOPED_TRACE(word);
        EXPECT_EQ(writeTokens(inputs, {word, "x"}),
                  QStringLiteral("<font size=%1>x</font>").arg(size));
    }
}

TEST(Rtf2Html, SplitsTokens) {
    const struct {
        const char* line;
        const char* token;
        const char* rest;
    } cases[] = {
        {"{\\b x", "{", "\\b x"},
        {"}  y", "}", "  y"},
        {"\\'e9cole", "\\'e9", "cole"},
        {"\\'e", "\\'e", ""},
        {"\\\\abc", "\\\\", "abc"},
        {"\\{x", "\\{", "x"},
        {"\\b Bold", "\\b", "Bold"},
        {"\\b  Two", "\\b", " Two"},
        {"\\fs22\\b x", "\\fs22", "\\b x"},
        {"\\~Dupont x", "\\~Dupont", "x"},
        {"\\u321\\'3fodz", "\\u321", "\\'3fodz"},
        {"\\u-4? word", "\\u-4", "? word"},
        {"\\u8364 ?x", "\\u8364", "?x"},
        {"\\ulnone x", "\\ulnone", "x"},
        {"\\u x", "\\u", "x"},
        {"text with blanks\\par", "text with blanks", "\\par"},
        {"abc}", "abc", "}"},
        {"abc}}", "abc", "}}"},
        {"x", "x", ""},
        {"\\par", "\\par", ""},
        {"\\b{x", "\\b", "{x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // A copy that can be changed: NextToken returns the token and cuts it from the string, and
        // both halves are checked.
        QString line = u(c.line);
        EXPECT_EQ(NextToken(line), u(c.token));
        EXPECT_EQ(line, u(c.rest));
    }
}

TEST(Rtf2Html, TrimsAndSplitsLines) {
    EXPECT_EQ(TrimLine("  a b  "), "a b");
    EXPECT_EQ(TrimLine("\r\n\r\nab\r\n"), "ab");
    // Outer blanks go first, then line ends: " \r\n x \r\n " becomes "\r\n x \r\n" and then " x ".
    // The blanks uncovered by the second step stay.
    EXPECT_EQ(TrimLine(" \r\n x \r\n "), " x ");
    // A carriage return alone is not a line end; NextLine below keeps to the same rule with
    // "two\rstill".
    EXPECT_EQ(TrimLine("a\rb"), "a\rb");

    // Each call cuts one line off the front and returns it trimmed. The empty line before "three"
    // is not returned, so an empty result cannot be met between two lines of text.
    QString rest = QStringLiteral("one \r\n  two\rstill\r\n\r\nthree");
    EXPECT_EQ(NextLine(rest), "one");
    EXPECT_EQ(NextLine(rest), "two\rstill");
    EXPECT_EQ(NextLine(rest), "three");
    EXPECT_TRUE(rest.isEmpty());
}

TEST(Rtf2Html, ExtractsGroups) {
    QString text = QStringLiteral("\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0 x");
    // The position is the index plus one, counted from 1. The inner braces are balanced, so the
    // group ends at the brace matching the one before \fonttbl and not at the first closing brace.
    EXPECT_EQ(ExtractGroup(text, text.indexOf("\\fonttbl") + 1), "{\\fonttbl{\\f0 Arial;}}");
    EXPECT_EQ(text, "\\rtf1\\f0 x");

    // The last character is never cut, nor the first.
    QString tail = QStringLiteral("a{\\info x}");
    EXPECT_EQ(ExtractGroup(tail, tail.indexOf("\\info") + 1), "{\\info x");
    EXPECT_EQ(tail, "a}");
    QString head = QStringLiteral("{\\info x}b");
    EXPECT_EQ(ExtractGroup(head, head.indexOf("\\info") + 1), "\\info x}");
    EXPECT_EQ(head, "{b");

    // Cutting the group leaves three line ends in a row, and they are folded to two. Only the
    // remaining text matters here, so the returned group is ignored.
    QString lines = QStringLiteral("a\r\n{\\info x}\r\n\r\nb");
    ExtractGroup(lines, lines.indexOf("\\info") + 1);
    EXPECT_EQ(lines, "a\r\n\r\nb");
}

TEST(Rtf2Html, ReadsTables) {
    // Whatever precedes the first semicolon is the automatic colour and is left out, so entry 0 of
    // the list is the colour of \cf1.
    EXPECT_EQ(ReadColourTable("{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green128\\blue0;}"),
              QStringList({"FF0000", "008000"}));
    // The first entry is left out even when it has values of its own. Components are written as
    // two hexadecimal digits each: 4, 5, 6 gives "040506".
    EXPECT_EQ(ReadColourTable("{\\colortbl\\red1\\green2\\blue3;\\red4\\green5\\blue6;}"),
              QStringList({"040506"}));
    // Incomplete entries read 0, values above 255 read 255, reading goes on.
    EXPECT_EQ(ReadColourTable("{\\colortbl ;\\red999\\green;\\red1;\\red16\\green32\\blue48;}"),
              QStringList({"FF0000", "010000", "102030"}));
    EXPECT_TRUE(ReadColourTable("{\\colortbl}").isEmpty());

    // The name is what remains of an entry after its control words and nested groups, up to the
    // semicolon; the panose group must not end up in "Symbol".
    EXPECT_EQ(ReadFontTable("{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\fnil{\\*\\panose "
                            "0}Symbol;}}"),
              QStringList({"Arial", "Symbol"}));
    // The list index serves as the font number, so reading stops at the gap: with \f1 absent,
    // Times would land at index 1 and be taken for \f1.
    EXPECT_EQ(ReadFontTable("{\\fonttbl{\\f0 Arial;}{\\f2 Times;}}"), QStringList({"Arial"}));
    // The outer group is not closed, so nothing is read, not even the complete Arial entry.
    EXPECT_TRUE(ReadFontTable("{\\fonttbl{\\f0 Arial;}").isEmpty());
}

TEST(Rtf2Html, ReplacesAll) {
    // Replaced text is not searched again; otherwise replacing "a" by "aa" would not end.
    EXPECT_EQ(ReplaceAll("aaa", "a", "aa"), "aaaaaa");
    EXPECT_EQ(ReplaceAll("", "a", "b"), "");
    // An empty search text matches at every position, so it has to leave the string as it is.
    EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
    // A single pass: the first two line ends become one and the third is copied, which leaves two.
    EXPECT_EQ(ReplaceAll("\r\n\r\n\r\n", "\r\n\r\n", "\r\n"), "\r\n\r\n");
}

TEST(HtmlEntities, EveryWindows1252Character) {
    EXPECT_EQ(escapeHtml(u("é à Ç © ´ × ÿ")),
              "&eacute; &agrave; &Ccedil; &copy; &acute; &times; &yuml;");
    // Here ž is the one written by number; the others have names.
    EXPECT_EQ(escapeHtml(u("ä ® \u00a0 € … š ž Ÿ ™")),
              "&auml; &reg; &nbsp; &euro; &hellip; &scaron; &#382; &Yuml; &trade;");
    // Tabs, line ends and the apostrophe pass through unchanged. Attribute values are therefore to
    // be put in double quotes, as buildFontTag does with the face.
    EXPECT_EQ(escapeHtml(u("a\tb\r\n<>&\"'")), "a\tb\r\n&lt;&gt;&amp;&quot;'");
    // This character takes two QChars, which must be joined before the number is written, or two
    // surrogate references would come out.
    EXPECT_EQ(escapeHtml(u("😀")), "&#128512;");
    // Every byte from A0 to FF has a named entity.
    for (char32_t code = 0xA0; code <= 0xFF; ++code)
        EXPECT_FALSE(htmlEntity(code).startsWith("&#")) << static_cast<unsigned>(code);
}

TEST(Rtf2Html, MalformedInputNeverInjectsMarkup) {
    // Whatever the RTF, the result is made of the converter's own tags and
    // escaped text: no "<" or ">" is left once those tags are taken out.
    static const QRegularExpression ownTags(
        QStringLiteral("</?(b|i|u|s|sup|sub|li|br|tr|td|table|font)( [^<>]*)?>"));
    // Mostly RTF and HTML special characters and letters of common control words, so that short
    // random strings often form words, groups and escapes.
    const QString alphabet = u("{}\\'*<>&\" abe9é\r\n\tqcparbfs0123");
    // The seed is fixed and the standard defines this generator's sequence. Taking remainders
    // instead of using a library distribution, whose results may differ between implementations,
    // gives the same strings on each run.
    std::mt19937 random(20261217);
    // Openers cut short, unclosed groups, stray braces, numbers outside the tables or too large,
    // and plain markup, ahead of the random strings.
    std::vector<QString> inputs = {"{",
                                   "}",
                                   "\\",
                                   "\\'",
                                   "\\'z",
                                   "{\\*",
                                   "{\\pict",
                                   "{{{{{{",
                                   "}}}}}}",
                                   "\\fonttbl",
                                   "{\\colortbl",
                                   "{\\rtf1\\f99 x}",
                                   "\\cf",
                                   "\\fs999999999999999999 x",
                                   "<script>alert(1)</script>"};
    for (int n = 0; n < 500; ++n) {
        QString s;
        // From 0 to 39 characters, so an empty document can occur too.
        const int length = static_cast<int>(random() % 40);
        for (int k = 0; k < length; ++k)
            s += alphabet.at(static_cast<qsizetype>(random() % alphabet.size()));
        inputs.push_back(s);
    }
    for (const QString& rtf : inputs) {
        QString html = RTF2HTML(rtf, "+CR");
        // The script tag is not among the converter's own, so if it came through unescaped it
        // would survive this removal and fail the check. Whether the tags are balanced is not
        // tested here.
        html.remove(ownTags);
        // The failing RTF is printed, so that it can be added to the fixed inputs above.
        EXPECT_FALSE(html.contains('<') || html.contains('>')) << rtf.toStdString();
    }
}
