// Page setup, preview and printing of the calendar from the main window.
//
// A print goes to the program's current printer (platform/forms
// Printers.h), unless the user printed from the preview's own button to
// the printer or file of their choice. A print that cannot be done (no
// printer installed, a printer that cannot take the job, a job the print
// system refuses) is reported on the status bar; nothing else is said, as
// the rest of the window reports its failures there too.
#include "frmMain.h"

#include "PrintPages.h"

#include "foundation/IniFiles.h"
#include "foundation/modCadrelle.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/calendar/views/CalendarPrinter.h"
#include "platform/forms/Printers.h"

#include <QDateTime>
#include <QPrinter>
#include <QStatusBar>

namespace cadrelle::mainwindow {

void frmMain::setPrintCommands() {
    setMenuCommand(QStringLiteral("mnuPageSetup"), [this] { mnuPageSetup_Click(); });
    setMenuCommand(QStringLiteral("mnuPrintPreview"), [this] { mnuPrintPreview_Click(); });
    setMenuCommand(QStringLiteral("mnuPrintCalendar"), [this] { mnuPrintCalendar_Click(); });
}

void frmMain::mnuPageSetup_Click() {
    // A cancel is not told apart: the keys then hold the unchanged values.
    CalendarControl->showPageSetup();
    for (const auto& [key, value] : printRangeKeys(CalendarControl->printOptions()))
        foundation::WriteAgendaIni(foundation::program().AgendaName, key, value);
}

void frmMain::mnuPrintPreview_Click() {
    calendar::PrintOptions& options = CalendarControl->printOptions();
    options.previewTitle = QStringLiteral("Cadrelle");
    setPageTexts(options, foundation::program().AgendaName, QDateTime::currentDateTime());
    // The preview's own print button starts on the current printer.
    const std::unique_ptr<QPrinter> printer = forms::PrinterSystem::instance().openCurrent(nullptr);
    QPrinter none(QPrinter::HighResolution);
    QString failure;
    if (CalendarControl->printPreview(printer ? *printer : none, &failure) ==
            calendar::CalendarPrinter::PreviewEnd::Printed &&
        !failure.isEmpty())
        StatusBar->showMessage(QStringLiteral("Impression impossible : ") + failure);
}

void frmMain::mnuPrintCalendar_Click() {
    setPageTexts(CalendarControl->printOptions(), foundation::program().AgendaName,
                 QDateTime::currentDateTime());
    QString why;
    forms::PrinterSystem& printers = forms::PrinterSystem::instance();
    const std::unique_ptr<QPrinter> printer = printers.openCurrent(&why);
    // Every print is shown first, on the current printer. One command, one
    // job at most: a print from the preview's own button went to the printer
    // or the file the user chose in its print dialog, and nothing more is
    // printed; a cancel in that print dialog prints nothing; a preview
    // closed without its print dialog prints on the current printer.
    QPrinter none(QPrinter::HighResolution);
    QString failure;
    switch (CalendarControl->printPreview(printer ? *printer : none, &failure)) {
    case calendar::CalendarPrinter::PreviewEnd::Printed:
        if (!failure.isEmpty())
            StatusBar->showMessage(QStringLiteral("Impression impossible : ") + failure);
        return;
    case calendar::CalendarPrinter::PreviewEnd::PrintCancelled:
        return;
    case calendar::CalendarPrinter::PreviewEnd::Closed:
        break;
    }
    if (!printer) {
        StatusBar->showMessage(QStringLiteral("Impression impossible : ") + why);
        return;
    }
    QString refusal;
    if (!CalendarControl->printCalendar(*printer, &refusal))
        StatusBar->showMessage(
            QStringLiteral("Impression impossible : ") +
            (refusal.isEmpty() ? QStringLiteral("l'imprimante « ") + printers.currentDeviceName() +
                                     QStringLiteral(" » n'a pas pu imprimer l'agenda.")
                               : refusal));
}

} // namespace cadrelle::mainwindow
