#include "platform/jet/SuperJournals.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cadrelle::jet::detail {

namespace {

// A super-journal is named after the main file of its transaction: "-mj",
// six hexadecimal digits, "9", two more.
const QRegularExpression& superJournalName() {
    static const QRegularExpression name(QStringLiteral("^(.+)-mj[0-9A-F]{6}9[0-9A-F]{2}$"));
    return name;
}

// A super-journal lists full paths; it stays small.
constexpr qint64 kLargest = 64 * 1024;
// The end of a journal that points to a super-journal: the name, its length
// and checksum (4 bytes each, big-endian), then these 8 bytes.
const unsigned char kJournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};

bool exists(const QByteArray& path) {
    struct stat st;
    return !path.isEmpty() && ::lstat(path.constData(), &st) == 0;
}

// Reads a whole regular file of at most `largest` bytes, without following
// a link or blocking.
bool readSmall(const QByteArray& path, qint64 largest, QByteArray* out) {
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= largest;
    if (ok) {
        out->resize(qsizetype(st.st_size));
        qsizetype done = 0;
        while (ok && done < out->size()) {
            const ssize_t n = ::read(fd, out->data() + done, size_t(out->size() - done));
            ok = n > 0;
            done += ok ? n : 0;
        }
    }
    ::close(fd);
    return ok;
}

quint32 bigEndian32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return quint32(u[0]) << 24 | quint32(u[1]) << 16 | quint32(u[2]) << 8 | u[3];
}

// The name of the super-journal a journal that SQLite would roll back
// points to, as SQLite reads it; empty when it points to none, or when its
// header was never completed (its first byte 0: SQLite ignores such a
// journal, whose database was not written yet).
QByteArray superJournalOf(const QByteArray& journal) {
    const int fd = ::open(journal.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray name;
    struct stat st;
    char first = 0;
    char tail[16];
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 16 &&
        ::pread(fd, &first, 1, 0) == 1 && first != 0 &&
        ::pread(fd, tail, 16, st.st_size - 16) == 16 &&
        std::memcmp(tail + 8, kJournalMagic, 8) == 0) {
        const quint32 length = bigEndian32(tail);
        quint32 sum = bigEndian32(tail + 4);
        if (length > 0 && length <= 4096 && qint64(length) <= st.st_size - 16) {
            name.resize(length);
            if (::pread(fd, name.data(), length, st.st_size - 16 - length) == qint64(length)) {
                for (char c : name) // as SQLite sums it
                    sum -= quint32(c);
                if (sum != 0)
                    name.clear();
            } else {
                name.clear();
            }
        }
    }
    ::close(fd);
    return name;
}

// The file as named, or one of the same name in folder (another workstation
// may reach the share by another path); empty when neither is there.
QByteArray existing(const QByteArray& named, const QDir& folder) {
    if (named.isEmpty())
        return {};
    if (exists(named))
        return named;
    const QByteArray beside =
        QFile::encodeName(folder.filePath(QFileInfo(QFile::decodeName(named)).fileName()));
    return exists(beside) ? beside : QByteArray();
}

// Reads the database once, as SQLite does whenever it opens one: what a dead
// writer left in its journal is rolled back (and a super-journal removed by
// SQLite itself when no journal points to it any more). False when another
// connection is writing it: a transaction may be being committed there.
bool settle(const QByteArray& database) {
    sqlite3* db = nullptr;
    bool free = true;
    if (sqlite3_open_v2(database.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr) == SQLITE_OK) {
        const int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        free = (rc & 0xff) != SQLITE_BUSY && (rc & 0xff) != SQLITE_LOCKED;
        if (rc == SQLITE_OK)
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_close_v2(db);
    return free;
}

} // namespace

int removeStaleSuperJournals(const QString& folder) {
    const QDir dir(folder);
    int removed = 0;
    const QStringList names = dir.entryList(QStringList{QStringLiteral("*-mj*")},
                                            QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const QRegularExpressionMatch m = superJournalName().match(name);
        if (!m.hasMatch())
            continue;
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        QByteArray list;
        if (!readSmall(path, kLargest, &list))
            continue;
        // The journals of the transaction, and the main file's own (the main
        // file is always beside its super-journal; while a live transaction
        // has not written its list yet, the main file is the one it writes).
        QList<QByteArray> journals = list.split('\0');
        journals << QFile::encodeName(dir.filePath(m.captured(1) + QStringLiteral("-journal")));
        bool busy = false;
        QSet<QByteArray> settled;
        for (const QByteArray& journal : journals) {
            if (!journal.endsWith("-journal"))
                continue;
            const QByteArray database = existing(journal.chopped(8), dir);
            if (!database.isEmpty() && !settled.contains(database)) {
                settled.insert(database);
                busy = busy || !settle(database);
            }
        }
        if (busy || !exists(path))
            continue;
        // SQLite's own rule: a super-journal is left over once no journal
        // it names that would be rolled back points back to it.
        bool needed = false;
        for (const QByteArray& journal : journals) {
            const QByteArray there = existing(journal, dir);
            if (!there.isEmpty() &&
                QFileInfo(QFile::decodeName(superJournalOf(there))).fileName() == name)
                needed = true;
        }
        if (!needed && ::unlink(path.constData()) == 0)
            ++removed;
    }
    return removed;
}

void removeStaleSuperJournalsOnce(const QString& folder) {
    static std::mutex mutex;
    static QSet<QString> done;
    const QString key = QDir(folder).absolutePath();
    {
        std::lock_guard lock(mutex);
        if (done.contains(key))
            return;
        done.insert(key);
    }
    removeStaleSuperJournals(key);
}

} // namespace cadrelle::jet::detail
