/*
 * Reads and writes the small files that tie the journals of one save together, and works out where
 * they lie when their recorded paths belong to another machine. superJournalOf takes the recorded
 * super-journal path from the end of a journal, and findSuperJournal looks for that name, then for
 * its commit note, in a list of folders. A candidate is accepted when PathChange turns one of its
 * listed paths into the journal being examined. findListedJournal then places other listed
 * journals through the same kind of change. The folders of opened databases are process-wide state
 * behind a mutex, so noteDatabaseOpened must run before a search can use them.
 */
#include "platform/jet/JournalPaths.h"

#include "platform/text/Files.h"

#include <QRegularExpression>

#include <cerrno>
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
// A commit note: its name, and the line it begins with.
constexpr const char* kNoteSuffix = "-committed";
constexpr const char* kNoteHead = "cadrelle commit note 1\n";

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
            // A read of 0 bytes before the size seen by fstat is reached means the file shrank:
            // that counts as failure, so true means out was filled whole.
            ok = n > 0;
            done += ok ? n : 0;
        }
    }
    ::close(fd);
    return ok;
}

quint32 bigEndian32(const char* p) {
    // Through unsigned char, a byte above 0x7F is not sign-extended into the higher ones. The
    // bytes 00 00 01 2C give 256 + 44 = 300.
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return quint32(u[0]) << 24 | quint32(u[1]) << 16 | quint32(u[2]) << 8 | u[3];
}

// Each folder once, in order, empty ones left out.
QList<QByteArray> unique(const QList<QByteArray>& folders) {
    // The order matters: findSuperJournal returns the first folder that fits.
    QList<QByteArray> out;
    for (const QByteArray& f : folders)
        if (!f.isEmpty() && !out.contains(f))
            out << f;
    return out;
}

// Guards the list that opened() returns by reference: take the lock before calling it and hold it
// while using the list.
std::mutex openedMutex;
QList<QByteArray>& opened() {
    static QList<QByteArray> folders;
    return folders;
}

} // namespace

QByteArray folderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    // "/a" gives "/", not an empty path; a name without a slash gives empty, which the callers
    // here treat as no folder.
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
    // lstat looks at the link itself, so a link to a regular file fails S_ISREG.
    return !path.isEmpty() && ::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) &&
           st.st_size > 0;
}

bool sameFile(const QByteArray& a, const QByteArray& b) {
    struct stat sa, sb;
    // An inode number is unique only within its device, so both must agree.
    return !a.isEmpty() && !b.isEmpty() && ::stat(a.constData(), &sa) == 0 &&
           ::stat(b.constData(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

QByteArray superJournalBase(const QByteArray& fileName) {
    // "-mj", six hexadecimal digits, "9", two more.
    static const QRegularExpression name(QStringLiteral("^(.+)-mj[0-9A-F]{6}9[0-9A-F]{2}$"));
    const QRegularExpressionMatch m = name.match(QString::fromUtf8(fileName));
    // In "patients.mdb-mj0A1B2C93F" the six digits are 0A1B2C, then 9, then 3F. Lower-case digits
    // do not match.
    return m.hasMatch() ? m.captured(1).toUtf8() : QByteArray();
}

QByteArray commitNoteOf(const QByteArray& superJournal) {
    return superJournal + kNoteSuffix;
}

QByteArray superJournalOfNote(const QByteArray& fileName) {
    if (!fileName.endsWith(kNoteSuffix))
        return {};
    const QByteArray name = fileName.chopped(qsizetype(std::strlen(kNoteSuffix)));
    return superJournalBase(name).isEmpty() ? QByteArray() : name;
}

bool writeCommitNote(const QByteArray& superJournal, const QList<QByteArray>& journals) {
    // Every path ends with a zero byte, which no path can contain, so readCommitNote can split the
    // list without escaping.
    QByteArray content = kNoteHead + superJournal + '\0';
    for (const QByteArray& journal : journals)
        content += journal + '\0';
    // Made afresh, never written through: a file planted at its name (a hard
    // link to another file of the share) is replaced, not truncated.
    const QByteArray note = commitNoteOf(superJournal);
    ::unlink(note.constData());
    const int fd =
        text::openSharedFile(AT_FDCWD, note.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW,
                             text::kSharedFileMode);
    if (fd < 0)
        return false;
    qsizetype done = 0;
    bool ok = true;
    while (ok && done < content.size()) {
        const ssize_t n = ::write(fd, content.constData() + done, size_t(content.size() - done));
        // An interrupted write wrote nothing and is tried again from the same offset; a short
        // write goes on from done.
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += ok ? n : 0;
    }
    ok = ok && ::fsync(fd) == 0;
    ::close(fd);
    // A note cut short could lack some journals, so none is left behind on failure.
    if (!ok)
        ::unlink(note.constData());
    return ok;
}

bool readCommitNote(const QByteArray& path, QByteArray* superJournal, QList<QByteArray>* journals) {
    QByteArray content;
    if (!readSmall(path, kLargest, &content) || !content.startsWith(kNoteHead))
        return false;
    // The zero byte after the last path yields an empty piece, dropped below. What remains is the
    // super-journal's path, then its journals.
    QList<QByteArray> entries = content.mid(qsizetype(std::strlen(kNoteHead))).split('\0');
    entries.removeAll(QByteArray());
    if (entries.isEmpty())
        return false;
    *superJournal = entries.takeFirst();
    *journals = entries;
    return true;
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
        // The name lies just before the 16-byte tail and must fit there: in a journal of 1000
        // bytes, a length of 40 puts it at offset 944.
        if (length > 0 && length <= 4096 && qint64(length) <= st.st_size - 16) {
            name.resize(length);
            if (::pread(fd, name.data(), length, st.st_size - 16 - length) == qint64(length)) {
                // Subtracting each character from the stored checksum, modulo 2^32, must end at 0:
                // "ab" needs 97 + 98 = 195. Otherwise the journal counts as pointing to no
                // super-journal.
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
    // The copy is made before the lock is released, so the caller can walk it freely.
    return opened();
}

PathChange::PathChange(const QByteArray& recordedFolder, const QByteArray& foundFolder) {
    QList<QByteArray> from = recordedFolder.split('/');
    QList<QByteArray> to = foundFolder.split('/');
    // "/data" and "/mnt/data" share "data", leaving "" and "/mnt": "/data/x" then becomes
    // "/mnt/data/x". One piece is kept on each side, and equal remainders make the change invalid.
    while (from.size() > 1 && to.size() > 1 && from.last() == to.last()) {
        from.removeLast();
        to.removeLast();
    }
    from_ = from.join('/');
    to_ = to.join('/');
    valid_ = from_ != to_;
}

QByteArray PathChange::apply(const QByteArray& recorded) const {
    // The added slash keeps a root "/mnt/share" from matching "/mnt/share2/x".
    if (!valid_ || !recorded.startsWith(from_ + '/'))
        return {};
    return to_ + recorded.mid(from_.size());
}

SuperJournalSearch findSuperJournal(const QByteArray& recorded, const QByteArray& journal,
                                    const QList<QByteArray>& extraFolders) {
    const QByteArray name = fileNameOf(recorded);
    if (superJournalBase(name).isEmpty())
        return {};
    const QList<QByteArray> folders =
        unique(QList<QByteArray>{folderOf(journal)} + extraFolders + openedDatabaseFolders());
    // Whether a list of the save, found in folder, names the journal
    // examined through the change of path from the recorded folder there.
    auto names = [&](const QByteArray& folder, const QList<QByteArray>& listed) {
        // An entry outside the writer's root becomes an empty path, which sameFile rejects.
        const PathChange change(folderOf(recorded), folder);
        for (const QByteArray& entry : listed)
            if (sameFile(change.apply(entry), journal))
                return true;
        return false;
    };
    for (const QByteArray& folder : folders) {
        const QByteArray candidate = folder + '/' + name;
        QList<QByteArray> listed;
        if (regularFile(candidate) && readSuperJournal(candidate, &listed) && names(folder, listed))
            return {SuperJournalSearch::Found, candidate};
    }
    // A separate pass, so that a note in an early folder cannot hide a super-journal still present
    // in a later one.
    for (const QByteArray& folder : folders) {
        QByteArray noted;
        QList<QByteArray> listed;
        if (readCommitNote(commitNoteOf(folder + '/' + name), &noted, &listed) &&
            noted == recorded && names(folder, listed))
            return {SuperJournalSearch::Committed, {}};
    }
    return {};
}

ListedSearch findListedJournal(const QByteArray& recorded, const PathChange& change) {
    if (!recorded.endsWith("-journal"))
        return {};
    const QByteArray moved = change.apply(recorded);
    if (moved.isEmpty())
        return {};
    if (regularFile(moved))
        return {ListedSearch::Found, moved};
    // Without this test, a share that is not mounted would make its journals look deleted; they
    // stay Unknown instead.
    if (folderExists(moved))
        return {ListedSearch::Gone, {}};
    return {};
}

} // namespace cadrelle::jet::detail
