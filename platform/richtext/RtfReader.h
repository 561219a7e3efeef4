#pragma once
// RTF into a QTextDocument. Reads what RtfWriter writes and the common
// words of RTF from other programs: groups, \par, \pard, \line (a new
// paragraph), \tab, \plain, \b, \i, \ul / \ulnone (any \ul... kind counts
// as underline), \strike, \f with the font table, \fs, \cf with the colour
// table, \highlight, \cb and \chcbpat (the text background; 0 is none),
// \ql \qc \qr \qj, \'hh (Windows-1252, either case), \uN with \ucN,
// \~ (no-break space), \- and \_ , the page words \paperw \paperh \margl
// \margr \margt \margb. Destinations that hold no text of the document
// ({\* ...}, \stylesheet, \info, \pict, \object, \header, \footer,
// \listtable, \pntext, \fldinst ...) are skipped; other unknown words are
// ignored. Raw bytes above 127 are read as Windows-1252; control characters
// other than the tab are dropped.

#include "platform/richtext/PageTwips.h"

#include <QByteArray>
#include <QString>
#include <QTextDocument>

#include <optional>

namespace cadrelle::richtext {

struct RtfReadResult {
    bool ok = false;
    QString error; // why the text was refused, when !ok
    bool hasPage = false;
    PageTwips page; // the page words found (others keep their defaults)
};

// Replaces the content of `document` with the RTF text, using
// `defaultFont` where the RTF names no font or size. A text that does not
// begin with "{\rtf" (blanks and line breaks aside) is refused with an
// error before the document is touched. Missing closing braces at the
// end and stray closing braces are tolerated.
RtfReadResult readRtf(const QByteArray& rtf, QTextDocument& document, const QFont& defaultFont);

} // namespace cadrelle::richtext
