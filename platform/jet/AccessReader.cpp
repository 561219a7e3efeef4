#include "platform/jet/AccessReader.h"

#include "platform/jet/Database.h"
#include "platform/jet/JetError.h"
#include "platform/text/Files.h"
#include "platform/text/Processes.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <mutex>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace cadrelle::jet::detail {

namespace {

const char kProgram[] = "cadrelle-mdbread";
// What the child said last is kept for the technical text, no more: a
// looping library can write without end.
constexpr qsizetype kKeptOutput = 4096;
// Images kept: a practice links at most four bases, plus the files an
// outside agenda server sends.
constexpr size_t kKeptFiles = 8;
constexpr qint64 kKeptBytes = qint64(256) << 20;

std::mutex& limitsMutex() {
    static std::mutex m;
    return m;
}
ReaderLimits& limitsValue() {
    static ReaderLimits limits;
    return limits;
}

// --- the private folders of the readers -------------------------------------

// Each read writes its copy in a private folder of the temporary folder:
// "cadrelle-mdbread-PID-START-XXXXXX", PID and START naming the process
// that made it (its start time, in clock ticks since boot, tells a process
// from a later one with the same number); the file "reader" in it names the
// reader the same way. A folder whose maker and reader both no longer run
// was left by a process that was killed: the next start or read removes it.
const char kFolderPrefix[] = "cadrelle-mdbread-";
const char kReaderRecord[] = "reader";
// Folders of earlier versions name nobody: no reader of theirs runs this
// long.
constexpr qint64 kUnnamedFolderAge = 3600;

// True while process pid, started at start, runs.
bool running(pid_t pid, quint64 start) {
    bool zombie = false;
    return pid > 0 && start > 0 && text::processStartTicks(pid, &zombie) == start && !zombie;
}

// "PID-START" of this process.
QByteArray ownTag() {
    const pid_t pid = ::getpid();
    return QByteArray::number(pid) + '-' + QByteArray::number(text::processStartTicks(pid));
}

// Writes the reader's record into its folder (nothing when that fails: the
// folder then stays while its maker runs, as before the reader started).
void recordReader(const QString& folder, pid_t pid) {
    const QByteArray text =
        QByteArray::number(pid) + ' ' + QByteArray::number(text::processStartTicks(pid)) + '\n';
    const QByteArray path = QFile::encodeName(folder) + '/' + kReaderRecord;
    const int fd =
        ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    [[maybe_unused]] const ssize_t written = ::write(fd, text.constData(), size_t(text.size()));
    ::close(fd);
}

// The process a "PID START" or "PID-START" text names.
bool parseProcess(const QByteArray& text, char separator, pid_t* pid, quint64* start) {
    const QList<QByteArray> parts = text.trimmed().split(separator);
    if (parts.size() != 2)
        return false;
    bool pidOk = false, startOk = false;
    *pid = pid_t(parts[0].toInt(&pidOk));
    *start = parts[1].toULongLong(&startOk);
    return pidOk && startOk && *pid > 0;
}

// True while the reader named in the folder (open as dir) runs.
bool readerRuns(int dir) {
    const int fd = text::openSharedFile(dir, kReaderRecord, O_RDONLY | O_NOFOLLOW);
    if (fd < 0)
        return false;
    char buffer[64];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    pid_t pid = 0;
    quint64 start = 0;
    return n > 0 && parseProcess(QByteArray(buffer, n), ' ', &pid, &start) && running(pid, start);
}

// The entries of the folder open as dir (its own copy of the descriptor).
DIR* listFolder(int dir) {
    const int copy = ::fcntl(dir, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return nullptr;
    DIR* listing = ::fdopendir(copy);
    if (!listing)
        ::close(copy);
    return listing;
}

// Removes the folder name of the temporary folder (open as temp), itself
// open as dir: the files in it, never through a link, then the folder
// (kept when a folder is in it: nothing of ours).
bool removeFolder(int temp, const char* name, int dir) {
    DIR* listing = listFolder(dir);
    if (!listing)
        return false;
    while (const dirent* e = ::readdir(listing)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        struct stat st;
        if (::fstatat(dir, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode))
            ::unlinkat(dir, e->d_name, 0);
    }
    ::closedir(listing);
    return ::unlinkat(temp, name, AT_REMOVEDIR) == 0;
}

// --- the child program ----------------------------------------------------

struct ChildEnd {
    bool started = false;
    QString notStarted; // why it could not be started
    bool timedOut = false;
    int status = 0;    // waitpid's
    QByteArray output; // the end of what it wrote on its error output
    QByteArray first;  // the beginning of it (a report that a long listing follows)
};

// Keeps what the child wrote on its error output: the beginning and the end.
void keep(ChildEnd& end, const char* data, qsizetype n) {
    end.output.append(data, n);
    if (end.first.size() < kKeptOutput)
        end.first.append(data, std::min<qsizetype>(n, kKeptOutput - end.first.size()));
    if (end.output.size() > kKeptOutput)
        end.output.remove(0, end.output.size() - kKeptOutput);
}

// Runs program with args, no shell, its output to nothing, its error
// output kept (the end of it), under the limits; waits for its end or kills
// it when the time is up. started is called with the child's pid as soon
// as it runs. The child ends with this process: it is killed when this
// process dies, also while it starts.
ChildEnd runChild(const QString& program, const QList<QByteArray>& args, const ReaderLimits& limits,
                  const std::function<void(pid_t)>& started) {
    ChildEnd end;
    // Everything the child needs is made before fork: after it, only calls
    // that are safe in a copy of a process with threads.
    const QByteArray path = QFile::encodeName(program);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.constData()));
    for (const QByteArray& a : args)
        argv.push_back(const_cast<char*>(a.constData()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
#if defined(__SANITIZE_ADDRESS__)
    // An instrumented child reserves terabytes of address space: its memory
    // is bounded by the sanitizer's own limit instead, and its leak report
    // (libmdb keeps what it allocates) would count as a failure.
    QByteArray asan = qgetenv("ASAN_OPTIONS");
    asan = "ASAN_OPTIONS=" + asan + (asan.isEmpty() ? "" : ":") +
           "detect_leaks=0:hard_rss_limit_mb=" + QByteArray::number(limits.memoryBytes >> 20);
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "ASAN_OPTIONS=", 13) != 0)
            envp.push_back(*e);
    envp.push_back(asan.data());
    envp.push_back(nullptr);
    constexpr bool limitAddressSpace = false;
#else
    for (char** e = environ; *e; ++e)
        envp.push_back(*e);
    envp.push_back(nullptr);
    constexpr bool limitAddressSpace = true;
#endif
    const rlimit memory{rlim_t(limits.memoryBytes), rlim_t(limits.memoryBytes)};
    const rlimit cpu{rlim_t(limits.seconds), rlim_t(limits.seconds) + 1};
    const rlimit noCore{0, 0};
    const pid_t parent = ::getpid();

    int err[2];
    if (::pipe2(err, O_CLOEXEC) != 0) {
        end.notStarted = QString::fromLocal8Bit(std::strerror(errno));
        return end;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Killed when the agenda dies (a reader that went on would leave
        // its copy of the base behind); the agenda may have died before
        // this was set, and the child then belongs to another process.
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0) != 0 || ::getppid() != parent)
            ::_exit(127);
        const int nothing = ::open("/dev/null", O_RDWR);
        if (nothing < 0 || ::dup2(nothing, 0) < 0 || ::dup2(nothing, 1) < 0 ||
            ::dup2(err[1], 2) < 0)
            ::_exit(127);
        ::close_range(3, ~0U, 0);
        if (limitAddressSpace)
            ::setrlimit(RLIMIT_AS, &memory);
        ::setrlimit(RLIMIT_CPU, &cpu);
        // A crash must not write the patients' data into a core file.
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(err[1]);
    if (pid < 0) {
        end.notStarted = QString::fromLocal8Bit(std::strerror(errno));
        ::close(err[0]);
        return end;
    }
    end.started = true;
    started(pid);
    const QDeadlineTimer deadline(qint64(limits.seconds) * 1000);
    bool open = true;
    char buffer[4096];
    for (;;) {
        const pid_t r = ::waitpid(pid, &end.status, WNOHANG);
        if (r == pid || (r < 0 && errno != EINTR)) {
            // It has ended: what it wrote is in the pipe already. Another
            // process may hold the pipe open still (something the child
            // started): only what is there is read, never up to its end.
            while (open && !deadline.hasExpired()) {
                pollfd p{err[0], POLLIN, 0};
                if (::poll(&p, 1, 0) <= 0)
                    break;
                const ssize_t n = ::read(err[0], buffer, sizeof buffer);
                if (n > 0)
                    keep(end, buffer, n);
                else if (n == 0 || (errno != EINTR && errno != EAGAIN))
                    open = false;
            }
            break;
        }
        const qint64 left = deadline.remainingTime();
        if (left <= 0) {
            ::kill(pid, SIGKILL);
            while (::waitpid(pid, &end.status, 0) < 0 && errno == EINTR) {
            }
            end.timedOut = true;
            break;
        }
        if (!open) {
            // Its error output is closed but it still runs: wait a little.
            ::poll(nullptr, 0, int(std::min<qint64>(left, 20)));
            continue;
        }
        pollfd p{err[0], POLLIN, 0};
        if (::poll(&p, 1, int(std::clamp<qint64>(left, 0, 100))) <= 0)
            continue;
        const ssize_t n = ::read(err[0], buffer, sizeof buffer);
        if (n > 0)
            keep(end, buffer, n);
        else if (n == 0 || (errno != EINTR && errno != EAGAIN))
            open = false;
    }
    ::close(err[0]);
    return end;
}

// The child's last message: its own line when it wrote one, else the last
// line it wrote.
QString lastMessage(const QByteArray& output) {
    const QList<QByteArray> lines = output.split('\n');
    const QByteArray own = QByteArray(kProgram) + ": ";
    QString last;
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const QByteArray line = it->trimmed();
        if (line.startsWith(own))
            return QString::fromUtf8(line.mid(own.size())).left(300);
        if (last.isEmpty() && !line.isEmpty())
            last = QString::fromUtf8(line).left(300);
    }
    return last;
}

bool ranOutOfMemory(const ChildEnd& end) {
    if (WIFEXITED(end.status) && WEXITSTATUS(end.status) == ReaderNoMemory)
        return true;
    // The memory checker of an instrumented build reports its limit, then
    // lists the whole memory map: the report is at the beginning.
    for (const QByteArray& part : {end.first, end.output}) {
        const QByteArray text = part.toLower();
        if (text.contains("failed to allocate") || text.contains("out of memory") ||
            text.contains("rss limit"))
            return true;
    }
    return false;
}

QString& programOverride() {
    static QString program;
    return program;
}

std::shared_ptr<AccessImage> readImage(const QString& path, const QStringList& tables,
                                       bool allTables, const ReaderLimits& limits) {
    const QString name = QFileInfo(path).fileName();
    removeLeftAccessCopies();
    QString program;
    {
        std::lock_guard lock(limitsMutex());
        program = programOverride();
    }
    if (program.isEmpty())
        program = text::joinPath(text::executableFolder(), QLatin1String(kProgram));
    const QString cannotStart = QStringLiteral("Le programme qui lit les bases Access (%1) ne "
                                               "peut pas démarrer : la base %2 n'a pas été lue.")
                                    .arg(program, path);
    if (!QFileInfo(program).isExecutable())
        throw JetError(
            ErrorKind::Other,
            QStringLiteral("%1: the reader of Access files is missing (%2)").arg(name, program),
            cannotStart);
    // A private folder (mode 0700) for the image, removed with everything
    // in it whatever the child did.
    QTemporaryDir folder(QDir::tempPath() + QLatin1Char('/') + QLatin1String(kFolderPrefix) +
                         QString::fromLatin1(ownTag()) + QStringLiteral("-XXXXXX"));
    if (!folder.isValid())
        throw JetError(ErrorKind::Io,
                       QStringLiteral("%1: no temporary folder for its image: %2")
                           .arg(name, folder.errorString()),
                       QStringLiteral("La base %1 n'a pas été lue : pas de dossier temporaire "
                                      "pour sa copie.")
                           .arg(path));
    const QString imagePath = folder.filePath(QStringLiteral("image.sqlite"));
    QList<QByteArray> args{QFile::encodeName(path), QFile::encodeName(imagePath),
                           allTables ? QByteArray("--all") : QByteArray("--tables")};
    for (const QString& t : tables)
        args << t.toUtf8();
    const ChildEnd end =
        runChild(program, args, limits, [&](pid_t pid) { recordReader(folder.path(), pid); });
    if (!end.started)
        throw JetError(ErrorKind::Other,
                       QStringLiteral("%1: the reader of Access files cannot be started: %2")
                           .arg(name, end.notStarted),
                       cannotStart);
    const QString said = lastMessage(end.output);
    QString why;
    if (end.timedOut || (WIFSIGNALED(end.status) && WTERMSIG(end.status) == SIGXCPU)) {
        why = QStringLiteral("it went past its time limit of %1 s").arg(limits.seconds);
    } else if (WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0) {
        QFile image(imagePath);
        QByteArray bytes;
        if (image.open(QIODevice::ReadOnly))
            bytes = image.readAll();
        if (!bytes.startsWith(QByteArray("SQLite format 3\0", 16)))
            throw JetError(ErrorKind::Io,
                           QStringLiteral("%1: the image of the Access file cannot be read (%2)")
                               .arg(name, path),
                           QStringLiteral("La base %1 n'a pas été lue : sa copie temporaire ne "
                                          "peut pas être relue.")
                               .arg(path));
        auto out = std::make_shared<AccessImage>();
        out->bytes = bytes;
        out->allRows = allTables;
        for (const QString& t : tables)
            out->rows.insert(t.toCaseFolded());
        return out;
    } else if (WIFEXITED(end.status) && WEXITSTATUS(end.status) == ReaderCannotOpen) {
        throw JetError(
            ErrorKind::CannotOpen,
            QStringLiteral("%1: the file cannot be read: %2 (%3)").arg(name, said, path),
            QStringLiteral("%1 ne peut pas être lu (droits d'accès ?) : %2").arg(name, path));
    } else if (WIFEXITED(end.status) && WEXITSTATUS(end.status) == ReaderNoImage) {
        throw JetError(ErrorKind::Io,
                       QStringLiteral("%1: the image of the Access file cannot be written: %2")
                           .arg(name, said),
                       QStringLiteral("La base %1 n'a pas été lue : sa copie temporaire n'a pas "
                                      "pu être écrite (dossier temporaire plein ?).")
                           .arg(path));
    } else if (ranOutOfMemory(end)) {
        why =
            QStringLiteral("it went past its memory limit of %1 MiB").arg(limits.memoryBytes >> 20);
    } else if (WIFSIGNALED(end.status)) {
        const int sig = WTERMSIG(end.status);
        why = QStringLiteral("its reader stopped on signal %1 (%2)")
                  .arg(sig)
                  .arg(QString::fromLocal8Bit(::strsignal(sig)));
        if (!said.isEmpty())
            why += QStringLiteral("; it said: ") + said;
    } else {
        why = said.isEmpty()
                  ? QStringLiteral("its reader ended with code %1").arg(WEXITSTATUS(end.status))
                  : said;
    }
    throw JetError(ErrorKind::NotADatabase,
                   QStringLiteral("%1: the Access file is damaged or cannot be read: %2 (%3)")
                       .arg(name, why, path),
                   damagedAccessText(path));
}

// --- images kept ------------------------------------------------------------

struct Identity {
    bool known = false;
    dev_t device = 0;
    ino_t inode = 0;
    qint64 size = 0;
    qint64 modified = 0; // nanoseconds
    qint64 changed = 0;  // nanoseconds (a rewrite that puts the time back)
    bool operator==(const Identity&) const = default;
};

Identity identityOf(const QString& path) {
    struct stat st;
    Identity id;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return id;
    id.known = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.size = st.st_size;
    id.modified = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    id.changed = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return id;
}

struct Kept {
    QString path;
    Identity identity;
    std::shared_ptr<const AccessImage> image;
    quint64 used = 0;
};

struct KeptImages {
    std::mutex mutex;
    std::vector<Kept> list;
    quint64 clock = 0;

    Kept* find(const QString& path) {
        for (Kept& k : list)
            if (k.path == path)
                return &k;
        return nullptr;
    }
    // Drops the images used longest ago beyond the bounds.
    void trim() {
        auto total = [&] {
            qint64 sum = 0;
            for (const Kept& k : list)
                sum += k.image->bytes.size();
            return sum;
        };
        while (list.size() > 1 && (list.size() > kKeptFiles || total() > kKeptBytes)) {
            auto oldest =
                std::min_element(list.begin(), list.end(),
                                 [](const Kept& a, const Kept& b) { return a.used < b.used; });
            list.erase(oldest);
        }
    }
};

KeptImages& kept() {
    static KeptImages k;
    return k;
}

bool serves(const AccessImage& image, const QStringList& tables, bool allTables) {
    if (image.allRows)
        return true;
    if (allTables)
        return false;
    return std::all_of(tables.begin(), tables.end(),
                       [&](const QString& t) { return image.holdsRows(t); });
}

} // namespace

ReaderLimits readerLimits() {
    std::lock_guard lock(limitsMutex());
    return limitsValue();
}

void setReaderLimits(const ReaderLimits& limits) {
    std::lock_guard lock(limitsMutex());
    limitsValue() = limits;
}

void setReaderProgram(const QString& program) {
    std::lock_guard lock(limitsMutex());
    programOverride() = program;
}

QString damagedAccessText(const QString& path) {
    return QStringLiteral("La base %1 est endommagée ou illisible.").arg(path);
}

std::shared_ptr<const AccessImage> accessImage(const QString& given, const QStringList& tables,
                                               bool allTables) {
    const QString path = QFileInfo(given).absoluteFilePath();
    const Identity before = identityOf(path);
    QStringList wanted = tables;
    bool all = allTables;
    KeptImages& k = kept();
    {
        std::lock_guard lock(k.mutex);
        if (Kept* found = k.find(path); found && before.known && found->identity == before) {
            if (serves(*found->image, tables, allTables)) {
                found->used = ++k.clock;
                return found->image;
            }
            // The new image replaces this one: it holds its rows too.
            wanted += QStringList(found->image->rows.begin(), found->image->rows.end());
            all = all || found->image->allRows;
        }
    }
    std::shared_ptr<const AccessImage> image = readImage(path, wanted, all, readerLimits());
    // Kept only when the file did not change while it was read.
    if (before.known && identityOf(path) == before) {
        std::lock_guard lock(k.mutex);
        if (Kept* found = k.find(path))
            *found = Kept{path, before, image, ++k.clock};
        else
            k.list.push_back(Kept{path, before, image, ++k.clock});
        k.trim();
    }
    return image;
}

void forgetAccessImages() {
    KeptImages& k = kept();
    std::lock_guard lock(k.mutex);
    k.list.clear();
}

} // namespace cadrelle::jet::detail

namespace cadrelle::jet {

QStringList removeLeftAccessCopies() {
    using namespace detail;
    QStringList removed;
    const QByteArray tempPath = QFile::encodeName(QDir::tempPath());
    const int temp = ::open(tempPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (temp < 0)
        return removed;
    DIR* listing = listFolder(temp);
    // Without the system's list of processes, nobody can be told gone.
    if (!listing || text::processStartTicks(::getpid()) == 0) {
        if (listing)
            ::closedir(listing);
        ::close(temp);
        return removed;
    }
    const uid_t me = ::geteuid();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QByteArray prefix(kFolderPrefix);
    while (const dirent* e = ::readdir(listing)) {
        const QByteArray name(e->d_name);
        if (!name.startsWith(prefix))
            continue;
        // Only a real folder of this account, never through a link.
        struct stat st;
        if (::fstatat(temp, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) ||
            st.st_uid != me)
            continue;
        const QByteArray rest = name.mid(prefix.size());
        pid_t owner = 0;
        quint64 ownerStart = 0;
        const qsizetype lastDash = rest.lastIndexOf('-');
        const bool named =
            lastDash > 0 && parseProcess(rest.left(lastDash), '-', &owner, &ownerStart);
        if (named ? running(owner, ownerStart)
                  : rest.size() != 6 || rest.contains('-') || now - st.st_mtime < kUnnamedFolderAge)
            continue;
        const int dir = ::openat(temp, e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (dir < 0)
            continue;
        struct stat opened;
        if (::fstat(dir, &opened) == 0 && opened.st_dev == st.st_dev &&
            opened.st_ino == st.st_ino && !readerRuns(dir) && removeFolder(temp, e->d_name, dir))
            removed << QFile::decodeName(name);
        ::close(dir);
    }
    ::closedir(listing);
    ::close(temp);
    return removed;
}

} // namespace cadrelle::jet
