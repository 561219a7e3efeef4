/*
 * Keeps the settings values in a function-local static, built on the first call, and turns invalid
 * dates or times into empty date-times.
 */
#include "settings/SettingsValues.h"

namespace cadrelle::settings {

SettingsValues& settingsValues() {
    static SettingsValues values;
    return values;
}

QDateTime ruleDate(const QDate& date) {
    return date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime();
}

QDateTime ruleTime(const QTime& time) {
    return time.isValid() ? QDateTime(QDate(1899, 12, 30), time) : QDateTime();
}

} // namespace cadrelle::settings
