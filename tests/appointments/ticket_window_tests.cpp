// The ticket of "Valider et Imprimer", per layout, on PDF test printers:
// the text read back with pdftotext, one page of the layout's size read with
// pdfinfo, the current printer put back; a long ticket's first page alone;
// margins from the settings; a ticket that cannot print leaves the
// appointment saved.
#include "Practice.h"
#include "QtPrinters.h"
#include "TestPrintSystem.h"

#include "platform/forms/Buttons.h"
#include "platform/richtext/HighEdit.h"
#include "platform/ui/RecordingUi.h"

#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace cadrelle;
using cadrelle::testing::Practice;
namespace ct = cadrelle::testing;

namespace {

const QDate kTuesday(2026, 3, 17);

// Waits up to 30 seconds. A program that is not installed or does not end in time fails the test
// here, and the caller then gets whatever was written so far, possibly nothing.
QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(30000));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The non-empty lines of the PDF's text, trimmed.
QStringList pdfLines(const QString& pdf) {
    // The "-" makes pdftotext write to standard output. It ends pages with a form feed, which
    // trimmed() removes as white space, so it never counts as a line.
    QStringList out;
    for (const QString& l : run("pdftotext", {pdf, "-"}).split('\n'))
        if (!l.trimmed().isEmpty())
            out << l.trimmed();
    return out;
}

// The zeros are also what remains when pdfinfo gives no usable text, so a failed reading cannot
// pass for a page of the right size.
struct PdfInfo {
    int pages = 0;
    double widthMm = 0, heightMm = 0;
};
PdfInfo pdfInfo(const QString& pdf) {
    PdfInfo info;
    const QString text = run("pdfinfo", {pdf});
    // Without a match captured() is empty and the conversions give 0, so no separate error path is
    // needed.
    const auto pages = QRegularExpression("Pages:\\s+(\\d+)").match(text);
    info.pages = pages.captured(1).toInt();
    const auto size = QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+) pts").match(text);
    // A PDF point is 1/72 inch and an inch is 25.4 mm, so a width of 595 points gives about 209.9
    // mm, within the tolerance used for A4.
    info.widthMm = size.captured(1).toDouble() * 25.4 / 72;
    info.heightMm = size.captured(2).toDouble() * 25.4 / 72;
    return info;
}

// Books Marie DUPONT at 09:05 with "Valider et Imprimer".
void bookWithTicket(Practice& p) {
    // The rule for the morning must exist and the day must be shown before this call, as each test
    // does. The function given here fills the dialog while it is open.
    p.newAppointment(QDateTime(kTuesday, QTime(9, 5)), QDateTime(kTuesday, QTime(9, 20)),
                     [&](QWidget* d) {
                         d->findChild<QLineEdit*>("txtBody(0)")->setText("DUPONT");
                         d->findChild<QLineEdit*>("txtBody(1)")->setText("Marie");
                         d->findChild<QLineEdit*>("txtBody(2)")->setText("12/03/1985");
                         // The click comes last, since it validates the dialog with the texts set
                         // above.
                         forms::click(d->findChild<QWidget*>("cmdOk(1)"));
                     });
}

} // namespace

TEST(Ticket, EachLayoutOnItsPageWithItsTexts) {
    struct Case {
        const char* format;
        double width, height;
        bool asterisks;
    };
    // The 58 mm roll is expected on a page 60 mm wide. Only the 80 mm layout ends with the line of
    // asterisks.
    const Case cases[] = {{"A4", 210, 297, false},
                          {"Rouleau 80 mm", 80, 150, true},
                          {"Rouleau 58 mm", 60, 100, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        // Declared before the practice, so it outlives it and can still take messages while the
        // practice is torn down.
        ui::RecordingUi ui;
        Practice p;
        p.addRule(3, QTime(8, 0), QTime(12, 0), 1, "Dr Martin", 0, 0x80FF80);
        // The settings are written before the booking that prints the ticket. "Tickets" differs
        // from the current printer "Bureau", so a switch that is not undone shows up below.
        p.folder().writeIni("Cabinet", "PrinterRDV", "Tickets");
        p.folder().writeIni("Cabinet", "PrinterFormat", QString::fromUtf8(c.format));
        // Each "|" starts a new line of the header: this value prints as three lines.
        p.folder().writeIni("Cabinet", "PrinterEntete",
                            QString::fromUtf8("Cabinet médical|1 rue Haute|75001 Paris"));
        p.showDay(kTuesday);
        bookWithTicket(p);
        EXPECT_TRUE(ui.messages().empty());
        // An ASSERT, because the next line takes the first file and would read past the end of an
        // empty list.
        ASSERT_EQ(p.printers().files().size(), 1);
        const QString pdf = p.printers().files()[0];
        EXPECT_TRUE(pdf.endsWith("Tickets-1.pdf")) << "printed on the ticket printer";
        EXPECT_EQ(p.printers().currentDeviceName(), "Bureau") << "the current printer is back";
        const PdfInfo info = pdfInfo(pdf);
        EXPECT_EQ(info.pages, 1);
        // Half a millimetre absorbs the rounding of the page size to points.
        EXPECT_NEAR(info.widthMm, c.width, 0.5);
        EXPECT_NEAR(info.heightMm, c.height, 0.5);
        // The whole list is compared, so the order counts and an extra line fails too. The first
        // name comes before the family name here, the reverse of the subject's order.
        QStringList expected{QString::fromUtf8("Cabinet médical"),
                             "1 rue Haute",
                             "75001 Paris",
                             "Patient :",
                             "Marie DUPONT",
                             "Rendez-vous avec le Docteur",
                             "Dr Martin",
                             "Le mardi 17 mars 2026",
                             "A 09 H 05"};
        if (c.asterisks)
            expected << "***************";
        EXPECT_EQ(pdfLines(pdf), expected);
        EXPECT_EQ(Practice::sqlite(p.eventsPath(), "SELECT count(*) FROM Event"), "1");
    }
}

TEST(Ticket, ALongTicketPrintsItsFirstPageOnly) {
    ui::RecordingUi ui;
    Practice p;
    p.addRule(3, QTime(8, 0), QTime(12, 0), 1, "Dr Martin", 0, 0x80FF80);
    QStringList header;
    // Forty header lines do not fit on a page 100 mm high, and the patient and the time come after
    // them.
    for (int i = 1; i <= 40; ++i)
        header << QStringLiteral("Ligne %1").arg(i);
    p.folder().writeIni("Cabinet", "PrinterRDV", "Tickets");
    p.folder().writeIni("Cabinet", "PrinterFormat", "Rouleau 58 mm");
    p.folder().writeIni("Cabinet", "PrinterEntete", header.join('|'));
    p.showDay(kTuesday);
    bookWithTicket(p);
    EXPECT_TRUE(ui.messages().empty());
    ASSERT_EQ(p.printers().files().size(), 1);
    const QString pdf = p.printers().files()[0];
    // The file itself has one page, so the rest of the ticket was never sent to the printer.
    EXPECT_EQ(pdfInfo(pdf).pages, 1);
    const QStringList lines = pdfLines(pdf);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), "Ligne 1");
    EXPECT_FALSE(lines.contains("A 09 H 05")) << "the rest of the text is on later pages";
    // Fewer than 40 lines means that the header itself was cut, not only what follows it.
    EXPECT_LT(lines.size(), 40);
}

TEST(Ticket, MarginsFromTheSettings) {
    struct Case {
        const char* left; // null: the key is missing
        const char* right;
        double leftTwips, rightTwips;
    };
    // The last row shows the defaults for missing keys: 3 mm on the left (170.1 twips) and 7 mm on
    // the right (396.9). A key that is present but unreadable, such as "abc", gives 0 and not the
    // default.
    const Case cases[] = {
        {"2.5", "0", 141.75, 0}, {"2,5", "abc", 113.4, 0}, {nullptr, nullptr, 170.1, 396.9}};
    for (const Case& c : cases) {
        // A null pointer must not reach the trace, so the row without keys gets a word of its own.
        SCOPED_TRACE(c.left ? c.left : "missing");
        ui::RecordingUi ui;
        Practice p;
        p.addRule(3, QTime(8, 0), QTime(12, 0), 1, "Dr Martin", 0, 0x80FF80);
        // The left text decides for both keys, so a row gives either both or neither.
        if (c.left) {
            p.folder().writeIni("Cabinet", "MarginL", c.left);
            p.folder().writeIni("Cabinet", "MarginR", c.right);
        }
        p.showDay(kTuesday);
        bookWithTicket(p);
        // The page is read from the window's editor after the printing, which leaves the ticket's
        // margins in place.
        const richtext::PageTwips page = p.window().HighEdit->page();
        EXPECT_NEAR(page.left, c.leftTwips, 1e-6);
        EXPECT_NEAR(page.right, c.rightTwips, 1e-6);
        // The height of an A4 page: 297 mm at 56.7 twips each.
        EXPECT_NEAR(page.height, 16839.9, 1e-6);
        // No ticket printer is set in this test, so the ticket goes to the current one.
        EXPECT_EQ(p.printers().files().size(), 1) << "on the current printer, A4";
        EXPECT_TRUE(p.printers().files().value(0).endsWith("Bureau-1.pdf"));
    }
}

TEST(Ticket, ATicketThatCannotPrintLeavesTheAppointmentSaved) {
    struct Case {
        const char* name;
        // Run once the ticket printer is set and before the booking, so each row adds just one
        // cause of failure.
        std::function<void(Practice&)> spoil;
    };
    const Case cases[] = {
        {"broken printer", [](Practice& p) { p.printers().setBroken("Tickets", true); }},
        {"margin beyond 327.67 mm",
         [](Practice& p) { p.folder().writeIni("Cabinet", "MarginL", "400"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::RecordingUi ui;
        Practice p;
        p.addRule(3, QTime(8, 0), QTime(12, 0), 1, "Dr Martin", 0, 0x80FF80);
        p.folder().writeIni("Cabinet", "PrinterRDV", "Tickets");
        c.spoil(p);
        p.showDay(kTuesday);
        bookWithTicket(p);
        // One message for each failure. Its beginning is common to the causes and tells the user
        // that the appointment itself is kept.
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_TRUE(ui.messages()[0].text.startsWith(QString::fromUtf8(
            "Le rendez-vous est enregistré, mais le ticket n'a pas pu être imprimé : ")));
        EXPECT_FALSE(p.dialog().isLoaded()) << "the dialog closes";
        EXPECT_EQ(Practice::sqlite(p.eventsPath(), "SELECT count(*) FROM Event"), "1");
        // The printer must be put back on the failing path as well, or later printing would go to
        // the ticket printer.
        EXPECT_EQ(p.printers().currentDeviceName(), "Bureau");
    }
    // No printer at all.
    ui::RecordingUi ui;
    Practice p;
    p.addRule(3, QTime(8, 0), QTime(12, 0), 1, "Dr Martin", 0, 0x80FF80);
    ct::TempFolder none;
    // A print system with an empty list of printers takes the place of the practice's own for this
    // booking.
    forms::PdfPrinters nothing(none.path(), {});
    forms::PrinterSystem* before = forms::PrinterSystem::setInstance(&nothing);
    p.showDay(kTuesday);
    bookWithTicket(p);
    // Put back before the assertions: a failing ASSERT leaves the function at once, and the global
    // pointer would then point to a destroyed local object.
    forms::PrinterSystem::setInstance(before);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_TRUE(
        ui.messages()[0].text.endsWith(QString::fromUtf8("Aucune imprimante n'est installée.")));
    EXPECT_EQ(Practice::sqlite(p.eventsPath(), "SELECT count(*) FROM Event"), "1");
}

// On the print system of the practice (a private CUPS scheduler): a ticket
// printer whose queue refuses jobs (as "cupsreject" leaves it) is said, by
// name, and the appointment stays saved; one that takes the ticket gets one
// job and says nothing.
TEST(Ticket, ATicketThePrintSystemRefusesIsSaidNamingThePrinter) {
    QString why;
    // A machine without the means to run the private scheduler skips the test, with the reason,
    // instead of failing it.
    if (!ct::TestPrintSystem::available(&why))
        GTEST_SKIP() << why.toStdString();
    ct::TestPrintSystem cups;
    const QString desk = cups.addQueue("Accueil", true);
    // The second argument says whether the queue accepts jobs, so this one refuses them.
    const QString tickets = cups.addQueue("Tickets", false);
    ASSERT_FALSE(desk.isEmpty());
    ASSERT_FALSE(tickets.isEmpty());
    // Both rounds share one scheduler and its job counts add up, so the refusing round must come
    // first: it expects 0 jobs on the desk printer, the next one expects 1.
    for (const bool refusing : {true, false}) {
        SCOPED_TRACE(refusing ? "refusing ticket printer" : "accepting ticket printer");
        ui::RecordingUi ui;
        Practice p;
        // The printers of the print system, "Accueil" current.
        forms::PrinterSystem* before = forms::PrinterSystem::setInstance(nullptr);
        // With no instance set, this gives the printers of the print system and not the PDF ones
        // of the practice.
        forms::PrinterSystem& printers = forms::PrinterSystem::instance();
        ASSERT_TRUE(printers.setCurrent(desk));
        p.addRule(3, QTime(8, 0), QTime(12, 0), 1, "Dr Martin", 0, 0x80FF80);
        // The accepting round uses the desk printer for the tickets as well, so its single job is
        // counted there.
        p.folder().writeIni("Cabinet", "PrinterRDV", refusing ? tickets : desk);
        p.showDay(kTuesday);
        bookWithTicket(p);
        // Read while the print system's printers are still in place, and compared once the former
        // ones are back.
        const QString current = printers.currentDeviceName();
        forms::PrinterSystem::setInstance(before);
        if (refusing) {
            ASSERT_EQ(ui.messages().size(), 1u);
            EXPECT_EQ(ui.messages()[0].text,
                      QString::fromUtf8("Le rendez-vous est enregistré, mais le ticket n'a pas pu "
                                        "être imprimé : l'imprimante « ") +
                          tickets + QString::fromUtf8(" » n'accepte pas de travaux d'impression."));
            // A refused ticket must not end up on the current printer instead.
            EXPECT_EQ(cups.jobs(desk), 0);
        } else {
            EXPECT_TRUE(ui.messages().empty());
            EXPECT_EQ(cups.jobs(desk), 1);
        }
        EXPECT_EQ(cups.jobs(tickets), 0);
        EXPECT_EQ(current, desk) << "the current printer is back";
        EXPECT_FALSE(p.dialog().isLoaded()) << "the dialog closes";
        EXPECT_EQ(Practice::sqlite(p.eventsPath(), "SELECT count(*) FROM Event"), "1");
    }
}
