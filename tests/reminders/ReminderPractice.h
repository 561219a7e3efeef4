#pragma once
// A practice for the reminder windows and the settings form, on real files
// in a temporary program folder: Agenda.ini (agenda "Cabinet"), Config.mdb
// created and opened, Events.mdb with the calendar's labels, the due
// reminders on a fixed clock, and the main window's transports (text
// control, mail sender, modem) with short time-outs. A second process (the
// peer) reads and writes the same Events.mdb.

#include "TestSupport.h"

#include "platform/calendar/reminders/CalendarReminders.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/mail/SmtpSender.h"
#include "platform/richtext/HighEdit.h"
#include "reminders/ReminderServices.h"
#include "reminders/modSMSGsmModem.h"

#include <QDateTime>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

namespace cadrelle::testing {

class ReminderPractice {
  public:
    ReminderPractice();
    ~ReminderPractice();
    ReminderPractice(const ReminderPractice&) = delete;
    ReminderPractice& operator=(const ReminderPractice&) = delete;

    // Monday 9 March 2026, 09:50 (Europe/Paris), unless a test moves it.
    QDateTime now;

    QString programFolder() const { return tmp_.path() + QStringLiteral("/program/"); }
    QString connection() const;

    // The 14 fields of an appointment body, each followed by "§", with the
    // mobile (field 4) and the e-mail address (field 13).
    static QString body(const QString& mobile, const QString& email);
    // Adds an appointment with a reminder that is due `lead` minutes before
    // its start; label 0 is practitioner 1's consultation, 8 practitioner 2's.
    calendar::CalendarEventPtr add(const QString& subject, const QDateTime& start, int lead,
                                   const QString& body, int labelId = 0);

    // Agenda.ini [Cabinet] COM, and the settings table.
    void setCom(const QString& com);
    void setConfig(const QString& section, const QString& item, const QString& value);
    // [Mails] SMTP 127.0.0.1 with its sender and texts; the sender's port.
    void useSmtpServer(int port);

    // What the main window gives the reminder windows.
    reminders::ReminderServices services();

    // The peer process on Events.mdb: the subjects of the due reminders as of
    // `at`, in their order; adding an appointment with a reminder.
    QStringList peerDue(const QDateTime& at) const;
    void peerAdd(const QString& subject, const QDateTime& start, int lead) const;
    // The peer dismisses or snoozes the reminders of those subjects (all
    // when none) from a list it reads as of `at`.
    void peerDismiss(const QDateTime& at, const QStringList& subjects = {}) const;
    void peerSnooze(const QDateTime& at, int minutes, const QStringList& subjects = {}) const;
    // The peer as a workstation of its own (its own program folder, so no
    // modem; the practice's Config.mdb) runs the mail and SMS window's batch
    // as of `at` against the SMTP server on `smtpPort`: the window's result
    // lines, then its status line.
    QStringList peerSend(const QDateTime& at, int smtpPort) const;
    // The peer takes every due reminder for sending, for `seconds`, and is
    // left running (busy sending) for the caller to kill.
    std::unique_ptr<QProcess> peerTake(const QDateTime& at, int seconds) const;

    // Another process puts on Events.mdb a trigger that refuses to write the
    // reminder state of one appointment, or takes it away again.
    void refuseReminderState(int eventId) const;
    void acceptReminderState() const;

    calendar::CalendarDataProvider provider;
    calendar::CalendarReminders reminders{provider};
    richtext::HighEdit edit;
    mail::SmtpSender sender;
    reminders::GsmModem modem;

  private:
    void sqlite(const QString& sql) const;

    TempFolder tmp_;
    QByteArray oldHome_;
    bool hadHome_ = false;
};

} // namespace cadrelle::testing
