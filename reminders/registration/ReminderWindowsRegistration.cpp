/*
 * Connects the reminder windows and the mail and SMS settings form to the main window through the
 * WindowRegistry. It registers one factory that builds a ReminderWindowOfMain, which forwards the
 * main window's calls to a frmReminders, and one function that runs the settings form. Both
 * collect what the forms need from frmMain when a window is made, so registration itself needs no
 * main window.
 */
#include "reminders/registration/ReminderWindowsRegistration.h"

#include "mainwindow/Windows.h"
#include "mainwindow/frmMain.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/calendar/views/CalendarControl.h"
#include "reminders/frmMailSMSConfig.h"
#include "reminders/frmReminders.h"
#include "reminders/modSMSGsmModem.h"

#include <QApplication>

#include <memory>

namespace cadrelle::reminders {

namespace {

using mainwindow::frmMain;

// One reminder window as the main window uses it.
class ReminderWindowOfMain : public mainwindow::ReminderWindow {
  public:
    // Members are built in the order of their declaration, so main_ and dialog_ exist before
    // servicesOf() runs for form_. On destruction form_ goes first, while the dialog that its
    // openAppointment callback uses is still there.
    ReminderWindowOfMain(frmMain& main, bool mailAndSms)
        : main_(main), form_(mailAndSms, servicesOf(main)) {}

    void OnReminders(int action, const calendar::CalendarReminderPtr& reminder) override {
        form_.OnReminders(action, reminder);
    }
    void showModeless(QWidget* owner) override {
        // Shown with the states as the other workstations left them.
        if (calendar::CalendarReminders* reminders = main_.reminders())
            reminders->reread();
        form_.show(owner);
    }
    bool isShown() const override { return form_.isVisible(); }
    void unload() override { form_.unload(forms::UnloadMode::OwnerClosing, true); }
    bool isBusy() const override { return form_.isSending(); }
    void whenIdle(std::function<void()> then) override { form_.whenIdle(std::move(then)); }

  private:
    ReminderServices servicesOf(frmMain& main) {
        ReminderServices s;
        s.reminders = main.reminders();
        // The label is looked up at each call, so the name is the current one; an unknown id gives
        // an empty string.
        s.labelName = [&main](int id) {
            const calendar::EventLabel* label =
                main.CalendarControl->dataProvider()->labels().find(id);
            return label ? label->name : QString();
        };
        s.highEdit = main.HighEdit;
        s.mailSender = main.poSendMail();
        // Every reminder window of the same main window gets the same modem, and with it one
        // serial port.
        s.modem = &modemOfWindow(main);
        // "&Ouvrir un item" opens the window's own appointment dialog.
        s.openAppointment = [this](calendar::CalendarEventPtr& event, QWidget* owner) {
            // The dialog is made at the first opening and reused afterwards. The callback holds
            // this, so the object must stay at its address; the factory creates it on the heap.
            if (!dialog_)
                dialog_ = mainwindow::WindowRegistry::instance().newAppointmentDialog(main_);
            dialog_->ModifyEvent(event);
            dialog_->showModal(owner);
        };
        return s;
    }

    frmMain& main_;
    std::unique_ptr<mainwindow::AppointmentDialog> dialog_;
    frmReminders form_;
};

// The program's main window (there is one per run), or null.
frmMain* mainWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* main = qobject_cast<frmMain*>(w))
            return main;
    return nullptr;
}

} // namespace

void registerReminderWindows() {
    mainwindow::WindowRegistry& registry = mainwindow::WindowRegistry::instance();
    registry.setReminderWindowFactory([](frmMain& main, bool mailAndSms) {
        return std::make_unique<ReminderWindowOfMain>(main, mailAndSms);
    });
    registry.registerModal(mainwindow::windowNames::frmMailSMSConfig, [](QWidget* owner) {
        MailSmsConfigServices s;
        // The services are collected anew at each opening. Without a main window they keep their
        // defaults and the form is still shown.
        if (frmMain* main = mainWindow()) {
            s.highEdit = main->HighEdit;
            s.mailSender = main->poSendMail();
        }
        // The form is local and destroyed as soon as showModal() returns, so nothing may keep a
        // pointer to it.
        frmMailSMSConfig form(s);
        form.showModal(owner);
    });
}

} // namespace cadrelle::reminders
