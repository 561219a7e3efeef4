/*
 * Gives the program one replaceable printer service, reached through PrinterSystem::instance().
 * SystemPrinters asks the print system again at each call and checks its remembered name against
 * the answer. PdfPrinters works from a fixed list of names and turns each job into a numbered
 * file. In both, setCurrent() picks the printer and openCurrent() makes a new QPrinter for it,
 * owned by the caller.
 */
#include "Printers.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>

namespace cadrelle::forms {

namespace {
// Returns a reference so that setInstance() can assign the shared pointer; null stands for the
// default service.
PrinterSystem*& installed() {
    static PrinterSystem* system = nullptr;
    return system;
}
} // namespace

PrinterSystem::~PrinterSystem() = default;

PrinterSystem& PrinterSystem::instance() {
    if (installed())
        return *installed();
    static SystemPrinters system;
    return system;
}

PrinterSystem* PrinterSystem::setInstance(PrinterSystem* system) {
    PrinterSystem* before = installed();
    installed() = system;
    return before;
}

// ---------------------------------------------------------------------------

SystemPrinters::SystemPrinters() : current_(QPrinterInfo::defaultPrinterName()) {}

QStringList SystemPrinters::deviceNames() const {
    return QPrinterInfo::availablePrinterNames();
}

QString SystemPrinters::currentDeviceName() const {
    // A printer removed meanwhile is no longer current.
    const QStringList names = deviceNames();
    if (!current_.isEmpty() && names.contains(current_))
        return current_;
    // The remembered name stays in current_, so it counts again if that printer comes back. Until
    // then the system default is used, or else the first printer listed; value(0) gives "" for an
    // empty list.
    const QString fallback = QPrinterInfo::defaultPrinterName();
    return fallback.isEmpty() ? names.value(0) : fallback;
}

bool SystemPrinters::setCurrent(const QString& deviceName) {
    if (!deviceNames().contains(deviceName))
        return false;
    current_ = deviceName;
    return true;
}

std::unique_ptr<QPrinter> SystemPrinters::openCurrent(QString* error) {
    // The name is resolved at opening time, so a chosen printer that has gone is replaced by the
    // fallback instead of failing.
    const QString name = currentDeviceName();
    if (name.isEmpty()) {
        if (error)
            *error = QStringLiteral("Aucune imprimante n'est installée.");
        return nullptr;
    }
    auto printer =
        std::make_unique<QPrinter>(QPrinterInfo::printerInfo(name), QPrinter::HighResolution);
    printer->setPrinterName(name);
    return printer;
}

// ---------------------------------------------------------------------------

PdfPrinters::PdfPrinters(const QString& folder, const QStringList& names)
    : folder_(folder), names_(names), current_(names.value(0)) {}

bool PdfPrinters::setCurrent(const QString& deviceName) {
    if (!names_.contains(deviceName))
        return false;
    current_ = deviceName;
    return true;
}

void PdfPrinters::setBroken(const QString& deviceName, bool broken) {
    // Removing first keeps a name listed at most once, however often it is marked broken.
    broken_.removeAll(deviceName);
    if (broken)
        broken_.append(deviceName);
}

std::unique_ptr<QPrinter> PdfPrinters::openCurrent(QString* error) {
    if (current_.isEmpty()) {
        if (error)
            *error = QStringLiteral("Aucune imprimante n'est installée.");
        return nullptr;
    }
    // A printer object opened but never printed on (a preview closed
    // without printing) leaves no job: its name is taken again.
    files_ = files();
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    // The number runs across all the printers: a written "A-1.pdf" is followed by "B-2.pdf" when B
    // prints next. If that second file is never written, the next opening takes 2 again.
    const QString file =
        QDir(folder_).filePath(QStringLiteral("%1-%2.pdf").arg(current_).arg(files_.size() + 1));
    // A broken printer's path goes through a subfolder that is not created here, so writing fails
    // while that folder is absent.
    printer->setOutputFileName(
        broken_.contains(current_)
            ? QDir(folder_).filePath(QStringLiteral("no-such-folder/") + QFileInfo(file).fileName())
            : file);
    printer->setDocName(current_);
    // A broken printer's file is not recorded, so it uses up no number.
    if (!broken_.contains(current_))
        files_.append(file);
    return printer;
}

// Looks at the disk on each call, so a recorded path is listed only while its file exists.
QStringList PdfPrinters::files() const {
    QStringList written;
    for (const QString& file : files_)
        if (QFileInfo::exists(file))
            written.append(file);
    return written;
}

} // namespace cadrelle::forms
