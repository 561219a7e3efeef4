#pragma once
// The temporary folder of this process (where the reader of Access files
// writes its copies) pointed at a folder of the test's own, to see what
// stays in it.

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace cadrelle::jet::testing {

class PrivateTemp {
  public:
    // A fresh folder, or the one given.
    explicit PrivateTemp(const QString& folder = {})
        : path_(folder.isEmpty() ? own_.path() : folder), old_(qgetenv("TMPDIR")),
          had_(qEnvironmentVariableIsSet("TMPDIR")) {
        qputenv("TMPDIR", QFile::encodeName(path_));
    }
    ~PrivateTemp() {
        if (had_)
            qputenv("TMPDIR", old_);
        else
            qunsetenv("TMPDIR");
    }
    PrivateTemp(const PrivateTemp&) = delete;
    PrivateTemp& operator=(const PrivateTemp&) = delete;

    QString path() const { return path_; }
    // What the reader left there (the tests' own folders aside).
    QStringList left() const {
        return QDir(path_).entryList({"cadrelle-mdbread*"}, QDir::AllEntries | QDir::Hidden |
                                                                QDir::System |
                                                                QDir::NoDotAndDotDot);
    }

  private:
    cadrelle::testing::TempFolder own_;
    QString path_;
    QByteArray old_;
    bool had_;
};

} // namespace cadrelle::jet::testing
