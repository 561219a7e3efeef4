#include "ProfileStrings.h"

#include "platform/settings/IniDocument.h"
#include "platform/text/Files.h"

#include <QFile>
#include <QSaveFile>

namespace cadrelle::settings {

QString profileFilePath(const QString& fileName) {
    QString path = text::normaliseSeparators(fileName.trimmed());
    if (!path.isEmpty() && !path.contains(u'/'))
        path = text::joinPath(text::programFolder(), path);
    return text::resolvePath(path);
}

QString readProfileString(const QString& section, const QString& key, const QString& defaultValue,
                          const QString& fileName) {
    QFile file(profileFilePath(fileName));
    std::optional<QString> found;
    if (file.open(QIODevice::ReadOnly))
        found = IniDocument(file.readAll()).value(section, key);
    const QString result = found.value_or(defaultValue);
    return result.left(kProfileValueMax);
}

bool writeProfileString(const QString& section, const QString& key, const QString& value,
                        const QString& fileName) {
    const QString path = profileFilePath(fileName);
    if (path.isEmpty())
        return false;
    QByteArray bytes;
    {
        QFile file(path);
        if (file.exists()) {
            if (!file.open(QIODevice::ReadOnly))
                return false;
            bytes = file.readAll();
        }
    }
    IniDocument doc(bytes);
    if (!doc.setValue(section, key, value))
        return false;
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray text = doc.toBytes();
    if (out.write(text) != text.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

} // namespace cadrelle::settings
