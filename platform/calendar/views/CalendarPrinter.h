#pragma once
// Printing of the active view: the view's range drawn on pages with the page
// texts at the top and the bottom, to a printer or a PDF file, and the
// page-setup dialog and the preview around it.

#include "platform/calendar/views/PrintOptions.h"

#include <QString>

class QPagedPaintDevice;
class QPainter;
class QPrinter;
class QWidget;

namespace cadrelle::calendar {

class CalendarView;

class CalendarPrinter {
  public:
    // Draws the view's shown days on the painter's device, whose pages are
    // `pageRect` large (in device pixels), each page with the page texts. A
    // week or month whose days hold more than their boxes show is printed
    // with smaller lines, down to a size that still reads well; what still
    // does not fit is listed, day by day, on further pages: never an
    // appointment left out silently.
    static void renderPages(CalendarView& view, const PrintOptions& options, QPainter& painter,
                            const QRectF& pageRect, QPagedPaintDevice& device);

    // Prints the active view to the printer (its page layout and resolution).
    // False when the printer cannot be printed on (its output cannot be
    // opened or written), or when the print system did not take the job:
    // *refusal then says why, in French, naming the printer
    // (print::PrintJobWatch).
    static bool print(CalendarView& view, const PrintOptions& options, QPrinter& printer,
                      QString* refusal = nullptr);

    // Prints the active view into a PDF file; false when the file cannot be written.
    static bool printToPdf(CalendarView& view, const PrintOptions& options, const QString& path);

    // The page-setup dialog: orientation, margins and the print range;
    // true when the user confirmed (options are then changed).
    static bool pageSetup(PrintOptions& options, QWidget* parent);

    // How a preview ended.
    enum class PreviewEnd {
        Closed,         // closed without its print dialog ever opened
        Printed,        // printed from its own print button, to the printer
                        // or the file chosen in the print dialog
        PrintCancelled, // its print dialog was cancelled, then it was closed
    };
    // The print preview on `printer` (its page layout; the print dialog of
    // the preview's own print button starts on it). For a print from the
    // preview that could not be done (the printer or file could not be
    // written, the print system refused the job), *failure says why, in
    // French, naming the printer or the file.
    static PreviewEnd preview(CalendarView& view, const PrintOptions& options, QPrinter& printer,
                              QWidget* parent, QString* failure = nullptr);
};

} // namespace cadrelle::calendar
