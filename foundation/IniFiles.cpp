#include "foundation/IniFiles.h"

#include "platform/settings/ProfileStrings.h"
#include "platform/text/Files.h"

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

QString ReadAgendaIni(const QString& section, const QString& key, const QString& defaultValue) {
    return ReadIniValue(section, key, defaultValue, agendaIniPath());
}

bool WriteAgendaIni(const QString& section, const QString& key, const QString& value) {
    return WriteIniValue(section, key, value, agendaIniPath());
}

} // namespace cadrelle::foundation
