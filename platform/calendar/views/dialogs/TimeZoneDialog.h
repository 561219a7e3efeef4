#pragma once
// The calendar kit's own time-zone dialog: the caption of the day view's
// main time scale, the current zone (shown, not changed), and the second
// time scale: shown or not, its caption, its zone from the kit's list and
// whether that zone follows daylight-saving time.
//
// Controls (object names): txtCurrentZone (read only), txtLabel,
// chkShowAdditionalTimeZone, txtLabel2, cmbTimeZone2,
// chkAutoAdjustDaylight2, cmdOk, cmdCancel.
//
// Decisions:
// - the list preselects the second zone the calendar has, else the current
//   zone (so a first opening offers a sensible choice);
// - the daylight box is enabled only for a zone with daylight dates; it
//   shows the stored choice for the stored zone and the list entry's for any
//   other; unchecked on OK stores the zone with both biases 0;
// - OK applies the captions and the second scale to the view and keeps the
//   zone with it (SecondTimeScale.h: the offset follows the shown day).
//   Cancel changes nothing.

#include "platform/calendar/timezones/TimeZoneList.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace cadrelle::calendar {

class CalendarView;

class TimeZoneDialog : public QDialog {
    Q_OBJECT
  public:
    TimeZoneDialog(CalendarView& view, QWidget* parent = nullptr);

    void accept() override;

  private:
    void showAdditionalToggled(bool on);
    void zoneChanged(int index);

    CalendarView& view_;
    TimeZoneList zones_;
    TimeZoneInfo current_;
    std::optional<TimeZoneInfo> stored_;
    QLineEdit* label_ = nullptr;
    QLineEdit* label2_ = nullptr;
    QCheckBox* showAdditional_ = nullptr;
    QComboBox* zone2_ = nullptr;
    QCheckBox* autoAdjust2_ = nullptr;
};

} // namespace cadrelle::calendar
