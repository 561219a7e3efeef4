#include "EditEventClient.h"

#include "mainwindow/Windows.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/Designer.h"
#include "platform/text/Twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace cadrelle::webclient {

namespace {

constexpr std::uint32_t kWindowText = 0x000000;
constexpr std::uint32_t kRed = 0x0000FF;

// Locked = true on every control that has the property (the others are
// left alone, as the original's ignored errors left them), with the look of
// a box that takes no typing: text boxes read-only on the window's colour
// rather than an editable-looking white, lists disabled.
void lockControls(QWidget* window) {
    const QColor readOnly = window->palette().color(QPalette::Window);
    auto lookReadOnly = [&readOnly](QWidget* box) {
        QPalette p = box->palette();
        p.setColor(QPalette::Base, readOnly);
        box->setPalette(p);
    };
    for (QLineEdit* box : window->findChildren<QLineEdit*>()) {
        if (qobject_cast<QComboBox*>(box->parentWidget()))
            continue; // a list's own line goes with the list
        box->setReadOnly(true);
        lookReadOnly(box);
    }
    for (QPlainTextEdit* box : window->findChildren<QPlainTextEdit*>()) {
        box->setReadOnly(true);
        lookReadOnly(box);
    }
    for (QComboBox* list : window->findChildren<QComboBox*>())
        list->setEnabled(false);
}

// A check box that shows its value and takes no change: the mouse, the
// space bar and its access key do nothing, and a click given by the
// program is undone at once. It stays enabled, so its text reads as
// before; its box takes the read-only look of the text boxes. Values set
// by the dialog itself (the appointment shown) still go through.
class CheckBoxLock : public QObject {
  public:
    explicit CheckBoxLock(QCheckBox* box) : QObject(box) {
        box->installEventFilter(this);
        connect(box, &QAbstractButton::clicked, this,
                [box](bool checked) { box->setChecked(!checked); });
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Shortcut:
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            return key == Qt::Key_Space || key == Qt::Key_Select;
        }
        default:
            return false;
        }
    }
};

void lockCheckBoxes(QWidget* window) {
    const QColor readOnly = window->palette().color(QPalette::Window);
    for (const char* name : {"chkPrivate", "chkMeeting", "chkAllDayEvent", "SSCheck1"})
        if (auto* box = window->findChild<QCheckBox*>(QString::fromLatin1(name))) {
            new CheckBoxLock(box);
            QPalette p = box->palette();
            p.setColor(QPalette::Base, readOnly);
            box->setPalette(p);
        }
}

// Digits, blanks, "." and "+" removed: 0 empty, 1 to 9 short, more complete.
int digitsLength(const QString& number) {
    QString n = number;
    n.remove(u'.').remove(u' ').remove(u'+');
    return static_cast<int>(n.size());
}

void colourAsTelephone(QWidget* box) {
    const int length = digitsLength(forms::textOf(box));
    if (length >= 1 && length <= 9)
        forms::setForeColor(box, kRed);
    else if (length > 9)
        forms::setForeColor(box, kWindowText);
}

} // namespace

void frmEditEventClient::design(forms::FormWindow& w) {
    frmEditEvent::design(w);
    lockCheckBoxes(&w);
    if (auto* markup = control<QGroupBox>(QStringLiteral("frmMarkup")))
        markup->move(markup->x(), text::twipsToPixels(81900));
    for (const char* hidden : {"chkReminder", "cmbReminder", "Label1(2)", "Command1"})
        if (QWidget* c = control(QString::fromLatin1(hidden)))
            c->hide();
    if (QWidget* ok = control(QStringLiteral("cmdOk(0)"))) {
        ok->hide();
        ok->move(text::twipsToPixels(9135), ok->y());
    }
    for (const char* absent : {"btnRecurrence", "cmdOk(1)", "btnSMS", "btnMail"})
        if (QWidget* c = control(QString::fromLatin1(absent))) {
            c->hide();
            forms::setEnabled(c, false);
        }
}

void frmEditEventClient::onLoad() {
    frmEditEvent::onLoad();
    if (!isLoaded())
        return;
    window()->setClientSizeTwips(10995, 8055);
    // The footer line ends at the window's lower edge, not beyond it.
    if (QWidget* footer = control(QStringLiteral("lblModif"));
        footer && footer->geometry().bottom() >= window()->height())
        footer->move(footer->x(), window()->height() - footer->height());
    lockControls(window());
}

void frmEditEventClient::txtBody_Change(int) {}

void frmEditEventClient::txtBody_LostFocus(int) {}

void frmEditEventClient::loadPatientOfBody(int) {}

void frmEditEventClient::contactChecksOnLoad() {
    colourAsTelephone(control(QStringLiteral("txtBody(3)")));
}

void frmEditEventClient::contactChecksOnCopy() {
    colourAsTelephone(control(QStringLiteral("txtBody(4)")));
    QWidget* mail = control(QStringLiteral("txtBody(13)"));
    const QString address = forms::textOf(mail);
    if (!address.isEmpty() && (!address.contains(u'@') || !address.contains(u'.')))
        forms::setForeColor(mail, kRed);
}

void frmEditEventClient::chkReminder_Click() {}

void frmEditEventClient::btnCustomProperties_Click() {}

void frmEditEventClient::btnView_Click() {}

void registerWebAppointmentDialog() {
    mainwindow::WindowRegistry::instance().setAppointmentDialogFactory(
        [](mainwindow::frmMain& main) { return std::make_unique<frmEditEventClient>(main); });
}

} // namespace cadrelle::webclient
