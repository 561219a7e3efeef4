#pragma once
// The main window's own dialogs in the window registry (Windows.h): the
// time-zone dialog "frmTimeZone", on the calendar of the main window that
// its owner belongs to (the settings dialog opens it too, as its owner), and
// the About box "frmIntro". Like every subsystem's windows, they are plugged
// in once at start-up, before the main window opens (apps/cadrelle). Each
// form lives for the whole run and loads afresh at every opening.

namespace cadrelle::mainwindow {

void registerMainWindowDialogs();

} // namespace cadrelle::mainwindow
