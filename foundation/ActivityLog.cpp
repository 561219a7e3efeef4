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

// The log folder is shared by every account of the practice's
// workstations, and the names of the day's files are known in advance: the
// year folder and the file are opened without following a link planted in
// their place and without waiting for a FIFO's reader, and only a regular
// file with one link is written (a hard link planted at the day's name
// would take the lines into another file of the share). Anything else
// counts as a file that cannot be opened.
constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
constexpr int kFileFlags = O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

// The year folder `year` of the log folder at root, opened; -1 when it
// cannot be (missing, a link, not a folder).
int openYearFolder(const QString& root, const QString& year) {
    const int rootFd = ::open(QFile::encodeName(root).constData(),
                              O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (rootFd < 0)
        return -1;
    const int fd = ::openat(rootFd, QFile::encodeName(year).constData(), kDirectoryFlags);
    ::close(rootFd);
    return fd;
}

// Appends bytes to the file `name` of the folder under an exclusive
// open-file-description lock. False when the file cannot be opened, is not
// a regular file with one link, another holder has the lock, or the write
// fails (the file is then cut back to its former length).
bool appendLocked(int folderFd, const QString& name, const QByteArray& bytes) {
    // 0660 under the umask: the practice's group shares the log.
    const int fd =
        text::openSharedFile(folderFd, QFile::encodeName(name).constData(), kFileFlags, 0660);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1;
    if (ok) {
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = 0;
        lock.l_len = 0; // the whole file
        ok = ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
    }
    if (ok) {
        ok = ::fstat(fd, &st) == 0; // its length once the lock is held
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
                      const ActivityEntry& entry, int action, QString* problem) {
    if (problem)
        problem->clear();
    if (logFolder.isEmpty())
        return -1;
    const QByteArray bytes =
        text::toCp1252(activityLogLine(agendaName, entry, action) + QStringLiteral("\r\n"));
    const QString root = EnsureBackslash(logFolder);
    QString yearFolder; // the last one tried, and whether it could not be opened
    bool folderRefused = false;
    for (int n = 0; n <= kLastFileNumber; ++n) {
        // Date taken anew for every file: a retry may cross midnight.
        const QDate today = QDate::currentDate();
        const QString yearName = QString::number(today.year()).rightJustified(4, u'0');
        try {
            MakeDirectoryTree(text::joinPath(root, yearName) + u'/');
        } catch (const FileError&) {
            // Shows as a failed open below, and the numbering goes on.
        }
        const int folder = openYearFolder(text::resolvePath(root), yearName);
        yearFolder = text::joinPath(root, yearName);
        folderRefused = folder < 0;
        if (folderRefused)
            continue;
        const bool written = appendLocked(folder,
                                          text::formatCompactDate(today) + u'_' +
                                              QString::number(n) + QStringLiteral(".txt"),
                                          bytes);
        ::close(folder);
        if (written)
            return n;
    }
    // Never lost in silence: the caller says why.
    if (problem)
        *problem = QStringLiteral("La ligne du journal d'activité n'est pas écrite : ") +
                   (folderRefused ? QStringLiteral("le dossier %1 ne peut pas être ouvert.")
                                  : QStringLiteral("aucun fichier du jour ne peut être écrit dans "
                                                   "le dossier %1."))
                       .arg(yearFolder);
    return -1;
}

QString WriteActivityLog(const ActivityEntry& entry, int action) {
    const ProgramValues& p = program();
    QString problem;
    appendActivityLog(p.LogFolder, p.AgendaName, entry, action, &problem);
    return problem;
}

} // namespace cadrelle::foundation
