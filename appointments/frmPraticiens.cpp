/*
 * Offers two large buttons and copies the practitioner picked into one shared record. onLoad()
 * refreshes captions and colors from the settings and clears the previous outcome; a click then
 * fills the record, marks the choice as made and unloads the form. Callers should test chosen()
 * before they use the record, because closing without a click leaves the earlier values in it.
 */
#include "frmPraticiens.h"

#include "ChosenPractitioner.h"

#include "foundation/ConfigStore.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/Designer.h"
#include "platform/text/VbValues.h"

#include <QGuiApplication>
#include <QScreen>

namespace cadrelle::appointments {

// The record is created on the first call and shared by all callers, so each choice overwrites the
// one before.
ChosenPractitionerValues& ChosenPractitioner() {
    static ChosenPractitionerValues values;
    return values;
}

frmPraticiens& frmPraticiens::instance() {
    static frmPraticiens form;
    return form;
}

frmPraticiens::frmPraticiens() : Form(QStringLiteral("frmPraticiens"), Counting::NotCounted) {}

void frmPraticiens::design(forms::FormWindow& w) {
    w.setWindowTitle(QStringLiteral("Choisir un Praticien"));
    w.setCloseBox(false);
    w.setCloseAction([this] { unload(); });
    w.setClientSizeTwips(7260, 1980);
    activex::PropertyBag bold;
    bold.writeFont(QStringLiteral("FONT"), forms::formFont(QStringLiteral("Arial"), 12, true));
    // The tops are 120 and 1020 twips; with a height of 870 this leaves a gap of 30 between the
    // buttons.
    for (int i = 0; i < 2; ++i) {
        QWidget* b = btn_Prat.add(i, forms::addKnobwell(&w, QString(), QString(),
                                                        {375, 120.0 + i * 900, 6495, 870}, bold));
        forms::onClick(b, this, [this, i] { btn_Prat_Click(i); });
    }
    // Centering uses the window's own rectangle, so it must come after the client size is set.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        w.move(screen->availableGeometry().center() - w.rect().center());
}

void frmPraticiens::onLoad() {
    using foundation::ReadConfigValue;
    // The single instance outlives each showing, so the flag would otherwise still hold the last
    // result.
    chosen_ = false;
    forms::setCaption(btn_Prat(0),
                      ReadConfigValue(QStringLiteral("Praticien1"), QStringLiteral("Nom"),
                                      QStringLiteral("Praticien 1")));
    forms::setCaption(btn_Prat(1),
                      ReadConfigValue(QStringLiteral("Praticien2"), QStringLiteral("Nom"),
                                      QStringLiteral("Praticien 2")));
    m_vColors[0] = static_cast<std::uint32_t>(text::valInt(ReadConfigValue(
        QStringLiteral("RDVType1"), QStringLiteral("Couleur1"), QStringLiteral("&HFFFFFF"))));
    m_vColors[1] = static_cast<std::uint32_t>(text::valInt(ReadConfigValue(
        QStringLiteral("RDVType1"), QStringLiteral("Couleur2"), QStringLiteral("&HFFFFFF"))));
}

void frmPraticiens::btn_Prat_Click(int index) {
    ChosenPractitionerValues& chosen = ChosenPractitioner();
    chosen.name = forms::caption(btn_Prat(index));
    // Button indexes start at 0 and practitioner numbers at 1: the second button, index 1, gives
    // 2.
    chosen.number = static_cast<std::int16_t>(index + 1);
    // The color is handed on as decimal text: 0xFFFFFF becomes "16777215".
    chosen.color = QString::number(m_vColors[index]);
    chosen_ = true;
    unload();
}

} // namespace cadrelle::appointments
