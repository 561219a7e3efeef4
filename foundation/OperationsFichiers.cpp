/*
 * Creates folders, tests, writes, reads and deletes files, with paths matched whatever their
 * letter case. Each failure is first reduced to one of four error numbers, which then reaches the
 * caller in a FileError, as a return value or, for WriteWholeFile(), as a message box. Writing
 * goes through isInvalidName(), then writeOnce(), which asks writeFailure() for the number after
 * the fact. Reading may pause in WaitSeconds() to let a late file appear.
 */
#include "OperationsFichiers.h"

#include "platform/text/Cp1252.h"
#include "platform/text/Files.h"
#include "platform/text/SharedSaveFile.h"
#include "platform/ui/Ui.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <unistd.h>

namespace cadrelle::foundation {

namespace {

constexpr int kFileNotFound = 53;
constexpr int kPermissionDenied = 70;
constexpr int kAccessError = 75;
constexpr int kPathNotFound = 76;

// The path of an existing file whatever its case; for a file still to be
// made, its existing folder whatever its case followed by the name as given.
QString resolveForWrite(const QString& path) {
    const QString resolved = text::resolvePath(path);
    if (QFileInfo::exists(resolved))
        return resolved;
    const int slash = static_cast<int>(resolved.lastIndexOf(u'/'));
    // No folder part, or a file directly under the root: there is no folder spelling to look up.
    if (slash <= 0)
        return resolved;
    return text::resolvePath(resolved.left(slash)) + resolved.mid(slash);
}

// Names no file can have here.
bool isInvalidName(const QString& path) {
    const QString p = text::normaliseSeparators(path);
    if (p.trimmed().isEmpty() || p.endsWith(u'/') || p.contains(QChar(0)))
        return true;
    // The limits count encoded bytes, not characters: in UTF-8 a name of 200 "é" takes 400 bytes
    // and is refused below, though it has fewer than 255 characters.
    if (p.toLocal8Bit().size() >= 4096)
        return true;
    for (const QString& part : p.split(u'/', Qt::SkipEmptyParts)) {
        if (part.toLocal8Bit().size() > 255)
            return true;
    }
    return false;
}

// Why a file at path cannot be written.
int writeFailure(const QString& path) {
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    // The order decides the number: a missing folder must be ruled out first, since it would also
    // fail the writable test and be reported as 70 instead of 76.
    if (!folder.isDir())
        return kPathNotFound;
    if (file.isDir())
        return kAccessError;
    if (!folder.isWritable() || (file.exists() && !file.isWritable()))
        return kPermissionDenied;
    return kAccessError;
}

void showWriteError(int number) {
    ui::Ui::instance().msgBox(QStringLiteral("Erreur : ") + QString::number(number) +
                                  QStringLiteral("\r\n") + fileErrorText(number),
                              ui::vbExclamation, QStringLiteral("Erreur"));
}

// One attempt: 0 when written, else the error number.
int writeOnce(const QByteArray& bytes, const QString& path) {
    const QString target = resolveForWrite(path);
    const QFileInfo info(target);
    // Tested before writing because replacing a file by renaming needs rights on the folder, not
    // on the old file: without this, a read-only file could be replaced.
    if (info.isDir() || (info.exists() && !info.isWritable()))
        return writeFailure(target);
    text::SharedSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return writeFailure(target);
    // A short write leaves before commit(), so the old file stays in place.
    if (out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        return kAccessError;
    }
    if (!out.commit())
        return writeFailure(target);
    return 0;
}

} // namespace

// what() carries text and path in UTF-8, as in "Fichier introuvable : a.txt" for 53; description()
// gives the text alone.
FileError::FileError(int number, const QString& path)
    : std::runtime_error((fileErrorText(number) + QStringLiteral(" : ") + path).toStdString()),
      number_(number), path_(path) {}

QString FileError::description() const {
    return fileErrorText(number_);
}

QString fileErrorText(int number) {
    switch (number) {
    case kFileNotFound:
        return QStringLiteral("Fichier introuvable");
    case kPermissionDenied:
        return QStringLiteral("Permission refusée");
    case kAccessError:
        return QStringLiteral("Erreur d'accès au chemin/fichier");
    case kPathNotFound:
        return QStringLiteral("Chemin d'accès introuvable");
    default:
        return QStringLiteral("Erreur d'entrée/sortie");
    }
}

void MakeDirectoryTree(const QString& path) {
    const QString p = text::normaliseSeparators(path);
    if (!p.contains(u'/')) {
        if (p.isEmpty() || !QDir().mkdir(text::resolvePath(p)))
            throw FileError(kAccessError, path);
        return;
    }
    const QStringList pieces = p.split(u'/');
    QString sofar;
    // The last piece is left out: "/log/2024/file.txt" splits into "", "log", "2024" and
    // "file.txt", and only the first three are handled. With a trailing separator the last piece
    // is empty, so "2024" is still created.
    for (int i = 0; i + 1 < pieces.size(); ++i) {
        sofar += pieces[i] + u'/';
        // An existing folder in another letter case is the one to go on in.
        sofar = text::withTrailingSeparator(resolveForWrite(sofar.chopped(1)));
        if (sofar == QStringLiteral("/"))
            continue;
        // The result is ignored because mkdir also fails on a folder that already exists.
        QDir().mkdir(sofar);
    }
}

bool FileExists(const QString& path) {
    if (isInvalidName(path))
        return false;
    return QFileInfo(text::resolvePath(path)).isFile();
}

void WriteWholeFile(const QString& data, QString& path) {
    const QByteArray bytes = text::toCp1252(data);
    // Only an invalid name goes round again; a write error is shown once and ends the call. The
    // bytes are converted beforehand, since a retry changes nothing but the path.
    for (;;) {
        if (isInvalidName(path)) {
            const auto answer =
                ui::Ui::instance().inputBox(QStringLiteral("Le nom '") + path +
                                                QStringLiteral("' \r\nparait invalide : Merci "
                                                               "de le corriger :"),
                                            QStringLiteral("Nom Invalide..."), path);
            if (!answer || answer->isEmpty())
                return;
            path = *answer;
            continue;
        }
        const int error = writeOnce(bytes, path);
        if (error != 0)
            showWriteError(error);
        return;
    }
}

QString ReadWholeFile(const QString& path) {
    if (!FileExists(path))
        WaitSeconds(3);
    // Resolved after the wait, so that a file which has just appeared is found under its own
    // spelling.
    const QString resolved = text::resolvePath(path);
    const QFileInfo info(resolved);
    if (!FileExists(path) || info.isHidden())
        throw FileError(kFileNotFound, path);
    QFile file(resolved);
    if (!text::openRegularFileForReading(file))
        throw FileError(info.isReadable() ? kAccessError : kPermissionDenied, path);
    const QByteArray bytes = file.readAll();
    // readAll() returns what it got before an error, so without this test a truncated text would
    // pass for the whole file.
    if (file.error() != QFileDevice::NoError)
        throw FileError(kAccessError, path);
    return text::fromCp1252(bytes);
}

int RemoveFile(const QString& path) {
    if (isInvalidName(path))
        return kFileNotFound;
    const QByteArray native = QFile::encodeName(text::resolvePath(path));
    if (::unlink(native.constData()) == 0)
        return 0;
    // ENOTDIR means that a part of the path is not a folder, so the file cannot exist and counts
    // as missing. On Linux a folder gives EISDIR and falls to the default, 75.
    switch (errno) {
    case ENOENT:
    case ENOTDIR:
        return kFileNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return kPermissionDenied;
    default:
        return kAccessError;
    }
}

void WaitSeconds(double seconds) {
    ui::Ui& ui = ui::Ui::instance();
    ui.setBusyCursor(true);
    // Window messages run here, so other handlers may execute before this returns; callers must
    // not count on program state staying unchanged.
    ui.wait(seconds);
    ui.setBusyCursor(false);
}

} // namespace cadrelle::foundation
