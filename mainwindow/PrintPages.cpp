/*
 * Fills in the header and footer texts of a printed calendar and turns its print range into
 * settings keys and values.
 */
#include "PrintPages.h"

#include "platform/text/VbValues.h"

namespace cadrelle::mainwindow {

QString printFooterLine() {
    return QStringLiteral("Document confidentiel - usage réservé au cabinet");
}

void setPageTexts(calendar::PrintOptions& options, const QString& agendaName,
                  const QDateTime& now) {
    // One moment for both: its date part and its time part.
    const QString stamp = text::formatDateTime(now);
    // The stamp is the date, a blank and the time. With "dd/mm/yyyy hh:nn:ss" the blank is at 10,
    // so left(10) is the date and mid(11) the time.
    const qsizetype blank = stamp.indexOf(QLatin1Char(' '));
    options.headerLeft = QStringLiteral("Cadrelle");
    options.headerCenter = agendaName;
    options.headerRight = QStringLiteral("Page 1 of 1 ");
    options.footerLeft = printFooterLine();
    options.footerCenter = QStringLiteral("Imprimé le : ") + stamp.left(blank);
    options.footerRight = QStringLiteral("à : ") + stamp.mid(blank + 1);
}

QList<std::pair<QString, QString>> printRangeKeys(const calendar::PrintOptions& options) {
    // The flag is written as a number, with -1 for true as in Visual Basic.
    return {{QStringLiteral("PrintOptions.PrintFrom"), text::formatTime(options.printFrom)},
            {QStringLiteral("PrintOptions.PrintTo"), text::formatTime(options.printTo)},
            {QStringLiteral("PrintOptions.PrintFromToExactly"),
             options.printFromToExactly ? QStringLiteral("-1") : QStringLiteral("0")}};
}

} // namespace cadrelle::mainwindow
