#pragma once
// Windows-1252, the one code page of every text that becomes bytes: INI
// files, logs, whole files, the cipher's text and key, RTF.

#include <QByteArray>
#include <QChar>
#include <QString>

namespace cadrelle::text {

// One byte a character. A character with no Windows-1252 byte becomes "?".
QByteArray toCp1252(const QString& text);

// One character a byte. The five bytes that Windows-1252 leaves undefined
// (81, 8D, 8F, 90, 9D) become the control characters of the same number, as
// Windows does, so that every byte string survives a round trip.
QString fromCp1252(const QByteArray& bytes);

// The byte of one character, or -1 when the character has none.
int cp1252Byte(QChar c);

// The character of one byte.
QChar cp1252Char(unsigned char byte);

} // namespace cadrelle::text
