// createDatabaseAtomically and removeCreationLitter (declared in Database.h).
//
// A database is built under a temporary name in its own folder
// (".Config.mdb.<32 hex digits>.tmp", same file system), closed and synced,
// then given its real name without ever replacing a file of that name:
// - renameat2() with RENAME_NOREPLACE where the file system offers it;
// - elsewhere (older network and FUSE shares answer EINVAL), the real name
//   is claimed first with an exclusive create (O_EXCL), the claim holding
//   only a short marker text, and the built file is then renamed over the
//   claim (its own). Hard links are never needed: FAT and exFAT disks and
//   many shares have none.
// Of two workstations creating at once, one puts its file in place and the
// other finds the name taken, removes its temporary file and reports "not
// created".
//
// A creation that dies (killed, power cut) leaves its temporary file, its
// journal, or a claim. Each live creation holds an open-file-description
// lock on one byte far beyond what SQLite locks, in its temporary file and
// in its claim; a file of that shape whose lock nobody holds belongs to a
// creation that died, and the next creation or start-up in the folder
// removes it. A file younger than a second is left alone: its creator may
// not have locked it yet. Where such locks are not offered, litter older
// than ten minutes goes.
//
// An opener that meets a live claim (another workstation is putting the
// file in place) waits for the database, within the busy time-out.

#include "platform/jet/Connection.h"
#include "platform/jet/Database.h"
#include "platform/text/Files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cadrelle::jet {

namespace {

// The text of a claim: never the start of a database.
constexpr char kClaimMarker[] = "Cadrelle: database being created, do not open\n";
constexpr qsizetype kClaimSize = sizeof(kClaimMarker) - 1;
// The byte locked by a live creation (within 31 bits for every share,
// far above SQLite's lock bytes at 1 GiB).
constexpr off_t kAliveByte = 0x7FFFFF00;
constexpr qint64 kYoungMs = 1000;
constexpr qint64 kStaleWithoutLocksMs = 10 * 60 * 1000;

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

// Marks fd's file as belonging to a live creation.
void holdAlive(int fd) {
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kAliveByte;
    fl.l_len = 1;
    ::fcntl(fd, F_OFD_SETLK, &fl);
}

enum class Liveness { Alive, Dead, Unknown };

Liveness livenessOf(const QString& path) {
    const int fd = text::openRegularFile(path, O_RDONLY);
    if (fd < 0)
        return Liveness::Unknown;
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kAliveByte;
    fl.l_len = 1;
    const int rc = ::fcntl(fd, F_OFD_GETLK, &fl);
    ::close(fd);
    if (rc != 0)
        return Liveness::Unknown;
    return fl.l_type == F_UNLCK ? Liveness::Dead : Liveness::Alive;
}

qint64 ageMs(const QFileInfo& info) {
    return info.lastModified().msecsTo(QDateTime::currentDateTime());
}

// Whether litter at path may go: its creator is gone.
bool creatorGone(const QFileInfo& info) {
    const qint64 age = ageMs(info);
    if (age < kYoungMs)
        return false;
    switch (livenessOf(info.absoluteFilePath())) {
    case Liveness::Dead:
        return true;
    case Liveness::Alive:
        return false;
    case Liveness::Unknown:
        break;
    }
    return age > kStaleWithoutLocksMs;
}

bool isClaim(const QFileInfo& info) {
    if (!info.isFile() || info.size() != kClaimSize)
        return false;
    QFile f(info.absoluteFilePath());
    return text::openRegularFileForReading(f) &&
           f.readAll() == QByteArray(kClaimMarker, kClaimSize);
}

void syncFolder(const QString& folder) {
    const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

[[noreturn]] void cannotPlace(const QString& name, const QString& path, int e) {
    throw JetError(ErrorKind::CannotOpen,
                   QStringLiteral("%1: the database cannot be put in place: %2 (%3)")
                       .arg(name, QString::fromLocal8Bit(std::strerror(e)), path),
                   detail::Connection::frenchFileProblem(e, name, path));
}

// A file descriptor closed with its scope.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

QStringList removeCreationLitter(const QString& folder) {
    static const QRegularExpression temporary(
        QStringLiteral("^\\..+\\.[0-9a-f]{32}\\.tmp(-journal)?$"));
    QStringList removed;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& info : entries) {
        const QString name = info.fileName();
        bool litter = false;
        if (temporary.match(name).hasMatch()) {
            if (name.endsWith(QLatin1String("-journal"))) {
                // A journal goes with its file, or alone when that is gone.
                const QFileInfo base(info.absoluteFilePath().chopped(8));
                litter = base.exists() ? creatorGone(base) : ageMs(info) >= kYoungMs;
            } else {
                litter = creatorGone(info);
            }
        } else {
            litter = isClaim(info) && creatorGone(info);
        }
        if (litter && ::unlink(native(info.absoluteFilePath()).constData()) == 0)
            removed << name;
    }
    return removed;
}

namespace detail {

// Waits, within the busy time-out, while path is the claim of a live
// creation on another workstation (or an empty file a moment old, the
// instant before the claim is written). True once it holds a database.
bool waitForCreation(const QString& path) {
    for (int i = 0; i < 250; ++i) {
        const QFileInfo info(path);
        if (!info.exists())
            return false;
        const bool pending = (info.size() == 0 && ageMs(info) < kYoungMs) ||
                             (isClaim(info) && livenessOf(path) != Liveness::Dead);
        if (!pending)
            return info.size() > 0 && !isClaim(info);
        QThread::msleep(20);
    }
    return false;
}

} // namespace detail

bool createDatabaseAtomically(const QString& path, const CreateOptions& options,
                              const std::function<void(Database&)>& build) {
    const QFileInfo target(path);
    const QString folder = target.absolutePath();
    const QString name = target.fileName();
    removeCreationLitter(folder);
    // An existing file under any letter case counts.
    if (target.exists() || QFileInfo::exists(text::resolvePath(path)))
        return false;
    const QString temp = folder + QStringLiteral("/.") + name + QStringLiteral(".") +
                         QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".tmp");
    const QByteArray nativeTemp = native(temp);
    const QByteArray nativeTarget = native(target.absoluteFilePath());
    Fd alive;
    alive.fd = ::open(nativeTemp.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC,
                      text::kSharedFileMode);
    if (alive.fd < 0) {
        const int e = errno;
        throw JetError(ErrorKind::CannotOpen,
                       QStringLiteral("%1: the database cannot be created: %2 (%3)")
                           .arg(name, QString::fromLocal8Bit(std::strerror(e)), path),
                       detail::Connection::frenchFileProblem(e, name, path));
    }
    holdAlive(alive.fd);
    auto dropTemp = [&] {
        ::unlink(nativeTemp.constData());
        ::unlink((nativeTemp + "-journal").constData());
    };
    try {
        Database db(detail::Connection::createNew(temp, options.formatVersion, options.locale,
                                                  true, name));
        build(db);
        db.close();
    } catch (...) {
        dropTemp();
        throw;
    }
    // The data must be on disk before the name appears.
    ::fsync(alive.fd);

    if (::renameat2(AT_FDCWD, nativeTemp.constData(), AT_FDCWD, nativeTarget.constData(),
                    RENAME_NOREPLACE) != 0) {
        const int e = errno;
        if (e == EEXIST) {
            dropTemp();
            return false;
        }
        if (e != EINVAL && e != ENOSYS && e != EOPNOTSUPP) {
            dropTemp();
            cannotPlace(name, path, e);
        }
        // No RENAME_NOREPLACE here: claim the name, then move onto the claim.
        Fd claim;
        claim.fd = ::open(nativeTarget.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                          text::kSharedFileMode);
        if (claim.fd < 0) {
            const int c = errno;
            dropTemp();
            if (c == EEXIST)
                return false;
            cannotPlace(name, path, c);
        }
        holdAlive(claim.fd);
        if (::write(claim.fd, kClaimMarker, kClaimSize) != kClaimSize ||
            ::rename(nativeTemp.constData(), nativeTarget.constData()) != 0) {
            const int w = errno;
            ::unlink(nativeTarget.constData());
            dropTemp();
            cannotPlace(name, path, w);
        }
    }
    syncFolder(folder);
    return true;
}

} // namespace cadrelle::jet
