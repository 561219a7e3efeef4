// Bounds around the LIKE conditions of a query (Connection::withLikeBounds):
// "Nom LIKE 'DUP*'" becomes
// "(Nom >= 'DUP' COLLATE JETTEXT AND Nom <= 'DUP\uFFFF...' COLLATE JETTEXT
// AND Nom LIKE 'DUP*')", which selects the same rows, and which an index of
// Nom in the text collation serves. The values are bound, never spliced.

#include "platform/jet/Connection.h"
#include "platform/jet/JetText.h"
#include "platform/jet/SchemaSql.h"

#include <sqlite3.h>

#include <algorithm>

namespace cadrelle::jet::detail {

namespace {

// A Text column compared in the text collation: its values are texts (or
// Null) of at most *size characters, ordered as the bounds are.
bool collatedTextColumn(sqlite3* db, const LikeSite& site, int* size) {
    const char* declared = nullptr;
    const char* collation = nullptr;
    const QByteArray schema = site.schema.toUtf8(), table = site.table.toUtf8(),
                     field = site.field.toUtf8();
    if (sqlite3_table_column_metadata(db, schema.constData(), table.constData(), field.constData(),
                                      &declared, &collation, nullptr, nullptr,
                                      nullptr) != SQLITE_OK)
        return false;
    if (!collation || qstricmp(collation, kCollation) != 0)
        return false;
    return fieldTypeOfDeclared(QString::fromUtf8(declared ? declared : ""), size) ==
           FieldType::Text;
}

// The upper bound for texts of at most `size` characters: no more U+FFFF
// after the beginning than such a text can hold, and one.
QString upperFor(const LikeBounds& bounds, int size) {
    const QString beginning = bounds.upper.chopped(256);
    qsizetype characters = beginning.size();
    for (QChar c : beginning)
        characters -= c.isLowSurrogate();
    return beginning + QString(std::max<qsizetype>(size - characters, 0) + 1, QChar(0xFFFF));
}

} // namespace

QString Connection::withLikeBounds(const Translation& tr, QVariantList* params) {
    if (tr.likeSites.isEmpty() || access_)
        return tr.sql;
    // A search runs the same query again: the same text, patterns and
    // linked files give the same bounds.
    QString key = tr.sql;
    for (const LikeSite& site : tr.likeSites)
        key += QChar(1) + params->value(site.parameter).toString();
    if (!tr.attachments.isEmpty()) {
        QStringList aliases;
        for (int i = 0; i < tr.attachments.size(); ++i)
            aliases << attachmentAlias(i + 1);
        const QString files = queryAttachmentFiles(aliases);
        key = files.isEmpty() ? QString() : key + QChar(1) + files;
    }
    if (const Bounded* known = key.isEmpty() ? nullptr : bounded_.object(key)) {
        *params += known->bounds;
        return known->sql;
    }
    const qsizetype given = params->size();
    struct Insert {
        qsizetype at;
        QString text;
    };
    std::vector<Insert> inserts;
    static const QString collate = QStringLiteral(" COLLATE ") + QLatin1String(kCollation);
    for (const LikeSite& site : tr.likeSites) {
        if (site.parameter < 0 || site.parameter >= params->size())
            continue;
        const QVariant pattern = params->at(site.parameter);
        if (pattern.typeId() != QMetaType::QString)
            continue;
        const std::optional<LikeBounds> bounds = likePrefixBounds(pattern.toString());
        int size = 0;
        if (!bounds || !collatedTextColumn(db_, site, &size))
            continue;
        params->append(bounds->lower);
        const QString lower = QString::number(params->size());
        // The sizes of the copy of an Access file are not enforced: the
        // bound then holds texts of any length a text field can have.
        params->append(attachedAccess(site.schema) || size < 1 || size > 255
                           ? bounds->upper
                           : upperFor(*bounds, size));
        const QString upper = QString::number(params->size());
        inserts.push_back({site.open, u'(' + site.column + QLatin1String(" >= ?") + lower +
                                          collate + QLatin1String(" AND ") + site.column +
                                          QLatin1String(" <= ?") + upper + collate +
                                          QLatin1String(" AND ")});
        inserts.push_back({site.close, QStringLiteral(")")});
    }
    // From the end, so that each place is still where the translation saw it.
    std::stable_sort(inserts.begin(), inserts.end(),
                     [](const Insert& a, const Insert& b) { return a.at > b.at; });
    QString sql = tr.sql;
    for (const Insert& i : inserts)
        sql.insert(i.at, i.text);
    if (!key.isEmpty())
        bounded_.insert(key, new Bounded{sql, params->mid(given)});
    return sql;
}

namespace {

// Rows of a statement run with no parameter; false when it fails.
template <class F> bool eachRow(sqlite3* db, const QString& sql, F&& row) {
    sqlite3_stmt* s = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &s, nullptr) != SQLITE_OK)
        return false;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW)
        row(s);
    sqlite3_finalize(s);
    return rc == SQLITE_DONE;
}

QString columnText(sqlite3_stmt* s, int i) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)),
                             sqlite3_column_bytes(s, i));
}

} // namespace

bool Connection::ensureSearchIndex(const QString& table, const QString& field) {
    sqlite3* db = handle();
    if (access_)
        return false;
    BusyScope scope(*this, true); // never waits: a busy file keeps its searches unindexed
    LikeSite column;
    column.schema = QStringLiteral("main");
    column.table = table;
    column.field = field;
    int size = 0;
    if (!collatedTextColumn(db, column, &size))
        return false;
    // An index that holds every row (not partial) and begins with the field
    // in the text collation.
    QStringList indexes;
    if (!eachRow(db, QStringLiteral("PRAGMA index_list(%1)").arg(quoteIdentifier(table)),
                 [&](sqlite3_stmt* s) {
                     if (sqlite3_column_int(s, 4) == 0)
                         indexes << columnText(s, 1);
                 }))
        return false;
    for (const QString& index : indexes) {
        bool serves = false;
        eachRow(db, QStringLiteral("PRAGMA index_xinfo(%1)").arg(quoteIdentifier(index)),
                [&](sqlite3_stmt* s) {
                    if (sqlite3_column_int(s, 0) == 0)
                        serves = sameName(columnText(s, 2), field) &&
                                 sqlite3_column_int(s, 3) == 0 &&
                                 columnText(s, 4).compare(QLatin1String(kCollation),
                                                          Qt::CaseInsensitive) == 0;
                });
        if (serves)
            return true;
    }
    if (depth_ > 0)
        return false; // never inside the caller's transaction
    const QString name = QStringLiteral("__jet_search_%1_%2").arg(table, field);
    const QByteArray create =
        QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
            .arg(quoteIdentifier(name), quoteIdentifier(table), quoteIdentifier(field))
            .toUtf8();
    return sqlite3_exec(db, create.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

} // namespace cadrelle::jet::detail
