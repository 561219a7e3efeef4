#pragma once
// The appointment ticket: the practice's header, the patient, the
// practitioner, the date and time, laid out centred in the main window's
// text control and printed, first page only, on the ticket printer in one
// of three layouts: "A4", "Rouleau 80 mm" (page 80 x 150 mm, closed by a
// line of asterisks) and "Rouleau 58 mm" (page 60 x 100 mm).
//
// Settings, in Agenda.ini, section of the agenda: PrinterRDV (the ticket
// printer; default the current printer), PrinterFormat ("A4"), PrinterEntete
// (header lines joined by "|"), MarginL ("3") and MarginR ("7"), in
// millimetres. A key present with an empty value reads empty.
//
// Lengths: 1 mm = 56.7 twips, taken as whole hundredths of a millimetre
// times 0.567 (297 mm = 16839.9 twips). A margin is the setting's leading
// number ("." the only decimal separator, no number = 0) in hundredths,
// rounded half to even, at most 327.67 mm.
//
// Decisions where the ticket had no handling of its own: no printer, a
// printer that fails, a ticket the print system refuses (a queue that does
// not accept jobs), or a margin beyond 327.67 mm end the ticket with the
// reason (the caller shows it; the appointment is already saved). The
// 58-mm layout's option of the text control has no effect here. The current
// printer is put back in every case.

#include <QDate>
#include <QString>
#include <QTime>

#include <optional>

namespace cadrelle::richtext {
class HighEdit;
}

namespace cadrelle::appointments {

// A margin setting in twips; nothing beyond 327.67 mm (or below -327.68).
std::optional<double> ticketMarginTwips(const QString& setting);

// "mardi 17 mars 2026": French weekday and month names, two-digit day.
QString frenchLongDate(const QDate& date);
// "09 H 05".
QString ticketTime(const QTime& time);

struct TicketText {
    QString firstName;    // the first-name box
    QString lastName;     // the last-name box
    QString practitioner; // the practitioner label
    QDate date;           // the start date shown
    QTime time;           // the start time shown
};

struct TicketLayout {
    QString format;     // PrinterFormat
    QString header;     // PrinterEntete
    double marginLeft;  // twips
    double marginRight; // twips
};

// Clears the control and lays the ticket out (page and text) for the
// layout; any other format leaves it empty.
void layoutTicket(richtext::HighEdit& edit, const TicketLayout& layout, const TicketText& text);

struct TicketResult {
    bool printed = false;
    QString error; // why not, in French
};

// Reads the settings of the agenda (foundation::program().AgendaName),
// lays the ticket out and prints its first page on the ticket printer
// (forms::PrinterSystem), then puts the former current printer back.
TicketResult PrintTicket(richtext::HighEdit& edit, const TicketText& text);

} // namespace cadrelle::appointments
