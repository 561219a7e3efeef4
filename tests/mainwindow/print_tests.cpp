// Page setup, preview and printing from the main window: the print range
// kept in Agenda.ini, the preview's title and page texts, a print to the
// program's current printer (a PDF test printer) read back with pdftotext.
#include "WindowFixture.h"

#include "foundation/modCadrelle.h"
#include "mainwindow/PrintPages.h"
#include "platform/forms/IndexedToolBar.h"
#include "platform/forms/Printers.h"
#include "platform/text/VbValues.h"

#include "ModalScript.h"
#include "TestPrintSystem.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTimeEdit>
#include <QTimer>

#include <gtest/gtest.h>

using namespace cadrelle;
using cadrelle::testing::Agenda;
using cadrelle::testing::AgendaFolder;
using cadrelle::testing::ModalScript;

namespace {

// The printers of the print system (CUPS) as the program's printers.
struct SystemPrintersInUse {
    // setInstance returns the system in use until now, kept here for the destructor. Null selects
    // the print system's own printers.
    forms::PrinterSystem* before = forms::PrinterSystem::setInstance(nullptr);
    ~SystemPrintersInUse() { forms::PrinterSystem::setInstance(before); }
};

// The test printers of one test, installed as the program's printers.
struct TestPrinters {
    // Order matters: the folder exists before the printers that write into it, and the printers
    // before their address is installed. The previous system is kept to be put back.
    cadrelle::testing::TempFolder out;
    forms::PdfPrinters printers;
    forms::PrinterSystem* before;
    explicit TestPrinters(const QStringList& names = {QStringLiteral("PDF")})
        : printers(out.path(), names), before(forms::PrinterSystem::setInstance(&printers)) {}
    // Runs before the members are destroyed, so the program stops using the printers while they
    // still exist.
    ~TestPrinters() { forms::PrinterSystem::setInstance(before); }
};

// Runs pdftotext with "-" as its output, which sends the text to standard output. A run that fails
// to finish within 30 seconds is recorded as a failure, and the caller still gets whatever was
// read.
QString pdfText(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(30000));
    return QString::fromUtf8(p.readAllStandardOutput());
}

void closeWindow(QWidget* dialog) {
    dialog->close();
}

// The preview's own print button.
void printFromPreview(QWidget* preview) {
    // The button is found by its text, translated in Qt's own context, so the match follows the
    // language the dialog is shown in.
    const QString print = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    // The first match ends the search. trigger() opens the print dialog, so the script's next step
    // runs inside this call.
    for (QAction* action : preview->findChildren<QAction*>())
        if (action->text() == print)
            return action->trigger();
    ADD_FAILURE() << "the preview has no print button";
}

// Answers the print dialog that the preview's print button opens: prints
// to the file typed in it, or (empty) where it proposes.
void printTo(QWidget* printDialog, const QString& file) {
    if (!file.isEmpty()) {
        auto* name = printDialog->findChild<QLineEdit*>("filename");
        ASSERT_NE(name, nullptr);
        name->setText(file);
    }
    auto* buttons = printDialog->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    buttons->button(QDialogButtonBox::Ok)->click();
}

// Cancels the print dialog that the preview's print button opens.
void cancelPrintDialog(QWidget* printDialog) {
    EXPECT_NE(qobject_cast<QPrintDialog*>(printDialog), nullptr) << "not the print dialog";
    auto* buttons = printDialog->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    buttons->button(QDialogButtonBox::Cancel)->click();
}

// Answers the page-setup dialog.
void setRange(QWidget* dialog, QTime from, QTime to, bool exactly, bool ok) {
    // The fields are filled in for Cancel too, so a test can show that values typed before
    // cancelling are dropped.
    cadrelle::testing::childOf<QTimeEdit>(dialog, "timePrintFrom")->setTime(from);
    cadrelle::testing::childOf<QTimeEdit>(dialog, "timePrintTo")->setTime(to);
    cadrelle::testing::childOf<QCheckBox>(dialog, "chkPrintFromToExactly")->setChecked(exactly);
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    buttons->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
}

} // namespace

// Uses fixed dates and times, so the expected texts are exact: 7:05:09 is written with leading
// zeros, and midnight as 00:00:00.
TEST(PrintPages, PageTextsAndRangeKeys) {
    calendar::PrintOptions o;
    mainwindow::setPageTexts(o, "Cabinet Test", QDateTime(QDate(2026, 3, 1), QTime(7, 5, 9)));
    EXPECT_EQ(o.headerLeft, "Cadrelle");
    EXPECT_EQ(o.headerCenter, "Cabinet Test");
    EXPECT_EQ(o.headerRight, "Page 1 of 1 ");
    EXPECT_EQ(o.footerLeft, mainwindow::printFooterLine());
    EXPECT_FALSE(o.footerLeft.isEmpty());
    EXPECT_EQ(o.footerCenter, QString::fromUtf8("Imprimé le : 01/03/2026"));
    EXPECT_EQ(o.footerRight, QString::fromUtf8("à : 07:05:09"));
    // At midnight the time still shows.
    mainwindow::setPageTexts(o, "X", QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
    EXPECT_EQ(o.footerRight, QString::fromUtf8("à : 00:00:00"));

    o.printFrom = QTime(8, 0);
    o.printTo = QTime(19, 30);
    o.printFromToExactly = true;
    using Keys = QList<std::pair<QString, QString>>;
    // Times are written with seconds, and the flag as -1 for true or 0 for false. The pairs come
    // in this order, which at(2) below relies on.
    EXPECT_EQ(mainwindow::printRangeKeys(o), Keys({{"PrintOptions.PrintFrom", "08:00:00"},
                                                   {"PrintOptions.PrintTo", "19:30:00"},
                                                   {"PrintOptions.PrintFromToExactly", "-1"}}));
    o.printFromToExactly = false;
    EXPECT_EQ(mainwindow::printRangeKeys(o).at(2).second, "0");
}

// Changes three values through the dialog and compares the file byte by byte, then starts a second
// window to show that the written form can be read back.
TEST(PrintCommands, PageSetupWritesTheRangeAndKeepsEveryOtherLine) {
    Agenda a;
    const QString iniPath = a.folder.ini();
    // Lines of every kind around the keys: comments, blanks, CR LF, accents
    // of the file's code page, other sections after.
    QByteArray before = cadrelle::testing::readBytes(iniPath);
    // Double and trailing blanks and non-ASCII bytes are here because a rewrite of the file could
    // alter them. The last section repeats a key name with another value, so a write that ignored
    // sections would show.
    before += "; r\xE9glages de l'impression\r\n[Cabinet]\r\nPrintOptions.PrintFrom=08:00:00\r\n"
              "Cl\xE9 libre = garder  tel quel \r\nPrintOptions.PrintTo=20:00:00\r\n"
              "PrintOptions.PrintFromToExactly=-1\r\n\r\n[Autre]\r\nPrintOptions.PrintFrom=x\r\n";
    cadrelle::testing::writeBytes(iniPath, before);

    ModalScript script;
    script.then([](QWidget* d) {
        EXPECT_EQ(d->objectName(), "dlgPageSetup");
        setRange(d, QTime(7, 30), QTime(19, 0), false, true);
    });
    a.item("mnuPageSetup")->trigger();
    // No pending step means that the dialog did open; the checks inside the step would otherwise
    // have been skipped unseen.
    EXPECT_EQ(script.pending(), 0);
    // Built from the starting bytes by changing the three values only. The key in the last section
    // holds x, so no replacement matches it.
    QByteArray expected = before;
    expected.replace("PrintFrom=08:00:00", "PrintFrom=07:30:00");
    expected.replace("PrintTo=20:00:00", "PrintTo=19:00:00");
    expected.replace("PrintFromToExactly=-1", "PrintFromToExactly=0");
    EXPECT_EQ(cadrelle::testing::readBytes(iniPath), expected);
    a.w.Unload();

    // A second start of the window reads the range back.
    mainwindow::frmMain again;
    ASSERT_TRUE(again.Initialize(AgendaFolder::commandLine("1")) && again.Load());
    const calendar::PrintOptions& o = again.CalendarControl->printOptions();
    EXPECT_EQ(o.printFrom, QTime(7, 30));
    EXPECT_EQ(o.printTo, QTime(19, 0));
    EXPECT_FALSE(o.printFromToExactly);
    again.Unload();
}

// Cancelling still writes the range back, in the normal spelling: 09:15 becomes 09:15:00 and False
// becomes 0. The values typed in the dialog are not among them.
TEST(PrintCommands, APageSetupCancelledWritesTheUnchangedValues) {
    AgendaFolder folder;
    // Readable values in other spellings: what is written back shows the write.
    folder.writeIni("Cabinet", "PrintOptions.PrintFrom", "09:15");
    folder.writeIni("Cabinet", "PrintOptions.PrintTo", "18:45:00");
    folder.writeIni("Cabinet", "PrintOptions.PrintFromToExactly", "False");
    ui::RecordingUi ui;
    mainwindow::frmMain w;
    folder.useInThisProcess();
    ASSERT_TRUE(w.Initialize(AgendaFolder::commandLine("1")) && w.Load());
    w.show();
    ModalScript script;
    script.then([](QWidget* d) { setRange(d, QTime(6, 0), QTime(7, 0), true, false); });
    QTest::mouseClick(w.ZentaToolbar1->buttonWidget(14), Qt::LeftButton);
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(folder.readIni("Cabinet", "PrintOptions.PrintFrom"), "09:15:00");
    EXPECT_EQ(folder.readIni("Cabinet", "PrintOptions.PrintTo"), "18:45:00");
    EXPECT_EQ(folder.readIni("Cabinet", "PrintOptions.PrintFromToExactly"), "0");
    EXPECT_EQ(w.CalendarControl->printOptions().printFrom, QTime(9, 15));
    w.Unload();
}

TEST(PrintCommands, PreviewIsTitledCadrelleWithTheSixTexts) {
    Agenda a;
    TestPrinters printers;
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way);
        // Cleared each time: a title left by the first round would otherwise satisfy the check in
        // the second.
        a.w.CalendarControl->printOptions().previewTitle.clear();
        const QDateTime before = QDateTime::currentDateTime();
        ModalScript script;
        script.then([&](QWidget* d) {
            EXPECT_EQ(d->objectName(), "dlgPrintPreview");
            EXPECT_EQ(d->windowTitle(), "Cadrelle");
            const calendar::PrintOptions& o = a.w.CalendarControl->printOptions();
            EXPECT_EQ(o.headerLeft, "Cadrelle");
            EXPECT_EQ(o.headerCenter, "Cabinet");
            EXPECT_EQ(o.headerRight, "Page 1 of 1 ");
            EXPECT_EQ(o.footerLeft, mainwindow::printFooterLine());
            EXPECT_EQ(o.footerCenter,
                      QString::fromUtf8("Imprimé le : ") + text::formatDate(before.date()));
            EXPECT_TRUE(o.footerRight.startsWith(QString::fromUtf8("à : ")));
            closeWindow(d);
        });
        if (way == 0)
            a.item("mnuPrintPreview")->trigger();
        else
            QTest::mouseClick(a.w.ZentaToolbar1->buttonWidget(15), Qt::LeftButton);
        EXPECT_EQ(script.pending(), 0);
    }
    EXPECT_TRUE(printers.printers.files().isEmpty()); // a preview prints nothing
}

// Closing the preview is what starts the print here. The job is then found as a file, and its text
// is searched for the page texts, the time and the appointments.
TEST(PrintCommands, PrintShowsThePreviewThenPrintsTheWeekOnTheCurrentPrinter) {
    Agenda a(Agenda::DemoPractice);
    ASSERT_TRUE(a.started);
    // The current printer is the second name, so a print sent to the first one would show in the
    // file name.
    TestPrinters printers({"Bureau", "Accueil"});
    ASSERT_TRUE(printers.printers.setCurrent("Accueil"));
    ASSERT_EQ(a.w.CalendarControl->viewType(), calendar::ViewType::WorkWeek);
    // The printed time has whole seconds only, so the span of accepted times is widened by a
    // second on both sides.
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1000);
    ModalScript script;
    script.then([&](QWidget* d) {
        EXPECT_EQ(d->objectName(), "dlgPrintPreview");
        EXPECT_TRUE(printers.printers.files().isEmpty()); // nothing printed before it closes
        closeWindow(d);
    });
    a.key(Qt::Key_P);
    EXPECT_EQ(script.pending(), 0);
    const QDateTime after = QDateTime::currentDateTime().addMSecs(1000);
    ASSERT_EQ(printers.printers.files().size(), 1);
    const QString pdf = printers.printers.files().first();
    EXPECT_TRUE(pdf.contains("Accueil-1.pdf"));
    const QString text = pdfText(pdf);
    for (const QString& s : {QStringLiteral("Cadrelle"), QStringLiteral("Cabinet Demo"),
                             QStringLiteral("Page 1 of 1"), mainwindow::printFooterLine(),
                             QString::fromUtf8("Imprimé le : ") + text::formatDate(before.date())})
        EXPECT_TRUE(text.contains(s)) << s.toStdString() << "\n" << text.toStdString();
    const auto time =
        QRegularExpression(QString::fromUtf8("à : (\\d\\d:\\d\\d:\\d\\d)")).match(text);
    ASSERT_TRUE(time.hasMatch()) << text.toStdString();
    const QDateTime printedAt(before.date(), *text::parseTime(time.captured(1)));
    // Rounds the lower bound down to a full second. With before at 10:00:04.400 the bound is
    // 10:00:04.000, and a printed 10:00:05 passes.
    EXPECT_GE(printedAt, before.addMSecs(-before.time().msec()));
    EXPECT_LE(printedAt, after);
    // The appointments of the week in the printed range, by their patient's name.
    int subjects = 0;
    for (const auto& e : a.events()) {
        const QTime t = e->StartDateTime.time();
        // Half open: a start at 08:00 counts, one at 20:00 does not.
        if (t < QTime(8, 0) || t >= QTime(20, 0))
            continue;
        ++subjects;
        // Takes the subject up to its first blank, so DURAND Paul would be looked for as DURAND.
        const QString name = e->Subject.section(' ', 0, 0);
        EXPECT_TRUE(text.contains(name)) << name.toStdString();
    }
    // Guards the loop: with no appointment in the range it would pass without checking anything.
    EXPECT_GT(subjects, 10);
    EXPECT_TRUE(a.w.StatusBar->currentMessage().isEmpty());

    // Button 16: the same, a second file.
    ModalScript again;
    again.then(closeWindow);
    QTest::mouseClick(a.w.ZentaToolbar1->buttonWidget(16), Qt::LeftButton);
    EXPECT_EQ(printers.printers.files().size(), 2);
}

// Covers two failures, no printer at all and a printer that breaks. Both are told on the status
// bar, and the messages recorded by the test's ui stay empty.
TEST(PrintCommands, APrintThatCannotBeDoneIsReportedOnTheStatusBar) {
    Agenda a(Agenda::OneAppointment);
    {
        // Lives in its own block: its destructor puts the former printers back before the next set
        // is installed, so the saved systems are restored in order.
        TestPrinters none(QStringList{});
        ModalScript script;
        script.then(closeWindow);
        a.item("mnuPrintCalendar")->trigger();
        EXPECT_EQ(a.w.StatusBar->currentMessage(),
                  QString::fromUtf8("Impression impossible : Aucune imprimante n'est installée."));
    }
    // The message of the first failure would also satisfy the prefix check for the second.
    a.w.StatusBar->clearMessage();
    TestPrinters broken;
    broken.printers.setBroken("PDF", true);
    ModalScript script;
    script.then(closeWindow);
    a.item("mnuPrintCalendar")->trigger();
    EXPECT_TRUE(a.w.StatusBar->currentMessage().startsWith("Impression impossible : "))
        << a.w.StatusBar->currentMessage().toStdString();
    EXPECT_TRUE(a.w.StatusBar->currentMessage().contains("PDF"));
    EXPECT_TRUE(broken.printers.files().isEmpty());
    EXPECT_TRUE(a.ui.messages().empty());
}

// A print command gives a single job, whether it is printed from the preview or by closing it.
// Cancelling the print dialog settles the command as well: closing the preview after that prints
// nothing.
TEST(PrintCommands, OnePrintCommandGivesOneJobOnThePrinterOrFileChosen) {
    Agenda a(Agenda::OneAppointment);
    TestPrinters printers({"Bureau", "Accueil"});
    ASSERT_TRUE(printers.printers.setCurrent("Accueil"));
    cadrelle::testing::TempFolder chosen;
    // In a folder apart from the printers' output, so it is not counted among their jobs.
    const QString file = chosen.file("semaine.pdf");
    // The commands run one after the other: jobs and file add up.
    enum Way { PrintFromPreview, CancelPrintDialog, ClosePreview };
    struct Case {
        const char* what;
        Way way;
        QString typed;    // in the print dialog ("" keeps what it proposes)
        int onThePrinter; // jobs of the current printer so far
        bool fileWritten;
    };
    // The job counts are running totals: the first case makes 1, the file and the cancelled print
    // add none, and closing the preview makes 2. The file is there from the second case on.
    const Case cases[] = {
        {"printed from the preview on the printer it proposes", PrintFromPreview, {}, 1, false},
        {"printed from the preview to a file", PrintFromPreview, file, 1, true},
        {"print dialog cancelled, then the preview closed", CancelPrintDialog, {}, 1, true},
        {"preview closed without printing", ClosePreview, {}, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModalScript script;
        switch (c.way) {
        case PrintFromPreview:
            script.then(printFromPreview).then([&](QWidget* d) { printTo(d, c.typed); });
            break;
        case CancelPrintDialog:
            script.then(printFromPreview).then([](QWidget* d) {
                // Taken before the dialog is cancelled, and as a QPointer, which turns null if the
                // preview is deleted before the timer runs.
                const QPointer<QWidget> preview = d->parentWidget();
                cancelPrintDialog(d);
                // Deferred so that the cancelled dialog can finish first; only then can the
                // preview show whether it stays open. With the preview as context, the call is
                // dropped if the preview is gone.
                QTimer::singleShot(0, preview, [preview] {
                    EXPECT_TRUE(preview->isVisible()) << "the preview stays open";
                    closeWindow(preview);
                });
            });
            break;
        case ClosePreview:
            script.then(closeWindow);
            break;
        }
        a.key(Qt::Key_P);
        EXPECT_EQ(script.pending(), 0);
        const QStringList jobs = printers.printers.files();
        EXPECT_EQ(jobs.size(), c.onThePrinter) << jobs.join(' ').toStdString();
        for (const QString& job : jobs)
            EXPECT_TRUE(job.contains("/Accueil-")) << job.toStdString();
        EXPECT_EQ(QFile::exists(file), c.fileWritten);
        if (c.fileWritten) {
            EXPECT_TRUE(pdfText(file).contains("DURAND Paul"));
        }
        EXPECT_TRUE(a.w.StatusBar->currentMessage().isEmpty());
    }
}

// On the print system of the practice (a private CUPS scheduler): a printer
// whose queue refuses jobs (as "cupsreject" leaves it) and one that takes
// them. The print system's answer is read back after every print.
TEST(PrintOnThePrintSystem, ARefusedPrintIsSaidOnTheStatusBarNamingThePrinter) {
    QString why;
    if (!cadrelle::testing::TestPrintSystem::available(&why))
        GTEST_SKIP() << why.toStdString();
    // Declared before the window and the printer switch, so it outlives both of them.
    cadrelle::testing::TestPrintSystem cups;
    // The flag tells whether the queue accepts jobs. The returned name is used for the selection,
    // the expected message and the job counts, so an empty one ends the test.
    const QString desk = cups.addQueue("Accueil", true);
    const QString office = cups.addQueue("Bureau", false);
    ASSERT_FALSE(desk.isEmpty());
    ASSERT_FALSE(office.isEmpty());
    Agenda a(Agenda::OneAppointment);
    SystemPrintersInUse system;
    forms::PrinterSystem& printers = forms::PrinterSystem::instance();
    const QString refused = QString::fromUtf8("Impression impossible : l'imprimante « ") + office +
                            QString::fromUtf8(" » n'accepte pas de travaux d'impression.");
    struct Case {
        const char* what;
        const char* command;
        bool fromPreview; // printed with the preview's own button, else the preview closed
        bool refusing;
        int deskJobs; // so far
    };
    // The refusing printer comes first and must leave the desk count at 0; after that each
    // accepted print adds one, giving 1, 2 and 3.
    const Case cases[] = {
        {"Im&pression, preview closed", "mnuPrintCalendar", false, true, 0},
        {"Im&pression, printed from the preview", "mnuPrintCalendar", true, true, 0},
        {"Pré&visualisation, printed from it", "mnuPrintPreview", true, true, 0},
        {"Im&pression, preview closed, accepting", "mnuPrintCalendar", false, false, 1},
        {"Im&pression, printed from the preview, accepting", "mnuPrintCalendar", true, false, 2},
        {"Pré&visualisation, printed from it, accepting", "mnuPrintPreview", true, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(printers.setCurrent(c.refusing ? office : desk));
        // An accepted print is expected to leave the bar empty, so the refusal from the row before
        // must not remain.
        a.w.StatusBar->clearMessage();
        ModalScript script;
        if (c.fromPreview)
            script.then(printFromPreview).then([](QWidget* d) { printTo(d, {}); });
        else
            script.then(closeWindow);
        a.item(c.command)->trigger();
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(a.w.StatusBar->currentMessage(), c.refusing ? refused : QString());
        EXPECT_EQ(cups.jobs(desk), c.deskJobs);
        // Checked in each row: a refused print leaves no job behind in the queue.
        EXPECT_EQ(cups.jobs(office), 0);
    }
    EXPECT_TRUE(a.ui.messages().empty());
}
