#include "Windows.h"

#include "frmMain.h"

#include "platform/calendar/views/CalendarControl.h"
#include "platform/calendar/views/dialogs/CalendarKitDialogs.h"
#include "platform/calendar/views/dialogs/RemindersWindow.h"
#include "platform/forms/Form.h"

namespace cadrelle::mainwindow {

AppointmentDialog::~AppointmentDialog() = default;
OccurrenceSeriesChooser::~OccurrenceSeriesChooser() = default;
ReminderWindow::~ReminderWindow() = default;

namespace {

// The calendar kit's own appointment dialog in place of frmEditEvent. It
// counts as an open modal dialog while it is shown, as frmEditEvent does.
class KitAppointmentDialog : public AppointmentDialog {
  public:
    explicit KitAppointmentDialog(frmMain& main) : main_(main) {}
    // Drops the appointment of an earlier ModifyEvent, as one dialog object can be shown many
    // times; showModal() takes an empty event_ to mean a new appointment.
    void NewEvent() override { event_.reset(); }
    void ModifyEvent(calendar::CalendarEventPtr& ModEvent) override { event_ = ModEvent; }
    void showModal(QWidget* owner) override {
        calendar::CalendarKitDialogs kit;
        kit.setParentWindow(owner);
        kit.setCalendar(main_.CalendarControl);
        // Goes up before the kit's dialog opens and down after it returns; the two steps must stay
        // paired, or the count of open modal forms would drift.
        ++forms::ModalFormsRunningCounter();
        if (event_)
            kit.showEditEventDialog(event_);
        else
            kit.showNewEventDialog();
        --forms::ModalFormsRunningCounter();
    }

  private:
    frmMain& main_;
    calendar::CalendarEventPtr event_;
};

// No question: the occurrence is meant.
class StandInChooser : public OccurrenceSeriesChooser {
  public:
    // m_bOcurrence keeps its initial true, so setting OK alone reads as the occurrence.
    void showModal(QWidget*) override { m_bOK = true; }
};

// The calendar kit's reminders window, which follows the notices itself.
class KitReminderWindow : public ReminderWindow {
  public:
    explicit KitReminderWindow(frmMain& main) : main_(main) {}
    void OnReminders(int, const calendar::CalendarReminderPtr&) override {}
    void showModeless(QWidget* owner) override {
        // Without a reminders object nothing is shown; the dereference further down needs one.
        if (!main_.reminders())
            return;
        kit_.setParentWindow(owner);
        kit_.setCalendar(main_.CalendarControl);
        kit_.showRemindersWindow(*main_.reminders());
    }
    bool isShown() const override {
        // The kit may hold no window yet, so the pointer is tested before its visibility.
        return kit_.remindersWindow() && kit_.remindersWindow()->isVisible();
    }
    void unload() override { kit_.closeRemindersWindow(); }

  private:
    frmMain& main_;
    calendar::CalendarKitDialogs kit_;
};

} // namespace

WindowRegistry& WindowRegistry::instance() {
    static WindowRegistry registry;
    return registry;
}

void WindowRegistry::setAppointmentDialogFactory(AppointmentDialogFactory factory) {
    appointmentDialog_ = std::move(factory);
}

void WindowRegistry::setChooserFactory(ChooserFactory factory) {
    chooser_ = std::move(factory);
}

void WindowRegistry::setReminderWindowFactory(ReminderWindowFactory factory) {
    reminderWindow_ = std::move(factory);
}

void WindowRegistry::registerModal(const QString& name, ModalOpener opener) {
    // An empty opener withdraws the name, so showModal() never calls an empty std::function, which
    // would throw. A name registered twice keeps the later opener.
    if (opener)
        modal_.insert(name, std::move(opener));
    else
        modal_.remove(name);
}

void WindowRegistry::setHeldSlotCheck(HeldSlotCheck check) {
    heldSlot_ = std::move(check);
}

std::unique_ptr<AppointmentDialog> WindowRegistry::newAppointmentDialog(frmMain& main) const {
    if (appointmentDialog_)
        return appointmentDialog_(main);
    return std::make_unique<KitAppointmentDialog>(main);
}

std::unique_ptr<OccurrenceSeriesChooser> WindowRegistry::newChooser() const {
    if (chooser_)
        return chooser_();
    return std::make_unique<StandInChooser>();
}

std::unique_ptr<ReminderWindow> WindowRegistry::newReminderWindow(frmMain& main,
                                                                  bool mailAndSms) const {
    if (reminderWindow_)
        return reminderWindow_(main, mailAndSms);
    return std::make_unique<KitReminderWindow>(main);
}

bool WindowRegistry::hasModal(const QString& name) const {
    return modal_.contains(name);
}

bool WindowRegistry::showModal(const QString& name, QWidget* owner) const {
    const auto it = modal_.find(name);
    if (it == modal_.end())
        return false;
    // A copy: the opener may register windows while it runs.
    const ModalOpener opener = it.value();
    opener(owner);
    // True says that the opener ran, not what the user chose in the window.
    return true;
}

bool WindowRegistry::slotHeldElsewhere(const calendar::CalendarEvent& event) const {
    return heldSlot_ && heldSlot_(event);
}

void WindowRegistry::clear() {
    appointmentDialog_ = {};
    heldSlot_ = {};
    chooser_ = {};
    reminderWindow_ = {};
    modal_.clear();
}

} // namespace cadrelle::mainwindow
