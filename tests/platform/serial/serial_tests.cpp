/*
 * Exercises the serial layer from the parsing of its settings up to live traffic. Line settings
 * and port names are checked as plain functions on text. The control is then run against a
 * FakeModem, which gets its answers as a script and offers a path that is set as the port before
 * opening. Received bytes and the loss of the device are noticed while the Qt event loop runs, so
 * the tests pump events until a condition holds or a deadline passes, and check the result
 * afterwards.
 */
#include "platform/serial/LineSettings.h"
#include "platform/serial/PortNames.h"
#include "platform/serial/SerialPortControl.h"

#include "FakeModem.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

using namespace cadrelle::serial;
using cadrelle::testing::FakeModem;

TEST(LineSettings, ReadsTheSettingsText) {
    const auto s = parseLineSettings(QStringLiteral("19200,N,8,1"));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->baudRate, 19200);
    EXPECT_EQ(s->parity, QSerialPort::NoParity);
    EXPECT_EQ(s->dataBits, QSerialPort::Data8);
    EXPECT_EQ(s->stopBits, QSerialPort::OneStop);
    EXPECT_EQ(formatLineSettings(*s), QStringLiteral("19200,N,8,1"));

    // Blanks around the fields and a lower-case parity letter are accepted; formatting gives back
    // the compact upper-case form.
    const auto t = parseLineSettings(QStringLiteral(" 9600 , e , 7 , 1.5 "));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->parity, QSerialPort::EvenParity);
    EXPECT_EQ(t->dataBits, QSerialPort::Data7);
    EXPECT_EQ(t->stopBits, QSerialPort::OneAndHalfStop);
    EXPECT_EQ(formatLineSettings(*t), QStringLiteral("9600,E,7,1.5"));
}

TEST(LineSettings, RefusesWhatIsNotASettingsText) {
    // Covers too few and too many fields, a rate that is zero, negative or not a number, an
    // unknown or empty parity, 9 and 4 data bits, and 3 stop bits.
    for (const char* text :
         {"", "19200", "19200,N,8", "19200,N,8,1,0", "0,N,8,1", "-1,N,8,1", "19k,N,8,1",
          "19200,X,8,1", "19200,N,9,1", "19200,N,4,1", "19200,N,8,3", "19200,,8,1"})
        EXPECT_FALSE(parseLineSettings(QString::fromLatin1(text))) << text;
}

TEST(PortNames, NumbersCountPortsInNameOrderAndPathsStand) {
    // The digits in a name compare as a number, so ttyS2 comes before ttyS10, which a plain text
    // sort would reverse.
    const QStringList ports =
        sortPortPaths({QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/ttyS10"),
                       QStringLiteral("/dev/ttyS2"), QStringLiteral("/dev/ttyACM0")});
    EXPECT_EQ(ports, (QStringList{QStringLiteral("/dev/ttyACM0"), QStringLiteral("/dev/ttyS2"),
                                  QStringLiteral("/dev/ttyS10"), QStringLiteral("/dev/ttyUSB0")}));

    // Numbers count from 1 in the sorted list, so "3" is /dev/ttyS10, and with four ports "0" and
    // "5" give an empty path. A device path is returned trimmed without having to be in the list.
    // A name like COM3 is neither and gives nothing.
    const struct {
        const char* setting;
        const char* device;
    } cases[] = {
        {"1", "/dev/ttyACM0"},
        {"3", "/dev/ttyS10"},
        {" 4 ", "/dev/ttyUSB0"},
        {"2.5", "/dev/ttyS2"}, // halves to even
        {"0", ""},
        {"5", ""},
        {"-1", ""},
        {"COM3", ""},
        {"", ""},
        {"/dev/ttyUSB7", "/dev/ttyUSB7"},
        {" /tmp/x/A ", "/tmp/x/A"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resolveCommPort(QString::fromLatin1(c.setting), ports),
                  QString::fromLatin1(c.device))
            << c.setting;
}

namespace {

// Runs the event loop until the received bytes hold `until` or time runs out.
QByteArray collect(SerialPortControl& port, const QByteArray& until, int ms = 5000) {
    QByteArray bytes;
    // Empties the port's buffer at each receive event. The caller must have set a receive
    // threshold, otherwise no such event comes and the wait runs to its deadline with nothing
    // collected.
    QObject::connect(&port, &SerialPortControl::OnComm, [&] {
        if (port.CommEvent() == SerialPortControl::comEvReceive)
            bytes += port.Input();
    });
    const QDeadlineTimer deadline(ms);
    while (!bytes.contains(until) && !deadline.hasExpired()) {
        // The control gets its data through the event loop, so sleeping alone would never bring
        // any. On a timeout the partial bytes are returned and the caller's comparison shows them.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return bytes;
}

} // namespace

TEST(SerialPortControl, TalksToADeviceWithoutModemLines) {
    FakeModem modem(QStringLiteral("echo off\nAT => OK\n"));
    ASSERT_TRUE(modem.started()) << modem.error().toStdString();

    SerialPortControl port;
    port.setRThreshold(1);
    port.setInputLen(0);
    ASSERT_TRUE(port.setSettings(QStringLiteral("19200,N,8,1")));
    port.setDTREnable(true);
    port.setRTSEnable(true);
    ASSERT_TRUE(port.setCommPort(modem.portPath()));
    // A pseudo-terminal refuses DTR and RTS: the port is open all the same.
    ASSERT_TRUE(port.setPortOpen(true)) << port.ErrorText().toStdString();
    EXPECT_TRUE(port.PortOpen());
    EXPECT_EQ(port.devicePath(), modem.portPath());

    // The port cannot be changed while it is open.
    EXPECT_FALSE(port.setCommPort(QStringLiteral("/dev/null")));
    EXPECT_FALSE(port.setPortOpen(true));

    ASSERT_TRUE(port.Output("AT\r"));
    // With echo off the command does not come back, and the answer is framed by a line end on both
    // sides.
    EXPECT_EQ(collect(port, "OK\r\n"), QByteArray("\r\nOK\r\n"));
    EXPECT_EQ(modem.received(), QByteArray("AT\r"));

    EXPECT_TRUE(port.setPortOpen(false));
    EXPECT_FALSE(port.PortOpen());
    EXPECT_TRUE(port.setPortOpen(false)); // closing a closed port is no error
    EXPECT_FALSE(port.Output("AT\r"));
    EXPECT_TRUE(port.Input().isEmpty());
}

TEST(SerialPortControl, ReadsAnAnswerThatComesByteByByteWithReadLength) {
    FakeModem modem(QStringLiteral("echo on\nchunk 1\ngap 3\nATI => Fake modem|OK\n"));
    ASSERT_TRUE(modem.started()) << modem.error().toStdString();

    SerialPortControl port;
    port.setRThreshold(1);
    ASSERT_TRUE(port.setCommPort(modem.portPath()));
    ASSERT_TRUE(port.setPortOpen(true)) << port.ErrorText().toStdString();
    int events = 0;
    QObject::connect(&port, &SerialPortControl::OnComm, [&] { ++events; });
    ASSERT_TRUE(port.Output("ATI\r"));
    const QByteArray all = collect(port, "OK\r\n");
    // The echoed "ATI\r" comes first, then the two answer lines that the script separates with
    // "|", each framed by its own line ends.
    EXPECT_EQ(all, QByteArray("ATI\r\r\nFake modem\r\n\r\nOK\r\n"));
    EXPECT_GT(events, 1); // an event for each arrival, not one at the end

    // A read length takes at most that many bytes at a time.
    port.setInputLen(2);
    // Drops the receive handlers, including the one from collect(). It would take the bytes out of
    // the buffer before the two reads below can show the length limit.
    QObject::disconnect(&port, nullptr, nullptr, nullptr);
    ASSERT_TRUE(port.Output("ATI\r"));
    const QDeadlineTimer deadline(5000);
    // Four bytes are what two reads of length 2 take; reading earlier could return a short piece.
    // They are the echo of the command, hence "AT" and then "I\r".
    while (port.InBufferCount() < 4 && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    EXPECT_EQ(port.Input(), QByteArray("AT"));
    EXPECT_EQ(port.Input(), QByteArray("I\r"));
}

TEST(SerialPortControl, NoReceiveEventWithoutThreshold) {
    FakeModem modem(QStringLiteral("echo off\nAT => OK\n"));
    ASSERT_TRUE(modem.started()) << modem.error().toStdString();
    SerialPortControl port;
    ASSERT_TRUE(port.setCommPort(modem.portPath()));
    ASSERT_TRUE(port.setPortOpen(true));
    int events = 0;
    QObject::connect(&port, &SerialPortControl::OnComm, [&] { ++events; });
    ASSERT_TRUE(port.Output("AT\r"));
    const QDeadlineTimer deadline(5000);
    // No event announces the data here, so the buffer count is polled until the 6 bytes of
    // "\r\nOK\r\n" are in.
    while (port.InBufferCount() < 6 && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    EXPECT_EQ(port.Input(), QByteArray("\r\nOK\r\n"));
    // Without setRThreshold() the bytes still arrive and can be read, but OnComm stays silent and
    // CommEvent() keeps its 0.
    EXPECT_EQ(events, 0);
    EXPECT_EQ(port.CommEvent(), 0);
}

TEST(SerialPortControl, OpeningFailuresAreReportedNotThrown) {
    SerialPortControl port;
    // Bad settings are refused as a whole, and the default ones stay in force.
    EXPECT_FALSE(port.setSettings(QStringLiteral("fast")));
    EXPECT_EQ(port.Settings(), QStringLiteral("9600,N,8,1")); // unchanged

    // A port that cannot exist is accepted when it is set; the failure comes at opening, with a
    // text in ErrorText().
    ASSERT_TRUE(port.setCommPort(0));
    EXPECT_FALSE(port.setPortOpen(true));
    EXPECT_FALSE(port.ErrorText().isEmpty());

    ASSERT_TRUE(port.setCommPort(QStringLiteral("/nonexistent/ttyUSB9")));
    EXPECT_FALSE(port.setPortOpen(true));
    EXPECT_TRUE(port.ErrorText().contains(QStringLiteral("/nonexistent/ttyUSB9")));
    EXPECT_FALSE(port.PortOpen());
}

TEST(SerialPortControl, ClosesItselfWhenTheDeviceGoesAway) {
    SerialPortControl port;
    {
        // The modem lives only in this block. Its end destroys it while the port is still open,
        // which is how the device disappears.
        FakeModem modem(QStringLiteral("echo off\n"));
        ASSERT_TRUE(modem.started()) << modem.error().toStdString();
        ASSERT_TRUE(port.setCommPort(modem.portPath()));
        ASSERT_TRUE(port.setPortOpen(true));
    }
    const QDeadlineTimer deadline(5000);
    // Nothing here closes the port: the control has to notice the loss itself while events are
    // processed.
    while (port.PortOpen() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    EXPECT_FALSE(port.PortOpen());
    EXPECT_FALSE(port.Output("AT\r"));
}
