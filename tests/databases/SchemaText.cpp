/*
 * Turns a table definition into lines in list order, fields first and then indexes, so a
 * difference in the order of either shows up in a comparison as well.
 */
#include "SchemaText.h"

using namespace cadrelle::jet;

QStringList schemaText(const TableDef& table) {
    QStringList lines;
    for (int i = 0; i < table.fields.size(); ++i) {
        const FieldDef& f = table.fields[i];
        // Only text and memo columns can print zero=1; other types print 0 whatever their
        // definition holds.
        const bool textual = f.type == FieldType::Text || f.type == FieldType::Memo;
        // A negative ordinal is replaced by the position in the list: the third field with -1
        // prints 2.
        lines << QStringLiteral("field %1 %2 type=%3 size=%4 attr=%5 zero=%6 required=%7")
                     .arg(f.ordinalPosition < 0 ? i : f.ordinalPosition)
                     .arg(f.name)
                     .arg(int(f.type))
                     .arg(f.size)
                     .arg(f.attributes)
                     .arg(textual && f.allowZeroLength ? 1 : 0)
                     .arg(f.required ? 1 : 0);
    }
    for (const IndexDef& x : table.indexes) {
        QStringList names;
        for (const IndexField& f : x.fields)
            names << f.name + (f.descending ? QStringLiteral(" desc") : QString());
        lines << QStringLiteral("index %1 (%2) primary=%3 unique=%4 required=%5 nulls=%6 "
                                "clustered=%7")
                     .arg(x.name, names.join(u','))
                     .arg(x.primary ? 1 : 0)
                     .arg(x.unique ? 1 : 0)
                     .arg(x.required ? 1 : 0)
                     .arg(x.ignoreNulls ? 1 : 0)
                     .arg(x.clustered ? 1 : 0);
    }
    return lines;
}
