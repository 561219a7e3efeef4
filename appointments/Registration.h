#pragma once
// Plugs the appointment dialog, the occurrence-or-series chooser and the
// held-slot check (the slot reservation, for the calendar's drags, resizes
// and renames in place) into the main window's window registry
// (mainwindow/Windows.h). Call once at start-up, before the main window
// opens.

namespace cadrelle::appointments {

void registerAppointmentWindows();

} // namespace cadrelle::appointments
