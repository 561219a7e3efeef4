#include "UserSettings.h"

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace cadrelle::settings {

namespace {

QString& overridePath() {
    static QString path;
    return path;
}

// The existing child (group or key) of that name whatever its case, else the
// name itself.
QString existingName(const QStringList& children, const QString& name) {
    for (const QString& c : children) {
        if (c.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    }
    return name;
}

// "application/section" as stored, following existing spellings.
QString groupPath(QSettings& s, const QString& application, const QString& section) {
    const QString app = existingName(s.childGroups(), application);
    s.beginGroup(app);
    const QString sec = existingName(s.childGroups(), section);
    s.endGroup();
    return app + u'/' + sec;
}

bool validName(const QString& name) {
    return !name.trimmed().isEmpty() && !name.contains(u'/') && !name.contains(u'\\');
}

// A settings file that is missing or regular. Anything else (a FIFO would
// hold the settings' open until a writer came) is a file that cannot be
// read, and is never replaced by a write.
bool usableFile(const QString& path) {
    const QFileInfo info(path);
    return !info.exists() || info.isFile();
}

} // namespace

void setUserSettingsFile(const QString& path) {
    overridePath() = path;
}

QString userSettingsFile() {
    if (!overridePath().isEmpty())
        return overridePath();
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Cadrelle/UserSettings.ini");
}

QString getSetting(const QString& application, const QString& section, const QString& key,
                   const QString& defaultValue) {
    if (!validName(application) || !validName(section) || !validName(key))
        return defaultValue;
    if (!usableFile(userSettingsFile()))
        return defaultValue;
    QSettings s(userSettingsFile(), QSettings::IniFormat);
    if (s.status() != QSettings::NoError)
        return defaultValue;
    s.beginGroup(groupPath(s, application, section));
    const QString k = existingName(s.childKeys(), key);
    const QVariant v = s.value(k);
    return v.isValid() ? v.toString() : defaultValue;
}

bool saveSetting(const QString& application, const QString& section, const QString& key,
                 const QString& value) {
    if (!validName(application) || !validName(section) || !validName(key) ||
        !usableFile(userSettingsFile()))
        return false;
    QSettings s(userSettingsFile(), QSettings::IniFormat);
    s.beginGroup(groupPath(s, application, section));
    s.setValue(existingName(s.childKeys(), key), value);
    s.endGroup();
    s.sync();
    return s.status() == QSettings::NoError;
}

} // namespace cadrelle::settings
