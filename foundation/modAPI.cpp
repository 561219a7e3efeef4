/*
 * Answers the program's questions to the system: who is logged in, on which machine, how to open a
 * document and how to decipher the command line. The one-argument DecryptParameter finds the key
 * through agendaIniPath and readSharedCipherKey, then hands over to the two-argument one, which
 * runs the cipher. A missing key is reported in a message box and comes back as an empty text.
 */
#include "modAPI.h"

#include "foundation/EnCryptX.h"
#include "foundation/IniFiles.h"
#include "platform/settings/ProfileStrings.h"
#include "platform/text/Files.h"
#include "platform/ui/Ui.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QSysInfo>
#include <QUrl>

#include <pwd.h>
#include <unistd.h>

namespace cadrelle::foundation {

namespace {

// The original calls filled a 250-character buffer.
constexpr int kNameMax = 249;

} // namespace

// Looks up the effective user's account, then $USER, then $LOGNAME, moving on only while the name
// is still empty. The name is copied at once because getpwuid returns a pointer to storage that
// later calls may overwrite.
QString GetWindowsUserName() {
    QString name;
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name)
        name = QString::fromLocal8Bit(pw->pw_name);
    if (name.isEmpty())
        name = qEnvironmentVariable("USER");
    if (name.isEmpty())
        name = qEnvironmentVariable("LOGNAME");
    return name.left(kNameMax);
}

QString GetComputerNameText() {
    return QSysInfo::machineHostName().left(kNameMax);
}

int ShellOpen(const QString& file) {
    const QString path = text::resolvePath(file);
    // Tested first so that a missing file gives 2, distinct from the 31 of a refused request.
    if (!QFileInfo::exists(path))
        return 2;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath())) ? 42
                                                                                              : 31;
}

void CloseWindowByTitle(const QString&) {}

std::optional<QString> readSharedCipherKey(const QString& iniPath) {
    const QString key =
        settings::readProfileString(QString::fromLatin1(kCipherKeySection),
                                    QString::fromLatin1(kCipherKeyName), QString(), iniPath);
    // The default passed above is empty, so a missing key and an empty value both end here.
    if (key.isEmpty())
        return std::nullopt;
    return key;
}

QString missingCipherKeyMessage(const QString& iniPath) {
    return QStringLiteral("La clé de chiffrement partagée est absente : clé \"") +
           QString::fromLatin1(kCipherKeyName) + QStringLiteral("\" de la section [") +
           QString::fromLatin1(kCipherKeySection) + QStringLiteral("] du fichier ") + iniPath;
}

QString DecryptParameter(const QString& text) {
    // Tested before the key is read, so a start without parameters shows no message even when the
    // key is missing.
    if (text.isEmpty())
        return {};
    const QString ini = agendaIniPath();
    const auto key = readSharedCipherKey(ini);
    if (!key) {
        ui::Ui::instance().msgBox(missingCipherKeyMessage(ini), ui::vbCritical,
                                  QStringLiteral("Cadrelle"));
        return {};
    }
    return DecryptParameter(text, *key);
}

QString DecryptParameter(const QString& text, const QString& key) {
    if (text.isEmpty())
        return {};
    EnCryptX cipher;
    return cipher.DecryptString(text, key, true, false);
}

} // namespace cadrelle::foundation
