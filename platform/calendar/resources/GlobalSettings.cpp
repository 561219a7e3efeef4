/*
 * Keeps the style names in one function-local static, built when instance() is first called.
 */
#include "GlobalSettings.h"

namespace cadrelle::calendar {

GlobalSettings& GlobalSettings::instance() {
    static GlobalSettings settings;
    return settings;
}

void GlobalSettings::loadStyleResources(const QString& libraryFile, const QString& sectionName) {
    styleFile_ = libraryFile;
    styleSection_ = sectionName;
}

} // namespace cadrelle::calendar
