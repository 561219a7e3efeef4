/*
 * Keeps Jet table definitions as rows in ordinary SQLite tables and rebuilds them from there.
 * createCatalogue lays out the tables, writeCatalogue adds the rows of one table, and
 * readCatalogue puts the rows back together as TableDef objects, matching them by table name and
 * position. A file without _jet_tables is described from SQLite's own schema instead. The
 * statements run through query, which takes each one from the Connection and gives it back
 * uncached. No transaction is opened here, so a caller that writes must already hold one for the
 * rows to land together.
 */
#include "platform/jet/Catalogue.h"

#include "platform/jet/Connection.h"
#include "platform/jet/SchemaSql.h"
#include "platform/jet/Values.h"

#include <sqlite3.h>

#include <QHash>

namespace cadrelle::jet::detail {

namespace {

// Runs sql with its parameters and calls row() for each result row.
template <class F>
void query(Connection& c, const QString& sql, const QVariantList& params, F&& row) {
    sqlite3_stmt* s = c.acquire(sql, false);
    // SQLite numbers its parameters from 1, so params[0] goes to ?1.
    for (int i = 0; i < params.size(); ++i)
        bindValue(s, i + 1, params[i]);
    int rc;
    // Just the first step may be started again on a busy file. Once row() has seen a row, a
    // restart would hand it the same rows twice.
    bool first = true;
    while ((rc = c.step(s, first)) == SQLITE_ROW) {
        first = false;
        row(s);
    }
    // Given back before the result is judged, because fail() throws and the statement would be
    // left open.
    c.release(QString(), s, false);
    if (rc != SQLITE_DONE)
        c.fail(rc);
}

void exec(Connection& c, const QString& sql, const QVariantList& params = {}) {
    query(c, sql, params, [](sqlite3_stmt*) {});
}

QString text(sqlite3_stmt* s, int col) {
    // An SQL NULL comes as a null pointer with length 0, which gives a null QString.
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, col)),
                             sqlite3_column_bytes(s, col));
}

bool hasCatalogue(Connection& c) {
    bool found = false;
    query(c,
          QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = "
                         "'_jet_tables'"),
          {}, [&](sqlite3_stmt*) { found = true; });
    return found;
}

// Builds definitions from what SQLite itself declares. No index is read, so the definitions carry
// none.
QList<TableDef> describeForeign(Connection& c) {
    QList<TableDef> out;
    QStringList names;
    // The names are gathered first, so that this query has ended before the one per table begins.
    // "sqlite_" has seven characters, hence substr(name, 1, 7), which drops internal tables such
    // as sqlite_sequence.
    query(c,
          // Not LIKE: the connection's LIKE is Jet's, which knows no ESCAPE.
          QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                         "substr(name, 1, 7) <> 'sqlite_' ORDER BY rowid"),
          {}, [&](sqlite3_stmt* s) { names << text(s, 0); });
    for (const QString& name : names) {
        TableDef t;
        t.name = name;
        query(c, QStringLiteral("SELECT name, type, \"notnull\" FROM pragma_table_info(?1)"),
              {name}, [&](sqlite3_stmt* s) {
                  FieldDef f;
                  f.name = text(s, 0);
                  int size = 0;
                  // The declared type text gives both the type and a size. The size is kept for
                  // Text fields, and other types get 0.
                  f.type = fieldTypeOfDeclared(text(s, 1), &size);
                  f.size = f.type == FieldType::Text ? size : 0;
                  // The column information says nothing about empty text, so it is allowed.
                  f.allowZeroLength = true;
                  f.required = sqlite3_column_int(s, 2) != 0;
                  // Taken before the append, so the first field gets 0, the second 1.
                  f.ordinalPosition = int(t.fields.size());
                  t.fields << f;
              });
        out << t;
    }
    return out;
}

} // namespace

void createCatalogue(Connection& c, int formatVersion, const QString& locale) {
    // The tables are tied together by table_name and position alone, without foreign keys. That is
    // why readCatalogue has to check each link itself.
    const char* statements[] = {
        "CREATE TABLE _jet_database (key TEXT PRIMARY KEY, value TEXT)",
        "CREATE TABLE _jet_tables (position INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, "
        "attributes INTEGER NOT NULL)",
        "CREATE TABLE _jet_fields (table_name TEXT NOT NULL, position INTEGER NOT NULL, "
        "name TEXT NOT NULL, type INTEGER NOT NULL, size INTEGER NOT NULL, "
        "attributes INTEGER NOT NULL, ordinal INTEGER NOT NULL, allow_zero_length INTEGER NOT "
        "NULL, required INTEGER NOT NULL, PRIMARY KEY (table_name, position))",
        "CREATE TABLE _jet_indexes (table_name TEXT NOT NULL, position INTEGER NOT NULL, "
        "name TEXT NOT NULL, sqlite_name TEXT NOT NULL, is_primary INTEGER NOT NULL, "
        "is_unique INTEGER NOT NULL, is_required INTEGER NOT NULL, ignore_nulls INTEGER NOT "
        "NULL, clustered INTEGER NOT NULL, PRIMARY KEY (table_name, position))",
        "CREATE TABLE _jet_index_fields (table_name TEXT NOT NULL, index_position INTEGER NOT "
        "NULL, position INTEGER NOT NULL, field TEXT NOT NULL, descending INTEGER NOT NULL, "
        "PRIMARY KEY (table_name, index_position, position))",
        "CREATE TABLE _jet_autonumber (table_name TEXT NOT NULL, field TEXT NOT NULL, "
        "last INTEGER NOT NULL, PRIMARY KEY (table_name, field))",
    };
    // There is no IF NOT EXISTS: a second call on the same file fails at the first statement.
    for (const char* s : statements)
        exec(c, QString::fromLatin1(s));
    const QString put = QStringLiteral("INSERT INTO _jet_database (key, value) VALUES (?1, ?2)");
    // The value column is text, so the number is stored as digits and turned back by
    // Connection::formatVersion.
    exec(c, put, {QStringLiteral("format_version"), QString::number(formatVersion)});
    exec(c, put, {QStringLiteral("locale"), locale});
    exec(c, put, {QStringLiteral("layout"), QStringLiteral("1")});
}

void writeCatalogue(Connection& c, const TableDef& def) {
    // The position is one past the highest so far: 1 in an empty table (coalesce gives 0), 4 after
    // 1, 2 and 3. A name already recorded breaks the UNIQUE rule, and the call throws before any
    // field is written.
    exec(c,
         QStringLiteral("INSERT INTO _jet_tables (position, name, attributes) VALUES "
                        "((SELECT coalesce(max(position), 0) + 1 FROM _jet_tables), ?1, ?2)"),
         {def.name, def.attributes});
    for (int i = 0; i < def.fields.size(); ++i) {
        const FieldDef& f = def.fields[i];
        // position is the place in def.fields and gives the order for reading back. A negative
        // ordinal means none was given and is replaced by that place: the third field with -1 gets
        // 2.
        exec(c,
             QStringLiteral("INSERT INTO _jet_fields (table_name, position, name, type, size, "
                            "attributes, ordinal, allow_zero_length, required) VALUES "
                            "(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"),
             {def.name, i, f.name, int(f.type), f.size, f.attributes,
              f.ordinalPosition < 0 ? i : f.ordinalPosition, f.allowZeroLength ? 1 : 0,
              f.required ? 1 : 0});
    }
    for (int i = 0; i < def.indexes.size(); ++i) {
        const IndexDef& x = def.indexes[i];
        // The place i is stored as position here and as index_position in the rows below, which
        // ties the fields to their index.
        exec(c,
             QStringLiteral("INSERT INTO _jet_indexes (table_name, position, name, sqlite_name, "
                            "is_primary, is_unique, is_required, ignore_nulls, clustered) VALUES "
                            "(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"),
             {def.name, i, x.name, sqliteIndexName(def.name, x.name), x.primary ? 1 : 0,
              x.unique ? 1 : 0, x.required ? 1 : 0, x.ignoreNulls ? 1 : 0, x.clustered ? 1 : 0});
        // The field name is copied from the table's field, not from the index, so both rows carry
        // one spelling. Each index field must therefore name a field of def; createTable validates
        // def before it gets here.
        for (int k = 0; k < x.fields.size(); ++k)
            exec(c,
                 QStringLiteral("INSERT INTO _jet_index_fields (table_name, index_position, "
                                "position, field, descending) VALUES (?1, ?2, ?3, ?4, ?5)"),
                 {def.name, i, k, def.field(x.fields[k].name)->name,
                  x.fields[k].descending ? 1 : 0});
    }
}

QList<TableDef> readCatalogue(Connection& c) {
    if (!hasCatalogue(c))
        return describeForeign(c);
    QList<TableDef> out;
    // Maps a table's name, in its exact spelling, to its place in out, so that the later queries
    // need no search.
    QHash<QString, int> byName;
    query(c, QStringLiteral("SELECT name, attributes FROM _jet_tables ORDER BY position"), {},
          [&](sqlite3_stmt* s) {
              TableDef t;
              t.name = text(s, 0);
              t.attributes = sqlite3_column_int(s, 1);
              // The size before the append is the place the table is about to take.
              byName.insert(t.name, int(out.size()));
              out << t;
          });
    query(c,
          QStringLiteral("SELECT table_name, name, type, size, attributes, ordinal, "
                         "allow_zero_length, required FROM _jet_fields ORDER BY table_name, "
                         "position"),
          {}, [&](sqlite3_stmt* s) {
              const auto it = byName.constFind(text(s, 0));
              // Rows whose table is not in _jet_tables are passed over.
              if (it == byName.constEnd())
                  return;
              FieldDef f;
              f.name = text(s, 1);
              f.type = FieldType(sqlite3_column_int(s, 2));
              f.size = sqlite3_column_int(s, 3);
              f.attributes = sqlite3_column_int(s, 4);
              f.ordinalPosition = sqlite3_column_int(s, 5);
              f.allowZeroLength = sqlite3_column_int(s, 6) != 0;
              f.required = sqlite3_column_int(s, 7) != 0;
              out[*it].fields << f;
          });
    // Sorted by position, so that an index lands at the list place its field rows refer to.
    query(c,
          QStringLiteral("SELECT table_name, name, is_primary, is_unique, is_required, "
                         "ignore_nulls, clustered FROM _jet_indexes ORDER BY table_name, position"),
          {}, [&](sqlite3_stmt* s) {
              const auto it = byName.constFind(text(s, 0));
              if (it == byName.constEnd())
                  return;
              IndexDef x;
              x.name = text(s, 1);
              x.primary = sqlite3_column_int(s, 2) != 0;
              x.unique = sqlite3_column_int(s, 3) != 0;
              x.required = sqlite3_column_int(s, 4) != 0;
              x.ignoreNulls = sqlite3_column_int(s, 5) != 0;
              x.clustered = sqlite3_column_int(s, 6) != 0;
              out[*it].indexes << x;
          });
    query(c,
          QStringLiteral("SELECT table_name, index_position, field, descending FROM "
                         "_jet_index_fields ORDER BY table_name, index_position, position"),
          {}, [&](sqlite3_stmt* s) {
              const auto it = byName.constFind(text(s, 0));
              if (it == byName.constEnd())
                  return;
              const int index = sqlite3_column_int(s, 1);
              QList<IndexDef>& indexes = out[*it].indexes;
              // index_position serves directly as a list place. With two indexes 0 and 1 are
              // accepted, and a row with 2 is passed over instead of reading past the end.
              if (index < 0 || index >= indexes.size())
                  return;
              indexes[index].fields << IndexField{text(s, 2), sqlite3_column_int(s, 3) != 0};
          });
    return out;
}

QString catalogueValue(Connection& c, const QString& key) {
    if (!hasCatalogue(c))
        return {};
    // key is the primary key, so at most one row comes; without one the null string is returned.
    QString value;
    query(c, QStringLiteral("SELECT value FROM _jet_database WHERE key = ?1"), {key},
          [&](sqlite3_stmt* s) { value = text(s, 0); });
    return value;
}

} // namespace cadrelle::jet::detail
