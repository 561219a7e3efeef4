#include "foundation/ActivityLog.h"

#include "foundation/OperationsFichiers.h"
#include "foundation/modCadrelle.h"
#include "platform/text/Cp1252.h"
#include "platform/text/Files.h"
#include "platform/text/VbValues.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace cadrelle::foundation {

namespace {

constexpr int kLastFileNumber = 200;

// Appends bytes to the file under an exclusive open-file-description lock.
// False when the file cannot be opened, another holder has the lock, or the
// write fails (the file is then cut back to its former length).
bool appendLocked(const QString& path, const QByteArray& bytes) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0; // the whole file
    bool ok = ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
    if (ok) {
        struct stat st {};
        ok = ::fstat(fd, &st) == 0;
        const off_t before = st.st_size;
        qsizetype done = 0;
        while (ok && done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.constData() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                ok = false;
            else
                done += n;
        }
        if (!ok && done > 0 && ::ftruncate(fd, before) != 0) {
            // Nothing more can be done: the next file gets the whole line.
        }
    }
    ::close(fd); // also releases the lock
    return ok;
}

} // namespace

QString activityActionText(int action) {
    switch (action) {
    case ActionNew:
        return QStringLiteral("Nouveau     ");
    case ActionChanged:
        return QStringLiteral("Modification");
    case ActionDeleted:
        return QStringLiteral("Effacement  ");
    default:
        return QString();
    }
}

QString activityLogLine(const QString& agendaName, const ActivityEntry& entry, int action) {
    const QString sep = QStringLiteral(" | ");
    return text::padRight(agendaName, 30) + sep + text::formatDateTime(entry.StartDateTime) + sep +
           activityActionText(action) + sep +
           (entry.IsMeeting ? QStringLiteral("Déjà venu") : QString(9, u' ')) + sep +
           (entry.IsPrivate ? QStringLiteral("Privé") : QString(5, u' ')) + sep + entry.Subject +
           sep + entry.Location + sep;
}

int appendActivityLog(const QString& logFolder, const QString& agendaName,
                      const ActivityEntry& entry, int action) {
    if (logFolder.isEmpty())
        return -1;
    const QByteArray bytes =
        text::toCp1252(activityLogLine(agendaName, entry, action) + QStringLiteral("\r\n"));
    const QString root = EnsureBackslash(logFolder);
    for (int n = 0; n <= kLastFileNumber; ++n) {
        // Date taken anew for every file: a retry may cross midnight.
        const QDate today = QDate::currentDate();
        const QString year =
            text::joinPath(root, QString::number(today.year()).rightJustified(4, u'0'));
        try {
            MakeDirectoryTree(year + u'/');
        } catch (const FileError&) {
            // Shows as a failed open below, and the numbering goes on.
        }
        const QString folder = text::resolvePath(year);
        const QString file =
            text::joinPath(folder, text::formatCompactDate(today) + u'_' + QString::number(n) +
                                       QStringLiteral(".txt"));
        if (appendLocked(file, bytes))
            return n;
    }
    return -1;
}

void WriteActivityLog(const ActivityEntry& entry, int action) {
    const ProgramValues& p = program();
    appendActivityLog(p.LogFolder, p.AgendaName, entry, action);
}

} // namespace cadrelle::foundation
