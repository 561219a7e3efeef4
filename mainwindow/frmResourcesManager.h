#pragma once
// "Calendar Resources Manager": edits the calendar kit's resources manager
// that the main window holds (g_DataResourcesMan): its data providers (each
// named by its connection string), its resources (a name, one data
// provider, a set of that provider's schedules, shown on the calendar or
// not) and the schedules of each provider. Its texts are in English.
//
// The dialog works on the live objects: adding or removing a provider, a
// resource or a schedule, renaming, choosing a resource's provider, its
// schedules and its automatic-name flag take effect at once, and Cancel
// undoes none of them. Only the shown flag of each resource (the check mark
// of its line) waits for OK. The caller saves and applies the manager when
// Cancelled is false. The dialog does not count in the modal-forms counter.
//
// "Auto" names a resource after its one chosen schedule: while no such name
// can be made (Show All, no schedule or several chosen) "Auto" is switched
// off and disabled, its former state remembered, and switched on again
// with the name once one can be made and it was on before.
//
// Decisions of this implementation:
// - The window's close box is Cancel (Cancelled becomes true).
// - The name that "Add" of the schedules puts into the name box is that of
//   the last schedule of the provider (the one just added).
// - A provider's schedules are changed in memory; the provider keeps them
//   until it is saved (as the samples do).

#include "platform/forms/Form.h"

#include <cstdint>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;

namespace cadrelle::calendar {
class CalendarControl;
class ResourcesManager;
struct ResourceDescription;
} // namespace cadrelle::calendar
namespace cadrelle::databases {
class frmCalendarDataChooser;
}

namespace cadrelle::mainwindow {

class frmResourcesManager : public forms::Form {
    Q_OBJECT
  public:
    // The main window's calendar and resources manager, the data-provider
    // chooser of "Add..." and the type of the store open now.
    frmResourcesManager(calendar::CalendarControl* calendar, calendar::ResourcesManager* manager,
                        databases::frmCalendarDataChooser* chooser,
                        std::function<int()> activeDataProvider);

    calendar::CalendarControl* CalendarControl() const { return calendar_; }
    calendar::ResourcesManager* ResourceManager() const { return manager_; }
    // The description of the selected resource line; null when none.
    calendar::ResourceDescription* GetSelRCDesc() const;
    // The automatic name of the selected resource: "" with Show All, the
    // one checked schedule's text when exactly one is checked, else "".
    QString CalcAutoRCName() const;

    bool Cancelled = false;

  protected:
    void design(forms::FormWindow& window) override;
    void onLoad() override;
    void onQueryUnload(bool& cancel, forms::UnloadMode mode) override;

  private:
    void refreshDataProviders();
    void refreshResources();
    void refreshSchedules();
    void refreshSchedulesKeepingSelection();
    void showSelectedResource();
    void applyAuto();
    void updateAutoName();
    void applyScheduleFilter();
    void enableResourceProperties(bool on);
    void enableScheduleControls(bool on);

    void btnDPAdd_Click();
    void btnDPRemove_Click();
    void btnResAdd_Click();
    void btnResRemove_Click();
    void txtResourceName_Change();
    void cmbResDP_Click();
    void chkNameAuto_Click();
    void lstSchedules_Click();
    void chkSchedulesShowAll_Click();
    void btnScheduleAdd_Click();
    void btnScheduleChange_Click();
    void btnScheduleRemove_Click();
    void btnOK_Click();
    void unloadAsCancel();

    calendar::CalendarControl* calendar_;
    calendar::ResourcesManager* manager_;
    databases::frmCalendarDataChooser* chooser_;
    std::function<int()> activeDataProvider_;
    bool m_bUpdating = false;
    std::int16_t m_nSavedAuto = -1;

    QListWidget* lstDataProviders = nullptr;
    QListWidget* lstResources = nullptr;
    QLineEdit* txtResourceName = nullptr;
    QCheckBox* chkNameAuto = nullptr;
    QComboBox* cmbResDP = nullptr;
    QListWidget* lstSchedules = nullptr;
    QCheckBox* chkSchedulesShowAll = nullptr;
    QLineEdit* txtScheduleName = nullptr;
    QWidget* btnScheduleAdd = nullptr;
    QWidget* btnScheduleChange = nullptr;
    QWidget* btnScheduleRemove = nullptr;
};

} // namespace cadrelle::mainwindow
