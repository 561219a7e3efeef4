// Windows designed without a close box are shown without one; should a
// window manager close one all the same, the close does what the window's
// own return or cancel button does. The custom-properties dialog keeps its
// close box, which cancels.
#include "ModalScript.h"
#include "Practice.h"

#include "appointments/ChosenPractitioner.h"
#include "appointments/frmOccurrenceSeriesChooser.h"
#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/Designer.h"
#include "platform/forms/Form.h"
#include "platform/ui/RecordingUi.h"

#include <QLineEdit>

#include <gtest/gtest.h>

using namespace cadrelle;
using cadrelle::testing::Practice;
namespace ct = cadrelle::testing;

namespace {

const QDate kTuesday(2026, 3, 17);

QWidget* ctl(QWidget* w, const char* name) {
    return ct::findChildNamed(w, QString::fromLatin1(name));
}
bool offersCloseBox(const QWidget* w) {
    return w->windowFlags().testFlag(Qt::WindowCloseButtonHint) ||
           w->windowFlags().testFlag(Qt::WindowSystemMenuHint);
}
QString reservations(Practice& p) {
    return Practice::sqlite(p.configPath(), "SELECT Section || '|' || Valeur FROM Ini WHERE Item = "
                                            "'Réservation' COLLATE BINARY");
}

} // namespace

TEST(CloseBox, AWindowManagersCloseDoesWhatTheWindowsOwnCancelDoes) {
    ui::RecordingUi ui;
    Practice p;
    p.addRule(3, QTime(8, 0), QTime(12, 0), 1, "Dr Martin", 0, 0x80FF80);
    p.showDay(kTuesday);
    const QDateTime nine(kTuesday, QTime(9, 0)), half(kTuesday, QTime(9, 30));

    // The appointment dialog: "Retour", its reservation released.
    bool closeBox = true, closed = false;
    QString heldInside;
    p.newAppointment(nine, half, [&](QWidget* d) {
        closeBox = offersCloseBox(d);
        heldInside = reservations(p);
        forms::setTextOf(ctl(d, "txtBody(0)"), "DUPONT");
        d->close();
        closed = !p.dialog().isLoaded();
    });
    EXPECT_FALSE(closeBox);
    EXPECT_EQ(heldInside, "17/03/2026 09:00:00|POSTE-A - secretaire");
    EXPECT_TRUE(closed);
    EXPECT_EQ(reservations(p), "");
    EXPECT_EQ(forms::ModalFormsRunningCounter(), 0);

    // The recurrence editor: "Annuler", the appointment stays plain and its
    // dialog open.
    bool editorCloseBox = true, editorClosed = false, plain = false, dialogOpen = false;
    p.newAppointment(nine, half, [&](QWidget* d) {
        ct::ModalScript editor;
        editor.then([&](QWidget* e) {
            editorCloseBox = offersCloseBox(e);
            e->close();
            editorClosed = !e->isVisible();
            if (!editorClosed)
                forms::click(ctl(e, "btnCancel"));
        });
        forms::click(ctl(d, "btnRecurrence"));
        plain = !ctl(d, "cmbStartDate")->isHidden();
        dialogOpen = p.dialog().isLoaded();
    });
    EXPECT_FALSE(editorCloseBox);
    EXPECT_TRUE(editorClosed);
    EXPECT_TRUE(plain);
    EXPECT_TRUE(dialogOpen);

    // The occurrence-or-series question: "Annuler", nothing chosen.
    appointments::frmOccurrenceSeriesChooser chooser;
    chooser.m_strEventSubject = "DUPONT";
    chooser.m_bOK = true;
    bool chooserCloseBox = true;
    {
        ct::ModalScript script;
        script.then([&](QWidget* w) {
            chooserCloseBox = offersCloseBox(w);
            w->close();
            if (w->isVisible())
                forms::click(ctl(w, "btnOK"));
        });
        chooser.showModal(&p.window());
    }
    EXPECT_FALSE(chooserCloseBox);
    EXPECT_FALSE(chooser.m_bOK);
    EXPECT_FALSE(chooser.isLoaded());

    // The practitioner chooser of a slot without rule has no cancel button:
    // closing it gives up the new appointment before anything is reserved.
    appointments::ChosenPractitioner() = {"Dr Roux", 2, "255"};
    bool practitionerCloseBox = true;
    {
        ct::ModalScript script(5000); // fails the test should the dialog stay open
        script.then([&](QWidget* w) {
            EXPECT_EQ(w->objectName(), "frmPraticiens");
            practitionerCloseBox = offersCloseBox(w);
            w->close();
            if (w->isVisible())
                forms::click(ctl(w, "btn_Prat(0)"));
        });
        calendar::Selection s;
        s.begin = QDateTime(kTuesday, QTime(18, 0));
        s.end = QDateTime(kTuesday, QTime(18, 30));
        p.window().CalendarControl->activeView()->setSelection(s);
        p.dialog().NewEvent();
        p.dialog().showModal(&p.window());
    }
    EXPECT_FALSE(practitionerCloseBox);
    EXPECT_FALSE(p.dialog().isLoaded());
    EXPECT_EQ(reservations(p), "");
    EXPECT_EQ(appointments::ChosenPractitioner().name, "Dr Roux") << "nothing was chosen";

    // The custom properties keep their close box; it cancels.
    auto e = p.addEvent(QDateTime(kTuesday, QTime(10, 0)), 30,
                        QString::fromUtf8("DUPONT§Marie§12/03/1985§§§§§§§§§§§§"));
    e->customProperties.setValue("p1", "v1");
    ASSERT_TRUE(p.window().CalendarControl->dataProvider()->changeEvent(e));
    bool propertiesCloseBox = false;
    QString kept;
    p.openAppointment(e, [&](QWidget* d) {
        ct::ModalScript script;
        script.then([&](QWidget* w) {
            propertiesCloseBox = offersCloseBox(w);
            qobject_cast<QLineEdit*>(ctl(w, "editPropValue(0)"))->setText("changed");
            w->close();
            if (w->isVisible())
                forms::click(ctl(w, "cmdCancel"));
        });
        forms::click(ctl(d, "btnCustomProperties"));
        kept = e->customProperties.value("p1").toString();
    });
    EXPECT_TRUE(propertiesCloseBox);
    EXPECT_EQ(kept, "v1");

    EXPECT_EQ(Practice::sqlite(p.eventsPath(), "SELECT count(*) FROM Event"), "1");
    EXPECT_EQ(forms::ModalFormsRunningCounter(), 0);
}
