#include "platform/jet/AccessReader.h"

#include "platform/jet/JetError.h"
#include "platform/text/Files.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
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

// --- the child program ----------------------------------------------------

struct ChildEnd {
    bool started = false;
    QString notStarted; // why it could not be started
    bool timedOut = false;
    int status = 0;    // waitpid's
    QByteArray output; // the end of what it wrote on its error output
    QByteArray first;  // the beginning of it (a report that a long listing follows)
};

// Runs program with args, no shell, its output to nothing, its error
// output kept (the end of it), under the limits; waits for its end or kills
// it when the time is up.
ChildEnd runChild(const QString& program, const QList<QByteArray>& args,
                  const ReaderLimits& limits) {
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

    int err[2];
    if (::pipe2(err, O_CLOEXEC) != 0) {
        end.notStarted = QString::fromLocal8Bit(std::strerror(errno));
        return end;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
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
    const QDeadlineTimer deadline(qint64(limits.seconds) * 1000);
    bool reaped = false;
    bool closed = false;
    char buffer[4096];
    while (!(reaped && closed)) {
        if (!reaped) {
            const pid_t r = ::waitpid(pid, &end.status, WNOHANG);
            reaped = r == pid || (r < 0 && errno != EINTR);
        }
        const qint64 left = deadline.remainingTime();
        if (!reaped && left <= 0) {
            ::kill(pid, SIGKILL);
            while (::waitpid(pid, &end.status, 0) < 0 && errno == EINTR) {
            }
            end.timedOut = true;
            break;
        }
        if (closed) {
            // Its error output is closed but it still runs: wait a little.
            ::poll(nullptr, 0, int(std::min<qint64>(left, 20)));
            continue;
        }
        pollfd p{err[0], POLLIN, 0};
        if (::poll(&p, 1, int(std::clamp<qint64>(left, 0, 100))) <= 0)
            continue;
        const ssize_t n = ::read(err[0], buffer, sizeof buffer);
        if (n > 0) {
            end.output.append(buffer, n);
            if (end.first.size() < kKeptOutput)
                end.first.append(buffer, std::min<qsizetype>(n, kKeptOutput - end.first.size()));
            if (end.output.size() > kKeptOutput)
                end.output.remove(0, end.output.size() - kKeptOutput);
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            closed = true;
        }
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

std::shared_ptr<AccessImage> readImage(const QString& path, const QStringList& tables,
                                       bool allTables, const ReaderLimits& limits) {
    const QString name = QFileInfo(path).fileName();
    const QString program = text::joinPath(text::executableFolder(), QLatin1String(kProgram));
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
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/cadrelle-mdbread-XXXXXX"));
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
    const ChildEnd end = runChild(program, args, limits);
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
