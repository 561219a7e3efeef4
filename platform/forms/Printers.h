#pragma once
// The machine's printers and the program's current printer (the Printers
// collection and the Printer object of the forms runtime), behind one
// service that a host can replace:
//
// - SystemPrinters, the default: the printers of the print system (CUPS),
//   in its order; the current printer starts as the system's default one;
// - PdfPrinters: named printers that each write every job to a new PDF
//   file in a folder (test printers, and a way to print without a print
//   system).
//
// The current printer is the program's own choice, shared by its windows:
// a form that prints on another printer makes that one current, prints,
// and puts the former one back.

#include <QString>
#include <QStringList>

#include <memory>

class QPrinter;

namespace cadrelle::forms {

class PrinterSystem {
  public:
    virtual ~PrinterSystem();

    // The service in use: the one installed, else SystemPrinters (made on
    // first use).
    static PrinterSystem& instance();
    // Installs a service (not owned; it must outlive its installation);
    // nullptr goes back to SystemPrinters. Returns the one installed
    // before (nullptr for the default).
    static PrinterSystem* setInstance(PrinterSystem* system);

    // Device names of the installed printers, in the print system's order.
    virtual QStringList deviceNames() const = 0;
    // The current printer's device name; "" when no printer is installed.
    virtual QString currentDeviceName() const = 0;
    // Makes an installed printer current. False, and nothing changes, for
    // a name that is not installed (compared exactly).
    virtual bool setCurrent(const QString& deviceName) = 0;
    // A printer object that prints on the current printer, its pages still
    // to be laid out by the caller; null with *error set when there is no
    // printer.
    virtual std::unique_ptr<QPrinter> openCurrent(QString* error) = 0;
};

class SystemPrinters : public PrinterSystem {
  public:
    SystemPrinters();
    QStringList deviceNames() const override;
    QString currentDeviceName() const override;
    bool setCurrent(const QString& deviceName) override;
    std::unique_ptr<QPrinter> openCurrent(QString* error) override;

  private:
    QString current_;
};

class PdfPrinters : public PrinterSystem {
  public:
    // Printers of these names (in this order) writing into folder; the
    // first one is current. No name: no printer at all.
    PdfPrinters(const QString& folder, const QStringList& names);

    QStringList deviceNames() const override { return names_; }
    QString currentDeviceName() const override { return current_; }
    bool setCurrent(const QString& deviceName) override;
    std::unique_ptr<QPrinter> openCurrent(QString* error) override;

    // A broken printer accepts jobs but cannot print them (its output
    // cannot be written): the painter does not start.
    void setBroken(const QString& deviceName, bool broken);
    // The jobs printed, in order: the PDF files folder/<printer>-<n>.pdf
    // that were written (a printer object opened but never printed on
    // counts for nothing).
    QStringList files() const;

  private:
    QString folder_;
    QStringList names_;
    QStringList broken_;
    QString current_;
    QStringList files_;
};

} // namespace cadrelle::forms
