#pragma once
// A prepared statement: the fast path for code that runs the same query
// many times. Parameters are "?" and numbered from 1. Values bind and read
// back as in Recordset (an invalid QVariant is Null; QDate/QTime/QDateTime
// bind as OLE dates; bool binds -1/0). Reading a column declared as a
// date gives a QDateTime, a Yes/No column a bool.
//
// A statement takes its prepared form from the connection's cache and
// gives it back when destroyed. It holds a read lock while a SELECT has
// rows left: step() to the end or reset() promptly.

#include "platform/jet/JetError.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace cadrelle::jet {

namespace detail {
class StatementImpl;
}

class Statement {
  public:
    Statement();
    ~Statement();
    Statement(Statement&&) noexcept;
    Statement& operator=(Statement&&) noexcept;

    int parameterCount() const;
    // Binds parameter i (from 1). Binding after a step resets the statement.
    void bind(int index, const QVariant& value);
    void bindNull(int index);
    void clearBindings(); // every parameter Null

    // Runs to the next row: true when a row is ready, false at the end (a
    // write is done then). BUSY is waited for and retried within one busy
    // time-out; other failures throw JetError.
    bool step();
    // Ready to run again (bindings kept).
    void reset();
    // Rows changed by the last finished write.
    qint64 changes() const;

    int columnCount() const;
    QString columnName(int column) const; // from 0
    QVariant value(int column) const;
    // As value(), but a number in a date column stays its OLE number (a
    // double): the caller makes the QDateTime, which costs a time-zone
    // look-up, once per distinct value.
    QVariant stored(int column) const;
    bool isNull(int column) const;
    // The number of a column stored as an integer (storedInteger) or as any
    // number (storedNumber); empty for Null, a text or a blob. For readers
    // of many rows: one call where value() would make a QVariant.
    std::optional<qint64> storedInteger(int column) const;
    std::optional<double> storedNumber(int column) const;
    QString text(int column) const;   // Null as ""
    qint64 integer(int column) const; // Null as 0
    double real(int column) const;    // Null as 0

    explicit Statement(std::unique_ptr<detail::StatementImpl> impl);

  private:
    std::unique_ptr<detail::StatementImpl> impl_;
};

} // namespace cadrelle::jet
