#pragma once
// Translation of Jet SQL texts into SQLite texts, in one pass over the
// text:
// - literals ('text', "text", numbers, #yyyy/mm/dd#, #hh:nn:ss#, both
//   together, US #m/d/yyyy#) become numbered parameters "?1", "?2"... with
//   their values aside (LiteralMode::Bind), so that the texts of one query
//   with other values translate to the same shape and share one prepared
//   statement; numbers after ORDER BY / GROUP BY (column positions) and
//   after TOP stay in the text;
// - [bracketed names] (blanks, accents, apostrophes) become "quoted names";
// - True / False become -1 / 0; DISTINCTROW becomes DISTINCT; "&" joins texts;
// - DELETE * FROM (or DELETE T.* FROM) becomes DELETE FROM;
// - SELECT TOP n becomes a LIMIT n at the end of that SELECT;
// - a trailing ";" (and blanks) is dropped; text after it is an error;
// - [;Database=path].Table reads a table of another file: the path is
//   listed in `attachments` and the name becomes "jetdbN".Table, so the
//   caller attaches the file under that alias with the path bound, never
//   spliced into SQL text;
// - parenthesised members joined by UNION ALL, each with its own ORDER BY,
//   keep each member's rows in the member's order, members one after the
//   other: each member gets two hidden columns (__jet_m, its number, and
//   __jet_r, the row's rank in the member's order) and the whole is ordered
//   by them (after any ORDER BY of its own). Columns whose names begin with
//   "__jet_" are hidden by Statement and Recordset.
// - each value written by INSERT ... VALUES and UPDATE ... SET goes
//   through __jet_store(table, column, value) (the column by name, or by
//   position for an INSERT without a column list), which converts it to
//   the column's type as the engine does for a recordset: 1 or -1 into a
//   Yes/No column is True, 2.5 into an integer column is 2 (half to even),
//   '2' into a number column is 2, a date text into a date column is that
//   date; a value that cannot be converted is refused with the column's
//   name. INSERT ... SELECT is not converted.
// Errors (an unclosed quote, bracket or date, a bad date, a second
// statement, a named parameter @name, :name or $name, which Jet SQL does
// not know) throw JetError(Syntax) with a text that quotes the offending
// part.

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariantList>

namespace cadrelle::jet {

enum class LiteralMode { Bind, Keep };

// A condition "column LIKE 'pattern'" standing whole in a query, the
// column read from the one table its SELECT reads: the layer may add
// bounds in the text collation around it (see likePrefixBounds), so that
// an index of the column serves the pattern's fixed beginning.
struct LikeSite {
    qsizetype open = -1;  // in sql: where the condition begins
    qsizetype close = -1; // in sql: where it ends
    QString column;       // the column as sql names it
    QString schema;       // "main", or the alias of an attachment
    QString table;        // the table it belongs to
    QString field;        // its name in that table
    int parameter = -1;   // the pattern's index in parameters
};

struct Translation {
    QString sql;
    QVariantList parameters; // values of ?1, ?2 ... (LiteralMode::Bind)
    QStringList attachments; // path of alias jetdb1, jetdb2 ...
    // Per attachment, the tables named after it ([;Database=p].Table).
    QList<QStringList> attachmentTables;
    bool writes = false;     // INSERT, UPDATE, DELETE, CREATE, DROP, ALTER
    QString writtenTable;    // INSERT and UPDATE: the table whose values are converted
    bool isSelect = false;
    // A top-level SELECT that reads one table with no join, grouping,
    // DISTINCT or UNION: that table's name, and where in `sql` a column can
    // be added at the head of the select list (as " expr AS name,": the
    // position follows the SELECT keyword and any DISTINCT or TOP n).
    QString singleTable;
    int selectListPos = -1;
    // The LIKE conditions on a column with a literal pattern (Bind mode),
    // in the order of sql.
    QList<LikeSite> likeSites;
};

Translation translateJetSql(QStringView jetSql, LiteralMode mode = LiteralMode::Bind);

// Alias of the n-th attachment (from 1): "jetdb1".
QString attachmentAlias(int n);

// Reads the inside of a Jet date literal (without the "#"): yyyy/mm/dd,
// yyyy-mm-dd, m/d/yyyy, hh:nn[:ss] [AM|PM], or a date and a time. The OLE
// date value; false when the text is no date.
bool parseJetDateLiteral(QStringView inside, double* oleDate);

} // namespace cadrelle::jet
