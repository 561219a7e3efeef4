#include "platform/jet/JournalPaths.h"

#include "platform/text/Files.h"

#include <QRegularExpression>

#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cadrelle::jet::detail {

namespace {

// A super-journal lists full paths; it stays small.
constexpr qint64 kLargest = 64 * 1024;
// The end of a journal that points to a super-journal: the name, its length
// and checksum (4 bytes each, big-endian), then these 8 bytes.
const unsigned char kJournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};

// Reads a whole regular file of at most `largest` bytes, without following
// a link or blocking.
bool readSmall(const QByteArray& path, qint64 largest, QByteArray* out) {
    const int fd = text::openSharedFile(AT_FDCWD, path.constData(), O_RDONLY | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && st.st_size <= largest;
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

// Each folder once, in order, empty ones left out.
QList<QByteArray> unique(const QList<QByteArray>& folders) {
    QList<QByteArray> out;
    for (const QByteArray& f : folders)
        if (!f.isEmpty() && !out.contains(f))
            out << f;
    return out;
}

std::mutex openedMutex;
QList<QByteArray>& opened() {
    static QList<QByteArray> folders;
    return folders;
}

} // namespace

QByteArray folderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray() : slash == 0 ? QByteArray("/") : path.left(slash);
}

QByteArray fileNameOf(const QByteArray& path) {
    return path.mid(path.lastIndexOf('/') + 1);
}

bool folderExists(const QByteArray& path) {
    const QByteArray folder = folderOf(path);
    struct stat st;
    return !folder.isEmpty() && ::stat(folder.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool regularFile(const QByteArray& path) {
    struct stat st;
    return !path.isEmpty() && ::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) &&
           st.st_size > 0;
}

QByteArray superJournalBase(const QByteArray& fileName) {
    // "-mj", six hexadecimal digits, "9", two more.
    static const QRegularExpression name(QStringLiteral("^(.+)-mj[0-9A-F]{6}9[0-9A-F]{2}$"));
    const QRegularExpressionMatch m = name.match(QString::fromUtf8(fileName));
    return m.hasMatch() ? m.captured(1).toUtf8() : QByteArray();
}

bool readSuperJournal(const QByteArray& path, QList<QByteArray>* journals) {
    QByteArray list;
    if (!readSmall(path, kLargest, &list))
        return false;
    journals->clear();
    for (const QByteArray& entry : list.split('\0'))
        if (!entry.isEmpty())
            *journals << entry;
    return true;
}

QByteArray superJournalOf(const QByteArray& journal) {
    const int fd = text::openSharedFile(AT_FDCWD, journal.constData(), O_RDONLY | O_NOFOLLOW);
    if (fd < 0)
        return {};
    QByteArray name;
    struct stat st;
    char first = 0;
    char tail[16];
    if (::fstat(fd, &st) == 0 && st.st_size >= 16 && ::pread(fd, &first, 1, 0) == 1 && first != 0 &&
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

void noteDatabaseOpened(const QByteArray& path) {
    const QByteArray folder = folderOf(path);
    std::lock_guard lock(openedMutex);
    if (!folder.isEmpty() && !opened().contains(folder))
        opened() << folder;
}

QList<QByteArray> openedDatabaseFolders() {
    std::lock_guard lock(openedMutex);
    return opened();
}

PathChange::PathChange(const QByteArray& recordedFolder, const QByteArray& foundFolder) {
    QList<QByteArray> from = recordedFolder.split('/');
    QList<QByteArray> to = foundFolder.split('/');
    while (from.size() > 1 && to.size() > 1 && from.last() == to.last()) {
        from.removeLast();
        to.removeLast();
    }
    from_ = from.join('/');
    to_ = to.join('/');
    valid_ = from_ != to_;
}

QByteArray PathChange::apply(const QByteArray& recorded) const {
    if (!valid_ || !recorded.startsWith(from_ + '/'))
        return {};
    return to_ + recorded.mid(from_.size());
}

SuperJournalSearch findSuperJournal(const QByteArray& recorded, const QByteArray& journal,
                                    const QList<QByteArray>& extraFolders) {
    const QByteArray name = fileNameOf(recorded);
    const QByteArray base = superJournalBase(name);
    if (base.isEmpty())
        return {};
    const QList<QByteArray> folders =
        unique(QList<QByteArray>{folderOf(journal)} + extraFolders + openedDatabaseFolders());
    const QByteArray journalName = fileNameOf(journal);
    for (const QByteArray& folder : folders) {
        const QByteArray candidate = folder + '/' + name;
        QList<QByteArray> listed;
        if (!regularFile(candidate) || !readSuperJournal(candidate, &listed))
            continue;
        for (const QByteArray& entry : listed)
            if (fileNameOf(entry) == journalName)
                return {SuperJournalSearch::Found, candidate};
    }
    // Its own folder, found: the main file is there, and so would it be.
    const QByteArray recordedFolderName = fileNameOf(folderOf(recorded));
    for (const QByteArray& folder : folders)
        if (fileNameOf(folder) == recordedFolderName && regularFile(folder + '/' + base))
            return {SuperJournalSearch::Committed, {}};
    return {};
}

ListedSearch findListedJournal(const QByteArray& recorded, const PathChange& change,
                               const QList<QByteArray>& folders) {
    if (!recorded.endsWith("-journal"))
        return {};
    const QByteArray moved = change.apply(recorded);
    if (!moved.isEmpty()) {
        if (regularFile(moved))
            return {ListedSearch::Found, moved};
        if (folderExists(moved))
            return {ListedSearch::Gone, {}};
    }
    const QList<QByteArray> all = unique(folders + openedDatabaseFolders());
    const QByteArray name = fileNameOf(recorded);
    for (const QByteArray& folder : all)
        if (regularFile(folder + '/' + name))
            return {ListedSearch::Found, folder + '/' + name};
    const QByteArray recordedFolderName = fileNameOf(folderOf(recorded));
    const QByteArray database = name.chopped(8);
    for (const QByteArray& folder : all)
        if (fileNameOf(folder) == recordedFolderName && regularFile(folder + '/' + database))
            return {ListedSearch::Gone, {}};
    return {};
}

} // namespace cadrelle::jet::detail
