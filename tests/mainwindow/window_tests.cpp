// The main window in this process, on real files: start-up options, the
// reminders switch, tooltips, the cell colours through the booking rules,
// and a second workstation's appointment appearing at the refresh.
#include "AgendaFixture.h"
#include "CalendarPoints.h"

#include "foundation/ConfigStore.h"
#include "foundation/CurrentPatient.h"
#include "foundation/modCadrelle.h"
#include "mainwindow/DisplayAnswers.h"
#include "mainwindow/frmMain.h"
#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/reminders/CalendarReminders.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/settings/UserSettings.h"
#include "platform/ui/RecordingUi.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <gtest/gtest.h>

using namespace cadrelle;
using cadrelle::calendar::ViewType;
using cadrelle::mainwindow::frmMain;
using cadrelle::testing::AgendaFolder;

namespace {

// Opens the window on the agenda folder as the program does.
bool start(frmMain& w, const AgendaFolder& folder, const QString& plain = "1") {
    // The folder has to be set for this process before Initialize runs. Load is reached when
    // Initialize has returned true, so a false result can come from either step.
    folder.useInThisProcess();
    return w.Initialize(AgendaFolder::commandLine(plain)) && w.Load();
}

} // namespace

// Two windows are opened in turn on the same folder. The first start creates the settings database
// and sets the first-run display options; the second finds the database already there and keeps
// the control's own defaults. The first window is unloaded and destroyed before the second one
// starts.
TEST(MainWindow, FirstRunOptionsOnlyWhenConfigIsCreated) {
    AgendaFolder folder;
    // Declared outside both blocks, so it outlives the two windows and the final check covers the
    // messages of both runs.
    ui::RecordingUi ui;
    {
        frmMain w;
        ASSERT_TRUE(start(w, folder));
        EXPECT_TRUE(w.configCreatedAtStart());
        const calendar::CalendarOptions& o = w.CalendarControl->options();
        // The flags add up to 463; bits 16 and 32 are left out.
        EXPECT_EQ(o.alwaysShowTimes, 1 | 2 | 4 | 8 | 64 | 128 | 256);
        EXPECT_TRUE(o.weekShowTimeAsClock && o.weekShowEndTime);
        EXPECT_TRUE(o.monthShowTimeAsClock && o.monthShowEndTime);
        EXPECT_FALSE(o.monthCompressWeekendDays);
        // Defaults of a new agenda: white labels of the default types, hours, break.
        const auto& labels = w.CalendarControl->dataProvider()->labels();
        // An ASSERT, because the indexed reads below need the list to be that long. The second
        // practitioner's labels come 8 places after the first's: index 14 is 8 + 6, the seventh
        // type of practitioner 2.
        ASSERT_EQ(labels.count(), 18);
        EXPECT_EQ(labels.at(0).name, "Praticien 1:Consultation");
        EXPECT_EQ(labels.at(14).name, "Praticien 2:Pause");
        EXPECT_EQ(labels.at(14).color, 0xFFFFFFu);
        EXPECT_EQ(w.CalendarControl->activeView()->dayViewOpeningTime(), QTime(8, 0));
        EXPECT_EQ(w.CalendarControl->activeView()->dayViewClosingTime(), QTime(20, 0));
        EXPECT_EQ(foundation::program().PauseStart, "12:00:00");
        EXPECT_EQ(w.CalendarControl->viewType(), calendar::ViewType::WorkWeek);
        EXPECT_EQ(w.CalendarControl->paintTheme(), 3);
        EXPECT_EQ(w.m_eActiveDataProvider, 2);
        EXPECT_EQ(w.windowTitle(), "Cadrelle : Cabinet");
        w.Unload();
    }
    {
        frmMain w;
        ASSERT_TRUE(start(w, folder));
        EXPECT_FALSE(w.configCreatedAtStart());
        // A default-constructed set of options is the reference here, so this half of the test
        // still holds if the control's defaults change.
        const calendar::CalendarOptions defaults;
        const calendar::CalendarOptions& o = w.CalendarControl->options();
        EXPECT_EQ(o.alwaysShowTimes, defaults.alwaysShowTimes);
        EXPECT_EQ(o.weekShowTimeAsClock, defaults.weekShowTimeAsClock);
        EXPECT_EQ(o.monthCompressWeekendDays, defaults.monthCompressWeekendDays);
        w.Unload();
    }
    EXPECT_TRUE(ui.messages().empty());
}

// Reminders are on for the exact text "Vrai" and off for the other spellings tried here, "vrai" in
// lower case included. Unload then writes the state back as "Vrai" or "Faux", so a stored "True"
// or "1" ends up as "Faux".
TEST(MainWindow, RemindersSwitchReadAndWrittenBack) {
    struct Case {
        const char* stored;
        bool on;
        const char* written;
    };
    const Case cases[] = {{"Vrai", true, "Vrai"},
                          {"1", false, "Faux"},
                          {"True", false, "Faux"},
                          {"vrai", false, "Faux"}};
    for (const Case& c : cases) {
        AgendaFolder folder;
        folder.writeIni("Cabinet", "RemindersManEnabled", c.stored);
        frmMain w;
        ASSERT_TRUE(start(w, folder));
        EXPECT_EQ(w.reminders()->monitoring(), c.on) << c.stored;
        // The switch is written back during Unload, both to the agenda's ini section and to the
        // user settings, so the two reads below have to come after it.
        w.Unload();
        EXPECT_EQ(folder.readIni("Cabinet", "RemindersManEnabled"), c.written) << c.stored;
        EXPECT_EQ(settings::getSetting("Cadrelle", "AdvancedOptions", "RemindersEnabled"),
                  c.written)
            << c.stored;
    }
}

// The values are written while a first window is loaded and looked for in a second one, since
// labels and break hours are taken from the table at start-up.
TEST(MainWindow, LabelsFromTheSettingsTable) {
    AgendaFolder folder;
    {
        frmMain w;
        ASSERT_TRUE(start(w, folder));
        foundation::WriteConfigValue("RDVType3", "Type", QString::fromUtf8("Enfants"));
        // The 2 in the key is the practitioner: the colour changes for practitioner 2 alone, while
        // the type's name, written above without a number, changes for both. The value uses Visual
        // Basic's hexadecimal notation, so &HFF8080 is read as 0xFF8080.
        foundation::WriteConfigValue("RDVType3", "Couleur2", "&HFF8080");
        foundation::WriteConfigValue("Ouverture", "PauseDebut", "12:30:00");
        w.Unload();
    }
    frmMain w;
    ASSERT_TRUE(start(w, folder));
    const auto& labels = w.CalendarControl->dataProvider()->labels();
    // RDVType3 is the third type, hence index 2 for practitioner 1 and 8 + 2 = 10 for practitioner
    // 2. Label 2 stays white because no colour was written for practitioner 1.
    EXPECT_EQ(labels.at(2).name, "Praticien 1:Enfants");
    EXPECT_EQ(labels.at(2).color, 0xFFFFFFu);
    EXPECT_EQ(labels.at(10).name, "Praticien 2:Enfants");
    EXPECT_EQ(labels.at(10).color, 0xFF8080u);
    EXPECT_EQ(foundation::program().PauseStart, "12:30:00");
    w.Unload();
}

// Two settings of the view move with the mode: whether tooltips are enabled, and whether the
// program's own text is used for them. Mode 1 turns both on, mode 2 turns both off, and mode 0
// keeps tooltips but without the flag. Going through 2 before 0 shows that mode 0 enables tooltips
// again by itself.
TEST(MainWindow, ToolTipsMode) {
    AgendaFolder folder;
    frmMain w;
    ASSERT_TRUE(start(w, folder));
    calendar::CalendarView& view = *w.CalendarControl->activeView();
    w.setToolTips_Mode(1);
    EXPECT_TRUE(view.tooltipsEnabled);
    EXPECT_TRUE(view.itemTextFlags & calendar::ItemTextTooltip);
    w.setToolTips_Mode(2);
    EXPECT_EQ(w.ToolTips_Mode(), 2);
    EXPECT_FALSE(view.tooltipsEnabled);
    EXPECT_FALSE(view.itemTextFlags & calendar::ItemTextTooltip);
    w.setToolTips_Mode(0);
    EXPECT_TRUE(view.tooltipsEnabled);
    EXPECT_FALSE(view.itemTextFlags & calendar::ItemTextTooltip);
    w.Unload();
}

TEST(MainWindow, CellColoursFromRulesAndNeverAThrowWhilePainting) {
    AgendaFolder folder;
    frmMain w;
    ASSERT_TRUE(start(w, folder));
    // Mondays 08:00 to 12:00, every week: colour 255. The 12:00 cell is in
    // the rule (both ends belong to it) and in the break: the rule wins.
    foundation::ConfigDatabase().execute(
        "INSERT INTO Regles (DateDebut, DateFin, HeureDebut, HeureFin, JourNumero, Jour, Semaine, "
        "PraticienNumero, Praticien, TypeRV, TypeText, TypeColor) VALUES (#2000/01/01#, "
        "#2099/12/31#, #08:00:00#, #12:00:00#, 2, 'Lundi', 3, 1, 'Dr Martin', 0, 'Consultation', "
        "255)");
    // Emits the control's signal by hand instead of painting. The window's handler changes the
    // cell through the reference it receives, so the colour can be read as soon as emit returns.
    // Each cell lasts half an hour.
    auto colourOf = [&](const QDateTime& begin) {
        calendar::CellDrawInfo cell;
        cell.begin = begin;
        cell.end = begin.addSecs(1800);
        // A colour that neither the rule nor the break uses: getting it back means the handler
        // left the cell alone.
        cell.backgroundColor = 0xABCDEF;
        emit w.CalendarControl->beforeDrawDayViewCell(cell);
        return cell.backgroundColor;
    };
    // A Monday, to match JourNumero 2 in the rule, where days count from Sunday as 1.
    const QDate monday(2026, 12, 14);
    EXPECT_EQ(colourOf(QDateTime(monday, QTime(9, 0))), 255u);
    EXPECT_EQ(colourOf(QDateTime(monday, QTime(12, 0))), 255u);
    // 12:30 is past the rule's end at 12:00 but within the default break, so the grey shows. 15:00
    // is in neither and keeps its colour.
    EXPECT_EQ(colourOf(QDateTime(monday, QTime(12, 30))), mainwindow::kPauseGrey);
    EXPECT_EQ(colourOf(QDateTime(monday, QTime(15, 0))), 0xABCDEFu);
    // The settings database gone: no rule, the break still grey, no throw.
    foundation::CloseConfigDatabase();
    // The same 09:00 cell gave 255 above. With the database closed the handler has to fall back to
    // no rule, because an exception must not leave it in the middle of a paint.
    EXPECT_EQ(colourOf(QDateTime(monday, QTime(9, 0))), 0xABCDEFu);
    EXPECT_EQ(colourOf(QDateTime(monday, QTime(12, 30))), mainwindow::kPauseGrey);
    w.Unload();
}

TEST(MainWindow, WeekLabelFollowsTheShownDays) {
    AgendaFolder folder;
    frmMain w;
    ASSERT_TRUE(start(w, folder));
    // This reference is used again after the change to the work week, so the test relies on the
    // day and work week views being the same object.
    calendar::CalendarView& view = *w.CalendarControl->activeView();
    w.CalendarControl->setViewType(calendar::ViewType::Day);
    view.setAnchorDate(QDate(2026, 12, 17));
    EXPECT_EQ(w.lblDate->text(), QString::fromUtf8("Semaine 51 : jeudi 17 décembre 2026"));
    w.CalendarControl->setViewType(calendar::ViewType::WorkWeek);
    // 6 January 2027 is a Wednesday. The label must start from the Monday of that week, the 4th,
    // and end on the Friday, the 8th, whichever day was given as anchor.
    view.setAnchorDate(QDate(2027, 1, 6));
    EXPECT_EQ(w.lblDate->text(),
              QString::fromUtf8("Semaine 1 : lundi 4 janvier 2027 - vendredi 8 janvier 2027"));
    w.Unload();
}

// Where a label draws its text (one line).
QRect textRect(const QLabel* label) {
    const int width = label->fontMetrics().horizontalAdvance(label->text());
    // geometry() is in the parent's coordinates, so the rectangles of two labels can be compared
    // as long as both have the same parent.
    const QRect box = label->geometry();
    // QRect::right() is left + width - 1, hence the + 1. For a box from 100 that is 200 wide,
    // right() is 299, and a right-aligned text of 50 starts at 250. A text wider than its box gets
    // a left edge outside the box, which lets the overlap checks notice it.
    const int left = label->alignment() & Qt::AlignRight ? box.right() + 1 - width : box.left();
    return QRect(left, box.top(), width, box.height());
}

TEST(MainWindow, ThePatientsNameIsNeverDrawnOverTheWeek) {
    AgendaFolder folder;
    frmMain w;
    ASSERT_TRUE(start(w, folder));
    w.show();
    struct Case {
        int width;
        ViewType view;
        const char* name;
        bool whole; // the name fits; otherwise it is shortened, whole in its tooltip
    };
    const Case cases[] = {
        {1600, ViewType::Day, "DUPONT Jeanne", true},
        {1100, ViewType::WorkWeek, "DE LA FONTAINE-SAINT-MARTIN Marie-Christine", true},
        {700, ViewType::WorkWeek, "DE LA FONTAINE-SAINT-MARTIN Marie-Christine", false},
        {700, ViewType::Day, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " " + c.name);
        w.resize(c.width, 700);
        w.CalendarControl->setViewType(c.view);
        // A Monday, so the day view and the work week both begin with the same date and one
        // expected prefix serves all the cases.
        w.CalendarControl->activeView()->setAnchorDate(QDate(2026, 12, 21));
        foundation::showPatientName(QString::fromUtf8(c.name));
        // The resize and the new texts must have gone through the event loop before the labels are
        // measured.
        QCoreApplication::processEvents();
        ASSERT_TRUE(
            w.lblDate->text().startsWith(QString::fromUtf8("Semaine 52 : lundi 21 décembre")));
        const QRect week = textRect(w.lblDate);
        EXPECT_LE(week.width(), w.lblDate->width()) << "the week is shown whole";
        EXPECT_GE(week.left(), w.lblCaption->geometry().right());
        // With no patient there is no name to measure; the case checks that the week still has its
        // place in a narrow window.
        if (!*c.name)
            continue;
        const QRect name = textRect(w.lblNom);
        EXPECT_FALSE(name.intersects(week));
        EXPECT_FALSE(w.lblNom->geometry().intersects(w.lblDate->geometry()));
        EXPECT_LE(name.width(), w.lblNom->width());
        if (c.whole) {
            EXPECT_EQ(w.lblNom->text(), QString::fromUtf8(c.name));
        } else {
            // A name that does not fit ends with the ellipsis character U+2026, a single character
            // and not three dots.
            EXPECT_TRUE(w.lblNom->text().endsWith(QChar(0x2026))) << w.lblNom->text().toStdString();
            EXPECT_EQ(w.lblNom->toolTip(), QString::fromUtf8(c.name));
        }
    }
    // The name is set through a free function and not through the window, so it is cleared here to
    // keep it from reaching later tests in this process.
    foundation::showPatientName({});
    w.Unload();
}

TEST(MainWindow, SecondWorkstationAppointmentAppearsAtTheRefresh) {
    AgendaFolder folder;
    frmMain w;
    ASSERT_TRUE(start(w, folder));
    // The first day on show, so that the appointment made by the other process falls within the
    // days this window displays.
    const QDate day = w.CalendarControl->activeView()->shownDays().value(0);
    ASSERT_TRUE(day.isValid());
    auto shown = [&] {
        for (const auto& e : w.CalendarControl->dataProvider()->events())
            if (e->Subject == "Venu d'ailleurs")
                return true;
        return false;
    };
    EXPECT_FALSE(shown());
    // A real second process writes to the same Events.mdb; this window gets no signal from it and
    // can learn of the appointment only by reading its store again.
    QProcess peer;
    peer.start(
        cadrelle::testing::binFolder() + "/mainwindow_peer",
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source='" + folder.dataFolder() + "Events.mdb';",
         "Venu d'ailleurs", QDateTime(day, QTime(10, 0)).toString(Qt::ISODate)});
    ASSERT_TRUE(peer.waitForFinished(30000));
    ASSERT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().toStdString();
    EXPECT_FALSE(shown()); // not before this workstation re-reads its store
    EXPECT_EQ(w.Timer1->interval(), 10000);
    EXPECT_TRUE(w.Timer1->isActive());
    // The normal 10 seconds are checked first, then shortened. The wait below gives up after 5
    // seconds, so it would fail with the normal interval.
    w.Timer1->setInterval(20); // the same refresh, sooner
    QElapsedTimer clock;
    clock.start();
    // The timer fires only while events are processed, so the loop has to run them and not just
    // sleep.
    while (!shown() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(shown());
    w.Unload();
}

// Opening hours narrowed to 08:00-19:00 over a week that holds appointments
// at 07:30 and 19:30: the work week shows both whole.
TEST(MainWindow, AppointmentsOutsideTheOpeningHoursAreShown) {
    AgendaFolder folder;
    ui::RecordingUi ui;
    const QDate monday(2026, 12, 14);
    {
        frmMain w;
        ASSERT_TRUE(start(w, folder));
        foundation::WriteConfigValue("Ouverture", "Debut", "08:00:00");
        foundation::WriteConfigValue("Ouverture", "Fin", "19:00:00");
        auto* provider = w.CalendarControl->dataProvider();
        // Inside this loop, start is the appointment's date and time and hides the helper function
        // of the same name. The first appointment ends at 08:00, just as the day opens; the second
        // is on Friday, the last day of the work week, and begins half an hour after closing.
        for (const auto& [subject, start] :
             {std::pair{"TOT Anne", QDateTime(monday, QTime(7, 30))},
              std::pair{"TARD Marc", QDateTime(monday.addDays(4), QTime(19, 30))}}) {
            auto e = provider->createEvent();
            e->Subject = subject;
            e->StartDateTime = start;
            e->EndDateTime = start.addSecs(30 * 60);
            ASSERT_TRUE(provider->addEvent(e));
        }
        w.Unload();
    }
    // The hours written above are read at start-up, so a new window is needed to see them; the
    // appointments come back from the store on disk.
    frmMain w;
    ASSERT_TRUE(start(w, folder));
    w.resize(1200, 900);
    w.show();
    // The positions of the appointments are looked at below, so the window must really be on
    // screen at its final size first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    calendar::CalendarView& view = *w.CalendarControl->activeView();
    EXPECT_EQ(view.dayViewOpeningTime(), QTime(8, 0));
    EXPECT_EQ(view.dayViewClosingTime(), QTime(19, 0));
    view.setAnchorDate(monday);
    w.CalendarControl->populate();
    QCoreApplication::processEvents();
    const QStringList shown = cadrelle::testing::wholeShownSubjects(view);
    EXPECT_TRUE(shown.contains("TOT Anne")) << shown.join(", ").toStdString();
    EXPECT_TRUE(shown.contains("TARD Marc")) << shown.join(", ").toStdString();
    w.Unload();
}

// The subject and location hold characters that mean something in HTML. They must come out
// escaped, so that <b> is read as text, while the line breaks between the fields stay real markup.
TEST(MainWindow, TooltipIsTheProgramsTextShownAsPlainText) {
    AgendaFolder folder;
    frmMain w;
    ASSERT_TRUE(start(w, folder));
    w.setToolTips_Mode(1);
    calendar::CalendarView& view = *w.CalendarControl->activeView();
    const QDate day = view.shownDays().value(0);
    auto e = w.CalendarControl->dataProvider()->createEvent();
    e->Subject = "<b>DUPONT</b>";
    e->Location = "Vaccin & rappel";
    e->Body = QString::fromUtf8("DUPONT§Jeanne§");
    e->StartDateTime = QDateTime(day, QTime(10, 0));
    e->EndDateTime = QDateTime(day, QTime(11, 0));
    ASSERT_TRUE(w.CalendarControl->dataProvider()->addEvent(e));
    w.resize(1200, 800);
    w.show();
    // The appointment is at 10:00; scrolling to 09:00 brings it into view so that it has a
    // rectangle to point at.
    view.scrollToTime(QTime(9, 0));
    QCoreApplication::processEvents();
    ASSERT_FALSE(view.geometry().items.isEmpty());
    const QPoint inside = view.geometry().items.first().rect.center();
    // Stands in for the mouse resting on the appointment. The event takes the point both in the
    // view's coordinates and on the screen, and sendEvent handles it before returning, so the
    // tooltip's text can be read at once.
    QHelpEvent help(QEvent::ToolTip, inside, view.mapToGlobal(inside));
    QCoreApplication::sendEvent(&view, &help);
    const QString shown = QToolTip::text();
    EXPECT_TRUE(shown.contains("ID = [" + QString::number(e->EventID) +
                               "]  <br/>&lt;b&gt;DUPONT&lt;/b&gt;"
                               "<br/>Vaccin &amp; rappel<br/>DUPONT§Jeanne§"))
        << shown.toStdString();
    // The tooltip belongs to the whole application, not to this window, and would otherwise stay
    // for the next test.
    QToolTip::hideText();
    w.Unload();
}

// An XML store opens, creates its file and becomes the active provider. The MAPI one then fails
// with a message, and the XML provider must remain the active one.
TEST(MainWindow, OpenProviderOtherStoreTypes) {
    AgendaFolder folder;
    ui::RecordingUi ui;
    frmMain w;
    ASSERT_TRUE(start(w, folder));
    const QString xml = folder.dataFolder() + "Agenda.xml";
    EXPECT_TRUE(w.OpenProvider(frmMain::ProviderXml, "Provider=XML;Data Source='" + xml + "';"));
    EXPECT_EQ(w.m_eActiveDataProvider, 1);
    EXPECT_TRUE(QFile::exists(xml));
    // Checked before the MAPI attempt, so that the single message counted below can only come from
    // that attempt.
    EXPECT_TRUE(ui.messages().empty());

    EXPECT_FALSE(w.OpenProvider(frmMain::ProviderMapi, "Provider=MAPI;"));
    EXPECT_EQ(w.m_eActiveDataProvider, 1); // unchanged
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_TRUE(ui.messages()[0].text.startsWith(
        QString::fromUtf8("Le calendrier ne peut pas être ouvert : ")));
    w.Unload();
}
