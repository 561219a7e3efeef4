#include "CalendarPrinter.h"

#include "CalendarView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFormLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTimeEdit>

#include <algorithm>

namespace cadrelle::calendar {

QMarginsF PrintOptions::marginsInPoints() const {
    const double f = marginsInMillimetres ? 72.0 / 25.4 : 72.0 / 100.0;
    return QMarginsF(marginLeft * f, marginTop * f, marginRight * f, marginBottom * f);
}

void CalendarPrinter::renderPage(CalendarView& view, const PrintOptions& o, QPainter& p,
                                 const QRectF& pageRect) {
    p.save();
    const double scale = p.device()->logicalDpiY() / 96.0; // draw as on a 96-dpi screen
    QFont font = p.font();
    font.setFamily(QStringLiteral("Arial"));
    font.setPointSizeF(9);
    p.setFont(font);
    const QFontMetricsF fm(font, p.device());
    const double line = fm.height() * 1.4;

    // page texts
    const QRectF header(pageRect.left(), pageRect.top(), pageRect.width(), line);
    const QRectF footer(pageRect.left(), pageRect.bottom() - line, pageRect.width(), line);
    p.setPen(Qt::black);
    p.drawText(header, Qt::AlignLeft | Qt::AlignVCenter, o.headerLeft);
    p.drawText(header, Qt::AlignHCenter | Qt::AlignVCenter, o.headerCenter);
    p.drawText(header, Qt::AlignRight | Qt::AlignVCenter, o.headerRight);
    p.drawText(footer, Qt::AlignLeft | Qt::AlignVCenter, o.footerLeft);
    p.drawText(footer, Qt::AlignHCenter | Qt::AlignVCenter, o.footerCenter);
    p.drawText(footer, Qt::AlignRight | Qt::AlignVCenter, o.footerRight);

    // the view between them, drawn at screen scale
    const QRectF body(pageRect.left(), header.bottom() + line / 2, pageRect.width(),
                      footer.top() - header.bottom() - line);
    const QSize size(static_cast<int>(body.width() / scale),
                     static_cast<int>(body.height() / scale));
    QTime from, to;
    if (view.viewType() == ViewType::Day || view.viewType() == ViewType::WorkWeek) {
        from = o.printFromToExactly ? o.printFrom : std::min(o.printFrom, view.workDayStart());
        to = o.printFromToExactly ? o.printTo : std::max(o.printTo, view.workDayEnd());
    }
    p.translate(body.topLeft());
    p.scale(scale, scale);
    QFont viewFont(QStringLiteral("Arial"));
    viewFont.setPixelSize(12);
    p.setFont(viewFont);
    p.setClipRect(QRect(QPoint(0, 0), size));
    view.render(p, size, from, to);
    p.restore();
}

bool CalendarPrinter::print(CalendarView& view, const PrintOptions& o, QPrinter& printer) {
    printer.setPageOrientation(o.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageMargins(o.marginsInPoints(), QPageLayout::Point);
    QPainter p(&printer);
    if (!p.isActive())
        return false;
    renderPage(
        view, o, p,
        QRectF(QPointF(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size()));
    return p.end() && printer.printerState() != QPrinter::Error;
}

bool CalendarPrinter::printToPdf(CalendarView& view, const PrintOptions& o, const QString& path) {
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
    renderPage(
        view, o, p,
        QRectF(QPointF(0, 0), writer.pageLayout().paintRectPixels(writer.resolution()).size()));
    return p.end();
}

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
    double* values[4] = {&o.marginLeft, &o.marginTop, &o.marginRight, &o.marginBottom};
    for (int i = 0; i < 4; ++i) {
        margins[i] = new QDoubleSpinBox(&dlg);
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

void CalendarPrinter::preview(CalendarView& view, const PrintOptions& o, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(o.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageMargins(o.marginsInPoints(), QPageLayout::Point);
    QPrintPreviewDialog dlg(&printer, parent);
    dlg.setObjectName(QStringLiteral("dlgPrintPreview"));
    dlg.setWindowTitle(o.previewTitle.isEmpty() ? QStringLiteral("Aperçu") : o.previewTitle);
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, [&](QPrinter* pr) {
        QPainter p(pr);
        renderPage(
            view, o, p,
            QRectF(QPointF(0, 0), pr->pageLayout().paintRectPixels(pr->resolution()).size()));
    });
    dlg.exec();
}

} // namespace cadrelle::calendar
