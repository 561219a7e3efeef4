#include "ProfileStrings.h"

#include "platform/settings/IniDocument.h"
#include "platform/text/Files.h"
#include "platform/text/SharedSaveFile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cadrelle::settings {

QString profileFilePath(const QString& fileName) {
    QString path = text::normaliseSeparators(fileName.trimmed());
    if (!path.isEmpty() && !path.contains(u'/'))
        path = text::joinPath(text::programFolder(), path);
    return text::resolvePath(path);
}

QString readProfileString(const QString& section, const QString& key, const QString& defaultValue,
                          const QString& fileName) {
    // Anything but a regular file (a FIFO planted in a shared folder) reads
    // as a file that cannot be read, without waiting.
    QFile file(profileFilePath(fileName));
    std::optional<QString> found;
    if (text::openRegularFileForReading(file))
        found = IniDocument(file.readAll()).value(section, key);
    const QString result = found.value_or(defaultValue);
    return result.left(kProfileValueMax);
}

namespace {

// The file rewritten where it is: for a writable file in a folder where no
// temporary file can be made (an installation folder that belongs to the
// administrator, with a shared Agenda.ini the users may write). The new
// text, then the length cut, then the data synced to the disk.
bool rewriteInPlace(const QString& path, const QByteArray& bytes) {
    const int fd = text::openRegularFile(path, O_WRONLY);
    if (fd < 0)
        return false;
    bool ok = true;
    for (qsizetype done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done), done);
        ok = n > 0;
        done += ok ? n : 0;
    }
    ok = ok && ::ftruncate(fd, bytes.size()) == 0 && ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

} // namespace

bool writeProfileString(const QString& section, const QString& key, const QString& value,
                        const QString& fileName) {
    const QString path = profileFilePath(fileName);
    if (path.isEmpty())
        return false;
    QByteArray bytes;
    bool exists = false;
    {
        QFile file(path);
        exists = file.exists();
        if (exists) {
            if (!text::openRegularFileForReading(file))
                return false;
            bytes = file.readAll();
        }
    }
    IniDocument doc(bytes);
    if (!doc.setValue(section, key, value))
        return false;
    const QByteArray newText = doc.toBytes();
    if (exists && newText == bytes)
        return true; // already there: no rewrite, no sync
    text::SharedSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return QFile::exists(path) && rewriteInPlace(path, newText);
    // A new settings file may hold the shared key: the group's, no one
    // else's. An existing one keeps its mode and its group.
    if (!exists && ::fchmod(out.handle(), text::sharedFileMode()) != 0) {
        out.cancelWriting();
        return false;
    }
    if (out.write(newText) != newText.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

} // namespace cadrelle::settings
