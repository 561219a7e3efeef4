#pragma once
// The web client's own windows in the main window's registry
// (mainwindow/Windows.h), plugged in once at start-up before the calendar
// window opens: the read-only appointment dialog (EditEventClient.h), the
// About box with the web client's name, and the patient
// forms of its build (PatientFormsClient.h) for the appointment dialog's
// hidden search. What the web client does not register stays closed to it
// (the mail and SMS settings, the reminder windows, the patient browser of
// the agenda's tool bar, the patient-base link dialogs).

namespace cadrelle::webclient {

void registerWebClientWindows();

} // namespace cadrelle::webclient
