/*
 * Asks for an end date to replace and its new value, and leaves both in settingsValues() as texts;
 * it changes no rule itself. ok() stores the pair only when both fields hold a date, while back()
 * empties it, so empty texts tell a reader that the user withdrew.
 */
#include "settings/frmChangeDate.h"

#include "settings/SettingsValues.h"

#include "platform/activex/UserControl.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/ControlArray.h"
#include "platform/forms/Designer.h"
#include "platform/forms/MaskedEdit.h"
#include "platform/text/VbColor.h"
#include "platform/text/VbValues.h"
#include "platform/ui/Ui.h"

#include <QLabel>

namespace cadrelle::settings {

using namespace forms;

frmChangeDate::frmChangeDate() : Form(QStringLiteral("frmChangeDate"), Counting::NotCounted) {}

// One form, built on the first call, serves every caller of this function.
frmChangeDate& endDateChanger() {
    static frmChangeDate form;
    return form;
}

// Index 0 is the date to look for, index 1 the one that replaces it; ok() relies on this order.
MaskedEdit* frmChangeDate::mebDateFinRegle(int index) const {
    return control<MaskedEdit>(arrayMemberName(QStringLiteral("mebDateFinRegle"), index));
}

void frmChangeDate::design(FormWindow& w) {
    w.setWindowTitle(QStringLiteral("Modifier une date de fin de règle"));
    w.setClientSizeTwips(5775, 3540);
    w.setCloseBox(false);
    w.setFont(formFont(QStringLiteral("Arial"), 8.25));

    QLabel* warning = addLabel(
        &w, QStringLiteral("Label1"),
        QStringLiteral("Attention : vous allez modifier une date de fin de règle de façon "
                       "générale. TOUTES les  règles ayant la date de fin choisie se verront "
                       "affectée d'une nouvelle date de fin. Le but  de cette fonction est de "
                       "permettre d'étendre une configuration de l'agenda de période en "
                       "période.  "),
        {120, 120, 5535, 1335}, Qt::AlignCenter);
    warning->setWordWrap(true);
    warning->setFrameStyle(QFrame::Box | QFrame::Plain);
    // VB-packed colours carry red in the low byte: 0x000080 is half red, and 0xC0FFFF is full red
    // and green with a little less blue.
    setForeColor(warning, 0x000080); // dark red
    setBackColor(warning, 0xC0FFFF); // light yellow

    addLabel(&w, QStringLiteral("Label2"), QStringLiteral("Date à modifier : "),
             {360, 1740, 2880, 285}, Qt::AlignRight | Qt::AlignVCenter);
    addMaskedEdit(&w, arrayMemberName(QStringLiteral("mebDateFinRegle"), 0),
                  QStringLiteral("##/##/####"), {3300, 1710, 1260, 315});
    addLabel(&w, QStringLiteral("Label3"), QStringLiteral("Nouvelle date de fin de règle : "),
             {360, 2220, 2880, 285}, Qt::AlignRight | Qt::AlignVCenter);
    addMaskedEdit(&w, arrayMemberName(QStringLiteral("mebDateFinRegle"), 1),
                  QStringLiteral("##/##/####"), {3300, 2190, 1260, 315});

    QWidget* back = addKnobwell(&w, QStringLiteral("cmdCancel"), QStringLiteral("Retour"),
                                {120, 2880, 1500, 450});
    QWidget* okButton =
        addKnobwell(&w, QStringLiteral("cmdOk"), QStringLiteral("OK"), {4155, 2880, 1500, 450});
    // The this-> is needed: the local button named back hides the method of the same name.
    onClick(back, this, [this] { this->back(); });
    onClick(okButton, this, [this] { ok(); });
}

void frmChangeDate::ok() {
    std::optional<QDate> dates[2];
    // Both fields are parsed before either is stored. If the second fails, it gets the focus, the
    // dialog stays open and the first date is not kept.
    for (int i = 0; i < 2; ++i) {
        dates[i] = text::parseDate(mebDateFinRegle(i)->maskedText());
        if (!dates[i]) {
            mebDateFinRegle(i)->setFocus();
            ui::Ui::instance().beep();
            return;
        }
    }
    SettingsValues& v = settingsValues();
    // In Qt formats MM is the month and mm the minutes; 31 December 2024 gives 2024/12/31.
    v.OldRuleEndDate = dates[0]->toString(QStringLiteral("yyyy/MM/dd"));
    v.NewRuleEndDate = dates[1]->toString(QStringLiteral("yyyy/MM/dd"));
    unload();
}

void frmChangeDate::back() {
    SettingsValues& v = settingsValues();
    // The values outlive the dialog, so without clearing them the dates of an earlier OK would
    // still be there after "Retour".
    v.OldRuleEndDate.clear();
    v.NewRuleEndDate.clear();
    unload();
}

} // namespace cadrelle::settings
