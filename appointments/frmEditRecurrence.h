#pragma once
// frmEditRecurrence, "Configurer la Recurrence": makes an appointment
// repeat, changes how a series repeats, or removes the repetition. The
// appointment dialog gives it a copy of its event (m_pMasterEvent), shows
// it, then takes the result: after "OK" or "Annuler la récurrence",
// m_pMasterEvent is the event that carries the recurrence as the editor
// left it, and m_bUpdateFromEvent says that the editor switched from an
// occurrence or exception to the series' master. After "Annuler" the
// dialog keeps its own event (result() tells which button closed it).
// It does not count as an open modal dialog.
//
// Decisions of this implementation:
// - "Annuler" hands nothing back: a plain appointment stays plain.
// - OK refuses, with a box that says why, the focus on the box at fault
//   and a beep, and leaves the pattern as it was: a start time that is not
//   "hh:mm" (24:00 included, read as the next midnight), a duration that
//   does not start with a number, a start date that is not a date, and a
//   pattern that can make no occurrence: a weekly one without a day, an
//   interval below 1 (the monthly ones too, rather than making them 1), a
//   day, ordinal, day-kind or month list of the chosen type without a
//   choice, "Fin après" below 1, and with "Fin le :" an end that is not a
//   date, comes before the start, or leaves no day of the pattern.

#include "platform/calendar/model/CalendarTypes.h"
#include "platform/forms/Form.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace cadrelle::mainwindow {
class frmMain;
}
namespace cadrelle::forms {
class OptionGroup;
}

namespace cadrelle::appointments {

class frmEditRecurrence : public forms::Form {
    Q_OBJECT
  public:
    enum class Result { Cancelled, Updated, Removed };

    explicit frmEditRecurrence(mainwindow::frmMain& main);

    calendar::CalendarEventPtr m_pMasterEvent;
    bool m_bUpdateFromEvent = false;
    Result result() const { return result_; }
    calendar::RecurrencePatternPtr editedPattern() const { return m_pEditPattern; }

    // Shows page n (1 daily, 2 weekly, 3 monthly, 4 yearly).
    void ShowPatternPage(int n);

  protected:
    void design(forms::FormWindow& w) override;
    void onLoad() override;

  private:
    void designPages(QWidget* frame);
    void InitMonthlyLists();
    void InitYearlyLists();
    void UpdateControlsFromPattern();
    bool UpdatePatternFromControls();
    void recomputeEndTime();
    void btnOK_Click();
    void btnRemoveRecurrence_Click();

    mainwindow::frmMain& main_;
    calendar::RecurrencePatternPtr m_pEditPattern;
    bool m_bNewRecurrence = false;
    Result result_ = Result::Cancelled;

    // Controls of the loaded window.
    QComboBox* cmbEventStartTime = nullptr;
    QLabel* txtEventEndTime = nullptr;
    QComboBox* cmbEventDuration = nullptr;
    forms::OptionGroup* typeGroup_ = nullptr;
    QWidget* pages_[4] = {};
    QRadioButton* optDailyEveryNdays = nullptr;
    QRadioButton* optDailyEveryWorkDay = nullptr;
    QLineEdit* txtDailyEveryNdays = nullptr;
    QLineEdit* txtWeeklyNWeeks = nullptr;
    QCheckBox* weekDays_[7] = {}; // Sunday first
    QRadioButton* optMonthlyDay = nullptr;
    QRadioButton* optMonthlyThe = nullptr;
    QComboBox* cmbMonthlyDayOfMonth = nullptr;
    QLineEdit* txtMonthlyEveryMonth = nullptr;
    QComboBox* cmbMonthlyDay = nullptr;
    QComboBox* cmbMonthlyDayOfWeek = nullptr;
    QLineEdit* txtMonthlyOfEveryTheMonths = nullptr;
    QRadioButton* optYearlyDay = nullptr;
    QRadioButton* optYearlyThe = nullptr;
    QComboBox* cmbYearlyDate = nullptr;
    QComboBox* cmbYearlyEveryDate = nullptr;
    QComboBox* cmdYearlyThePartOfWeek = nullptr;
    QComboBox* cmbYearlyTheDay = nullptr;
    QComboBox* cmbYearlyTheMonth = nullptr;
    QLineEdit* ddPatternStartDate = nullptr;
    QRadioButton* optPatternNoEnd = nullptr;
    QRadioButton* optPatternEndAfter = nullptr;
    QRadioButton* optPatternEndByDate = nullptr;
    QLineEdit* txtPatternEndAfter = nullptr;
    QLineEdit* ddPatternEndDate = nullptr;
    QWidget* btnRemoveRecurrence = nullptr;
};

} // namespace cadrelle::appointments
