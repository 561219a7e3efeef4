/*
 * Turns the paths the program is given into paths that exist on a case-sensitive file system,
 * finds the program folder, and opens files without waiting on special ones. The path functions
 * work on text, and resolvePath also looks at the disk, one folder at a time. The opening
 * functions are layered: the QFile one calls openRegularFile, which calls openSharedFile, where
 * the kind of file is checked; failures travel up through errno and the optional error text.
 */
#include "Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cadrelle::text {

QString normaliseSeparators(const QString& path) {
    QString p = path;
    p.replace(u'\\', u'/');
    return p;
}

QString withTrailingSeparator(const QString& path) {
    QString p = path.trimmed();
    if (!p.endsWith(u'/') && !p.endsWith(u'\\'))
        p.append(u'/');
    return p;
}

QString joinPath(const QString& folder, const QString& name) {
    QString n = normaliseSeparators(name);
    while (n.startsWith(u'/'))
        n.remove(0, 1);
    QString f = normaliseSeparators(folder);
    if (f.isEmpty())
        return n;
    if (!f.endsWith(u'/'))
        f.append(u'/');
    return f + n;
}

QString resolvePath(const QString& path) {
    const QString p = normaliseSeparators(path);
    if (p.isEmpty() || QFileInfo::exists(p))
        return p;
    const bool absolute = p.startsWith(u'/');
    const QStringList parts = p.split(u'/', Qt::SkipEmptyParts);
    // current is the folder being searched and built is the path returned. They differ for a
    // relative path, which is searched from "." but comes back without a leading "./".
    QString current = absolute ? QStringLiteral("/") : QStringLiteral(".");
    QString built = absolute ? QStringLiteral("/") : QString();
    for (int i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        QString chosen = part;
        // The folder is listed just when the exact spelling is missing, so an exact match wins
        // over one that differs in case.
        if (part != u"." && part != u".." && !QFileInfo::exists(joinPath(current, part))) {
            const QStringList entries =
                QDir(current).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                            QDir::NoDotAndDotDot,
                                        QDir::Name);
            bool found = false;
            for (const QString& e : entries) {
                if (e.compare(part, Qt::CaseInsensitive) == 0) {
                    chosen = e;
                    found = true;
                    break;
                }
            }
            // One unmatched part drops the corrections made so far: "DATA/new.ini" beside a folder
            // "data" without that file comes back as "DATA/new.ini".
            if (!found)
                return p;
        }
        current = joinPath(current, chosen);
        built = built.isEmpty() ? chosen : (built.endsWith(u'/') ? built + chosen : built + u'/' + chosen);
    }
    if (p.endsWith(u'/') && !built.endsWith(u'/'))
        built.append(u'/');
    return built;
}

namespace {
QString& defaultProgramFolder() {
    static QString folder;
    return folder;
}
} // namespace

void setDefaultProgramFolder(const QString& folder) {
    defaultProgramFolder() = folder;
}

QString programFolder() {
    const char* home = std::getenv("CADRELLE_HOME");
    if (home && *home)
        return withTrailingSeparator(QDir(QString::fromLocal8Bit(home)).absolutePath());
    if (!defaultProgramFolder().isEmpty())
        return withTrailingSeparator(QDir(defaultProgramFolder()).absolutePath());
    return executableFolder();
}

QString executableFolder() {
    const QFileInfo exe(QStringLiteral("/proc/self/exe"));
    return withTrailingSeparator(QFileInfo(exe.symLinkTarget()).absolutePath());
}

unsigned currentUmask() {
    // The kernel tells it (Linux 4.7 and later); umask() alone cannot be
    // read without setting it, which other threads could see.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                // The value is written in octal, hence base 8: "0022" is read as 18.
                const unsigned mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mask;
            }
        }
    }
    // The fallback sets the mask to 0 to learn the old value, then puts it back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

unsigned sharedFileMode() {
    // With a umask of 022, 0660 becomes 0640.
    return kSharedFileMode & ~currentUmask();
}

int openSharedFile(int at, const char* path, int flags, unsigned mode,
                   bool (*alsoAccepted)(const char* path, unsigned fileMode)) {
    const int fd = ::openat(at, path, flags | O_NONBLOCK | O_CLOEXEC, mode_t(mode));
    if (fd < 0)
        return -1;
    struct stat st {};
    // The check is made on the open descriptor, not the path, so it describes the very file that
    // was opened even if the name is replaced meanwhile.
    if (::fstat(fd, &st) != 0 ||
        !(S_ISREG(st.st_mode) || (alsoAccepted && alsoAccepted(path, st.st_mode)))) {
        ::close(fd);
        // Set after close(), which may change errno itself.
        errno = EINVAL;
        return -1;
    }
    if ((flags & O_NONBLOCK) == 0) {
        const int now = ::fcntl(fd, F_GETFL);
        if (now != -1)
            ::fcntl(fd, F_SETFL, now & ~O_NONBLOCK);
    }
    return fd;
}

int openRegularFile(const QString& path, int flags, QString* error) {
    const int fd = openSharedFile(AT_FDCWD, QFile::encodeName(path).constData(), flags);
    if (fd < 0) {
        // Building the message may change errno, so it is saved first and restored for the caller.
        const int e = errno;
        if (error)
            *error = e == EINVAL ? QStringLiteral("not a regular file")
                                 : QString::fromLocal8Bit(std::strerror(e));
        errno = e;
    }
    return fd;
}

bool openRegularFileForReading(QFile& file, QString* error) {
    const int fd = openRegularFile(file.fileName(), O_RDONLY, error);
    if (fd < 0)
        return false;
    // AutoCloseHandle makes the QFile close the descriptor later; if this open fails, it is closed
    // here instead.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace cadrelle::text
