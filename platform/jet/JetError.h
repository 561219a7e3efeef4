#pragma once
// Errors of the storage layer. Every failure of an open, a statement or a
// recordset operation is thrown as a JetError whose text says which file,
// which table or field, and which rule was broken, for example
// "Config.mdb: table Ini, field Section: text longer than 255 characters".
//
// Beside that technical text (English, for logs and support), each error
// carries the sentence a user reads, in French: what went wrong, with the
// file's name ("Config.mdb est endommagé."). userText() gives both, the
// French sentence first and the technical detail on its own line; number()
// gives the engine's error number that failure messages show.

#include <QString>

#include <stdexcept>

namespace cadrelle::jet {

enum class ErrorKind {
    CannotOpen,       // file missing, unreadable, or not openable for another reason
    NotADatabase,     // the file is not a database of this program (left unchanged)
    Busy,             // another workstation held the file longer than the busy time-out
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
    // french: the user's sentence; empty gives a general one for the kind.
    JetError(ErrorKind kind, const QString& message, const QString& french = {});

    ErrorKind kind() const { return kind_; }
    // The full technical text (what() holds the same in UTF-8).
    QString message() const { return message_; }
    // What went wrong, in French, for a user.
    QString french() const;
    // The French sentence, CR LF, the technical text.
    QString userText() const;
    // The engine's error number of the kind (3044 path not valid, 3051 file
    // in use or no permission, 3026 disk full or damaged file, 3204
    // database exists, 3022 duplicate key ... 3000 any other).
    int number() const;

  private:
    ErrorKind kind_;
    QString message_;
    QString french_;
};

// The French sentence and the number of any exception: a JetError's own,
// else a general sentence followed by the exception's text, and 3000.
QString userText(const std::exception& error);
int errorNumber(const std::exception& error);

} // namespace cadrelle::jet
