#pragma once
// The time-zone dialog, "Fuseau horaire": the captions of the day view's
// two time scales, the current zone (shown, never changed here), whether
// the second scale is shown, its zone from the calendar kit's list and
// whether that zone follows daylight-saving time. Opened modally from the
// time-scale pop-up's "Changer de &Zone" and from the settings dialog, with
// the opener as owner; it counts in the modal-forms counter while loaded.
// It has no close box: OK or "&Annuler" ends it.
//
// Preselection: the second zone set on the calendar when the list has it,
// else the middle of the list (its count halved, a half going to the even
// neighbour: 75 zones give position 38, 74 give 37). The daylight box of
// the second zone shows the stored state of the second zone at load, that
// of the list entry after a change of zone.
//
// OK stores both captions, the shown flag and the chosen zone; with the
// daylight box unchecked the zone is stored with both its standard and its
// daylight bias 0 (a copy of the list's entry: the list never changes),
// and reopening then shows the box unchecked. Then the calendar re-reads
// its store. "&Annuler" writes nothing.

#include "platform/calendar/timezones/TimeZoneList.h"
#include "platform/forms/Form.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace cadrelle::calendar {
class CalendarControl;
}

namespace cadrelle::mainwindow {

class frmTimeZone : public forms::Form {
    Q_OBJECT
  public:
    explicit frmTimeZone(calendar::CalendarControl* calendar);

    // The main window's calendar control (set before each opening).
    calendar::CalendarControl* CalendarControl() const { return calendar_; }
    void setCalendarControl(calendar::CalendarControl* calendar) { calendar_ = calendar; }
    // The kit's list of zones used from the next load (by default the
    // system database's, read at the first load).
    void setZoneList(const calendar::TimeZoneList& zones) { zones_ = zones; }

    static bool HasDaylightDates(const calendar::TimeZoneInfo& zone);
    static bool UsesDaylightBias(const calendar::TimeZoneInfo& zone);

  protected:
    void design(forms::FormWindow& window) override;
    void onLoad() override;

  private:
    void chkShowAdditionalTimeZone_Click();
    void cmbTimeZone2_Click();
    void cmdOk_Click();

    calendar::CalendarControl* calendar_;
    std::optional<calendar::TimeZoneList> zones_;
    QLineEdit* txtLabel = nullptr;
    QComboBox* cmbTimeZone = nullptr;
    QCheckBox* chkAutoAdjustDaylight1 = nullptr;
    QCheckBox* chkShowAdditionalTimeZone = nullptr;
    QLineEdit* txtLabel2 = nullptr;
    QComboBox* cmbTimeZone2 = nullptr;
    QCheckBox* chkAutoAdjustDaylight2 = nullptr;
};

} // namespace cadrelle::mainwindow
