#pragma once
// The line settings text of a serial port, as the program has always written
// it: "baud,parity,data bits,stop bits" ("19200,N,8,1").

#include <QString>
#include <QtSerialPort/QSerialPort>

#include <optional>

namespace cadrelle::serial {

struct LineSettings {
    qint32 baudRate = 9600;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;

    bool operator==(const LineSettings&) const = default;
};

// Reads a settings text. Blanks around each of the four fields are ignored.
// Parity is one letter, without regard to case: N (none), E (even), O (odd),
// M (mark) or S (space). Data bits 5 to 8; stop bits 1, 1.5 or 2; the baud
// rate a whole number above 0. Anything else (a missing or extra field, a
// letter in a number) gives nothing.
std::optional<LineSettings> parseLineSettings(const QString& text);

// The text of a settings value ("19200,N,8,1").
QString formatLineSettings(const LineSettings& settings);

} // namespace cadrelle::serial
