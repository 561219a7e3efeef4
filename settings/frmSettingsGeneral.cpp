// frmSettings: the "Générale" tab (opening hours, practitioners, types and
// their colours), LoadSettings and SaveSettings.

#include "settings/frmSettings.h"

#include "foundation/IniFiles.h"
#include "foundation/modCadrelle.h"
#include "mainwindow/frmMain.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/forms/ColorDialog.h"
#include "platform/forms/ControlArray.h"
#include "platform/forms/Designer.h"
#include "platform/forms/Lists.h"
#include "platform/forms/PictureBox.h"
#include "platform/jet/JetError.h"
#include "platform/ui/Ui.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>

namespace cadrelle::settings {

using namespace forms;

namespace {

// Typing limit for both the practitioner names and the type texts, so it must not grow beyond the
// narrower of the two columns.
constexpr int kNameLength = 50;   // as Regles.Praticien and Regles.TypeText
constexpr int kValueLength = 255; // as Ini.Valeur

// The position in this list is the entry number given to presetColours, which takes
// ColorTable[entry - 1]. "Vert" is entry 4 and so uses ColorTable[3]. A preset added or moved here
// needs the same change in ColorTable and in the range test there.
const char* const kPresets[] = {"Choisir", "Turquoise", "Bleu", "Mauve", "Vert", "Rouge", "Jaune"};

// Builds the name of one element of a control array. The design code and the code that reads and
// fills the boxes both call it, so the names they use agree.
QString member(const char* name, int index) {
    return arrayMemberName(QString::fromUtf8(name), index);
}

} // namespace

// Creates the controls and wires the colour handlers, but fills in no stored values; LoadSettings
// does that. LoadSettings, generalFromBoxes and presetColours find these controls again by name,
// so a name changed here must change there too. The row counts (2 practitioners, 7 types) are
// repeated in those loops as well.
void frmSettings::designGeneralTab(QWidget* page) {
    QGroupBox* hours = addFrame(
        page, QStringLiteral("Frame2"),
        QStringLiteral("Plages d'ouverture du cabinet ---------------------------------------- "
                       "Pause déjeuner"),
        {120, 120, 6840, 1140});
    struct Row {
        const char* label;
        const char* combo;
        double left;
        double top;
    };
    const Row rows[] = {{"Ouverture : ", "cbOuverture", 120, 300},
                        {"Fermeture : ", "cbFermeture", 120, 720},
                        {"Début de la Pause : ", "cbDebutPause", 3480, 300},
                        {"Fin  de la Pause : ", "cbFinPause", 3480, 720}};
    for (const Row& r : rows) {
        // Drops the "cb" prefix to name the label: "cbOuverture" gives "lblOuverture".
        addLabel(hours, QStringLiteral("lbl") + QString::fromUtf8(r.combo).mid(2),
                 QString::fromUtf8(r.label), {r.left, r.top, 1740, 285});
        QComboBox* combo = addComboBox(hours, QString::fromUtf8(r.combo), ComboStyle::DropDownCombo,
                                       {r.left + 1800, r.top - 30, 1260, 315});
        // lineEdit() is null for a QComboBox that cannot be edited, so this line depends on the
        // DropDownCombo style above.
        combo->lineEdit()->setMaxLength(kValueLength);
    }

    QGroupBox* people = addFrame(page, QStringLiteral("Frame3"), QStringLiteral("Praticiens"),
                                 {120, 1380, 6840, 1260});
    addLabel(people, QStringLiteral("lblNom"), QStringLiteral("Nom"), {1740, 240, 3000, 255});
    addLabel(people, QStringLiteral("lblInitiales"), QStringLiteral("Initilales"),
             {5160, 240, 1200, 255});
    for (int i = 0; i < 2; ++i) {
        const double top = 510 + i * 390;
        addLabel(people, member("lblPraticien", i), QStringLiteral("Praticien %1 : ").arg(i + 1),
                 {120, top + 30, 1560, 285});
        QLineEdit* name = addTextBox(people, member("txtPraticienNom", i), {1740, top, 3300, 315});
        name->setMaxLength(kNameLength);
        QLineEdit* initials =
            addTextBox(people, member("txtPraticienInitiale", i), {5160, top, 1200, 315});
        initials->setAlignment(Qt::AlignCenter);
        initials->setMaxLength(4);
    }

    QGroupBox* types = addFrame(page, QStringLiteral("Frame4"), QStringLiteral("Rendez vous"),
                                {120, 2760, 6840, 4080});
    addLabel(types, QStringLiteral("lblType"), QStringLiteral("Type de rendez-vous"),
             {480, 240, 2900, 255});
    addLabel(types, QStringLiteral("lblCouleur1"), QStringLiteral("Couleur Praticien 1"),
             {3360, 240, 1680, 255});
    addLabel(types, QStringLiteral("lblCouleur2"), QStringLiteral("Couleur Praticien 2"),
             {5100, 240, 1680, 255});
    // k is the practitioner's column: 0 puts the preset list at 3360 and 1 at 5100, right above
    // the colour boxes of the same column.
    for (int k = 0; k < 2; ++k) {
        QComboBox* preset = addComboBox(types, member("Combo1", k), ComboStyle::DropDownCombo,
                                        {3360.0 + k * 1740, 510, 1620, 315});
        for (const char* p : kPresets)
            addItem(preset, QString::fromUtf8(p));
        // Shows a prompt in the edit part. It is set before the pick handler is connected, so
        // building the tab cannot recolour a column.
        setComboText(preset, QStringLiteral("Choisir..."));
        onPick(preset, this, [this, k](int entry) { presetColours(k, entry); });
    }
    for (int i = 0; i < 7; ++i) {
        // Rows start 435 apart: the first at 930, the seventh at 930 + 6 * 435 = 3540. With a
        // height of 315 it ends at 3855, inside the frame's 4080.
        const double top = 930 + i * 435;
        addLabel(types, member("lblNumero", i), QString::number(i + 1), {120, top + 30, 300, 285});
        QLineEdit* type = addTextBox(types, member("txtRDVType", i), {480, top, 2760, 315});
        type->setMaxLength(kNameLength);
        PictureBox* c1 = addPictureBox(types, member("PicColor1", i), {3360, top, 1620, 315});
        PictureBox* c2 = addPictureBox(types, member("PicColor2", i), {5100, top, 1620, 315});
        // The box pointer is captured by value, so each connection keeps the box of its own row
        // after the loop variable has gone.
        connect(c1, &PictureBox::Click, this, [this, c1] { chooseTypeColour(c1); });
        connect(c2, &PictureBox::Click, this, [this, c2] { chooseTypeColour(c2); });
    }
}

// Fills the boxes from the stored settings. shown_.stored is handed to the loader here, and
// SaveSettings later passes the same shown_ along with the edited values, so both calls must work
// on this one member.
void frmSettings::LoadSettings() {
    const GeneralSettings s = loadGeneralSettings(&shown_.stored);
    setComboText(control<QComboBox>(QStringLiteral("cbOuverture")), s.opening);
    setComboText(control<QComboBox>(QStringLiteral("cbFermeture")), s.closing);
    setComboText(control<QComboBox>(QStringLiteral("cbDebutPause")), s.pauseStart);
    setComboText(control<QComboBox>(QStringLiteral("cbFinPause")), s.pauseEnd);

    // The paths, identities and Mrb values are not part of GeneralSettings; they are read one by
    // one for the current agenda. Keys count from 1 and boxes from 0, so DBPath element 0 shows
    // "Path1".
    const QString agenda = foundation::program().AgendaName;
    for (int row = 0; row < 2; ++row) {
        const QString n = QString::number(row + 1);
        control<QLineEdit>(member("DBPath", row))
            ->setText(foundation::ReadAgendaIni(agenda, QStringLiteral("Path") + n, {}));
        control<QLineEdit>(member("DBIdentity", row))
            ->setText(foundation::ReadAgendaIni(agenda, QStringLiteral("Identity") + n, {}));
        control<QLineEdit>(member("TextMRB", row))
            ->setText(foundation::ReadAgendaIni(agenda, QStringLiteral("Mrb") + n, {}));
    }
    for (int i = 0; i < 2; ++i) {
        control<QLineEdit>(member("txtPraticienNom", i))->setText(s.names[i]);
        control<QLineEdit>(member("txtPraticienInitiale", i))->setText(s.initials[i]);
    }
    // A type and its two colours belong together only through the shared index i, so the three
    // arrays must keep the same order.
    for (int i = 0; i < 7; ++i) {
        control<QLineEdit>(member("txtRDVType", i))->setText(s.types[i]);
        setBackColor(control(member("PicColor1", i)), s.colours1[i]);
        setBackColor(control(member("PicColor2", i)), s.colours2[i]);
    }
}

// Collects what the form shows now, without checking or trimming it. The picture boxes' background
// is the only place where an edited colour is kept until saving, so changing that background for
// display would change what is saved.
GeneralSettings frmSettings::generalFromBoxes() const {
    GeneralSettings s;
    s.opening = comboText(control<QComboBox>(QStringLiteral("cbOuverture")));
    s.closing = comboText(control<QComboBox>(QStringLiteral("cbFermeture")));
    s.pauseStart = comboText(control<QComboBox>(QStringLiteral("cbDebutPause")));
    s.pauseEnd = comboText(control<QComboBox>(QStringLiteral("cbFinPause")));
    s.duration = comboText(control<QComboBox>(QStringLiteral("cmbRDVMn")));
    for (int i = 0; i < 2; ++i) {
        s.names[i] = control<QLineEdit>(member("txtPraticienNom", i))->text();
        s.initials[i] = control<QLineEdit>(member("txtPraticienInitiale", i))->text();
    }
    for (int i = 0; i < 7; ++i) {
        s.types[i] = control<QLineEdit>(member("txtRDVType", i))->text();
        s.colours1[i] = backColor(control(member("PicColor1", i)));
        s.colours2[i] = backColor(control(member("PicColor2", i)));
    }
    return s;
}

// Writes the form's values and tells the user when that fails. The rule commands call it first and
// stop on false without a message of their own, so a failure has to be reported here.
bool frmSettings::SaveSettings() {
    try {
        // The settings:: prefix is needed: inside the class the plain name would find this method
        // and not the free function.
        settings::SaveSettings(generalFromBoxes(), *CalendarControl(), &shown_);
        return true;
    } catch (const std::exception& e) {
        QString why = QString::fromUtf8(e.what());
        // Database errors get a text of their own, with a retry hint when the base is busy; other
        // exceptions keep their what() text.
        if (const auto* jet = dynamic_cast<const jet::JetError*>(&e))
            why = jet->kind() == jet::ErrorKind::Busy
                      ? QStringLiteral("la base est occupée par un autre poste, veuillez "
                                       "réessayer dans un instant")
                      : jet->message();
        ui::Ui::instance().msgBox(QStringLiteral("Les réglages n'ont pas pu être enregistrés : ") +
                                      why,
                                  ui::vbExclamation, QStringLiteral("Erreur"));
        return false;
    }
}

// Overwrites all seven boxes of one column, including colours chosen by hand, and leaves the other
// column alone. Nothing is stored until SaveSettings.
void frmSettings::presetColours(int column, int entry) {
    // Entry 0 is "Choisir": nothing to do, as for no choice.
    if (entry < 1 || entry > 6)
        return;
    // The test above keeps the index between 0 and 5. A negative entry must not get this far, as
    // the cast would turn it into a huge index.
    const auto& family = foundation::program().ColorTable[static_cast<std::size_t>(entry - 1)];
    for (int j = 0; j < 7; ++j)
        setBackColor(control(member(column == 0 ? "PicColor1" : "PicColor2", j)),
                     family[static_cast<std::size_t>(j)]);
}

// Starts the dialog from the box's present colour. Without a result the box stays as it was, and
// like a preset the new colour is stored only by SaveSettings.
void frmSettings::chooseTypeColour(PictureBox* box) {
    if (auto chosen =
            chooseColor(window(), backColor(box), QStringLiteral("Choissisez la couleur")))
        setBackColor(box, *chosen);
}

} // namespace cadrelle::settings
