#pragma once
// Which device a port setting names. The settings carry either a number, the
// n-th serial port of the machine counted from 1, or a device path such as
// "/dev/ttyUSB0" (also a pseudo-terminal, which the system does not list as
// a serial port).

#include <QString>
#include <QStringList>

namespace cadrelle::serial {

// The device paths of the machine's serial ports ("/dev/ttyS0",
// "/dev/ttyUSB0"...), in name order with runs of digits compared as numbers,
// so that "/dev/ttyS2" comes before "/dev/ttyS10".
QStringList serialPortPaths();

// Sorts device paths as serialPortPaths() does.
QStringList sortPortPaths(QStringList paths);

// The device that a port setting names among the given ports (in the order
// of serialPortPaths()):
// - a setting that holds "/" (blanks around it ignored) is a device path and
//   is returned as it stands, whether it exists or not;
// - otherwise the setting is read as a number (leading number, rounded half
//   to even): n from 1 to the number of ports gives the n-th port;
// - 0, a negative number, a number past the last port or a text without a
//   number give an empty text.
QString resolveCommPort(const QString& setting, const QStringList& ports);

// resolveCommPort() over the machine's ports.
QString resolveCommPort(const QString& setting);

} // namespace cadrelle::serial
