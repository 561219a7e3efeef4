// The web client's appointment dialog: an appointment shown read-only with
// "Retour" alone, the current patient left alone, only the telephone
// checked; opened from the calendar window as the user does.
#include "ClientFixture.h"
#include "ModalScript.h"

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
#include "platform/text/Twips.h"
#include "platform/ui/RecordingUi.h"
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

class WebAppointment : public ::testing::Test {
  protected:
    void SetUp() override {
        world.copyServerDataToClient();
        registerWebClientWindows();
        window = std::make_unique<frmMain>();
        window->Initialize();
        ASSERT_TRUE(window->Load());
        window->show();
        auto* provider = window->CalendarControl->dataProvider();
        appointment = provider->createEvent();
        appointment->Subject = QStringLiteral("DURAND Paul");
        appointment->Location = QStringLiteral("Contrôle");
        appointment->Body = QStringLiteral("DURAND§Paul§01/02/1980§01 02 03§06 1§1 rue Haute§§"
                                           "75000§Paris§Un commentaire§01/01/2025 10:00:00§5§"
                                           "Agenda00000005§sans-arobase§");
        appointment->StartDateTime = QDateTime(QDate::currentDate(), QTime(7, 0));
        appointment->EndDateTime = appointment->StartDateTime.addSecs(1800);
        appointment->LabelID = 1;
        ASSERT_TRUE(provider->addEvent(appointment));
        foundation::CurrentPatient().Numero = 99;
        foundation::CurrentPatient().Nom = QStringLiteral("AUTRE");
    }
    void TearDown() override {
        window->Unload();
        window.reset();
        mainwindow::WindowRegistry::instance().clear();
        foundation::CurrentPatient() = foundation::PatientRecord();
    }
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
    bool checked = false;
    ct::ModalScript script;
    script.then([&](QWidget* dialog) {
        checked = true;
        EXPECT_EQ(dialog->height(), cadrelle::text::twipsToPixels(8055));
        EXPECT_EQ(forms::ModalFormsRunningCounter(), 1);
        EXPECT_EQ(reservations(), 1);
        QStringList buttons;
        for (auto* b : dialog->findChildren<cadrelle::activex::UserControl*>())
            if (b->isVisibleTo(dialog) && b->geometry().intersects(dialog->rect()))
                buttons << b->objectName();
        EXPECT_EQ(buttons, QStringList{QStringLiteral("cmdCancel")});
        for (const char* hidden :
             {"chkReminder", "cmbReminder", "Label1(2)", "Command1", "btnView", "frmMarkup"})
            EXPECT_FALSE(dialog->findChild<QWidget*>(QString::fromLatin1(hidden))->isVisibleTo(dialog))
                << hidden;

        auto* name = dialog->findChild<QLineEdit*>("txtBody(0)");
        EXPECT_EQ(name->text(), QStringLiteral("DURAND"));
        EXPECT_TRUE(name->isReadOnly());
        EXPECT_TRUE(dialog->findChild<QLineEdit*>("txtLocation(0)")->isReadOnly());
        EXPECT_TRUE(dialog->findChild<QPlainTextEdit*>("txtBody(9)")->isReadOnly());
        QTest::keyClicks(name, QStringLiteral("X"));
        EXPECT_EQ(name->text(), QStringLiteral("DURAND"));
        auto* label = dialog->findChild<QComboBox*>("cmbLabel");
        const int chosen = label->currentIndex();
        label->setFocus();
        QTest::keyClick(label, Qt::Key_Down);
        QTest::mouseClick(label, Qt::LeftButton);
        EXPECT_EQ(label->currentIndex(), chosen);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

        // Only the telephone is checked: 6 digits, red; the short mobile
        // and the address without "@" keep the box colour.
        EXPECT_EQ(forms::foreColor(dialog->findChild<QWidget*>("txtBody(3)")), 0x0000FFu);
        EXPECT_NE(forms::foreColor(dialog->findChild<QWidget*>("txtBody(4)")), 0x0000FFu);
        EXPECT_NE(forms::foreColor(dialog->findChild<QWidget*>("txtBody(13)")), 0x0000FFu);
        // The check boxes are no locked controls.
        auto* priv = dialog->findChild<QCheckBox*>("chkPrivate");
        EXPECT_TRUE(priv->isEnabled());

        forms::click(dialog->findChild<QWidget*>("cmdCancel"));
    });
    calendar::CalendarEventPtr event = appointment;
    window->EditAppointment(event);
    EXPECT_TRUE(checked);
    EXPECT_EQ(forms::ModalFormsRunningCounter(), 0);
    EXPECT_EQ(reservations(), 0);
    // The current patient and the name shown are what they were.
    EXPECT_EQ(foundation::CurrentPatient().Numero, 99);
    EXPECT_EQ(window->lblNom->text(), nameShown);
    // Nothing was written.
    window->CalendarControl->populate();
    EXPECT_EQ(appointment->Subject, QStringLiteral("DURAND Paul"));
    EXPECT_EQ(ct::ClientWorld::subjectsOf(world.clientFolder() + "Events.mdb").count("DURAND Paul"), 1);
}
