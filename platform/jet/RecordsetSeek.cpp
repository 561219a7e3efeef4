// Index and Seek of a table-type recordset (RecordsetImpl).

#include "platform/jet/RecordsetImpl.h"

#include "platform/jet/RunQuery.h"
#include "platform/jet/SchemaSql.h"
#include "platform/jet/Values.h"

#include <sqlite3.h>

namespace cadrelle::jet::detail {

// Chooses the index, matched by name, that seek() works on. Naming the current index again still
// calls cancelUpdate() and asks for the first row anew. An unknown name throws before any state
// has changed.
void RecordsetImpl::setIndex(const QString& name) {
    checkOpen();
    if (type != RecordsetType::Table)
        fail(ErrorKind::InvalidOperation, QStringLiteral("Index needs a table-type recordset"));
    for (int i = 0; i < table->indexes.size(); ++i) {
        if (sameName(table->indexes[i].name, name)) {
            if (i != indexNo) {
                indexNo = i;
                // order holds rowids in the sequence of the previous index, so it is kept only
                // when the same index is named again.
                order.reset();
            }
            cancelUpdate();
            pendingFirst = true;
            noMatch = false;
            return;
        }
    }
    fail(ErrorKind::NoSuchIndex, QStringLiteral("index %1 does not exist").arg(name));
}

// Builds one SELECT limited to a single row, runs it through fetchOne() and makes the result
// current. On a miss current is empty, and noMatch and atEof are set. The key may have fewer
// values than the index has fields; then only those leading fields are compared.
bool RecordsetImpl::seek(const QString& op, const QVariantList& key) {
    checkOpen();
    if (type != RecordsetType::Table || indexNo < 0)
        fail(ErrorKind::InvalidOperation,
             QStringLiteral("Seek needs a table-type recordset with an index"));
    const IndexDef& idx = table->indexes[indexNo];
    const QString o = op.trimmed();
    const bool eq = o == QLatin1String("=");
    const bool forward = eq || o == QLatin1String(">=") || o == QLatin1String(">");
    const bool strict = o == QLatin1String(">") || o == QLatin1String("<");
    if (!eq && !forward && o != QLatin1String("<=") && o != QLatin1String("<"))
        fail(ErrorKind::InvalidOperation,
             QStringLiteral("Seek comparison \"%1\" is not one of = < <= >= >").arg(op));
    if (key.isEmpty() || key.size() > idx.fields.size())
        fail(ErrorKind::InvalidOperation,
             QStringLiteral("Seek on index %1 takes 1 to %2 key values")
                 .arg(idx.name)
                 .arg(idx.fields.size()));
    cancelUpdate();
    // A first-row move left waiting by setIndex() must not replace the row found here.
    pendingFirst = false;
    onDeleted = false;
    QVariantList params;
    QStringList cols;
    bool impossible = false;
    for (int k = 0; k < key.size(); ++k) {
        const FieldDef& f = *table->field(idx.fields[k].name);
        try {
            params << coerce(f, key[k], conn->fileName(), table->name);
        } catch (const JetError& e) {
            // These kinds mean that the field cannot hold the value. For = that settles the answer
            // without a query; for the other comparisons the raw value is still bound, as it can
            // have a place in the order. Other errors go to the caller.
            if (e.kind() != ErrorKind::TooLong && e.kind() != ErrorKind::ZeroLength &&
                e.kind() != ErrorKind::OutOfRange)
                throw;
            impossible = true; // no stored value can equal it
            params << key[k];
        }
    }
    // The SQL text varies with the index, the key count, the comparison and, for =, which values
    // are Null, so each gets its own bits. Index 2 with two values, >= and no Null gives 2 << 40 |
    // 2 << 32 | 3 << 28.
    quint64 shapeKey = quint64(indexNo) << 40 | quint64(key.size()) << 32 |
                       quint64(eq        ? 1
                               : forward ? (strict ? 2 : 3)
                                         : (strict ? 4 : 5))
                           << 28;
    for (int k = 0; k < params.size() && k < 28; ++k)
        if (!params[k].isValid())
            shapeKey |= quint64(1) << k;
    if (eq && impossible) {
        noMatch = true;
        current.reset();
        atEof = true;
        return false;
    }
    if (const auto it = seekSql.constFind(shapeKey); it != seekSql.constEnd()) {
        current = fetchOne(*it, params);
        noMatch = !current;
        atEof = !current;
        atBof = false;
        return current.has_value();
    }
    for (int k = 0; k < key.size(); ++k)
        cols << quoteIdentifier(table->field(idx.fields[k].name)->name);
    QString where;
    if (eq) {
        QStringList terms;
        for (int k = 0; k < cols.size(); ++k)
            terms << (params[k].isValid() ? QStringLiteral("%1 = ?%2").arg(cols[k]).arg(k + 1)
                                          : QStringLiteral("%1 IS NULL").arg(cols[k]));
        where = terms.join(QStringLiteral(" AND "));
        if (impossible) {
            noMatch = true;
            current.reset();
            atEof = true;
            return false;
        }
    } else {
        // Lexicographic comparison on the key's fields, each in its
        // index direction.
        QStringList alternatives;
        // Alternative j keeps the fields before j equal and lets field j go past the key. With
        // ascending fields A and B and the key (5, 7), > gives (A > 5) OR (A = 5 AND B > 7).
        for (int j = 0; j < cols.size(); ++j) {
            QStringList terms;
            for (int k = 0; k < j; ++k)
                terms << QStringLiteral("%1 = ?%2").arg(cols[k]).arg(k + 1);
            // A descending field turns the sign round: seeking forward on it means looking for
            // smaller values.
            const bool up = forward != idx.fields[j].descending;
            terms << QStringLiteral("%1 %2 ?%3")
                         .arg(cols[j], up ? QStringLiteral(">") : QStringLiteral("<"))
                         .arg(j + 1);
            alternatives << QLatin1Char('(') + terms.join(QStringLiteral(" AND ")) +
                                QLatin1Char(')');
        }
        if (!strict) {
            QStringList terms;
            for (int k = 0; k < cols.size(); ++k)
                terms << QStringLiteral("%1 = ?%2").arg(cols[k]).arg(k + 1);
            alternatives << QLatin1Char('(') + terms.join(QStringLiteral(" AND ")) +
                                QLatin1Char(')');
        }
        where = alternatives.join(QStringLiteral(" OR "));
    }
    // For < and <= the order is reversed, so that the single row taken is the nearest to the key:
    // among 3, 5 and 8, seeking < 8 finds 5, not 3.
    const QString sql = selectColumns() + QStringLiteral(" WHERE ") + where + orderBy(!forward) +
                        QStringLiteral(" LIMIT 1");
    seekSql.insert(shapeKey, sql);
    current = fetchOne(sql, params);
    noMatch = !current;
    atEof = !current;
    atBof = false;
    return current.has_value();
}

} // namespace cadrelle::jet::detail
