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

// Folder of the running test executable (the build's bin folder), where the
// other built programs lie.
QString binFolder();

} // namespace cadrelle::testing
