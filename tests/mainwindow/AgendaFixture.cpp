/*
 * Builds the folders and the Agenda.ini that a start of the agenda program reads, then lets a test
 * change or read single values. The constructor does the whole set-up; useInThisProcess() must
 * follow before a window is initialized in the test's own process, while a separate process gets
 * the folder through its environment.
 */
#include "AgendaFixture.h"

#include "foundation/EnCryptX.h"
#include "foundation/IniFiles.h"
#include "platform/settings/UserSettings.h"

#include <QDir>

namespace cadrelle::testing {

AgendaFolder::AgendaFolder(int n, const QString& name) {
    // The program folder comes first because Agenda.ini is written into it. The log folder is only
    // named in the ini, not created.
    QDir().mkpath(programFolder());
    QDir().mkpath(patientFolder());
    QDir().mkpath(dataFolder());
    writeIni("Cadrelle", "SharedCipherKey", kTestKey);
    writeIni(QStringLiteral("Agenda%1").arg(n), QStringLiteral("PathDB%1").arg(n), dataFolder());
    writeIni(QStringLiteral("Agenda%1").arg(n), QStringLiteral("AgendaName%1").arg(n), name);
    writeIni("Base", "BasePatientAG", patientFolder());
    writeIni("Sauvegarge", "CheminLog", logFolder());
}

void AgendaFolder::writeIni(const QString& section, const QString& key,
                            const QString& value) const {
    foundation::WriteIniValue(section, key, value, ini());
}

QString AgendaFolder::readIni(const QString& section, const QString& key) const {
    // The marker as default lets a test tell an absent key from a stored value.
    return foundation::ReadIniValue(section, key, QStringLiteral("<missing>"), ini());
}

QString AgendaFolder::commandLine(const QString& plainText) {
    foundation::EnCryptX cipher;
    return cipher.EncryptString(plainText, kTestKey, true);
}

void AgendaFolder::useInThisProcess() const {
    qputenv("CADRELLE_HOME", programFolder().toUtf8());
    settings::setUserSettingsFile(userSettings());
}

} // namespace cadrelle::testing
