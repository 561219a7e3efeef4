#pragma once
// A genuine Access (Jet 3 or Jet 4) file made by another product, read
// through libmdb and never written: the file is opened for reading only,
// so its bytes stay as they are whatever the caller does.
//
// Each user table is described as a TableDef in this layer's terms, and its
// rows are handed over as values in the form the storage layer keeps them:
// Null as an invalid QVariant, distinct from "" (libmdb's own bound texts
// cannot tell them apart, so the row's null mask is read here); texts and
// memos as QString; Yes/No as bool; Byte, Integer and Long as int;
// Currency, Single and Double as double; Date/Time as the OLE number read
// from the file's raw 8 bytes (libmdb's own date text is wrong before 1900
// and past 9999-01-01's neighbours, so it is never used). Replication ids
// become their "{...}" text, decimal numbers a double. Binary and OLE-object
// columns are left out of the description: nothing here reads pictures.
//
// Only the child program cadrelle-mdbread uses it (AccessReader.h): libmdb
// is not safe on damaged files, so the agenda never parses one in its own
// process. Callers open such a file with Database::open or name it in a
// query ([;Database=path]), and get a read-only database.
//
// What is checked here, so that our own reading stays within the file and
// nothing of it goes missing without a word: its signature; its size is a
// whole number of pages; every page a definition, a page map or a memo
// names lies within the file; the catalogue and every table read hold the
// rows their definitions count; every user table's definition, page map,
// columns (at most 255) and index list can be read, and its columns and
// indexes have names, each its own; a row holds no more columns than the
// table ever had; every value lies within its page; a memo is no longer
// than the file. Anything else is NotADatabase naming the file ("La base …
// est endommagée ou illisible.").

#include "platform/jet/TableDef.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>

namespace cadrelle::jet::detail {

class AccessFile {
  public:
    // True when the file begins as an Access (Jet or ACE) file, or as a
    // damaged one: its signature, or page 0's first bytes (reading it then
    // says it is damaged).
    static bool isAccessFile(const QString& path);
    // The same for the file's first bytes.
    static bool looksLikeAccess(const QByteArray& head);
    // True when the first bytes hold the signature of an Access file.
    static bool hasSignature(const QByteArray& head);

    // Opens the file for reading. Throws JetError naming the file: CannotOpen
    // (missing, unreadable), NotADatabase (not an Access file, or damaged).
    explicit AccessFile(const QString& path);
    ~AccessFile();
    AccessFile(const AccessFile&) = delete;
    AccessFile& operator=(const AccessFile&) = delete;

    QString path() const { return path_; }
    QString fileName() const;
    // 3 or 4 (the Jet format of the file; 4 also for the later formats).
    int jetVersion() const;

    // The user tables, in the file's catalogue order, with their readable
    // fields (in column order) and their indexes (foreign-key entries left
    // out).
    const QList<TableDef>& tables() const { return tables_; }
    const TableDef* table(const QString& name) const; // case ignored

    // Calls row() with the values of every row of the table, in the file's
    // order, one value per field of table(name). Throws NoSuchTable, or
    // NotADatabase when the table is damaged.
    void readRows(const QString& name, const std::function<void(const QVariantList&)>& row);

  private:
    struct Handle;
    std::unique_ptr<Handle> h_;
    QString path_;
    QList<TableDef> tables_;
};

} // namespace cadrelle::jet::detail
