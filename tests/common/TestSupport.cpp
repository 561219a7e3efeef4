/*
 * Gives tests throwaway folders, whole-file reads and writes, and a named pipe whose watchdog
 * frees an open left waiting for its other end. A folder, pipe or written file that cannot be made
 * throws, while a file that cannot be read or copied gives an empty result for the caller to
 * check. The watchdog thread and the destructor share a stop flag under one mutex.
 */
#include "TestSupport.h"

#include <QCoreApplication>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    // QFile::copy carries the source's permissions over, so the copy of a read-only file would
    // otherwise refuse writing.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    return copy;
}

PlantedFifo::PlantedFifo(const QString& path, int patienceMs) : path_(QFile::encodeName(path)) {
    if (::mkfifo(path_.constData(), 0666) != 0)
        throw std::runtime_error("cannot make the FIFO " + path.toStdString());
    watchdog_ = std::thread([this, patienceMs] {
        std::unique_lock<std::mutex> lock(mutex_);
        // True when the destructor asks to stop within the patience; released() then stays false.
        if (stop_.wait_for(lock, std::chrono::milliseconds(patienceMs),
                           [this] { return stopping_; }))
            return;
        // A writer is stuck in its open: give it a reader.
        readEnd_ = ::open(path_.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        released_ = true;
        // A reader stuck in its open (now or later): give it a writer that
        // goes at once, so that it reads the end of the file.
        do {
            const int writeEnd = ::open(path_.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writeEnd >= 0)
                ::close(writeEnd);
        } while (
            !stop_.wait_for(lock, std::chrono::milliseconds(20), [this] { return stopping_; }));
    });
}

PlantedFifo::~PlantedFifo() {
    {
        // Set under the mutex so that the flag cannot change between the watchdog's check and its
        // sleep, which would lose the wake-up.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    stop_.notify_all();
    // The thread may still set readEnd_, so it must end before the descriptor is looked at and
    // closed.
    watchdog_.join();
    if (readEnd_ >= 0)
        ::close(readEnd_);
}

QString binFolder() {
    return QCoreApplication::applicationDirPath();
}

} // namespace cadrelle::testing
