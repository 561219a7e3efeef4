#pragma once
// "Options avancées :": the reminders and their two channels (e-mail,
// SMS), a few display options of the main window's calendar (scrolling of
// the views, font glyphs, minutes on the time scale, the current-time
// mark) and the printing options of the appointment ticket. OK applies
// the options to the calendar and the main window and writes the eight
// keys PrinterRDV, PrinterFormat, PrinterEntete, MarginL, MarginR,
// RemindersManEnabled, MAILS and SMS of Agenda.ini (section of the
// agenda); "Retour" closes without applying or writing anything.
//
// Agenda.ini may be shared by the workstations (a shared program folder):
// OK writes the keys whose values were changed in the dialog. A key the
// dialog did not change is written only where the dialog showed another
// value than the stored one (a missing key, a printer or format that is
// not offered), and only while the file still holds what the dialog read:
// what another workstation wrote meanwhile stays.
//
// Right of the initial 8055-twip width lie three frames seen only when the
// window is widened: the calendar's in-place editing options (shown, but
// OK sets them to fixed values: F2 on, the others off), the main window's
// demonstration switches (dragging of recurring appointments, in-place
// creation on Saturdays and Sundays, the calendar kit's own dialogs) and
// the previous/next appointment buttons.
//
// Decisions of this implementation:
// - Without any printer the printer list stays empty and OK writes
//   PrinterRDV empty.
// - Switching the kit's own dialogs on shows the kit's reminders window on
//   the main window and hides the program's reminder window; switching
//   them off closes the kit's window. The further option that the original
//   set on that window has no counterpart in our kit's reminders window.
// Counts in ModalFormsRunningCounter while it is open.

#include "platform/forms/Form.h"

#include <QStringList>

#include <optional>

namespace cadrelle::mainwindow {
class frmMain;
}
namespace cadrelle::calendar {
class CalendarControl;
}
namespace cadrelle::forms {
class OptionGroup;
}

namespace cadrelle::settings {

class frmAdvancedOptions : public forms::Form {
    Q_OBJECT
  public:
    explicit frmAdvancedOptions(mainwindow::frmMain& main);
    ~frmAdvancedOptions() override;

    calendar::CalendarControl* CalendarControl() const;

    // Indexes of the current-time option buttons in their group.
    enum Mark { optTimeMarkNone = 0, optTimeMarkForToday = 1, optTimeMarkAlways = 2 };

  protected:
    void design(forms::FormWindow& w) override;
    void onLoad() override;

  private:
    void remindersRule();
    void markRule();
    void ok();
    // The texts OK writes for the keys, in the order of kOptionKeys.
    QStringList optionTexts() const;

    mainwindow::frmMain& main_;
    // The keys' texts as the dialog found them in Agenda.ini (nullopt:
    // missing) and as its boxes gave them once filled.
    QList<std::optional<QString>> storedTexts_;
    QStringList shownTexts_;
    forms::OptionGroup* marks_ = nullptr;
};

} // namespace cadrelle::settings
