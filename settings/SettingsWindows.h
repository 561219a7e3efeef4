#pragma once
// Plugs the settings dialogs into the main window: frmSettings and
// frmAdvancedOptions become the windows the main window opens by those
// names (mainwindow::WindowRegistry). Called once per main window, before
// it opens them (the program at start-up, the tests with their window);
// a later call for another main window replaces the dialogs.

namespace cadrelle::mainwindow {
class frmMain;
}

namespace cadrelle::settings {

class frmSettings;
class frmAdvancedOptions;

void registerSettingsWindows(mainwindow::frmMain& main);

// The dialogs of the main window registered last (null before).
frmSettings* settingsDialog();
frmAdvancedOptions* advancedOptionsDialog();

} // namespace cadrelle::settings
