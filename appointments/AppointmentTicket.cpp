/*
 * Prints an appointment ticket on a printer that may differ from the current one. PrintTicket
 * switches printers, reads the settings, converts both margins, has layoutTicket fill the text
 * control and prints page 1 from it. The current printer is state shared with the rest of the
 * program, so its name is noted before the switch and put back on each return. An error text in
 * the result means that nothing counts as printed.
 */
#include "AppointmentTicket.h"

#include "foundation/IniFiles.h"
#include "foundation/modCadrelle.h"
#include "platform/forms/Printers.h"
#include "platform/print/PrintJobWatch.h"
#include "platform/richtext/HighEdit.h"
#include "platform/text/VbValues.h"

#include <QPrinter>

#include <array>
#include <limits>

namespace cadrelle::appointments {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// A length of whole hundredths of a millimetre, in twips.
double twipsOfHundredths(int hundredths) {
    // The 8000 of the wide roll gives 4536 twips.
    return hundredths * 0.567;
}

struct Sizes {
    int header, patient, practitioner, date;
};

} // namespace

std::optional<double> ticketMarginTwips(const QString& setting) {
    // The setting "3" becomes 300 hundredths and then 170.1 twips; "0.125" becomes 12.5, which
    // rounds to the even 12. The value stays a double until the range check below has passed, so
    // the cast to int cannot overflow.
    const double hundredths = static_cast<double>(text::roundHalfEven(text::val(setting) * 100));
    // "327.67" gives 32767 and still passes; "327.68" gives 32768 and returns nothing, which makes
    // PrintTicket stop with an error.
    if (hundredths > std::numeric_limits<std::int16_t>::max() ||
        hundredths < std::numeric_limits<std::int16_t>::min())
        return std::nullopt;
    return twipsOfHundredths(static_cast<int>(hundredths));
}

QString frenchLongDate(const QDate& date) {
    static const std::array<const char*, 7> days = {"lundi",    "mardi",  "mercredi", "jeudi",
                                                    "vendredi", "samedi", "dimanche"};
    static const std::array<const char*, 12> months = {
        "janvier", "février", "mars",      "avril",   "mai",      "juin",
        "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};
    // An invalid date has day of week 0, which would index the array at -1.
    if (!date.isValid())
        return {};
    // Qt counts Monday as 1 and Sunday as 7, hence "lundi" first in the array and the - 1 here.
    // The names go through fromUtf8 because some months carry accents.
    return QString::fromUtf8(days[date.dayOfWeek() - 1]) + QLatin1Char(' ') +
           QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0')) + QLatin1Char(' ') +
           QString::fromUtf8(months[date.month() - 1]) + QLatin1Char(' ') +
           QString::number(date.year());
}

QString ticketTime(const QTime& time) {
    return QStringLiteral("%1 H %2")
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'));
}

void layoutTicket(richtext::HighEdit& edit, const TicketLayout& layout, const TicketText& text) {
    // The control is reused from ticket to ticket, so the previous text has to go before anything
    // is inserted.
    edit.clear();
    Sizes sizes{};
    bool asterisks = false;
    if (layout.format == QLatin1String("A4")) {
        edit.setPageHeight(twipsOfHundredths(29700));
        edit.setPageWidth(twipsOfHundredths(21000));
        edit.setPageMarginLeft(layout.marginLeft);
        edit.setPageMarginTop(twipsOfHundredths(600));
        edit.setPageMarginRight(layout.marginRight);
        edit.setPageMarginBottom(twipsOfHundredths(600));
        sizes = {18, 12, 14, 16};
    } else if (layout.format == QLatin1String("Rouleau 80 mm")) {
        edit.setPageHeight(twipsOfHundredths(15000));
        edit.setPageWidth(twipsOfHundredths(8000));
        edit.setPageMarginLeft(layout.marginLeft);
        edit.setPageMarginTop(twipsOfHundredths(300));
        edit.setPageMarginRight(layout.marginRight);
        edit.setPageMarginBottom(twipsOfHundredths(600));
        sizes = {14, 12, 14, 15};
        asterisks = true;
    } else if (layout.format == QLatin1String("Rouleau 58 mm")) {
        edit.setPageHeight(twipsOfHundredths(10000));
        edit.setPageWidth(twipsOfHundredths(6000)); // 60 mm, not 58
        edit.setPageMarginLeft(layout.marginLeft);
        edit.setPageMarginTop(twipsOfHundredths(300));
        edit.setPageMarginRight(layout.marginRight);
        edit.setPageMarginBottom(twipsOfHundredths(300));
        sizes = {12, 9, 11, 12};
    } else {
        // The control was cleared above, so an unknown format leaves no text of an earlier ticket
        // behind.
        return; // no layout: an empty page
    }
    edit.setFontName(QStringLiteral("Arial"));
    edit.setFontBold(true);
    edit.setAlignment(richtext::HighEdit::Center);

    // Font settings apply to the text inserted after them, so each block sets its size, weight and
    // underline before its insertText. Moving an insertion changes its look.
    edit.setFontSize(sizes.header);
    QString header = layout.header;
    // A setting "Cabinet|Rez-de-chaussée" prints as two lines.
    header.replace(QLatin1Char('|'), kCrLf);
    edit.insertText(header + kCrLf + kCrLf);

    edit.setFontUnderline(true);
    edit.setFontSize(sizes.patient);
    edit.insertText(QStringLiteral("Patient :") + kCrLf);
    edit.setFontUnderline(false);
    edit.setFontBold(false);
    edit.setFontSize(sizes.patient);
    edit.insertText(text.firstName + QLatin1Char(' ') + text.lastName + kCrLf + kCrLf);
    edit.setFontBold(true);
    edit.setFontSize(sizes.patient);
    edit.insertText(QStringLiteral("Rendez-vous avec le Docteur") + kCrLf);
    edit.setFontSize(sizes.practitioner);
    edit.insertText(text.practitioner + kCrLf + kCrLf);

    edit.setFontUnderline(true);
    edit.setFontItalic(true);
    edit.setFontSize(sizes.date);
    edit.insertText(QStringLiteral("Le ") + frenchLongDate(text.date) + kCrLf + kCrLf);
    edit.setFontUnderline(false);
    edit.setFontItalic(false);
    QString time =
        QStringLiteral("A ") + ticketTime(text.time) + kCrLf + QString(10, QLatin1Char(' '));
    if (asterisks)
        time += kCrLf + kCrLf + QString(15, QLatin1Char('*'));
    edit.insertText(time);
}

TicketResult PrintTicket(richtext::HighEdit& edit, const TicketText& text) {
    TicketResult result;
    forms::PrinterSystem& printers = forms::PrinterSystem::instance();
    // Noted before any switch, because restore compares with it and goes back to it.
    const QString remembered = printers.currentDeviceName();
    const QString agenda = foundation::program().AgendaName;
    auto setting = [&agenda](const char* key, const QString& def) {
        return foundation::ReadAgendaIni(agenda, QString::fromUtf8(key), def);
    };
    // The default is the current printer, so without the key no switch takes place.
    const QString wanted = setting("PrinterRDV", remembered);
    if (!wanted.isEmpty() && wanted != remembered)
        printers.setCurrent(wanted); // no such printer: the current one prints it

    // Nothing calls this automatically: a new early return after the switch must call it too, or
    // the whole program keeps printing on the ticket printer.
    auto restore = [&] {
        if (printers.currentDeviceName() != remembered)
            printers.setCurrent(remembered);
    };
    TicketLayout layout;
    layout.format = setting("PrinterFormat", QStringLiteral("A4"));
    layout.header = setting("PrinterEntete", QString());
    const auto left = ticketMarginTwips(setting("MarginL", QStringLiteral("3")));
    const auto right = ticketMarginTwips(setting("MarginR", QStringLiteral("7")));
    // Both margins are checked before layoutTicket, so a refused margin leaves the text control
    // untouched.
    if (!left || !right) {
        result.error = QStringLiteral("une marge du ticket dépasse 327,67 mm.");
        restore();
        return result;
    }
    layout.marginLeft = *left;
    layout.marginRight = *right;
    layoutTicket(edit, layout, text);

    QString error;
    // Opened after the switch, so this is the ticket printer if the switch succeeded.
    std::unique_ptr<QPrinter> printer = printers.openCurrent(&error);
    if (!printer) {
        result.error = error;
    } else {
        // The print system may still refuse the ticket once it is printed.
        const print::PrintJobWatch watch(*printer);
        // A page that prints without failure is not yet a success: the watch, created before
        // printing, is asked afterwards, and an empty refusal is what makes the ticket count as
        // printed.
        if (!edit.printPage(*printer, 1))
            result.error = QStringLiteral("l'imprimante « ") + printers.currentDeviceName() +
                           QStringLiteral(" » n'a pas pu imprimer.");
        else
            result.error = watch.refusal();
        result.printed = result.error.isEmpty();
    }
    // The watch was built on this printer and ended with the block above, so the printer can be
    // closed now, before the current one is switched back.
    printer.reset();
    restore();
    return result;
}

} // namespace cadrelle::appointments
