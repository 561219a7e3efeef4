/*
 * Registration stores two callbacks, and the forms behind them are built together when one is
 * first opened, then reused.
 */
#include "MainWindowDialogs.h"

#include "Windows.h"
#include "frmIntro.h"
#include "frmMain.h"
#include "frmTimeZone.h"

#include <QApplication>

namespace cadrelle::mainwindow {

namespace {

struct Dialogs {
    frmTimeZone timeZone{nullptr};
    frmIntro intro;
};

Dialogs& dialogs() {
    static Dialogs forms;
    return forms;
}

// The main window that the owner belongs to; without one, the program's.
frmMain* mainWindowOf(QWidget* owner) {
    // The walk starts at the owner itself, so a main window passed as owner is found at once.
    for (QWidget* w = owner; w; w = w->parentWidget())
        if (auto* main = qobject_cast<frmMain*>(w))
            return main;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* main = qobject_cast<frmMain*>(w))
            return main;
    return nullptr;
}

} // namespace

void registerMainWindowDialogs() {
    WindowRegistry& registry = WindowRegistry::instance();
    registry.registerModal(windowNames::frmTimeZone, [](QWidget* owner) {
        frmMain* main = mainWindowOf(owner);
        // Without a main window there is no calendar to work on, so nothing opens.
        if (!main)
            return;
        frmTimeZone& form = dialogs().timeZone;
        // Set at each opening, before the form shows, because the owner may belong to another main
        // window than last time.
        form.setCalendarControl(main->CalendarControl);
        form.showModal(owner);
    });
    registry.registerModal(windowNames::frmIntro,
                           [](QWidget* owner) { dialogs().intro.showModal(owner); });
}

} // namespace cadrelle::mainwindow
