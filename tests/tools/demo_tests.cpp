// The demo practice on real files: every patient its appointments name is
// in its patient base, numbered as they say, and the practitioners of its
// rules have their names in the settings; a new patient is numbered after
// them and a ticket names the practitioner; its files (settings, databases,
// journals, activity log) are readable by the owner and the group only,
// whatever the umask allows.
#include "Practice.h"
#include "QtPrinters.h"

#include "ModalScript.h"

#include "appointments/Registration.h"
#include "appointments/frmEditEvent.h"
#include "foundation/ActivityLog.h"
#include "foundation/CurrentPatient.h"
#include "foundation/IniFiles.h"
#include "mainwindow/Windows.h"
#include "mainwindow/frmMain.h"
#include "patients/frmSignaletiques_AG.h"
#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/MaskedEdit.h"
#include "platform/forms/Printers.h"
#include "platform/jet/Database.h"
#include "platform/settings/UserSettings.h"
#include "platform/ui/RecordingUi.h"
#include "tools/make-demo/DemoPractice.h"

#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace cadrelle;
using cadrelle::testing::ModalScript;
using cadrelle::testing::Practice;
using cadrelle::testing::TempFolder;

namespace {

// A demo practice in a temporary program folder.
struct Demo {
    // Declared before error, because members are initialised in declaration order and
    // makeDemoPractice writes into this folder.
    TempFolder home;
    // Stays empty when the practice was made. The tests assert that first, since all they read
    // afterwards comes from these files.
    QString error = demo::makeDemoPractice(home.path());
    QString file(const QString& name) const { return home.file(name); }
};

// Keeps the nine permission bits and drops the file type that st_mode also carries. When stat
// fails the test is marked failed and the zeroed struct gives 0, which matches none of the modes
// expected below.
unsigned modeOf(const QString& path) {
    struct stat info = {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode & 0777;
}

// The umask belongs to the whole process, so the destructor puts the earlier one back even when an
// ASSERT leaves the test halfway.
struct Umask {
    mode_t before;
    explicit Umask(mode_t mask) : before(::umask(mask)) {}
    ~Umask() { ::umask(before); }
};

} // namespace

TEST(DemoPractice, ItsAppointmentsNameItsPatientsAndItsRulesNamedPractitioners) {
    Demo d;
    ASSERT_EQ(d.error, "");
    // Number, names and birth date of every patient file.
    const QStringList files =
        Practice::sqlite(d.file("Patients/patients.mdb"),
                         "SELECT Numero || '|' || Nom || '|' || Prenom || '|' || "
                         "strftime('%d/%m/%Y', julianday('1899-12-30') + \"Date de Naissance\") "
                         "FROM Signaletiques ORDER BY Numero")
            .split('\n');
    // The rows are sorted by number, so twelve of them running from 1 to 12 have no gap if no
    // number occurs twice. The bar in the prefix tells patient 1 from patients 10 to 12.
    ASSERT_EQ(files.size(), 12);
    EXPECT_TRUE(files.first().startsWith("1|")) << files.first().toStdString();
    EXPECT_TRUE(files.last().startsWith("12|")) << files.last().toStdString();
    // What each appointment's body says of its patient.
    const QStringList bodies =
        Practice::sqlite(d.file("Donnees/Events.mdb"), "SELECT Body FROM Event").split('\n');
    // Guards against a hollow pass: an empty query result would split into a single empty string.
    ASSERT_GT(bodies.size(), 20);
    QSet<QString> named;
    for (const QString& body : bodies) {
        const QStringList f = body.split(QString::fromUtf8("§"));
        ASSERT_GE(f.size(), 14) << body.toStdString();
        // Puts the fields in the order of the query above (number, name, first name, birth date),
        // so a patient can be compared as one string. The set drops the repeats of patients with
        // several appointments.
        named.insert(f[11] + '|' + f[0] + '|' + f[1] + '|' + f[2]);
        // Field 12 repeats the number of field 11, padded with zeros to eight digits: patient 3
        // gives Agenda00000003.
        EXPECT_EQ(f[12], QStringLiteral("Agenda%1").arg(f[11].toInt(), 8, 10, QChar('0')));
    }
    // Checked in one direction: a patient without an appointment is allowed, an appointment
    // without its patient is not.
    for (const QString& patient : named)
        EXPECT_TRUE(files.contains(patient)) << patient.toStdString();
    // The practitioners the rules name, by their number.
    const QString config = d.file("Donnees/Config.mdb");
    // DISTINCT works on number and name together, so a second spelling of a name under the same
    // number would add a line and fail the comparison.
    EXPECT_EQ(Practice::sqlite(config, "SELECT DISTINCT PraticienNumero || '|' || Praticien FROM "
                                       "Regles ORDER BY 1"),
              QString::fromUtf8("1|Dr Martin\n2|Dr Lefèvre"));
    EXPECT_EQ(Practice::sqlite(config, "SELECT Section || '|' || Valeur FROM Ini WHERE Item "
                                       "COLLATE BINARY = 'Nom' ORDER BY 1"),
              QString::fromUtf8("Praticien1|Dr Martin\nPraticien2|Dr Lefèvre"));
}

TEST(DemoPractice, ANewPatientComesAfterItsPatientsAndTicketsNameTheDoctor) {
    ui::RecordingUi ui;
    Demo d;
    ASSERT_EQ(d.error, "");
    // The home folder, the user settings file, the printer system and the window registry are
    // shared by the whole process, so they are set before the main window is made and loaded.
    qputenv("CADRELLE_HOME", d.home.path().toUtf8());
    settings::setUserSettingsFile(d.file("user.ini"));
    TempFolder out;
    forms::PdfPrinters printers(out.path(), {QStringLiteral("Accueil")});
    // Returns the printer system in use until now. It has to be put back before the test ends,
    // because printers is a local object.
    forms::PrinterSystem* printersBefore = forms::PrinterSystem::setInstance(&printers);
    mainwindow::WindowRegistry::instance().clear();
    appointments::registerAppointmentWindows();
    auto w = std::make_unique<mainwindow::frmMain>();
    ASSERT_TRUE(w->Initialize(demo::demoCommandLine(1)) && w->Load());

    // The receptionist's first new patient.
    foundation::PatientChoice() = foundation::PatientChoiceNewPatient;
    patients::AgendaIdentityForm& form = patients::frmSignaletiques_AG();
    form.load();
    form.control<QLineEdit>("txtFields(0)")->setText("NOUVEAU");
    form.control<QLineEdit>("txtFields(1)")->setText("Patient");
    form.control<forms::MaskedEdit>("DN")->setMaskedText("01021990");
    // Text set from code moves no focus, so the handler that follows the typing of the date is
    // called by hand, before the save.
    form.DN_LostFocus();
    form.btn_enregistrer_Click();
    EXPECT_FALSE(form.isLoaded());
    EXPECT_TRUE(ui.messages().empty());
    // The demo's twelve patients take 1 to 12, so the next number is 13.
    EXPECT_EQ(foundation::CurrentPatient().Numero, 13);

    // The ticket of one of Dr Martin's appointments (the mornings).
    calendar::CalendarDataProvider& provider = *w->CalendarControl->dataProvider();
    w->CalendarControl->populate();
    calendar::CalendarEventPtr morning;
    for (const auto& e : provider.events())
        if (e->LabelID < 8 && !morning)
            morning = e;
    ASSERT_TRUE(morning);
    auto& dialog = static_cast<appointments::frmEditEvent&>(w->frmEditEvent());
    ModalScript script;
    // Queued before showModal, which blocks until the dialog closes: the click has to come from
    // inside that call. An empty queue afterwards shows that the dialog did come up.
    script.then([](QWidget* d) { forms::click(d->findChild<QWidget*>("cmdOk(1)")); });
    dialog.ModifyEvent(morning);
    dialog.showModal(w.get());
    EXPECT_EQ(script.pending(), 0);
    ASSERT_EQ(printers.files().size(), 1);
    QProcess text;
    // The dash makes pdftotext write the text to its standard output instead of a file.
    text.start("pdftotext", {printers.files().first(), "-"});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString ticket = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(ticket.contains("Dr Martin")) << ticket.toStdString();
    EXPECT_FALSE(ticket.contains("Praticien 1")) << ticket.toStdString();

    // The window goes first, then the deletions Qt had put off, while the registry and the test
    // printers are still in place.
    w->Unload();
    w.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    mainwindow::WindowRegistry::instance().clear();
    forms::PrinterSystem::setInstance(printersBefore);
}

// Both cases amount to 0660 less the umask: 0660 & ~022 is 0640, and 0660 & ~002 is 0660. A file
// created with 0666 would come out as 0644 or 0664, readable by others.
TEST(DemoPractice, ItsFilesAreTheOwnersAndTheGroupsWhateverTheUmask) {
    struct Case {
        mode_t umask;
        unsigned mode;
    };
    for (const Case c : {Case{022, 0640}, Case{002, 0660}}) {
        SCOPED_TRACE(c.umask);
        // Set before the demo is made, because the umask acts at the moment a file is created.
        Umask mask(c.umask);
        Demo d;
        ASSERT_EQ(d.error, "");
        for (const char* name :
             {"Agenda.ini", "Donnees/Config.mdb", "Donnees/Events.mdb", "Patients/patients.mdb"})
            EXPECT_EQ(modeOf(d.file(name)), c.mode) << name;
        // The activity log's day file, in the demo's log folder.
        const QDateTime now = QDateTime::currentDateTime();
        const int n = foundation::appendActivityLog(d.file("Journal"), "Cabinet Demo",
                                                    {now, false, false, "DUPONT Jeanne", ""},
                                                    foundation::ActionNew);
        // The number returned is part of the day file's name: 0 on 12 June 2025 would give
        // 2025/20250612_0.txt under Journal. A negative one means that nothing can be looked up.
        ASSERT_GE(n, 0);
        EXPECT_EQ(modeOf(d.file("Journal/" + now.toString("yyyy/yyyyMMdd_") + QString::number(n) +
                                ".txt")),
                  c.mode);
        // A journal takes its database's mode.
        {
            jet::Database db = jet::Database::open(d.file("Donnees/Config.mdb"));
            // The journal exists while a transaction has written something, so its mode is read
            // between the insert and the rollback, which also leaves the settings as they were.
            db.beginTrans();
            db.execute("INSERT INTO Ini (Section, Item, Valeur) VALUES ('Essai', 'Mode', 'x')");
            EXPECT_EQ(modeOf(d.file("Donnees/Config.mdb-journal")), c.mode);
            db.rollback();
        }
        // An existing file keeps its mode.
        const QString ini = d.file("Agenda.ini");
        // 0644 differs from both modes of the table, so finding it again after the write shows
        // that it was kept and not set anew.
        ASSERT_EQ(::chmod(QFile::encodeName(ini).constData(), 0644), 0);
        foundation::WriteIniValue("Cabinet Demo", "PrinterFormat", "A4", ini);
        EXPECT_EQ(modeOf(ini), 0644u);
    }
}
