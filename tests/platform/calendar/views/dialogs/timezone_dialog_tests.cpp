// The kit's own time-zone dialog applies the captions and the second time
// scale, with the offset between the zones on the shown day, to the view;
// the daylight choice is stored with the zone and shown again.
#include "DialogsFixture.h"
#include "ModalDriver.h"

#include "platform/calendar/timezones/SecondTimeZone.h"
#include "platform/calendar/views/dialogs/SecondTimeScale.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace cadrelle::calendar;
using cadrelle::testing::child;
using cadrelle::testing::DialogsFixture;
using cadrelle::testing::ModalDriver;

namespace {

// Finds the entry by its exact visible text, so the offset prefix has to match as well. A missing
// entry gives row -1 and fails the assertion, which leaves this helper alone: the calling lambda
// runs on and can still press its button. Setting the index, rather than the text, makes the
// dialog see a change of selection as it would from a user.
void chooseZone(QWidget* d, const QString& text) {
    auto* zones = child<QComboBox>(d, "cmbTimeZone2");
    const int row = zones->findText(text);
    ASSERT_GE(row, 0) << text.toStdString();
    zones->setCurrentIndex(row);
}

// The driver is built before the dialog is shown because the action has to run while the show call
// is still under way; what follows this call in a test therefore sees the result of the button
// pressed. The acted() check matters: if the dialog never came up, the expectations inside the
// action would be skipped and the test would pass without them.
void runTimeZoneDialog(DialogsFixture& f, std::function<void(QWidget*)> action) {
    ModalDriver driver(std::move(action));
    f.dialogs.showTimeZoneDialog();
    EXPECT_TRUE(driver.acted());
}

} // namespace

TEST(KitTimeZoneDialog, OkAppliesTheCaptionsAndTheSecondScaleWithTheOffsetOfTheShownDay) {
    DialogsFixture f;
    CalendarView* view = f.control.activeView();
    // A winter day, with both zones on standard time: Tokyo at +9 and Paris at +1.
    view->setAnchorDate(QDate(2026, 1, 15));
    runTimeZoneDialog(f, [](QWidget* d) {
        EXPECT_EQ(d->windowTitle(), "Fuseau horaire");
        EXPECT_EQ(child<QLineEdit>(d, "txtCurrentZone")->text(), "(UTC+01:00) Europe/Paris");
        // Nothing stored yet: the current zone is offered.
        EXPECT_EQ(child<QComboBox>(d, "cmbTimeZone2")->currentText(), "(UTC+01:00) Europe/Paris");
        child<QLineEdit>(d, "txtLabel")->setText("Paris");
        child<QCheckBox>(d, "chkShowAdditionalTimeZone")->setChecked(true);
        child<QLineEdit>(d, "txtLabel2")->setText("Tokyo");
        chooseZone(d, "(UTC+09:00) Asia/Tokyo");
        auto* daylight = child<QCheckBox>(d, "chkAutoAdjustDaylight2");
        // Tokyo has no daylight saving, so there is nothing to adjust and the box is both off and
        // out of reach.
        EXPECT_FALSE(daylight->isEnabled());
        EXPECT_FALSE(daylight->isChecked());
        child<QPushButton>(d, "cmdOk")->click();
    });
    EXPECT_EQ(view->timeScaleCaption(), "Paris");
    EXPECT_TRUE(view->secondTimeScaleShown());
    EXPECT_EQ(view->secondTimeScaleCaption(), "Tokyo");
    // Offsets are minutes of the second zone ahead of the current one: 9 - 1 = 8 hours, so 480.
    EXPECT_EQ(view->secondTimeScaleOffset(), 480);
    ASSERT_TRUE(secondTimeZone(view).has_value());
    EXPECT_EQ(secondTimeZone(view)->id(), "Asia/Tokyo");

    // In summer Paris is one hour nearer; the scale follows the shown day.
    view->setAnchorDate(QDate(2026, 7, 15));
    // 9 - 2 = 7 hours, so 420, with no call but the change of day.
    EXPECT_EQ(view->secondTimeScaleOffset(), 420);
    // Reopened, the dialog offers Tokyo again.
    runTimeZoneDialog(f, [](QWidget* d) {
        EXPECT_EQ(child<QComboBox>(d, "cmbTimeZone2")->currentText(), "(UTC+09:00) Asia/Tokyo");
        EXPECT_EQ(child<QLineEdit>(d, "txtLabel2")->text(), "Tokyo");
        // OK with nothing altered must store the same zone again and leave the offset alone.
        child<QPushButton>(d, "cmdOk")->click();
    });
    EXPECT_EQ(view->secondTimeScaleOffset(), 420);
}

TEST(KitTimeZoneDialog, DaylightAdjustmentOffIsStoredWithTheZoneAndShownAgain) {
    DialogsFixture f;
    CalendarView* view = f.control.activeView();
    // A summer day, since the daylight choice makes no difference to the offset in winter.
    view->setAnchorDate(QDate(2026, 7, 15));
    runTimeZoneDialog(f, [](QWidget* d) {
        child<QCheckBox>(d, "chkShowAdditionalTimeZone")->setChecked(true);
        chooseZone(d, "(UTC-05:00) America/New_York");
        auto* daylight = child<QCheckBox>(d, "chkAutoAdjustDaylight2");
        EXPECT_TRUE(daylight->isEnabled());
        EXPECT_TRUE(daylight->isChecked());
        daylight->setChecked(false);
        child<QPushButton>(d, "cmdOk")->click();
    });
    // New York kept on standard time (-5) against Paris summer time (+2).
    EXPECT_EQ(view->secondTimeScaleOffset(), -420);
    // Asserted first because the lines below dereference the optional.
    ASSERT_TRUE(secondTimeZone(view).has_value());
    // The choice is kept inside the zone as a zero daylight bias. The id stays America/New_York,
    // which is how the dialog finds the entry again.
    EXPECT_EQ(secondTimeZone(view)->DaylightBias, 0);
    EXPECT_EQ(secondTimeZone(view)->StandardBias, 0);

    runTimeZoneDialog(f, [](QWidget* d) {
        EXPECT_EQ(child<QComboBox>(d, "cmbTimeZone2")->currentText(),
                  "(UTC-05:00) America/New_York");
        auto* daylight = child<QCheckBox>(d, "chkAutoAdjustDaylight2");
        EXPECT_FALSE(daylight->isChecked()); // the stored choice
        // London stands between two choices of New York so that the selection really changes. The
        // box then takes London's rules, and on the way back New York gets the stored choice, not
        // the list's default.
        chooseZone(d, "(UTC+00:00) Europe/London");
        EXPECT_TRUE(daylight->isChecked()); // the list entry's own rules
        chooseZone(d, "(UTC-05:00) America/New_York");
        EXPECT_FALSE(daylight->isChecked());
        child<QPushButton>(d, "cmdCancel")->click();
    });
    // With the adjustment on, this would be -4 - 2 = -6 hours, or -360.
    EXPECT_EQ(view->secondTimeScaleOffset(), -420);
    EXPECT_EQ(secondTimeZone(view)->id(), "America/New_York");
}

TEST(KitTimeZoneDialog, TheSecondScaleControlsFollowTheShowBoxAndCancelChangesNothing) {
    DialogsFixture f;
    CalendarView* view = f.control.activeView();
    // Captions unlike any default, so that a Cancel that reset the view would show up as well as
    // one that applied the edits.
    view->setTimeScaleCaption("Ici");
    view->setSecondTimeScale(false, "Ailleurs", 0);
    runTimeZoneDialog(f, [](QWidget* d) {
        auto* show = child<QCheckBox>(d, "chkShowAdditionalTimeZone");
        auto* label2 = child<QLineEdit>(d, "txtLabel2");
        auto* zones = child<QComboBox>(d, "cmbTimeZone2");
        auto* daylight = child<QCheckBox>(d, "chkAutoAdjustDaylight2");
        EXPECT_FALSE(show->isChecked());
        EXPECT_EQ(label2->text(), "Ailleurs");
        EXPECT_FALSE(label2->isEnabled());
        EXPECT_FALSE(zones->isEnabled());
        EXPECT_FALSE(daylight->isEnabled());
        show->setChecked(true);
        EXPECT_TRUE(label2->isEnabled());
        EXPECT_TRUE(zones->isEnabled());
        EXPECT_TRUE(daylight->isEnabled()); // Paris, preselected, has daylight dates
        // Both halves of the dialog are edited, giving Cancel a caption, a zone and the show box
        // to throw away.
        child<QLineEdit>(d, "txtLabel")->setText("Changé");
        chooseZone(d, "(UTC+09:00) Asia/Tokyo");
        child<QPushButton>(d, "cmdCancel")->click();
    });
    EXPECT_EQ(view->timeScaleCaption(), "Ici");
    EXPECT_FALSE(view->secondTimeScaleShown());
    EXPECT_EQ(view->secondTimeScaleOffset(), 0);
    EXPECT_FALSE(secondTimeZone(view).has_value());
}

TEST(SecondTimeScale, TheOffsetFollowsTheShownDayAcrossADaylightChange) {
    DialogsFixture f;
    CalendarView* view = f.control.activeView();
    // The 0 is replaced as soon as a zone is set: on 2 March New York is at -5 and Paris at +1,
    // giving -360. The shown flag and the caption must survive that update.
    view->setSecondTimeScale(true, "New York", 0);
    view->setAnchorDate(QDate(2026, 3, 2));
    setSecondTimeScaleZone(*view, TimeZoneInfo::fromTimeZone(QTimeZone("America/New_York")));
    EXPECT_EQ(view->secondTimeScaleOffset(), -360);
    EXPECT_TRUE(view->secondTimeScaleShown());
    EXPECT_EQ(view->secondTimeScaleCaption(), "New York");
    // New York changes on 8 March and 1 November, Paris on 29 March and 25
    // October.
    const struct {
        // Offsets in minutes, New York less Paris: 16 March -4 - 1 = -5 hours; 6 April -4 - 2 =
        // -6; 27 October -4 - 1 = -5; 9 November -5 - 1 = -6. Each day falls after one more of the
        // four changes.
        QDate day;
        int offset;
    } days[] = {{QDate(2026, 3, 16), -300},
                {QDate(2026, 4, 6), -360},
                {QDate(2026, 10, 27), -300},
                {QDate(2026, 11, 9), -360}};
    for (const auto& d : days) {
        view->setAnchorDate(d.day);
        EXPECT_EQ(view->secondTimeScaleOffset(), d.offset) << d.day.toString().toStdString();
    }
    // Without a zone, an offset the caller set stays as it is.
    setSecondTimeScaleZone(*view, std::nullopt);
    // The zone is cleared before this call; otherwise moving to 16 March would put -300 in place
    // of 90, as in the table above.
    view->setSecondTimeScale(true, "Fixe", 90);
    view->setAnchorDate(QDate(2026, 3, 16));
    EXPECT_EQ(view->secondTimeScaleOffset(), 90);
}
