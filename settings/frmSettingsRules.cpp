// frmSettings: the "Règles" tab (the rule list of one weekday, its
// end-date filter, the four rule commands and the bulk end-date change).

#include "settings/RuleList.h"
#include "settings/SettingsValues.h"
#include "settings/frmChangeDate.h"
#include "settings/frmRegles.h"
#include "settings/frmSettings.h"

#include "foundation/ConfigStore.h"
#include "platform/activex/UserControl.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/ControlArray.h"
#include "platform/forms/DataControl.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Designer.h"
#include "platform/forms/MaskedEdit.h"
#include "platform/forms/OptionGroup.h"
#include "platform/jet/JetError.h"
#include "platform/text/VbValues.h"
#include "platform/ui/Ui.h"

#include <QLabel>
#include <QRadioButton>

namespace cadrelle::settings {

using namespace forms;

namespace {

// Maps the button's place on screen to the weekday number, where Sunday is 1. Place 0 gives day 2,
// whose caption below is "Lun".
constexpr int kDayOrder[7] = {2, 3, 4, 5, 6, 7, 1}; // Monday first, Sunday last
// Indexed by weekday number. Element 0 is a filler because the numbers start at 1.
const char* const kDayCaptions[8] = {"", "Dim", "Lun", "Mar", "Mer", "Jeu", "Ven", "Sam"};

// Formatter for the "Sem" column. A value other than 1, 2 or 3 is shown as stored, and an invalid
// one as an empty cell.
QString weekText(const QVariant& v) {
    switch (v.toInt()) {
    case 1:
        return QStringLiteral("Impaire");
    case 2:
        return QStringLiteral("Paire");
    case 3:
        return QStringLiteral("Toutes");
    default:
        return v.isValid() ? v.toString() : QString();
    }
}

// CurrentRule is shared with the rule editor, so what an earlier command left must go before the
// next one starts. The record and its flag are cleared together to stay in step.
void resetCurrentRule() {
    settingsValues().CurrentRule = RuleRecord();
    settingsValues().CurrentRuleExists = false;
}

} // namespace

DataGrid* frmSettings::TDBGrid1() const {
    return control<DataGrid>(QStringLiteral("TDBGrid1"));
}

// Builds the tab and connects it without loading a list; the first query comes from a click or a
// date change. data1_ and tabOptions_ are used here but not created, so both must exist before the
// call.
void frmSettings::designRulesTab(QWidget* page) {
    QLabel* title =
        addLabel(page, QStringLiteral("Label7"), QStringLiteral("Editer les Règles de Rendez-Vous"),
                 {120, 120, 6840, 315}, Qt::AlignCenter);
    title->setFont(formFont(QStringLiteral("MS Sans Serif"), 9.75, true));
    setForeColor(title, 0x000080); // dark red

    ruleDays_ = new OptionGroup(page->window());
    // Names and group values use the weekday number, not the place on screen. Sunday is optDay
    // element 1 although it stands last, at 480 + 6 * 930 = 6060. What the group reports can
    // therefore go straight into queries and JourNumero.
    for (int i = 0; i < 7; ++i) {
        const int day = kDayOrder[i];
        QRadioButton* b =
            addOption(page, arrayMemberName(QStringLiteral("optDay"), day),
                      QString::fromUtf8(kDayCaptions[day]), {480.0 + i * 930, 540, 870, 300});
        ruleDays_->add(b, day);
    }
    connect(ruleDays_, &OptionGroup::changed, this, [this](int day) { dayClicked(day); });

    QRadioButton* after =
        addOption(page, arrayMemberName(QStringLiteral("OpDate"), 0),
                  QStringLiteral("Date Fin supérieure au : "), {120, 990, 2460, 300});
    MaskedEdit* box = addMaskedEdit(page, QStringLiteral("mebDateFinRegle"),
                                    QStringLiteral("##/##/####"), {2640, 975, 1260, 315});
    QRadioButton* all = addOption(page, arrayMemberName(QStringLiteral("OpDate"), 1),
                                  QStringLiteral("Toutes date de fin"), {4200, 990, 2460, 300});
    tabOptions_->add(after, 0);
    tabOptions_->add(all, 1);
    tabOptions_->setValue(0); // as designed, before the handler is there
    // The group also holds the option kOption1Index, which has nothing to do with the list.
    // Choosing it releases both date options, and that is the case where the two tests in filterOn
    // differ.
    connect(tabOptions_, &OptionGroup::changed, this, [this](int index) {
        if (index == kOption1Index)
            resetAlwaysShow();
        else
            filterClicked();
    });
    // textChanged, unlike textEdited, also fires when code sets the text, so filling in today's
    // date in reloadList can come through here too.
    connect(box, &QLineEdit::textChanged, this, [this] { filterDateChanged(); });

    auto* grid = new DataGrid(page);
    place(grid, QStringLiteral("TDBGrid1"), {120, 1440, 6840, 4200});
    grid->setDataControl(data1_);
    // Only "Semaine" has a formatter, weekText; the other columns pass an empty one. The last
    // column gives no width.
    grid->setColumns({{QStringLiteral("Date Debut"), QStringLiteral("DateDebut"), {}, 1020},
                      {QStringLiteral("Date Fin"), QStringLiteral("DateFin"), {}, 1020},
                      {QStringLiteral("H Debut"), QStringLiteral("HeureDebut"), {}, 900},
                      {QStringLiteral("H Fin"), QStringLiteral("HeureFin"), {}, 900},
                      {QStringLiteral("Sem"), QStringLiteral("Semaine"), weekText, 660},
                      {QStringLiteral("Praticien"), QStringLiteral("PraticienNumero"), {}, 810},
                      {QStringLiteral("Type de RDV"), QStringLiteral("TypeText"), {}}});
    connect(grid, &DataGrid::dblClick, this, [this] { duplicateOrEdit(true); });

    struct Command {
        const char* name;
        const char* caption;
    };
    const Command commands[] = {{"btnSupprimerRegle", "&Supprimer"},
                                {"btnDupliquerRegle", "&Dupliquer"},
                                {"btnEditerRegle", "&Editer"},
                                {"btnAjouterRegle", "&Ajouter"}};
    QWidget* buttons[4];
    // The click handlers below pick the buttons by index, so the order of commands[] and those
    // four lines must change together.
    for (int i = 0; i < 4; ++i)
        buttons[i] = addKnobwell(page, QString::fromUtf8(commands[i].name),
                                 QString::fromUtf8(commands[i].caption),
                                 {120.0 + i * 1710, 5760, 1560, 450});
    onClick(buttons[0], this, [this] { deleteRule(); });
    onClick(buttons[1], this, [this] { duplicateOrEdit(false); });
    onClick(buttons[2], this, [this] { duplicateOrEdit(true); });
    onClick(buttons[3], this, [this] { addRule(); });
    QWidget* bulk = addKnobwell(page, QStringLiteral("Command1"),
                                QStringLiteral("&Modification générale d'une date de fin de règle"),
                                {120, 6330, 6840, 450});
    onClick(bulk, this, [this] { changeEndDate(); });
}

// ---- the list ------------------------------------------------------------------

bool frmSettings::filterOn(bool byDateBox) const {
    // A day or filter click asks whether "Date Fin supérieure au" is chosen;
    // a change of the date box whether "Toutes date de fin" is not. They
    // differ only after "Remise à zéro des anciennes options".
    return byDateBox ? !tabOptions_->isChosen(1) : tabOptions_->isChosen(0);
}

// Gives the text as it stands in the mask, possibly half typed. Callers pass it through parseDate
// and treat an unreadable one as no date.
QString frmSettings::filterText() const {
    return control<MaskedEdit>(QStringLiteral("mebDateFinRegle"))->maskedText();
}

// Keeps the day because the filter handlers, which carry none, rebuild the query from it.
void frmSettings::dayClicked(int day) {
    chosenDay_ = day;
    reloadList();
}

void frmSettings::filterClicked() {
    reloadList();
}

// Rebuilds the list after a day or filter click. With the filter on and no readable date, today's
// date is put into the box first, so the query and the screen show the same limit.
void frmSettings::reloadList() {
    const bool on = filterOn(false);
    if (on && !text::parseDate(filterText()))
        control<MaskedEdit>(QStringLiteral("mebDateFinRegle"))
            ->setMaskedText(text::formatDate(QDate::currentDate()));
    // Read again because the box may just have been filled. With the filter off the date may still
    // be missing; an empty QDate then goes along with on = false.
    const auto date = text::parseDate(filterText());
    reload(ruleListQuery(chosenDay_, on, date.value_or(QDate())));
}

// Follows the typing. While the date is incomplete the list stays as it is, and the box is not
// corrected as in reloadList, since that would overwrite what the user is entering.
void frmSettings::filterDateChanged() {
    const auto date = text::parseDate(filterText());
    if (!filterOn(true) || !date)
        return;
    reload(ruleListQuery(chosenDay_, true, *date));
}

// Runs the query and reports a database error here without passing it on. Callers carry on
// afterwards, for example with findKey, so they cannot count on a fresh list.
void frmSettings::reload(const QString& query) {
    data1_->setRecordSource(query);
    try {
        data1_->refresh();
    } catch (const jet::JetError& e) {
        ui::Ui::instance().msgBox(QStringLiteral("La liste des règles n'a pas pu être lue : ") +
                                      e.message(),
                                  ui::vbExclamation, QStringLiteral("Erreur"));
    }
}

// ---- the commands ---------------------------------------------------------------

bool frmSettings::tellWriteFailure(const std::exception& e) {
    // Jet errors get the wording of ruleWriteFailureText; other exceptions show their own text.
    // The result is always false.
    const auto* jetError = dynamic_cast<const jet::JetError*>(&e);
    ui::Ui::instance().msgBox(jetError ? ruleWriteFailureText(*jetError)
                                       : QStringLiteral("La règle n'a pas pu être enregistrée : ") +
                                             QString::fromUtf8(e.what()),
                              ui::vbExclamation, QStringLiteral("Erreur"));
    return false;
}

// The common start of Ajouter, Dupliquer and Editer: the general tab
// saved, CurrentRule emptied, the day of the day buttons (0 after telling
// that none is chosen).
int frmSettings::commandDay() {
    // SaveSettings has already told the user about a failure, so 0 is returned without a second
    // message.
    if (!SaveSettings())
        return 0;
    resetCurrentRule();
    const int day = ruleDays_->value();
    if (day < 1) {
        ui::Ui::instance().msgBox(QStringLiteral("Veuillez sélectionner un jour"),
                                  ui::vbExclamation, QStringLiteral("Erreur"));
        // Buttons are looked up by weekday number, so 1 is Sunday and not the first button on
        // screen.
        if (QWidget* sunday = ruleDays_->button(1))
            sunday->setFocus();
        return 0;
    }
    return day;
}

// The editor works on the shared CurrentRule, which starts with only the day filled in. A
// JourNumero of 0 or less after the dialog means the user gave up. isLoaded is asked as well
// because the form may have been closed while the dialog was open.
void frmSettings::addRule() {
    const int day = commandDay();
    if (day == 0)
        return;
    CurrentRule().JourNumero = QString::number(day);
    ruleEditor().showModal(window());
    if (!isLoaded() || text::valInt(CurrentRule().JourNumero) <= 0)
        return;
    try {
        // Qualified because the member of the same name hides the free function.
        settings::addRule(*data1_, CurrentRule());
    } catch (const std::exception& e) {
        tellWriteFailure(e);
        return;
    }
    reload(data1_->recordSource());
    // The count is tested because the list can be empty even after an addition, for instance when
    // the new rule's end date falls outside the filter.
    if (data1_->recordCount() > 0)
        data1_->moveLast();
}

// Serves Editer and double click (edit true) and Dupliquer (edit false). The day from commandDay
// only decides whether to go on; the rule's own day comes from the record. base holds the stored
// values the editor started from, and an edit repeats for as long as another workstation's change
// gets in the way and the user wants to retry.
void frmSettings::duplicateOrEdit(bool edit) {
    if (commandDay() == 0)
        return;
    // Nothing listed, or no current row: nothing to copy, nothing said.
    if (data1_->currentRow() < 0)
        return;
    // Taken before the dialog opens: it names the record to update and finds the row again after
    // the reload. After a duplication it leads back to the original, not to the copy.
    const QVariant key = data1_->currentKey();
    RuleRecord base;
    try {
        base = readRule(*data1_);
    } catch (const jet::JetError&) {
        return;
    }
    CurrentRule() = base;
    settingsValues().CurrentRuleExists = true;
    // first separates giving up at once, when nothing has changed and the list can stay, from
    // giving up after a conflict, when the list is out of date and must be reloaded.
    for (bool first = true;; first = false) {
        ruleEditor().showModal(window());
        if (!isLoaded())
            return;
        if (text::valInt(CurrentRule().JourNumero) <= 0) {
            if (first)
                return;
            break; // given up after taking the stored rule again
        }
        // A copy is a new record and cannot conflict with another change, so one pass is enough,
        // whether or not the write succeeds.
        if (!edit) {
            try {
                settings::addRule(*data1_, CurrentRule());
            } catch (const std::exception& e) {
                tellWriteFailure(e);
            }
            break;
        }
        // Only what was changed in the editor is written, and not over
        // another workstation's change of the same column.
        RuleWriteResult written;
        try {
            written = updateRuleIfUnchanged(data1_->database(), key.toInt(), base, CurrentRule());
        } catch (const std::exception& e) {
            tellWriteFailure(e);
            break;
        }
        if (written.outcome == RuleWrite::Deleted) {
            // No exception was thrown in this case; the error object is made only to get the usual
            // wording for a missing record.
            tellWriteFailure(jet::JetError(jet::ErrorKind::NoCurrentRecord, {}));
            break;
        }
        if (written.outcome == RuleWrite::Written)
            break;
        const int answer = ui::Ui::instance().msgBox(
            ruleConflictText(), ui::vbYesNo | ui::vbExclamation, QStringLiteral("Règle modifiée"));
        if (answer != ui::vbYes)
            break;
        // The merge needs the old base to tell the user's changes from the other workstation's, so
        // base is replaced only afterwards. The next update is then compared with the values just
        // read.
        CurrentRule() = mergedRule(written.stored, base, CurrentRule());
        settingsValues().CurrentRuleExists = true;
        base = written.stored;
    }
    reload(data1_->recordSource());
    data1_->findKey(key);
}

// Unlike the other commands it neither saves the general tab nor needs a chosen day. An empty or
// unopened list ends it before the question is asked.
void frmSettings::deleteRule() {
    if (!data1_->hasRecordset() || data1_->recordCount() == 0)
        return;
    const int answer = ui::Ui::instance().msgBox(
        QStringLiteral("Êtes-vous sur de vouloir supprimer la règle sélectionnée ? "),
        ui::vbYesNo | ui::vbQuestion, QStringLiteral("Supprimer une règle"));
    if (answer != ui::vbYes)
        return;
    try {
        data1_->deleteRecord();
    } catch (const jet::JetError& e) {
        // A rule already deleted elsewhere is gone as asked.
        if (e.kind() != jet::ErrorKind::NoCurrentRecord)
            tellWriteFailure(e);
    }
    // Done after a failure too, so that a rule deleted elsewhere also leaves the grid.
    reload(data1_->recordSource());
}

// Changes an end date across rules, so no weekday is needed. That is why it saves and resets by
// itself and does not call commandDay, which would insist on a day.
void frmSettings::changeEndDate() {
    if (!SaveSettings())
        return;
    resetCurrentRule();
    endDateChanger().showModal(window());
    // A reference, so the tests below see the dates the dialog has left. If either one is empty,
    // nothing is changed.
    const SettingsValues& v = settingsValues();
    if (!isLoaded() || v.OldRuleEndDate.isEmpty() || v.NewRuleEndDate.isEmpty())
        return;
    const QVariant key = data1_->currentKey();
    try {
        // Writes to the configuration database directly and not through data1_, so the grid shows
        // the new dates only after the reload below.
        changeRuleEndDate(foundation::ConfigDatabase(), v.OldRuleEndDate, v.NewRuleEndDate);
    } catch (const std::exception& e) {
        tellWriteFailure(e);
        return;
    }
    // An empty record source means no list has been asked for yet, so there is nothing to refresh.
    if (data1_->recordSource().isEmpty())
        return;
    reload(data1_->recordSource());
    data1_->findKey(key);
}

} // namespace cadrelle::settings
