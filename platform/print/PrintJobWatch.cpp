#include "platform/print/PrintJobWatch.h"

#include <QPrinter>

#include <cups/cups.h>

namespace cadrelle::print {

namespace {

// The queue's name: a printer name may carry an instance after a "/".
QByteArray queueOf(const QString& printer) {
    return printer.section(QLatin1Char('/'), 0, 0).toLocal8Bit();
}

QString named(const QString& printer) {
    return QStringLiteral("l'imprimante « ") + printer + QStringLiteral(" »");
}

} // namespace

PrintJobWatch::PrintJobWatch(const QPrinter& printer) {
    if (printer.outputFormat() != QPrinter::NativeFormat || printer.printerName().isEmpty())
        return;
    printer_ = printer.printerName();
    // One request to the print system sets its last outcome for this
    // thread: an outcome of an earlier print can no longer be read as this
    // print's.
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queueOf(printer_).constData(), nullptr);
    cupsFreeDests(dest ? 1 : 0, dest);
}

QString PrintJobWatch::refusal() const {
    if (printer_.isEmpty())
        return {};
    const ipp_status_t status = cupsLastError();
    if (status < IPP_STATUS_REDIRECTION_OTHER_SITE)
        return {};
    switch (status) {
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
        return named(printer_) + QStringLiteral(" n'accepte pas de travaux d'impression.");
    case IPP_STATUS_ERROR_NOT_FOUND:
        return named(printer_) + QStringLiteral(" n'existe pas dans le système d'impression.");
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
        return QStringLiteral("le système d'impression ne répond pas : ") + named(printer_) +
               QStringLiteral(" n'a rien reçu.");
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
        return named(printer_) + QStringLiteral(" n'autorise pas cette impression.");
    default:
        break;
    }
    return named(printer_) + QStringLiteral(" a refusé l'impression (") +
           QString::fromUtf8(cupsLastErrorString()) + QStringLiteral(").");
}

} // namespace cadrelle::print
