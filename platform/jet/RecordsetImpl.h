#pragma once
// Inside of Recordset (internal). A dynaset or snapshot holds its rows,
// read at open; a table-type recordset holds only its current row and
// reads the row it moves to, in the order of its current index.

#include "platform/jet/Connection.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/TableDef.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantList>

#include <memory>
#include <optional>

struct sqlite3_stmt;

namespace cadrelle::jet::detail {

class RecordsetImpl : public PendingReader {
  public:
    // source: a table name or a Jet SQL SELECT.
    RecordsetImpl(std::shared_ptr<Connection> conn, const QString& source, RecordsetType type,
                  const LinkedFiles& linked = {});
    ~RecordsetImpl() override;
    void finishPending() noexcept override;
    RecordsetImpl(const RecordsetImpl&) = delete;
    RecordsetImpl& operator=(const RecordsetImpl&) = delete;

    // Values as stored: a date is its OLE number until value() shows it.
    struct Row {
        qint64 rowid = 0;
        QVariantList values;
    };

    std::shared_ptr<Connection> conn;
    RecordsetType type;
    bool open = true;

    // Columns as shown; origin: the table field behind each (-1: an
    // expression, which cannot be written).
    QStringList names;
    QList<FieldType> types;
    QList<bool> typed; // false: an expression without declared type
    QList<int> origin;
    std::optional<TableDef> table; // the one table written to, if any
    bool updatable = false;

    // Dynaset / snapshot. Rows of a query are read as far as the caller
    // looks (a lookup that wants the first row reads one row); the rest is
    // read when control returns to the event loop, before any write, or
    // when the count or the last row is asked for, so that no lock stays
    // held by a recordset that a form keeps open.
    QList<Row> rows;
    sqlite3_stmt* cursor = nullptr;
    QString cursorSql;
    QList<int> cursorMap;
    int cursorRowid = -1;
    bool cursorCached = true;
    bool pendingRegistered = false;
    qsizetype pos = 0;      // -1 BOF, rows.size() EOF
    bool onDeleted = false; // the row at pos was deleted: no current row

    // Table type.
    int indexNo = -1; // in table->indexes; -1: no index (file order)
    std::optional<Row> current;
    bool atEof = false, atBof = false;
    bool pendingFirst = false; // move to the first row when next observed
    bool noMatch = false;
    std::optional<QList<qint64>> order; // rowids in index order, when read

    // Edit buffer.
    EditMode mode = EditMode::None;
    QVariantList shown;  // values of the buffer (dates as OLE numbers)
    QVariantList stored; // values as they will be written (dirty ones)
    QList<bool> dirty;

    // Operations (see Recordset).
    void checkOpen() const;
    bool atEnd();
    bool atStart();
    void finishReading();
    void closeCursor();
    void resolve();
    bool hasCurrent();
    const QVariantList& currentValues();
    int column(const QString& name) const;
    int recordCount();
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    void setValue(int col, const QVariant& v);
    void addNew();
    void edit();
    void update();
    void cancelUpdate();
    void deleteRecord();
    int absolutePosition();
    void setAbsolutePosition(int position);
    QVariant valueAt(int position, int col); // as stored
    bool moveToLastModified();
    qint64 lastModified = 0; // rowid written by the last update(), 0: none
    void setIndex(const QString& name);
    bool seek(const QString& op, const QVariantList& key);

  private:
    // Texts of the table-type queries, made once per recordset.
    QString selectText;              // SELECT rowid, fields FROM table
    QHash<quint64, QString> seekSql; // per index, comparison, key shape
    QList<int> allColumns;           // 0 .. n-1

    QString selectColumns() const;
    QString orderBy(bool reverse) const;
    std::optional<Row> fetchOne(const QString& sql, const QVariantList& params);
    std::optional<Row> fetchByRowid(qint64 rowid);
    // "rowid = ?n" plus, when the row shows an AutoNumber, "AND that = ?n+1",
    // with their values appended to params: a row number that SQLite gave
    // again after a deletion then matches nothing.
    QString rowCondition(const Row& row, QVariantList* params) const;
    void reserveAutoNumbers();
    void loadOrder();
    void openTable(const QString& name);
    void openQuery(const QString& sql, const LinkedFiles& linked);
    void readRow(sqlite3_stmt* s, Row* row, int firstColumn, const QList<int>& map);
    bool fetchRow();
    bool takeStep(int rc);
    void ensureRow(qsizetype index);
    [[noreturn]] void fail(ErrorKind kind, const QString& text) const;
    [[noreturn]] void refuseWrite() const;
};

} // namespace cadrelle::jet::detail
