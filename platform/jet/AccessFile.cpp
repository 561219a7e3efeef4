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
    ~Handle() {
        if (mdb)
            mdb_close(mdb);
    }
};

bool AccessFile::isAccessFile(const QString& path) {
    QFile f(path);
    if (!text::openRegularFileForReading(f))
        return false;
    const QByteArray head = f.read(32);
    return head.mid(4).startsWith("Standard Jet DB") || head.mid(4).startsWith("Standard ACE DB");
}

AccessFile::AccessFile(const QString& path) : h_(std::make_unique<Handle>()), path_(path) {
    const QFileInfo info(path);
    if (!info.isFile())
        throw JetError(
            ErrorKind::CannotOpen,
            QStringLiteral("%1: the database file does not exist (%2)").arg(info.fileName(), path));
    if (!isAccessFile(path))
        throw JetError(ErrorKind::NotADatabase,
                       QStringLiteral("%1: not an Access file (%2)").arg(info.fileName(), path));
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
    if (!mdb_read_catalog(h_->mdb, MDB_TABLE))
        damaged(path, QStringLiteral("its catalogue cannot be read"));
    QFile raw(path);
    if (!raw.open(QIODevice::ReadOnly))
        throw JetError(ErrorKind::CannotOpen, QStringLiteral("%1: the file cannot be read: %2 (%3)")
                                                  .arg(info.fileName(), raw.errorString(), path));
    const bool jet4 = h_->mdb->f->jet_version != MDB_VER_JET3;
    for (unsigned i = 0; i < h_->mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(h_->mdb->catalog, i));
        if (entry->object_type != MDB_TABLE || !mdb_is_user_table(entry))
            continue;
        const QString name = QString::fromUtf8(entry->object_name);
        MdbTableDef* t = mdb_read_table(entry);
        if (!t)
            damaged(path, QStringLiteral("the definition of table %1 cannot be read").arg(name));
        struct Free {
            MdbTableDef* t;
            ~Free() { mdb_free_tabledef(t); }
        } freeTable{t};
        // Without its page map, libmdb reads through a null pointer.
        if (!t->usage_map || t->map_sz < 5)
            damaged(path, QStringLiteral("the page map of table %1 is missing").arg(name));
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
        for (unsigned c = 0; c < t->num_cols; ++c) {
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(t->columns, c));
            if (!col)
                damaged(path, QStringLiteral("the columns of table %1 cannot be read").arg(name));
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
    const qint64 pageSize = mdb->fmt->pg_size;
    std::vector<MdbField> fields(t->num_cols);
    QVariantList values(def.fields.size());
    mdb_rewind_table(t);
    while (mdb_fetch_row(t)) {
        // libmdb's bound texts cannot tell Null from "", so the row just
        // read (still in the page buffer) is cracked again here.
        int start = 0;
        size_t size = 0;
        if (mdb_find_row(mdb, int(t->cur_row) - 1, &start, &size) != 0)
            continue;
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
                const quint32 length = readLe<quint32>(p) & 0x3fffffffu;
                if (length > h_->fileSize)
                    damaged(
                        path_,
                        QStringLiteral("a memo of table %1 is longer than the file").arg(def.name));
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
}

} // namespace cadrelle::jet::detail
