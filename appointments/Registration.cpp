#include "Registration.h"

#include "SlotReservation.h"
#include "frmEditEvent.h"
#include "frmOccurrenceSeriesChooser.h"

#include "mainwindow/Windows.h"
#include "platform/calendar/model/CalendarEvent.h"

namespace cadrelle::appointments {

void registerAppointmentWindows() {
    auto& registry = mainwindow::WindowRegistry::instance();
    registry.setAppointmentDialogFactory(
        [](mainwindow::frmMain& main) { return std::make_unique<frmEditEvent>(main); });
    registry.setChooserFactory([] { return std::make_unique<frmOccurrenceSeriesChooser>(); });
    // A drag, resize or rename in place of an appointment open in a dialog
    // elsewhere is refused as booking its slot is.
    registry.setHeldSlotCheck([](const calendar::CalendarEvent& event) {
        const SlotResult slot = checkSlot(event.StartDateTime);
        showSlotRefusal(slot);
        return !slot.reserved;
    });
}

} // namespace cadrelle::appointments
