/*
 * Swaps a group of files in one folder for new ones, leaving enough on disk for an interrupted run
 * to be carried on or reversed. replaceFileSet checks the new files, records them as Entry values,
 * writes those to the manifest and calls finish; if finish fails, it calls undo on the same
 * entries. recoverFileSet reads the entries back and chooses between the same two helpers, so both
 * go by what the folder holds, not by where the last run stopped. The manifest's presence is the
 * shared state: a new replacement and the litter sweep both stand back while it exists.
 */
#include "FileSet.h"

#include "platform/text/Files.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cadrelle::zip {

namespace {

constexpr char kManifestHead[] = "Cadrelle file set 1";

// One line of the manifest. A rename within a file system keeps device and inode, so these two
// numbers tell whether the file now under targetName is the new one or the old one.
struct Entry {
    QString newName;
    QString targetName;
    quint64 device = 0;
    quint64 inode = 0;
    // Recorded before the first rename: later on, a missing target could also mean that the old
    // file has just moved to its backup.
    bool hadOld = false;
};

QByteArray native(const QString& folder, const QString& name) {
    return QFile::encodeName(QDir(folder).filePath(name));
}

QString systemError(int e) {
    return QString::fromLocal8Bit(std::strerror(e));
}

// Separators and "." or ".." would lead out of the folder. Tab and newline are refused because
// manifestText uses them as delimiters and writes names unescaped.
bool isPlainName(const QString& name) {
    return !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QLatin1Char('\t')) && !name.contains(QLatin1Char('\n')) &&
           !name.contains(QChar(0));
}

// finish, undo and recovery all find a backup by deriving this name again; it is not stored in the
// manifest. The pattern in removeReplacementLitter must match it too.
QString backupName(const QString& target) {
    return QStringLiteral(".") + target + QStringLiteral(".previous");
}

// lstat looks at the name itself, so a symbolic link whose target is gone still counts as
// existing.
bool exists(const QString& folder, const QString& name) {
    struct stat st;
    return ::lstat(native(folder, name).constData(), &st) == 0;
}

// Whether the name is now the new file of the entry (renamed there).
bool isNewFile(const QString& folder, const QString& name, const Entry& e) {
    struct stat st;
    return ::lstat(native(folder, name).constData(), &st) == 0 && S_ISREG(st.st_mode) &&
           quint64(st.st_dev) == e.device && quint64(st.st_ino) == e.inode;
}

// A file that is already gone counts as removed, which lets finish and undo be run again after an
// interruption.
bool removeFile(const QString& folder, const QString& name) {
    return ::unlink(native(folder, name).constData()) == 0 || errno == ENOENT;
}

// Both names lie in the same folder, and rename replaces an existing file under the second name in
// one step.
bool renameFile(const QString& folder, const QString& from, const QString& to) {
    return ::rename(native(folder, from).constData(), native(folder, to).constData()) == 0;
}

// A rename survives a power cut only once the folder itself is synced. This is best effort: a
// folder that cannot be opened or synced is not reported.
void syncFolder(const QString& folder) {
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A line reads, with tabs between the fields: .Config.mdb.a1B2c3, Config.mdb, 2049, 131, 1. The
// last line ends in a newline as well, which readManifest uses to recognise a complete text.
QByteArray manifestText(const QList<Entry>& entries) {
    QByteArray text = QByteArray(kManifestHead) + '\n';
    for (const Entry& e : entries)
        text += e.newName.toUtf8() + '\t' + e.targetName.toUtf8() + '\t' +
                QByteArray::number(e.device) + '\t' + QByteArray::number(e.inode) + '\t' +
                (e.hadOld ? "1" : "0") + '\n';
    return text;
}

// The entries of the manifest; false when it is not one this code wrote
// about expected targets.
bool readManifest(const QString& folder, const QStringList& targetNames, QList<Entry>* entries) {
    QFile file(QDir(folder).filePath(kSetManifest));
    if (!text::openRegularFileForReading(file))
        return false;
    const QByteArray text = file.read(64 * 1024);
    QList<QByteArray> lines = text.split('\n');
    // A complete text ends in a newline, so the split leaves an empty last piece; anything else
    // there means the text was cut short. The second isEmpty protects last() when the head was the
    // only piece.
    if (lines.isEmpty() || lines.takeFirst() != kManifestHead || lines.isEmpty() ||
        !lines.last().isEmpty())
        return false;
    lines.removeLast();
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() != 5)
            return false;
        Entry e;
        e.newName = QString::fromUtf8(fields[0]);
        e.targetName = QString::fromUtf8(fields[1]);
        bool okDevice = false;
        bool okInode = false;
        e.device = fields[2].toULongLong(&okDevice);
        e.inode = fields[3].toULongLong(&okInode);
        e.hadOld = fields[4] == "1";
        const bool expected =
            std::any_of(targetNames.begin(), targetNames.end(), [&](const QString& n) {
                return n.compare(e.targetName, Qt::CaseInsensitive) == 0;
            });
        // The new name must be hidden and must not be the manifest itself, because finish and undo
        // will rename or delete whatever it names.
        if (!okDevice || !okInode || (fields[4] != "0" && fields[4] != "1") ||
            !isPlainName(e.newName) || !e.newName.startsWith(QLatin1Char('.')) ||
            !isPlainName(e.targetName) || !expected || e.newName == kSetManifest)
            return false;
        entries->append(e);
    }
    // A head with no entries is refused; otherwise recovery would find nothing missing and report
    // a finished replacement.
    return !entries->isEmpty();
}

// Writes the manifest: temporary name, synced, renamed into place, folder
// synced. "" when done.
QString writeManifest(const QString& folder, const QList<Entry>& entries) {
    QByteArray tmpl = native(folder, kSetManifest + QStringLiteral(".XXXXXX"));
    // mkostemp writes the name it chose into tmpl, which the rename and the clean-up below then
    // use.
    const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0)
        return systemError(errno);
    const QByteArray text = manifestText(entries);
    qsizetype written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.constData() + written, size_t(text.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        // A write that makes no progress ends the loop instead of spinning; the short count is
        // turned into an error below.
        if (n <= 0)
            break;
        written += n;
    }
    // The error is saved before close, which may change errno. EIO stands in when a short write
    // left errno at zero. The sync comes before the rename so that the final name never shows a
    // half-written manifest.
    const int e = written == text.size() && ::fsync(fd) == 0 ? 0 : (errno ? errno : EIO);
    ::close(fd);
    if (e != 0 || ::rename(tmpl.constData(), native(folder, kSetManifest).constData()) != 0) {
        const int why = e ? e : errno;
        ::unlink(tmpl.constData());
        return systemError(why);
    }
    syncFolder(folder);
    return {};
}

// Puts the old set back: the new files removed first (so that a start
// interrupted here undoes again), then the backups renamed back, a target
// that did not exist before removed. "" when done.
QString undo(const QString& folder, const QList<Entry>& entries) {
    for (const Entry& e : entries)
        if (!removeFile(folder, e.newName))
            return QStringLiteral("%1 : %2").arg(e.newName, systemError(errno));
    for (const Entry& e : entries) {
        // The backup is renamed straight over the target, replacing a new file that had already
        // moved in. An old target without a backup was never moved, so it stays as it is.
        if (exists(folder, backupName(e.targetName))) {
            if (!renameFile(folder, backupName(e.targetName), e.targetName))
                return QStringLiteral("%1 : %2").arg(e.targetName, systemError(errno));
        } else if (!e.hadOld && isNewFile(folder, e.targetName, e)) {
            // Reached only when device and inode match the entry, so a different file that
            // appeared under this name is not deleted.
            if (!removeFile(folder, e.targetName))
                return QStringLiteral("%1 : %2").arg(e.targetName, systemError(errno));
        }
    }
    // The restored names are synced before the manifest goes; a power cut in between still leaves
    // the next start something to follow.
    syncFolder(folder);
    removeFile(folder, kSetManifest);
    return {};
}

// Renames the new files still under their own names over their targets.
// "" when done.
QString finish(const QString& folder, const QList<Entry>& entries) {
    for (const Entry& e : entries) {
        if (!exists(folder, e.newName))
            continue; // already renamed
        removeFile(folder, e.targetName + QStringLiteral("-journal"));
        // An existing backup is the old file, moved by an earlier run, and must not be
        // overwritten. If that run stopped between the two renames, the target is absent and the
        // backup present, so this step is skipped and only the rename below remains.
        if (e.hadOld && exists(folder, e.targetName) && !exists(folder, backupName(e.targetName)) &&
            !renameFile(folder, e.targetName, backupName(e.targetName)))
            return QStringLiteral("%1 : %2").arg(e.targetName, systemError(errno));
        if (!renameFile(folder, e.newName, e.targetName))
            return QStringLiteral("%1 : %2").arg(e.targetName, systemError(errno));
    }
    // The renames must reach the disk before the manifest is removed. The other way round, a power
    // cut could leave a mixed set with nothing to say so.
    syncFolder(folder);
    if (!removeFile(folder, kSetManifest))
        return QStringLiteral("%1 : %2").arg(kSetManifest, systemError(errno));
    // Backups go last, since undo needs them for as long as finish can still fail. Failures here
    // are ignored: the set is in place, and removeReplacementLitter can collect what is left.
    for (const Entry& e : entries)
        removeFile(folder, backupName(e.targetName));
    return {};
}

} // namespace

QString replaceFileSet(const QString& folder, const QList<Replacement>& set) {
    QList<Entry> entries;
    // The new files are used up even when the replacement is refused, so a caller must create them
    // again to retry. Names that are not plain are skipped, which keeps the deletion inside the
    // folder.
    auto removeNew = [&] {
        for (const Replacement& r : set)
            if (isPlainName(r.newName))
                removeFile(folder, r.newName);
    };
    // An earlier set is still half way and its backups may be the only copies of the old files.
    // The manifest is left for recoverFileSet, which must run first.
    if (exists(folder, kSetManifest)) {
        removeNew();
        return QStringLiteral("Un remplacement interrompu des fichiers de %1 n'est pas achevé.")
            .arg(folder);
    }
    // The whole set is checked before anything is renamed, so a bad entry at the end leaves the
    // targets untouched.
    for (const Replacement& r : set) {
        struct stat st;
        if (!isPlainName(r.newName) || !r.newName.startsWith(QLatin1Char('.')) ||
            !isPlainName(r.targetName) ||
            ::lstat(native(folder, r.newName).constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
            removeNew();
            return QStringLiteral("Le fichier %1 ne peut pas remplacer %2.")
                .arg(r.newName, r.targetName);
        }
        entries.append(Entry{r.newName, r.targetName, quint64(st.st_dev), quint64(st.st_ino),
                             exists(folder, r.targetName)});
    }
    if (entries.size() == 1) {
        // One file: its rename is all or nothing by itself, and the old
        // file stays until it is done.
        const Entry& e = entries.first();
        removeFile(folder, e.targetName + QStringLiteral("-journal"));
        if (!renameFile(folder, e.newName, e.targetName)) {
            // Saved first, because the unlink calls in removeNew may change errno.
            const int why = errno;
            removeNew();
            return QStringLiteral("Le fichier %1 ne peut pas être remplacé : %2")
                .arg(QDir(folder).filePath(e.targetName), systemError(why));
        }
        return {};
    }
    // Backups that an older kill left are no backups of this set.
    for (const Entry& e : entries)
        removeFile(folder, backupName(e.targetName));
    // Must follow the removal of stale backups: once the manifest exists, finish and undo take any
    // backup they find for the old file of this set.
    const QString notWritten = writeManifest(folder, entries);
    if (!notWritten.isEmpty()) {
        removeNew();
        return QStringLiteral("Les fichiers de %1 ne peuvent pas être remplacés : %2")
            .arg(folder, notWritten);
    }
    QString failed = finish(folder, entries);
    if (failed.isEmpty())
        return {};
    // finish stops at the first failure and may leave some targets new and some old; undo sorts
    // out each entry by looking at the folder. If undo fails too, it returns before removing the
    // manifest, so the next start tries again.
    const QString undone = undo(folder, entries);
    failed = QStringLiteral("Les fichiers de %1 ne peuvent pas être remplacés (%2).")
                 .arg(folder, failed);
    if (!undone.isEmpty())
        failed += QStringLiteral(" Les anciens fichiers seront remis en place au prochain "
                                 "démarrage (%1).")
                      .arg(undone);
    return failed;
}

Recovery recoverFileSet(const QString& folder, const QStringList& targetNames,
                        const FileCheck& check) {
    Recovery result;
    if (!exists(folder, kSetManifest))
        return result;
    QList<Entry> entries;
    if (!readManifest(folder, targetNames, &entries)) {
        // Not ours to follow: nothing it names is touched.
        removeFile(folder, kSetManifest);
        result.outcome = Recovery::Outcome::Failed;
        result.error =
            QStringLiteral("Le relevé %1 d'un remplacement de fichiers est illisible ; il a été "
                           "écarté.")
                .arg(QDir(folder).filePath(kSetManifest));
        return result;
    }
    bool complete = true;
    // Say A and B were being replaced and the run stopped after A's rename: A is found under its
    // target by its inode, B under its hidden name. If both pass the check, finish skips A and
    // renames B.
    for (const Entry& e : entries) {
        QString path;
        if (exists(folder, e.newName))
            path = QDir(folder).filePath(e.newName);
        else if (isNewFile(folder, e.targetName, e))
            path = QDir(folder).filePath(e.targetName);
        // The check gets the path where the file lies now, which may still be the hidden one.
        // Without a check, being present is enough.
        if (path.isEmpty() || (check && !check(e.targetName, path).isEmpty())) {
            complete = false;
            break;
        }
    }
    const QString failed = complete ? finish(folder, entries) : undo(folder, entries);
    if (!failed.isEmpty()) {
        result.outcome = Recovery::Outcome::Failed;
        result.error =
            QStringLiteral("Le remplacement interrompu des fichiers de %1 ne peut pas être "
                           "achevé : %2")
                .arg(folder, failed);
        return result;
    }
    result.outcome = complete ? Recovery::Outcome::Finished : Recovery::Outcome::Undone;
    return result;
}

QStringList removeReplacementLitter(const QString& folder, const QStringList& targetNames) {
    QStringList removed;
    if (exists(folder, kSetManifest))
        return removed;
    QStringList quoted;
    for (const QString& name : targetNames)
        quoted << QRegularExpression::escape(name);
    // For Config.mdb this matches .Config.mdb.a1B2c3, .Config.mdb.previous and
    // .replace-set.x9Y8z7. mid(1) drops the manifest's own dot, since the pattern already starts
    // with one.
    const QRegularExpression litter(
        QStringLiteral("^\\.(?:(?:%1)\\.(?:[A-Za-z0-9]{6}|previous)|%2\\.[A-Za-z0-9]{6})$")
            .arg(quoted.join(QLatin1Char('|')), QRegularExpression::escape(kSetManifest.mid(1))),
        QRegularExpression::CaseInsensitiveOption);
    const QStringList names =
        QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names)
        if (litter.match(name).hasMatch() && removeFile(folder, name))
            removed << name;
    return removed;
}

FolderLock::FolderLock(const QString& folder, Wait wait) {
    // O_CLOEXEC keeps a program started meanwhile from inheriting the descriptor, and the lock
    // with it.
    fd_ = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) {
        held_ = true; // nothing to guard: the work itself will say what fails
        return;
    }
    const int how = LOCK_EX | (wait == Wait::DontBlock ? LOCK_NB : 0);
    int r;
    do
        r = ::flock(fd_, how);
    while (r != 0 && errno == EINTR);
    // EWOULDBLOCK arises only with LOCK_NB. Any other error means that no lock could be had at
    // all, and the work goes ahead.
    held_ = r == 0 || errno != EWOULDBLOCK;
}

// Closing the descriptor also drops the lock, so no separate unlock is needed.
FolderLock::~FolderLock() {
    if (fd_ >= 0)
        ::close(fd_);
}

} // namespace cadrelle::zip
