/*
 * Passes single INI settings to the profile-string layer and fixes the path of Agenda.ini for the
 * two shorthand calls. A read that fails looks just like a missing key, so agendaIniProblem()
 * tries to open the file itself and puts the cause into words. Nothing is kept between calls: the
 * path is worked out anew each time.
 */
#include "foundation/IniFiles.h"

#include "platform/settings/ProfileStrings.h"
#include "platform/text/Files.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cadrelle::foundation {

QString ReadIniValue(const QString& section, const QString& key, const QString& defaultValue,
                     const QString& fileName) {
    return settings::readProfileString(section, key, defaultValue, fileName);
}

bool WriteIniValue(const QString& section, const QString& key, const QString& value,
                   const QString& fileName) {
    return settings::writeProfileString(section, key, value, fileName);
}

QString agendaIniPath() {
    return text::joinPath(text::programFolder(), QStringLiteral("Agenda.ini"));
}

QString agendaIniProblem() {
    const QString path = settings::profileFilePath(agendaIniPath());
    const QByteArray native = QFile::encodeName(path);
    struct stat entry {};
    // lstat looks at the entry itself, so a link that leads nowhere still counts as present and
    // gets reported.
    if (::lstat(native.constData(), &entry) != 0)
        return {};
    const int fd = text::openRegularFile(path, O_RDONLY);
    // Saved at once, because the stat call below may overwrite errno.
    const int e = errno;
    if (fd >= 0) {
        ::close(fd);
        return {};
    }
    struct stat target {};
    QString why;
    // stat follows links. The kind of target is tested first; the saved errno decides only for a
    // regular file.
    if (::stat(native.constData(), &target) != 0)
        why = QStringLiteral("c'est un lien qui ne mène à aucun fichier");
    else if (S_ISDIR(target.st_mode))
        why = QStringLiteral("c'est un dossier");
    else if (!S_ISREG(target.st_mode))
        why = QStringLiteral("ce n'est pas un fichier ordinaire");
    else if (e == EACCES || e == EPERM)
        why = QStringLiteral("droits d'accès insuffisants");
    else
        why = QString::fromLocal8Bit(std::strerror(e));
    return QStringLiteral("Le fichier Agenda.ini ne peut pas être ouvert (%1) : %2").arg(why, path);
}

QString ReadAgendaIni(const QString& section, const QString& key, const QString& defaultValue) {
    return ReadIniValue(section, key, defaultValue, agendaIniPath());
}

bool WriteAgendaIni(const QString& section, const QString& key, const QString& value) {
    return WriteIniValue(section, key, value, agendaIniPath());
}

} // namespace cadrelle::foundation
