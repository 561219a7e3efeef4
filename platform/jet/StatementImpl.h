#pragma once
// Inside of Statement (internal).

#include "platform/jet/Connection.h"
#include "platform/jet/TableDef.h"

#include <QList>
#include <QString>

#include <memory>

struct sqlite3_stmt;

namespace cadrelle::jet::detail {

class StatementImpl {
  public:
    StatementImpl(std::shared_ptr<Connection> conn, const QString& sql);
    ~StatementImpl();

    std::shared_ptr<Connection> conn;
    QString sql; // cache key
    sqlite3_stmt* stmt = nullptr;
    bool stepped = false; // a step ran since the last reset
    bool inWrite = false; // this statement opened the write transaction
    qint64 changes = 0;
    QList<int> columns; // visible result columns (hidden "__jet_" ones left out)
    // Jet type of each result column from its declared type, looked up once;
    // false in typed[i] for an expression (no declared type).
    QList<bool> typed;
    QList<FieldType> types;

    void resetIfStepped();
    void finishWrite(bool ok);
};

} // namespace cadrelle::jet::detail
