#pragma once
// Small helpers shared by the tests.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace cadrelle::testing {

// A fresh temporary folder, removed with the object. path() ends without "/".
class TempFolder {
  public:
    TempFolder();
    QString path() const { return dir_.path(); }
    // path() + "/" + name
    QString file(const QString& name) const;

  private:
    QTemporaryDir dir_;
};

QByteArray readBytes(const QString& path);
void writeBytes(const QString& path, const QByteArray& bytes);

// A copy, in folder, of one of the genuine Access test files (nwind.mdb,
// DateTestDatabase.mdb); an empty text when the test data are not there
// (the caller then skips). Tests only ever open the copy.
QString copyAccessTestFile(const TempFolder& folder, const QString& name);

// Folder of the running test executable (the build's bin folder), where the
// other built programs lie.
QString binFolder();

} // namespace cadrelle::testing
