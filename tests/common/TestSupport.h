#pragma once
// Small helpers shared by the tests.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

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

// A FIFO made at path (mkfifo) as a hostile account would plant one. A
// writer or a reader that opens it and waits for the other end would freeze
// the test: after `patience` a watchdog opens the reading end (and keeps it
// until the object goes) and, again and again, a writing end that it closes
// at once, so the test ends and released() tells that it had to.
class PlantedFifo {
  public:
    explicit PlantedFifo(const QString& path, int patienceMs = 5000);
    ~PlantedFifo();
    PlantedFifo(const PlantedFifo&) = delete;
    PlantedFifo& operator=(const PlantedFifo&) = delete;
    bool released() const { return released_; }

  private:
    QByteArray path_;
    std::mutex mutex_;
    std::condition_variable stop_;
    bool stopping_ = false;
    std::atomic<bool> released_{false};
    int readEnd_ = -1;
    std::thread watchdog_;
};

// Folder of the running test executable (the build's bin folder), where the
// other built programs lie.
QString binFolder();

} // namespace cadrelle::testing
