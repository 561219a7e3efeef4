/*
 * Sets up a complete practice inside the test process, drives its appointment dialog and reads
 * back what was stored. The constructor replaces state shared by the whole process (printer
 * system, reservation holder, window registry, program folder) before it starts the main window,
 * and the destructor takes the window down before it resets the printers, holder and registry.
 * Appointments go either through the modal dialog, with a script answering it while the call
 * blocks, or directly through the calendar's data provider. Rules and patients are written to
 * their databases without a window, and the sqlite3 shell reads the files as a separate process.
 */
#include "Practice.h"

#include "ModalScript.h"

#include "appointments/Registration.h"
#include "appointments/SlotReservation.h"
#include "foundation/ConfigStore.h"
#include "mainwindow/Windows.h"
#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/forms/Buttons.h"
#include "platform/jet/Database.h"
#include "platform/text/Files.h"
#include "platform/text/VbValues.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

namespace cadrelle::testing {

Practice::Practice(const QString& holder)
    : folder_(std::make_unique<AgendaFolder>()), printerFolder_(std::make_unique<TempFolder>()) {
    printers_ = std::make_unique<forms::PdfPrinters>(printerFolder_->path(),
                                                     QStringList{"Bureau", "Tickets"});
    // setInstance hands back the printer system it replaces. It is kept so that the destructor can
    // put it back before printers_ is destroyed; otherwise the global pointer would outlive its
    // object.
    previousPrinters_ = forms::PrinterSystem::setInstance(printers_.get());
    appointments::setReservationHolder(holder);
    // Registry entries left by an earlier Practice in the same process are dropped before the
    // appointment windows are registered again. Registration and the choice of folder both come
    // before the main window, which starts on them.
    mainwindow::WindowRegistry::instance().clear();
    appointments::registerAppointmentWindows();
    folder_->useInThisProcess();
    window_ = std::make_unique<mainwindow::frmMain>();
    // Load runs only when Initialize succeeded. A failed start is recorded by EXPECT without
    // stopping the constructor, so the test body still runs afterwards.
    const bool started =
        window_->Initialize(AgendaFolder::commandLine(QStringLiteral("1"))) && window_->Load();
    EXPECT_TRUE(started);
}

Practice::~Practice() {
    if (window_) {
        window_->Unload();
        window_.reset();
    }
    // Objects released with deleteLater wait for an event loop that may not run again. Delivering
    // their deletion here destroys them while the folder and the test printers still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    mainwindow::WindowRegistry::instance().clear();
    appointments::setReservationHolder(QString());
    forms::PrinterSystem::setInstance(previousPrinters_);
}

// The cast is not checked at run time: it relies on the constructor having registered the
// appointment windows, whose dialog has this type.
appointments::frmEditEvent& Practice::dialog() {
    return static_cast<appointments::frmEditEvent&>(window_->frmEditEvent());
}

void Practice::showDay(const QDate& day) {
    window_->resize(1400, 1000);
    window_->show();
    // The view type is set before activeView() is asked for, so that the date goes to the day
    // view. The pending events are then handled, so that tests can click on a view that is laid
    // out.
    window_->CalendarControl->setViewType(calendar::ViewType::Day);
    window_->CalendarControl->activeView()->setAnchorDate(day);
    window_->CalendarControl->populate();
    QCoreApplication::processEvents();
}

void Practice::addRule(int weekday, const QTime& from, const QTime& to, int practitioner,
                       const QString& name, int type, std::uint32_t colour) {
    jet::Statement insert = foundation::ConfigDatabase().prepare(QStringLiteral(
        "INSERT INTO Regles (DateDebut, DateFin, HeureDebut, HeureFin, JourNumero, Jour, "
        "Semaine, PraticienNumero, Praticien, TypeRV, TypeText, TypeColor) VALUES (#2000/01/01#, "
        "#2099/12/31#, ?, ?, ?, 'Jour', 3, ?, ?, ?, 'Type', ?)"));
    // Parameters are numbered from 1 over the question marks alone, so HeureDebut is 1 although
    // two date columns precede it. A time of day is stored on 30 December 1899, day zero of Jet
    // dates: 08:00 becomes 8/24 of a day.
    insert.bind(1, QDateTime(QDate(1899, 12, 30), from));
    insert.bind(2, QDateTime(QDate(1899, 12, 30), to));
    // The number is stored as given and counts from Sunday as 1: a Tuesday rule passes 3, where
    // QDate::dayOfWeek() would give 2.
    insert.bind(3, weekday);
    insert.bind(4, practitioner);
    insert.bind(5, name);
    insert.bind(6, type);
    insert.bind(7, static_cast<qint64>(colour));
    insert.step();
}

void Practice::addPatient(int numero, const QString& nom, const QString& prenom, const QDate& born,
                          const QString& phone, const QString& mobile, const QString& mail) {
    jet::Database db = jet::Database::open(patientsPath());
    jet::Recordset rs = db.openRecordset(QStringLiteral("Signaletiques"));
    rs.addNew();
    rs.setValue(QStringLiteral("Nom"), nom);
    rs.setValue(QStringLiteral("Prenom"), prenom);
    rs.setValue(QStringLiteral("Date de Naissance"), born);
    rs.setValue(QStringLiteral("Numero"), numero);
    rs.setValue(QStringLiteral("Telephone1"), phone);
    rs.setValue(QStringLiteral("Telephone2"), mobile);
    rs.setValue(QString::fromUtf8("mèl"), mail);
    rs.setValue(QStringLiteral("Base"), QStringLiteral("Agenda"));
    // The values set since addNew reach the table only with this call; closing the recordset
    // without it would lose the patient.
    rs.update();
    rs.close();
    db.close();
}

namespace {
// Runs `inside` on the dialog from its own event loop, then closes it with
// "Retour" if it is still open. The practitioner chooser, when a slot
// without rule brings it up first, is answered with practitioner 1.
void whileOpen(appointments::frmEditEvent& dialog, const std::function<void(QWidget*)>& inside,
               const std::function<void()>& open) {
    ModalScript script;
    auto onDialog = [&](QWidget* w) {
        inside(w);
        // `inside` may have closed the dialog itself, so the loaded state is tested before its
        // widgets are searched.
        if (dialog.isLoaded() && dialog.window() == w)
            if (QWidget* back = w->findChild<QWidget*>(QStringLiteral("cmdCancel")))
                forms::click(back);
    };
    script.then([&](QWidget* w) {
        if (w->objectName() == QLatin1String("frmPraticiens")) {
            // The next step is queued before the click, because the click closes the chooser and
            // lets the appointment dialog come up.
            script.then(onDialog);
            forms::click(w->findChild<QWidget*>(QStringLiteral("btn_Prat(0)")));
            return;
        }
        onDialog(w);
    });
    // Blocks until the modal dialog has closed, which keeps the script and the lambdas captured by
    // reference alive while they are used.
    open();
}
} // namespace

void Practice::newAppointment(const QDateTime& begin, const QDateTime& end,
                              const std::function<void(QWidget*)>& inside, bool allDay) {
    calendar::Selection s;
    s.begin = begin;
    s.end = end;
    s.allDay = allDay;
    // NewEvent takes its times from the calendar's selection, so the selection must be in place
    // first.
    window_->CalendarControl->activeView()->setSelection(s);
    appointments::frmEditEvent& d = dialog();
    whileOpen(d, inside, [&] {
        d.NewEvent();
        d.showModal(window_.get());
    });
}

void Practice::openAppointment(calendar::CalendarEventPtr event,
                               const std::function<void(QWidget*)>& inside) {
    appointments::frmEditEvent& d = dialog();
    whileOpen(d, inside, [&] {
        d.ModifyEvent(event);
        d.showModal(window_.get());
    });
}

calendar::CalendarEventPtr Practice::addEvent(const QDateTime& start, int minutes,
                                              const QString& body, int label) {
    calendar::CalendarDataProvider& provider = *window_->CalendarControl->dataProvider();
    auto e = provider.createEvent();
    e->StartDateTime = start;
    e->EndDateTime = start.addSecs(minutes * 60);
    e->Body = body;
    // The subject is the first field of the body: "DUPONT§Jean§01/02/1970§" gives "DUPONT", and an
    // empty body gives an empty subject.
    e->Subject = body.section(QString::fromUtf8("§"), 0, 0);
    e->LabelID = label;
    EXPECT_TRUE(provider.addEvent(e));
    window_->CalendarControl->populate();
    return e;
}

QString Practice::eventsPath() const {
    // The file name is appended without a separator, so the folder path must already end with one;
    // the two paths below rely on the same.
    return folder_->dataFolder() + QStringLiteral("Events.mdb");
}

QString Practice::configPath() const {
    return folder_->dataFolder() + QStringLiteral("Config.mdb");
}

QString Practice::patientsPath() const {
    return folder_->patientFolder() + QStringLiteral("Patients.mdb");
}

QString Practice::sqlite(const QString& database, const QString& sql) {
    // The program finds its files whatever their letter case; the shell
    // must open the same file, and never create one.
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"),
                {QStringLiteral("-readonly"), text::resolvePath(database), sql});
    EXPECT_TRUE(shell.waitForFinished(30000));
    EXPECT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().constData();
    QString out = QString::fromUtf8(shell.readAllStandardOutput());
    // Only the last line break is removed: one value "1\n" compares equal to "1", several rows
    // keep the breaks between them, and no row gives an empty string.
    if (out.endsWith(QLatin1Char('\n')))
        out.chop(1);
    return out;
}

} // namespace cadrelle::testing
