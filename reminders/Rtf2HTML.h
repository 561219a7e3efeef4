#pragma once
// The RTF-to-HTML converter of the reminder e-mail. It understands a small
// part of RTF: bold, italic, underline, strike-through, superscript and
// subscript, font face, size and colour, centred and right-aligned
// paragraphs, paragraph marks, tabs, simple bullet lists, \'hh escapes and
// \uN characters (with their one-character stand-in); everything else is
// dropped. This file is the reader: the options, the
// pre-pass over the colour and font tables and the header groups, the split
// into lines and tokens and the skipping of ignorable groups. What each
// token does to the HTML is RtfTagWriter's.
//
// The reader works on lines: a line ends at a carriage-return-line-feed
// pair and loses its blanks at both ends, so a blank next to a line break
// of the RTF text is lost (the RTF writer of HighEdit never puts one there).

#include <QString>
#include <QStringList>

namespace cadrelle::reminders {

// The HTML fragment of an RTF text. Options are flags found anywhere in the
// options text, case-sensitive: "+CR" (a CR LF after every "<br>" and
// "</li>"), "+F=" followed by decimal digits (the default font size, never
// written; a number beyond 16 bits is taken as 32767, which no size
// equals), "-FF" (no font faces). Any other text has no effect. Never
// fails: an empty text gives an empty result, unbalanced braces only change
// which groups end, unknown words are ignored.
QString RTF2HTML(const QString& rtf, const QString& options);

// Blanks removed at both ends, then carriage returns and line feeds removed
// at both ends (one of each kind per pass, until a pass changes nothing);
// blanks uncovered by the second step stay.
QString TrimLine(const QString& text);

// The next line of `rest` (up to the first CR LF, trimmed); `rest` keeps
// what follows, trimmed, or becomes empty.
QString NextLine(QString& rest);

// The next token of `line`: "{" or "}"; "\'" with two more characters; one
// of "\\", "\{", "\}"; "\u" with its number (a Unicode character: its
// stand-in and the text after it stay on the line; one blank after the
// number is consumed); a control word up to the first blank, backslash or
// brace (one blank after it is consumed); or a text run up to the next
// backslash or brace, blanks included. `line` keeps the rest.
QString NextToken(QString& line);

// Cuts the group that encloses the 1-based position `pos` out of `text`
// and returns it. The first character of the text and its last character
// are never cut. Afterwards every double CR LF of the text becomes one.
QString ExtractGroup(QString& text, qsizetype pos);

// The colours of a "\colortbl" group as "RRGGBB" texts, RTF colour 1
// first. A component missing from its entry (up to the entry's ";") or
// unreadable reads 0; a value above 255
// reads 255.
QStringList ReadColourTable(const QString& group);

// The font names of a "\fonttbl" group, font 0 first; the first font
// number missing ends the table. An entry whose name cannot be found gets
// an empty name.
QStringList ReadFontTable(const QString& group);

// Every occurrence of `find` replaced, searched from the start and then
// after each inserted replacement; unchanged when text or find is empty.
QString ReplaceAll(const QString& text, const QString& find, const QString& replacement);

} // namespace cadrelle::reminders
