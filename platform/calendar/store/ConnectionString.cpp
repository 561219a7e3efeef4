#include "platform/calendar/store/ConnectionString.h"

#include "platform/text/Files.h"

namespace cadrelle::calendar {

namespace {

QString dataSourceOf(const QString& text) {
    static const QString key = QStringLiteral("Data Source=");
    const int at = text.indexOf(key, 0, Qt::CaseInsensitive);
    if (at < 0)
        return {};
    int begin = at + key.size();
    QString path;
    if (begin < text.size() && (text[begin] == QLatin1Char('\'') || text[begin] == QLatin1Char('"'))) {
        // A quoted value: a quote of the same kind doubled stands for itself.
        const QChar quote = text[begin];
        for (int i = begin + 1; i < text.size(); ++i) {
            if (text[i] == quote) {
                if (i + 1 < text.size() && text[i + 1] == quote) {
                    path += quote;
                    ++i;
                    continue;
                }
                break;
            }
            path += text[i];
        }
    } else {
        path = text.mid(begin);
    }
    return text::normaliseSeparators(path.trimmed());
}

} // namespace

QString quotedConnectionValue(const QString& value) {
    QString doubled = value;
    doubled.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

QString accessConnectionString(const QString& path) {
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") +
           quotedConnectionValue(path) + QLatin1Char(';');
}

ConnectionInfo parseConnectionString(const QString& connection) {
    ConnectionInfo info;
    const QString text = connection.trimmed();
    auto starts = [&](const char* head) {
        return text.startsWith(QLatin1String(head), Qt::CaseInsensitive);
    };
    if (starts("Provider=Microsoft.Jet.OLEDB.4.0;")) {
        info.kind = StoreKind::Access;
        info.dataSource = dataSourceOf(text);
    } else if (starts("Provider=XML;")) {
        info.kind = StoreKind::Xml;
        info.dataSource = dataSourceOf(text);
    } else if (starts("Provider=Custom;")) {
        info.kind = StoreKind::Custom;
        info.rest = text.mid(16);
    } else if (starts("Provider=MAPI;")) {
        info.kind = StoreKind::Mapi;
    }
    return info;
}

} // namespace cadrelle::calendar
