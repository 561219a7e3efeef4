#pragma once
// The archive bodies of the agenda server's answers ("Config.zip",
// "Events.zip", "Patients.zip"): the server sends every byte of the archive
// as one 16-bit little-endian unit holding that byte's Windows-1252
// character, so the body is twice as long as the archive.
//
// Decoding is strict: a body of odd length, or a unit that is the character
// of no Windows-1252 byte, is refused as corrupt (the original's text path
// would have turned such a unit into "?" and written a damaged archive).

#include <QByteArray>
#include <QString>

#include <optional>

namespace cadrelle::webclient {

// The archive bytes of a body; nothing, with *error set, when it is corrupt.
std::optional<QByteArray> decodeArchiveBody(const QByteArray& body, QString* error = nullptr);

// The body that carries the archive (what the server sends).
QByteArray encodeArchiveBody(const QByteArray& archive);

} // namespace cadrelle::webclient
