// The main window's hidden and disabled commands on a temporary practice:
// the data-provider command, both multi-schedule samples in a temporary
// program folder, the resources-manager command, right to left, the hidden
// tool bar, GetMonday, both edit-operation rules, the custom-drawing
// examples, and the About box and time-zone dialog behind their menu items.
#include "AgendaFixture.h"
#include "ModalScript.h"
#include "TestSupport.h"

#include "databases/frmCalendarDataChooser.h"
#include "mainwindow/CustomDrawing.h"
#include "mainwindow/MainWindowDialogs.h"
#include "mainwindow/Windows.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/frmResourcesManager.h"
#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/resources/ResourcesManager.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/Form.h"
#include "platform/forms/IndexedToolBar.h"
#include "platform/text/Files.h"
#include "platform/ui/RecordingUi.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

// The test library finds this overload through the namespace of QString, which is the global one,
// so it must stay outside the anonymous namespace. Failures then show the text itself.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

using namespace cadrelle;
using cadrelle::mainwindow::frmMain;
using cadrelle::testing::AgendaFolder;
using cadrelle::testing::ModalScript;
using calendar::EditOperation;

namespace {

struct Agenda {
    // The order of the members matters: the window is declared last and so destroyed first, while
    // the folder and the recording interface it was used with still exist.
    AgendaFolder folder;
    ui::RecordingUi ui;
    frmMain w;

    Agenda() {
        // Must precede Initialize, so that the window starts on the temporary practice. Load runs
        // only if Initialize succeeded.
        folder.useInThisProcess();
        EXPECT_TRUE(w.Initialize(AgendaFolder::commandLine(QStringLiteral("1"))) && w.Load());
    }
    ~Agenda() { w.Unload(); }

    // Asks for the active view at each call. A command that changes the view may make another one
    // active, so the reference should not be kept across such a command.
    calendar::CalendarView& view() { return *w.CalendarControl->activeView(); }
    QAction* item(const char* name) { return w.menuItem(QString::fromLatin1(name)); }
    // Calls the command's handler by name and not through the action, so it also reaches commands
    // whose menu item is disabled.
    void click(const char* name) { w.menuClick(QString::fromLatin1(name)); }
    QString programFile(const char* name) { return folder.programFolder() + QLatin1String(name); }
    QStringList resourceNames() {
        QStringList names;
        for (const auto& r : w.CalendarControl->resources())
            names << r->name;
        return names;
    }
    int eventsWithSubject(const QString& subject) {
        // Loads the two days on either side of now into the provider. The events stay there
        // afterwards, and a caller can go through them with events() without loading again.
        w.CalendarControl->dataProvider()->populate(QDateTime::currentDateTime().addDays(-2),
                                                    QDateTime::currentDateTime().addDays(2));
        int n = 0;
        for (const auto& e : w.CalendarControl->dataProvider()->events())
            n += e->Subject == subject ? 1 : 0;
        return n;
    }
    // Gives the calendar a theme object, as a style look does.
    void styleLook() {
        // Some of the drawing commands need a theme object and leave their item unchecked without
        // one, so the tests of those commands call this first.
        click("mnuEnableTheme2007Silver");
        ASSERT_TRUE(w.CalendarControl->themeObject());
    }
};

QDateTime at(int y, int m, int d, int h, int min = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

} // namespace

TEST(HiddenCommands, GetMondayKeepsTheTimeOfDay) {
    // 13 to 19 May 2024: Monday to Sunday.
    for (int day = 13; day <= 19; ++day)
        EXPECT_EQ(frmMain::GetMonday(at(2024, 5, day, 15, 30)), at(2024, 5, 13, 15, 30)) << day;
    // 3 March 2024 is a Sunday and counts as the last day of its week. Its Monday lies six days
    // back, on 26 February, with the leap day in between.
    EXPECT_EQ(frmMain::GetMonday(at(2024, 3, 3, 0)), at(2024, 2, 26, 0)); // across months
}

TEST(HiddenCommands, EditOperationRules) {
    Agenda a;
    auto plain = calendar::CalendarEvent::create(5);
    auto occurrence = calendar::CalendarEvent::create(6);
    occurrence->RecurrenceState = calendar::RecurrenceOccurrence;
    auto exception = calendar::CalendarEvent::create(7);
    exception->RecurrenceState = calendar::RecurrenceException;
    auto refused = [&](EditOperation::Kind kind, const calendar::CalendarEventPtr& event) {
        // A fresh operation for each question, so that a refusal from the previous one cannot
        // carry over into the answer.
        EditOperation op;
        op.kind = kind;
        a.w.CalendarControl_IsEditOperationDisabled(op, event);
        return op.cancel;
    };
    // Both switches off: nothing is refused.
    EXPECT_FALSE(refused(EditOperation::DragMove, occurrence));
    // This switch concerns only the four drag operations, and only events belonging to a series.
    // Occurrences and exceptions are treated alike, while plain events stay free to move.
    a.w.DisableDragging_ForRecurrenceEvents = true;
    for (auto kind : {EditOperation::DragCopy, EditOperation::DragMove,
                      EditOperation::DragResizeBegin, EditOperation::DragResizeEnd}) {
        EXPECT_FALSE(refused(kind, plain)) << kind;
        EXPECT_TRUE(refused(kind, occurrence)) << kind;
        EXPECT_TRUE(refused(kind, exception)) << kind;
    }
    // Changing the subject or creating a new event is not dragging, so both remain allowed on an
    // occurrence.
    EXPECT_FALSE(refused(EditOperation::EditSubject, occurrence));
    EXPECT_FALSE(refused(EditOperation::InPlaceCreate, occurrence));

    a.w.DisableInPlaceCreateEvents_ForSaSu = true;
    // A selection is refused when it touches a Saturday or a Sunday. The end of an all-day
    // selection is exclusive: Friday all day ends on Saturday at 0:00 and is still accepted,
    // whereas Friday 23:00 to Saturday 1:00 is refused.
    const struct {
        QDateTime begin, end;
        bool allDay, refused;
    } selections[] = {
        {at(2024, 5, 13, 9), at(2024, 5, 17, 10), false, false}, // Monday to Friday
        {at(2024, 5, 17, 10), at(2024, 5, 18, 10), false, true}, // Friday to Saturday
        {at(2024, 5, 17, 0), at(2024, 5, 18, 0), true, false},   // Friday, all day
        {at(2024, 5, 19, 9), at(2024, 5, 19, 10), false, true},  // a Sunday
        {at(2024, 5, 17, 23), at(2024, 5, 18, 1), false, true},  // Friday night
        {at(2024, 5, 14, 9), at(2024, 5, 14, 10), false, false}, // a Tuesday
    };
    for (const auto& s : selections) {
        calendar::Selection selection;
        selection.begin = s.begin;
        selection.end = s.end;
        selection.allDay = s.allDay;
        // The rule reads the active view's selection, since there is no event yet when one is
        // about to be created.
        a.view().setSelection(selection);
        EXPECT_EQ(refused(EditOperation::InPlaceCreate, nullptr), s.refused)
            << s.begin.toString(Qt::ISODate).toStdString();
    }
    // An empty selection has no day to test, so it is not refused.
    a.view().setSelection(calendar::Selection());
    EXPECT_FALSE(refused(EditOperation::InPlaceCreate, nullptr));
}

TEST(HiddenCommands, SimpleSampleCreatesItsScheduleFileOnce) {
    Agenda a;
    const QString file = a.programFile("CalendarMultipleSchedulesSample.xtp_cal");
    // Makes sure that the file found after the command was created by it.
    ASSERT_FALSE(QFile::exists(file));
    a.click("mnuMultiSchedulesSimple");
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(a.resourceNames(), QStringList({"John", "Jane (+8 hr)"}));
    const auto resources = a.w.CalendarControl->resources();
    ASSERT_EQ(resources.size(), 2);
    // Both people share one provider and differ only by their schedule, 1 or 2. Replacing the
    // provider of one of them alone would separate their data.
    EXPECT_EQ(resources[0]->dataProvider(), resources[1]->dataProvider());
    EXPECT_EQ(resources[0]->scheduleIds(), QList<int>{1});
    EXPECT_EQ(resources[1]->scheduleIds(), QList<int>{2});
    a.click("mnuMultiSchedulesSimple");
    EXPECT_EQ(a.w.CalendarControl->resources()[0]->dataProvider()->schedules().count(), 2)
        << "a second run finds the schedules and adds none";
    EXPECT_EQ(a.resourceNames(), QStringList({"John", "Jane (+8 hr)"}));
}

TEST(HiddenCommands, ExtendedSampleFillsTheResourcesManager) {
    Agenda a;
    a.click("mnuMultiSchedulesExtended");
    EXPECT_EQ(a.resourceNames(), QStringList({"John", "Peter", "Rooms"}));
    calendar::ResourcesManager& manager = a.w.g_DataResourcesMan();
    ASSERT_EQ(manager.resourceCount(), 3);
    const calendar::Schedules& schedules = manager.dataProvider(0)->schedules();
    QStringList rooms;
    // A resource can cover several schedules: "Rooms" brings two of them together, and the names
    // are looked up in the provider that holds them.
    for (int id : manager.resourceDescription(2)->resource->scheduleIds())
        rooms << schedules.nameOf(id);
    EXPECT_EQ(rooms, QStringList({"Room N1", "Room N2"}));
    // A resource named automatically is told apart from one with a name of its own. "Rooms" is the
    // name of neither schedule it covers.
    EXPECT_TRUE(manager.resourceDescription(0)->autoName);
    EXPECT_FALSE(manager.resourceDescription(2)->autoName);
    EXPECT_TRUE(QFile::exists(a.programFile("CalendarMultipleSchedulesSample.xml")));
    // A second run: the manager refuses the same provider, and nothing changes.
    a.w.CalendarControl->setResources({});
    a.click("mnuMultiSchedulesExtended");
    EXPECT_TRUE(a.resourceNames().isEmpty());
    EXPECT_EQ(manager.dataProviderCount(), 1);
}

TEST(HiddenCommands, ResourcesManagerCommand) {
    Agenda a;
    const QString saved = a.programFile("CalMulSchSampleVB.xml");
    {
        // Another modal dialog is open: nothing happens (the timer only keeps
        // a wrong opening from hanging the test).
        ++forms::ModalFormsRunningCounter();
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] { a.w.ResourcesManagerForm().unload(); });
        guard.start(5000);
        a.click("mnuResourcesManager");
        // The guard stops being active once it has fired. If it is still running, the command came
        // back at once and nothing had to be closed by force.
        EXPECT_TRUE(guard.isActive()) << "the resources manager opened";
        --forms::ModalFormsRunningCounter();
    }
    {
        // Each opening has its own block, so that one script is finished and gone before the next
        // is set up.
        ModalScript script;
        script.then([&](QWidget*) {
            // The resource is added to the manager at once. Cancel then skips the saving and the
            // handing over to the calendar, but does not take the addition back.
            forms::click(a.w.ResourcesManagerForm().control(QStringLiteral("btnResAdd")));
            forms::click(a.w.ResourcesManagerForm().control(QStringLiteral("btnCancel")));
        });
        a.click("mnuResourcesManager");
    }
    EXPECT_FALSE(QFile::exists(saved)) << "after Cancel nothing is saved";
    // The added resource is still in the manager although the calendar has none. The second
    // opening relies on this: it only presses OK, and "new resource" then appears.
    EXPECT_EQ(a.w.g_DataResourcesMan().resourceCount(), 1);
    EXPECT_TRUE(a.w.CalendarControl->resources().isEmpty());
    {
        ModalScript script;
        script.then([&](QWidget*) {
            forms::click(a.w.ResourcesManagerForm().control(QStringLiteral("btnOK")));
        });
        a.click("mnuResourcesManager");
    }
    EXPECT_TRUE(QFile::exists(saved));
    EXPECT_EQ(a.resourceNames(), QStringList{"new resource"});
}

// A store opened with a password: the dialog's lists and the saved
// configuration show its connection string without the password.
TEST(HiddenCommands, TheResourcesManagerShowsAndSavesNoPassword) {
    Agenda a;
    // The string without credentials, kept apart so that the expected lines can be built from it.
    const QString plain =
        "Provider=XML;Data Source='" + a.folder.programFolder() + "cabinet.xtp_cal';";
    calendar::ResourcesManager& manager = a.w.g_DataResourcesMan();
    ASSERT_TRUE(manager.addDataProvider(plain + "UID=agenda;ENCRYPTED_PWD=s3cret", 49))
        << manager.lastError().toStdString();
    manager.addResource("Salle", true).resource->setDataProvider(manager.dataProvider(0), false);
    QStringList lines, choices;
    {
        ModalScript script;
        // The rows are copied out while the dialog is open, and pressing OK afterwards both ends
        // the dialog and saves the configuration read below.
        script.then([&](QWidget*) {
            mainwindow::frmResourcesManager& f = a.w.ResourcesManagerForm();
            auto* list = f.control<QListWidget>(QStringLiteral("lstDataProviders"));
            for (int row = 0; row < list->count(); ++row)
                lines << list->item(row)->text();
            auto* combo = f.control<QComboBox>(QStringLiteral("cmbResDP"));
            for (int row = 0; row < combo->count(); ++row)
                choices << combo->itemText(row);
            forms::click(f.control(QStringLiteral("btnOK")));
        });
        a.click("mnuResourcesManager");
    }
    // The number of the store comes first, then its connection string. The user name is kept,
    // while the password entry goes together with the separator before it.
    EXPECT_EQ(lines, QStringList{"0: " + plain + "UID=agenda"});
    EXPECT_EQ(choices, lines);
    const QByteArray saved = cadrelle::testing::readBytes(a.programFile("CalMulSchSampleVB.xml"));
    // Shows that the connection string was really written. Without this, a file lacking the whole
    // string would also pass the next check.
    EXPECT_TRUE(saved.contains("UID=agenda")) << saved.toStdString();
    EXPECT_FALSE(saved.contains("s3cret")) << saved.toStdString();
}

TEST(HiddenCommands, OpenDataProviderReopensTheCalendar) {
    Agenda a;
    // The item is disabled, so the test reaches the command through its handler and later through
    // the hidden tool bar.
    EXPECT_FALSE(a.item("mnuOpenDataProvider")->isEnabled()); // as shipped
    {
        ModalScript script;
        script.then([&](QWidget*) {
            databases::frmCalendarDataChooser& c = a.w.CalendarDataChooser();
            EXPECT_TRUE(c.control<QRadioButton>("rdDP_Access")->isChecked());
            // The choice is changed before cancelling, so that the check after this block means
            // something: the active provider must still be 2 although the dialog showed another
            // one.
            c.control<QRadioButton>("rdDP_Memory")->setChecked(true);
            c.control<QLineEdit>("txtConnectionStr")->setText("agenda.xml");
            forms::click(c.control("btnCancel"));
        });
        a.click("mnuOpenDataProvider");
    }
    EXPECT_EQ(a.w.m_eActiveDataProvider, 2);
    {
        ModalScript script;
        script.then([&](QWidget*) {
            databases::frmCalendarDataChooser& c = a.w.CalendarDataChooser();
            c.control<QRadioButton>("rdDP_Memory")->setChecked(true);
            c.control<QLineEdit>("txtConnectionStr")->setText("agenda.xml");
            forms::click(c.control("btnOK"));
        });
        // Button 12 leads to the same chooser as the menu command, this time confirmed with OK,
        // and the active provider becomes 1.
        a.w.Toolbar_ButtonClick(12, QString()); // the hidden tool bar's button
    }
    EXPECT_EQ(a.w.m_eActiveDataProvider, 1);
    // A bare file name is completed with the program folder, and the encoding is added to the
    // connection string.
    EXPECT_EQ(a.w.CalendarControl->dataProvider()->connectionString(),
              "Provider=XML;Data Source='" + a.folder.programFolder() +
                  "agenda.xml';Encoding=iso-8859-1;");
    EXPECT_FALSE(a.ui.isBusyCursor());
    // The history covers the whole test, the cancelled opening included. There was one busy period
    // in all, and it ended with the ordinary pointer.
    EXPECT_EQ(a.ui.cursorHistory(), (std::vector<bool>{true, false}));
}

TEST(HiddenCommands, RightToLeftTwiceAndTheHiddenToolBar) {
    Agenda a;
    // The direction is read and not assumed: the command toggles it, so two calls must lead back
    // to whatever it was.
    const bool start = a.view().rightToLeft();
    a.click("mnuRTL");
    EXPECT_NE(a.view().rightToLeft(), start);
    a.click("mnuRTL");
    EXPECT_EQ(a.view().rightToLeft(), start);

    forms::IndexedToolBar* bar = a.w.Toolbar;
    ASSERT_TRUE(bar);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(bar->buttonCount(), 16);
    EXPECT_EQ(bar->buttonToolTip(12), "Bases de données");
    EXPECT_TRUE(bar->buttonPressed(2));
    // Button 2 comes last on purpose: it leaves the work week on screen, which the loop over the
    // other buttons then expects to find unchanged.
    const struct {
        int index;
        calendar::ViewType view;
    } views[] = {{1, calendar::ViewType::Day},
                 {4, calendar::ViewType::Month},
                 {3, calendar::ViewType::Week},
                 {2, calendar::ViewType::WorkWeek}};
    for (const auto& v : views) {
        a.w.Toolbar_ButtonClick(static_cast<std::int16_t>(v.index), QString());
        EXPECT_EQ(a.w.CalendarControl->viewType(), v.view) << v.index;
    }
    // Separators and the placeholder change nothing but the edit commands.
    a.item("mnuCopy")->setEnabled(true);
    // 17 lies beyond the bar's 16 buttons: a number without a button must not change the view
    // either.
    for (int index : {5, 9, 10, 11, 13, 17}) {
        a.w.Toolbar_ButtonClick(static_cast<std::int16_t>(index), QString());
        EXPECT_EQ(a.w.CalendarControl->viewType(), calendar::ViewType::WorkWeek);
    }
    EXPECT_EQ(a.item("mnuCopy")->isEnabled(), a.w.CalendarControl->canCopy());
    // The tool bar's button has to follow the same answer as the menu item, so the two never
    // disagree.
    EXPECT_EQ(bar->buttonEnabled(7), a.w.CalendarControl->canCopy());
}

TEST(HiddenCommands, DynamicCustomizationOnAndOff) {
    Agenda a;
    a.styleLook();
    // Switched off beforehand, so that the minutes seen after the command can only come from it.
    a.view().setShowMinutes(false);
    a.click("mnuShowDynamicCustomization");
    EXPECT_TRUE(a.item("mnuShowDynamicCustomization")->isChecked());
    // -1 has every bit set, so a notice is asked for before each kind of part is drawn. Switching
    // off brings this back to 0.
    EXPECT_EQ(a.view().beforeDrawFlags, -1);
    EXPECT_TRUE(a.w.CalendarControl->themeObject()->TimeScale.showMinutes);
    // The notice reaches the theme object while the calendar draws.
    a.w.CalendarControl_BeforeDrawThemeObject(16, {{"Date", QDate(2024, 5, 8)}});
    EXPECT_EQ(a.w.CalendarControl->themeObject()->DayView.dayHeader.color1, 20400u);
    a.click("mnuShowDynamicCustomization");
    EXPECT_FALSE(a.item("mnuShowDynamicCustomization")->isChecked());
    EXPECT_EQ(a.view().beforeDrawFlags, 0);
    EXPECT_FALSE(a.w.CalendarControl->themeObject()->TimeScale.showMinutes);
}

TEST(HiddenCommands, CustomIconsOnThenOff) {
    Agenda a;
    // The build puts the bitmaps in "Icons" of its program folder.
    const QString built = cadrelle::testing::binFolder() + "/Icons/";
    // The command looks in the program folder, which is a temporary one here, so the bitmaps have
    // to be brought there first.
    QDir().mkpath(a.folder.programFolder() + "Icons");
    for (const char* name :
         {"Reminder.bmp", "Occ.bmp", "Exc.bmp", "Private.bmp", "EventCustomIcons.bmp"})
        ASSERT_TRUE(QFile::copy(built + name, a.folder.programFolder() + "Icons/" + name)) << name;
    a.click("mnuCustomIcons"); // no theme object: nothing happens
    EXPECT_FALSE(a.item("mnuCustomIcons")->isChecked());
    a.styleLook();
    a.click("mnuCustomIcons");
    EXPECT_TRUE(a.item("mnuCustomIcons")->isChecked());
    const auto& icons = a.w.CalendarControl->themeObject()->customIcons;
    // Five bitmap files give ten icons. The negative numbers belong to the event flags and 1 to 6
    // to the demonstration icons, the same numbers that are put on the events.
    EXPECT_EQ(icons.keys(), QList<int>({-5, -3, -2, -1, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(icons.value(6).width(), 16);
    // The corner pixel must be fully transparent, otherwise each icon would be drawn with a
    // coloured square around it.
    EXPECT_EQ(qAlpha(icons.value(-1).pixel(0, 0)), 0) << "magenta is transparent";
    a.click("mnuCustomIcons");
    EXPECT_FALSE(a.item("mnuCustomIcons")->isChecked());
    EXPECT_TRUE(a.w.CalendarControl->themeObject()->customIcons.isEmpty());
    // A theme command with the icons on takes them off.
    a.click("mnuCustomIcons");
    a.click("mnuOffice2013Theme");
    EXPECT_FALSE(a.item("mnuCustomIcons")->isChecked());
}

TEST(HiddenCommands, MarkupOnOffOnAddsTwoSamples) {
    Agenda a;
    // The subject is the only mark by which the samples can be recognised among the practice's
    // other events.
    const QString subject = mainwindow::markupSampleSubject();
    a.click("mnuEnableMarkup");
    EXPECT_TRUE(a.view().markupEnabled);
    a.click("mnuEnableMarkup");
    EXPECT_FALSE(a.view().markupEnabled);
    a.click("mnuEnableMarkup");
    // Counted after three clicks, the markup having been switched on twice and off once: two
    // samples in all. The call also loads the events that the loop below goes through.
    EXPECT_EQ(a.eventsWithSubject(subject), 2);
    for (const auto& e : a.w.CalendarControl->dataProvider()->events()) {
        if (e->Subject != subject)
            continue;
        EXPECT_EQ(e->customProperties.value("xtpMarkupTemplate").toString(),
                  mainwindow::markupSampleText());
        // 19008 seconds are 5 hours, 16 minutes and 48 seconds, or 0.22 of a day.
        EXPECT_EQ(e->StartDateTime.secsTo(e->EndDateTime), 19008);
    }
    EXPECT_TRUE(mainwindow::markupSampleText().startsWith(
        "<StackPanel Margin='5, 5, 5, 5' VerticalAlignment='Top'HorizontalAlignment='Center'>"));
}

TEST(HiddenCommands, CustomTextAsksEveryTextThenNone) {
    Agenda a;
    // Sets the tooltip bit before the command is used, so that its loss at the end can be
    // observed.
    a.w.setToolTips_Mode(1);
    EXPECT_TRUE(a.view().itemTextFlags & calendar::ItemTextTooltip);
    a.click("mnuCustomText");
    EXPECT_TRUE(a.item("mnuCustomText")->isChecked());
    EXPECT_EQ(a.view().itemTextFlags, -1);
    a.click("mnuCustomText");
    // Switching off writes 0 and does not restore the earlier flags, so the tooltip bit set at the
    // start is lost too.
    EXPECT_EQ(a.view().itemTextFlags, 0) << "the tooltip text is no longer asked";
}

TEST(HiddenCommands, AboutBoxAndTimeZoneDialogFromTheirItems) {
    // Fills the shared registry. This test has no guard object, so the entries are cleared by hand
    // on its last line.
    mainwindow::registerMainWindowDialogs();
    Agenda a;
    // The later checks are relative to this value, so a count left above zero by something else
    // would not disturb them.
    const int before = forms::ModalFormsRunningCounter();
    {
        ModalScript script;
        script.then([&](QWidget* w) {
            EXPECT_TRUE(w->windowTitle().startsWith("Cadrelle Version "));
            EXPECT_EQ(w->parentWidget(), nullptr);
            // The About box has no owner and is closed from the keyboard, which also shows that
            // Escape ends its loop.
            QTest::keyClick(w, Qt::Key_Escape);
        });
        a.click("mnuAbout");
    }
    {
        ModalScript script;
        script.then([&](QWidget* w) {
            EXPECT_EQ(w->windowTitle(), "Fuseau horaire");
            EXPECT_EQ(w->parentWidget(), &a.w);
            EXPECT_EQ(forms::ModalFormsRunningCounter(), before + 1);
            forms::click(w->findChild<QWidget*>("cmdCancel"));
        });
        a.click("mnuChangeTimeZone");
    }
    // Other windows open the same dialog by its name.
    {
        ModalScript script;
        script.then([&](QWidget* w) {
            EXPECT_EQ(w->objectName(), "frmTimeZone");
            forms::click(w->findChild<QWidget*>("cmdCancel"));
        });
        // The name alone is enough to open the dialog, and the result tells whether the registry
        // had a window under it.
        EXPECT_TRUE(mainwindow::WindowRegistry::instance().showModal(
            mainwindow::windowNames::frmTimeZone, &a.w));
    }
    // With the kit's own dialogs, the kit's time-zone dialog.
    a.w.g_bUseBuiltInCalendarDialogs = true;
    {
        ModalScript script;
        script.then([&](QWidget* w) {
            EXPECT_EQ(w->objectName(), "dlgTimeZone");
            // The kit's dialog is an ordinary QDialog and not one of the program's forms, so it is
            // dismissed directly and not through a Cancel button.
            static_cast<QDialog*>(w)->reject();
        });
        a.click("mnuChangeTimeZone");
    }
    // Four dialogs have been opened and closed by now, in different ways, and each has given back
    // what it added to the counter.
    EXPECT_EQ(forms::ModalFormsRunningCounter(), before);
    mainwindow::WindowRegistry::instance().clear();
}
