#pragma once
// Plugs the reminder windows and the mail and SMS settings form into the
// main window's window registry (mainwindow/Windows.h): frmReminders and
// frmReminderSMS as its reminder windows, each with an appointment dialog
// of its own for "&Ouvrir un item", and frmMailSMSConfig under its name,
// created for each opening on the main window's text control and mail
// sender (the program's one main window, found among its windows).

namespace cadrelle::reminders {

// Once per run, before the main window is created.
void registerReminderWindows();

} // namespace cadrelle::reminders
