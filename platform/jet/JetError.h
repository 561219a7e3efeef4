#pragma once
// Errors of the storage layer. Every failure of an open, a statement or a
// recordset operation is thrown as a JetError whose text says which file,
// which table or field, and which rule was broken, for example
// "Config.mdb: table Ini, field Section: text longer than 255 characters".

#include <QString>

#include <stdexcept>

namespace cadrelle::jet {

enum class ErrorKind {
    CannotOpen,       // file missing, unreadable, or not openable for another reason
    NotADatabase,     // the file is not a database of this program (left unchanged)
    Busy,             // another workstation held the file longer than every retry
    AlreadyExists,    // a database or table that is to be created already exists
    Syntax,           // a statement that cannot be understood
    NoSuchTable,      // unknown table
    NoSuchField,      // unknown field (column) name
    NoSuchIndex,      // unknown index name of a table
    DuplicateKey,     // a unique index refused the row
    Required,         // Null in a required field (or a field of a required index)
    TooLong,          // text longer than its field's size
    ZeroLength,       // "" in a field that does not allow zero-length text
    OutOfRange,       // number outside the field type's range
    TypeMismatch,     // a value that cannot become the field's type
    AutoNumberChange, // an AutoNumber value may not be changed
    NoCurrentRecord,  // the recordset is at EOF/BOF or on a deleted row
    NotUpdatable,     // a recordset or statement that cannot write
    InvalidOperation, // an operation out of order (Update without AddNew/Edit...)
    Io,               // disk full, I/O error, corrupt file
    Other
};

class JetError : public std::runtime_error {
  public:
    JetError(ErrorKind kind, const QString& message);

    ErrorKind kind() const { return kind_; }
    // The full text (what() holds the same in UTF-8).
    QString message() const { return message_; }

  private:
    ErrorKind kind_;
    QString message_;
};

} // namespace cadrelle::jet
