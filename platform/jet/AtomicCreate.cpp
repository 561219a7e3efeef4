// createDatabaseAtomically (declared in Database.h).
//
// An existing file under another letter case counts as the file. The file
// is built under a temporary name in the target folder (same file
// system, so link() works), closed, then given its real name with link(),
// which never replaces an existing file: of two workstations creating at
// once, one links and the other finds EEXIST, removes its own temporary
// file and reports "not created". The folder is synced so the new name
// survives a crash.

#include "platform/jet/Database.h"
#include "platform/text/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace cadrelle::jet {

namespace {

void syncFolder(const QString& folder) {
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

bool createDatabaseAtomically(const QString& path, const CreateOptions& options,
                              const std::function<void(Database&)>& build) {
    const QFileInfo target(path);
    // An existing file under any letter case counts.
    if (target.exists() || QFileInfo::exists(text::resolvePath(path)))
        return false;
    const QString folder = target.absolutePath();
    const QString temp = folder + QStringLiteral("/.") + target.fileName() + QStringLiteral(".") +
                         QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".tmp");
    const QByteArray nativeTemp = QFile::encodeName(temp);
    try {
        Database db = Database::create(temp, options);
        build(db);
        db.close();
    } catch (...) {
        ::unlink(nativeTemp.constData());
        ::unlink((nativeTemp + "-journal").constData());
        throw;
    }
    // The data must be on disk before the name appears.
    {
        const int fd = ::open(nativeTemp.constData(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }
    const QByteArray nativeTarget = QFile::encodeName(target.absoluteFilePath());
    if (::link(nativeTemp.constData(), nativeTarget.constData()) != 0) {
        const int e = errno;
        ::unlink(nativeTemp.constData());
        if (e == EEXIST)
            return false;
        throw JetError(ErrorKind::CannotOpen,
                       QStringLiteral("%1: the database cannot be put in place: %2 (%3)")
                           .arg(target.fileName(), QString::fromLocal8Bit(std::strerror(e)), path));
    }
    ::unlink(nativeTemp.constData());
    syncFolder(folder);
    return true;
}

} // namespace cadrelle::jet
