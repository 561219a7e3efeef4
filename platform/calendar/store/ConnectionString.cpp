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
    if (begin < text.size() && text[begin] == QLatin1Char('\'')) {
        const int end = text.indexOf(QLatin1Char('\''), begin + 1);
        path = end < 0 ? text.mid(begin + 1) : text.mid(begin + 1, end - begin - 1);
    } else {
        path = text.mid(begin);
    }
    return text::normaliseSeparators(path.trimmed());
}

} // namespace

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
