#pragma once
// Whether the print system took a print.
//
// A print on a printer of the print system (CUPS) is handed over when its
// painter ends, and the print system may refuse it then (a queue that no
// longer accepts jobs, a printer removed meanwhile, the print system
// stopped) while the painter and the printer object still say that all
// went well. A watch set up just before the print reads the outcome of that
// hand-over afterwards:
//
//     print::PrintJobWatch watch(printer);
//     QPainter painter(&printer); ... painter.end();
//     if (const QString why = watch.refusal(); !why.isEmpty()) ... say it
//
// The watch and the print run on the same thread (the print system's
// outcome is kept per thread). A printer that writes a file has nothing to
// hand over: its failures are the painter's.

#include <QString>

class QPrinter;

namespace cadrelle::print {

class PrintJobWatch {
  public:
    // Before the print on `printer`: asks the print system about that
    // printer, so that what is read afterwards is this print's outcome.
    explicit PrintJobWatch(const QPrinter& printer);

    // After the print ended: "" when the print system took the job (or the
    // printer writes a file); otherwise why not, in French, naming the
    // printer ("l'imprimante « Accueil » n'accepte pas de travaux
    // d'impression.").
    QString refusal() const;

  private:
    QString printer_; // empty for a printer that writes a file
};

} // namespace cadrelle::print
