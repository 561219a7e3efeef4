#include "DataFolderCheck.h"

#include "platform/text/Files.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace cadrelle::mainwindow {

namespace {

constexpr qint64 kMinimumFree = 1024 * 1024;

QString folderProblem(int e, const QString& folder) {
    switch (e) {
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("Le dossier des données n'existe pas : %1").arg(folder);
    case EROFS:
        return QStringLiteral("Le dossier des données est en lecture seule : %1").arg(folder);
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("Le disque du dossier des données est plein : %1").arg(folder);
    case EACCES:
    case EPERM:
        return QStringLiteral("Droits insuffisants pour écrire dans le dossier des données : %1")
            .arg(folder);
    default:
        return QStringLiteral("Le dossier des données ne peut pas être écrit : %1").arg(folder);
    }
}

// Makes, writes, closes and removes a small file in folder: the errno of
// the first step that failed, 0 when all went through. Not synced: a sync
// costs start-up several milliseconds, and a full disk is seen by the
// write, the close (network shares) or the free space below.
int tryWriting(const QString& folder) {
    const QByteArray path =
        QFile::encodeName(folder + QStringLiteral(".cadrelle-write-test-") +
                          QUuid::createUuid().toString(QUuid::Id128));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    const QByteArray block(4096, '\0');
    int e = 0;
    if (::write(fd, block.constData(), size_t(block.size())) != block.size())
        e = errno ? errno : ENOSPC;
    if (::close(fd) != 0 && e == 0)
        e = errno;
    ::unlink(path.constData());
    return e;
}

} // namespace

QString dataFolderProblem(const QString& folder, const QStringList& files) {
    if (const int e = tryWriting(folder))
        return folderProblem(e, folder);
    struct statvfs fs = {};
    if (::statvfs(QFile::encodeName(folder).constData(), &fs) == 0 &&
        qint64(fs.f_bavail) * qint64(fs.f_frsize) < kMinimumFree)
        return folderProblem(ENOSPC, folder);
    for (const QString& name : files) {
        const QString path = text::resolvePath(folder + name);
        if (QFileInfo::exists(path) &&
            ::access(QFile::encodeName(path).constData(), W_OK) != 0)
            return QStringLiteral("%1 est en lecture seule : %2").arg(name, path);
    }
    return {};
}

} // namespace cadrelle::mainwindow
