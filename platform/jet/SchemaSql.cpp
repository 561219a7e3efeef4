/*
 * Turns a table definition into SQLite statements and reads parts of that text back.
 * validateTableDef() belongs before tableStatements(), which looks up index fields without testing
 * that they exist. Declared types carry the field type, so fieldTypeOfDeclared() can recover it
 * from the schema. CHECK constraints and the AutoNumber triggers hold the rules inside the
 * database, and their names or messages have the form that parseRuleName() takes apart when a
 * statement fails.
 */
#include "platform/jet/SchemaSql.h"

#include "platform/jet/JetError.h"

#include <QSet>

namespace cadrelle::jet::detail {

// Doubling the inner quotes keeps a name with spaces, quotes or SQL keywords one identifier.
QString quoteIdentifier(const QString& name) {
    QString out = name;
    out.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QString quoteString(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

// The text does two jobs: SQLite derives the column's affinity from it, and fieldTypeOfDeclared()
// maps it back to the field type. A change here needs the same change there.
QString declaredType(const FieldDef& f) {
    switch (f.type) {
    case FieldType::Boolean:
        return QStringLiteral("BIT");
    case FieldType::Byte:
        return QStringLiteral("TINYINT");
    case FieldType::Integer:
        return QStringLiteral("SMALLINT");
    case FieldType::Long:
        return f.isAutoIncrement() ? QStringLiteral("COUNTER") : QStringLiteral("INTEGER");
    case FieldType::Currency:
        return QStringLiteral("CURRENCY");
    case FieldType::Single:
        return QStringLiteral("FLOAT");
    case FieldType::Double:
        return QStringLiteral("DOUBLE");
    case FieldType::Date:
        // REAL affinity (contains "REAL"), and still says it is a date.
        return QStringLiteral("DATETIME REAL");
    case FieldType::Text:
        return QStringLiteral("VARCHAR(%1)").arg(f.size);
    case FieldType::Memo:
        return QStringLiteral("LONGTEXT");
    }
    return QStringLiteral("DOUBLE");
}

// Inverse of declaredType(), ignoring case and outer spaces. COUNTER and INTEGER both give Long,
// so the result does not tell whether a field is an AutoNumber. size, when given, is 0 for all
// types but Text.
FieldType fieldTypeOfDeclared(const QString& declared, int* size) {
    const QString d = declared.trimmed().toUpper();
    if (size)
        *size = 0;
    if (d == QLatin1String("BIT"))
        return FieldType::Boolean;
    if (d == QLatin1String("TINYINT"))
        return FieldType::Byte;
    if (d == QLatin1String("SMALLINT"))
        return FieldType::Integer;
    if (d == QLatin1String("INTEGER") || d == QLatin1String("COUNTER") || d == QLatin1String("INT"))
        return FieldType::Long;
    if (d == QLatin1String("CURRENCY"))
        return FieldType::Currency;
    if (d == QLatin1String("FLOAT"))
        return FieldType::Single;
    if (d.startsWith(QLatin1String("DATETIME")))
        return FieldType::Date;
    if (d.startsWith(QLatin1String("VARCHAR"))) {
        if (size) {
            // For VARCHAR(50) the bracket is at 7, mid(8) is "50)" and dropping the last character
            // leaves 50. Without a bracket the size is 255.
            const int open = d.indexOf(QLatin1Char('('));
            *size = open < 0 ? 255 : d.mid(open + 1).chopped(1).toInt();
        }
        return FieldType::Text;
    }
    if (d == QLatin1String("LONGTEXT") || d == QLatin1String("TEXT"))
        return FieldType::Memo;
    return FieldType::Double;
}

QString sqliteIndexName(const QString& table, const QString& index) {
    return table + QLatin1Char('.') + index;
}

// Stops at the first broken rule: bad() throws, so each check may rely on those before it. Field
// and index names are compared case-folded, so Name and NAME count as the same.
void validateTableDef(const TableDef& def, const QString& fileName) {
    auto bad = [&](const QString& why) {
        throw JetError(ErrorKind::InvalidOperation,
                       QStringLiteral("%1: table %2: %3").arg(fileName, def.name, why));
    };
    if (def.name.trimmed().isEmpty())
        throw JetError(ErrorKind::InvalidOperation,
                       QStringLiteral("%1: a table needs a name").arg(fileName));
    // The AutoNumber counters live in _jet_autonumber, and SQLite keeps the sqlite_ prefix for its
    // own tables.
    if (def.name.startsWith(QLatin1String("_jet_"), Qt::CaseInsensitive) ||
        def.name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
        bad(QStringLiteral("this name is reserved"));
    if (def.fields.isEmpty())
        bad(QStringLiteral("a table needs at least one field"));
    QSet<QString> names;
    for (const FieldDef& f : def.fields) {
        if (f.name.trimmed().isEmpty())
            bad(QStringLiteral("a field needs a name"));
        if (f.name.startsWith(QLatin1String("__jet_"), Qt::CaseInsensitive))
            bad(QStringLiteral("field name %1 is reserved").arg(f.name));
        // A column called rowid would hide SQLite's own row number, which the AutoNumber trigger
        // uses to find the new row.
        if (!f.name.compare(QLatin1String("rowid"), Qt::CaseInsensitive))
            bad(QStringLiteral("field name %1 is reserved").arg(f.name));
        const QString key = f.name.toCaseFolded();
        if (names.contains(key))
            bad(QStringLiteral("field %1 appears twice").arg(f.name));
        names.insert(key);
        if (f.type == FieldType::Text && (f.size < 1 || f.size > 255))
            bad(QStringLiteral("field %1: a text size must be 1 to 255, not %2")
                    .arg(f.name)
                    .arg(f.size));
        if (f.isAutoIncrement() && f.type != FieldType::Long)
            bad(QStringLiteral("field %1: only a Long field can be an AutoNumber").arg(f.name));
    }
    QSet<QString> indexNames;
    int primaries = 0;
    for (const IndexDef& i : def.indexes) {
        if (i.name.trimmed().isEmpty())
            bad(QStringLiteral("an index needs a name"));
        const QString key = i.name.toCaseFolded();
        if (indexNames.contains(key))
            bad(QStringLiteral("index %1 appears twice").arg(i.name));
        indexNames.insert(key);
        if (i.fields.isEmpty())
            bad(QStringLiteral("index %1 has no field").arg(i.name));
        // tableStatements() dereferences the result of this same lookup, so an unknown field has
        // to be caught here.
        for (const IndexField& f : i.fields)
            if (!def.field(f.name))
                bad(QStringLiteral("index %1 names the unknown field %2").arg(i.name, f.name));
        if (i.primary)
            ++primaries;
    }
    if (primaries > 1)
        bad(QStringLiteral("a table has at most one primary index"));
}

namespace {

// Builds the constraint name that parseRuleName() later splits. It has to be quoted because a bare
// SQLite identifier cannot contain a bar.
QString rule(const QString& kind, const QString& table, const QString& field) {
    return quoteIdentifier(QStringLiteral("jet|%1|%2|%3").arg(kind, table, field));
}

// Returns the column's CHECK constraints, joined by spaces. Each one lets Null through, so whether
// a field may be empty is decided by NOT NULL alone, and an AutoNumber can be inserted as Null
// before its trigger fills it.
QString checkFor(const TableDef& def, const FieldDef& f) {
    const QString c = quoteIdentifier(f.name);
    QStringList checks;
    auto add = [&](const QString& kind, const QString& condition) {
        checks << QStringLiteral("CONSTRAINT %1 CHECK (%2 IS NULL OR (%3))")
                      .arg(rule(kind, def.name, f.name), c, condition);
    };
    auto integerRange = [&](qint64 lo, qint64 hi) {
        // SQLite keeps a value that does not fit the column's affinity, such as the text abc in a
        // SMALLINT column, so the storage class is tested as well as the range.
        add(QStringLiteral("type"), QStringLiteral("typeof(%1) = 'integer'").arg(c));
        add(QStringLiteral("range"), QStringLiteral("%1 BETWEEN %2 AND %3").arg(c).arg(lo).arg(hi));
    };
    switch (f.type) {
    case FieldType::Text:
        add(QStringLiteral("type"), QStringLiteral("typeof(%1) = 'text'").arg(c));
        // The limit is part of the rule name, as in size50, so a failure message tells the allowed
        // length by itself.
        add(QStringLiteral("size%1").arg(f.size),
            QStringLiteral("length(%1) <= %2").arg(c).arg(f.size));
        if (!f.allowZeroLength)
            add(QStringLiteral("zerolength"), QStringLiteral("length(%1) > 0").arg(c));
        break;
    case FieldType::Memo:
        add(QStringLiteral("type"), QStringLiteral("typeof(%1) = 'text'").arg(c));
        if (!f.allowZeroLength)
            add(QStringLiteral("zerolength"), QStringLiteral("length(%1) > 0").arg(c));
        break;
    case FieldType::Boolean:
        // Only 0 and -1 pass; a true value written as 1 is refused.
        add(QStringLiteral("yesno"), QStringLiteral("%1 IN (0, -1)").arg(c));
        break;
    case FieldType::Byte:
        integerRange(0, 255);
        break;
    case FieldType::Integer:
        integerRange(-32768, 32767);
        break;
    case FieldType::Long:
        integerRange(-2147483648LL, 2147483647LL);
        break;
    case FieldType::Date:
        add(QStringLiteral("type"), QStringLiteral("typeof(%1) IN ('real', 'integer')").arg(c));
        // Years 100 to 9999, the engine's range.
        add(QStringLiteral("daterange"), QStringLiteral("%1 >= -657434 AND %1 < 2958466").arg(c));
        break;
    case FieldType::Currency:
    case FieldType::Single:
    case FieldType::Double:
        // Both classes are needed: a CURRENCY column has numeric affinity, so 12.0 is stored as
        // the integer 12.
        add(QStringLiteral("type"), QStringLiteral("typeof(%1) IN ('real', 'integer')").arg(c));
        break;
    }
    return checks.join(QLatin1Char(' '));
}

// True when the field belongs to a primary index or to one marked required; its column then gets
// NOT NULL even if the field itself is not required.
bool fieldRequiredByIndex(const TableDef& def, const FieldDef& f) {
    for (const IndexDef& i : def.indexes) {
        if (!i.primary && !i.required)
            continue;
        for (const IndexField& x : i.fields)
            if (sameName(x.name, f.name))
                return true;
    }
    return false;
}

} // namespace

// The order matters when the statements are run: the indexes and triggers name the table, so it is
// created first. _jet_autonumber must already exist if the definition has an AutoNumber field.
QStringList tableStatements(const TableDef& def) {
    QStringList out;
    const QString t = quoteIdentifier(def.name);
    QStringList columns;
    for (const FieldDef& f : def.fields) {
        QString col = quoteIdentifier(f.name) + QLatin1Char(' ') + declaredType(f);
        // AutoNumber fields are filled by a trigger after the insert, so
        // they cannot be NOT NULL; they never stay Null.
        if ((f.required || fieldRequiredByIndex(def, f)) && !f.isAutoIncrement())
            col += QStringLiteral(" CONSTRAINT %1 NOT NULL")
                       .arg(rule(QStringLiteral("required"), def.name, f.name));
        if (f.type == FieldType::Text || f.type == FieldType::Memo)
            col += QStringLiteral(" COLLATE ") + QLatin1String(kCollation);
        const QString checks = checkFor(def, f);
        if (!checks.isEmpty())
            col += QLatin1Char(' ') + checks;
        columns << col;
    }
    out << QStringLiteral("CREATE TABLE %1 (%2)").arg(t, columns.join(QLatin1String(", ")));

    for (const IndexDef& i : def.indexes) {
        QStringList cols;
        QStringList notNull;
        for (const IndexField& f : i.fields) {
            // Takes the spelling from the field definition, as the index may write the name in
            // another case.
            cols << quoteIdentifier(def.field(f.name)->name) +
                        (f.descending ? QStringLiteral(" DESC") : QString());
            notNull << quoteIdentifier(def.field(f.name)->name) + QStringLiteral(" IS NOT NULL");
        }
        QString sql = QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                          .arg(i.unique || i.primary ? QStringLiteral("UNIQUE ") : QString(),
                               quoteIdentifier(sqliteIndexName(def.name, i.name)), t,
                               cols.join(QLatin1String(", ")));
        // Makes a partial index: a row with Null in even one of the index's fields is left out of
        // it.
        if (i.ignoreNulls)
            sql += QStringLiteral(" WHERE ") + notNull.join(QLatin1String(" AND "));
        out << sql;
    }

    for (const FieldDef& f : def.fields) {
        if (!f.isAutoIncrement())
            continue;
        const QString c = quoteIdentifier(f.name);
        const QString where = QStringLiteral("table_name = %1 AND field = %2")
                                  .arg(quoteString(def.name), quoteString(f.name));
        const QString base = QStringLiteral("jet|autonumber|%1|%2").arg(def.name, f.name);
        // The counter holds the last number given, so starting at 0 makes the first row 1.
        out << QStringLiteral("INSERT INTO _jet_autonumber (table_name, field, last) "
                              "VALUES (%1, %2, 0)")
                   .arg(quoteString(def.name), quoteString(f.name));
        // Raises the counter, then copies it into the new row. The counter does not go down when
        // rows are deleted, so after 1, 2, 3 and the deletion of 3 the next number is 4.
        out << QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 WHEN NEW.%3 IS NULL BEGIN "
                              "UPDATE _jet_autonumber SET last = last + 1 WHERE %4; "
                              "UPDATE %2 SET %3 = (SELECT last FROM _jet_autonumber WHERE %4) "
                              "WHERE rowid = NEW.rowid; END")
                   .arg(quoteIdentifier(base + QStringLiteral("|new")), t, c, where);
        // A number supplied by the caller moves the counter up but never down: with last at 5,
        // inserting 10 makes the next number 11, while inserting 3 leaves it at 6.
        out << QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 WHEN NEW.%3 IS NOT NULL "
                              "BEGIN UPDATE _jet_autonumber SET last = max(last, NEW.%3) "
                              "WHERE %4; END")
                   .arg(quoteIdentifier(base + QStringLiteral("|given")), t, c, where);
        // Refuses to change a number once it is set. The test for OLD being not Null lets the
        // fill-in update of the first trigger pass. The raised text is the plain rule name, ready
        // for parseRuleName().
        out << QStringLiteral("CREATE TRIGGER %1 BEFORE UPDATE OF %2 ON %3 WHEN OLD.%2 IS NOT "
                              "NULL AND NEW.%2 IS NOT OLD.%2 BEGIN SELECT RAISE(ABORT, %4); END")
                   .arg(quoteIdentifier(base + QStringLiteral("|keep")), c, t, quoteString(base));
    }
    return out;
}

// Finds the rule name behind whatever SQLite puts before it: "CHECK constraint failed:
// jet|size50|Orders|City" gives size50, Orders and City. Without the marker, or with fewer than
// four parts, it returns false and leaves out unchanged.
bool parseRuleName(const QString& message, RuleName* out) {
    const int at = message.indexOf(QLatin1String("jet|"));
    if (at < 0)
        return false;
    const QStringList parts = message.mid(at).split(QLatin1Char('|'));
    if (parts.size() < 4)
        return false;
    out->rule = parts[1];
    out->table = parts[2];
    out->field = parts[3];
    return true;
}

} // namespace cadrelle::jet::detail
