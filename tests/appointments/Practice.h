#pragma once
// A practice for the appointment tests: the program folder and databases
// of AgendaFolder, the real main window started on them with the
// appointment windows plugged in, booking rules and patients added as the
// settings and patient forms would, PDF test printers, this workstation's
// reservation holder, and the sqlite3 shell to read the files back.

#include "AgendaFixture.h"

#include "appointments/frmEditEvent.h"
#include "mainwindow/frmMain.h"
#include "platform/calendar/model/CalendarTypes.h"
#include "platform/forms/Printers.h"

#include <QDate>
#include <QString>
#include <QTime>

#include <functional>
#include <memory>

namespace cadrelle::testing {

class Practice {
  public:
    // Starts the main window (not shown) on a new practice.
    explicit Practice(const QString& holder = QStringLiteral("POSTE-A - secretaire"));
    // Starts it on an existing practice's program folder (a second
    // workstation, see the peer).
    ~Practice();

    mainwindow::frmMain& window() { return *window_; }
    appointments::frmEditEvent& dialog();
    const AgendaFolder& folder() const { return *folder_; }
    forms::PdfPrinters& printers() { return *printers_; }

    // Shows the window in the day view of that date.
    void showDay(const QDate& day);

    // A booking rule, every week, from 2000 to 2099.
    void addRule(int weekday, const QTime& from, const QTime& to, int practitioner,
                 const QString& name, int type, std::uint32_t colour);
    // A patient of the agenda base.
    void addPatient(int numero, const QString& nom, const QString& prenom, const QDate& born,
                    const QString& phone = {}, const QString& mobile = {},
                    const QString& mail = {});

    // Opens the appointment dialog as the main window does, for a new
    // appointment on the calendar's selection [begin, end) or on an
    // existing appointment, and runs `inside` on the open dialog. The
    // dialog is closed with "Retour" afterwards unless `inside` closed it.
    void newAppointment(const QDateTime& begin, const QDateTime& end,
                        const std::function<void(QWidget*)>& inside, bool allDay = false);
    void openAppointment(calendar::CalendarEventPtr event,
                         const std::function<void(QWidget*)>& inside);
    // An appointment stored straight through the data provider.
    calendar::CalendarEventPtr addEvent(const QDateTime& start, int minutes,
                                        const QString& body = {}, int label = 0);

    QString eventsPath() const;
    QString configPath() const;
    QString patientsPath() const;
    // The sqlite3 shell's output of one statement on a file ("|" between
    // columns, one row a line).
    static QString sqlite(const QString& database, const QString& sql);

  private:
    std::unique_ptr<AgendaFolder> folder_;
    std::unique_ptr<TempFolder> printerFolder_;
    std::unique_ptr<forms::PdfPrinters> printers_;
    forms::PrinterSystem* previousPrinters_ = nullptr;
    std::unique_ptr<mainwindow::frmMain> window_;
};

} // namespace cadrelle::testing
