// The appointment windows as the receptionist sees them: every caption
// whole, no box over another, disabled buttons drawn disabled, no blank
// button; the footer of a new appointment stays empty.
#include "LayoutFaults.h"
#include "ModalScript.h"
#include "Practice.h"

#include "appointments/AppointmentTexts.h"
#include "appointments/frmOccurrenceSeriesChooser.h"
#include "appointments/frmPraticiens.h"
#include "foundation/ConfigStore.h"
#include "foundation/modCadrelle.h"
#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/Designer.h"
#include "platform/ui/RecordingUi.h"

#include <QAbstractButton>
#include <QRadioButton>

#include <gtest/gtest.h>

using namespace cadrelle;
using cadrelle::testing::Practice;
namespace ct = cadrelle::testing;

namespace {

const QDate kTuesday(2026, 3, 17);

QWidget* ctl(QWidget* w, const char* name) {
    return ct::findChildNamed(w, QString::fromLatin1(name));
}

// The faults of a window, named after it.
QStringList faultsOf(QWidget* window, const QString& what) {
    QStringList out;
    for (const QString& f : ct::layoutFaults(window))
        out << what + QStringLiteral(": ") + f;
    return out;
}

} // namespace

TEST(AppointmentWindows, CaptionsWholeNoBoxOverAnotherNoBlankOrFalselyEnabledButton) {
    ui::RecordingUi ui;
    Practice p;
    foundation::program().MailsEnabled = true;
    foundation::program().SmsEnabled = true;
    foundation::WriteConfigValue("Praticien1", "Nom", QString::fromUtf8("Dr Marie-Hélène Lefèvre"));
    p.showDay(kTuesday);
    const QString body =
        QString::fromUtf8("DE LA FONTAINE-DUPONT§Marie-Christine§12/03/1985§01 23 45 67 89§"
                          "06 12 34 56 78§§§§§§10/03/2026 08:15:00§§§m@x.fr§");
    auto e = p.addEvent(QDateTime(kTuesday, QTime(10, 0)), 30, body);
    e->Subject = appointments::buildSubject(body.split(QString::fromUtf8("§")));
    ASSERT_TRUE(p.window().CalendarControl->dataProvider()->changeEvent(e));
    QStringList faults;
    p.openAppointment(e, [&](QWidget* d) {
        EXPECT_FALSE(ctl(d, "btnMail")->isHidden());
        EXPECT_FALSE(ctl(d, "btnSMS")->isHidden());
        faults << faultsOf(d, "frmEditEvent");
        ct::ModalScript custom;
        custom.then([&](QWidget* w) {
            faults << faultsOf(w, "frmCustomEventProperties");
            forms::click(ctl(w, "cmdCancel"));
        });
        forms::click(ctl(d, "btnCustomProperties"));
    });

    // The recurrence editor on each of its pages, "Annuler la récurrence"
    // disabled for a new recurrence; the new appointment's footer stays
    // empty once the editor has given it its series.
    QString footer = "?";
    p.newAppointment(
        QDateTime(kTuesday, QTime(11, 0)), QDateTime(kTuesday, QTime(11, 30)), [&](QWidget* d) {
            ct::ModalScript editor;
            editor.then([&](QWidget* w) {
                EXPECT_FALSE(ctl(w, "btnRemoveRecurrence")->isEnabled());
                for (const char* type :
                     {"optRecDaily", "optRecWeekly", "optRecMonthly", "optRecYearly"}) {
                    qobject_cast<QRadioButton*>(ctl(w, type))->setChecked(true);
                    faults << faultsOf(w, QStringLiteral("frmEditRecurrence ") + type);
                }
                forms::click(ctl(w, "btnOK"));
            });
            forms::click(ctl(d, "btnRecurrence"));
            footer = forms::textOf(ctl(d, "lblModif"));
            // The series owns the times now: no caption of the hidden
            // date and time lists stays.
            faults << faultsOf(d, "frmEditEvent, a repetition set");
        });

    // An all-day appointment: its time lists hidden, with their captions.
    p.newAppointment(QDateTime(kTuesday, QTime(14, 0)), QDateTime(kTuesday, QTime(14, 30)),
                     [&](QWidget* d) {
                         qobject_cast<QAbstractButton*>(ctl(d, "chkAllDayEvent"))->setChecked(true);
                         faults << faultsOf(d, "frmEditEvent, all day");
                     });
    EXPECT_EQ(footer, "") << "a new appointment has no creation or change times yet";

    // The occurrence-or-series question with the whole subject, both ways.
    appointments::frmOccurrenceSeriesChooser chooser;
    for (bool deleting : {false, true}) {
        chooser.m_strEventSubject = e->Subject;
        chooser.m_bDeleteRequest = deleting;
        ct::ModalScript script;
        script.then([&](QWidget* w) {
            faults << faultsOf(w, "frmOccurrenceSeriesChooser");
            forms::click(ctl(w, "btnCancel"));
        });
        chooser.showModal(&p.window());
    }

    ct::ModalScript script;
    script.then([&](QWidget* w) {
        faults << faultsOf(w, "frmPraticiens");
        forms::click(ctl(w, "btn_Prat(0)"));
    });
    appointments::frmPraticiens::instance().showModal(&p.window());

    EXPECT_EQ(faults, QStringList());
    foundation::program().MailsEnabled = false;
    foundation::program().SmsEnabled = false;
}
