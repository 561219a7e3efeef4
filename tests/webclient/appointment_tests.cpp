// The web client's appointment dialog: an appointment shown read-only with
// "Retour" alone, the current patient left alone, only the telephone
// checked; opened from the calendar window as the user does.
#include "ClientFixture.h"
#include "ModalScript.h"
#include "tests/mainwindow/CalendarPoints.h"

#include "foundation/ConfigStore.h"
#include "foundation/CurrentPatient.h"
#include "foundation/modCadrelle.h"
#include "mainwindow/Windows.h"
#include "platform/activex/UserControl.h"
#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/Designer.h"
#include "platform/forms/Form.h"
#include "platform/jet/Database.h"
#include "platform/settings/UserSettings.h"
#include "platform/text/Twips.h"
#include "platform/ui/RecordingUi.h"
#include "webclient/EditEventClient.h"
#include "webclient/WebWindowsRegistration.h"
#include "webclient/frmMainClient.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace cadrelle::webclient;
namespace ct = cadrelle::testing;
namespace calendar = cadrelle::calendar;
namespace forms = cadrelle::forms;
namespace foundation = cadrelle::foundation;
namespace mainwindow = cadrelle::mainwindow;
namespace ui = cadrelle::ui;
namespace jet = cadrelle::jet;

namespace {

// Red sits in the low byte, as in Win32 colour values; read as 0xRRGGBB the same number would be
// blue.
constexpr std::uint32_t kRed = 0x0000FF;

// An appointment body: name, first name, birth date, telephone, mobile,
// address (2 lines), postal code, town, comment, creation, patient number,
// agenda number, e-mail.
QString bodyWith(const QString& telephone, const QString& mobile, const QString& mail) {
    // The position between the § signs, counted from 0, is the index of the txtBody box the tests
    // look at: 3 is the telephone, 4 the mobile, 8 the town, 9 the comment and 13 the e-mail. The
    // second address line (6) is empty but keeps its separator, otherwise the later fields would
    // move down by one.
    return QStringLiteral("DURAND§Paul§01/02/1980§") + telephone + u'§' + mobile +
           QStringLiteral("§1 rue Haute§§75000§Paris§Un commentaire§01/01/2025 10:00:00§5§"
                          "Agenda00000005§") +
           mail + u'§';
}

// The dialog of the web client with the copy of a chosen patient reachable
// (its only caller, the patient search button, is hidden).
class CopyingDialog : public frmEditEventClient {
  public:
    using frmEditEventClient::frmEditEventClient;
    void copyChecks() { contactChecksOnCopy(); }
};

// Gives the tests a loaded main window on the client's own databases and one stored half-hour
// appointment, today at 7:00. Tests may change that appointment before calling whileOpen, which
// shows it in the modal dialog and closes it again.
class WebAppointment : public ::testing::Test {
  protected:
    void SetUp() override {
        // The settings file and the databases are in place before the window is created and
        // loaded, so the tests work on files of the temporary folder.
        cadrelle::settings::setUserSettingsFile(world.tempPath(QStringLiteral("user.ini")));
        world.copyServerDataToClient();
        registerWebClientWindows();
        window = std::make_unique<frmMain>();
        window->Initialize();
        ASSERT_TRUE(window->Load());
        window->resize(1400, 900);
        window->show();
        auto* provider = window->CalendarControl->dataProvider();
        appointment = provider->createEvent();
        appointment->Subject = QStringLiteral("DURAND Paul");
        appointment->Location = QStringLiteral("Contrôle");
        appointment->Body = bodyWith(QStringLiteral("01 02 03"), QStringLiteral("06 1"),
                                     QStringLiteral("sans-arobase"));
        appointment->StartDateTime = QDateTime(QDate::currentDate(), QTime(7, 0));
        appointment->EndDateTime = appointment->StartDateTime.addSecs(1800);
        appointment->LabelID = 1;
        ASSERT_TRUE(provider->addEvent(appointment));
        // Patient 99 differs on purpose from patient 5 in the appointment's body: a dialog that
        // took over the appointment's patient would change this record and be noticed.
        foundation::CurrentPatient().Numero = 99;
        foundation::CurrentPatient().Nom = QStringLiteral("AUTRE");
    }
    void TearDown() override {
        window->Unload();
        window.reset();
        // The registry and the current patient outlive the window, so both are emptied here;
        // otherwise a dialog factory set by one test, or patient 99, would reach the next.
        mainwindow::WindowRegistry::instance().clear();
        foundation::CurrentPatient() = foundation::PatientRecord();
    }
    // Opens the appointment as the user does and runs `inside` on the dialog,
    // which is then closed with "Retour".
    void whileOpen(const std::function<void(QWidget*)>& inside) {
        // The expectations live in a callback, so a dialog that never opened would let them pass
        // unrun. This flag turns that case into a failure.
        bool ran = false;
        ct::ModalScript script;
        // The step is queued before the dialog opens because EditAppointment does not return while
        // the modal dialog is up. The click on cmdCancel comes after `inside` and ends that wait.
        script.then([&](QWidget* dialog) {
            ran = true;
            inside(dialog);
            forms::click(dialog->findChild<QWidget*>("cmdCancel"));
        });
        calendar::CalendarEventPtr event = appointment;
        window->EditAppointment(event);
        EXPECT_TRUE(ran);
    }
    // Counts the reservation rows in the configuration database. The tests expect 1 while the
    // dialog is open and 0 once it has closed, so a row left behind shows as a failure.
    int reservations() {
        return foundation::ConfigDatabase()
            .openRecordset(QStringLiteral("SELECT * FROM Ini WHERE Item = 'Réservation'"),
                           jet::RecordsetType::Snapshot)
            .recordCount();
    }

    ct::ClientWorld world;
    ui::RecordingUi ui;
    std::unique_ptr<frmMain> window;
    calendar::CalendarEventPtr appointment;
};

} // namespace

TEST_F(WebAppointment, ShowsTheAppointmentReadOnlyWithRetourAlone) {
    const QString nameShown = window->lblNom->text();
    whileOpen([&](QWidget* dialog) {
        // At 96 dpi a pixel is 15 twips, which makes 8055 twips 537 pixels. Controls placed lower
        // than that are cut off.
        EXPECT_EQ(dialog->height(), cadrelle::text::twipsToPixels(8055));
        EXPECT_EQ(forms::ModalFormsRunningCounter(), 1);
        EXPECT_EQ(reservations(), 1);
        QStringList buttons;
        // A button can be visible to Qt and still lie outside the dialog's shortened area, so its
        // geometry has to meet the dialog's rectangle as well before it counts as shown.
        for (auto* b : dialog->findChildren<cadrelle::activex::UserControl*>())
            if (b->isVisibleTo(dialog) && b->geometry().intersects(dialog->rect()))
                buttons << b->objectName();
        EXPECT_EQ(buttons, QStringList{QStringLiteral("cmdCancel")});
        for (const char* hidden :
             {"chkReminder", "cmbReminder", "Label1(2)", "Command1", "btnView", "frmMarkup"})
            EXPECT_FALSE(
                dialog->findChild<QWidget*>(QString::fromLatin1(hidden))->isVisibleTo(dialog))
                << hidden;

        auto* name = dialog->findChild<QLineEdit*>("txtBody(0)");
        EXPECT_EQ(name->text(), QStringLiteral("DURAND"));
        EXPECT_TRUE(name->isReadOnly());
        EXPECT_TRUE(dialog->findChild<QLineEdit*>("txtLocation(0)")->isReadOnly());
        EXPECT_TRUE(dialog->findChild<QPlainTextEdit*>("txtBody(9)")->isReadOnly());
        QTest::keyClicks(name, QStringLiteral("X"));
        EXPECT_EQ(name->text(), QStringLiteral("DURAND"));
        auto* label = dialog->findChild<QComboBox*>("cmbLabel");
        // The Down key would move the selection and a click would drop the list down. The
        // unchanged index and the absence of a popup show that neither got through.
        const int chosen = label->currentIndex();
        label->setFocus();
        QTest::keyClick(label, Qt::Key_Down);
        QTest::mouseClick(label, Qt::LeftButton);
        EXPECT_EQ(label->currentIndex(), chosen);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

        // The check boxes are no locked controls.
        auto* priv = dialog->findChild<QCheckBox*>("chkPrivate");
        EXPECT_TRUE(priv->isEnabled());
    });
    EXPECT_EQ(forms::ModalFormsRunningCounter(), 0);
    EXPECT_EQ(reservations(), 0);
    // The current patient and the name shown are what they were.
    EXPECT_EQ(foundation::CurrentPatient().Numero, 99);
    EXPECT_EQ(window->lblNom->text(), nameShown);
    // Nothing was written.
    window->CalendarControl->populate();
    EXPECT_EQ(appointment->Subject, QStringLiteral("DURAND Paul"));
    // Read from the database file instead of the event in memory: a count of 1 means the
    // appointment was neither stored twice, nor renamed, nor removed.
    EXPECT_EQ(ct::ClientWorld::subjectsOf(world.clientFolder() + "Events.mdb").count("DURAND Paul"),
              1);
}

// The check boxes show the stored values and take no change: neither a
// click, nor the space bar, nor their access key; "Jour entier réservé"
// never hides the time boxes.
TEST_F(WebAppointment, TheCheckBoxesShowTheStoredValuesAndTakeNoChange) {
    // Both values are needed: a box that always came up unchecked, or always checked, would pass
    // one round and fail the other.
    for (bool stored : {false, true}) {
        SCOPED_TRACE(stored ? "checked" : "unchecked");
        appointment->IsPrivate = stored;
        appointment->IsMeeting = stored;
        appointment->IsAllDayEvent = stored;
        // An all-day appointment runs from midnight to the next midnight, so the times are made to
        // agree with the flag. The unchecked round comes first and still has the half hour at
        // 7:00.
        if (stored) {
            appointment->StartDateTime = QDateTime(QDate::currentDate(), QTime(0, 0));
            appointment->EndDateTime = appointment->StartDateTime.addDays(1);
        }
        ASSERT_TRUE(window->CalendarControl->dataProvider()->changeEvent(appointment));
        whileOpen([&](QWidget* dialog) {
            auto* startTime = dialog->findChild<QWidget*>("cmbStartTime");
            // The start time box is hidden for an all-day appointment from the moment it opens.
            // The same check after the clicks shows whether an attempted change had a side effect,
            // even if the tick itself looks right.
            EXPECT_EQ(startTime->isVisibleTo(dialog), !stored);
            for (const char* name : {"chkPrivate", "chkMeeting", "chkAllDayEvent"}) {
                SCOPED_TRACE(name);
                auto* box = dialog->findChild<QCheckBox*>(QString::fromLatin1(name));
                ASSERT_TRUE(box);
                EXPECT_EQ(box->isChecked(), stored);
                // The single click is checked separately from the double click below, whose two
                // toggles could cancel each other out and leave the stored value.
                QTest::mouseClick(box, Qt::LeftButton);
                EXPECT_EQ(box->isChecked(), stored);
                QTest::mouseDClick(box, Qt::LeftButton);
                EXPECT_EQ(box->isChecked(), stored);
                box->setFocus();
                QTest::keyClick(box, Qt::Key_Space);
                EXPECT_EQ(box->isChecked(), stored);
                forms::click(box); // as a click of the program's own helpers
                EXPECT_EQ(box->isChecked(), stored);
                EXPECT_EQ(startTime->isVisibleTo(dialog), !stored);
            }
            // The keys go to the dialog and not to a box, since access keys work wherever the
            // focus is.
            QTest::keyClick(dialog, Qt::Key_P, Qt::AltModifier); // "Rendez-vous &Privé"
            QTest::keyClick(dialog, Qt::Key_J, Qt::AltModifier); // "&Jour entier réservé"
            EXPECT_EQ(dialog->findChild<QCheckBox*>("chkPrivate")->isChecked(), stored);
            EXPECT_EQ(dialog->findChild<QCheckBox*>("chkAllDayEvent")->isChecked(), stored);
            EXPECT_EQ(startTime->isVisibleTo(dialog), !stored);
        });
        EXPECT_TRUE(ui.messages().empty());
    }
}

// Boxes that ignore typing look so: every text box shown is read-only on
// the window's colour, not on an editable-looking white, and every list is
// disabled.
TEST_F(WebAppointment, EveryBoxShowsTheReadOnlyLook) {
    whileOpen([&](QWidget* dialog) {
        const QColor face = dialog->palette().color(QPalette::Window);
        // With a white window colour the comparison below could not tell a read-only box from an
        // editable one. The ASSERT leaves just this lambda, so whileOpen still closes the dialog.
        ASSERT_NE(face, QColor(Qt::white));
        // Boxes may sit inside containers, so the position is mapped to the dialog before it is
        // compared with the height. A box starting below the lower edge is not seen by the user
        // and is left out.
        auto shown = [dialog](QWidget* w) {
            return w->isVisibleTo(dialog) && w->mapTo(dialog, QPoint(0, 0)).y() < dialog->height();
        };
        int boxes = 0, lists = 0;
        // A generic lambda, because QLineEdit and QPlainTextEdit share no base class that offers
        // isReadOnly.
        const auto expectReadOnlyLook = [&](auto* box) {
            ++boxes;
            EXPECT_TRUE(box->isReadOnly()) << box->objectName().toStdString();
            EXPECT_EQ(box->palette().color(QPalette::Base).name().toStdString(),
                      face.name().toStdString())
                << box->objectName().toStdString();
        };
        // An editable combo box holds a QLineEdit of its own. That inner box is skipped here, and
        // its combo box is judged as a list further down.
        for (QLineEdit* box : dialog->findChildren<QLineEdit*>())
            if (shown(box) && !qobject_cast<QComboBox*>(box->parentWidget()))
                expectReadOnlyLook(box);
        for (QPlainTextEdit* box : dialog->findChildren<QPlainTextEdit*>())
            if (shown(box))
                expectReadOnlyLook(box);
        for (QComboBox* list : dialog->findChildren<QComboBox*>()) {
            if (!shown(list))
                continue;
            ++lists;
            EXPECT_FALSE(list->isEnabled()) << list->objectName().toStdString();
        }
        // Lower limits keep the loops from passing on nothing, for example if `shown` rejected all
        // the controls.
        EXPECT_GE(boxes, 12);
        EXPECT_GE(lists, 5);
    });
}

TEST_F(WebAppointment, OnlyTheTelephoneIsColouredWhenItOpens) {
    struct Case {
        const char* telephone;
        std::uint32_t colour;
    };
    // ".", " " and "+" do not count: 1 to 9 characters are red, more are in
    // the window text's colour, none leave the box as designed (red). The
    // mobile and the e-mail beside are never coloured.
    for (const Case& k : {Case{"1", kRed}, Case{"+33 6.12.34", kRed}, Case{"123456789", kRed},
                          Case{"01 02 03 04 05", 0}, Case{"", kRed}, Case{". +", kRed}}) {
        SCOPED_TRACE(k.telephone);
        // The body is set on the event object without changeEvent, as whileOpen hands that same
        // object to the window.
        appointment->Body =
            bodyWith(QString::fromUtf8(k.telephone), QStringLiteral("12"), QStringLiteral("x"));
        whileOpen([&](QWidget* dialog) {
            // "+33 6.12.34" loses its plus, space and dots and leaves 3361234, 7 characters, hence
            // red. "01 02 03 04 05" leaves 10 and gets colour 0. ". +" leaves none and so behaves
            // like the empty text.
            EXPECT_EQ(forms::foreColor(dialog->findChild<QWidget*>("txtBody(3)")), k.colour);
            // "12" and "x" are poor values on purpose: a check that ran on these boxes at opening
            // would have something to colour.
            EXPECT_EQ(forms::foreColor(dialog->findChild<QWidget*>("txtBody(4)")), 0u);
            EXPECT_EQ(forms::foreColor(dialog->findChild<QWidget*>("txtBody(13)")), 0u);
            EXPECT_FALSE(dialog->findChild<QWidget*>("btnSMS")->isVisibleTo(dialog));
            EXPECT_FALSE(dialog->findChild<QWidget*>("btnMail")->isVisibleTo(dialog));
        });
    }
}

TEST_F(WebAppointment, LeavingABoxChecksNothing) {
    whileOpen([&](QWidget* dialog) {
        auto* telephone = dialog->findChild<QLineEdit*>("txtBody(3)");
        auto* mobile = dialog->findChild<QLineEdit*>("txtBody(4)");
        auto* mail = dialog->findChild<QLineEdit*>("txtBody(13)");
        auto* town = dialog->findChild<QLineEdit*>("txtBody(8)");
        // The fixture's mobile "06 1" is too short and its e-mail "sans-arobase" has no @ sign, so
        // a check made on leaving either box would have reason to act.
        for (QLineEdit* box : {mobile, mail}) {
            box->setFocus();
            // Lets the events of the focus change run before the next step, so that a late handler
            // cannot escape the checks.
            QCoreApplication::processEvents();
            town->setFocus();
            QCoreApplication::processEvents();
            EXPECT_NE(forms::foreColor(box), kRed) << box->objectName().toStdString();
        }
        // The focus stayed where it was put: no handler pulled it back to the box just left.
        EXPECT_TRUE(town->hasFocus());
        EXPECT_EQ(ui.count(ui::RecordingUi::Kind::Beep), 0);
        // The telephone is red from the opening, not from leaving a box: "01 02 03" has 6 digits.
        EXPECT_EQ(forms::foreColor(telephone), kRed);
        EXPECT_FALSE(dialog->findChild<QWidget*>("btnView")->isVisibleTo(dialog));
    });
}

TEST_F(WebAppointment, ACopiedPatientColoursTheMobileAndABadAddressAndShowsNoButton) {
    // The factory has to be set before frmEditEvent() is asked for the dialog. Should another type
    // come back, the cast to a reference throws and the test fails there.
    mainwindow::WindowRegistry::instance().setAppointmentDialogFactory(
        [](mainwindow::frmMain& main) { return std::make_unique<CopyingDialog>(main); });
    appointment->Body = bodyWith(QStringLiteral("0102030405"), QStringLiteral("06 12"),
                                 QStringLiteral("paul@exemple"));
    auto& form = dynamic_cast<CopyingDialog&>(window->frmEditEvent());
    whileOpen([&](QWidget* dialog) {
        auto* mobile = dialog->findChild<QWidget*>("txtBody(4)");
        auto* mail = dialog->findChild<QWidget*>("txtBody(13)");
        // Opening alone leaves both boxes uncoloured although their contents are poor, so the red
        // found after copyChecks can come from that call alone.
        EXPECT_NE(forms::foreColor(mobile), kRed);
        EXPECT_NE(forms::foreColor(mail), kRed);
        // The mobile "06 12" has 4 digits where the accepted one below has 10, and "paul@exemple"
        // lacks the ".fr" of the accepted address.
        form.copyChecks();
        EXPECT_EQ(forms::foreColor(mobile), kRed);
        EXPECT_EQ(forms::foreColor(mail), kRed);
        EXPECT_FALSE(dialog->findChild<QWidget*>("btnSMS")->isVisibleTo(dialog));
        EXPECT_FALSE(dialog->findChild<QWidget*>("btnMail")->isVisibleTo(dialog));
        // A whole mobile and a sound address are left as they are, and even
        // with mail and SMS switched on no button shows and the reminder
        // stays as it was.
        foundation::ProgramValues& p = foundation::program();
        // These switches belong to the whole program, so the old values are kept and put back at
        // the end. The checks in between are EXPECTs, which do not leave the lambda early and skip
        // that step.
        const bool mails = std::exchange(p.MailsEnabled, true);
        const bool sms = std::exchange(p.SmsEnabled, true);
        auto* reminder = dialog->findChild<QCheckBox*>("chkReminder");
        // Disabled beforehand, so that a copy that switched the reminder on would show.
        reminder->setEnabled(false);
        // The colours are reset by hand because the check leaves good values as they are; the red
        // of the first call would otherwise remain and fail the next expectations.
        forms::setForeColor(mobile, 0);
        forms::setForeColor(mail, 0);
        forms::setTextOf(mobile, QStringLiteral("06 12 34 56 78"));
        forms::setTextOf(mail, QStringLiteral("paul@exemple.fr"));
        form.copyChecks();
        EXPECT_NE(forms::foreColor(mobile), kRed);
        EXPECT_NE(forms::foreColor(mail), kRed);
        EXPECT_FALSE(dialog->findChild<QWidget*>("btnSMS")->isVisibleTo(dialog));
        EXPECT_FALSE(dialog->findChild<QWidget*>("btnMail")->isVisibleTo(dialog));
        EXPECT_FALSE(reminder->isEnabled());
        p.MailsEnabled = mails;
        p.SmsEnabled = sms;
    });
}

TEST_F(WebAppointment, ADoubleClickOnAnEmptySlotShowsANewAppointmentThatCannotBeSaved) {
    const QStringList before = ct::ClientWorld::subjectsOf(world.clientFolder() + "Events.mdb");
    auto& cal = *window->CalendarControl;
    cal.setViewType(calendar::ViewType::Day);
    cal.activeView()->setAnchorDate(QDate::currentDate());
    cal.populate();
    // The view is set to today and filled first, since the point depends on what is drawn. A null
    // point ends the test before a double click lands on the corner of the calendar.
    const QPoint empty = ct::emptyCellPoint(cal, QDate::currentDate());
    ASSERT_FALSE(empty.isNull());
    bool shown = false;
    ct::ModalScript script;
    // A std::function and not `auto`, because the handler refers to itself in order to be queued
    // again.
    std::function<void(QWidget*)> onDialog = [&](QWidget* dialog) {
        // The practitioner's choice may come before the appointment dialog. The handler is queued
        // again before the click, since that click lets the next dialog open, and `shown` stays
        // false until the appointment dialog itself arrives.
        if (dialog->objectName() == QLatin1String("frmPraticiens")) {
            script.then(onDialog);
            forms::click(dialog->findChild<QWidget*>(QStringLiteral("btn_Prat(0)")));
            return;
        }
        shown = true;
        EXPECT_EQ(reservations(), 1);
        auto* subject = dialog->findChild<QLineEdit*>("txtBody(0)");
        EXPECT_TRUE(subject->isReadOnly());
        QTest::keyClicks(subject, QStringLiteral("NOUVEAU"));
        EXPECT_EQ(subject->text(), QString());
        EXPECT_FALSE(dialog->findChild<QWidget*>("cmdOk(0)")->isVisibleTo(dialog));
        EXPECT_FALSE(dialog->findChild<QWidget*>("cmdOk(1)")->isEnabled());
        // The modal dialog must be closed here, or the double click below would not return.
        forms::click(dialog->findChild<QWidget*>("cmdCancel"));
    };
    script.then(onDialog);
    ct::doubleClickAt(cal, empty);
    EXPECT_TRUE(shown);
    EXPECT_EQ(reservations(), 0);
    // Both lists are sorted and read from the file, so equality means that no subject was added,
    // lost or changed by the cancelled appointment.
    EXPECT_EQ(ct::ClientWorld::subjectsOf(world.clientFolder() + "Events.mdb"), before);
}
