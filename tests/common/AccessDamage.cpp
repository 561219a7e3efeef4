#include "AccessDamage.h"

#include <QtEndian>

#include <stdexcept>

namespace cadrelle::testing {

namespace {

constexpr qsizetype kPage = 2048;
// nwind.mdb: the definition page of "Order Details" and, in a Jet 3 table
// definition, where its counts and its page map pointer lie.
constexpr qsizetype kTablePage = 415;
constexpr qsizetype kMaxColumns = 21;  // 2 bytes
constexpr qsizetype kColumnCount = 25; // 2 bytes
constexpr qsizetype kIndexCount = 27;  // 4 bytes
constexpr qsizetype kUsageMap = 35;    // 4 bytes: page << 8 | row
// Data pages: type 1, the definition page at 4, the row count at 8, then
// one 2-byte offset per row.
constexpr qsizetype kRowCount = 8;

// Byte by byte: the compiler cannot tell a whole file from an empty one.
quint16 get16(const QByteArray& b, qsizetype at) {
    return quint16(uchar(b.at(at)) | uchar(b.at(at + 1)) << 8);
}
quint32 get32(const QByteArray& b, qsizetype at) {
    return quint32(get16(b, at)) | quint32(get16(b, at + 2)) << 16;
}
void put16(QByteArray& b, qsizetype at, quint16 v) {
    qToLittleEndian(v, b.data() + at);
}
void put32(QByteArray& b, qsizetype at, quint32 v) {
    qToLittleEndian(v, b.data() + at);
}

qsizetype firstDataPage(const QByteArray& b) {
    for (qsizetype p = 1; (p + 1) * kPage <= b.size(); ++p)
        if (b[p * kPage] == 1 && get32(b, p * kPage + 4) == kTablePage)
            return p;
    throw std::runtime_error("nwind.mdb: no data page of Order Details");
}

// Every property block of the catalogue ("KKD\0", then chunks of a 4-byte
// length and a 2-byte type, the first one the list of names, type 0x80).
QList<qsizetype> propertyBlocks(const QByteArray& b) {
    QList<qsizetype> out;
    for (qsizetype at = b.indexOf(QByteArray("KKD\0", 4)); at >= 0;
         at = b.indexOf(QByteArray("KKD\0", 4), at + 1)) {
        const quint32 length = get32(b, at + 4);
        if (get16(b, at + 8) == 0x80 && length >= 6 && length < 2000)
            out << at;
    }
    return out;
}

// Replaces, inside the table's definition page, the length-prefixed name
// from by to (the same length, so that nothing moves).
void renameInDefinition(QByteArray& b, const QByteArray& from, const QByteArray& to) {
    if (from.size() != to.size())
        throw std::logic_error("a name of another length would move the definition");
    const QByteArray page = b.mid(kTablePage * kPage, kPage);
    const qsizetype at = page.indexOf(char(from.size()) + from);
    if (at < 0)
        throw std::runtime_error("nwind.mdb: no name " + from.toStdString() +
                                 " in the definition of Order Details");
    b.replace(kTablePage * kPage + at + 1, to.size(), to);
}

} // namespace

QList<AccessDamageCase> accessDamages() {
    return {{AccessDamage::TruncatedPage, "truncated page"},
            {AccessDamage::NullIndexList, "null index list"},
            {AccessDamage::ColumnCountBeyondTable, "column count beyond the table"},
            {AccessDamage::UsageMapPointingNowhere, "usage map pointing nowhere"},
            {AccessDamage::CatalogPropertiesLoop, "catalogue properties that loop"},
            {AccessDamage::CatalogPropertiesGrow, "catalogue properties that grow"},
            {AccessDamage::CutAtPageBoundary, "cut at a page boundary"},
            {AccessDamage::DataPageOfAnotherTable, "data page of another table"},
            {AccessDamage::EmptyColumnName, "empty column name"},
            {AccessDamage::DuplicateColumnName, "duplicate column name"},
            {AccessDamage::EmptyIndexName, "empty index name"},
            {AccessDamage::DuplicateIndexName, "duplicate index name"},
            {AccessDamage::DamagedHeader, "damaged header"}};
}

QString damagedAccessFile(const TempFolder& folder, AccessDamage damage, const QString& fileName) {
    TempFolder scratch;
    const QString source = copyAccessTestFile(scratch, QStringLiteral("nwind.mdb"));
    if (source.isEmpty())
        return QString();
    QByteArray b = readBytes(source);
    if (b.size() % kPage != 0 || b[kTablePage * kPage] != 2 ||
        get16(b, kTablePage * kPage + kColumnCount) != 5)
        throw std::runtime_error("nwind.mdb is not the sample these damages were made for");
    b.replace(QByteArray("Order Details"), QByteArray("Signaletiques"));
    const qsizetype table = kTablePage * kPage;
    switch (damage) {
    case AccessDamage::Sound:
        break;
    case AccessDamage::TruncatedPage:
        b.truncate(firstDataPage(b) * kPage + kPage / 2);
        break;
    case AccessDamage::NullIndexList:
        put32(b, table + kIndexCount, 1000);
        break;
    case AccessDamage::ColumnCountBeyondTable: {
        const qsizetype page = firstDataPage(b) * kPage;
        const qsizetype row = page + (get16(b, page + kRowCount + 2) & 0x1fff);
        b[row] = char(get16(b, table + kMaxColumns) + 1); // Jet 3: one byte
        break;
    }
    case AccessDamage::UsageMapPointingNowhere: {
        // Row 100 of the map's page: its offset slots emptied, it has no
        // bytes at all.
        const quint32 mapPage = get32(b, table + kUsageMap) >> 8;
        put32(b, table + kUsageMap, mapPage << 8 | 100);
        put16(b, mapPage * kPage + kRowCount + 2 + 200, 0);
        put16(b, mapPage * kPage + kRowCount + 200, 0);
        break;
    }
    case AccessDamage::CatalogPropertiesLoop:
        for (qsizetype at : propertyBlocks(b))
            put32(b, at + 4, 0);
        break;
    case AccessDamage::CutAtPageBoundary:
        b.truncate(800 * kPage);
        break;
    case AccessDamage::DataPageOfAnotherTable:
        // Owner 415 (0x019f) becomes 449 (0x01c1), the table Orders.
        b[firstDataPage(b) * kPage + 4] = char(0xc1);
        break;
    case AccessDamage::EmptyColumnName:
        renameInDefinition(b, "UnitPrice", QByteArray(9, '\0'));
        break;
    case AccessDamage::DuplicateColumnName:
        renameInDefinition(b, "UnitPrice", "ProductID");
        break;
    case AccessDamage::EmptyIndexName:
    case AccessDamage::DuplicateIndexName: {
        // The index names follow "PrimaryKey"; the second "ProductID" of
        // the page is the index's (the first is the column's).
        const QByteArray page = b.mid(table, kPage);
        const qsizetype at = page.indexOf("\x0aPrimaryKey\x09ProductID");
        if (at < 0)
            throw std::runtime_error("nwind.mdb: no index ProductID in Order Details");
        const QByteArray name = damage == AccessDamage::EmptyIndexName
                                    ? QByteArray(9, '\0')
                                    : QByteArray("OrderID\0\0", 9);
        b.replace(table + at + 12, 9, name);
        break;
    }
    case AccessDamage::DamagedHeader:
        b[4 + 9] = 'X'; // "Standard Xet DB"
        break;
    case AccessDamage::CatalogPropertiesGrow:
        // The chunk after the names: length 0 and a name of 65535
        // characters, allocated again at every turn.
        for (qsizetype at : propertyBlocks(b)) {
            const qsizetype chunk = at + 4 + get32(b, at + 4);
            if (chunk + 12 > b.size())
                continue;
            put32(b, chunk, 0);
            put16(b, chunk + 6 + 4, 0xffff);
        }
        break;
    }
    const QString path = folder.file(fileName);
    writeBytes(path, b);
    return path;
}

QString cutAccessFile(const TempFolder& folder, const QString& sample, int pages) {
    TempFolder scratch;
    const QString source = copyAccessTestFile(scratch, sample);
    if (source.isEmpty())
        return QString();
    QByteArray b = readBytes(source);
    const qsizetype pageSize = b.mid(0x14, 1) == QByteArray(1, '\0') ? 2048 : 4096;
    if (b.size() % pageSize != 0 || b.size() / pageSize <= pages)
        throw std::runtime_error(sample.toStdString() + " has not more than the pages asked for");
    b.truncate(pages * pageSize);
    const QString path = folder.file(sample);
    writeBytes(path, b);
    return path;
}

} // namespace cadrelle::testing
