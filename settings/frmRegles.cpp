/*
 * Lets the user edit one booking rule in a modal form and hands the result back through the shared
 * CurrentRule record. design() builds the controls, then onLoad() fills the lists and the colour
 * table from Ini and shows the rule. Picking a practitioner or a type repaints the colour sample,
 * and ok() reads that sample back as the rule's colour. ok() writes the record once its checks
 * have passed, while cancel() marks it with day "-1", so the caller has to look at JourNumero
 * after the form closes.
 */
#include "settings/frmRegles.h"

#include "settings/SettingsValues.h"

#include "foundation/ConfigStore.h"
#include "foundation/modCadrelle.h"
#include "platform/activex/UserControl.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/ColorDialog.h"
#include "platform/forms/ControlArray.h"
#include "platform/forms/Designer.h"
#include "platform/forms/Lists.h"
#include "platform/forms/MaskedEdit.h"
#include "platform/forms/OptionGroup.h"
#include "platform/forms/PictureBox.h"
#include "platform/text/VbValues.h"
#include "platform/ui/Ui.h"

#include <QComboBox>
#include <QRadioButton>

namespace cadrelle::settings {

using namespace forms;

namespace {

const QString kDateMask = QStringLiteral("##/##/####");
const QString kTimeMask = QStringLiteral("##:##:##");

// The day buttons left to right: Monday first, Sunday last (index = day
// number, 1 = Sunday).
constexpr int kDayOrder[7] = {2, 3, 4, 5, 6, 7, 1};
// Indexed by day number, so entry 0 is a filler: day 1 gives "Dim" and day 7 "Sam".
const char* const kDayCaptions[8] = {"", "Dim", "Lun", "Mar", "Mer", "Jeu", "Ven", "Sam"};

QString dayButtonName(int day) {
    return arrayMemberName(QStringLiteral("optDay"), day);
}

} // namespace

frmRegles::frmRegles() : Form(QStringLiteral("frmRegles"), Counting::Counted) {}

// Built at the first call and kept until the program ends. The same object is loaded again for
// each rule, so onLoad() has to set up everything a showing depends on.
frmRegles& rulesEditor() {
    static frmRegles form;
    return form;
}

QComboBox* frmRegles::Combo1() const {
    return control<QComboBox>(QStringLiteral("Combo1"));
}
QComboBox* frmRegles::Combo2() const {
    return control<QComboBox>(QStringLiteral("Combo2"));
}
QComboBox* frmRegles::Combo3() const {
    return control<QComboBox>(QStringLiteral("Combo3"));
}
// Boxes 1 and 2 hold the start date and time, 3 and 4 the end date and time.
MaskedEdit* frmRegles::MaskEdBox(int n) const {
    return control<MaskedEdit>(QStringLiteral("MaskEdBox") + QString::number(n));
}
PictureBox* frmRegles::PicColor1() const {
    return control<PictureBox>(QStringLiteral("PicColor1"));
}
QWidget* frmRegles::cmdOk() const {
    return control(QStringLiteral("cmdOk"));
}
QWidget* frmRegles::cmdCancel() const {
    return control(QStringLiteral("cmdCancel"));
}

// days_ is set in design() and not reset at unload, so isLoaded() is tested as well before the
// pointer is used. A negative group value is turned into 0, the answer for no day.
int frmRegles::chosenDay() const {
    return days_ && isLoaded() ? std::max(0, days_->value()) : 0;
}

void frmRegles::design(FormWindow& w) {
    w.setWindowTitle(QStringLiteral("Règle de plage de Rendez-vous"));
    w.setClientSizeTwips(7680, 3690);
    w.setFont(formFont(QStringLiteral("Arial"), 8.25));
    // With no close box, the way out offered is one of the two buttons, and each leaves a
    // JourNumero the caller can interpret.
    w.setCloseBox(false);

    addLabel(&w, QStringLiteral("Label1"), QStringLiteral("Jour de la semaine"),
             {120, 180, 1800, 255});
    days_ = new OptionGroup(&w);
    // The position comes from i, but the button's name and its value in the group come from the
    // day number. The last button, i = 6, stands at 1980 + 6 * 780 = 6660 twips and is day 1,
    // Sunday.
    for (int i = 0; i < 7; ++i) {
        const int day = kDayOrder[i];
        QRadioButton* b = addOption(&w, dayButtonName(day), QString::fromUtf8(kDayCaptions[day]),
                                    {1980.0 + i * 780, 150, 735, 300});
        days_->add(b, day);
    }
    QComboBox* week =
        addComboBox(&w, QStringLiteral("Combo1"), ComboStyle::DropDownList, {4860, 600, 2700, 315});
    for (const char* t : {"Semaine impaire", "Semaine paire", "Semaine toutes"})
        addItem(week, QString::fromUtf8(t));

    addLabel(&w, QStringLiteral("Label2"), QStringLiteral("Début de la règle le :"),
             {120, 1080, 1860, 285});
    addMaskedEdit(&w, QStringLiteral("MaskEdBox1"), kDateMask, {2040, 1050, 1260, 315});
    addLabel(&w, QStringLiteral("Label3"), QStringLiteral("à"), {3360, 1080, 240, 285},
             Qt::AlignCenter);
    addMaskedEdit(&w, QStringLiteral("MaskEdBox2"), kTimeMask, {3660, 1050, 1035, 315});
    addLabel(&w, QStringLiteral("Label4"), QStringLiteral("heures"), {4770, 1080, 720, 285});

    addLabel(&w, QStringLiteral("Label5"), QStringLiteral("Fin de la règle le :"),
             {120, 1530, 1860, 285});
    addMaskedEdit(&w, QStringLiteral("MaskEdBox3"), kDateMask, {2040, 1500, 1260, 315});
    addLabel(&w, QStringLiteral("Label6"), QStringLiteral("à"), {3360, 1530, 240, 285},
             Qt::AlignCenter);
    addMaskedEdit(&w, QStringLiteral("MaskEdBox4"), kTimeMask, {3660, 1500, 1035, 315});
    addLabel(&w, QStringLiteral("Label7"), QStringLiteral("heures"), {4770, 1530, 720, 285});

    addLabel(&w, QStringLiteral("Label8"), QStringLiteral("Praticien :"), {120, 2010, 1860, 285});
    QComboBox* practitioner = addComboBox(&w, QStringLiteral("Combo2"), ComboStyle::DropDownList,
                                          {2040, 1980, 3600, 315});
    addLabel(&w, QStringLiteral("Label9"), QStringLiteral("Type de rendez-vous :"),
             {120, 2460, 1860, 285});
    QComboBox* type = addComboBox(&w, QStringLiteral("Combo3"), ComboStyle::DropDownList,
                                  {2040, 2430, 3600, 315});
    PictureBox* sample = addPictureBox(&w, QStringLiteral("PicColor1"), {5760, 2430, 1200, 315});

    QWidget* cancel = addKnobwell(&w, QStringLiteral("cmdCancel"), QStringLiteral("&Annuler"),
                                  {120, 3030, 1500, 450});
    QWidget* okButton =
        addKnobwell(&w, QStringLiteral("cmdOk"), QStringLiteral("&OK"), {6060, 3030, 1500, 450});
    setCancelButton(cancel);
    setDefaultButton(okButton);
    // The local widget cancel hides the method of that name, hence the explicit this->.
    onClick(cancel, this, [this] { this->cancel(); });
    onClick(okButton, this, [this] { ok(); });
    onPick(practitioner, this, [this](int) { showSampleColour(); });
    onPick(type, this, [this](int) { showSampleColour(); });
    // A colour picked here goes to the sample box alone; colours_ and Ini keep theirs. Picking
    // another practitioner or type afterwards paints over it. If the dialog gives no colour, the
    // sample stays as it is.
    connect(sample, &PictureBox::Click, this, [this, sample] {
        if (auto chosen =
                chooseColor(window(), backColor(sample), QStringLiteral("Choissisez la couleur")))
            setBackColor(sample, *chosen);
    });
}

void frmRegles::onLoad() {
    using foundation::ReadConfigValue;
    // Supplies the default for a type that has no name in Ini: section RDVType1 falls back on
    // element 0, RDVType7 on element 6.
    const auto& names = foundation::program().AppointmentTypeNames;
    QComboBox* type = Combo3();
    for (int n = 1; n <= 7; ++n) {
        const QString section = QStringLiteral("RDVType") + QString::number(n);
        addItem(type, ReadConfigValue(section, QStringLiteral("Type"),
                                      names[static_cast<std::size_t>(n - 1)]));
        // Each type has one colour per practitioner, under Couleur1 and Couleur2. A missing one
        // defaults to white, &HFFFFFF in Visual Basic notation.
        for (int p = 1; p <= 2; ++p)
            colours_[n - 1][p - 1] = static_cast<std::uint32_t>(text::valInt(
                ReadConfigValue(section, QStringLiteral("Couleur") + QString::number(p),
                                QStringLiteral("&HFFFFFF"))));
    }
    addItem(type, QStringLiteral("Absent"));
    // "Absent" is the eighth entry, list index 7, and has no Ini section, so its row is set by
    // hand to white for both practitioners.
    colours_[7] = {0xFFFFFF, 0xFFFFFF};

    QComboBox* practitioner = Combo2();
    for (int p = 1; p <= 2; ++p) {
        const QString name = ReadConfigValue(QStringLiteral("Praticien") + QString::number(p),
                                             QStringLiteral("Nom"), {});
        if (!name.isEmpty())
            addItem(practitioner, name);
    }

    // Defaults for a new rule: first practitioner, first type and, with index 2, "Semaine toutes".
    // A stored rule overrides them below.
    setListIndex(practitioner, 0);
    setListIndex(type, 0);
    setListIndex(Combo1(), 2);

    const SettingsValues& v = settingsValues();
    const RuleRecord& rule = v.CurrentRule;
    const int day = text::valInt(rule.JourNumero);
    if (v.CurrentRuleExists || rule.TypeColor != 0) {
        days_->setValue(day);
        // Semaine counts from 1 and the list from 0: a stored 2 selects index 1, "Semaine paire".
        // ok() adds the 1 back.
        setListIndex(Combo1(), rule.Semaine - 1);
        MaskEdBox(1)->setMaskedText(
            rule.DateDebut.isValid() ? text::formatDate(rule.DateDebut.date()) : QString());
        MaskEdBox(2)->setMaskedText(
            rule.HeureDebut.isValid() ? text::formatTime(rule.HeureDebut.time()) : QString());
        MaskEdBox(3)->setMaskedText(rule.DateFin.isValid() ? text::formatDate(rule.DateFin.date())
                                                           : QString());
        MaskEdBox(4)->setMaskedText(rule.HeureFin.isValid() ? text::formatTime(rule.HeureFin.time())
                                                            : QString());
        // The practitioner number is text counting from 1, so "2" selects index 1. TypeRV on the
        // next line is already a list index and is used unshifted.
        setListIndex(practitioner, text::valInt(rule.PraticienNumero) - 1);
        setListIndex(type, rule.TypeRV);
    } else if (day > 0) {
        // A new rule takes over only a day that is already in the record. The "-1" that cancel()
        // writes fails the test above and selects no button.
        days_->setValue(day);
    }
}

// Paints the sample for the current pair of choices. The limits are those of colours_, 8 types by
// 2 practitioners; while either list has no choice, index -1, the sample keeps its colour.
void frmRegles::showSampleColour() {
    const int practitioner = listIndex(Combo2());
    const int type = listIndex(Combo3());
    if (practitioner < 0 || type < 0 || practitioner > 1 || type > 7)
        return;
    setBackColor(PicColor1(), colours_[type][practitioner]);
}

// Moves the focus after the message has been closed, so that the user lands on the control to
// correct. The result is always false; ok() ignores it and returns by itself.
bool frmRegles::refuse(const QString& message, QWidget* focus) {
    ui::Ui::instance().msgBox(message, ui::vbExclamation, QStringLiteral("Erreur"));
    if (focus)
        focus->setFocus();
    return false;
}

// Runs all its checks before touching the record, so a refused entry leaves CurrentRule as it was
// and the form open. Both dates are checked before both times, which is why box 3 comes before box
// 2.
void frmRegles::ok() {
    const int day = chosenDay();
    if (day == 0) {
        refuse(QStringLiteral("Veuillez sélectionner un jour"), days_->button(1));
        return;
    }
    if (listIndex(Combo1()) < 0) {
        refuse(QStringLiteral("Veuillez saisir la parité de la semaine"), Combo1());
        return;
    }
    const QString dateError = QStringLiteral("Veuillez entrer une date valide");
    const QString timeError = QStringLiteral("Veuillez entrer une heure valide");
    const auto first = text::parseDate(MaskEdBox(1)->maskedText());
    if (!first) {
        refuse(dateError, MaskEdBox(1));
        return;
    }
    const auto last = text::parseDate(MaskEdBox(3)->maskedText());
    if (!last) {
        refuse(dateError, MaskEdBox(3));
        return;
    }
    const auto start = text::parseTime(MaskEdBox(2)->maskedText());
    if (!start) {
        refuse(timeError, MaskEdBox(2));
        return;
    }
    const auto end = text::parseTime(MaskEdBox(4)->maskedText());
    if (!end) {
        refuse(timeError, MaskEdBox(4));
        return;
    }
    RuleRecord& rule = CurrentRule();
    rule.DateDebut = ruleDate(*first);
    rule.DateFin = ruleDate(*last);
    rule.HeureDebut = ruleTime(*start);
    rule.HeureFin = ruleTime(*end);
    // DayNames is indexed by the day number itself, 1 to 7 here, since day 0 was refused above.
    rule.Jour = foundation::program().DayNames[static_cast<std::size_t>(day)];
    rule.JourNumero = QString::number(day);
    rule.Semaine = static_cast<std::int16_t>(listIndex(Combo1()) + 1);
    rule.Praticien = comboText(Combo2());
    rule.PraticienNumero = QString::number(listIndex(Combo2()) + 1);
    rule.TypeRV = static_cast<std::int16_t>(listIndex(Combo3()));
    rule.TypeText = comboText(Combo3());
    // Taken from the sample box and not from colours_, so a colour the user picked by clicking the
    // sample is the one stored.
    rule.TypeColor = static_cast<std::int32_t>(backColor(PicColor1()));
    unload();
}

// Only JourNumero changes; the other members keep what they held. ok() stores 1 to 7, so "-1"
// cannot be mistaken for an accepted rule.
void frmRegles::cancel() {
    CurrentRule().JourNumero = QStringLiteral("-1");
    unload();
}

} // namespace cadrelle::settings
