/*
 * Converts a list of icon ids to and from comma-separated text; a parsed list replaces the held
 * one only after every part has been read.
 */
#include "platform/calendar/model/CustomIcons.h"

#include <QStringList>

namespace cadrelle::calendar {

QString CustomIcons::saveToText() const {
    QStringList parts;
    for (int id : ids_)
        parts << QString::number(id);
    return parts.join(QLatin1Char(','));
}

bool CustomIcons::loadFromText(const QString& text) {
    QList<int> loaded;
    if (!text.trimmed().isEmpty()) {
        for (const QString& part : text.split(QLatin1Char(','))) {
            bool ok = false;
            const int id = part.trimmed().toInt(&ok);
            // An empty part fails as well, so "12,,4" is rejected whole.
            if (!ok)
                return false;
            loaded.append(id);
        }
    }
    ids_ = loaded;
    return true;
}

} // namespace cadrelle::calendar
