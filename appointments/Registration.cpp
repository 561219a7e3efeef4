#include "Registration.h"

#include "frmEditEvent.h"
#include "frmOccurrenceSeriesChooser.h"

#include "mainwindow/Windows.h"

namespace cadrelle::appointments {

void registerAppointmentWindows() {
    auto& registry = mainwindow::WindowRegistry::instance();
    registry.setAppointmentDialogFactory(
        [](mainwindow::frmMain& main) { return std::make_unique<frmEditEvent>(main); });
    registry.setChooserFactory([] { return std::make_unique<frmOccurrenceSeriesChooser>(); });
}

} // namespace cadrelle::appointments
