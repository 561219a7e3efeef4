#pragma once
// The serial-port control of the forms: a port described by properties (port,
// line settings, receive threshold, read length, DTR and RTS), opened and
// closed through PortOpen, written with Output, read with Input, and a
// communication event that tells the form when data has arrived.
//
// Built over QSerialPort. Differences from the control the forms were first
// written for, all on purpose:
// - the port is a setting text: a number n (the n-th serial port of the
//   machine, PortNames.h) or a device path ("/dev/ttyUSB0", a pseudo-terminal);
// - the receive event comes once per arrival of data, not once per character;
//   the handler reads everything waiting (InputLen 0), which is what the
//   per-character event was used for;
// - receive and transmit buffer sizes are the system's: there is nothing to
//   set;
// - raising DTR and RTS is asked for at every opening, but a device that has
//   no modem lines (a pseudo-terminal answers "Inappropriate ioctl") still
//   counts as opened.
//
// Single-threaded: every member runs on the thread that owns the object, and
// OnComm is raised from that thread's event loop.

#include "platform/serial/LineSettings.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QtSerialPort/QSerialPort>

namespace cadrelle::serial {

class SerialPortControl : public QObject {
    Q_OBJECT

  public:
    // CommEvent() after data arrived.
    static constexpr int comEvReceive = 2;

    explicit SerialPortControl(QObject* parent = nullptr);
    ~SerialPortControl() override;

    // The port: a number or a device path (see PortNames.h). Refused (false,
    // ErrorText() says why) while the port is open.
    bool setCommPort(const QString& setting);
    bool setCommPort(int number) { return setCommPort(QString::number(number)); }
    QString CommPort() const { return commPort_; }

    // The line settings ("19200,N,8,1", LineSettings.h). A text that is not
    // a settings value is refused (false) and changes nothing. On an open
    // port the new settings apply at once.
    bool setSettings(const QString& settings);
    QString Settings() const { return formatLineSettings(settings_); }

    // Receive threshold: 0 raises no receive event; 1 or more raises OnComm
    // with comEvReceive whenever data arrives. Negative values read as 0.
    void setRThreshold(int threshold) { rThreshold_ = threshold < 0 ? 0 : threshold; }
    int RThreshold() const { return rThreshold_; }

    // Read length of Input(): 0 takes everything waiting, n at most n bytes.
    // Negative values read as 0.
    void setInputLen(int length) { inputLen_ = length < 0 ? 0 : length; }
    int InputLen() const { return inputLen_; }

    // Modem lines raised while the port is open. Applied at opening and at
    // once on an open port; a device without modem lines ignores them.
    void setDTREnable(bool enable);
    bool DTREnable() const { return dtrEnable_; }
    void setRTSEnable(bool enable);
    bool RTSEnable() const { return rtsEnable_; }

    // Opens (true) or closes (false) the port. Opening resolves the port
    // setting, opens the device for reading and writing with the line
    // settings and raises the modem lines; false (ErrorText() says why)
    // when there is no such port, the port is busy or refused, or the port is
    // already open. Closing a closed port does nothing and succeeds.
    bool setPortOpen(bool open);
    // False also once the device has gone away (unplugged, the other end of a
    // pseudo-terminal closed): the port closes itself then.
    bool PortOpen() const;

    // The device path opened (or last opened); empty before the first opening.
    QString devicePath() const { return devicePath_; }

    // Writes the bytes as they are. False (nothing written) when the port is
    // closed or the device refuses the data.
    bool Output(const QByteArray& bytes);

    // The bytes received and not read yet, at most InputLen() of them (all
    // when InputLen() is 0). Empty when nothing waits or the port is closed.
    QByteArray Input();

    // Number of received bytes waiting to be read.
    qint64 InBufferCount() const;

    // The last communication event (comEvReceive), 0 before any.
    int CommEvent() const { return commEvent_; }

    // Why the last refused call failed, in French (shown by the forms).
    QString ErrorText() const { return errorText_; }

  signals:
    // A communication event: CommEvent() tells which.
    void OnComm();

  private:
    void dataArrived();
    void applyModemLines();

    QSerialPort port_;
    QString commPort_;
    QString devicePath_;
    LineSettings settings_;
    int rThreshold_ = 0;
    int inputLen_ = 0;
    bool dtrEnable_ = false;
    bool rtsEnable_ = false;
    int commEvent_ = 0;
    QString errorText_;
};

} // namespace cadrelle::serial
