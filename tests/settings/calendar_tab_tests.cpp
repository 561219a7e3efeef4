// The "Calendrier" tab on the main window's live calendar: what it reads,
// what OK applies (always-show set only added to, work week, view kept,
// time scale and duration, tooltips), the start/end box rule and the reset
// that acts at once.

#include "SettingsFixture.h"

#include "mainwindow/Windows.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/forms/Designer.h"
#include "platform/forms/Lists.h"
#include "settings/CalendarSettings.h"

#include <QCheckBox>
#include <QComboBox>

using namespace cadrelle;
using namespace cadrelle::testing;

namespace {

// Sets the live calendar up, opens the settings on it and reads the same calendar again
// afterwards. Most checks come after the window has closed; the reset is also checked while it is
// still open.
class CalendarTabTest : public SettingsTest {
  protected:
    calendar::CalendarView& view() { return *main->CalendarControl->activeView(); }
    // Read from the view on each call, so it also works inside an open window, where the reset has
    // to be seen before OK.
    int always() { return view().options.alwaysShowTimes; }
    static QCheckBox* box(QWidget* w, const char* name) {
        return child<QCheckBox>(w, QString::fromUtf8(name));
    }
};

TEST_F(CalendarTabTest, AlwaysShowBitsAreOnlyAddedUntilTheResetClearsThem) {
    // The extra 64 lets the check after OK tell adding bits from rewriting the whole value: a
    // rewrite from the boxes would lose it.
    view().options.alwaysShowTimes = calendar::AlwaysShowWeekStart | 64;
    showSettings({[&](QWidget* w) {
        EXPECT_TRUE(box(w, "chkWVShowStartTimeAlways")->isChecked());
        EXPECT_FALSE(box(w, "chkMVShowStartTimeAlways")->isChecked());
        box(w, "chkWVShowStartTimeAlways")->setChecked(false);
        box(w, "chkMVShowStartTimeAlways")->setChecked(true);
        press(w, "cmdOk");
    }});
    // The unchecked week bit stays; the month bit joins; other bits kept.
    EXPECT_EQ(always(), calendar::AlwaysShowWeekStart | calendar::AlwaysShowMonthStart | 64);

    // The reset acts at once, and Retour does not bring the bits back.
    showSettings({[&](QWidget* w) {
        choose(w, "Option1");
        EXPECT_EQ(always(), 0);
        EXPECT_TRUE(box(w, "chkWVShowStartTimeAlways")->isChecked()); // boxes unchanged
        press(w, "cmdCancel");
    }});
    EXPECT_EQ(always(), 0);

    // Reset then OK: the checked boxes' bits again.
    view().options.alwaysShowTimes = calendar::AlwaysShowWeekStart | calendar::AlwaysShowWeekEnd;
    // This is the way to get rid of a bit: untick its box, reset, then press OK. The reset empties
    // the set and OK adds the bits of the boxes still ticked, here the week start alone.
    showSettings({[&](QWidget* w) {
        box(w, "chkWVShowEndTimeAlways")->setChecked(false);
        choose(w, "Option1");
        press(w, "cmdOk");
    }});
    EXPECT_EQ(always(), calendar::AlwaysShowWeekStart);
}

TEST_F(CalendarTabTest, TheEndBoxFollowsItsStartBox) {
    view().options.alwaysShowTimes = calendar::AlwaysShowMonthStart | calendar::AlwaysShowMonthEnd;
    showSettings({[&](QWidget* w) {
        QCheckBox* start = box(w, "chkMVShowStartTimeAlways");
        QCheckBox* end = box(w, "chkMVShowEndTimeAlways");
        EXPECT_TRUE(end->isEnabled() && end->isChecked());
        EXPECT_FALSE(box(w, "chkWVShowEndTimeAlways")->isEnabled()); // its start is off
        // Unticking the start box both disables and unticks its end box. Ticking the start again
        // only enables the end box; its former tick is lost.
        start->setChecked(false);
        EXPECT_FALSE(end->isEnabled());
        EXPECT_FALSE(end->isChecked());
        start->setChecked(true);
        EXPECT_TRUE(end->isEnabled());
        EXPECT_FALSE(end->isChecked());
        press(w, "cmdCancel");
    }});
}

TEST_F(CalendarTabTest, UnchangedBoxesGiveTheSameCalendarAndTheViewStays) {
    // The range is changed in a local copy and takes effect through setViewRange, which leaves its
    // other fields as the view had them.
    calendar::ViewRange range = view().viewRange();
    range.workWeekMask = calendar::kMondayToFriday;
    range.firstDayOfWeek = 2;
    range.monthWeeks = 4;
    view().setViewRange(range);
    view().setTimeScaleMinutes(45);
    // The month view is chosen beforehand so that the last check can show that OK does not switch
    // the view.
    main->CalendarControl->setViewType(calendar::ViewType::Month);
    showSettings({[&](QWidget* w) {
        EXPECT_FALSE(box(w, "chkWorkDay(0)")->isChecked());
        // Box i stands for bit i of the work week: boxes 1 to 5 give 2 + 4 + 8 + 16 + 32 = 62, the
        // mask expected after OK.
        for (int i = 1; i <= 5; ++i)
            EXPECT_TRUE(
                box(w, QStringLiteral("chkWorkDay(%1)").arg(i).toUtf8().constData())->isChecked());
        EXPECT_FALSE(box(w, "chkWorkDay(6)")->isChecked());
        EXPECT_EQ(forms::textOf(child(w, "cmbFirstDayOfWeek")), "Lundi");
        EXPECT_EQ(forms::textOf(child(w, "cmbTimeScale")), "45");
        EXPECT_EQ(forms::textOf(child(w, "cmbRDVMn")), "45"); // DefaultDuration 0
        EXPECT_EQ(forms::textOf(child(w, "cmbWeeksCount")), "4");
        EXPECT_EQ(forms::textOf(child(w, "cmbStartTime")), "08:00:00");
        press(w, "cmdOk");
    }});
    EXPECT_EQ(view().viewRange().workWeekMask, 62);
    EXPECT_EQ(view().viewRange().firstDayOfWeek, 2);
    EXPECT_EQ(view().viewRange().monthWeeks, 4);
    EXPECT_EQ(view().timeScaleMinutes(), 45);
    EXPECT_EQ(main->CalendarControl->viewType(), calendar::ViewType::Month);
}

TEST_F(CalendarTabTest, WhatOkAppliesAndWhatItKeeps) {
    // Kept for comparison, because the start time typed below is not a time and must leave this
    // one in place.
    const QTime start = view().workDayStart();
    showSettings({[&](QWidget* w) {
        box(w, "chkWorkDay(6)")->setChecked(true);
        // Lists are set by position, not by value. Position 0 means first day 1 in this list and 2
        // weeks in the weeks list, while position 3 of the time scales means 15 minutes.
        forms::setListIndex(child<QComboBox>(w, "cmbFirstDayOfWeek"), 0);
        forms::setListIndex(child<QComboBox>(w, "cmbTimeScale"), 3); // 15
        forms::setListIndex(child<QComboBox>(w, "cmbWeeksCount"), 0);
        box(w, "chkShowEndTimeWeek")->setChecked(true);
        forms::setTextOf(child(w, "cmbStartTime"), "neuf heures"); // not a time: kept
        // The two times are taken separately: the refused start time does not keep the valid end
        // time from being applied.
        forms::setTextOf(child(w, "cmbEndTime"), "18:30:00");
        forms::setListIndex(child<QComboBox>(w, "cmbToolTipsMode"), 2); // "Désactivée"
        box(w, "chkOthEnableTooltip")->setChecked(false);
        forms::setTextOf(child(w, "txtOthAddNew"), "Double-cliquez");
        press(w, "cmdOk");
    }});
    // Box 6 adds bit 64 to the 62 of Monday to Friday, which makes 126.
    EXPECT_EQ(view().viewRange().workWeekMask, calendar::kMondayToFriday | 64);
    EXPECT_EQ(view().viewRange().firstDayOfWeek, 1);
    EXPECT_EQ(view().timeScaleMinutes(), 15);
    EXPECT_EQ(view().viewRange().monthWeeks, 2);
    EXPECT_TRUE(view().options.weekShowEndTime);
    EXPECT_EQ(view().workDayStart(), start);
    EXPECT_EQ(view().workDayEnd(), QTime(18, 30));
    EXPECT_EQ(main->ToolTips_Mode(), 2);
    EXPECT_FALSE(view().tooltipsEnabled);
    // The box turns this one tooltip off, but the text typed for it is stored all the same.
    EXPECT_FALSE(view().options.enableAddNewTooltip);
    EXPECT_EQ(view().options.addNewTooltipText, "Double-cliquez");

    // "Personnalisée" turns them on with the program's texts; a mode typed
    // instead of chosen leaves the mode as it is.
    showSettings({[&](QWidget* w) {
        EXPECT_EQ(forms::textOf(child(w, "cmbToolTipsMode")), "Désactivée");
        forms::setListIndex(child<QComboBox>(w, "cmbToolTipsMode"), 1);
        press(w, "cmdOk");
    }});
    EXPECT_EQ(main->ToolTips_Mode(), 1);
    EXPECT_TRUE(view().tooltipsEnabled);
    showSettings({[&](QWidget* w) {
        // Position -1 means that nothing is chosen. OK must not turn that into a value, so the
        // scale stays at 15.
        forms::setListIndex(child<QComboBox>(w, "cmbTimeScale"), -1);
        forms::setListIndex(child<QComboBox>(w, "cmbToolTipsMode"), -1);
        forms::setTextOf(child(w, "cmbToolTipsMode"), "Standard");
        press(w, "cmdOk");
    }});
    EXPECT_EQ(main->ToolTips_Mode(), 1);
    EXPECT_EQ(view().timeScaleMinutes(), 15);
}

TEST_F(CalendarTabTest, TheTimeZoneButtonOpensTheTimeZoneDialogOwnedByTheSettings) {
    QWidget* owner = nullptr;
    auto& registry = mainwindow::WindowRegistry::instance();
    // A function that just notes its owner stands in for the real dialog, so pressing cmdTimeZone
    // returns at once to the settings.
    registry.registerModal(mainwindow::windowNames::frmTimeZone, [&](QWidget* o) { owner = o; });
    QWidget* dialog = nullptr;
    showSettings({[&](QWidget* w) {
        dialog = w;
        press(w, "cmdTimeZone");
        press(w, "cmdCancel");
    }});
    // Checked first because two null pointers would pass the comparison that follows. The window
    // is closed by now, so its pointer is compared and not dereferenced.
    EXPECT_NE(owner, nullptr);
    EXPECT_EQ(owner, dialog);
    // The registry outlives this test, and the function registered above refers to a local
    // variable. Putting an empty one in its place keeps later calls from writing to a variable
    // that is gone.
    registry.registerModal(mainwindow::windowNames::frmTimeZone, {});
}

TEST_F(CalendarTabTest, RetourDropsTheTab) {
    const bool compress = view().options.monthCompressWeekendDays;
    showSettings({[&](QWidget* w) {
        box(w, "chkWorkDay(0)")->setChecked(true);
        // The box is set to the opposite of the current option, so the test holds whichever value
        // the option starts with.
        box(w, "chkComperssWeekendDays")->setChecked(!view().options.monthCompressWeekendDays);
        press(w, "cmdCancel");
    }});
    EXPECT_EQ(view().viewRange().workWeekMask, calendar::kMondayToFriday);
    EXPECT_EQ(view().options.monthCompressWeekendDays, compress);
}

} // namespace
