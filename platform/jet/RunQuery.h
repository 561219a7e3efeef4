#pragma once
// One statement run to its end on a connection, rows handed to a callback
// (internal to the recordsets).

#include "platform/jet/Connection.h"
#include "platform/jet/Values.h"

#include <sqlite3.h>

#include <QVariantList>

namespace cadrelle::jet::detail {

// Runs sql once with its parameters; calls row() per row.
template <class F>
void runQuery(Connection& c, const QString& sql, const QVariantList& params, bool cache, F&& row) {
    Connection::BusyScope scope(c);
    sqlite3_stmt* s = c.acquire(sql, cache);
    int rc = SQLITE_OK;
    for (int i = 0; i < params.size() && rc == SQLITE_OK; ++i)
        rc = bindValue(s, i + 1, params[i]);
    if (rc == SQLITE_OK) {
        bool first = true;
        while ((rc = c.step(s, first)) == SQLITE_ROW) {
            first = false;
            row(s);
        }
    }
    const int code = rc;
    c.release(sql, s, cache);
    if (code != SQLITE_DONE)
        c.fail(code);
}

} // namespace cadrelle::jet::detail
