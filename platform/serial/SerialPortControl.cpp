#include "platform/serial/SerialPortControl.h"

#include "platform/serial/PortNames.h"

namespace cadrelle::serial {

SerialPortControl::SerialPortControl(QObject* parent) : QObject(parent) {
    connect(&port_, &QSerialPort::readyRead, this, &SerialPortControl::dataArrived);
    // A device that went away (a USB modem unplugged, the other end of a
    // pseudo-terminal closed) cannot come back on this handle: Qt reports it
    // as a resource error or, on a pseudo-terminal, as a read error at every
    // event pass. Closing the port stops that and lets waits end.
    connect(&port_, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
        if ((error == QSerialPort::ResourceError || error == QSerialPort::ReadError) &&
            port_.isOpen()) {
            errorText_ = QStringLiteral("Le port a été perdu : ") + port_.errorString();
            port_.close();
        }
    });
}

SerialPortControl::~SerialPortControl() {
    if (port_.isOpen())
        port_.close();
}

bool SerialPortControl::setCommPort(const QString& setting) {
    if (port_.isOpen()) {
        errorText_ = QStringLiteral("Le port est déjà ouvert.");
        return false;
    }
    commPort_ = setting;
    return true;
}

bool SerialPortControl::setSettings(const QString& settings) {
    const auto parsed = parseLineSettings(settings);
    if (!parsed) {
        errorText_ = QStringLiteral("Paramètres du port invalides : ") + settings;
        return false;
    }
    settings_ = *parsed;
    if (port_.isOpen()) {
        bool ok = port_.setBaudRate(settings_.baudRate);
        ok = port_.setParity(settings_.parity) && ok;
        ok = port_.setDataBits(settings_.dataBits) && ok;
        ok = port_.setStopBits(settings_.stopBits) && ok;
        if (!ok) {
            errorText_ = QStringLiteral("Paramètres refusés par le port : ") + port_.errorString();
            port_.clearError();
            return false;
        }
    }
    return true;
}

void SerialPortControl::setDTREnable(bool enable) {
    dtrEnable_ = enable;
    if (port_.isOpen())
        applyModemLines();
}

void SerialPortControl::setRTSEnable(bool enable) {
    rtsEnable_ = enable;
    if (port_.isOpen())
        applyModemLines();
}

void SerialPortControl::applyModemLines() {
    // A pseudo-terminal or an adapter without modem lines refuses these
    // calls; the port works all the same, so the refusal is dropped.
    port_.setDataTerminalReady(dtrEnable_);
    port_.setRequestToSend(rtsEnable_);
    port_.clearError();
}

bool SerialPortControl::setPortOpen(bool open) {
    if (!open) {
        if (port_.isOpen())
            port_.close();
        return true;
    }
    if (port_.isOpen()) {
        errorText_ = QStringLiteral("Le port est déjà ouvert.");
        return false;
    }
    const QString path = resolveCommPort(commPort_);
    if (path.isEmpty()) {
        errorText_ = QStringLiteral("Port série introuvable : ") + commPort_;
        return false;
    }
    devicePath_ = path;
    port_.setPortName(path);
    port_.setBaudRate(settings_.baudRate);
    port_.setParity(settings_.parity);
    port_.setDataBits(settings_.dataBits);
    port_.setStopBits(settings_.stopBits);
    port_.setFlowControl(QSerialPort::NoFlowControl);
    if (!port_.open(QIODevice::ReadWrite)) {
        errorText_ = QStringLiteral("Impossible d'ouvrir le port ") + path + QStringLiteral(" : ") +
                     port_.errorString();
        port_.clearError();
        return false;
    }
    applyModemLines();
    commEvent_ = 0;
    return true;
}

bool SerialPortControl::PortOpen() const {
    return port_.isOpen();
}

bool SerialPortControl::Output(const QByteArray& bytes) {
    if (!port_.isOpen()) {
        errorText_ = QStringLiteral("Le port n'est pas ouvert.");
        return false;
    }
    if (bytes.isEmpty())
        return true;
    const qint64 written = port_.write(bytes);
    if (written != bytes.size()) {
        errorText_ = QStringLiteral("Écriture refusée par le port : ") + port_.errorString();
        port_.clearError();
        return false;
    }
    // Hand the bytes to the device now rather than at the next event pass.
    port_.flush();
    return true;
}

QByteArray SerialPortControl::Input() {
    if (!port_.isOpen())
        return {};
    return inputLen_ == 0 ? port_.readAll() : port_.read(inputLen_);
}

qint64 SerialPortControl::InBufferCount() const {
    return port_.isOpen() ? port_.bytesAvailable() : 0;
}

void SerialPortControl::dataArrived() {
    if (rThreshold_ <= 0)
        return;
    commEvent_ = comEvReceive;
    emit OnComm();
}

} // namespace cadrelle::serial
