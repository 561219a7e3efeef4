#pragma once
// The settings dialog "Configuration....": the link to the patient-records
// bases (button btn_MB), and three tabs: "Générale" (opening hours, the two
// practitioners, the seven appointment types and their colours),
// "Calendrier" (how the main window's calendar displays the agenda) and
// "Règles" (the booking rules of Config.mdb, in a grid, with their
// commands and the bulk end-date change). "OK" applies the calendar tab,
// saves the general tab and re-reads the calendar; "Retour" closes.
//
// Writes: only OK and the four rule commands save the general tab (each
// command first, so the rule editor finds the names it shows), and a save
// writes the values changed in the tab since it was filled or last saved; the rule
// commands write to Regles at once, each write one short transaction; the
// reset button of the calendar tab clears the calendar's always-show set
// at once. Everything else is dropped by "Retour".
//
// Decisions of this implementation:
// - A rule write or a save that fails (the file held by another
//   workstation past the busy time-out, a rule deleted meanwhile by
//   another workstation) is told in a message box titled "Erreur" and
//   writes nothing; the command then ends. A rule that another workstation
//   deleted is never added again by "&Editer". Deleting a rule that is
//   already gone is no failure.
// - The list that cannot be read again is told the same way.
// - Name and type boxes take at most 50 characters (the width of the rule
//   columns), time lists 255 (the width of the settings values).
// - A time text that is not a time, or no choice in the time-scale or
//   tooltip-mode list, leaves the calendar's value as it is.
// - The rule commands tell the rule editor that it shows an existing rule
//   (Dupliquer, Editer) or a new one (Ajouter).
// - Enter presses "OK" and Escape "Retour".
// Counts in ModalFormsRunningCounter while it is open.

#include "settings/GeneralSettings.h"

#include "platform/forms/Form.h"

#include <QDate>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace cadrelle::calendar {
class CalendarControl;
}
namespace cadrelle::mainwindow {
class frmMain;
}
namespace cadrelle::forms {
class DataControl;
class DataGrid;
class MaskedEdit;
class OptionGroup;
class PictureBox;
class TabStrip;
} // namespace cadrelle::forms

namespace cadrelle::settings {

class frmRegles;

class frmSettings : public forms::Form {
    Q_OBJECT
  public:
    explicit frmSettings(mainwindow::frmMain& main);
    ~frmSettings() override;

    // The main window's calendar control.
    calendar::CalendarControl* CalendarControl() const;

    // The "Calendrier" tab (see CalendarSettings.h for the values).
    // Adds one time scale to the time-scale and duration lists, selecting
    // it as the calendar and DefaultDuration say.
    void AddTimeScale(int TimeScale);
    // Shows one weekday's work-day box and adds its name to the first-day
    // list (selected when it is the calendar's first day).
    void AddCalendarDay(int Index, int Day, const QString& Caption, int FirstDayOfTheWeek);
    // Adds the day's bit to the calendar's work week when its box is
    // checked; makes it the first day when its entry is chosen.
    void ApplyCalendarDay(int Index, int Day, int FirstDayOfTheWeek);
    // Applies the whole tab to the calendar and to the main window's
    // tooltip mode, keeping the view type.
    void ApplySettings();

    // Controls by name while loaded (forms::Form::control), and these:
    forms::TabStrip* SSTab1() const;
    forms::DataControl* Data1() const { return data1_; }
    forms::DataGrid* TDBGrid1() const;

  protected:
    void design(forms::FormWindow& w) override;
    void onLoad() override;
    void onUnload() override;

    // What a variant of the dialog (the web client's) answers its own way.
    // OK: applies the calendar tab, saves the general tab, re-reads the
    // calendar and closes.
    virtual void ok();
    // The rule editor that the rule commands open.
    virtual frmRegles& ruleEditor();
    // Saves the general tab; false after telling why it could not.
    bool SaveSettings();

  private:
    // Design of each part.
    void designLinkFrame(QWidget* parent);
    void designGeneralTab(QWidget* page);
    void designCalendarTab(QWidget* page);
    void designRulesTab(QWidget* page);

    // "Générale".
    void LoadSettings();
    GeneralSettings generalFromBoxes() const;
    void presetColours(int column, int entry);
    void chooseTypeColour(forms::PictureBox* box);
    void linkPathChanged(int row);
    void chooseUserFile(int row);

    // "Calendrier".
    void loadCalendarTab();
    void startBoxRule(bool month);
    void fillAddTooltip();
    void resetAlwaysShow();
    void showTimeZone();

    // "Règles".
    bool filterOn(bool byDateBox) const;
    QString filterText() const;
    void dayClicked(int day);
    void filterClicked();
    void filterDateChanged();
    void reloadList();
    void reload(const QString& query);
    int commandDay();
    void addRule();
    void duplicateOrEdit(bool edit);
    void deleteRule();
    void changeEndDate();
    bool tellWriteFailure(const std::exception& e);

    mainwindow::frmMain& main_;
    forms::DataControl* data1_;
    forms::OptionGroup* ruleDays_ = nullptr;
    forms::OptionGroup* tabOptions_ = nullptr; // OpDate(0), OpDate(1), Option1
    int chosenDay_ = 0;
    // What the "Générale" tab showed when it was filled or last saved: a
    // save writes what was changed since (another workstation may have
    // stored the other values meanwhile).
    ShownGeneralSettings shown_;
};

// Index of Option1 in the option group it shares with OpDate(0) and (1).
inline constexpr int kOption1Index = 2;

} // namespace cadrelle::settings
