/*
 * Fills in FieldDefs of the usual shapes and looks up fields and indexes by name. The factories go
 * through make, so what they do not set keeps the defaults of FieldDef, such as ordinalPosition -1
 * and required false. Both lookups rely on sameName, so one rule decides when two names are equal.
 */
#include "platform/jet/TableDef.h"

namespace cadrelle::jet {

namespace {
FieldDef make(const QString& name, FieldType type, int size, int attributes) {
    FieldDef f;
    f.name = name;
    f.type = type;
    f.size = size;
    f.attributes = attributes;
    return f;
}
} // namespace

FieldDef FieldDef::text(const QString& name, int size, bool allowZeroLength) {
    FieldDef f = make(name, FieldType::Text, size, FieldAttribute::Variable);
    f.allowZeroLength = allowZeroLength;
    return f;
}

FieldDef FieldDef::memo(const QString& name, bool allowZeroLength) {
    FieldDef f = make(name, FieldType::Memo, 0, FieldAttribute::Variable);
    f.allowZeroLength = allowZeroLength;
    return f;
}

FieldDef FieldDef::yesNo(const QString& name) {
    return make(name, FieldType::Boolean, 1, FieldAttribute::Fixed);
}

FieldDef FieldDef::integer(const QString& name) {
    return make(name, FieldType::Integer, 2, FieldAttribute::Fixed);
}

FieldDef FieldDef::longInteger(const QString& name) {
    return make(name, FieldType::Long, 4, FieldAttribute::Fixed);
}

FieldDef FieldDef::autoNumber(const QString& name) {
    // The type stays Long; the bits add up to 1 | 16 = 17, of which isAutoIncrement() tests the 16
    // alone.
    return make(name, FieldType::Long, 4, FieldAttribute::Fixed | FieldAttribute::AutoIncrement);
}

FieldDef FieldDef::dateTime(const QString& name) {
    return make(name, FieldType::Date, 8, FieldAttribute::Fixed);
}

FieldDef FieldDef::doubleNumber(const QString& name) {
    return make(name, FieldType::Double, 8, FieldAttribute::Fixed);
}

// Folding goes character by character and keeps the length, so the cheap size test can come first:
// "Straße" (6) and "STRASSE" (7) differ.
bool sameName(const QString& a, const QString& b) {
    // Qt folds each character's case here (accented capitals included).
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

// The pointer leads into the fields list: it holds only while this TableDef lives and the list is
// unchanged. Of duplicate names the first wins.
const FieldDef* TableDef::field(const QString& name) const {
    for (const FieldDef& f : fields)
        if (sameName(f.name, name))
            return &f;
    return nullptr;
}

const IndexDef* TableDef::index(const QString& name) const {
    for (const IndexDef& i : indexes)
        if (sameName(i.name, name))
            return &i;
    return nullptr;
}

} // namespace cadrelle::jet
