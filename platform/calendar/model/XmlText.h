#pragma once
// Text in the calendar's XML forms (the XML file store, custom properties),
// kept exactly whatever it holds.
//
// XML 1.0 cannot carry every text: control characters other than tab, line
// feed and carriage return, U+FFFE and U+FFFF, and lone surrogates (left by
// a bad paste) are not characters of XML, and a reader turns a carriage
// return of element text into a line feed. So:
// - an attribute whose text XML can carry is written as it is (the writer
//   escapes tab, line feed and carriage return); any other is written, in
//   its place, as the attribute NAME-UTF16 holding its UTF-16 code units in
//   base64, and read back from there;
// - element text that XML can carry is written with every carriage return
//   as the reference &#13;; any other is written in base64 the same way,
//   the element bearing Encoding="UTF-16".
// A writer never drops a character silently, and what it writes is always
// well-formed.

#include <QString>

class QXmlStreamAttributes;
class QXmlStreamWriter;

namespace cadrelle::calendar {

// Whether XML can carry the text as characters.
bool xmlCanCarry(const QString& text);

void writeTextAttribute(QXmlStreamWriter& writer, const QString& name, const QString& text);
// The attribute's text; *present false when neither form is there, *ok
// false when the base64 form does not decode.
QString readTextAttribute(const QXmlStreamAttributes& attributes, const QString& name,
                          bool* present, bool* ok);

// Writes the text of the element just started (adding its Encoding
// attribute when needed, so call it before any child or text).
void writeElementText(QXmlStreamWriter& writer, const QString& text);
// Turns an element's text, as read, back into the text written; *ok false
// when the base64 form does not decode.
QString elementText(const QString& read, const QXmlStreamAttributes& attributes, bool* ok);

} // namespace cadrelle::calendar
