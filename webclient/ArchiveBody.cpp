/*
 * Converts between archive bytes and the two-byte units of a body through the Windows-1252 table,
 * one unit per byte; decoding can fail and say why, encoding has no failure path.
 */
#include "ArchiveBody.h"

#include "platform/text/Cp1252.h"

namespace cadrelle::webclient {

std::optional<QByteArray> decodeArchiveBody(const QByteArray& body, QString* error) {
    if (body.size() % 2 != 0) {
        if (error)
            *error =
                QStringLiteral("L'archive reçue est endommagée (longueur impaire : %1 octets).")
                    .arg(body.size());
        return std::nullopt;
    }
    QByteArray out(body.size() / 2, Qt::Uninitialized);
    const auto* in = reinterpret_cast<const unsigned char*>(body.constData());
    for (qsizetype i = 0; i < out.size(); ++i) {
        // Low byte first: the bytes AC 20 give 0x20AC, the euro sign, which the table turns back
        // into byte 0x80.
        const char16_t unit = char16_t(in[2 * i] | (in[2 * i + 1] << 8));
        // Most units are their byte (ASCII and Latin-1's upper half).
        const int byte =
            (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) ? unit : text::cp1252Byte(QChar(unit));
        // A negative result means that no byte has this character. The position reported counts
        // units, so position 10 is byte 20 of the body.
        if (byte < 0) {
            if (error)
                *error = QStringLiteral("L'archive reçue est endommagée (caractère U+%1 à la "
                                        "position %2).")
                             .arg(int(unit), 4, 16, QLatin1Char('0'))
                             .arg(i);
            return std::nullopt;
        }
        out[i] = static_cast<char>(byte);
    }
    return out;
}

QByteArray encodeArchiveBody(const QByteArray& archive) {
    // Left uninitialized because the loop fills both bytes of each unit.
    QByteArray out(archive.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < archive.size(); ++i) {
        const char16_t unit = text::cp1252Char(static_cast<unsigned char>(archive[i])).unicode();
        out[2 * i] = static_cast<char>(unit & 0xFF);
        out[2 * i + 1] = static_cast<char>(unit >> 8);
    }
    return out;
}

} // namespace cadrelle::webclient
