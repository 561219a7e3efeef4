#include "TestSupport.h"

#include <QCoreApplication>
#include <QFile>

#include <stdexcept>

namespace cadrelle::testing {

TempFolder::TempFolder() {
    if (!dir_.isValid())
        throw std::runtime_error("cannot create a temporary folder");
}

QString TempFolder::file(const QString& name) const { return dir_.path() + "/" + name; }

QByteArray readBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + path.toStdString());
    f.write(bytes);
}

QString copyAccessTestFile(const TempFolder& folder, const QString& name) {
    const QString source = QStringLiteral(CADRELLE_ACCESS_TESTDATA "/") + name;
    const QString copy = folder.file(name);
    if (!QFile::exists(source) || !QFile::copy(source, copy))
        return QString();
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    return copy;
}

QString binFolder() { return QCoreApplication::applicationDirPath(); }

} // namespace cadrelle::testing
