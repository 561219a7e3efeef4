/*
 * Works out which store a connection text names and takes passwords out of such texts.
 * parseConnectionString picks the kind from the head and, for the file stores, lets dataSourceOf
 * take out the path; quotedConnectionValue and accessConnectionString write a path with the
 * quoting dataSourceOf reads. connectionWithoutPassword splits the text with attributes, asks
 * isPasswordKey about both readings of each key, and joins what is kept. No call leaves state
 * behind for the next.
 */
#include "platform/calendar/store/ConnectionString.h"

#include "platform/text/Files.h"

#include <QList>
#include <QStringList>

namespace cadrelle::calendar {

namespace {

// The key is looked for anywhere in the text, without regard to case; a text without it gives an
// empty path. A quote counts only when it follows the "=" at once.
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
                // In 'C''s' the first of the two middle quotes adds one quote to the path and ++i
                // skips the second, so the path is C's; a quote that is not doubled ends it.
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

// One "key=value" of a connection text (see connectionWithoutPassword).
struct Attribute {
    QString raw;           // the text of the attribute as typed, without its ";"
    QString key;           // trimmed, "==" read as "="
    QString value;         // unquoted
    QChar quote;           // '{', '\'', '"' or none
    qsizetype valueAt = 0; // where the value (its quote included) starts in raw
    bool hasValue = false;
};

// The raw pieces joined with ";" give the text again, which connectionWithoutPassword relies on.
// So a ";" at the end adds an empty last attribute ("a=1;" gives "a=1" and ""), and an empty text
// gives one empty attribute.
QList<Attribute> attributes(const QString& text) {
    QList<Attribute> list;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (true) {
        Attribute a;
        const qsizetype begin = i;
        // The key runs to "=" ("==" is an "=" inside an OLE DB key) or ";".
        QString key;
        while (i < n && text[i] != QLatin1Char(';')) {
            if (text[i] == QLatin1Char('=')) {
                // In "a==b=c" the pair adds one "=" to the key and the single "=" ends it: key
                // "a=b", value "c".
                if (i + 1 < n && text[i + 1] == QLatin1Char('=')) {
                    key += QLatin1Char('=');
                    i += 2;
                    continue;
                }
                a.hasValue = true;
                ++i;
                break;
            }
            key += text[i++];
        }
        a.key = key.trimmed();
        if (a.hasValue) {
            while (i < n && text[i].isSpace())
                ++i;
            a.valueAt = i - begin;
            // When the text ends right after the "=", the null QChar keeps text from being read
            // past its end.
            const QChar open = i < n ? text[i] : QChar();
            if (open == QLatin1Char('{') || open == QLatin1Char('\'') || open == QLatin1Char('"')) {
                const QChar close = open == QLatin1Char('{') ? QLatin1Char('}') : open;
                a.quote = open;
                ++i;
                while (i < n) {
                    if (text[i] == close) {
                        if (i + 1 < n && text[i + 1] == close) {
                            a.value += close;
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    a.value += text[i++];
                }
            }
            qsizetype end = i;
            while (end < n && text[end] != QLatin1Char(';'))
                ++end;
            if (a.quote.isNull())
                a.value = text.mid(i, end - i).trimmed();
            i = end;
        }
        a.raw = text.mid(begin, i - begin);
        list << a;
        if (i >= n)
            break;
        ++i; // the ";"
    }
    return list;
}

QStringList wordParts(const QString& key) {
    QStringList parts;
    QString part;
    for (qsizetype i = 0; i < key.size(); ++i) {
        const QChar c = key[i];
        if (!c.isLetter()) {
            if (!part.isEmpty())
                parts << part;
            part.clear();
            continue;
        }
        if (!part.isEmpty() && c.isUpper()) {
            const QChar last = part.back();
            const bool lowerBefore = last.isLower();
            // In "SSLPassKey2" the "P" follows a capital and precedes a small letter, so "SSL"
            // ends there; the "K" follows a small letter, so "Pass" ends; the digit ends "Key".
            const bool capitalRunEnds =
                last.isUpper() && i + 1 < key.size() && key[i + 1].isLower();
            if (lowerBefore || capitalRunEnds) {
                parts << part;
                part.clear();
            }
        }
        part += c;
    }
    if (!part.isEmpty())
        parts << part;
    return parts;
}

// The key as ODBC reads it: up to the first "=" of the attribute.
QString odbcKey(const QString& raw) {
    const qsizetype at = raw.indexOf(QLatin1Char('='));
    return at < 0 ? QString() : raw.left(at).trimmed();
}

// Only the closing sign is doubled, as attributes undoubles only that one: "a}b" in braces becomes
// "{a}}b}".
QString requoted(const QString& value, QChar quote) {
    const QChar close = quote == QLatin1Char('{') ? QLatin1Char('}') : quote;
    QString doubled = value;
    doubled.replace(close, QString(2, close));
    return quote + doubled + close;
}

} // namespace

bool isPasswordKey(const QString& key) {
    const QString k = key.toLower();
    if (k.contains(QLatin1String("pwd")) || k.contains(QLatin1String("passwd")) ||
        k.contains(QLatin1String("password")))
        return true;
    for (const QString& part : wordParts(key))
        if (part.compare(QLatin1String("pass"), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString connectionWithoutPassword(const QString& connection) {
    QStringList kept;
    bool removed = false;
    for (const Attribute& a : attributes(connection)) {
        // For "PWD==s3cret" attributes reads the key "PWD=s3cret" and no value, so the first test
        // fails; odbcKey gives "PWD" and the second test catches it.
        if ((a.hasValue && isPasswordKey(a.key)) || isPasswordKey(odbcKey(a.raw))) {
            removed = true;
            continue;
        }
        // The recursion ends because a value is shorter than the text it was quoted in. A value
        // without "=" can hold no attribute to remove.
        if (!a.quote.isNull() && a.value.contains(QLatin1Char('='))) {
            const QString inner = connectionWithoutPassword(a.value);
            if (inner != a.value) {
                removed = true;
                kept << a.raw.left(a.valueAt) + requoted(inner, a.quote);
                continue;
            }
        }
        kept << a.raw;
    }
    // "UID=a;PWD=b;" keeps "UID=a" and the empty last attribute, which join to "UID=a;".
    return removed ? kept.join(QLatin1Char(';')) : connection;
}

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
    // Each head includes its ";", so a longer provider name does not match; a text that fits no
    // head keeps the kind Unknown.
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
        // 16 is the length of "Provider=Custom;".
        info.rest = text.mid(16);
    } else if (starts("Provider=MAPI;")) {
        info.kind = StoreKind::Mapi;
    }
    return info;
}

} // namespace cadrelle::calendar
