#include "platform/jet/AccessFile.h"

#include "platform/jet/AccessReader.h"
#include "platform/jet/JetError.h"
#include "platform/text/Files.h"

#include <mdbtools.h>

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cstring>
#include <vector>

namespace cadrelle::jet::detail {

namespace {

constexpr int kOffsetMask = 0x1fff;
constexpr size_t kDefaultBindSize = MDB_BIND_SIZE;

// Takes a string that libmdb allocated with g_malloc.
QString takeText(char* s) {
    const QString out = QString::fromUtf8(s ? s : "");
    g_free(s);
    return out;
}

template <class T> T readLe(const unsigned char* p) {
    return qFromLittleEndian<T>(p);
}

// Jet keeps at most 255 columns a table, deleted ones included.
constexpr unsigned kMaxColumns = 255;

// The file is damaged: a JetError naming it, what was wrong in the
// technical text.
[[noreturn]] void damaged(const QString& path, const QString& what) {
    throw JetError(ErrorKind::NotADatabase,
                   QStringLiteral("%1: the Access file is damaged: %2 (%3)")
                       .arg(QFileInfo(path).fileName(), what, path),
                   damagedAccessText(path));
}

// The file's own page numbers: what a page reference may name.
struct Pages {
    QFile* raw = nullptr;
    qint64 pageSize = 0;
    quint64 count = 0;
};

// Damage unless page lies within the file.
void checkPage(const QString& path, const Pages& pages, quint64 page, const QString& what) {
    if (page >= pages.count)
        damaged(path, QStringLiteral("%1 names page %2, past the end of the file (%3 pages)")
                          .arg(what)
                          .arg(page)
                          .arg(pages.count));
}

// Every page of the table's definition (a chain of pages, each naming the
// next at byte 4) lies within the file.
void checkDefinitionPages(const QString& path, const Pages& pages, quint64 first,
                          const QString& table) {
    const QString what = QStringLiteral("the definition of table %1").arg(table);
    quint64 page = first;
    for (quint64 hops = 0; page != 0; ++hops) {
        checkPage(path, pages, page, what);
        unsigned char next[4];
        if (hops > pages.count || !pages.raw->seek(qint64(page) * pages.pageSize + 4) ||
            pages.raw->read(reinterpret_cast<char*>(next), 4) != 4)
            damaged(path, what + QStringLiteral(" cannot be read"));
        page = readLe<quint32>(next);
    }
}

// Every page the table's page map (its usage map) names lies within the
// file: libmdb reads a page past the end as the end of the table, and its
// rows would be missing without a word. A map is either a bitmap from a
// first page (kind 0) or a list of map pages, each a bitmap of the pages
// that follow from its own range (kind 1).
void checkPageMap(const QString& path, const Pages& pages, const MdbTableDef* t,
                  const QString& table) {
    const QString what = QStringLiteral("the page map of table %1").arg(table);
    const unsigned char* map = t->usage_map;
    const size_t size = t->map_sz;
    // The highest page a bitmap marks, from page first on (0 when none).
    auto highest = [](const unsigned char* bits, size_t bytes, quint64 first) -> quint64 {
        for (size_t i = bytes; i-- > 0;)
            if (bits[i])
                for (int b = 7; b >= 0; --b)
                    if (bits[i] & (1u << b))
                        return first + quint64(i) * 8 + quint64(b) + 1;
        return 0;
    };
    if (!map || size < 5)
        damaged(path, what + QStringLiteral(" is missing"));
    if (map[0] == 0) {
        if (const quint64 end = highest(map + 5, size - 5, readLe<quint32>(map + 1)))
            checkPage(path, pages, end - 1, what);
        return;
    }
    if (map[0] != 1)
        damaged(path, what + QStringLiteral(" is of an unknown kind (%1)").arg(map[0]));
    const quint64 perPage = quint64(pages.pageSize - 4) * 8;
    QByteArray bitmap;
    for (size_t k = 0; 1 + 4 * (k + 1) <= size; ++k) {
        const quint32 mapPage = readLe<quint32>(map + 1 + 4 * k);
        if (mapPage == 0)
            continue;
        checkPage(path, pages, mapPage, what);
        if (!pages.raw->seek(qint64(mapPage) * pages.pageSize + 4))
            damaged(path, what + QStringLiteral(" cannot be read"));
        bitmap = pages.raw->read(pages.pageSize - 4);
        if (bitmap.size() != pages.pageSize - 4)
            damaged(path, what + QStringLiteral(" cannot be read"));
        if (const quint64 end = highest(reinterpret_cast<const unsigned char*>(bitmap.constData()),
                                        size_t(bitmap.size()), k * perPage))
            checkPage(path, pages, end - 1, what);
    }
}

// The catalogue (MSysObjects, whose definition is page 2) holds every row
// its definition counts, on pages within the file: a catalogue cut short
// would leave tables out without a word.
void checkCatalogue(MdbHandle* mdb, const QString& path, const Pages& pages) {
    MdbCatalogEntry entry{};
    entry.mdb = mdb;
    entry.object_type = MDB_TABLE;
    entry.table_pg = 2;
    std::strcpy(entry.object_name, "MSysObjects");
    const QString name = QStringLiteral("MSysObjects");
    checkDefinitionPages(path, pages, 2, name);
    MdbTableDef* t = mdb_read_table(&entry);
    if (!t)
        damaged(path, QStringLiteral("its catalogue cannot be read"));
    struct Free {
        MdbTableDef* t;
        ~Free() { mdb_free_tabledef(t); }
    } freeTable{t};
    checkPageMap(path, pages, t, name);
    if (t->num_cols == 0 || t->num_cols > 255 || !mdb_read_columns(t) || !t->columns ||
        t->columns->len < t->num_cols)
        damaged(path, QStringLiteral("its catalogue cannot be read"));
    mdb_rewind_table(t);
    quint64 rows = 0;
    while (mdb_fetch_row(t))
        ++rows;
    if (rows != t->num_rows)
        damaged(path, QStringLiteral("its catalogue holds %1 rows, its definition counts %2")
                          .arg(rows)
                          .arg(t->num_rows));
}

// Bytes a value of the column type takes in the row (text: its own size).
int valueBytes(int type, int size) {
    switch (type) {
    case MDB_BOOL:
        return 0; // held in the null mask
    case MDB_BYTE:
        return 1;
    case MDB_INT:
        return 2;
    case MDB_LONGINT:
    case MDB_COMPLEX:
    case MDB_FLOAT:
        return 4;
    case MDB_MONEY:
    case MDB_DOUBLE:
    case MDB_DATETIME:
        return 8;
    case MDB_REPID:
        return 16;
    case MDB_NUMERIC:
        return 17;
    case MDB_MEMO:
        return std::max(size, int(MDB_MEMO_OVERHEAD));
    default:
        return size;
    }
}

// The layer's field for a libmdb column; false for a column that is not read.
bool fieldOf(const MdbColumn* col, bool jet4, FieldDef* out) {
    const QString name = QString::fromUtf8(col->name);
    switch (col->col_type) {
    case MDB_BOOL:
        *out = FieldDef::yesNo(name);
        return true;
    case MDB_BYTE:
        *out = FieldDef::integer(name);
        out->type = FieldType::Byte;
        out->size = 1;
        return true;
    case MDB_INT:
        *out = FieldDef::integer(name);
        return true;
    case MDB_LONGINT:
    case MDB_COMPLEX:
        *out = col->is_long_auto ? FieldDef::autoNumber(name) : FieldDef::longInteger(name);
        return true;
    case MDB_MONEY:
        *out = FieldDef::doubleNumber(name);
        out->type = FieldType::Currency;
        return true;
    case MDB_FLOAT:
        *out = FieldDef::doubleNumber(name);
        out->type = FieldType::Single;
        out->size = 4;
        return true;
    case MDB_DOUBLE:
    case MDB_NUMERIC:
        *out = FieldDef::doubleNumber(name);
        return true;
    case MDB_DATETIME:
        *out = FieldDef::dateTime(name);
        return true;
    case MDB_TEXT: {
        // Jet 4 gives the size in bytes of UCS-2, Jet 3 in characters.
        int size = jet4 ? col->col_size / 2 : col->col_size;
        *out = FieldDef::text(name, qBound(1, size, 255));
        return true;
    }
    case MDB_REPID:
        *out = FieldDef::text(name, 38);
        return true;
    case MDB_MEMO:
        *out = FieldDef::memo(name, true);
        return true;
    default: // binary, OLE object
        return false;
    }
}

} // namespace

struct AccessFile::Handle {
    MdbHandle* mdb = nullptr;
    // Per table: the catalogue entry and, per libmdb column, the field it
    // gives (-1: not read).
    struct Table {
        MdbCatalogEntry* entry = nullptr;
        std::vector<int> fieldOfColumn;
        std::vector<int> typeOfColumn;
        // The most columns a row may hold: the table's own, and those it
        // had before columns were deleted (the definition keeps that count).
        unsigned maxColumns = 0;
    };
    QList<Table> tables;
    qint64 fileSize = 0;
    quint64 pages = 0;
    ~Handle() {
        if (mdb)
            mdb_close(mdb);
    }
};

bool AccessFile::hasSignature(const QByteArray& head) {
    return head.mid(4).startsWith("Standard Jet DB") || head.mid(4).startsWith("Standard ACE DB");
}

bool AccessFile::looksLikeAccess(const QByteArray& head) {
    // Page 0 of every Jet and ACE file starts 00 01 00 00: one damaged byte
    // leaves either that or the signature.
    return hasSignature(head) || head.startsWith(QByteArray("\0\x01\0\0", 4));
}

bool AccessFile::isAccessFile(const QString& path) {
    QFile f(path);
    if (!text::openRegularFileForReading(f))
        return false;
    return looksLikeAccess(f.read(32));
}

AccessFile::AccessFile(const QString& path) : h_(std::make_unique<Handle>()), path_(path) {
    const QFileInfo info(path);
    if (!info.isFile())
        throw JetError(
            ErrorKind::CannotOpen,
            QStringLiteral("%1: the database file does not exist (%2)").arg(info.fileName(), path));
    {
        QFile head(path);
        QString error;
        if (!text::openRegularFileForReading(head, &error))
            throw JetError(ErrorKind::CannotOpen,
                           QStringLiteral("%1: the file cannot be read: %2 (%3)")
                               .arg(info.fileName(), error, path));
        if (!hasSignature(head.read(32)))
            damaged(path, QStringLiteral("not an Access file: its signature is damaged"));
    }
    // Read only: libmdb opens the file with "r" and never writes to it.
    h_->mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    if (!h_->mdb)
        damaged(path, QStringLiteral("its first page cannot be read"));
    // A file cut short (a copy broken off) ends inside a page: libmdb would
    // read what is left without a word.
    const qint64 pageSize = h_->mdb->fmt->pg_size;
    h_->fileSize = info.size();
    if (h_->fileSize < 3 * pageSize || h_->fileSize % pageSize != 0)
        damaged(path, QStringLiteral("its size, %1 bytes, is not a whole number of pages of %2")
                          .arg(h_->fileSize)
                          .arg(pageSize));
    QFile raw(path);
    if (!raw.open(QIODevice::ReadOnly))
        throw JetError(ErrorKind::CannotOpen, QStringLiteral("%1: the file cannot be read: %2 (%3)")
                                                  .arg(info.fileName(), raw.errorString(), path));
    const Pages pages{&raw, pageSize, quint64(h_->fileSize / pageSize)};
    h_->pages = pages.count;
    checkCatalogue(h_->mdb, path, pages);
    if (!mdb_read_catalog(h_->mdb, MDB_TABLE))
        damaged(path, QStringLiteral("its catalogue cannot be read"));
    const bool jet4 = h_->mdb->f->jet_version != MDB_VER_JET3;
    for (unsigned i = 0; i < h_->mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(h_->mdb->catalog, i));
        if (entry->object_type != MDB_TABLE)
            continue;
        const QString name = QString::fromUtf8(entry->object_name);
        if (name.isEmpty())
            damaged(path, QStringLiteral("a table has no name"));
        checkPage(path, pages, entry->table_pg,
                  QStringLiteral("the catalogue entry of table ") + name);
        if (!mdb_is_user_table(entry)) {
            // Not read, but a system table on pages past the end is a file
            // cut short all the same.
            if (MdbTableDef* t = mdb_read_table(entry)) {
                struct Free {
                    MdbTableDef* t;
                    ~Free() { mdb_free_tabledef(t); }
                } freeTable{t};
                checkDefinitionPages(path, pages, entry->table_pg, name);
                checkPageMap(path, pages, t, name);
            }
            continue;
        }
        if (table(name))
            damaged(path, QStringLiteral("two tables are named %1").arg(name));
        checkDefinitionPages(path, pages, entry->table_pg, name);
        MdbTableDef* t = mdb_read_table(entry);
        if (!t)
            damaged(path, QStringLiteral("the definition of table %1 cannot be read").arg(name));
        struct Free {
            MdbTableDef* t;
            ~Free() { mdb_free_tabledef(t); }
        } freeTable{t};
        // Without its page map, libmdb reads through a null pointer.
        checkPageMap(path, pages, t, name);
        if (t->num_cols == 0 || t->num_cols > kMaxColumns || !mdb_read_columns(t) || !t->columns ||
            t->columns->len < t->num_cols)
            damaged(path, QStringLiteral("the columns of table %1 cannot be read").arg(name));
        mdb_read_indices(t);
        // libmdb leaves no list (or a short one) when the count is wrong.
        if (t->num_idxs > 0 && (!t->indices || t->indices->len < t->num_idxs))
            damaged(path, QStringLiteral("the index list of table %1 cannot be read").arg(name));
        TableDef def;
        def.name = name;
        Handle::Table ht;
        ht.entry = entry;
        unsigned char counts[2] = {0, 0};
        const qint64 at =
            qint64(entry->table_pg) * pageSize + h_->mdb->fmt->tab_num_cols_offset - 4;
        if (!raw.seek(at) || raw.read(reinterpret_cast<char*>(counts), 2) != 2)
            damaged(path, QStringLiteral("the definition of table %1 cannot be read").arg(name));
        ht.maxColumns = std::max<unsigned>(readLe<quint16>(counts), t->num_cols);
        QStringList columnNames;
        for (unsigned c = 0; c < t->num_cols; ++c) {
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(t->columns, c));
            if (!col)
                damaged(path, QStringLiteral("the columns of table %1 cannot be read").arg(name));
            // Jet names are never empty and differ in more than case.
            const QString columnName = QString::fromUtf8(col->name);
            if (columnName.isEmpty())
                damaged(path, QStringLiteral("a column of table %1 has no name").arg(name));
            for (const QString& other : columnNames)
                if (sameName(other, columnName))
                    damaged(path, QStringLiteral("two columns of table %1 are named %2")
                                      .arg(name, columnName));
            columnNames << columnName;
            FieldDef f;
            ht.typeOfColumn.push_back(col->col_type);
            if (fieldOf(col, jet4, &f)) {
                ht.fieldOfColumn.push_back(int(def.fields.size()));
                def.fields << f;
            } else {
                ht.fieldOfColumn.push_back(-1);
            }
        }
        for (unsigned k = 0; k < t->num_idxs; ++k) {
            auto* x = static_cast<MdbIndex*>(g_ptr_array_index(t->indices, k));
            if (!x || x->num_keys > MDB_MAX_IDX_COLS)
                damaged(path, QStringLiteral("an index of table %1 cannot be read").arg(name));
            if (x->index_type == 2 || x->num_keys == 0) // a relation, not an index
                continue;
            IndexDef idx;
            idx.name = QString::fromUtf8(x->name);
            if (idx.name.isEmpty())
                damaged(path, QStringLiteral("an index of table %1 has no name").arg(name));
            for (const IndexDef& other : def.indexes)
                if (sameName(other.name, idx.name))
                    damaged(
                        path,
                        QStringLiteral("two indexes of table %1 are named %2").arg(name, idx.name));
            idx.primary = x->index_type == 1;
            idx.unique = idx.primary || (x->flags & MDB_IDX_UNIQUE);
            idx.required = idx.primary || (x->flags & MDB_IDX_REQUIRED);
            idx.ignoreNulls = (x->flags & MDB_IDX_IGNORENULLS) != 0;
            bool readable = true;
            for (unsigned j = 0; j < x->num_keys; ++j) {
                const int c = x->key_col_num[j] - 1;
                if (c < 0 || c >= int(ht.fieldOfColumn.size()) || ht.fieldOfColumn[c] < 0) {
                    readable = false;
                    break;
                }
                idx.fields << IndexField{def.fields[ht.fieldOfColumn[c]].name,
                                         x->key_col_order[j] == MDB_DESC};
            }
            if (readable)
                def.indexes << idx;
        }
        if (def.fields.isEmpty())
            continue;
        tables_ << def;
        h_->tables << ht;
    }
}

AccessFile::~AccessFile() = default;

QString AccessFile::fileName() const {
    return QFileInfo(path_).fileName();
}

int AccessFile::jetVersion() const {
    return h_->mdb->f->jet_version == MDB_VER_JET3 ? 3 : 4;
}

const TableDef* AccessFile::table(const QString& name) const {
    for (const TableDef& t : tables_)
        if (sameName(t.name, name))
            return &t;
    return nullptr;
}

void AccessFile::readRows(const QString& name,
                          const std::function<void(const QVariantList&)>& row) {
    int which = -1;
    for (int i = 0; i < tables_.size() && which < 0; ++i)
        if (sameName(tables_[i].name, name))
            which = i;
    if (which < 0)
        throw JetError(ErrorKind::NoSuchTable,
                       QStringLiteral("%1: table %2 does not exist").arg(fileName(), name));
    const TableDef& def = tables_[which];
    const Handle::Table& ht = h_->tables[which];
    MdbHandle* mdb = h_->mdb;
    MdbTableDef* t = mdb_read_table(ht.entry);
    if (!t)
        damaged(path_, QStringLiteral("table %1 cannot be read").arg(def.name));
    struct Free {
        MdbTableDef* t;
        ~Free() { mdb_free_tabledef(t); }
    } freeTable{t};
    if (!t->usage_map || t->map_sz < 5 || t->num_cols != ht.fieldOfColumn.size() ||
        !mdb_read_columns(t) || !t->columns || t->columns->len < t->num_cols)
        damaged(path_, QStringLiteral("table %1 cannot be read").arg(def.name));
    // Rows read, to be matched with the count the definition keeps.
    quint64 rows = 0;
    const qint64 pageSize = mdb->fmt->pg_size;
    std::vector<MdbField> fields(t->num_cols);
    QVariantList values(def.fields.size());
    mdb_rewind_table(t);
    while (mdb_fetch_row(t)) {
        ++rows;
        // libmdb's bound texts cannot tell Null from "", so the row just
        // read (still in the page buffer) is cracked again here.
        int start = 0;
        size_t size = 0;
        if (mdb_find_row(mdb, int(t->cur_row) - 1, &start, &size) != 0)
            damaged(path_,
                    QStringLiteral("a row of table %1 cannot be found in its page").arg(def.name));
        // The count is the row's own: it fills no more fields than the table
        // has columns, and a count beyond what the table ever had is damage.
        const int n = mdb_crack_row(t, start & kOffsetMask, size, fields.data());
        if (n < 0 || unsigned(n) > ht.maxColumns)
            damaged(path_,
                    QStringLiteral("a row of table %1 holds %2 columns, the table at most %3")
                        .arg(def.name)
                        .arg(n)
                        .arg(ht.maxColumns));
        for (QVariant& v : values)
            v = QVariant();
        const unsigned char* page = mdb->pg_buf;
        const int present = std::min(n, int(t->num_cols));
        for (int i = 0; i < present; ++i) {
            const MdbField& f = fields[size_t(i)];
            if (f.colnum < 0 || size_t(f.colnum) >= ht.fieldOfColumn.size())
                continue;
            const int to = ht.fieldOfColumn[size_t(f.colnum)];
            if (to < 0)
                continue;
            const int type = ht.typeOfColumn[size_t(f.colnum)];
            if (type == MDB_BOOL) {
                // The null bit is the value.
                values[to] = !f.is_null;
                continue;
            }
            if (f.is_null)
                continue;
            if (f.start < 0 || f.siz < 0 || f.start + qint64(valueBytes(type, f.siz)) > pageSize)
                damaged(path_,
                        QStringLiteral("a value of table %1 lies outside its page").arg(def.name));
            const unsigned char* p = page + f.start;
            switch (type) {
            case MDB_BYTE:
                values[to] = int(p[0]);
                break;
            case MDB_INT:
                values[to] = int(readLe<qint16>(p));
                break;
            case MDB_LONGINT:
            case MDB_COMPLEX:
                values[to] = int(readLe<qint32>(p));
                break;
            case MDB_MONEY:
                values[to] = double(readLe<qint64>(p)) / 10000.0;
                break;
            case MDB_FLOAT:
                values[to] = double(readLe<float>(p));
                break;
            case MDB_DOUBLE:
            case MDB_DATETIME: // the OLE date, as stored
                values[to] = readLe<double>(p);
                break;
            case MDB_NUMERIC: {
                auto* col = static_cast<MdbColumn*>(g_ptr_array_index(t->columns, f.colnum));
                values[to] =
                    takeText(mdb_numeric_to_string(mdb, f.start, col->col_scale, col->col_prec))
                        .toDouble();
                break;
            }
            case MDB_REPID:
                values[to] = takeText(mdb_uuid_to_string(page, f.start));
                break;
            case MDB_TEXT:
                values[to] =
                    takeText(mdb_col_to_string(mdb, mdb->pg_buf, f.start, MDB_TEXT, f.siz));
                break;
            case MDB_MEMO: {
                // libmdb converts into a buffer of its bind size: make it
                // large enough for the whole memo.
                const quint32 head = readLe<quint32>(p);
                const quint32 length = head & 0x3fffffffu;
                if (length > h_->fileSize)
                    damaged(
                        path_,
                        QStringLiteral("a memo of table %1 is longer than the file").arg(def.name));
                // Not in the row: the page holding it (or its first part).
                if (!(head & 0x80000000u) && length > 0 && f.siz >= 8 &&
                    (readLe<quint32>(p + 4) >> 8) >= h_->pages)
                    damaged(path_,
                            QStringLiteral("a memo of table %1 names page %2, past the end of the "
                                           "file (%3 pages)")
                                .arg(def.name)
                                .arg(readLe<quint32>(p + 4) >> 8)
                                .arg(h_->pages));
                mdb_set_bind_size(mdb, std::max(kDefaultBindSize, size_t(length) * 3 + 16));
                values[to] =
                    takeText(mdb_col_to_string(mdb, mdb->pg_buf, f.start, MDB_MEMO, f.siz));
                mdb_set_bind_size(mdb, kDefaultBindSize);
                break;
            }
            default:
                break;
            }
        }
        row(values);
    }
    // Rows on pages libmdb skipped (a page that names another table, a row
    // it could not place) are missing: the definition counts them.
    if (rows != t->num_rows)
        damaged(path_, QStringLiteral("table %1 holds %2 rows, its definition counts %3")
                           .arg(def.name)
                           .arg(rows)
                           .arg(t->num_rows));
}

} // namespace cadrelle::jet::detail
