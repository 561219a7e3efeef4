#pragma once
// Table definitions in the terms of the original data-access objects: field
// types with their engine constants, field attributes, indexes with their
// flags. A database is built by handing TableDefs to Database::createTable;
// Database::tableDefs reads the same structures back from the file's
// catalogue, so a test can compare a created schema with the expected one.

#include <QList>
#include <QString>

namespace cadrelle::jet {

// Field types, numbered as the engine numbers them (dbBoolean = 1 ...).
enum class FieldType : int {
    Boolean = 1,  // Yes/No, stored -1 / 0
    Byte = 2,     // 0 .. 255
    Integer = 3,  // 16-bit signed
    Long = 4,     // 32-bit signed (AutoNumber when AutoIncrement is set)
    Currency = 5, // stored as a double
    Single = 6,
    Double = 7,
    Date = 8, // OLE date (days since 1899-12-30, time as the fraction)
    Text = 10,
    Memo = 12
};

// Field attribute bits, as the engine numbers them.
namespace FieldAttribute {
constexpr int Fixed = 1;
constexpr int Variable = 2;
constexpr int AutoIncrement = 16;
} // namespace FieldAttribute

struct FieldDef {
    QString name;
    FieldType type = FieldType::Text;
    // Text: the maximum number of characters (1 to 255). Other types: the
    // engine's byte size (informative: 1 Boolean, 2 Integer, 4 Long, 8 Date,
    // 0 Memo).
    int size = 0;
    int attributes = 0; // FieldAttribute bits
    // Position reported by the catalogue; -1 means "its index in the
    // table's field list". Columns are always stored in list order.
    int ordinalPosition = -1;
    // Text and Memo only: whether "" is accepted. Ignored on other types.
    bool allowZeroLength = false;
    bool required = false; // Null refused

    bool isAutoIncrement() const { return (attributes & FieldAttribute::AutoIncrement) != 0; }

    // The usual shapes: variable text of n characters ("" allowed), memo
    // ("" refused unless asked), Yes/No, 16- and 32-bit integers, 32-bit
    // AutoNumber, date and time, double.
    static FieldDef text(const QString& name, int size, bool allowZeroLength = true);
    static FieldDef memo(const QString& name, bool allowZeroLength = false);
    static FieldDef yesNo(const QString& name);
    static FieldDef integer(const QString& name);
    static FieldDef longInteger(const QString& name);
    static FieldDef autoNumber(const QString& name);
    static FieldDef dateTime(const QString& name);
    static FieldDef doubleNumber(const QString& name);

    bool operator==(const FieldDef&) const = default;
};

struct IndexField {
    QString name;
    bool descending = false;
    bool operator==(const IndexField&) const = default;
};

// Index names belong to their table: two tables may both have "idxPrimary".
struct IndexDef {
    QString name;
    QList<IndexField> fields;
    bool primary = false;     // implies unique and required
    bool unique = false;      // Nulls do not collide with each other
    bool required = false;    // no field of the index may hold Null
    bool ignoreNulls = false; // rows with a Null in the index are left out of it
    bool clustered = false;   // recorded only

    bool operator==(const IndexDef&) const = default;
};

struct TableDef {
    QString name;
    int attributes = 0; // recorded only (0: a local table)
    QList<FieldDef> fields;
    QList<IndexDef> indexes;

    // Field or index by name, without regard to case; nullptr when missing.
    const FieldDef* field(const QString& name) const;
    const IndexDef* index(const QString& name) const;

    bool operator==(const TableDef&) const = default;
};

// Names compare without regard to case (full Unicode case folding).
bool sameName(const QString& a, const QString& b);

} // namespace cadrelle::jet
