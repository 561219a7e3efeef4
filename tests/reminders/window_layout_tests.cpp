// The reminder windows and the mail and SMS settings form as the user sees
// them, filled the way they are in use (due reminders, a batch's results, a
// probed modem): no caption is cut by its control or by its container, and
// no box lies over another.
#include "ReminderPractice.h"

#include "FakeModem.h"

#include "platform/activex/UserControl.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/Designer.h"
#include "platform/forms/TabStrip.h"
#include "platform/ui/RecordingUi.h"
#include "reminders/ModemAnswers.h"
#include "reminders/frmMailSMSConfig.h"
#include "reminders/frmReminders.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QTabBar>

#include <gtest/gtest.h>

#include <functional>

using namespace cadrelle;
using cadrelle::testing::FakeModem;
using cadrelle::testing::ReminderPractice;
using cadrelle::ui::RecordingUi;

namespace {

QString nameOf(const QWidget* w) {
    return w->objectName().isEmpty() ? QStringLiteral("\"%1\"").arg(forms::textOf(w))
                                     : w->objectName();
}

QString withoutMnemonic(QString text) {
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// The width of a caption's text in the control's font.
int captionWidth(const QWidget* w, const QString& caption) {
    return w->fontMetrics().horizontalAdvance(withoutMnemonic(caption));
}

// The controls a form placed: the children of the window, of each shown
// tab page and of each frame; a control's own parts are left out.
void designedControls(QWidget* container, QList<QWidget*>& out) {
    for (QObject* child : container->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w->isWindow() || !w->isVisibleTo(container->window()))
            continue;
        if (auto* tabs = qobject_cast<forms::TabStrip*>(w)) {
            out << w;
            designedControls(tabs->currentWidget(), out);
            continue;
        }
        out << w;
        if (qobject_cast<QGroupBox*>(w))
            designedControls(w, out);
    }
}

// What the user cannot read or reach in the window as it is shown.
QStringList layoutFaults(QWidget* window) {
    QList<QWidget*> controls;
    designedControls(window, controls);
    QStringList faults;
    const auto fault = [&faults](const QWidget* w, const QString& what) {
        faults << nameOf(w) + QStringLiteral(": ") + what;
    };
    for (QWidget* w : controls) {
        // Within its container.
        if (!w->parentWidget()->rect().contains(w->geometry()))
            fault(w, QStringLiteral("goes past its container"));
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->text().isEmpty())
                continue;
            const QRect room = label->contentsRect();
            if (label->wordWrap()) {
                if (label->heightForWidth(label->width()) > label->height())
                    fault(w, QStringLiteral("cut at the bottom"));
            } else if (label->sizeHint().width() > label->width() ||
                       label->sizeHint().height() > label->height()) {
                fault(w, QStringLiteral("cut (needs %1×%2, has %3×%4)")
                             .arg(label->sizeHint().width())
                             .arg(label->sizeHint().height())
                             .arg(room.width())
                             .arg(room.height()));
            }
        } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            if (w->sizeHint().width() > w->width())
                fault(w, QStringLiteral("caption cut"));
        } else if (auto* frame = qobject_cast<QGroupBox*>(w)) {
            const int margin = frame->style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
            if (captionWidth(frame, frame->title()) + 2 * margin > frame->width())
                fault(w, QStringLiteral("title cut"));
        } else if (qobject_cast<QAbstractButton*>(w) || qobject_cast<activex::UserControl*>(w)) {
            const QString caption = forms::caption(w);
            const int margin = w->style()->pixelMetric(QStyle::PM_ButtonMargin);
            if (!caption.isEmpty() && captionWidth(w, caption) + 2 * margin > w->width())
                fault(w, QStringLiteral("caption cut"));
        } else if (auto* tabs = qobject_cast<forms::TabStrip*>(w)) {
            for (int i = 0; i < tabs->count(); ++i) {
                if (tabs->tabBar()->tabRect(i).width() <
                    captionWidth(tabs->tabBar(), tabs->tabText(i)))
                    fault(w, QStringLiteral("tab %1 cut").arg(i));
            }
        }
    }
    // Labels may lie under others; the boxes, lists, buttons and frames never
    // share a place with another control of their container.
    for (QWidget* a : controls) {
        for (QWidget* b : controls) {
            if (a < b && a->parentWidget() == b->parentWidget() && !qobject_cast<QLabel*>(a) &&
                !qobject_cast<QLabel*>(b) && a->geometry().intersects(b->geometry()))
                faults << nameOf(a) + QStringLiteral(" / ") + nameOf(b) +
                              QStringLiteral(": one over the other");
        }
    }
    return faults;
}

QDateTime at(int hour, int minute) {
    return QDateTime(QDate(2026, 3, 9), QTime(hour, minute));
}

const char* const kProbedModem = R"(
echo on
AT => OK
ATI => Huawei E220|Revision 11.117|OK
AT+CGMI => huawei|OK
AT+COPS? => +COPS: 0,0,"Orange F"|OK
AT+COPN=? => OK
AT+IPR? => +IPR: 19200|OK
AT+CSCA? => +CSCA: "+33689004000",145|OK
AT+CSDH? => +CSDH: 0|OK
AT+CSMP? => +CSMP: 17,167,0,0|OK
AT+CSMP=17,167,0,16 => OK
AT+CSCS=? => +CSCS: ("IRA","GSM","UCS2")|OK
AT+CSCS="GSM" => OK
)";

} // namespace

TEST(WindowLayout, NoCaptionCutAndNoBoxOverAnother) {
    RecordingUi ui;
    ReminderPractice p;
    reminders::GsmFlag() = false; // a new run of the program
    p.setCom("0");
    p.add(QString::fromUtf8("Consultation de contrôle"), at(10, 0), 60,
          ReminderPractice::body("", ""));
    p.add(QString::fromUtf8("Réunion"), at(10, 5), 60, "sans fiche patient");
    ASSERT_TRUE(p.reminders.check());

    const struct {
        const char* name;
        std::function<void(const std::function<void(QWidget*)>& look)> show;
    } windows[] = {
        {"frmReminders",
         [&](const auto& look) {
             reminders::frmReminders w(false, p.services());
             w.OnReminders(calendar::ReminderFired, nullptr);
             w.show(nullptr);
             look(w.window());
         }},
        {"frmReminderSMS after a batch",
         [&](const auto& look) {
             reminders::frmReminders w(true, p.services());
             w.OnReminders(calendar::ReminderFired, nullptr);
             w.show(nullptr);
             ui.answerMessages({ui::vbYes});
             w.Btn_Ok_Click();
             look(w.window());
         }},
        {"frmMailSMSConfig, both tabs, modem probed",
         [&](const auto& look) {
             FakeModem modem(QString::fromLatin1(kProbedModem));
             ASSERT_TRUE(modem.started()) << modem.error().toStdString();
             reminders::MailSmsConfigServices s;
             s.highEdit = &p.edit;
             s.mailSender = &p.sender;
             s.today = [] { return QDate(2026, 3, 9); };
             s.portExists = [](int n) { return n == 1; };
             reminders::frmMailSMSConfig w(s);
             w.MSComm1().setTimeOutUnitMs(300);
             w.MSComm1().setCloseWindowByTitle([](const QString&) {});
             w.show(nullptr);
             look(w.window());
             w.SSTab1->setTab(1);
             forms::setTextOf(w.cmbPorts, modem.portPath());
             forms::click(w.cmdConnect);
             // The modem's echo stays above the speed, as the cleaner keeps it.
             ASSERT_EQ(forms::textOf(w.lblBauds), "AT+IPR?\r\r\n19200 Bauds");
             look(w.window());
         }},
    };
    for (const auto& window : windows) {
        SCOPED_TRACE(window.name);
        window.show([](QWidget* shown) {
            EXPECT_EQ(layoutFaults(shown).join(QLatin1Char('\n')).toStdString(), "");
        });
    }
    reminders::GsmFlag() = false;
}
