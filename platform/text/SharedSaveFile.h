#pragma once
// A file rewritten by replacement that keeps the group of the file it
// replaces.
//
// QSaveFile writes a new file beside the old one and renames it into place;
// it gives the new file the old one's mode, but the system gives it the
// writer's primary group. In a shared folder without the set-group-ID bit,
// a file of the practice's group rewritten by one account would become that
// account's group's, and the other workstations' accounts would lose it.
// Here the new file takes the old file's group before it replaces it,
// where the system allows it (the writer belongs to that group); where it
// does not, the file stays as the system makes it, and that is no error.

#include <QSaveFile>

namespace cadrelle::text {

class SharedSaveFile : public QSaveFile {
  public:
    explicit SharedSaveFile(const QString& name) : QSaveFile(name) {}
    // QSaveFile::open, then the group of the file being replaced, if any.
    bool open(OpenMode mode) override;
};

} // namespace cadrelle::text
