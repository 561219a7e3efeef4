/*
 * Turns a port settings text into a LineSettings value and back. Parsing splits at the commas and
 * checks the fields from left to right, giving up at the first bad one, so a caller gets a
 * complete value or nothing. Formatting picks the same letters and stop-bit texts that the parser
 * accepts.
 */
#include "platform/serial/LineSettings.h"

#include <QStringList>

namespace cadrelle::serial {

namespace {

// Takes plain ASCII digits only. The digit loop turns away signs that toInt() would accept, such
// as "+8", and the 127 limit turns away digits of other scripts, which isDigit() accepts.
std::optional<int> wholeNumber(const QString& field) {
    if (field.isEmpty())
        return std::nullopt;
    for (const QChar c : field) {
        if (!c.isDigit() || c.unicode() > 127)
            return std::nullopt;
    }
    bool ok = false;
    // Digits alone can still overflow an int: "9999999999" fails here and gives nothing.
    const int value = field.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

std::optional<LineSettings> parseLineSettings(const QString& text) {
    const QStringList fields = text.split(QLatin1Char(','));
    // split() keeps empty fields, so "19200,N,8," passes this count and fails on its empty stop
    // bits. A decimal comma, as in "19200,N,8,1,5", makes five fields and fails here.
    if (fields.size() != 4)
        return std::nullopt;

    LineSettings result;
    const auto baud = wholeNumber(fields[0].trimmed());
    if (!baud || *baud <= 0)
        return std::nullopt;
    result.baudRate = *baud;

    const QString parity = fields[1].trimmed().toUpper();
    if (parity == QLatin1String("N"))
        result.parity = QSerialPort::NoParity;
    else if (parity == QLatin1String("E"))
        result.parity = QSerialPort::EvenParity;
    else if (parity == QLatin1String("O"))
        result.parity = QSerialPort::OddParity;
    else if (parity == QLatin1String("M"))
        result.parity = QSerialPort::MarkParity;
    else if (parity == QLatin1String("S"))
        result.parity = QSerialPort::SpaceParity;
    else
        return std::nullopt;

    const auto data = wholeNumber(fields[2].trimmed());
    if (!data || *data < 5 || *data > 8)
        return std::nullopt;
    // The enumerators Data5 to Data8 have the values 5 to 8, so the range check above makes this
    // cast valid.
    result.dataBits = static_cast<QSerialPort::DataBits>(*data);

    const QString stop = fields[3].trimmed();
    if (stop == QLatin1String("1"))
        result.stopBits = QSerialPort::OneStop;
    else if (stop == QLatin1String("1.5"))
        result.stopBits = QSerialPort::OneAndHalfStop;
    else if (stop == QLatin1String("2"))
        result.stopBits = QSerialPort::TwoStop;
    else
        return std::nullopt;
    return result;
}

QString formatLineSettings(const LineSettings& settings) {
    QChar parity = QLatin1Char('N');
    switch (settings.parity) {
    case QSerialPort::EvenParity:
        parity = QLatin1Char('E');
        break;
    case QSerialPort::OddParity:
        parity = QLatin1Char('O');
        break;
    case QSerialPort::MarkParity:
        parity = QLatin1Char('M');
        break;
    case QSerialPort::SpaceParity:
        parity = QLatin1Char('S');
        break;
    // NoParity, like a value without a letter of its own, keeps the "N" set above.
    default:
        break;
    }
    // Stop bits are spelled out because the enumerator's number is not the text: OneAndHalfStop
    // has the value 3.
    QString stop = QStringLiteral("1");
    if (settings.stopBits == QSerialPort::OneAndHalfStop)
        stop = QStringLiteral("1.5");
    else if (settings.stopBits == QSerialPort::TwoStop)
        stop = QStringLiteral("2");
    return QStringLiteral("%1,%2,%3,%4")
        .arg(settings.baudRate)
        .arg(parity)
        .arg(static_cast<int>(settings.dataBits))
        .arg(stop);
}

} // namespace cadrelle::serial
