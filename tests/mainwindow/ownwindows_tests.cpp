// The main window's own dialogs on a calendar of their own: the time-zone
// dialog, the About box and the resources manager, driven through their
// named controls; and the before-draw rules of the custom drawing.
#include "ModalScript.h"
#include "TestSupport.h"

#include "databases/frmCalendarDataChooser.h"
#include "foundation/Utils.h"
#include "mainwindow/CustomDrawing.h"
#include "mainwindow/frmIntro.h"
#include "mainwindow/frmResourcesManager.h"
#include "mainwindow/frmTimeZone.h"
#include "platform/calendar/resources/ResourcesManager.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/calendar/timezones/SecondTimeZone.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/calendar/views/CalendarTheme.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/Form.h"
#include "platform/forms/Lists.h"
#include "platform/text/VbColor.h"
#include "platform/ui/RecordingUi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

// Queues steps in a ModalScript before a form is shown, so that each step runs inside the open
// dialog while showModal holds the test, and the steps themselves have to end the dialog. Checks
// inside a step look at the controls; checks after it look at what was left in the view, the
// manager or the modal counter. The fixtures keep one form per test, and some tests open it again
// to see what survived. The drawing test shows no window: one theme passes through successive
// calls, so their order counts. PrintTo makes a failed comparison show a QString as quoted text.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

using namespace cadrelle;
using namespace cadrelle::mainwindow;
using cadrelle::testing::ModalScript;
using cadrelle::testing::TempFolder;
using calendar::TimeZoneInfo;
using calendar::TimeZoneList;

namespace {

// Takes the leading entries of the zone database in its own order. A database with fewer than
// count zones gives a shorter list, and the checks on the count then fail.
TimeZoneList firstZones(int count) {
    QList<TimeZoneInfo> zones;
    for (const TimeZoneInfo& zone : TimeZoneList::fromDatabase())
        if (zones.size() < count)
            zones << zone;
    return TimeZoneList(zones);
}

// Returns the live counter by reference. Tests copy it into an int first and compare with that
// copy, so its value at the start of a test does not matter.
int& counter() {
    return forms::ModalFormsRunningCounter();
}

} // namespace

// --- time-zone dialog -------------------------------------------------------------

class TimeZoneDialog : public ::testing::Test {
  protected:
    calendar::CalendarControl calendar;
    frmTimeZone form{&calendar};
    calendar::CalendarView& view() { return *calendar.activeView(); }

    // Opens the dialog and runs the action inside it.
    void open(const std::function<void()>& action) {
        // The step has to be queued before showModal, which returns only when the dialog has
        // closed. For the same reason the action must close the dialog, and the reference to it
        // stays valid until then.
        ModalScript script;
        script.then([&](QWidget*) { action(); });
        form.showModal(nullptr);
    }
    template <typename W> W* control(const char* name) {
        return form.control<W>(QString::fromLatin1(name));
    }
    void press(const char* name) { forms::click(form.control(QString::fromLatin1(name))); }
};

// The expected index is half the count, rounded: 75 / 2 = 37.5 gives 38, the even neighbour above,
// and 74 / 2 = 37 needs no rounding. The form is reused, so each round replaces its list before
// opening.
TEST_F(TimeZoneDialog, WithoutASecondZoneTheMiddleOfTheListIsPreselected) {
    // Halves go to the even neighbour: 36.5 gives 36.
    for (const auto& [count, middle] : {std::pair{75, 38}, std::pair{74, 37}, std::pair{73, 36}}) {
        form.setZoneList(firstZones(count));
        open([&, middle = middle] {
            EXPECT_EQ(control<QComboBox>("cmbTimeZone2")->count(), count);
            EXPECT_EQ(forms::listIndex(control<QComboBox>("cmbTimeZone2")), middle);
            // Cancel stores no zone, so the next round again starts without a second one and gets
            // the preselection.
            press("cmdCancel");
        });
    }
}

TEST_F(TimeZoneDialog, LoadShowsTheCalendarsOptionsAndCountsAsModal) {
    const TimeZoneList zones = firstZones(75);
    form.setZoneList(zones);
    view().setTimeScaleCaption(QStringLiteral("Paris"));
    view().setSecondTimeScale(false, QStringLiteral("Ailleurs"), 0);
    // Entry 10 is not the middle of 75 entries, which is 38, so finding it selected shows that the
    // stored zone goes before the preselection.
    calendar::setSecondTimeZone(&view(), zones.item(10));
    const int before = counter();
    open([&] {
        EXPECT_EQ(counter(), before + 1);
        EXPECT_EQ(form.window()->windowTitle(), "Fuseau horaire");
        EXPECT_FALSE(form.window()->hasCloseBox());
        EXPECT_EQ(control<QLineEdit>("txtLabel")->text(), "Paris");
        EXPECT_EQ(control<QLineEdit>("txtLabel2")->text(), "Ailleurs");
        EXPECT_EQ(forms::comboText(control<QComboBox>("cmbTimeZone")),
                  TimeZoneInfo::current().displayText());
        EXPECT_FALSE(control<QComboBox>("cmbTimeZone")->isEnabled());
        EXPECT_FALSE(control<QCheckBox>("chkAutoAdjustDaylight1")->isEnabled());
        // The stored zone is preselected; the hidden scale disables its frame.
        EXPECT_EQ(forms::listIndex(control<QComboBox>("cmbTimeZone2")), 10);
        EXPECT_FALSE(control<QCheckBox>("chkShowAdditionalTimeZone")->isChecked());
        EXPECT_FALSE(control<QComboBox>("cmbTimeZone2")->isEnabled());
        EXPECT_FALSE(control<QLineEdit>("txtLabel2")->isEnabled());
        EXPECT_FALSE(control<QCheckBox>("chkAutoAdjustDaylight2")->isEnabled());
        // Only this box changes here, so the list becoming enabled shows that the frame follows
        // the box and not the stored zone.
        control<QCheckBox>("chkShowAdditionalTimeZone")->setChecked(true);
        EXPECT_TRUE(control<QComboBox>("cmbTimeZone2")->isEnabled());
        control<QLineEdit>("txtLabel")->setText(QStringLiteral("changé"));
        press("cmdCancel");
    });
    EXPECT_EQ(counter(), before);
    EXPECT_EQ(view().timeScaleCaption(), "Paris"); // Cancel writes nothing
    EXPECT_FALSE(view().secondTimeScaleShown());
}

// Takes one zone without daylight saving and one with it from the full database, stores the second
// with the daylight box off, then reopens the dialog on what was stored.
TEST_F(TimeZoneDialog, DaylightUncheckedStoresBothBiasesZero) {
    const TimeZoneList zones = TimeZoneList::fromDatabase();
    const int tokyo = zones.indexOf(*zones.findById("Asia/Tokyo"));
    const int newYork = zones.indexOf(*zones.findById("America/New_York"));
    ASSERT_GE(newYork, 0);
    form.setZoneList(zones);
    open([&] {
        // Comes first because a hidden scale disables the frame. With the frame enabled, a
        // disabled daylight box can only come from the chosen zone; Tokyo has no daylight saving
        // time.
        control<QCheckBox>("chkShowAdditionalTimeZone")->setChecked(true);
        forms::setListIndex(control<QComboBox>("cmbTimeZone2"), tokyo);
        EXPECT_FALSE(control<QCheckBox>("chkAutoAdjustDaylight2")->isEnabled());
        // Another zone re-derives the box from the list entry.
        forms::setListIndex(control<QComboBox>("cmbTimeZone2"), newYork);
        EXPECT_TRUE(control<QCheckBox>("chkAutoAdjustDaylight2")->isEnabled());
        EXPECT_TRUE(control<QCheckBox>("chkAutoAdjustDaylight2")->isChecked());
        // Off is stored through the biases: the zone keeps its id while both biases become 0, as
        // the checks after the dialog show.
        control<QCheckBox>("chkAutoAdjustDaylight2")->setChecked(false);
        control<QLineEdit>("txtLabel2")->setText(QStringLiteral("New York"));
        press("cmdOk");
    });
    EXPECT_FALSE(form.isLoaded());
    const std::optional<TimeZoneInfo> stored = calendar::secondTimeZone(&view());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->id(), "America/New_York");
    EXPECT_EQ(stored->StandardBias, 0);
    EXPECT_EQ(stored->DaylightBias, 0);
    EXPECT_NE(zones.item(newYork)->DaylightBias, 0) << "the list's entry is left as it is";
    EXPECT_TRUE(view().secondTimeScaleShown());
    EXPECT_EQ(view().secondTimeScaleCaption(), "New York");
    // The stored zone now differs from its list entry in the daylight bias, yet the entry is
    // selected again. The box is enabled, as for the entry itself, but unchecked, in line with the
    // stored zero biases.
    open([&] {
        EXPECT_EQ(forms::listIndex(control<QComboBox>("cmbTimeZone2")), newYork);
        EXPECT_TRUE(control<QCheckBox>("chkAutoAdjustDaylight2")->isEnabled());
        EXPECT_FALSE(control<QCheckBox>("chkAutoAdjustDaylight2")->isChecked());
        press("cmdCancel");
    });
}

// --- About box ---------------------------------------------------------------------

TEST(AboutBox, CaptionAndTheKeysThatCloseIt) {
    // One form serves all the cases, so each has to leave it unloaded for the next showModal.
    frmIntro intro;
    intro.version = {1, 2, 3};
    // One input sent to the window, and whether it must close it. The left arrow, F1 and Shift
    // leave the box open, while F12, Escape, a letter, Enter, Backspace and a click on the picture
    // close it.
    struct Case {
        const char* name;
        std::function<void(QWidget*)> act;
        bool closes;
    };
    const std::vector<Case> cases = {
        {"arrow", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Left); }, false},
        {"F1", [](QWidget* w) { QTest::keyClick(w, Qt::Key_F1); }, false},
        {"Shift", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Shift); }, false},
        {"F12", [](QWidget* w) { QTest::keyClick(w, Qt::Key_F12); }, true},
        {"Escape", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }, true},
        {"a", [](QWidget* w) { QTest::keyClick(w, Qt::Key_A); }, true},
        {"Enter", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }, true},
        {"Backspace", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Backspace); }, true},
        {"click",
         [](QWidget* w) { QTest::mouseClick(w->findChild<QLabel*>("Picture1"), Qt::LeftButton); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = counter();
        // Written by the step and read after the dialog has ended, when the form's own state no
        // longer tells whether the input closed it.
        bool open = false;
        ModalScript script;
        script.then([&](QWidget* w) {
            EXPECT_EQ(w->windowTitle(), "Cadrelle Version 1.2.3");
            EXPECT_EQ(counter(), before + 1);
            EXPECT_FALSE(w->findChild<QTimer*>("Timer1")->isActive());
            EXPECT_FALSE(w->findChild<QTimer*>("Timer2")->isActive());
            EXPECT_EQ(w->findChild<QLabel*>("Label3")->text(), "Cadrelle");
            EXPECT_GE(w->findChild<QLabel*>("Label3")->y(), w->height())
                << "below the visible area";
            c.act(w);
            // keyClick and mouseClick deliver their events at once, so the form has already
            // reacted when this is read.
            open = intro.isLoaded();
            // An input that leaves the box open would keep showModal waiting; unloading by hand
            // lets the test go on.
            if (open)
                intro.unload();
        });
        intro.showModal(nullptr);
        EXPECT_EQ(open, !c.closes);
        EXPECT_EQ(counter(), before);
    }
}

// No version is assigned here, so the caption has to carry the build's own numbers. Loading
// without showing is enough to set it, which is why no script is needed.
TEST(AboutBox, TheBuildsVersionByDefault) {
    const ProgramVersion v = buildVersion();
    frmIntro intro;
    intro.load();
    EXPECT_EQ(
        intro.window()->windowTitle(),
        QStringLiteral("Cadrelle Version %1.%2.%3").arg(v.major).arg(v.minor).arg(v.revision));
    intro.unload();
}

// --- before-draw rules ---------------------------------------------------------------

TEST(CustomDrawing, BeforeDrawWorkedValues) {
    using text::vbRgb;
    // A fixed time keeps the time-dependent rule repeatable: its second, 4, decides the italic
    // caption of kind 2.
    const QDateTime now(QDate(2024, 5, 6), QTime(10, 0, 4));
    calendar::ThemeObject theme = calendar::ThemeObject::standard();
    const calendar::ThemeObject start = theme;

    // Kind 1 depends on the value: with Value 1 the scale keeps its colour, with Value 2 three
    // colours are set.
    applyBeforeDraw(theme, 1, {{"Value", 1}}, 30, now);
    EXPECT_EQ(theme.TimeScale.color, start.TimeScale.color);
    applyBeforeDraw(theme, 1, {{"Value", 2}}, 30, now);
    EXPECT_EQ(theme.TimeScale.textA.color, vbRgb(200, 0, 0));
    EXPECT_EQ(theme.TimeScale.textB.color, vbRgb(0, 170, 0));
    EXPECT_EQ(theme.TimeScale.color, vbRgb(170, 170, 55));

    applyBeforeDraw(theme, 2, {}, 30, now);
    EXPECT_TRUE(theme.TimeScale.Caption.font.italic()); // second 4 is even
    EXPECT_EQ(theme.TimeScale.LineColor, vbRgb(10, 200, 100));

    // Kind 4: 30 minutes, an interval of 60, index 3.
    applyBeforeDraw(theme, 4, {{"Index", 3}, {"Minutes", 30}}, 60, now);
    EXPECT_TRUE(theme.TimeScale.textA.font.bold());
    EXPECT_EQ(theme.TimeScale.textA.color, vbRgb(16, 0, 45));
    EXPECT_EQ(theme.TimeScale.textC.color, vbRgb(255, 255, 255));
    EXPECT_TRUE(theme.TimeScale.textC.font.bold());
    EXPECT_FALSE(theme.TimeScale.textB.font.bold());
    EXPECT_EQ(theme.TimeScale.textB.color, 20333u);
    EXPECT_EQ(theme.TimeScale.TimeTextBigBase.color, 20300u);
    EXPECT_EQ(theme.TimeScale.LineColor, 20300u);
    // An interval of 15: no show-minutes rule, no big-base colour; the line
    // takes the big-base colour as it was.
    theme.TimeScale.TimeTextBigBase.color = 777;
    // Set to true beforehand, since a flag already false could not show whether the call switched
    // it off. It is still true when the call with interval 5 follows.
    theme.TimeScale.showMinutes = true;
    // The line colour was 20300 after the call before. Finding 777 in it shows that it was copied
    // from the big-base colour planted above.
    applyBeforeDraw(theme, 4, {{"Index", 5}, {"Minutes", 30}}, 15, now);
    EXPECT_TRUE(theme.TimeScale.showMinutes);
    EXPECT_EQ(theme.TimeScale.TimeTextBigBase.color, 777u);
    EXPECT_EQ(theme.TimeScale.LineColor, 777u);
    // An interval of 5 and r = 4: the minutes go.
    applyBeforeDraw(theme, 4, {{"Index", 4}, {"Minutes", 20}}, 5, now);
    EXPECT_FALSE(theme.TimeScale.showMinutes);
    // Minutes -1: the index's parity.
    applyBeforeDraw(theme, 4, {{"Index", 2}, {"Minutes", -1}}, 30, now);
    EXPECT_TRUE(theme.TimeScale.textB.font.bold());
    EXPECT_EQ(theme.TimeScale.textB.color, 20000u + 2222u);
    // An interval of 0 changes nothing.
    const calendar::ThemeObject before = theme;
    applyBeforeDraw(theme, 4, {{"Index", 1}, {"Minutes", 30}}, 0, now);
    EXPECT_EQ(theme.TimeScale.LineColor, before.TimeScale.LineColor);
    EXPECT_EQ(theme.TimeScale.textA.color, before.TimeScale.textA.color);

    applyBeforeDraw(theme, 16, {{"Date", QDate(2024, 5, 8)}}, 30, now); // a Wednesday
    EXPECT_EQ(theme.DayView.dayHeader.color1, 20400u);
    EXPECT_EQ(theme.DayView.dayHeader.setting, 0);

    // WorkCell chooses which of the two backgrounds may change, and Index whether it does: 3 and 6
    // give a colour, 4 leaves the field alone.
    applyBeforeDraw(theme, 64, {{"Index", 3}, {"WorkCell", true}}, 30, now);
    EXPECT_EQ(theme.DayView.workCellBackground, vbRgb(200, 255, 0));
    applyBeforeDraw(theme, 64, {{"Index", 6}, {"WorkCell", false}}, 30, now);
    EXPECT_EQ(theme.DayView.nonWorkCellBackground, vbRgb(255, 200, 0));
    theme.DayView.workCellBackground = 1;
    applyBeforeDraw(theme, 64, {{"Index", 4}, {"WorkCell", true}}, 30, now);
    EXPECT_EQ(theme.DayView.workCellBackground, 1u);

    applyBeforeDraw(theme, 4096, {{"Date", QDate(2024, 5, 10)}}, 30, now);
    EXPECT_EQ(theme.MonthView.monthDayHeader.color1, vbRgb(110, 20, 65));
    EXPECT_EQ(theme.MonthView.monthDayHeader.color2, vbRgb(255, 0, 0));
    EXPECT_EQ(theme.MonthView.monthDayColor, vbRgb(255, 0, 0));

    // A marker for the negative case: with Value -1 the setting still ends at 0, but this colour
    // must stay 5.
    theme.MonthView.weekDayHeader.color1 = 5;
    applyBeforeDraw(theme, 16384, {{"Value", -1}}, 30, now);
    EXPECT_EQ(theme.MonthView.weekDayHeader.setting, 0);
    EXPECT_EQ(theme.MonthView.weekDayHeader.color1, 5u);
    // For Value 3 the expected parts work out as 165 % 155 + 100 = 110, 21 + 200 = 221 and 303 %
    // 200 + 55 = 158.
    applyBeforeDraw(theme, 16384, {{"Value", 3}}, 30, now);
    EXPECT_EQ(theme.MonthView.weekDayHeader.color1,
              vbRgb(165 % 155 + 100, 21 + 200, 303 % 200 + 55));

    // The expectation is worked with 31, one more than the Value: 7 * 31 * 31 = 6727 leaves 71
    // after % 256, and 311 * 31 = 9641 leaves 169.
    applyBeforeDraw(theme, 32768, {{"Value", 30}}, 30, now);
    EXPECT_EQ(theme.MonthView.weekHeader.color1, vbRgb(255, (7 * 31 * 31) % 256, (311 * 31) % 256));
    EXPECT_EQ(theme.MonthView.weekHeader.setting, 0);
}

// --- resources manager ---------------------------------------------------------------

class ResourcesManagerDialog : public ::testing::Test {
  protected:
    // The chooser names its files in the program folder: a temporary one.
    ResourcesManagerDialog() { qputenv("CADRELLE_HOME", tmp.path().toUtf8()); }
    // Runs before the members are destroyed, so the variable is gone while its folder still
    // exists.
    ~ResourcesManagerDialog() override { qunsetenv("CADRELLE_HOME"); }

    // Declaration order matters here: the calendar, manager and chooser come before the form that
    // is given their addresses, and so are destroyed after it.
    TempFolder tmp;
    ui::RecordingUi ui;
    calendar::CalendarControl calendar;
    calendar::ResourcesManager manager;
    databases::frmCalendarDataChooser chooser;
    // The function supplies the type of the store in use. Its 2 is why the chooser opens with
    // rdDP_Access checked.
    frmResourcesManager form{&calendar, &manager, &chooser, [] { return 2; }};

    QString xml(const QString& name) {
        return QStringLiteral("Provider=XML;Data Source=") + tmp.file(name);
    }
    // A provider with schedules A and B, and one resource on it.
    void oneResourceWithTwoSchedules(bool autoName) {
        // A failed ASSERT leaves only this helper, not the calling test, which would go on without
        // the resource.
        ASSERT_TRUE(manager.addDataProvider(xml("ab.xtp_cal"), 49));
        calendar::CalendarDataProvider* provider = manager.dataProvider(0);
        provider->schedules().add(QStringLiteral("A"));
        provider->schedules().add(QStringLiteral("B"));
        calendar::ResourceDescription& d = manager.addResource(QStringLiteral("Cabinet"), true);
        d.resource->setDataProvider(provider, false);
        // Id 2 is schedule B, the second one added: the tests read B back as the chosen schedule.
        d.resource->addScheduleId(2);
        d.autoName = autoName;
    }
    // Shows the manager: the first action runs in it, the next ones in the
    // dialogs it opens.
    void open(const std::function<void()>& action,
              const std::function<void()>& inNextDialog = nullptr) {
        ModalScript script;
        script.then([&](QWidget*) { action(); });
        // An empty function means that no second dialog is expected. Otherwise this step waits in
        // the script until the first action opens one, and both run before showModal returns.
        if (inNextDialog)
            script.then([&](QWidget*) { inNextDialog(); });
        form.showModal(nullptr);
    }
    template <typename W = QWidget> W* control(const char* name) {
        return form.control<W>(QString::fromLatin1(name));
    }
    QListWidget* list(const char* name) { return control<QListWidget>(name); }
    void press(const char* name) { forms::click(control(name)); }
    QStringList lines(const char* name) {
        QStringList out;
        for (int i = 0; i < list(name)->count(); ++i)
            out << list(name)->item(i)->text();
        return out;
    }
};

TEST_F(ResourcesManagerDialog, ProviderLinesKeepTheirSelection) {
    for (const char* file : {"a.xtp_cal", "b.xtp_cal", "c.xtp_cal"})
        ASSERT_TRUE(manager.addDataProvider(xml(file), 49));
    const int before = counter();
    open(
        [&] {
            EXPECT_EQ(counter(), before) << "the manager does not count as a modal form";
            EXPECT_EQ(form.window()->windowTitle(), "Calendar Resources Manager");
            EXPECT_EQ(lines("lstDataProviders"),
                      QStringList({"0: " + xml("a.xtp_cal"), "1: " + xml("b.xtp_cal"),
                                   "2: " + xml("c.xtp_cal")}));
            EXPECT_FALSE(control("btnDPChange")->isVisible());
            forms::setListIndex(list("lstDataProviders"), 1);
            // Blocks while the chooser is open; the second step below fills it in and presses OK.
            // The fourth provider is therefore in the lists when this returns.
            press("btnDPAdd");
            EXPECT_EQ(list("lstDataProviders")->count(), 4);
            EXPECT_EQ(forms::listIndex(list("lstDataProviders")), 1);
            EXPECT_EQ(control<QComboBox>("cmbResDP")->count(), 4);
            // The extent of the longest line, 4 pixels wider.
            EXPECT_GT(foundation::horizontalExtent(list("lstDataProviders")), 4);
            press("btnCancel");
        },
        [&] {
            // The chooser opens on the store open now (type 2).
            EXPECT_TRUE(chooser.control<QRadioButton>("rdDP_Access")->isChecked());
            chooser.control<QRadioButton>("rdDP_Memory")->setChecked(true);
            chooser.control<QLineEdit>("txtConnectionStr")->setText("d.xtp_cal");
            forms::click(chooser.control("btnOK"));
        });
    EXPECT_EQ(manager.dataProviderCount(), 4) << "the live manager keeps the provider";
    EXPECT_TRUE(form.Cancelled);
}

// With no line left the selection is -1 and there is no resource to edit, so the controls for its
// properties must be disabled.
TEST_F(ResourcesManagerDialog, RemovingTheLastResourceDisablesItsProperties) {
    manager.addResource(QStringLiteral("Seul"), true);
    open([&] {
        forms::setListIndex(list("lstResources"), 0);
        EXPECT_TRUE(control<QLineEdit>("txtResourceName")->isEnabled());
        press("btnResRemove");
        EXPECT_EQ(list("lstResources")->count(), 0);
        EXPECT_EQ(forms::listIndex(list("lstResources")), -1);
        for (const char* name :
             {"txtResourceName", "chkNameAuto", "cmbResDP", "chkSchedulesShowAll", "lstSchedules",
              "btnScheduleAdd", "btnScheduleChange", "btnScheduleRemove"})
            EXPECT_FALSE(control(name)->isEnabled()) << name;
        press("btnOK");
    });
    EXPECT_EQ(manager.resourceCount(), 0);
    EXPECT_FALSE(form.Cancelled);
}

// A name is derived only when exactly one schedule is chosen. The test goes from B alone to A and
// B, back to B, then to the empty set, and watches the check box, the name box, the flag and the
// resource itself.
TEST_F(ResourcesManagerDialog, TheAutomaticNameFollowsTheOneChosenSchedule) {
    oneResourceWithTwoSchedules(true);
    open([&] {
        forms::setListIndex(list("lstResources"), 0);
        auto* autoBox = control<QCheckBox>("chkNameAuto");
        auto* nameBox = control<QLineEdit>("txtResourceName");
        EXPECT_EQ(lines("lstSchedules"), QStringList({"A", "B"}));
        EXPECT_EQ(form.CalcAutoRCName(), "B");
        EXPECT_TRUE(autoBox->isChecked());
        // Showing the resource names it after its schedule.
        EXPECT_EQ(nameBox->text(), "B");
        EXPECT_EQ(manager.resourceDescription(0)->resource->name, "B");
        // A typed name reaches the resource and its list line at once, without OK, although the
        // automatic name was on.
        nameBox->setText(QStringLiteral("Cabinet")); // renames the resource
        EXPECT_EQ(manager.resourceDescription(0)->resource->name, "Cabinet");
        EXPECT_EQ(lines("lstResources"), QStringList{"Cabinet"});

        // With A and B chosen no single name fits, so the box is both unchecked and disabled and
        // the resource's own flag goes off.
        list("lstSchedules")->item(0)->setCheckState(Qt::Checked); // A as well
        EXPECT_EQ(form.CalcAutoRCName(), "");
        EXPECT_FALSE(autoBox->isChecked());
        EXPECT_FALSE(autoBox->isEnabled());
        EXPECT_FALSE(manager.resourceDescription(0)->autoName);

        list("lstSchedules")->item(0)->setCheckState(Qt::Unchecked);
        EXPECT_TRUE(autoBox->isChecked());
        EXPECT_TRUE(manager.resourceDescription(0)->autoName);
        EXPECT_EQ(nameBox->text(), "B");
        EXPECT_EQ(manager.resourceDescription(0)->resource->name, "Cabinet")
            << "within the schedule list's click the resource keeps its name";

        // Show All empties the set, and there is no automatic name.
        control<QCheckBox>("chkSchedulesShowAll")->setChecked(true);
        EXPECT_TRUE(manager.resourceDescription(0)->resource->scheduleIds().isEmpty());
        EXPECT_EQ(form.CalcAutoRCName(), "");
        press("btnCancel");
    });
}

// Edits the provider and the manager through the dialog, then closes once with Cancel and once
// with OK to separate what is live from what waits for OK.
TEST_F(ResourcesManagerDialog, SchedulesAndResourcesAreEditedLive) {
    oneResourceWithTwoSchedules(false);
    open([&] {
        forms::setListIndex(list("lstResources"), 0);
        // "Add" does nothing while the name box is empty.
        control<QLineEdit>("txtScheduleName")->clear();
        press("btnScheduleAdd");
        EXPECT_EQ(lines("lstSchedules"), QStringList({"A", "B"}));
        control<QLineEdit>("txtScheduleName")->setText(QStringLiteral("Salle"));
        // The new schedule becomes the selected line, index 2, and Change then acts on that
        // selection: it renames Salle and adds no line.
        press("btnScheduleAdd");
        EXPECT_EQ(lines("lstSchedules"), QStringList({"A", "B", "Salle"}));
        EXPECT_EQ(forms::listIndex(list("lstSchedules")), 2);
        control<QLineEdit>("txtScheduleName")->setText(QStringLiteral("Salle 2"));
        press("btnScheduleChange");
        EXPECT_EQ(lines("lstSchedules"), QStringList({"A", "B", "Salle 2"}));
        forms::setListIndex(list("lstSchedules"), 0);
        press("btnScheduleRemove");
        EXPECT_EQ(lines("lstSchedules"), QStringList({"B", "Salle 2"}));

        press("btnResAdd");
        EXPECT_EQ(lines("lstResources"), QStringList({"Cabinet", "new resource"}));
        EXPECT_EQ(forms::listIndex(list("lstResources")), 1);
        control<QLineEdit>("txtResourceName")->setText(QStringLiteral("Salle de soins"));
        EXPECT_EQ(lines("lstResources"), QStringList({"Cabinet", "Salle de soins"}));
        // Its provider chosen: its schedules show.
        forms::setListIndex(control<QComboBox>("cmbResDP"), -1);
        // A combo box signals only a change of index. Going to -1 first makes this choice of 0 a
        // change, whatever was selected before.
        forms::setListIndex(control<QComboBox>("cmbResDP"), 0);
        EXPECT_EQ(manager.resourceDescription(1)->resource->dataProvider(),
                  manager.dataProvider(0));
        EXPECT_EQ(lines("lstSchedules"), QStringList({"B", "Salle 2"}));
        // The check mark stands for the shown flag of the first resource. It reaches the manager
        // only with OK, so the Cancel that follows drops it.
        list("lstResources")->item(0)->setCheckState(Qt::Unchecked);
        press("btnCancel");
    });
    // Cancel keeps the live changes but not the shown flags.
    EXPECT_EQ(manager.resourceCount(), 2);
    EXPECT_EQ(manager.resourceDescription(1)->resource->name, "Salle de soins");
    EXPECT_TRUE(manager.resourceDescription(0)->shown);
    open([&] {
        list("lstResources")->item(0)->setCheckState(Qt::Unchecked);
        press("btnOK");
    });
    EXPECT_FALSE(manager.resourceDescription(0)->shown);
    EXPECT_TRUE(manager.resourceDescription(1)->shown);
}

// The first opening ends with OK to make Cancelled false, so the true after closing the window
// comes from the close box and not from an earlier value.
TEST_F(ResourcesManagerDialog, TheCloseBoxIsCancel) {
    open([&] { press("btnOK"); });
    EXPECT_FALSE(form.Cancelled);
    open([&] { form.window()->close(); });
    EXPECT_TRUE(form.Cancelled);
}
