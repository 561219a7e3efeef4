/*
 * Lays a calendar view out for paper and draws it on a printer, into a PDF file or in a print
 * preview. Each of these three routes sets orientation and margins on its device, opens a painter
 * and hands both to renderPages, so the pages come out by the same steps. The view goes on the
 * first page; appointments its boxes could not hold are collected from the geometry and listed on
 * further pages. The page setup dialog edits the same options the routes read. The view is laid
 * out again at paper size for each rendering.
 */
#include "CalendarPrinter.h"

#include "CalendarView.h"

#include "platform/print/PrintJobWatch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFormLayout>
#include <QLocale>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTimeEdit>

#include <algorithm>
#include <optional>

namespace cadrelle::calendar {

// Converts to points, 72 to the inch. Margins are held either in millimetres or in hundredths of
// an inch: 10 mm gives about 28.3 points, and 100 hundredths give 72.
QMarginsF PrintOptions::marginsInPoints() const {
    const double f = marginsInMillimetres ? 72.0 / 25.4 : 72.0 / 100.0;
    return QMarginsF(marginLeft * f, marginTop * f, marginRight * f, marginBottom * f);
}

namespace {

// Heights of a week or month day-box line tried in turn on paper, from the
// screen's down to the smallest that still reads well.
constexpr int BoxLineHeights[] = {17, 14, 12, 11};

// The appointments of a day that the printed view left out.
struct Overflow {
    QDate day;
    QList<DisplayItem> items;
};

// The page texts at the top and the bottom; returns the room between them.
QRectF drawPageTexts(QPainter& p, const PrintOptions& o, const QRectF& pageRect) {
    QFont font = p.font();
    font.setFamily(QStringLiteral("Arial"));
    font.setPointSizeF(9);
    p.setFont(font);
    const QFontMetricsF fm(font, p.device());
    // The metrics are taken for the painter's device, so the line height is in device pixels and
    // follows the printer's resolution.
    const double line = fm.height() * 1.4;
    const QRectF header(pageRect.left(), pageRect.top(), pageRect.width(), line);
    const QRectF footer(pageRect.left(), pageRect.bottom() - line, pageRect.width(), line);
    p.setPen(Qt::black);
    p.drawText(header, Qt::AlignLeft | Qt::AlignVCenter, o.headerLeft);
    p.drawText(header, Qt::AlignHCenter | Qt::AlignVCenter, o.headerCenter);
    p.drawText(header, Qt::AlignRight | Qt::AlignVCenter, o.headerRight);
    p.drawText(footer, Qt::AlignLeft | Qt::AlignVCenter, o.footerLeft);
    p.drawText(footer, Qt::AlignHCenter | Qt::AlignVCenter, o.footerCenter);
    p.drawText(footer, Qt::AlignRight | Qt::AlignVCenter, o.footerRight);
    // Half a line stays free below the header and above the footer, so the body is the page height
    // less three lines. The font and pen set here stay on the painter; callers set their own font
    // afterwards.
    return QRectF(pageRect.left(), header.bottom() + line / 2, pageRect.width(),
                  footer.top() - header.bottom() - line);
}

// The numbers in hiddenItems index the view's laidOutItems(), so the geometry and that list must
// belong to the same layout. Days with nothing hidden are skipped, and an empty result means no
// further page.
QList<Overflow> overflowOf(const CalendarView& view, const ViewGeometry& g) {
    QList<Overflow> out;
    for (int d = 0; d < g.hiddenItems.size(); ++d) {
        if (g.hiddenItems[d].isEmpty())
            continue;
        Overflow o{g.days.value(d), {}};
        for (int i : g.hiddenItems[d])
            o.items.append(view.laidOutItems().value(i));
        out.append(o);
    }
    return out;
}

// The appointments the view could not show, listed day by day in columns
// on further pages, each with the page texts.
void printOverflow(QPainter& p, const PrintOptions& o, const QRectF& pageRect,
                   QPagedPaintDevice& device, const QList<Overflow>& overflow) {
    static const QLocale french(QLocale::French, QLocale::France);
    const int columns = pageRect.width() > pageRect.height() ? 3 : 2;
    QRectF body;
    double x = 0, y = 0, columnWidth = 0, lineHeight = 0;
    // Starting past the last column makes the first place() call open a page, which also sets
    // body, lineHeight and columnWidth before anything is drawn with them.
    int column = columns; // a new page first
    // Makes room for the next line. It stays in the column while the line fits, else moves to the
    // next column, and after the last one to a new page. A heading asks for two lines so that it
    // is never left alone at the foot of a column.
    auto place = [&](bool heading) {
        if (column < columns && y + lineHeight * (heading ? 2 : 1) <= body.bottom())
            return;
        if (++column >= columns) {
            device.newPage();
            body = drawPageTexts(p, o, pageRect);
            // drawPageTexts has left its own larger font on the painter, so the list font is set
            // again on each new page, before it is measured.
            QFont f(QStringLiteral("Arial"));
            f.setPointSizeF(8);
            p.setFont(f);
            lineHeight = QFontMetricsF(f, p.device()).height() * 1.2;
            columnWidth = body.width() / columns;
            column = 0;
        }
        x = body.left() + column * columnWidth;
        y = body.top();
    };
    for (const Overflow& day : overflow) {
        place(true);
        // Copied only after place(), which may just have changed the painter's font. The save and
        // restore around the heading keep bold out of the appointment lines.
        QFont bold = p.font();
        bold.setBold(true);
        p.save();
        p.setFont(bold);
        p.drawText(QRectF(x, y, columnWidth - lineHeight, lineHeight), Qt::AlignLeft,
                   french.toString(day.day, QStringLiteral("dddd d MMMM yyyy")) +
                       QStringLiteral(" (suite)"));
        p.restore();
        y += lineHeight;
        for (const DisplayItem& it : day.items) {
            place(false);
            QString line = it.allDay ? QString()
                                     : it.start.toString(QStringLiteral("HH:mm")) + u'-' +
                                           it.end.toString(QStringLiteral("HH:mm")) + u' ';
            line += it.subject;
            if (!it.location.isEmpty())
                line += QStringLiteral(" (") + it.location + u')';
            // One line height is kept free at the right as a gutter between columns; longer text
            // is cut with an ellipsis rather than wrapped, so each appointment takes exactly one
            // line.
            const QRectF r(x, y, columnWidth - lineHeight, lineHeight);
            p.drawText(r, Qt::AlignLeft,
                       QFontMetricsF(p.font(), p.device()).elidedText(line, Qt::ElideRight, r.width()));
            y += lineHeight;
        }
        y += lineHeight / 2;
    }
}

} // namespace

// Expects an active painter on the device, with the page rectangle in device pixels. The painter's
// state is restored at the end, but the device may have advanced by several pages.
void CalendarPrinter::renderPages(CalendarView& view, const PrintOptions& o, QPainter& p,
                                  const QRectF& pageRect, QPagedPaintDevice& device) {
    p.save();
    // At 300 dpi the scale is 3.125, so a body 2400 pixels wide is laid out as 768 units and
    // magnified back when drawn.
    const double scale = p.device()->logicalDpiY() / 96.0; // draw as on a 96-dpi screen
    const QRectF body = drawPageTexts(p, o, pageRect);
    const QSize size(static_cast<int>(body.width() / scale),
                     static_cast<int>(body.height() / scale));
    // Both times stay null for views without a time grid.
    QTime from, to;
    if (isTimeGridView(view.viewType())) {
        // Unless the exact range is asked for, it is widened to cover the working day: printing
        // from 9:00 with work starting at 8:00 begins at 8:00. It is never narrowed.
        from = o.printFromToExactly ? o.printFrom : std::min(o.printFrom, view.workDayStart());
        to = o.printFromToExactly ? o.printTo : std::max(o.printTo, view.workDayEnd());
    }
    // Week and month: smaller lines while a day holds more than its box.
    ViewGeometry g;
    int pixels = 12;
    // Stops at the first line height that hides nothing. If none does, g keeps the layout of the
    // smallest, and its hidden items go to the further pages. The text shrinks with the line: 17
    // gives 12 pixels, 14 gives 9, and both 12 and 11 give 7.
    for (const int line : BoxLineHeights) {
        g = view.layoutFor(size, from, to, line);
        pixels = std::max(7, line - 5);
        // A time grid takes the first layout whatever it hides, as smaller box lines are meant for
        // week and month only.
        if (isTimeGridView(view.viewType()) ||
            std::all_of(g.hiddenItems.cbegin(), g.hiddenItems.cend(),
                        [](const QList<int>& h) { return h.isEmpty(); }))
            break;
    }
    p.save();
    p.translate(body.topLeft());
    p.scale(scale, scale);
    QFont viewFont(QStringLiteral("Arial"));
    viewFont.setPixelSize(pixels);
    p.setFont(viewFont);
    // Set after the translation and scaling, so the clip is in the view's units and keeps the
    // drawing off the page texts.
    p.setClipRect(QRect(QPoint(0, 0), size));
    view.render(p, g);
    // Back to unscaled device pixels, which printOverflow and the page texts count in.
    p.restore();
    // What still does not fit follows on further pages.
    const QList<Overflow> overflow = overflowOf(view, g);
    if (!overflow.isEmpty())
        printOverflow(p, o, pageRect, device, overflow);
    p.restore();
}

bool CalendarPrinter::print(CalendarView& view, const PrintOptions& o, QPrinter& printer,
                            QString* refusal) {
    printer.setPageOrientation(o.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageMargins(o.marginsInPoints(), QPageLayout::Point);
    // Created before the painter starts the job and asked for its refusal only after the painter
    // has ended it.
    const print::PrintJobWatch watch(printer);
    QPainter p(&printer);
    if (!p.isActive())
        return false;
    // Only the size of the paint rectangle is used: the painter's origin already lies inside the
    // margins, so the page starts at 0,0.
    renderPages(
        view, o, p,
        QRectF(QPointF(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size()),
        printer);
    if (!p.end() || printer.printerState() == QPrinter::Error)
        return false;
    const QString why = watch.refusal();
    // Written only when painting itself went through, and then empty on success; the earlier
    // failures return false and leave it untouched.
    if (refusal)
        *refusal = why;
    return why.isEmpty();
}

bool CalendarPrinter::printToPdf(CalendarView& view, const PrintOptions& o, const QString& path) {
    // Tells early whether the path can be written, before any layout is done. Opening it this way
    // creates the file or empties an existing one.
    QFile probe(path);
    if (!probe.open(QIODevice::WriteOnly))
        return false;
    probe.close();
    QPdfWriter writer(path);
    writer.setResolution(300);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(o.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    writer.setPageMargins(o.marginsInPoints(), QPageLayout::Point);
    writer.setTitle(o.previewTitle);
    QPainter p(&writer);
    if (!p.isActive())
        return false;
    renderPages(
        view, o, p,
        QRectF(QPointF(0, 0), writer.pageLayout().paintRectPixels(writer.resolution()).size()),
        writer);
    return p.end();
}

// Edits the options in place, but writes to them only after OK; on Cancel they stay as they were
// and the result is false.
bool CalendarPrinter::pageSetup(PrintOptions& o, QWidget* parent) {
    QDialog dlg(parent);
    dlg.setObjectName(QStringLiteral("dlgPageSetup"));
    dlg.setWindowTitle(QStringLiteral("Mise en page"));
    auto* form = new QFormLayout(&dlg);
    auto* orientation = new QComboBox(&dlg);
    orientation->setObjectName(QStringLiteral("cmbOrientation"));
    orientation->addItems({QStringLiteral("Portrait"), QStringLiteral("Paysage")});
    orientation->setCurrentIndex(o.landscape ? 1 : 0);
    form->addRow(QStringLiteral("Orientation :"), orientation);
    auto* from = new QTimeEdit(o.printFrom, &dlg);
    from->setObjectName(QStringLiteral("timePrintFrom"));
    from->setDisplayFormat(QStringLiteral("HH:mm"));
    auto* to = new QTimeEdit(o.printTo, &dlg);
    to->setObjectName(QStringLiteral("timePrintTo"));
    to->setDisplayFormat(QStringLiteral("HH:mm"));
    form->addRow(QStringLiteral("Imprimer de :"), from);
    form->addRow(QStringLiteral("à :"), to);
    auto* exactly = new QCheckBox(QStringLiteral("Imprimer exactement cette plage"), &dlg);
    exactly->setObjectName(QStringLiteral("chkPrintFromToExactly"));
    exactly->setChecked(o.printFromToExactly);
    form->addRow(exactly);
    QDoubleSpinBox* margins[4];
    const char* names[4] = {"Marge gauche :", "Marge haute :", "Marge droite :", "Marge basse :"};
    // Same order as the labels above, since one index picks the label, the spin box and the
    // option. Values are shown in the unit the options already use, without conversion.
    double* values[4] = {&o.marginLeft, &o.marginTop, &o.marginRight, &o.marginBottom};
    for (int i = 0; i < 4; ++i) {
        margins[i] = new QDoubleSpinBox(&dlg);
        // The range must come before the value: a spin box starts with a maximum of 99.99 and
        // would cut a margin of 100 down to it.
        margins[i]->setRange(0, 2000);
        margins[i]->setValue(*values[i]);
        form->addRow(QString::fromUtf8(names[i]), margins[i]);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    form->addRow(buttons);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    o.landscape = orientation->currentIndex() == 1;
    o.printFrom = from->time();
    o.printTo = to->time();
    o.printFromToExactly = exactly->isChecked();
    for (int i = 0; i < 4; ++i)
        *values[i] = margins[i]->value();
    return true;
}

CalendarPrinter::PreviewEnd CalendarPrinter::preview(CalendarView& view, const PrintOptions& o,
                                                     QPrinter& printer, QWidget* parent,
                                                     QString* failure) {
    printer.setPageOrientation(o.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageMargins(o.marginsInPoints(), QPageLayout::Point);
    QPrintPreviewDialog dlg(&printer, parent);
    dlg.setObjectName(QStringLiteral("dlgPrintPreview"));
    dlg.setWindowTitle(o.previewTitle.isEmpty() ? QStringLiteral("Aperçu") : o.previewTitle);
    QString why;
    // Runs inside dlg.exec(), possibly several times, as the preview asks for its pages again and
    // the print button for the real ones. It captures locals by reference, which outlive the
    // dialog's loop.
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, [&](QPrinter* pr) {
        // The preview paints its pages through an engine of its own; the
        // print of its print button paints on the printer itself.
        const bool printing =
            pr->paintEngine() && pr->paintEngine()->type() != QPaintEngine::Picture;
        // Left empty for preview passes, so only a real print is watched and only a real print can
        // set the reason.
        std::optional<print::PrintJobWatch> watch;
        if (printing)
            watch.emplace(*pr);
        QPainter p(pr);
        if (!p.isActive()) {
            if (printing)
                why = pr->outputFormat() == QPrinter::NativeFormat
                          ? QStringLiteral("l'imprimante « ") + pr->printerName() +
                                QStringLiteral(" » n'a pas pu imprimer.")
                          : QStringLiteral("le fichier « ") + pr->outputFileName() +
                                QStringLiteral(" » n'a pas pu être écrit.");
            return;
        }
        renderPages(
            view, o, p,
            QRectF(QPointF(0, 0), pr->pageLayout().paintRectPixels(pr->resolution()).size()), *pr);
        p.end();
        if (watch)
            why = watch->refusal();
    });
    // The preview is accepted only by its own print button, once it has
    // printed; closing it rejects it, also after its print dialog (a child
    // of the preview, made when first opened) was cancelled.
    const bool printed = dlg.exec() == QDialog::Accepted;
    // Empty when no print reported a problem. Printed says only that the dialog was accepted, so a
    // caller has to read this text as well.
    if (failure)
        *failure = why;
    if (printed)
        return PreviewEnd::Printed;
    // A print dialog among the children shows that the print button was used at least once before
    // the preview was closed.
    return dlg.findChild<QPrintDialog*>() ? PreviewEnd::PrintCancelled : PreviewEnd::Closed;
}

} // namespace cadrelle::calendar
