/*
 * Builds and runs a dialog that makes an appointment repeat, changes the repetition, or takes it
 * away. design() creates the controls with their lists still empty; onLoad() then settles which
 * event and pattern are edited, fills the lists and copies the pattern into the controls. OK goes
 * the other way: the controls are read into a copy of the pattern, checked, copied back, and the
 * event is updated once the user accepts the loss of any exceptions. List positions stand for
 * days, months and ordinals, so the lists must be filled before a pattern is shown. The caller
 * sets m_pMasterEvent before loading and reads it back, with result(), afterwards.
 */
#include "frmEditRecurrence.h"

#include "RecurrenceLists.h"

#include "mainwindow/frmMain.h"
#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/model/Recurrence.h"
#include "platform/calendar/model/RecurrencePattern.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/Designer.h"
#include "platform/forms/Lists.h"
#include "platform/forms/OptionGroup.h"
#include "platform/text/VbValues.h"
#include "platform/ui/Ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <cmath>

namespace cadrelle::appointments {

using calendar::RecurrenceOptions;
using forms::ComboStyle;

namespace {

// Runs a callback when the watched widget loses the focus. It needs no signal of the widget, as it
// works as an event filter on it.
class FocusOut : public QObject {
  public:
    // The watched widget becomes the parent, so Qt deletes the filter together with it and the
    // creator keeps no pointer.
    FocusOut(QWidget* w, std::function<void()> f) : QObject(w), f_(std::move(f)) {
        w->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::FocusOut)
            f_();
        // False passes the event on, so the widget still does its own work on losing the focus.
        return false;
    }

  private:
    std::function<void()> f_;
};

void fill(QComboBox* combo, const QStringList& entries) {
    if (forms::listCount(combo) > 0)
        return; // each list only while it is still empty
    for (const QString& e : entries)
        forms::addItem(combo, e);
}

// Both ends are included. numbers(1, 31) puts day n at index n - 1, which is why the code
// subtracts 1 when it selects a day and adds 1 when it reads one back. With from greater than to
// the result is empty.
QStringList numbers(int from, int to) {
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << QString::number(i);
    return out;
}

} // namespace

// The main window is held by reference and must outlive the form: the list defaults and the checks
// behind OK reach the calendar through it.
frmEditRecurrence::frmEditRecurrence(mainwindow::frmMain& main)
    : Form(QStringLiteral("frmEditRecurrence"), Counting::NotCounted), main_(main) {}

// Creates the controls, stores the pointers that the other methods use, and connects the handlers.
// No pattern is read here, and the combo boxes stay empty until onLoad() fills them.
void frmEditRecurrence::design(forms::FormWindow& w) {
    using forms::addCheckBox;
    using forms::addComboBox;
    using forms::addLabel;
    using forms::addOption;
    using forms::addTextBox;
    w.setWindowTitle(QStringLiteral("Configurer la Recurrence"));
    w.setCloseBox(false);
    w.setClientSizeTwips(7800, 5700);
    w.setFont(forms::formFont(QStringLiteral("Arial"), 8.25));

    QGroupBox* event = forms::addFrame(&w, QStringLiteral("frameEvent"),
                                       QStringLiteral("Rendez-vous : "), {120, 60, 7560, 735});
    addLabel(event, QStringLiteral("lblStart"), QStringLiteral("Début :"), {120, 300, 600, 315});
    cmbEventStartTime = addComboBox(event, QStringLiteral("cmbEventStartTime"),
                                    ComboStyle::DropDownCombo, {720, 300, 1000, 315});
    addLabel(event, QStringLiteral("lblEnd"), QStringLiteral("Fin : "), {1860, 300, 500, 315});
    // A label, not a box: the end time is derived from start and duration by recomputeEndTime()
    // and cannot be typed.
    txtEventEndTime =
        addLabel(event, QStringLiteral("txtEventEndTime"), QString(), {2370, 300, 900, 315});
    addLabel(event, QStringLiteral("lblDuration"), QStringLiteral("Durée : "),
             {3360, 300, 700, 315});
    cmbEventDuration = addComboBox(event, QStringLiteral("cmbEventDuration"),
                                   ComboStyle::DropDownCombo, {4080, 300, 3300, 315});

    // As wide as the appointment frame.
    QGroupBox* recurrence =
        forms::addFrame(&w, QStringLiteral("frameRecurrencePatterm"),
                        QStringLiteral("Recurrence : "), {120, 870, 7560, 2460});
    designPages(recurrence);

    QGroupBox* range =
        forms::addFrame(&w, QStringLiteral("frameRange"),
                        QStringLiteral("Etendue de la recurrence : "), {120, 3405, 7560, 1560});
    addLabel(range, QStringLiteral("lblPatternStart"), QStringLiteral("Début : "),
             {120, 300, 700, 315});
    // The dates are plain text boxes, so what they hold may be no date at all;
    // UpdatePatternFromControls() parses them and refuses what it cannot read.
    ddPatternStartDate =
        addTextBox(range, QStringLiteral("ddPatternStartDate"), {840, 300, 1500, 315});
    optPatternNoEnd = addOption(range, QStringLiteral("optPatternNoEnd"),
                                QStringLiteral("Pas de date de fin"), {2700, 300, 3000, 315});
    optPatternEndAfter = addOption(range, QStringLiteral("optPatternEndAfter"),
                                   QStringLiteral("Fin après :"), {2700, 690, 1300, 315});
    txtPatternEndAfter =
        addTextBox(range, QStringLiteral("txtPatternEndAfter"), {4050, 690, 700, 315});
    addLabel(range, QStringLiteral("lblOccurrences"), QStringLiteral("ocurrences"),
             {4830, 690, 1200, 315});
    optPatternEndByDate = addOption(range, QStringLiteral("optPatternEndByDate"),
                                    QStringLiteral("Fin le :"), {2700, 1080, 1300, 315});
    ddPatternEndDate =
        addTextBox(range, QStringLiteral("ddPatternEndDate"), {4050, 1080, 1500, 315});

    QWidget* ok = forms::addKnobwell(&w, QStringLiteral("btnOK"), QStringLiteral("OK"),
                                     {120, 5100, 1800, 450});
    QWidget* cancel = forms::addKnobwell(&w, QStringLiteral("btnCancel"), QStringLiteral("Annuler"),
                                         {2040, 5100, 1800, 450});
    // Kept as a member, unlike the other two buttons, because onLoad() enables or disables it for
    // the event at hand.
    btnRemoveRecurrence =
        forms::addKnobwell(&w, QStringLiteral("btnRemoveRecurrence"),
                           QStringLiteral("Annuler la récurrence"), {4920, 5100, 2760, 450});
    forms::setCancelButton(cancel);
    forms::onClick(ok, this, [this] { btnOK_Click(); });
    forms::onClick(cancel, this, [this] {
        result_ = Result::Cancelled;
        unload();
    });
    forms::onClick(btnRemoveRecurrence, this, [this] { btnRemoveRecurrence_Click(); });

    // The start is read when an entry is picked or the box loses the focus, so a half-typed hour
    // is not parsed on the way. The duration is read at each change of its text.
    forms::onPick(cmbEventStartTime, this, [this](int) { recomputeEndTime(); });
    new FocusOut(cmbEventStartTime, [this] { recomputeEndTime(); });
    connect(cmbEventDuration, &QComboBox::editTextChanged, this, [this] { recomputeEndTime(); });
}

// Builds the four type options and one page of controls for each. The option value, the page
// number and the case in UpdatePatternFromControls() are the same 1 to 4, while pages_ is indexed
// from 0, so a new type or a new order has to be carried through all of these.
void frmEditRecurrence::designPages(QWidget* frame) {
    using forms::addCheckBox;
    using forms::addComboBox;
    using forms::addLabel;
    using forms::addOption;
    using forms::addTextBox;
    typeGroup_ = new forms::OptionGroup(frame);
    const char* typeNames[] = {"optRecDaily", "optRecWeekly", "optRecMonthly", "optRecYearly"};
    const char* typeCaptions[] = {"Journalière", "Hebdomadaire", "Mensuelle", "Annuelle"};
    // Options are 420 twips apart, from 300 for the first to 1560 for the fourth, and get the
    // values 1 to 4.
    for (int i = 0; i < 4; ++i)
        typeGroup_->add(addOption(frame, QString::fromLatin1(typeNames[i]),
                                  QString::fromUtf8(typeCaptions[i]),
                                  {120, 300.0 + i * 420, 1600, 315}),
                        i + 1);
    connect(typeGroup_, &forms::OptionGroup::changed, this, [this](int n) { ShowPatternPage(n); });
    const char* pageNames[] = {"pageDaily", "pageWeekly", "pageMonthly", "pageYearly"};
    for (int i = 0; i < 4; ++i) {
        // The four pages share one rectangle, so ShowPatternPage() must leave just one visible.
        // Being separate parents, they also keep the radio buttons of one page from switching off
        // those of another, since Qt makes radio buttons exclusive among siblings.
        pages_[i] = new QWidget(frame);
        forms::place(pages_[i], QString::fromLatin1(pageNames[i]), {1740, 240, 5700, 2100});
    }

    QWidget* daily = pages_[0];
    optDailyEveryNdays = addOption(daily, QStringLiteral("optDailyEveryNdays"),
                                   QStringLiteral("Tous les"), {60, 60, 1000, 315});
    txtDailyEveryNdays =
        addTextBox(daily, QStringLiteral("txtDailyEveryNdays"), {1080, 60, 600, 315});
    txtDailyEveryNdays->setText(QStringLiteral("1"));
    addLabel(daily, QStringLiteral("lblDays"), QStringLiteral("Jour(s)"), {1740, 60, 900, 315});
    optDailyEveryWorkDay =
        addOption(daily, QStringLiteral("optDailyEveryWorkDay"),
                  QStringLiteral("Tous les jours de travail"), {60, 480, 3000, 315});

    QWidget* weekly = pages_[1];
    addLabel(weekly, QStringLiteral("lblEvery"), QStringLiteral("Toutes les "),
             {60, 60, 1000, 315});
    txtWeeklyNWeeks = addTextBox(weekly, QStringLiteral("txtWeeklyNWeeks"), {1080, 60, 600, 315});
    txtWeeklyNWeeks->setText(QStringLiteral("1"));
    addLabel(weekly, QStringLiteral("lblWeeks"), QStringLiteral("Semaine(s) le :"),
             {1740, 60, 1800, 315});
    // Sunday first (mask 1), Saturday last (mask 64).
    const char* dayNames[] = {"chkWeeklySunday",    "chkWeeklyMonday",   "chkWeeklyTusday",
                              "chkWeeklyWednesday", "chkWeeklyThursday", "chkWeeklyFriday",
                              "chkWeeklySaturday"};
    const char* dayCaptions[] = {"Dimanche", "Lundi",    "Mardi", "Mercredi",
                                 "Jeudi",    "Vendredi", "Samedi"};
    // Changes the place on screen but not the index: weekDays_ stays Sunday first, because index d
    // is also the bit number in the day mask.
    const int order[] = {1, 2, 3, 4, 5, 6, 0}; // shown Monday first
    for (int k = 0; k < 7; ++k) {
        const int d = order[k];
        // Four boxes to a row. Sunday comes last with k = 6, so it lands in column 2 of the second
        // row, at 2860, 960, yet is stored in weekDays_[0].
        weekDays_[d] =
            addCheckBox(weekly, QString::fromLatin1(dayNames[d]), QString::fromUtf8(dayCaptions[d]),
                        {60.0 + (k % 4) * 1400, 540.0 + (k / 4) * 420, 1350, 315});
    }
    // Keeps a first switch to the weekly page from starting with an empty day mask, which OK
    // refuses. A weekly pattern overwrites all seven boxes when it is shown.
    weekDays_[1]->setChecked(true); // Monday by default

    QWidget* monthly = pages_[2];
    optMonthlyDay = addOption(monthly, QStringLiteral("optMonthlyDay"), QStringLiteral("Le"),
                              {60, 60, 600, 315});
    cmbMonthlyDayOfMonth = addComboBox(monthly, QStringLiteral("cmbMonthlyDayOfMonth"),
                                       ComboStyle::DropDownList, {720, 60, 700, 315});
    addLabel(monthly, QStringLiteral("lblEach1"), QStringLiteral("de chaque"),
             {1500, 60, 900, 315});
    txtMonthlyEveryMonth =
        addTextBox(monthly, QStringLiteral("txtMonthlyEveryMonth"), {2460, 60, 500, 315});
    txtMonthlyEveryMonth->setMaxLength(3);
    addLabel(monthly, QStringLiteral("lblMonths1"), QStringLiteral("Mois"), {3000, 60, 600, 315});
    optMonthlyThe = addOption(monthly, QStringLiteral("optMonthlyThe"), QStringLiteral("Le"),
                              {60, 540, 600, 315});
    cmbMonthlyDay = addComboBox(monthly, QStringLiteral("cmbMonthlyDay"), ComboStyle::DropDownList,
                                {720, 540, 1200, 315});
    cmbMonthlyDayOfWeek = addComboBox(monthly, QStringLiteral("cmbMonthlyDayOfWeek"),
                                      ComboStyle::DropDownList, {1980, 540, 1600, 315});
    addLabel(monthly, QStringLiteral("lblEach2"), QStringLiteral("de chaque"),
             {3660, 540, 900, 315});
    txtMonthlyOfEveryTheMonths =
        addTextBox(monthly, QStringLiteral("txtMonthlyOfEveryTheMonths"), {4560, 540, 500, 315});
    addLabel(monthly, QStringLiteral("lblMonths2"), QStringLiteral("Mois"), {5100, 540, 600, 315});
    // One of the two options is checked from the start, so the page has a definite choice even
    // when the pattern shown is of another type and leaves this page alone.
    optMonthlyDay->setChecked(true);

    QWidget* yearly = pages_[3];
    optYearlyDay =
        addOption(yearly, QStringLiteral("optYearlyDay"), QStringLiteral("Le"), {60, 60, 600, 315});
    cmbYearlyDate = addComboBox(yearly, QStringLiteral("cmbYearlyDate"), ComboStyle::DropDownList,
                                {720, 60, 700, 315});
    cmbYearlyEveryDate = addComboBox(yearly, QStringLiteral("cmbYearlyEveryDate"),
                                     ComboStyle::DropDownList, {1500, 60, 1600, 315});
    optYearlyThe = addOption(yearly, QStringLiteral("optYearlyThe"), QStringLiteral("Le"),
                             {60, 540, 600, 315});
    cmdYearlyThePartOfWeek = addComboBox(yearly, QStringLiteral("cmdYearlyThePartOfWeek"),
                                         ComboStyle::DropDownList, {720, 540, 1200, 315});
    cmbYearlyTheDay = addComboBox(yearly, QStringLiteral("cmbYearlyTheDay"),
                                  ComboStyle::DropDownList, {1980, 540, 1600, 315});
    addLabel(yearly, QStringLiteral("lblOf"), QStringLiteral("de"), {3660, 540, 300, 315});
    cmbYearlyTheMonth = addComboBox(yearly, QStringLiteral("cmbYearlyTheMonth"),
                                    ComboStyle::DropDownList, {4000, 540, 1600, 315});
    optYearlyDay->setChecked(true);
}

// Decides what is edited. A series master is used as it is, an occurrence or exception leads to
// the master of its series, and a plain appointment gets a new pattern on a clone. Without an
// event or a pattern the form unloads at once, with the result still Cancelled.
void frmEditRecurrence::onLoad() {
    // Reset at each load, so that flags and result from an earlier use of the same form do not
    // reach the caller.
    m_bNewRecurrence = false;
    m_bUpdateFromEvent = false;
    result_ = Result::Cancelled;
    if (!m_pMasterEvent) {
        unload();
        return;
    }
    // Read before m_pMasterEvent is replaced by its clone, so the tests below go by the state of
    // the event that was handed in.
    const int state = m_pMasterEvent->RecurrenceState;
    if (state == calendar::RecurrenceMaster) {
        m_pEditPattern = m_pMasterEvent->recurrencePattern();
    } else {
        // From here on m_pMasterEvent is another object than the one handed in, so the caller has
        // to take the event back from this member.
        m_pMasterEvent = m_pMasterEvent->clone();
        if (state == calendar::RecurrenceOccurrence || state == calendar::RecurrenceException) {
            // Tells the caller that the event it gets back may be the master of the series and no
            // longer the occurrence it opened.
            m_bUpdateFromEvent = true;
            m_pEditPattern = m_pMasterEvent->recurrencePattern();
            // The clone stays in place when the pattern is missing or has no master; a missing
            // pattern then ends the load further down.
            if (m_pEditPattern && m_pEditPattern->masterEvent())
                m_pMasterEvent = m_pEditPattern->masterEvent();
        } else {
            const QDateTime start = m_pMasterEvent->StartDateTime;
            const QDateTime end = m_pMasterEvent->EndDateTime;
            // Whole minutes, with the remainder dropped: 09:00:00 to 09:45:30 is 2730 seconds and
            // gives 45. The absolute value keeps the duration from being negative when the end
            // lies before the start.
            const qint64 minutes = std::llabs(start.secsTo(end)) / 60;
            m_pEditPattern = m_pMasterEvent->createRecurrence();
            m_bNewRecurrence = true;
            // A new pattern takes its time, length and first day from the appointment, so the
            // dialog opens with the values the user already chose.
            m_pEditPattern->EventStartTime = start.time();
            m_pEditPattern->EventDuration = static_cast<int>(minutes);
            m_pEditPattern->PatternStartDate = start.date();
            m_pMasterEvent->updateRecurrence(m_pEditPattern);
        }
    }
    // Needed for the branches that look up an existing pattern: the code from here to the end of
    // the load dereferences it.
    if (!m_pEditPattern) {
        unload();
        return;
    }
    ShowPatternPage(1);
    optPatternNoEnd->setChecked(true);
    // A pattern created a moment ago is not yet a repetition the user could remove.
    forms::setEnabled(btnRemoveRecurrence, !m_bNewRecurrence);
    fill(cmbEventStartTime, startTimeEntries());
    fill(cmbEventDuration, durationEntries());
    // The two Init calls preselect days and months from the calendar's selection. They must run
    // before UpdateControlsFromPattern(), which replaces these defaults for the pattern's own type
    // and would otherwise be overwritten, or select positions in empty lists.
    InitMonthlyLists();
    InitYearlyLists();
    UpdateControlsFromPattern();
}

// Brings the type options and the visible page into step, whether the call comes from code or from
// a click on an option. Numbers outside 1 to 4 change nothing.
void frmEditRecurrence::ShowPatternPage(int n) {
    if (n < 1 || n > 4)
        return;
    // The test is what ends the recursion: the nested call finds the value already equal to n and
    // goes straight on to the pages.
    if (typeGroup_->value() != n)
        typeGroup_->setValue(n); // runs this again through its handler
    for (int i = 0; i < 4; ++i)
        pages_[i]->setVisible(i == n - 1);
}

void frmEditRecurrence::InitMonthlyLists() {
    fill(cmbMonthlyDayOfMonth, numbers(1, 31));
    fill(cmbMonthlyDay, ordinalNames());
    fill(cmbMonthlyDayOfWeek, dayKindNames());
    forms::setListIndex(cmbMonthlyDay, 0);
    // A box that already has text keeps it, so 1 is a default and not a reset.
    for (QLineEdit* box : {txtMonthlyEveryMonth, txtMonthlyOfEveryTheMonths})
        if (box->text().isEmpty())
            box->setText(QStringLiteral("1"));
    const calendar::Selection s = main_.CalendarControl->activeView()->selection();
    if (s.isValid()) {
        const QDate d = s.begin.date();
        // The 17th selects index 16, as the list starts at day 1.
        forms::setListIndex(cmbMonthlyDayOfMonth, d.day() - 1);
        // The weekday number is shifted by 2, so a result of 1 selects index 3: the list is
        // expected to hold three entries ahead of the first single weekday. Changing the order of
        // dayKindNames() breaks this line and its twin in InitYearlyLists().
        forms::setListIndex(cmbMonthlyDayOfWeek, text::vbWeekday(d) + 2);
    }
}

// Same scheme as the monthly lists, with the month added to both rows of the page. Without a valid
// selection in the calendar, the day and month lists get no preselection here.
void frmEditRecurrence::InitYearlyLists() {
    fill(cmbYearlyDate, numbers(1, 31));
    fill(cmbYearlyEveryDate, monthNames());
    fill(cmdYearlyThePartOfWeek, ordinalNames());
    fill(cmbYearlyTheDay, dayKindNames());
    fill(cmbYearlyTheMonth, monthNames());
    forms::setListIndex(cmdYearlyThePartOfWeek, 0);
    const calendar::Selection s = main_.CalendarControl->activeView()->selection();
    if (s.isValid()) {
        const QDate d = s.begin.date();
        forms::setListIndex(cmbYearlyDate, d.day() - 1);
        forms::setListIndex(cmbYearlyTheDay, text::vbWeekday(d) + 2);
        // Month lists start at January, so March, month 3, is index 2.
        forms::setListIndex(cmbYearlyEveryDate, d.month() - 1);
        forms::setListIndex(cmbYearlyTheMonth, d.month() - 1);
    }
}

void frmEditRecurrence::recomputeEndTime() {
    // The handlers are connected in design(), before onLoad() has settled a pattern, so a call can
    // come too early.
    if (!m_pEditPattern || !txtEventEndTime)
        return;
    const auto start = readStartTime(forms::comboText(cmbEventStartTime));
    const auto duration = readDuration(forms::comboText(cmbEventDuration));
    // An unreadable start leaves the end time shown as it was. An unreadable duration does not
    // stop the method; it counts as 0 and the end equals the start.
    if (!start)
        return;
    m_pEditPattern->EventStartTime = *start;
    // QTime wraps at midnight: a start of 23:30 with 60 minutes shows 00:30, with no sign that
    // this is the next day.
    txtEventEndTime->setText(shortTime(start->addSecs(duration.value_or(0) * 60)));
}

// The reverse of UpdatePatternFromControls(). Controls of types other than the pattern's keep
// their defaults, so the user finds usable values after switching the type.
void frmEditRecurrence::UpdateControlsFromPattern() {
    const calendar::RecurrencePattern& p = *m_pEditPattern;
    // The start must be set before the duration: a change of the duration text runs
    // recomputeEndTime(), which reads the start box and stores it in this same pattern. The other
    // way round, an old start text could replace the pattern's own time before it is shown.
    forms::setComboText(cmbEventStartTime, shortTime(p.EventStartTime));
    forms::setComboText(cmbEventDuration,
                        QString::number(p.EventDuration) + QStringLiteral(" minutes"));
    // Still needed after the two texts are set, as the duration box sends no change signal when
    // its text stays the same.
    recomputeEndTime();
    ShowPatternPage(1);
    const RecurrenceOptions& o = p.Options;
    switch (o.type) {
    case calendar::RecurrenceDaily:
        ShowPatternPage(1);
        if (o.everyWorkDay) {
            optDailyEveryWorkDay->setChecked(true);
            // The interval plays no part in this choice, so the box gets a plain 1, ready for a
            // switch to the other option.
            txtDailyEveryNdays->setText(QStringLiteral("1"));
        } else {
            optDailyEveryNdays->setChecked(true);
            txtDailyEveryNdays->setText(QString::number(o.interval));
        }
        break;
    case calendar::RecurrenceWeekly:
        ShowPatternPage(2);
        txtWeeklyNWeeks->setText(QString::number(o.interval));
        // Bit d belongs to weekDays_[d]: a mask of 10 is 2 + 8 and checks Monday and Wednesday.
        for (int d = 0; d < 7; ++d)
            weekDays_[d]->setChecked((o.dayMask & (1 << d)) != 0);
        break;
    case calendar::RecurrenceMonthly:
        ShowPatternPage(3);
        optMonthlyDay->setChecked(true);
        forms::setListIndex(cmbMonthlyDayOfMonth, o.dayOfMonth - 1);
        txtMonthlyEveryMonth->setText(QString::number(o.interval));
        break;
    case calendar::RecurrenceMonthNth:
        ShowPatternPage(3);
        optMonthlyThe->setChecked(true);
        forms::setListIndex(cmbMonthlyDay, o.ordinal - 1);
        // The day kinds are stored as a mask but chosen by position. This conversion and
        // index2WhichDayMask(), used when reading back, have to stay inverse to one another.
        forms::setListIndex(cmbMonthlyDayOfWeek, WhichDayMask2index(o.dayMask));
        txtMonthlyOfEveryTheMonths->setText(QString::number(o.interval));
        break;
    case calendar::RecurrenceYearly:
        ShowPatternPage(4);
        optYearlyDay->setChecked(true);
        forms::setListIndex(cmbYearlyEveryDate, o.month - 1);
        forms::setListIndex(cmbYearlyDate, o.dayOfMonth - 1);
        break;
    case calendar::RecurrenceYearNth:
        ShowPatternPage(4);
        optYearlyThe->setChecked(true);
        forms::setListIndex(cmdYearlyThePartOfWeek, o.ordinal - 1);
        forms::setListIndex(cmbYearlyTheDay, WhichDayMask2index(o.dayMask));
        forms::setListIndex(cmbYearlyTheMonth, o.month - 1);
        break;
    // A type without a case is shown on the daily page, and OK would then store it as daily.
    default:
        ShowPatternPage(1);
        break;
    }
    ddPatternStartDate->setText(text::formatDate(p.PatternStartDate));
    switch (p.PatternEndMethod) {
    case calendar::PatternNoEnd:
        optPatternNoEnd->setChecked(true);
        break;
    case calendar::PatternEndAfterCount:
        optPatternEndAfter->setChecked(true);
        break;
    // Takes the end by date and any other end method, so one of the three options is checked in
    // each case.
    default:
        optPatternEndByDate->setChecked(true);
        break;
    }
    // Both end boxes first get defaults, 10 occurrences and five days from today; then the one
    // that matches the pattern's end method is overwritten. The other keeps its default in case
    // the user switches.
    txtPatternEndAfter->setText(QStringLiteral("10"));
    ddPatternEndDate->setText(text::formatDate(QDate::currentDate().addDays(5)));
    if (p.PatternEndMethod == calendar::PatternEndAfterCount)
        txtPatternEndAfter->setText(QString::number(p.PatternEndAfterOccurrences));
    else if (p.PatternEndMethod == calendar::PatternEndByDate)
        ddPatternEndDate->setText(text::formatDate(p.PatternEndDate));
}

// Reads and checks the controls from top to bottom and stops at the first refusal, so the user
// sees one message at a time. True means that the edited pattern holds the new values.
bool frmEditRecurrence::UpdatePatternFromControls() {
    // Everything is read into a copy first: a refused text or pattern
    // leaves the edited pattern as it was.
    ui::Ui& ui = ui::Ui::instance();
    // Returns false so that a failed check can show its message and leave the method in one return
    // statement.
    auto refuse = [&ui](QWidget* box, const QString& message) {
        ui.msgBox(message, ui::vbExclamation, QStringLiteral("Cadrelle"));
        box->setFocus();
        ui.beep();
        return false;
    };
    const QString badInterval = QStringLiteral("L'intervalle doit être d'au moins 1.");
    // The message is shown only for a value below 1, because the right side of the or runs just
    // when the left side is false. The helper chosen works the same way, with an index below 0
    // meaning no choice.
    auto interval = [&](QLineEdit* box, int value) {
        return value >= 1 || refuse(box, badInterval);
    };
    auto chosen = [&](QComboBox* list) {
        return forms::listIndex(list) >= 0 ||
               refuse(list, QStringLiteral("Choisissez une valeur dans la liste."));
    };

    const auto start = readStartTime(forms::comboText(cmbEventStartTime));
    if (!start)
        return refuse(cmbEventStartTime, QStringLiteral("L'heure de début doit s'écrire hh:mm."));
    const auto duration = readDuration(forms::comboText(cmbEventDuration));
    if (!duration)
        return refuse(cmbEventDuration,
                      QStringLiteral("La durée doit commencer par un nombre de minutes."));

    const calendar::RecurrencePatternPtr probe = calendar::RecurrencePattern::create();
    // Starting from the current values keeps what the form has no control for.
    probe->assignValues(*m_pEditPattern);
    calendar::RecurrencePattern& p = *probe;
    p.EventStartTime = *start;
    p.EventDuration = *duration;
    RecurrenceOptions& o = p.Options;
    switch (typeGroup_->value()) {
    case 1:
        o.type = calendar::RecurrenceDaily;
        if (optDailyEveryWorkDay->isChecked()) {
            o.everyWorkDay = true;
        } else {
            // Also reached when neither daily option is checked, which happens if the pattern
            // shown was not a daily one and the user switched to this page. It then counts as a
            // number of days.
            o.everyWorkDay = false;
            o.interval = text::valInt(txtDailyEveryNdays->text());
            if (!interval(txtDailyEveryNdays, o.interval))
                return false;
        }
        break;
    case 2: {
        o.type = calendar::RecurrenceWeekly;
        o.interval = text::valInt(txtWeeklyNWeeks->text());
        if (!interval(txtWeeklyNWeeks, o.interval))
            return false;
        // Builds the mask that the weekly page is shown from: Monday and Friday give 2 + 32 = 34.
        // No box checked gives 0, which could match no day and is refused with the focus on
        // Monday.
        int mask = 0;
        for (int d = 0; d < 7; ++d)
            if (weekDays_[d]->isChecked())
                mask |= 1 << d;
        if (mask == 0)
            return refuse(weekDays_[1], QStringLiteral("Cochez au moins un jour de la semaine."));
        o.dayMask = mask;
        break;
    }
    case 3:
        if (optMonthlyDay->isChecked()) {
            o.type = calendar::RecurrenceMonthly;
            if (!chosen(cmbMonthlyDayOfMonth))
                return false;
            // Position to day: index 0 is the 1st, index 30 the 31st. The same step of 1 turns
            // positions into ordinals and months below. chosen() must come first, or an empty
            // choice of -1 would be stored as 0.
            o.dayOfMonth = forms::listIndex(cmbMonthlyDayOfMonth) + 1;
            o.interval = text::valInt(txtMonthlyEveryMonth->text());
            if (!interval(txtMonthlyEveryMonth, o.interval))
                return false;
        } else {
            o.type = calendar::RecurrenceMonthNth;
            if (!chosen(cmbMonthlyDay) || !chosen(cmbMonthlyDayOfWeek))
                return false;
            o.ordinal = forms::listIndex(cmbMonthlyDay) + 1;
            o.dayMask = index2WhichDayMask(forms::listIndex(cmbMonthlyDayOfWeek));
            o.interval = text::valInt(txtMonthlyOfEveryTheMonths->text());
            if (!interval(txtMonthlyOfEveryTheMonths, o.interval))
                return false;
        }
        break;
    case 4:
        if (optYearlyDay->isChecked()) {
            o.type = calendar::RecurrenceYearly;
            if (!chosen(cmbYearlyDate) || !chosen(cmbYearlyEveryDate))
                return false;
            o.month = forms::listIndex(cmbYearlyEveryDate) + 1;
            o.dayOfMonth = forms::listIndex(cmbYearlyDate) + 1;
        } else {
            o.type = calendar::RecurrenceYearNth;
            if (!chosen(cmdYearlyThePartOfWeek) || !chosen(cmbYearlyTheDay) ||
                !chosen(cmbYearlyTheMonth))
                return false;
            o.ordinal = forms::listIndex(cmdYearlyThePartOfWeek) + 1;
            o.dayMask = index2WhichDayMask(forms::listIndex(cmbYearlyTheDay));
            o.month = forms::listIndex(cmbYearlyTheMonth) + 1;
        }
        break;
    default:
        break;
    }

    const auto startDate = text::parseDate(ddPatternStartDate->text());
    if (!startDate)
        return refuse(ddPatternStartDate, QStringLiteral("La date de début n'est pas une date."));
    p.PatternStartDate = *startDate;
    // The values of the end methods not chosen stay as they were in the copy; PatternEndMethod
    // tells which one counts.
    if (optPatternNoEnd->isChecked()) {
        p.PatternEndMethod = calendar::PatternNoEnd;
    } else if (optPatternEndAfter->isChecked()) {
        p.PatternEndMethod = calendar::PatternEndAfterCount;
        p.PatternEndAfterOccurrences = text::valInt(txtPatternEndAfter->text());
        if (p.PatternEndAfterOccurrences < 1)
            return refuse(txtPatternEndAfter,
                          QStringLiteral("Le nombre d'occurrences doit être d'au moins 1."));
    } else {
        const auto endDate = text::parseDate(ddPatternEndDate->text());
        if (!endDate)
            return refuse(ddPatternEndDate, QStringLiteral("La date de fin n'est pas une date."));
        // An end on the start date itself is accepted, so a range of a single day is possible.
        if (*endDate < *startDate)
            return refuse(ddPatternEndDate,
                          QStringLiteral("La date de fin ne peut pas précéder la date de début."));
        // The end goes into the copy before the check below, which is given p. A weekly pattern
        // for Mondays that runs from a Tuesday to the Friday of the same week has correct fields
        // and still gives no appointment. The check needs an end date, which is why it belongs to
        // this branch.
        p.PatternEndMethod = calendar::PatternEndByDate;
        p.PatternEndDate = *endDate;
        // Every field may be right and still no day fall in the range.
        if (calendar::occurrenceDates(p, *startDate, *endDate,
                                      main_.CalendarControl->dataProvider()->expansionSettings())
                .isEmpty())
            return refuse(ddPatternEndDate,
                          QStringLiteral(
                              "Cette récurrence ne donne aucun rendez-vous avant sa date de fin."));
    }
    // Reached once no check has refused. The values are copied into the existing object, so a
    // holder of editedPattern() sees them without fetching the pointer again.
    m_pEditPattern->assignValues(p);
    return true;
}

// Checks the controls, settles the exceptions, then updates the event. Each early return leaves
// the window open and result_ unchanged, so the user can correct the input or cancel.
void frmEditRecurrence::btnOK_Click() {
    if (!UpdatePatternFromControls())
        return;
    // The calendar reads a series with the exceptions of the days shown:
    // the question below is about all of them.
    calendar::CalendarDataProvider& provider = *main_.CalendarControl->dataProvider();
    // A failed read stops the update: exceptions that could not be read would be missing from the
    // question below, and the user would not learn of their loss.
    if (!provider.readAllExceptions(m_pEditPattern)) {
        ui::Ui::instance().msgBox(
            QStringLiteral("Les exceptions de cette récurrence n'ont pas pu être lues : ") +
                provider.lastError(),
            ui::vbExclamation, QStringLiteral("Cadrelle"));
        return;
    }
    // A series without exceptions is updated without a question.
    if (!m_pEditPattern->exceptions().isEmpty()) {
        const int answer = ui::Ui::instance().msgBox(
            QStringLiteral("Toutes les exceptions associées à cette récurrence seront perdues. "
                           "Êtes vous d'accord ? "),
            ui::vbOKCancel, QStringLiteral("Cadrelle"));
        if (answer != ui::vbOK)
            return;
        // Done before the event is updated, so the pattern passed to updateRecurrence() no longer
        // carries exceptions made for the old rule.
        m_pEditPattern->removeAllExceptions();
    }
    m_pMasterEvent->updateRecurrence(m_pEditPattern);
    result_ = Result::Updated;
    unload();
}

// Works on the event settled in onLoad(). Opened from an occurrence whose pattern has a master,
// that is the master, so the repetition of the whole series goes and not just one day. The
// controls are not read or checked, so a half-filled form does not stand in the way.
void frmEditRecurrence::btnRemoveRecurrence_Click() {
    m_pMasterEvent->removeRecurrence();
    result_ = Result::Removed;
    unload();
}

} // namespace cadrelle::appointments
