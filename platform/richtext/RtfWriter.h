#pragma once
// RTF out of a QTextDocument, in the small, regular form that the reminder
// mail's RTF-to-HTML converter reads:
// - one paragraph a line: every paragraph but the last ends with "\par" and
//   a CR LF, so no text ever stands at the end of a line;
// - "\pard" opens the first paragraph and every paragraph whose alignment
//   differs from the one before ("\qc", "\qr", "\qj"; left has no word);
// - flat toggles: character formatting changes as \b / \b0, \i / \i0,
//   \ul / \ulnone, \strike / \strike0, \f, \fs, \cf, \highlight (the text
//   background, 0 for none) words before the text they apply to, never as
//   groups;
// - characters beyond ASCII as lower-case \'hh (Windows-1252), characters
//   without a Windows-1252 byte as \uN followed by the stand-in \'3f (so a
//   reader that stops a word at the backslash keeps the text after it), a
//   blank that would begin a line as \'20; no \line (a line separator in
//   the document becomes a paragraph).
// The header holds the font table (fonts in order of first use), the colour
// table when a text or background colour is set, and the page (\paperw, \paperh, \margl,
// \margr, \margt, \margb, rounded to whole twips).

#include "platform/richtext/PageTwips.h"

#include <QByteArray>
#include <QTextDocument>

namespace cadrelle::richtext {

// The RTF of the characters from position `from` up to, not including,
// `to` (-1: the end of the document). Positions outside the document are
// brought inside it; an empty range gives a document without text.
QByteArray writeRtf(const QTextDocument& document, const PageTwips& page, int from = 0,
                    int to = -1);

} // namespace cadrelle::richtext
