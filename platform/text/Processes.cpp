/*
 * Reads a process's start time, and on request whether it is a zombie, from its /proc stat line; a
 * result of 0 means failure and leaves *zombie untouched.
 */
#include "platform/text/Processes.h"

#include <QByteArray>
#include <QList>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace cadrelle::text {

quint64 processStartTicks(qint64 pid, bool* zombie) {
    if (pid <= 0)
        return 0;
    const QByteArray name = "/proc/" + QByteArray::number(pid) + "/stat";
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    QByteArray text;
    char buffer[1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // The size is tested before appending, so the text stays within 8192 + 1024 bytes.
        if (n <= 0 || text.size() > 8192)
            break;
        text.append(buffer, n);
    }
    ::close(fd);
    // The process name may itself hold spaces or ")", so fields are counted from the last one: "7
    // (a) b) S 1" starts at "S".
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0)
        return 0;
    // After ") " come field 3 (the state), 4, ...: field 22 is the 20th.
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    if (fields.size() < 20)
        return 0;
    if (zombie)
        *zombie = fields[0] == "Z" || fields[0] == "X";
    return fields[19].toULongLong();
}

} // namespace cadrelle::text
