// The appointment dialog: its design, loading, lists, start and end
// handlers, key filters and confirmation. The event's texts and the
// contact checks are in frmEditEventFields.cpp, the patient and the
// one-off reminders in frmEditEventPatient.cpp.
#include "frmEditEvent.h"

#include "AppointmentTexts.h"
#include "AppointmentTicket.h"
#include "ChosenPractitioner.h"
#include "SlotReservation.h"
#include "frmCustomEventProperties.h"
#include "frmEditRecurrence.h"
#include "frmPraticiens.h"

#include "foundation/ConfigStore.h"
#include "foundation/SlotRules.h"
#include "foundation/Utils.h"
#include "foundation/modCadrelle.h"
#include "mainwindow/frmMain.h"
#include "patients/modMirabeth.h"
#include "platform/activex/PropertyBag.h"
#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/model/RecurrencePattern.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/Designer.h"
#include "platform/forms/KeyPress.h"
#include "platform/forms/Lists.h"
#include "platform/text/Twips.h"
#include "platform/text/VbColor.h"
#include "platform/text/VbValues.h"
#include "platform/ui/Ui.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>

#include <exception>

namespace cadrelle::appointments {

using calendar::CalendarEventPtr;
using forms::TwipsRect;
using foundation::program;

namespace {

constexpr double kFormWidth = 10995;
constexpr double kClientHeight = 8152.5; // a tenth of btnMore above frmMarkup (8190)
// Colours hold red in the lowest byte, so 0x0000FF is red and 0xFF0000, used for the status line,
// is blue.
constexpr std::uint32_t kWindowText = 0x000000;
constexpr std::uint32_t kRed = 0x0000FF;

// A handler on one widget's focus loss.
class FocusOutFilter : public QObject {
  public:
    // The watched widget is the parent and deletes the filter with itself, which is why
    // connectHandlers creates these with new and keeps no pointer.
    FocusOutFilter(QWidget* w, std::function<void()> handler)
        : QObject(w), handler_(std::move(handler)) {
        w->installEventFilter(this);
    }

  protected:
    // The handler runs before the widget has dealt with the event itself. Returning false lets the
    // widget still receive it; true would swallow the focus loss.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusOut)
            handler_();
        return false;
    }

  private:
    std::function<void()> handler_;
};

// The pictures of the two caption-less send buttons: an envelope for the
// e-mail, a mobile phone for the SMS.
activex::Picture sendPicture(bool mail) {
    QImage image(28, 28, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 51, 153), 2));
    if (mail) {
        p.setBrush(QColor(255, 250, 220));
        p.drawRect(QRectF(2, 6, 24, 16));
        p.drawPolyline(QPolygonF({QPointF(2, 6), QPointF(14, 16), QPointF(26, 6)}));
    } else {
        p.setBrush(QColor(40, 40, 40));
        p.drawRoundedRect(QRectF(8, 2, 12, 24), 2, 2);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(140, 200, 255));
        p.drawRect(QRectF(10, 5, 8, 12));
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(14, 21.5), 1.5, 1.5);
    }
    // Painting ends before the image is handed on, so that the drawing is complete and no painter
    // is still active on it.
    p.end();
    return activex::Picture::fromImage(image, activex::Picture::Icon);
}

// NewEvent, ModifyEvent and reloadStored take their rule from here, so unreadable settings do not
// keep an appointment from opening.
foundation::SlotRule slotRuleAt(const QDateTime& at) {
    try {
        return foundation::GetSlotRule(at);
    } catch (const std::exception&) {
        return foundation::emptySlotRule(at); // settings unreadable: no rule
    }
}

} // namespace

QString bodyBoxText(const QWidget* box) {
    return forms::textOf(box);
}

frmEditEvent::frmEditEvent(mainwindow::frmMain& main)
    : Form(QStringLiteral("frmEditEvent"), Counting::Counted), main_(main) {
    // The form sees each key before the box that has the focus; onKeyPress depends on this to
    // replace the reserved characters.
    setKeyPreview(true);
}

frmEditEvent::~frmEditEvent() {
    // Unloads while the object is still a frmEditEvent. In the base class's destructor a virtual
    // call would no longer reach onUnload here, and the slot would stay reserved.
    if (isLoaded())
        unload(forms::UnloadMode::AppWindows, true);
}

// --- design -------------------------------------------------------------------

void frmEditEvent::design(forms::FormWindow& w) {
    using forms::addCheckBox;
    using forms::addComboBox;
    using forms::addKnobwell;
    using forms::addLabel;
    using forms::addTextBox;
    using forms::ComboStyle;
    w.setWindowTitle(QStringLiteral("Rendez Vous"));
    w.setCloseBox(false);
    // Any other way of closing the window goes through the "Retour" button, so there is one path
    // out, and onUnload releases the slot on it.
    w.setCloseAction([this] { forms::click(cmdCancel); });
    w.setClientSizeTwips(kFormWidth, 8070);
    w.setFont(forms::formFont(QStringLiteral("Arial"), 8.25));

    lblPraticien = addLabel(&w, QStringLiteral("lblPraticien"), QString(), {0, 45, kFormWidth, 330},
                            Qt::AlignCenter);
    lblPraticien->setFont(forms::formFont(QStringLiteral("Arial"), 14.25, true, true));
    forms::setForeColor(lblPraticien, 0x000080);

    ctrlColor = addLabel(&w, QStringLiteral("ctrlColor"), QString(), {0, 405, kFormWidth, 630});
    ctrlColor->setFrameShape(QFrame::Box);
    cmbLabel = addComboBox(&w, QStringLiteral("cmbLabel"), ComboStyle::DropDownList,
                           {120, 540, kFormWidth - 240, 360});
    cmbLabel->setFont(forms::formFont(QStringLiteral("Arial"), 9.75, true));
    forms::setBackColor(cmbLabel, 0xE0FFFF);

    lblStartTime = addLabel(&w, QStringLiteral("lblStartTime"), QStringLiteral("Rendez vous le : "),
                            {45, 1065, 1350, 315});
    cmbStartDate = addComboBox(&w, QStringLiteral("cmbStartDate"), ComboStyle::DropDownCombo,
                               {1440, 1065, 1500, 315});
    lblA1 = addLabel(&w, QStringLiteral("lblA1"), QStringLiteral("à"), {3075, 1065, 240, 315});
    cmbStartTime = addComboBox(&w, QStringLiteral("cmbStartTime"), ComboStyle::DropDownCombo,
                               {3375, 1065, 1300, 315});
    lblEndTime = addLabel(&w, QStringLiteral("lblEndTime"), QStringLiteral("jusqu'au : "),
                          {4740, 1065, 1020, 315}, Qt::AlignRight | Qt::AlignVCenter);
    cmbEndDate = addComboBox(&w, QStringLiteral("cmbEndDate"), ComboStyle::DropDownCombo,
                             {5820, 1065, 1500, 315});
    lblA2 = addLabel(&w, QStringLiteral("lblA2"), QStringLiteral("à"), {7440, 1065, 240, 315});
    cmbEndTime = addComboBox(&w, QStringLiteral("cmbEndTime"), ComboStyle::DropDownCombo,
                             {7740, 1065, 1300, 315});
    chkAllDayEvent = addCheckBox(&w, QStringLiteral("chkAllDayEvent"),
                                 QStringLiteral("&Jour entier réservé"), {9180, 1065, 1755, 315});

    // Patient fields: caption (Label1) and box (txtBody) by row.
    struct Row {
        int label, box;
        const char* caption;
        double top, captionLeft, captionWidth, boxLeft, boxWidth;
    };
    // Positions are in twips. A box's caption has the box's index plus 3, up to box 8; the e-mail
    // is the exception, box 13 with caption 14. SSCheck1_Click relies on captions 3, 4 and 5 for
    // the name, first name and birth date.
    const Row rows[] = {
        {3, 0, "Nom :", 1485, 45, 1275, 1440, 5685},
        {4, 1, "Prénom :", 1800, 45, 1275, 1440, 5685},
        {5, 2, "Date Naissance :", 2115, 45, 1275, 1440, 1500},
        {6, 3, "Téléphone :", 2430, 45, 1275, 1440, 2100},
        {7, 4, "Portable :", 2430, 3600, 1185, 4860, 2265},
        {8, 5, "Adresse :", 2745, 45, 1275, 1440, 5685},
        {9, 6, "Adresse cplt. :", 3060, 45, 1275, 1440, 5685},
        {10, 7, "Code Postal :", 3375, 45, 1275, 1440, 1200},
        {11, 8, "Ville :", 3375, 2700, 720, 3480, 3645},
        {14, 13, "Adresse Mail :", 3690, 45, 1275, 1440, 5685},
    };
    for (const Row& r : rows) {
        Label1.add(r.label, addLabel(&w, QString(), QString::fromUtf8(r.caption),
                                     {r.captionLeft, r.top, r.captionWidth, 285},
                                     Qt::AlignRight | Qt::AlignVCenter));
        txtBody.add(r.box, addTextBox(&w, QString(), {r.boxLeft, r.top, r.boxWidth, 285}));
    }
    forms::setForeColor(txtBody(3), kRed); // the phone's text is red as designed
    // The moment taken, the patient number and the patient key are not for typing, but they sit in
    // the same array as the visible boxes, so that a box index is also the field's index in the
    // body.
    for (int hidden : {10, 11, 12}) {
        QLineEdit* box = addTextBox(&w, QString(), {1440, 9000, 1000, 285});
        box->hide();
        txtBody.add(hidden, box);
    }

    QFrame* separator = new QFrame(&w);
    forms::place(separator, QStringLiteral("Line2"), {7290, 1485, 15, 3375});
    separator->setFrameShape(QFrame::VLine);
    SSCheck1 = addCheckBox(&w, QStringLiteral("SSCheck1"),
                           QStringLiteral("Le rendez vous ne concerne pas un patient"),
                           {7395, 2475, 3585, 285});
    addLabel(&w, QStringLiteral("lblShowTimeAs"), QStringLiteral("Présence :"),
             {7395, 1545, 1000, 315});
    cmbShowTimeAs = addComboBox(&w, QStringLiteral("cmbShowTimeAs"), ComboStyle::DropDownList,
                                {8460, 1545, 2400, 315});
    chkPrivate = addCheckBox(&w, QStringLiteral("chkPrivate"), QStringLiteral("Rendez-vous &Privé"),
                             {7395, 2160, 3400, 315});
    chkMeeting =
        addCheckBox(&w, QStringLiteral("chkMeeting"),
                    QStringLiteral("Patient déjà vu en consultation"), {7395, 2790, 3400, 315});
    Command1 = addKnobwell(&w, QStringLiteral("Command1"), QStringLiteral("Rechercher"),
                           {7395, 3330, 3255, 1500});
    Command1->setToolTip(QStringLiteral("F1"));

    QLabel* lblLocation = addLabel(&w, QStringLiteral("lblLocation"), QStringLiteral("&Motif :"),
                                   {45, 4200, 1275, 285}, Qt::AlignRight | Qt::AlignVCenter);
    txtLocation.add(0, addTextBox(&w, QString(), {1440, 4200, 5685, 285}));
    lblLocation->setBuddy(txtLocation(0)); // "&M" underlined; Alt+M goes to the reason
    Label1.add(13, addLabel(&w, QString(), QStringLiteral("Adréssé par :"), {45, 4545, 1275, 285},
                            Qt::AlignRight | Qt::AlignVCenter));
    txtLocation.add(1, addTextBox(&w, QString(), {1440, 4545, 5685, 285}));

    Label1.add(12,
               addLabel(&w, QString(), QStringLiteral("Commentaire :"), {135, 5010, 1500, 285}));
    // Box 9 is a multi-line box while the others are single-line ones, so code that goes over
    // txtBody has to treat its members as plain widgets and read them with textOf.
    txtBody.add(9, forms::addMultiLineBox(&w, QString(), {135, 5325, kFormWidth - 270, 1290}));

    chkReminder = addCheckBox(&w, QStringLiteral("chkReminder"), QStringLiteral("Rappel"),
                              {135, 6660, 900, 315});
    cmbReminder = addComboBox(&w, QStringLiteral("cmbReminder"), ComboStyle::DropDownCombo,
                              {1080, 6660, 1500, 315});
    Label1.add(2, addLabel(&w, QString(), QStringLiteral("avant le  début du rendez vous"),
                           {2640, 6660, 3000, 315}));
    lblStatus = addLabel(&w, QStringLiteral("lblStatus"), QString(), {7425, 6750, 3435, 255});
    lblStatus->setFont(forms::formFont(QStringLiteral("Arial Narrow"), 6.75, true, true));
    forms::setForeColor(lblStatus, 0xFF0000);

    cmdCancel = addKnobwell(&w, QStringLiteral("cmdCancel"), QStringLiteral("Retour"),
                            {105, 7020, 1695, 780});
    btnRecurrence = addKnobwell(&w, QStringLiteral("btnRecurrence"), QStringLiteral("&Récurrence"),
                                {1845, 7020, 1695, 780});
    btnView = addKnobwell(&w, QStringLiteral("btnView"),
                          QStringLiteral("Afficher la fiche patient"), {3600, 7020, 1800, 780});
    btnView->hide();
    activex::PropertyBag smsLook, mailLook;
    smsLook.writePicture(QStringLiteral("PICN"), sendPicture(false));
    mailLook.writePicture(QStringLiteral("PICN"), sendPicture(true));
    btnSMS = addKnobwell(&w, QStringLiteral("btnSMS"), QString(), {5445, 7020, 945, 780}, smsLook);
    btnSMS->setToolTip(QStringLiteral("SMS"));
    btnSMS->hide();
    btnMail =
        addKnobwell(&w, QStringLiteral("btnMail"), QString(), {6435, 7020, 945, 780}, mailLook);
    btnMail->setToolTip(QStringLiteral("E-mail"));
    btnMail->hide();
    // The index is what tells the two buttons apart in cmdOk_Click: 0 saves, 1 saves and prints
    // the ticket.
    cmdOk.add(0, addKnobwell(&w, QString(), QStringLiteral("&Valider"), {7425, 7020, 1695, 780}));
    cmdOk.add(1, addKnobwell(&w, QString(), QStringLiteral("Valider et &Imprimer"),
                             {9180, 7020, 1695, 780}));
    lblModif = addLabel(&w, QStringLiteral("lblModif"), QString(), {0, 7830, kFormWidth, 240},
                        Qt::AlignCenter);
    lblModif->setFont(forms::formFont(QStringLiteral("Arial"), 8.25, false, true));
    forms::setForeColor(lblModif, 0xC00000);
    QWidget* cancel2 = addKnobwell(&w, QStringLiteral("cmdCancel2"), QStringLiteral("&Annuler"),
                                   {9180, 8300, 1695, 400});
    cancel2->hide(); // no handler, as designed

    // Out of sight below the client area, still in the tab order.
    addLabel(&w, QStringLiteral("lblSubject"), QStringLiteral("Sub&ject:"), {135, 8760, 1000, 285});
    txtSubject = addTextBox(&w, QStringLiteral("txtSubject"), {1440, 8760, 5685, 285});
    addLabel(&w, QStringLiteral("lblSchedule"), QStringLiteral("Schedule:"),
             {135, 9105, 1000, 285});
    cmbSchedule = addComboBox(&w, QStringLiteral("cmbSchedule"), ComboStyle::DropDownList,
                              {1440, 9105, 2500, 315});
    addLabel(&w, QStringLiteral("lblLabel"), QStringLiteral("La&bel:"), {4000, 9105, 800, 285});
    btnCustomProperties =
        addKnobwell(&w, QStringLiteral("btnCustomProperties"),
                    QStringLiteral("Custom Properties ..."), {135, 9510, 2500, 375});
    // Placed to the right of the client area and hidden as well.
    btnMore = addKnobwell(&w, QStringLiteral("btnMore"), QStringLiteral("More >>"),
                          {kFormWidth + 600, 7020, 1200, 375});
    btnMore->hide();
    frmMarkup = forms::addFrame(&w, QStringLiteral("frmMarkup"), QStringLiteral("Markup Text"),
                                {135, 8190, kFormWidth - 270, 1500});
    txtMarkupText =
        forms::addMultiLineBox(frmMarkup, QStringLiteral("txtMarkupText"), {120, 240, 10400, 1140});

    forms::setDefaultButton(cmdOk(0), false);
    // Comes last because it connects to the controls created above.
    connectHandlers();
}

void frmEditEvent::connectHandlers() {
    // A negative index means that no row is chosen, and fillingStart_ marks rows changed by the
    // program. Neither is a choice of the user, so neither may move the end.
    forms::onPick(cmbStartDate, this, [this](int index) {
        if (index < 0 || fillingStart_)
            return;
        // The text is set before startChanged, which reads the box's text and not its selected
        // row.
        cmbStartDate->setEditText(cmbStartDate->itemText(index));
        startChanged();
    });
    forms::onPick(cmbStartTime, this, [this](int index) {
        if (index < 0 || fillingStart_)
            return;
        cmbStartTime->setEditText(cmbStartTime->itemText(index));
        startChanged();
    });
    // Covers a start typed by hand, which picks no row. Leaving the box without a change does no
    // harm, because startChanged compares with the last start it knew.
    new FocusOutFilter(cmbStartDate, [this] { startChanged(); });
    new FocusOutFilter(cmbStartTime, [this] { startChanged(); });
    forms::onPick(cmbEndTime, this, [this](int index) {
        if (index < 0)
            return;
        const QString t = cmbEndTime->itemText(index);
        // The rows of FillEndTimeList carry their length after the time. In "10:30 (Rdv de 5
        // Minutes)" the bracket is at 6, so the first 5 characters, "10:30", go into the box.
        // Without this the box would hold text that does not read as a time.
        const int paren = t.indexOf(QLatin1Char('('));
        if (paren >= 0)
            cmbEndTime->setEditText(t.left(std::max(0, paren - 1)));
    });
    connect(chkAllDayEvent, &QCheckBox::toggled, this, [this] { chkAllDayEvent_Click(); });
    connect(chkReminder, &QCheckBox::toggled, this, [this] { chkReminder_Click(); });
    forms::onPick(cmbLabel, this, [this](int) { cmbLabel_Click(); });
    connect(SSCheck1, &QCheckBox::toggled, this, [this](bool on) { SSCheck1_Click(on); });
    // The cast is needed because the array also holds a multi-line box. Box 11 is hidden, so its
    // text is changed by the program and not by typing.
    if (auto* box11 = qobject_cast<QLineEdit*>(txtBody(11)))
        connect(box11, &QLineEdit::textChanged, this, [this] { txtBody_Change(11); });
    // The index is captured by value, so each handler keeps the number of its own box after the
    // loop has moved on.
    for (int i : txtBody.indexes()) {
        QWidget* box = txtBody(i);
        forms::KeyPressFilter::onWidget(
            box, [this, i](QWidget*, QChar& key) { txtBody_KeyPress(i, key); });
        new FocusOutFilter(box, [this, i] { txtBody_LostFocus(i); });
    }
    forms::onClick(cmdCancel, this, [this] { unload(); });
    forms::onClick(cmdOk(0), this, [this] { cmdOk_Click(0); });
    forms::onClick(cmdOk(1), this, [this] { cmdOk_Click(1); });
    forms::onClick(btnRecurrence, this, [this] { btnRecurrence_Click(); });
    forms::onClick(btnCustomProperties, this, [this] { btnCustomProperties_Click(); });
    forms::onClick(btnMore, this, [this] { btnMore_Click(); });
    forms::onClick(Command1, this, [this] { Command1_Click(); });
    forms::onClick(btnView, this, [this] { btnView_Click(); });
    forms::onClick(btnMail, this, [this] { btnMail_Click(); });
    forms::onClick(btnSMS, this, [this] { btnSMS_Click(); });
}

// --- opening ------------------------------------------------------------------

void frmEditEvent::NewEvent() {
    // The dialog object can serve several appointments, so what belongs to the previous one is
    // dropped. An empty read_ also means that there is no stored version to compare with.
    editedProperties_.reset();
    read_.reset();
    calendar::CalendarControl& cal = *main_.CalendarControl;
    // The event and m_bNewEvent are set before load(), because onLoad looks at both: for a new
    // event it must not fill the boxes from the event.
    m_pEditEvent = cal.dataProvider()->createEvent();
    m_bNewEvent = true;
    givenUp_ = false;
    load();
    if (!isLoaded())
        return;

    const calendar::Selection selection = cal.activeView()->selection();
    QDateTime begin = selection.begin;
    QDateTime end = selection.end;
    if (!selection.isValid()) {
        const QDateTime now = QDateTime::currentDateTime();
        // Without a selection the proposal is the next full hour, for half an hour: at 14:20 it is
        // 15:00 to 15:30, and at 23:10 it is midnight of the next day.
        begin = QDateTime(now.date(), QTime(now.time().hour(), 0)).addSecs(3600);
        end = begin.addSecs(1800);
    }
    const bool allDay = selection.isValid() && selection.allDay;
    // A default duration, in minutes, replaces the end of the selection too, not only that of the
    // proposal above.
    if (program().DefaultDuration > 0)
        end = begin.addSecs(program().DefaultDuration * 60);
    m_pEditEvent->StartDateTime = begin;
    m_pEditEvent->EndDateTime = end;

    // The rule is looked up one second into the slot, while ModifyEvent and reloadStored ask at
    // the start itself.
    program().CurrentSlotRule = slotRuleAt(begin.addSecs(1));
    // The chooser was closed without a choice. The dialog is loaded but still unfilled; givenUp_
    // makes onActivate close it if it is shown.
    if (!applyPractitionerRule()) {
        givenUp_ = true;
        return;
    }

    SetStartEnd(begin, end, allDay);
    chkAllDayEvent->setChecked(allDay);
    txtSubject->clear();
    forms::setListIndex(cmbShowTimeAs, allDay ? 0 : 1);
    if (forms::listCount(cmbSchedule) > 0)
        forms::setListIndex(cmbSchedule, selection.scheduleId);
    chkReminder->setChecked(false);
    // Called by hand because setChecked(false) on a box that is already clear emits no toggled
    // signal, and the reminder list would then stay enabled and white.
    chkReminder_Click();
    forms::setComboText(cmbReminder, program().MailsEnabled || program().SmsEnabled
                                         ? QStringLiteral("1 semaine")
                                         : QStringLiteral("15 minutes"));
    // Written when the appointment is created. buildSubject later takes the first five characters
    // of this box, the day and the month.
    forms::setTextOf(txtBody(10), text::formatDateTime(QDateTime::currentDateTime()));
    window()->setWindowTitle(QStringLiteral("Nouveau Rendez-vous..."));
}

bool frmEditEvent::applyPractitionerRule() {
    // A reference into the program's shared state: the practitioner chosen below is written into
    // CurrentSlotRule itself, so that later readers of the rule see the choice too.
    foundation::SlotRule& rule = program().CurrentSlotRule;
    if (rule.Praticien.isEmpty()) {
        frmPraticiens& chooser = frmPraticiens::instance();
        chooser.showModal(window());
        if (!chooser.chosen())
            return false;
        const ChosenPractitionerValues& chosen = ChosenPractitioner();
        rule.Praticien = chosen.name;
        rule.PraticienNumero = chosen.number;
        rule.TypeColor = text::valInt(chosen.color);
    }
    lblPraticien->setText(rule.Praticien);
    // Selects by position, not by label id. The rows of the second practitioner start eight
    // further down: type 3 is row 3 for practitioner 1 and row 11 for practitioner 2. The order in
    // which onLoad adds the labels therefore matters.
    forms::setListIndex(cmbLabel, rule.TypeRV + (rule.PraticienNumero == 2 ? 8 : 0));
    return true;
}

void frmEditEvent::ModifyEvent(CalendarEventPtr& ModEvent) {
    editedProperties_.reset();
    m_pEditEvent = ModEvent;
    m_bNewEvent = false;
    givenUp_ = false;
    // A separate copy, taken before the dialog changes anything. m_pEditEvent is the caller's own
    // event and is written to on confirming, so it could not serve to find out whether the stored
    // version has changed since.
    read_ = ModEvent ? ModEvent->clone() : nullptr;
    // The calendar shows a series with the exceptions of the days shown: the
    // dialog's copy takes in every one as it is now, so that a save knows
    // whether any changed since (a copy that cannot take them in still
    // knows the shown ones, and a save leaves the others as they are).
    calendar::CalendarDataProvider* provider = main_.CalendarControl->dataProvider();
    if (read_ && read_->recurrencePattern() && provider)
        provider->readAllExceptions(read_->recurrencePattern());
    // Without an event the fields above are still reset, so that nothing of the previous
    // appointment remains.
    if (!ModEvent)
        return;
    program().CurrentSlotRule = slotRuleAt(ModEvent->StartDateTime);
    if (ModEvent->Subject.isEmpty())
        return; // loads when shown
    load();
    if (isLoaded())
        window()->setWindowTitle(QStringLiteral("Rendez-vous : ") + ModEvent->Subject);
}

void frmEditEvent::onLoad() {
    const bool mailOrSms = program().MailsEnabled || program().SmsEnabled;
    chkReminder->setEnabled(!mailOrSms);

    calendar::CalendarDataProvider& provider = *main_.CalendarControl->dataProvider();
    // The label's id is stored as the row's data; cmbLabel_Click needs it to find the colour,
    // because a row's position need not be the id.
    for (const calendar::EventLabel& label : provider.labels().all())
        forms::addItem(cmbLabel, label.name, label.id);
    forms::addItem(cmbShowTimeAs, QStringLiteral("En salle d'attente"), 0);
    forms::addItem(cmbShowTimeAs, QStringLiteral("Non Arrivé"), 1);
    for (const calendar::Schedule& s : provider.schedules().all())
        forms::addItem(cmbSchedule, s.name, s.id);

    // The lists above have to be filled first, since a row can only be selected once it exists.
    if (!m_bNewEvent && m_pEditEvent) {
        // Turned into an exception before the boxes are filled, so that saving changes this one
        // day and not the whole series.
        if (m_pEditEvent->RecurrenceState == calendar::RecurrenceOccurrence)
            m_pEditEvent->makeAsRException();
        UpdateControlsFromEvent();
    }
    // Adding the durations keeps the text the box already shows.
    const QString reminderText = forms::comboText(cmbReminder);
    foundation::FillDurationCombo(cmbReminder, mailOrSms, mailOrSms);
    forms::setListIndex(cmbReminder, -1);
    forms::setComboText(cmbReminder, reminderText);
    window()->setClientSizeTwips(kFormWidth, kClientHeight);
    frmMarkup->hide();
    // The patient forms open only once their subsystem has plugged them in.
    const auto& registry = mainwindow::WindowRegistry::instance();
    forms::setEnabled(Command1, registry.hasModal(mainwindow::windowNames::RecherchePatientAG));
    forms::setEnabled(btnView, registry.hasModal(mainwindow::windowNames::frmSignaletiquesAG));
}

void frmEditEvent::onActivate() {
    if (QWidget* box = txtBody(0))
        box->setFocus();
    // Both flags can be raised while the dialog is being filled, before it is on screen. It closes
    // on activation instead, with the usual unload, so any reservation is released.
    if (m_bSlotRefused || givenUp_)
        unload();
}

void frmEditEvent::onQueryUnload(bool& cancel, forms::UnloadMode) {
    // setStatus lets pending events through, so a click on "Retour" can arrive in the middle of a
    // send. Refusing to unload keeps the controls alive until the send has finished.
    if (sending_)
        cancel = true;
}

void frmEditEvent::onUnload() {
    // Runs on every unload, whether the appointment was saved, given up or refused, so the slot is
    // freed for the other workstations in each case.
    releaseSlots();
}

// --- lists ----------------------------------------------------------------------

void frmEditEvent::FillStartLists(const QDate& StartDate) {
    forms::clearList(cmbStartTime);
    forms::clearList(cmbStartDate);
    if (!StartDate.isValid())
        return;
    // Built once and shared by later calls: 5 to 1380 minutes in steps of 5, from 00:05 to 23:00,
    // 276 entries. Other times can still be typed.
    static const QStringList times = [] {
        QStringList out;
        for (int minutes = 5; minutes <= 23 * 60; minutes += 5)
            out << text::formatTime(QTime(0, 0).addSecs(minutes * 60));
        return out;
    }();
    forms::addItems(cmbStartTime, times);
    QStringList dates;
    // Fifteen dates, from a week before the start to a week after it.
    for (int d = -7; d <= 7; ++d)
        dates << text::formatDate(StartDate.addDays(d));
    forms::addItems(cmbStartDate, dates);
}

void frmEditEvent::FillEndTimeList() {
    // The rows are longer than the box is wide because of the length in brackets.
    cmbEndTime->view()->setMinimumWidth(200);
    forms::clearList(cmbEndTime);
    const auto start = text::parseTime(forms::comboText(cmbStartTime));
    if (!start)
        return; // not a time: the list stays empty
    QStringList ends;
    for (int i = 1; i <= 24; ++i) {
        // From 09:00 the rows run from 09:05 to 11:00, 24 times 5 minutes. QTime wraps at
        // midnight: 23:30 plus 60 minutes gives 00:30, and the end date box does not follow.
        const QTime t = start->addSecs(5 * i * 60);
        ends << text::formatTime(t) + QStringLiteral(" (Rdv de ") + QString::number(5 * i) +
                    QStringLiteral(" Minutes)");
    }
    forms::addItems(cmbEndTime, ends);
}

QDateTime frmEditEvent::DateFromString(const QString& DatePart, const QString& TimePart) {
    // An empty date part stands for 30 December 1899, day zero of Visual Basic dates, and an empty
    // time part for midnight. An unreadable part is different: it returns an invalid QDateTime,
    // which callers test with isValid().
    QDate date(1899, 12, 30);
    QTime time(0, 0);
    if (!DatePart.trimmed().isEmpty()) {
        // The ordinary date reader is tried first, and the reader of birth dates takes what it
        // could not read.
        auto d = text::parseDate(DatePart);
        if (!d)
            d = patients::readBirthDate(DatePart);
        if (!d)
            return {};
        date = *d;
    }
    if (!TimePart.trimmed().isEmpty()) {
        const auto t = text::parseTime(TimePart);
        if (!t)
            return {};
        time = *t;
    }
    return QDateTime(date, time);
}

bool frmEditEvent::IsDateValid(const QString& DatePart) {
    if (DatePart.trimmed().isEmpty())
        return false;
    // Times are accepted as well as dates because ValidateDateFields sends both kinds of box
    // through here. A blank text is refused above, although DateFromString would read it as a
    // default.
    return text::parseDate(DatePart) || patients::readBirthDate(DatePart) ||
           text::parseTime(DatePart) || text::parseDateTime(DatePart);
}

void frmEditEvent::setStatus(const QString& text) {
    if (lblStatus)
        lblStatus->setText(text);
    // Lets the new text be painted at once, while the caller is still busy. It also lets clicks
    // through, which is why onQueryUnload checks sending_.
    ui::Ui::instance().processEvents();
}

std::pair<QDateTime, QDateTime> frmEditEvent::rangeFromBoxes() const {
    const QDateTime start =
        DateFromString(forms::comboText(cmbStartDate), forms::comboText(cmbStartTime));
    QDateTime end = DateFromString(forms::comboText(cmbEndDate), forms::comboText(cmbEndTime));
    // For a whole day the end box names the last day included, while the range ends at the
    // following midnight. From 17/03 to 17/03 becomes 17/03 00:00 to 18/03 00:00; without the
    // extra day the range would be empty and cmdOk_Click would refuse it. An end with another time
    // stays as it is.
    if (chkAllDayEvent->isChecked() && end.isValid() && end.time() == QTime(0, 0))
        end = end.addDays(1);
    return {start, end};
}

void frmEditEvent::startChanged() {
    // Stops calls that come from the program's own filling of the boxes, and focus losses that
    // arrive while the form is not loaded.
    if (fillingStart_ || !isLoaded())
        return;
    const QDateTime start =
        DateFromString(forms::comboText(cmbStartDate), forms::comboText(cmbStartTime));
    if (!start.isValid())
        return; // nothing moves on an unreadable start; confirming refuses it
    // The end moves only when the start really differs from the last one known. Otherwise each
    // focus loss would be taken for a change. On the first call startShown_ may still be invalid,
    // and then there is no distance to keep.
    if (startShown_.isValid() && start != startShown_) {
        const QDateTime end =
            DateFromString(forms::comboText(cmbEndDate), forms::comboText(cmbEndTime));
        if (end.isValid()) {
            // On the wall clock, so that a move over a change of daylight
            // saving keeps the times the user sees.
            auto wall = [](const QDateTime& t) { return QDateTime(t.date(), t.time(), Qt::UTC); };
            // The duration is kept: with 09:00 to 09:30 on screen, a new start of 10:00 adds the
            // 1800 seconds and shows 10:30. The date box is written too, since the end may cross
            // midnight.
            const QDateTime moved = wall(start).addSecs(wall(startShown_).secsTo(wall(end)));
            forms::setComboText(cmbEndDate, text::formatDate(moved.date()));
            forms::setComboText(cmbEndTime, text::formatTime(moved.time()));
        }
    }
    // Set after the end has moved, so that the next change is measured from this start.
    startShown_ = start;
    FillEndTimeList();
}

bool frmEditEvent::ValidateDateFields() {
    // Stops at the first unreadable box and puts the cursor there; the caller does the beep.
    for (QComboBox* box : {cmbStartDate, cmbStartTime, cmbEndDate, cmbEndTime}) {
        if (!IsDateValid(forms::comboText(box))) {
            box->setFocus();
            return false;
        }
    }
    return true;
}

// --- handlers -------------------------------------------------------------------

void frmEditEvent::chkAllDayEvent_Click() {
    setTimeListsVisible(!chkAllDayEvent->isChecked());
}

void frmEditEvent::setTimeListsVisible(bool visible) {
    // An "à" without its time after it would stand for nothing.
    for (QWidget* w : std::initializer_list<QWidget*>{lblA1, cmbStartTime, lblA2, cmbEndTime})
        w->setVisible(visible);
}

void frmEditEvent::chkReminder_Click() {
    const bool on = chkReminder->isChecked();
    // A disabled list is also greyed by hand, so the colour has to be set in both directions.
    cmbReminder->setEnabled(on);
    forms::setBackColor(cmbReminder, on ? text::vbRgb(255, 255, 255) : text::vbRgb(210, 210, 210));
}

void frmEditEvent::cmbLabel_Click() {
    const int index = forms::listIndex(cmbLabel);
    if (index < 0)
        return;
    // Looks the colour up by the id stored with the row. An id that the provider does not know
    // leaves the previous colour.
    const int id = forms::itemData(cmbLabel, index);
    if (const calendar::EventLabel* label =
            main_.CalendarControl->dataProvider()->labels().find(id))
        forms::setBackColor(ctrlColor, label->color);
}

void frmEditEvent::SSCheck1_Click(bool checked) {
    QWidget* birth = txtBody(2);
    // The hidden birth box carries the mark that says there is no patient, and cmdOk_Click reads
    // it there. Ticking turns "12/03/1980" into "12/03/1980£"; unticking removes the mark and
    // gives the date back.
    QString birthText = forms::textOf(birth);
    if (checked) {
        Label1(3)->setText(QStringLiteral("Libellé :"));
        Label1(4)->setText(QStringLiteral("Complément :"));
        Label1(5)->hide();
        birth->hide();
        // The mark may be there already, for instance when the text came from a stored
        // appointment; it is not added twice.
        if (!birthText.contains(kNoPatientMarker))
            forms::setTextOf(birth, birthText + kNoPatientMarker);
    } else {
        Label1(3)->setText(QStringLiteral("Nom :"));
        Label1(4)->setText(QStringLiteral("Prénom :"));
        Label1(5)->show();
        birth->show();
        forms::setTextOf(birth, birthText.remove(kNoPatientMarker));
    }
}

void frmEditEvent::btnMore_Click() {
    // isHidden tells the frame's own state, whereas isVisible would also be false whenever the
    // window itself is not on screen.
    const bool opening = frmMarkup->isHidden();
    frmMarkup->setVisible(opening);
    // Open, the client area is 8190 + 1500 + 900 = 10590 twips high and the buttons move to 9750.
    // They are 780 high, so they end at 10530, just inside. Closed, they return to 7020, their
    // place in design().
    const double height = opening ? 8190 + 1500 + 900 : kClientHeight;
    window()->setClientSizeTwips(kFormWidth, height);
    const double top = opening ? 8190 + 1500 + 60 : 7020;
    for (QWidget* b : {cmdOk(0), cmdOk(1), cmdCancel}) {
        // Only the top changes; the horizontal place of each button is kept.
        const QRect g = b->geometry();
        b->move(g.x(), text::twipsToPixels(top));
    }
    forms::setCaption(btnMore, opening ? QStringLiteral("<< Moins") : QStringLiteral("Plus >>"));
}

void frmEditEvent::onKeyPress(QChar& key) {
    // The first character is the separator of the body's fields. This filter acts on typed keys
    // only; pasted text keeps the character until buildBody replaces it.
    static const QString replaced = QStringLiteral("§#*&\"");
    if (replaced.contains(key))
        key = QLatin1Char('_');
}

void frmEditEvent::txtBody_KeyPress(int index, QChar& key) {
    // The first key typed takes away the red in which the phone is shown; clearBoxes brings it
    // back.
    forms::setForeColor(txtBody(index), kWindowText);
    if (index != 3 && index != 4)
        return;
    static const QString allowed = QStringLiteral("1234567890 .+");
    // Codes up to 32 pass, so Backspace, Enter and the blank keep working. Any other character
    // outside the list is turned into 0, which drops the key: an "A" typed in the phone box only
    // beeps.
    if (key.unicode() > 32 && !allowed.contains(key)) {
        key = QChar(0);
        ui::Ui::instance().beep();
    }
}

// --- the practitioner of an existing appointment --------------------------------

void frmEditEvent::practitionerFromLabel() {
    // The practitioner is deduced from the text of the selected label. A text without "Praticien
    // 1", the empty text of no selection included, leads to the second practitioner. The name
    // comes from the configuration, with a general name as its default.
    const int index = forms::listIndex(cmbLabel);
    const QString labelText = index >= 0 ? cmbLabel->itemText(index) : QString();
    if (labelText.contains(QStringLiteral("Praticien 1")))
        lblPraticien->setText(foundation::ReadConfigValue(
            QStringLiteral("Praticien1"), QStringLiteral("Nom"), QStringLiteral("Praticien 1")));
    else
        lblPraticien->setText(foundation::ReadConfigValue(
            QStringLiteral("Praticien2"), QStringLiteral("Nom"), QStringLiteral("Praticien 2")));
}

// --- confirming -------------------------------------------------------------------

void frmEditEvent::cmdOk_Click(int index) {
    ui::Ui& ui = ui::Ui::instance();
    // The checks come first and leave the event alone, so a refusal here needs no undoing. Only
    // then is the event filled, stored and, for the second button, printed.
    if (!ValidateDateFields()) {
        ui.beep();
        return;
    }
    // The comparison of start and end is skipped for the master of a series.
    if (m_pEditEvent->RecurrenceState != calendar::RecurrenceMaster) {
        const auto [start, end] = rangeFromBoxes();
        // An end equal to the start is refused too, so 09:00 to 09:00 does not pass. For a whole
        // day the cursor goes to the end date, because the time boxes are hidden then.
        if (end <= start) {
            ui.msgBox(QStringLiteral("La fin du rendez-vous doit venir après son début."),
                      ui::vbExclamation, QStringLiteral("Cadrelle"));
            (chkAllDayEvent->isChecked() ? cmbEndDate : cmbEndTime)->setFocus();
            return;
        }
    }
    if (forms::textOf(txtBody(0)).isEmpty()) {
        txtBody(0)->setFocus();
        ui.beep();
        return;
    }
    // An appointment without patient needs only its title in box 0. The hidden birth box then
    // holds the mark, so testing it as a date would block the save.
    if (!concernsNoPatient(forms::textOf(txtBody(2)))) {
        if (forms::textOf(txtBody(1)).isEmpty()) {
            txtBody(1)->setFocus();
            ui.beep();
            return;
        }
        if (!IsDateValid(forms::textOf(txtBody(2)))) {
            txtBody(2)->setFocus();
            ui.beep();
            return;
        }
    }
    // The event as it was, should the store refuse it.
    const CalendarEventPtr before = m_pEditEvent->clone();
    UpdateEventFromControls();
    // Custom properties edited in their own dialog are kept apart until this point, so leaving
    // with "Retour" drops them. An empty editedProperties_ means that they were not changed.
    if (editedProperties_)
        m_pEditEvent->customProperties = *editedProperties_;
    calendar::CalendarDataProvider& provider = *main_.CalendarControl->dataProvider();
    // An existing appointment is stored only if the store still holds what read_ recorded when it
    // was opened; this keeps one workstation from overwriting another's change.
    const bool stored = m_bNewEvent ? provider.addEvent(m_pEditEvent)
                                    : provider.changeEventIfUnchanged(m_pEditEvent, read_);
    if (!stored) {
        // The old values go back into the same object instead of replacing it, because ModifyEvent
        // shares that object with its caller. The boxes keep what the user typed.
        m_pEditEvent->assignValues(*before);
        // Separates a change made elsewhere, which gets its own question, from a plain failure to
        // store, which is only reported. The dialog stays open after a failure, so the user can
        // try again.
        if (!m_bNewEvent && provider.lastConflict() != calendar::StoredSince::Unchanged) {
            storedElsewhere(provider.lastConflict());
            return;
        }
        ui.msgBox(QStringLiteral("Le rendez-vous n'a pas pu être enregistré : ") +
                      provider.lastError(),
                  ui::vbExclamation, QStringLiteral("Cadrelle"));
        return;
    }
    // The calendar is refreshed before printing, since the appointment is saved whatever becomes
    // of the ticket.
    main_.CalendarControl->populate();
    main_.CalendarControl->redrawControl();
    if (index == 1) {
        TicketText text;
        text.firstName = forms::textOf(txtBody(1));
        text.lastName = forms::textOf(txtBody(0));
        text.practitioner = lblPraticien->text();
        // The ticket takes its date and time from the boxes, which passed the checks above.
        const QDateTime start =
            DateFromString(forms::comboText(cmbStartDate), forms::comboText(cmbStartTime));
        text.date = start.date();
        text.time = start.time();
        const TicketResult printed = PrintTicket(*main_.HighEdit, text);
        if (!printed.printed)
            ui.msgBox(QStringLiteral("Le rendez-vous est enregistré, mais le ticket n'a pas pu "
                                     "être imprimé : ") +
                          printed.error,
                      ui::vbExclamation, QStringLiteral("Cadrelle"));
    }
    // Reached after a failed ticket too: the appointment is stored, so there is nothing left to
    // confirm.
    unload();
}

// --- another workstation's change ------------------------------------------------

void frmEditEvent::storedElsewhere(calendar::StoredSince since) {
    ui::Ui& ui = ui::Ui::instance();
    if (since == calendar::StoredSince::Deleted) {
        // There is no stored version to show, so only giving up or going back is offered. The
        // second button is the default, so a hasty Enter does not throw the typing away.
        const int answer = ui.msgBox(
            QStringLiteral("Ce rendez-vous a été supprimé sur un autre poste depuis son "
                           "ouverture : vos modifications n'ont pas été enregistrées.\r\n\r\n"
                           "OK : abandonner vos modifications et fermer le rendez-vous.\r\n"
                           "Annuler : revenir à vos modifications, sans les enregistrer."),
            ui::vbOKCancel | ui::vbExclamation | ui::vbDefaultButton2, QStringLiteral("Cadrelle"));
        if (answer == ui::vbOK)
            unload();
        return;
    }
    // "Annuler" is again the default. It leaves read_ as it was, so confirming once more meets the
    // same conflict and asks again; only "Oui" takes a new version to compare with.
    const int answer = ui.msgBox(
        QStringLiteral("Ce rendez-vous a été modifié sur un autre poste depuis son ouverture : "
                       "vos modifications n'ont pas été enregistrées.\r\n\r\n"
                       "Oui : afficher le rendez-vous tel qu'il est maintenant enregistré (vos "
                       "modifications sont abandonnées).\r\n"
                       "Non : abandonner vos modifications et fermer le rendez-vous.\r\n"
                       "Annuler : revenir à vos modifications, sans les enregistrer."),
        ui::vbYesNoCancel | ui::vbExclamation | ui::vbDefaultButton3, QStringLiteral("Cadrelle"));
    if (answer == ui::vbYes)
        reloadStored();
    else if (answer == ui::vbNo)
        unload();
}

void frmEditEvent::reloadStored() {
    calendar::CalendarDataProvider& provider = *main_.CalendarControl->dataProvider();
    const CalendarEventPtr stored = provider.storedVersion(read_);
    if (!stored) {
        // The appointment may have been deleted between the question and this reading; the user
        // then gets the question for a deletion instead of an error message.
        if (provider.lastConflict() == calendar::StoredSince::Deleted) {
            storedElsewhere(calendar::StoredSince::Deleted);
            return;
        }
        ui::Ui::instance().msgBox(QStringLiteral("Le rendez-vous n'a pas pu être relu : ") +
                                      provider.lastError(),
                                  ui::vbExclamation, QStringLiteral("Cadrelle"));
        return;
    }
    // An occurrence is edited as an exception of its series, as when it
    // was opened.
    if (stored->RecurrenceState == calendar::RecurrenceOccurrence)
        stored->makeAsRException();
    // Copied after the change into an exception, so that the copy and the edited event start out
    // alike. From here on a save is compared with this newer version.
    read_ = stored->clone();
    m_pEditEvent = stored;
    // The user has given up the changes, and that includes custom properties still waiting for a
    // save.
    editedProperties_.reset();
    // The other workstation may have moved the appointment, so the rule is looked up again for the
    // new start.
    program().CurrentSlotRule = slotRuleAt(stored->StartDateTime);
    // The boxes are emptied first, so that nothing typed earlier can remain where the stored
    // appointment has nothing to show.
    clearBoxes();
    UpdateControlsFromEvent();
    if (m_bSlotRefused) {
        unload(); // its new slot is held elsewhere: the warning said so
        return;
    }
    if (!stored->Subject.isEmpty())
        window()->setWindowTitle(QStringLiteral("Rendez-vous : ") + stored->Subject);
    // The calendar behind the dialog may still show the old version, so it is refreshed as after a
    // save.
    main_.CalendarControl->populate();
    main_.CalendarControl->redrawControl();
}

void frmEditEvent::clearBoxes() {
    // Unticking runs SSCheck1_Click, which shows the birth box again and restores the captions for
    // a patient. UpdateControlsFromEvent then starts from the state of a new form.
    SSCheck1->setChecked(false);
    for (int i : txtBody.indexes()) {
        // Emptying box 11 also triggers txtBody_Change(11) if it held a number.
        forms::setTextOf(txtBody(i), QString());
        // The colours return to those of the design: red for the phone, black for the rest.
        forms::setForeColor(txtBody(i), i == 3 ? kRed : kWindowText);
    }
    txtLocation(0)->clear();
    txtLocation(1)->clear();
    txtSubject->clear();
    txtMarkupText->clear();
    chkPrivate->setChecked(false);
    chkMeeting->setChecked(false);
    chkAllDayEvent->setChecked(false);
    chkReminder->setChecked(false);
    forms::setComboText(cmbReminder, QString());
    // The same condition as in onLoad: the reminder can be ticked by hand only while both mails
    // and SMS are off.
    chkReminder->setEnabled(!(program().MailsEnabled || program().SmsEnabled));
    btnSMS->hide();
    btnMail->hide();
    lblStatus->clear();
}

// --- recurrence and custom properties ------------------------------------------

void frmEditEvent::btnRecurrence_Click() {
    // The boxes are written to the event first, so that the editor starts from what the user sees
    // and not from what was stored.
    UpdateEventFromControls();
    if (!recurrence_)
        recurrence_ = std::make_unique<frmEditRecurrence>(main_);
    frmEditRecurrence& editor = *recurrence_;
    // The editor changes a copy, which is why cancelling it needs no undoing.
    editor.m_pMasterEvent = m_pEditEvent->clone();
    // The editor's question is about the exceptions the series had when the
    // dialog read it.
    const calendar::RecurrencePatternPtr read = read_ ? read_->recurrencePattern() : nullptr;
    const calendar::RecurrencePatternPtr copy = editor.m_pMasterEvent->recurrencePattern();
    // Applies only when the version read at opening has all exceptions, the copy does not, and
    // both belong to the same pattern. With a different pattern the exceptions would belong to
    // another series.
    if (read && copy && read->holdsAllExceptions() && !copy->holdsAllExceptions() &&
        read->RecurrencePatternID == copy->RecurrencePatternID) {
        for (const CalendarEventPtr& exception : read->exceptions()) {
            // An exception is recognised by the start it had in the series, which stays the same
            // when the day itself was moved. Those already in the copy are left alone, so none is
            // doubled.
            if (copy->findException(exception->RExceptionStartTimeOrig))
                continue;
            // A new event receives the values, so the edited series does not share objects with
            // read_, which must stay as it was read.
            const CalendarEventPtr taken = calendar::CalendarEvent::create();
            taken->assignValues(*exception);
            copy->addException(taken);
        }
        // Set once the missing exceptions are in, so the copy counts as complete and a second
        // visit to the editor does not go through this again.
        copy->holdAllExceptions();
    }
    editor.showModal(window());
    if (editor.result() == frmEditRecurrence::Result::Cancelled)
        return; // the dialog's event stays as it was
    // Read before the next line replaces the event. A changed state, such as a single appointment
    // that became a series, calls for new contents in the boxes even if the editor did not ask for
    // it.
    const int stateBefore = m_pEditEvent->RecurrenceState;
    // From here the dialog edits the editor's copy and no longer the object that ModifyEvent was
    // given.
    m_pEditEvent = editor.m_pMasterEvent;
    if (editor.m_bUpdateFromEvent || m_pEditEvent->RecurrenceState != stateBefore)
        UpdateControlsFromEvent();
}

void frmEditEvent::btnCustomProperties_Click() {
    if (!m_pEditEvent)
        return;
    if (!customProperties_)
        customProperties_ = std::make_unique<frmCustomEventProperties>();
    // The dialog works on a copy; what it keeps waits for the save.
    const CalendarEventPtr copy = m_pEditEvent->clone();
    // Changes from an earlier visit that are not saved yet are laid over the copy, so that the
    // user finds them again.
    if (editedProperties_)
        copy->customProperties = *editedProperties_;
    // Kept for the comparison below, because "Ok" rewrites the properties of the copy itself.
    const calendar::CustomProperties shown = copy->customProperties;
    customProperties_->SetEvent(copy);
    customProperties_->showModal(window());
    // After "Cancel", or an "Ok" that changed nothing, editedProperties_ stays as it was, and a
    // save does not replace the event's properties needlessly.
    if (!(copy->customProperties == shown))
        editedProperties_ = copy->customProperties;
}

} // namespace cadrelle::appointments
