/*
 * Owns the two settings dialogs in one static holder and opens them through the window registry.
 * Registering builds both for a main window; the registered openers look the dialogs up at each
 * call, so they serve the current pair and do nothing once it is gone.
 */
#include "settings/SettingsWindows.h"

#include "settings/frmAdvancedOptions.h"
#include "settings/frmSettings.h"

#include "mainwindow/Windows.h"
#include "mainwindow/frmMain.h"

#include <QPointer>

#include <memory>

namespace cadrelle::settings {

namespace {

struct Dialogs {
    QPointer<mainwindow::frmMain> main;
    std::unique_ptr<frmSettings> settings;
    std::unique_ptr<frmAdvancedOptions> advanced;
};

Dialogs& dialogs() {
    static Dialogs d;
    return d;
}

} // namespace

void registerSettingsWindows(mainwindow::frmMain& main) {
    Dialogs& d = dialogs();
    d.advanced.reset();
    d.settings.reset();
    d.main = &main;
    d.settings = std::make_unique<frmSettings>(main);
    d.advanced = std::make_unique<frmAdvancedOptions>(main);
    // The dialogs go with their main window.
    QObject::connect(&main, &QObject::destroyed, d.settings.get(), [] {
        // The settings dialog is the connection's context object, so replacing it also drops this
        // handler: the end of an earlier main window leaves the newer dialogs alone.
        dialogs().advanced.reset();
        dialogs().settings.reset();
    });
    auto& registry = mainwindow::WindowRegistry::instance();
    registry.registerModal(mainwindow::windowNames::frmSettings, [](QWidget* owner) {
        if (frmSettings* f = dialogs().settings.get())
            f->showModal(owner);
    });
    registry.registerModal(mainwindow::windowNames::frmAdvancedOptions, [](QWidget* owner) {
        if (frmAdvancedOptions* f = dialogs().advanced.get())
            f->showModal(owner);
    });
}

frmSettings* settingsDialog() {
    return dialogs().settings.get();
}

frmAdvancedOptions* advancedOptionsDialog() {
    return dialogs().advanced.get();
}

} // namespace cadrelle::settings
