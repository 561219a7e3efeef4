#include "reminders/modDeclaresSMS.h"

#include "platform/serial/PortNames.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace cadrelle::reminders {

ModemDialogue& modemDialogue() {
    static ModemDialogue dialogue;
    return dialogue;
}

bool ComPortExists(const QString& port) {
    const QString path = serial::resolveCommPort(port);
    if (path.isEmpty())
        return false;
    // Non-blocking so that a port waiting for carrier does not hang; a port
    // held exclusively by another program answers EBUSY.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool ComPortExists(int port) {
    return ComPortExists(QString::number(port));
}

} // namespace cadrelle::reminders
