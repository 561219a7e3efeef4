#pragma once
// Plugs the appointment dialog and the occurrence-or-series chooser into
// the main window's window registry (mainwindow/Windows.h). Call once at
// start-up, before the main window opens.

namespace cadrelle::appointments {

void registerAppointmentWindows();

} // namespace cadrelle::appointments
