/*
 * Builds the controls that the patient identity forms share, ties them to the columns of one
 * patient row and works out what the user changed since that row was read. The build methods run
 * first, then wireCommon binds and connects what they made. Sex and doctor are each shown by
 * several controls, which their click handlers keep in step. Once a row is on screen,
 * takeLoadedState notes it; columnWrites and typing compare the screen with that note. After a
 * reload, retype puts back the edits that do not clash with what is now stored.
 */
#include "patients/IdentityForm.h"

#include "foundation/modCadrelle.h"
#include "patients/IdentityRules.h"
#include "patients/MapPage.h"
#include "patients/PatientFormKit.h"
#include "patients/frmMaps.h"
#include "patients/modMirabeth.h"
#include "platform/activex/UserControl.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/ControlEvents.h"
#include "platform/forms/KeyPress.h"
#include "platform/forms/Lists.h"
#include "platform/text/VbValues.h"
#include "platform/ui/Ui.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QSet>
#include <QStyle>
#include <QToolButton>

namespace cadrelle::patients {

namespace {

using forms::TwipsRect;

// Packs a colour with red in the lowest byte, then green, then blue: rgb(255, 255, 0) gives 255 +
// 65280 = 65535. Parts must lie between 0 and 255, since a larger one would spill into the next
// colour.
constexpr std::uint32_t rgb(int r, int g, int b) {
    return std::uint32_t(r) + 256u * std::uint32_t(g) + 65536u * std::uint32_t(b);
}

QLabel* caption(QWidget* parent, const QString& text, const TwipsRect& at,
                Qt::Alignment align = Qt::AlignRight | Qt::AlignVCenter) {
    return forms::addLabel(parent, QString(), text, at, align);
}

// A bound control's value as the form shows it.
QVariant shownValue(const QWidget* control) {
    // A check box is compared as a true or false value and the other controls as text. The same
    // reading is used at load and later, so the two can be compared directly.
    if (auto* check = qobject_cast<const QCheckBox*>(control))
        return check->isChecked();
    return forms::textOf(control);
}

// The reverse of shownValue: a value taken from a control by one can be put back by the other.
void showValue(QWidget* control, const QVariant& value) {
    if (auto* check = qobject_cast<QCheckBox*>(control))
        check->setChecked(value.toBool());
    else
        forms::setTextOf(control, value.toString());
}

// The window's controls bound to a column.
QList<QWidget*> boundControls(const QWidget* window, const forms::DataBindings* bound) {
    // Searches the whole window below its top level, so controls inside frames and tabs are
    // included. Without a window or bindings the list is empty.
    QList<QWidget*> out;
    if (!window || !bound)
        return out;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (!bound->fieldOf(w).isEmpty())
            out.append(w);
    return out;
}

// A small picture button (the forms' Picture2): a magnifier.
QToolButton* pictureButton(QWidget* parent, const QString& name, const TwipsRect& at,
                           const QString& tip) {
    auto* b = new QToolButton(parent);
    forms::place(b, name, at);
    b->setIcon(parent->style()->standardIcon(QStyle::SP_FileDialogContentsView));
    b->setToolTip(tip);
    b->setAutoRaise(true);
    // Clicking the picture leaves the focus in the text box, so the click does not set off that
    // box's lost-focus check.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

IdentityForm::IdentityForm(const QString& name) : Form(name, Counting::Counted) {}

// --- pieces -----------------------------------------------------------------

void IdentityForm::buildIdentityFrames(QWidget* page, bool agendaForm) {
    const QFont big = forms::formFont(QStringLiteral("Arial"), 12, true);
    Frame1 = forms::addFrame(page, QStringLiteral("Frame1"), QStringLiteral("Etat civil"),
                             {60, 60, 10680, 2580});
    // Registers a box under its index and returns it for further settings. The index is what links
    // the box to its column in wireCommon, so it must not be changed here alone.
    auto box = [&](QWidget* parent, int index, const TwipsRect& at, int length) {
        QLineEdit* b = txtFields.add(index, forms::addTextBox(parent, QString(), at));
        b->setMaxLength(length);
        return b;
    };
    caption(Frame1, QStringLiteral("Nom Prénom :"), {60, 300, 1360, 360});
    for (QLineEdit* b :
         {box(Frame1, 0, {1480, 270, 3300, 420}, 64), box(Frame1, 1, {4840, 270, 3300, 420}, 64)}) {
        b->setFont(big);
        forms::setForeColor(b, rgb(255, 0, 0));
    }
    if (agendaForm)
        pictureButton(Frame1, QStringLiteral("Picture2(1)"), {8200, 270, 420, 420},
                      QStringLiteral("Patients de la même famille"));
    caption(Frame1, QStringLiteral("Né(e) le :"), {60, 790, 1360, 360});
    // The birth date has two controls in the same place: the masked DN that the user sees, and
    // hidden box 2, which receives the date once DN_LostFocus has accepted it.
    DN = forms::addMaskedEdit(Frame1, QStringLiteral("DN"), QStringLiteral("##/##/####"),
                              {1480, 780, 1400, 380});
    box(Frame1, 2, {1480, 780, 1400, 380}, 64)->hide();
    // Label 15 receives the age, worked out again when a birth date is accepted.
    QLabel* age =
        lblLabels.add(15, forms::addLabel(Frame1, QString(),
                                          agendaForm ? QString() : QStringLiteral("Age du patient"),
                                          {2950, 780, 1700, 380}));
    age->setFont(forms::formFont(QStringLiteral("Arial"), 9.75, false, true));
    forms::setForeColor(age, rgb(0, 0, 255));
    caption(Frame1, QStringLiteral("à :"), {4650, 790, 340, 360});
    box(Frame1, 26, {5040, 780, 2600, 380}, 64);
    // The run of blanks in this caption leaves room for box 24, which is laid over it. The box is
    // created later, so it is stacked above.
    caption(Frame1, QStringLiteral("( CP :                          )"), {7700, 790, 2300, 360},
            Qt::AlignLeft | Qt::AlignVCenter);
    box(Frame1, 24, {8340, 780, 1000, 380}, 7);

    auto* frame8 = forms::addFrame(Frame1, QStringLiteral("Frame8"), QStringLiteral("Sexe"),
                                   {1480, 1180, 2500, 680});
    caption(Frame1, QStringLiteral("Sexe :"), {60, 1400, 1360, 360});
    // The sex is held in three places: this letter, the option pair and the hidden check box,
    // which is the one bound to the row. Option3_Click brings them into line.
    Text3 = forms::addTextBox(frame8, QStringLiteral("Text3"), {100, 270, 400, 330});
    Text3->setMaxLength(1);
    Text3->setAlignment(Qt::AlignCenter);
    Text3->setText(QStringLiteral("M"));
    Option3 = new forms::OptionGroup(frame8);
    Option3->add(forms::addOption(frame8, QStringLiteral("Option3(0)"), QStringLiteral("&M"),
                                  {700, 270, 800, 330}),
                 0);
    Option3->add(forms::addOption(frame8, QStringLiteral("Option3(1)"), QStringLiteral("&F"),
                                  {1550, 270, 800, 330}),
                 1);
    SexeChk = forms::addCheckBox(Frame1, QStringLiteral("SexeChk"), QStringLiteral("Data Sexe"),
                                 {4100, 1180, 1200, 300});
    SexeChk->hide();
    // The man's and the woman's pictures (Image1(0) stays hidden).
    const char* signs[] = {"", "♂", "♀"};
    // Picture 1 is shown at first on the agenda form, to agree with the "M" set above. From then
    // on Option3_Click decides which of 1 and 2 is visible.
    for (int i = 0; i < 3; ++i) {
        QLabel* img = Image1.add(i, forms::addLabel(Frame1, QString(), QString::fromUtf8(signs[i]),
                                                    {4050, 1200, 560, 640}, Qt::AlignCenter));
        img->setFont(forms::formFont(QStringLiteral("DejaVu Sans"), 20, true));
        forms::setForeColor(img, i == 2 ? rgb(200, 40, 120) : rgb(30, 80, 200));
        img->setVisible(agendaForm && i == 1);
    }
    // This style of list also takes typed text, so a situation outside the eight entries can be
    // shown and kept.
    Combo1 = forms::addComboBox(Frame1, QStringLiteral("Combo1"), forms::ComboStyle::DropDownCombo,
                                {4700, 1300, 2100, 380});
    for (const char* s : {"Enfant", "Célibataire", "Concubinage", "PACS", "Marié(e)", "Divorcé(e)",
                          "Séparé(e)", "Veuf(ve)"})
        forms::addItem(Combo1, QString::fromUtf8(s));
    QLineEdit* children = box(Frame1, 15, {6900, 1300, 520, 380}, 64);
    children->setFont(big);
    forms::setForeColor(children, rgb(255, 0, 0));
    if (agendaForm) {
        // The up-down control beside the number of children.
        auto* up = new QToolButton(Frame1);
        forms::place(up, QStringLiteral("UpDown1"), {7420, 1300, 255, 380});
        up->setArrowType(Qt::UpArrow);
        up->setFocusPolicy(Qt::NoFocus);
        // The box is the connection's context object, so the handler is dropped if the box is
        // destroyed. A text of "2" becomes "3".
        QObject::connect(up, &QToolButton::clicked, children, [children] {
            children->setText(QString::number(text::valInt(children->text()) + 1));
        });
    }
    caption(Frame1, QStringLiteral("enfants"), {7720, 1300, 800, 380},
            Qt::AlignLeft | Qt::AlignVCenter);
    Check1 = forms::addCheckBox(Frame1, QStringLiteral("Check1"), QStringLiteral("DCD"),
                                {8700, 1300, 900, 380});
    // Label 3 and box 3 belong together: Option3_Click shows both for a woman and hides both for a
    // man.
    lblLabels.add(3, caption(Frame1, QStringLiteral("Nom j fille:"), {60, 1990, 1360, 360}));
    box(Frame1, 3, {1480, 1960, 3300, 380}, 64);
    caption(Frame1, QStringLiteral("Profession :"), {4900, 1990, 1200, 360});
    box(Frame1, 7, {6150, 1960, 3300, 380}, 64);

    Frame2 = forms::addFrame(page, QStringLiteral("Frame2"),
                             QStringLiteral(" Coordonnées personnelles :"), {60, 2700, 5400, 2760});
    caption(Frame2, QStringLiteral("Adresse1:"), {60, 300, 1100, 360});
    box(Frame2, 8, {1200, 270, 4080, 380}, 64);
    box(Frame2, 9, {1200, 680, 4080, 380}, 64);
    caption(Frame2, QStringLiteral("Code Postal:"), {60, 1120, 1140, 360});
    box(Frame2, 10, {1200, 1090, 900, 380}, 7);
    if (agendaForm)
        pictureButton(Frame2, QStringLiteral("Picture2(10)"), {2130, 1090, 380, 380},
                      QStringLiteral("Codes postaux"));
    caption(Frame2, QStringLiteral("Ville:"), {2520, 1120, 600, 360});
    box(Frame2, 11, {3150, 1090, 2130, 380}, 64);
    caption(Frame2, QStringLiteral("Telephone :"), {60, 1530, 1100, 360});
    box(Frame2, 12, {1200, 1500, 1900, 380}, 20);
    caption(Frame2, QStringLiteral("Portable:"), {60, 1940, 1100, 360});
    box(Frame2, 13, {1200, 1910, 1900, 380}, 20);
    caption(Frame2, QStringLiteral("E-mail"), {60, 2350, 1100, 360});
    box(Frame2, 32, {1200, 2320, 4080, 380}, 50);
    Knobwell1 = forms::addKnobwell(Frame2, QStringLiteral("Knobwell1"), QStringLiteral("Carte"),
                                   {3300, 1500, 1980, 790},
                                   knobLook(rgb(236, 233, 216), rgb(0, 0, 128),
                                            forms::formFont(QStringLiteral("Arial"), 9, true)));
    Knobwell1->setToolTip(QStringLiteral("Localisation de l'adresse"));
    // The postal-code pick list, shown under a town box by a lookup.
    List2 = new QListWidget(page);
    forms::place(List2, QStringLiteral("List2"), {0, 0, 3600, 1800});
    List2->setStyleSheet(QStringLiteral("background: #ffffe1;"));
    List2->hide();
}

// Lays out the professional address from a table. The indexes must match the columns in
// wireCommon, and 31 and 30 are also the code and town that LookupPostalCode fills.
void IdentityForm::buildProfessionalFrame(QWidget* parent, const TwipsRect& at) {
    Frame3 = forms::addFrame(parent, QStringLiteral("Frame3"),
                             QStringLiteral(" Coordonnées professionnelles :"), at);
    const struct {
        int index;
        const char* label;
        TwipsRect box;
        int length;
    } rows[] = {{34, "Adresse1:", {1200, 270, 4080, 380}, 64},
                {33, "Adresse2:", {1200, 680, 4080, 380}, 64},
                {31, "Code Postal:", {1200, 1090, 900, 380}, 7},
                {30, "Ville:", {3150, 1090, 2130, 380}, 64},
                {29, "Telephone :", {1200, 1500, 1900, 380}, 20},
                {28, "Portable:", {1200, 1910, 1900, 380}, 20},
                {6, "E-mail", {1200, 2320, 4080, 380}, 50}};
    for (const auto& r : rows) {
        // The town shares a line with the postal code. The code box ends at 2100 and the town box
        // starts at 3150, so the town's caption goes between them at 2520.
        const bool town = r.index == 30;
        caption(Frame3, QString::fromUtf8(r.label),
                town ? TwipsRect{2520, r.box.top + 30, 600, 360}
                     : TwipsRect{60, r.box.top + 30, 1140, 360});
        txtFields.add(r.index, forms::addTextBox(Frame3, QString(), r.box))->setMaxLength(r.length);
    }
}

// The insured person's boxes, 4 and 18, can be built here or by buildIdentifiersFrame. The flag
// lets a form choose which of the two frames carries them.
void IdentityForm::buildAmoFrame(QWidget* parent, const TwipsRect& at, bool withInsured) {
    auto* frame = forms::addFrame(parent, QStringLiteral("Frame4"), QStringLiteral("AMO"), at);
    // A running offset places the lines, each adding 400. "Code CPAM:" is at 270 without the
    // insured person's two lines and at 1070 with them.
    double top = 270;
    auto row = [&](int index, const char* label, int length, double width) {
        caption(frame, QString::fromUtf8(label), {60, top + 30, 1700, 360});
        txtFields.add(index, forms::addTextBox(frame, QString(), {1800, top, width, 380}))
            ->setMaxLength(length);
        top += 400;
    };
    if (withInsured) {
        row(4, "Nom de l'assuré :", 64, 3300);
        row(18, "Numero de secu:", 15, 2000);
    }
    row(19, "Code CPAM:", 8, 1100);
    row(20, "Code Centre:", 8, 1100);
    caption(frame, QStringLiteral("Debut ALD:"), {60, top + 30, 1700, 360});
    // As with the birth date, a masked box lies over a hidden text box. wireCommon binds both to
    // the same column, and the same holds for the end date below.
    ALDDebut = forms::addMaskedEdit(frame, QStringLiteral("ALDDebut"), QStringLiteral("##/##/####"),
                                    {1800, top, 1500, 380});
    txtFields.add(21, forms::addTextBox(frame, QString(), {1800, top, 1500, 380}))->hide();
    top += 400;
    caption(frame, QStringLiteral("Fin ALD:"), {60, top + 30, 1700, 360});
    ALDFin = forms::addMaskedEdit(frame, QStringLiteral("ALDFin"), QStringLiteral("##/##/####"),
                                  {1800, top, 1500, 380});
    txtFields.add(22, forms::addTextBox(frame, QString(), {1800, top, 1500, 380}))->hide();
    top += 400;
    row(23, "Fin de droit:", 12, 1500);
    row(17, "Prise en charge:", 12, 1500);
    caption(frame, QStringLiteral("Le patient est l'assuré :"), {60, top + 30, 2400, 360},
            Qt::AlignLeft | Qt::AlignVCenter);
    auto* yes = forms::addOption(frame, QStringLiteral("OptionAssure"), QStringLiteral("Oui"),
                                 {2500, top, 800, 380});
    forms::addOption(frame, QStringLiteral("Not_Assure"), QStringLiteral("Non"),
                     {3400, top, 800, 380});
    yes->setChecked(true);
    // The selection is made later because, in Qt, the mouse press that gave the focus is still to
    // be handled and would place the cursor and undo a selection made at once.
    for (forms::MaskedEdit* d : {ALDDebut.data(), ALDFin.data()})
        forms::onGotFocus(d, this, [d] { forms::selectAllLater(d); });
}

// Builds the choice between another doctor, oneself from a given date, and none. The name boxes
// are grouped in Frame10 so that the option handlers can show or hide them together.
void IdentityForm::buildDoctorFrame(QWidget* parent, const TwipsRect& at) {
    auto* frame = forms::addFrame(parent, QStringLiteral("Frame5"),
                                  QStringLiteral("Choix du médecin traitant :"), at);
    Option1 = forms::addOption(frame, QStringLiteral("Option1"), QStringLiteral("Autre confrère"),
                               {120, 270, 2400, 330});
    Option2 = forms::addOption(frame, QStringLiteral("Option2"),
                               QStringLiteral("Moi-même depuis le : "), {120, 620, 2400, 330});
    texte2 = forms::addMaskedEdit(frame, QStringLiteral("texte2"), QStringLiteral("##/##/####"),
                                  {2550, 600, 1400, 380});
    Option4 = forms::addOption(frame, QStringLiteral("Option4"),
                               QStringLiteral("Sans médecin traitant"), {120, 970, 2800, 330});
    // The three options are the only option buttons of their frame, so they
    // are exclusive: exactly one is ticked once the record is shown, and a
    // click on the ticked one keeps it (the save then stores what is shown).
    Frame10 = new QGroupBox(frame);
    forms::place(Frame10, QStringLiteral("Frame10"), {120, 1330, at.width - 240, 520});
    Frame10->setFlat(true);
    Frame10->setStyleSheet(QStringLiteral("QGroupBox { border: 0; margin: 0; padding: 0; }"));
    caption(Frame10, QStringLiteral("Nom"), {0, 60, 450, 360});
    txt_MTnom = forms::addTextBox(Frame10, QStringLiteral("txt_MTnom"), {500, 40, 1900, 380});
    caption(Frame10, QStringLiteral("Prénom"), {2450, 60, 700, 360});
    txt_MTprenom =
        forms::addTextBox(Frame10, QStringLiteral("txt_MTprenom"), {3200, 40, 1400, 380});
    // wireCommon finds this button by its name and skips it when it is not found, so renaming it
    // here would leave it without a handler and without a message.
    pictureButton(Frame10, QStringLiteral("Picture2(0)"), {4620, 40, 380, 380},
                  QStringLiteral("Médecins déjà connus"));
    // The box is hidden but bound in wireCommon, so its column travels with the row even though
    // the user does not see it.
    Text4 = forms::addTextBox(frame, QStringLiteral("Text4"), {0, 0, 100, 100});
    Text4->hide();
    // The list is a child of the parent, not of the frame, so it is not cut off at the frame's
    // edge. It starts 400 above the frame's bottom and is 1800 high, so it reaches 1400 below.
    Table3 = new forms::DataGrid(parent);
    forms::place(Table3, QStringLiteral("Table3"),
                 {at.left + 600, at.top + at.height - 400, 4200, 1800});
    Table3->setColumns({{QStringLiteral("Sesam_Divers"), QStringLiteral("Sesam_Divers"), {}}});
    Table3->hide();
}

// Shows the patient's identifiers, and the insured person's name and number when asked. These use
// the same indexes, 4 and 18, as in buildAmoFrame, so a form should ask for them in one of the
// two.
void IdentityForm::buildIdentifiersFrame(QWidget* parent, const TwipsRect& at, bool withInsured) {
    auto* frame = forms::addFrame(parent, QStringLiteral("Frame9"),
                                  QStringLiteral("Identification unique du patient :"), at);
    double top = 270;
    auto row = [&](int index, const char* label, int length) {
        caption(frame, QString::fromUtf8(label), {60, top + 30, 1700, 360});
        txtFields.add(index, forms::addTextBox(frame, QString(), {1800, top, 3300, 380}))
            ->setMaxLength(length);
        top += 400;
    };
    row(5, "INS-A :", 15);
    row(14, "INS-C :", 22);
    if (withInsured) {
        row(4, "Nom de l'assuré :", 64);
        row(18, "Numero de secu :", 15);
    }
}

void IdentityForm::buildNotesFrame(QWidget* parent, const TwipsRect& at) {
    auto* frame = forms::addFrame(parent, QStringLiteral("Frame7"), QStringLiteral("Notes"), at);
    const QFont bold = forms::formFont(QStringLiteral("Arial"), 9.75, true);
    // Three lines share the height left under the frame's title. With a height of 1530, h is 400:
    // the lines start at 250, 650 and 1050, each 370 high, and the last ends at 1420.
    const double h = (at.height - 330) / 3;
    int i = 0;
    // The loop goes over the addresses of the members, so that the new boxes are stored in Text6,
    // Text7 and Text8 themselves.
    for (QPointer<QLineEdit>* line : {&Text6, &Text7, &Text8}) {
        *line = forms::addTextBox(frame, QStringLiteral("Text%1").arg(6 + i),
                                  {60, 250 + i * h, at.width - 120, h - 30});
        (*line)->setMaxLength(255);
        (*line)->setFont(bold);
        forms::setForeColor(*line, rgb(255, 0, 0));
        ++i;
    }
}

// This panel is optional: wireCommon connects it and its three labels only when Vitale2 exists.
void IdentityForm::buildCardPanel(QWidget* parent, const TwipsRect& at) {
    Vitale2 = new QFrame(parent);
    forms::place(Vitale2, QStringLiteral("Vitale2"), at);
    Vitale2->setAutoFillBackground(true);
    Vitale2->setStyleSheet(QStringLiteral("QFrame#Vitale2 { background: white; border: 1px solid "
                                          "#7a9a6a; }"));
    const QFont bold = forms::formFont(QStringLiteral("Arial"), 12, true);
    // A margin of 60 is kept above and below. A height of 1320 gives lines of 400 at 60, 460 and
    // 860.
    const double h = (at.height - 120) / 3;
    QPointer<QLabel>* labels[] = {&V2_Nom, &V2_prenom, &V2_secu};
    const char* names[] = {"V2_Nom", "V2_prenom", "V2_secu"};
    for (int i = 0; i < 3; ++i) {
        *labels[i] = forms::addLabel(Vitale2, QString::fromLatin1(names[i]), QString(),
                                     {240, 60 + i * h, at.width - 360, h});
        (*labels[i])->setFont(bold);
    }
}

void IdentityForm::buildBottomBar(QWidget* parent, const TwipsRect& at) {
    auto* bar = new QWidget(parent);
    forms::place(bar, QStringLiteral("picButtons"), at);
    const QFont font = forms::formFont(QStringLiteral("MS Sans Serif"), 9.75, true);
    Btn_abandon = forms::addKnobwell(bar, QStringLiteral("Btn_abandon"), QStringLiteral("&Abandon"),
                                     {120, 90, 2400, 540}, knobLook(rgb(236, 233, 216), 0, font));
    Btn_enregistrer =
        forms::addKnobwell(bar, QStringLiteral("Btn_enregistrer"), QStringLiteral("&Enregistrer"),
                           {at.width - 2520, 90, 2400, 540}, knobLook(rgb(236, 233, 216), 0, font));
    // The label fills the space between the two buttons. For a width of 10000 it runs from 2700 to
    // 7300, while the right button starts at 7480.
    QLabel* folder =
        lblLabels.add(26, forms::addLabel(bar, QString(), QString(),
                                          {2700, 150, at.width - 5400, 420}, Qt::AlignCenter));
    folder->setFont(forms::formFont(QStringLiteral("Arial"), 9.75, false, true));
    forms::setForeColor(folder, rgb(0, 0, 255));
}

void IdentityForm::buildCardPage(QWidget* page) {
    auto* panel = new QWidget(page);
    forms::place(panel, QStringLiteral("Picture1"), {60, 60, 10500, 5200});
    panel->setAutoFillBackground(true);
    panel->setStyleSheet(QStringLiteral("QWidget#Picture1 { background: #c8f0c8; }"));
    forms::addLabel(panel, QString(), QStringLiteral("Contenu de la carte Sesam_Vitale:"),
                    {120, 120, 5000, 330}, Qt::AlignLeft | Qt::AlignVCenter);
    // No member keeps this box. wireCommon looks it up by the name "text1" to bind it, so the name
    // must stay the same in both places.
    QPlainTextEdit* content =
        forms::addMultiLineBox(panel, QStringLiteral("text1"), {120, 480, 6500, 4500});
    content->setReadOnly(true);
    const QFont bold = forms::formFont(QStringLiteral("Arial"), 12, true);
    // The labels use their array index for their place as well: 32 stands at 480 and 33 at 980.
    // Both are bound to columns in wireCommon.
    for (int i : {32, 33}) {
        QLabel* l = lblLabels.add(i, forms::addLabel(panel, QString(), QString(),
                                                     {6800, 480 + (i - 32) * 500.0, 3500, 420}));
        l->setFont(bold);
        forms::setForeColor(l, rgb(255, 255, 0));
        l->setStyleSheet(QStringLiteral("background: #3c7a3c;"));
    }
    for (const char* b : {"Command1", "Command2"}) {
        // b[7] is the eighth character of the name, the digit that tells "Command1" from
        // "Command2". The two buttons lie in the same place and both are hidden.
        QWidget* button = forms::addKnobwell(panel, QString::fromLatin1(b),
                                             b[7] == '1' ? QStringLiteral("Purger")
                                                         : QStringLiteral("Lire carte"),
                                             {6800, 1700, 1500, 400});
        button->hide();
    }
}

// --- wiring ---------------------------------------------------------------------

void IdentityForm::wireCommon(forms::FormWindow& window) {
    // Call this once, after the build methods. The birth date, sex and doctor controls, the notes
    // and both pick lists are used without a test and must exist. The ALD dates, the SesamMut
    // dates and the card controls are tested and may be missing.
    data_Sign = new forms::DataControl(&window);
    data_Sign->setObjectName(QStringLiteral("data_Sign"));
    data_Sign->setKeyField(QStringLiteral("Compteur"));
    bound_ = new forms::DataBindings(data_Sign, &window);
    // Arrival on a row ends the busy cursor that the validating handler below sets. Rows count
    // from 0 and the caption from 1, so row 0 shows "Record: 1".
    connect(data_Sign, &forms::DataControl::currentRowChanged, this, [this](int row) {
        ui::Ui::instance().setBusyCursor(false);
        data_Sign->setProperty("caption", QStringLiteral("Record: %1").arg(row + 1));
    });
    connect(data_Sign, &forms::DataControl::validating, this,
            [] { ui::Ui::instance().setBusyCursor(true); });
    // This second control serves the doctor list alone. A snapshot is enough, as its rows are read
    // and not changed.
    Data1 = new forms::DataControl(&window);
    Data1->setObjectName(QStringLiteral("Data1"));
    Data1->setRecordsetType(jet::RecordsetType::Snapshot);
    Table3->setDataControl(Data1);

    // Bound boxes: every box of the window that has a column.
    const struct {
        int index;
        const char* column;
    } columns[] = {{0, "Nom"},
                   {1, "Prenom"},
                   {2, "Date de Naissance"},
                   {26, "Ville_naissance"},
                   {24, "CP_naissance"},
                   {15, "Enfants"},
                   {3, "Nom de jeune fille"},
                   {7, "Profession"},
                   {8, "Adresse1"},
                   {9, "Adresse2"},
                   {10, "Code Postal"},
                   {11, "Ville"},
                   {12, "Telephone1"},
                   {13, "Telephone2"},
                   {32, "mèl"},
                   {5, "INS_A"},
                   {14, "INS_C"},
                   {4, "Nom de l'assuré"},
                   {18, "Numero de secu"},
                   {34, "Pro_adresse1"},
                   {33, "Pro_adresse2"},
                   {31, "Pro_CP"},
                   {30, "Pro_Ville"},
                   {29, "Pro_Téléphone"},
                   {28, "Pro_Portable"},
                   {6, "Pro_Mèl"},
                   {19, "Code CPAM"},
                   {20, "Code Centre"},
                   {21, "Debut ALD"},
                   {22, "Fin ALD"},
                   {23, "Fin de droit"},
                   {17, "Prise en charge"},
                   {40, "Sesam_Mutuelle"},
                   {39, "Sesam_MutContrat"},
                   {38, "Sesam_MutAdherent"}};
    // A form does not have to build all these boxes. An index without a box gives null and its
    // column is left unbound.
    for (const auto& c : columns)
        if (QLineEdit* b = txtFields(c.index))
            bound_->bind(b, QString::fromUtf8(c.column));
    // Box 2 is bound to this column too, so the visible date and its hidden twin both follow the
    // row.
    bound_->bind(DN, QStringLiteral("Date de Naissance"));
    bound_->bind(SexeChk, QStringLiteral("Sexe"));
    bound_->bind(Combo1, QStringLiteral("Situation"));
    bound_->bind(Check1, QStringLiteral("Decede"));
    bound_->bind(texte2, QStringLiteral("Date_Contrat"));
    bound_->bind(Text4, QString::fromUtf8("Médecin traitant"));
    bound_->bind(Text6, QStringLiteral("Notes"));
    bound_->bind(Text7, QStringLiteral("Note2"));
    bound_->bind(Text8, QStringLiteral("Note3"));
    if (ALDDebut)
        bound_->bind(ALDDebut, QStringLiteral("Debut ALD"));
    if (ALDFin)
        bound_->bind(ALDFin, QStringLiteral("Fin ALD"));
    // Crosswise, as the forms have them.
    if (SesamMutDebut)
        bound_->bind(SesamMutDebut, QStringLiteral("Sesam_MutFin"));
    if (SesamMutFin)
        bound_->bind(SesamMutFin, QStringLiteral("Sesam_Mutdebut"));
    if (auto* content = window.findChild<QPlainTextEdit*>(QStringLiteral("text1")))
        bound_->bind(content, QStringLiteral("Sesam_Vitale"));
    if (QLabel* l = lblLabels(32))
        bound_->bind(l, QStringLiteral("Nom_Sesam"));
    if (QLabel* l = lblLabels(33))
        bound_->bind(l, QStringLiteral("Prenom_Sesam"));

    // Handlers.
    for (int i : txtFields.indexes()) {
        QLineEdit* b = txtFields(i);
        forms::onGotFocus(b, this, [b] { forms::selectAllLater(b); });
        // Losing the focus starts a check only when the user caused it; while updating_ is set,
        // the form is changing the boxes itself.
        forms::onLostFocus(b, this, [this, i] {
            if (!updating_)
                txtFields_LostFocus(i);
        });
        // Unlike the handler above, this one also runs while the form fills the boxes.
        connect(b, &QLineEdit::textChanged, this, [this, i] { txtFields_Change(i); });
        // The Insert key opens the postal-code list from the two code boxes, 10 for the private
        // address and 31 for the professional one. Returning false lets the key go on to the box.
        if (i == 10 || i == 31)
            forms::onKeyDown(b, this, [this, i](int key) {
                if (key == Qt::Key_Insert)
                    LookupPostalCode(i);
                return false;
            });
    }
    forms::onGotFocus(DN, this, [this] { forms::selectAllLater(DN); });
    forms::onLostFocus(DN, this, [this] {
        if (!updating_)
            DN_LostFocus();
    });
    for (QLineEdit* line : {Text6.data(), Text7.data(), Text8.data()})
        connect(line, &QLineEdit::textChanged, this, [this, line] { colourNoteLine(line); });
    // toggled is raised when an option is ticked and when it is unticked. Acting on the first case
    // alone keeps the handlers, which untick one another, from setting each other off.
    connect(Option1, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            Option1_Click();
    });
    connect(Option2, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            Option2_Click();
    });
    connect(Option4, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            Option4_Click();
    });
    connect(Option3, &forms::OptionGroup::changed, this, [this](int i) { Option3_Click(i); });
    connect(SexeChk, &QCheckBox::toggled, this, [this] { SexeChk_Click(); });
    forms::KeyPressFilter::onWidget(Text3, [this](QWidget*, QChar& key) { Text3_KeyPress(key); });
    forms::onDblClick(txt_MTnom, this, [this] { DoctorLookup(); });
    forms::onKeyDown(txt_MTnom, this, [this](int key) {
        if (key == Qt::Key_Insert)
            DoctorLookup();
        return false;
    });
    if (auto* p = window.findChild<QToolButton*>(QStringLiteral("Picture2(0)")))
        connect(p, &QToolButton::clicked, this, [this] { DoctorLookup(); });
    // This button is built for the agenda form only, hence the test.
    if (auto* p = window.findChild<QToolButton*>(QStringLiteral("Picture2(10)")))
        connect(p, &QToolButton::clicked, this, [this] { LookupPostalCode(10); });
    connect(Table3, &forms::DataGrid::dblClick, this, [this] { Table3_Pick(); });
    forms::onKeyDown(Table3, this, [this](int key) {
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        Table3_Pick();
        return true; // swallowed
    });
    forms::onLostFocus(Table3, this, [this] { Table3->hide(); });
    connect(List2, &QListWidget::itemDoubleClicked, this, [this] { List2_Pick(); });
    forms::onKeyDown(List2, this, [this](int key) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            List2_Pick();
            return true;
        }
        // Escape closes the list without a choice. It is swallowed so that it does not go on to
        // act on the window behind.
        if (key == Qt::Key_Escape) {
            List2->hide();
            return true;
        }
        return false;
    });
    forms::onLostFocus(List2, this, [this] { List2->hide(); });
    forms::onClick(Knobwell1, this, [this] { Knobwell1_Click(); });
    if (Vitale2) {
        forms::onDblClick(Vitale2, this, [this] { Vitale2_DblClick(); });
        for (QLabel* l : {V2_Nom.data(), V2_prenom.data(), V2_secu.data()})
            forms::onClicked(l, this, [this] { Vitale2_DblClick(); });
    }
}

void IdentityForm::txtFields_Change(int) {
    // The hidden tabs come back enabled once a new file has its names and
    // birth date; they stay hidden (tabs 3 and 4 exist on both forms).
    if (!Onglets || Onglets->count() < 5)
        return;
    // Both tabs must still be disabled, so the test fails once they have been enabled and the work
    // is not repeated. Box 2 gets its date from DN_LostFocus, and that change alone can complete
    // the condition.
    if (!Onglets->TabEnabled(3) && !Onglets->TabEnabled(4) && txtFields(0) && txtFields(1) &&
        !txtFields(0)->text().isEmpty() && !txtFields(1)->text().isEmpty() &&
        text::parseDate(txtFields(2)->text())) {
        Onglets->setTabEnabled(3, true);
        Onglets->setTabEnabled(4, true);
    }
}

// --- handlers ---------------------------------------------------------------------

void IdentityForm::DN_LostFocus() {
    // Only an accepted date reaches hidden box 2 and the age label. A wrong or future one keeps
    // the user in DN, and box 2 keeps what it had.
    const BirthDateCheck c = checkBirthDate(DN->maskedText(), formsToday());
    switch (c.outcome) {
    case BirthDateCheck::Nothing:
        return;
    case BirthDateCheck::Wrong:
        ui::Ui::instance().msgBox(QStringLiteral("Date de naissance erronée"), ui::vbOKOnly,
                                  QStringLiteral("Cadrelle"));
        // The focus is given back later because the move to the next control is still under way
        // while this handler runs.
        forms::setFocusLater(DN);
        return;
    case BirthDateCheck::Future:
        // The date is put back as the check wrote it out before the message appears, so the user
        // sees the date that was judged.
        DN->setMaskedText(c.text);
        ui::Ui::instance().msgBox(QStringLiteral("Date de naissance dans le futur !!"),
                                  ui::vbOKOnly, QStringLiteral("Cadrelle"));
        forms::setFocusLater(DN);
        return;
    case BirthDateCheck::Accepted:
        DN->setMaskedText(c.text);
        txtFields(2)->setText(c.text);
        lblLabels(15)->setText(AgeText(c.text, formsToday()));
        return;
    }
}

// Shows the name boxes for another doctor. "MOI-MEME" is the mark left by Option2_Click and not a
// name to keep, so it is cleared together with its date; a real name stays.
void IdentityForm::Option1_Click() {
    Option2->setChecked(false);
    texte2->hide();
    Frame10->show();
    if (txt_MTnom->text() == QStringLiteral("MOI-MEME")) {
        txt_MTprenom->clear();
        txt_MTnom->clear();
        texte2->setMaskedText(QString());
    }
}

void IdentityForm::Option2_Click() {
    Option1->setChecked(false);
    texte2->show();
    if (!Option2->isChecked())
        return;
    Option4->setChecked(false);
    Frame10->hide();
    // The bare mask means that no date was entered, so today's is proposed. A date already there
    // is kept.
    if (texte2->maskedText() == QStringLiteral("__/__/____"))
        texte2->setMaskedText(text::formatDate(formsToday()));
    // This text stands for the user in the stored value. showDoctor recognises it when the row is
    // read again and ticks Option2.
    txt_MTnom->setText(QStringLiteral("MOI-MEME"));
    txt_MTprenom->clear();
}

// Both names are emptied, so doctorText gives "@" alone, which showDoctor reads back as no doctor.
void IdentityForm::Option4_Click() {
    if (!Option4->isChecked())
        return;
    Option1->setChecked(false);
    Option2->setChecked(false);
    texte2->hide();
    Frame10->hide();
    if (texte2->maskedText() == QStringLiteral("__/__/____"))
        texte2->setMaskedText(text::formatDate(formsToday()));
    txt_MTnom->clear();
    txt_MTprenom->clear();
}

// Sets the sex from code or from a typed letter. Index 0 stands for a man and 1 for a woman.
void IdentityForm::showSex(bool male) {
    Text3->setText(male ? QStringLiteral("M") : QStringLiteral("F"));
    Option3->setValue(male ? 0 : 1);
    Option3_Click(male ? 0 : 1); // also when it was chosen already
}

// Anything but an exact "F" counts as a man, an empty box included.
bool IdentityForm::shownMale() const {
    return Text3->text() != QStringLiteral("F");
}

// The place where the sex is applied to the whole form: letter, option pair, check box, pictures
// and the maiden name. The other sex handlers end up here.
void IdentityForm::Option3_Click(int index) {
    const bool female = index == 1;
    Text3->setText(female ? QStringLiteral("F") : QStringLiteral("M"));
    if (Option3->value() != index)
        Option3->setValue(index);
    lblLabels(3)->setVisible(female);
    txtFields(3)->setVisible(female);
    // The box is changed only when it disagrees, which ends the chain of handlers. For index 1
    // with the box ticked, it is unticked, SexeChk_Click calls back with 1, and this second pass
    // finds nothing left to change.
    if (SexeChk->isChecked() == female)
        SexeChk->setChecked(!female);
    Image1(0)->hide();
    Image1(1)->setVisible(!female);
    Image1(2)->setVisible(female);
}

// A ticked box means a man. When the option pair already agrees it would raise no change, so the
// rest of the form is refreshed by a direct call.
void IdentityForm::SexeChk_Click() {
    const int index = SexeChk->isChecked() ? 0 : 1;
    if (Option3->value() != index)
        Option3->setValue(index);
    else
        Option3_Click(index);
}

void IdentityForm::Text3_KeyPress(QChar& key) {
    const QChar k = key.toUpper();
    if (k == QLatin1Char('M') || k == QLatin1Char('F'))
        showSex(k == QLatin1Char('M'));
    // The letter is put by the sex state; any other key is discarded.
    if (key.unicode() >= 32)
        key = QChar(0);
}

// Ticks the option that fits the stored doctor. A column that cannot be read counts as empty and
// is shown as no doctor.
void IdentityForm::showDoctor() {
    QString sesam;
    try {
        sesam = data_Sign->value(QStringLiteral("Sesam_Divers")).toString();
    } catch (const jet::JetError&) {
    }
    QString last, first;
    if (splitDoctor(sesam, &last, &first)) {
        txt_MTnom->setText(last);
        txt_MTprenom->setText(first);
    }
    // "NOM@Prenom" selects Option1, "MOI-MEME@" selects Option2, and an empty text or "@" selects
    // Option4.
    if (!sesam.isEmpty() && sesam != QStringLiteral("@")) {
        if (txt_MTnom->text() == QStringLiteral("MOI-MEME")) {
            Option2->setChecked(true);
            // The handler is called directly as well because ticking an option that is already
            // ticked raises no signal, and the date and name boxes would then keep their former
            // visibility.
            Option2_Click();
        } else {
            Option1->setChecked(true);
            Option1_Click();
        }
    } else {
        texte2->hide();
        Frame10->hide();
        Option4->setChecked(true);
        Option4_Click();
    }
}

// Joins the two names as splitDoctor takes them apart. With both boxes empty the result is "@",
// not an empty text.
QString IdentityForm::doctorText() const {
    return txt_MTnom->text() + QLatin1Char('@') + txt_MTprenom->text();
}

// True for another doctor and for oneself, false for no doctor. It is saved in the Contrat column.
bool IdentityForm::doctorDeclared() const {
    return Option2->isChecked() || Option1->isChecked();
}

// Lists the doctors already stored whose text begins with what is typed in the name box. An empty
// name is refused, as it would match them all.
void IdentityForm::DoctorLookup() {
    if (txt_MTnom->text().isEmpty()) {
        ui::Ui::instance().msgBox(
            QStringLiteral("Veuillez saisir au moins la première lettre du nom !"),
            ui::vbExclamation, QStringLiteral("Aide à la saisie du médecin traitant"));
        return;
    }
    ui::Ui::instance().setBusyCursor(true);
    try {
        Data1->setDatabaseName(doctorDatabase());
        // The star is Jet's wildcard for any ending, and the last name comes first in the column,
        // so typing its beginning is enough. Quotes in the name are escaped so that they do not
        // end the SQL text. Grouping gives each stored doctor once.
        Data1->setRecordSource(
            QStringLiteral("SELECT [signaletiques].Sesam_Divers FROM [signaletiques] where "
                           "[Sesam_Divers] like '") +
            foundation::EscapeSqlQuotes(txt_MTnom->text()) +
            QStringLiteral("*' group by Sesam_Divers order by Sesam_Divers"));
        Data1->refresh();
    } catch (const jet::JetError& e) {
        // The busy cursor is taken off before the message, and on the normal path too, so neither
        // way out leaves it on.
        ui::Ui::instance().setBusyCursor(false);
        dataError(e.userText());
        return;
    }
    ui::Ui::instance().setBusyCursor(false);
    Table3->show();
    Table3->raise();
    // The grid needs the focus: it lets the keyboard choose a row, and losing the focus is what
    // closes the list again.
    Table3->setFocus();
}

// Copies the chosen doctor into the name boxes. With no current row, or a text that cannot be
// split, the boxes keep what was typed; the list closes all the same.
void IdentityForm::Table3_Pick() {
    if (Data1->hasRecordset() && Data1->currentRow() >= 0) {
        QString last, first;
        if (splitDoctor(Data1->value(QStringLiteral("Sesam_Divers")).toString(), &last, &first)) {
            txt_MTnom->setText(last);
            txt_MTprenom->setText(first);
        }
    }
    Table3->hide();
    txt_MTnom->setFocus();
}

// Offers the towns for a postal code or its beginning. Indexes 30 and 31 choose the professional
// address, any other the private one.
void IdentityForm::LookupPostalCode(int index) {
    const bool pro = index == 30 || index == 31;
    QLineEdit* code = txtFields(pro ? 31 : 10);
    QLineEdit* town = txtFields(pro ? 30 : 11);
    QGroupBox* frame = pro ? Frame3 : Frame2;
    // A form may be built without the professional frame, and there is then nothing to look up
    // for.
    if (!code || !town || !frame)
        return;
    if (!isPostalPrefix(code->text())) {
        ui::Ui::instance().msgBox(QStringLiteral("Veuillez saisir au moins le département"),
                                  ui::vbOKOnly);
        code->setFocus();
        return;
    }
    QStringList rows;
    try {
        rows = postalRows(code->text());
    } catch (const jet::JetError& e) {
        ui::Ui::instance().msgBox(e.french(), ui::vbExclamation);
        return;
    }
    if (rows.isEmpty()) {
        ui::Ui::instance().msgBox(QStringLiteral("Code postal non connu"), ui::vbOKOnly);
        return;
    }
    List2->clear();
    List2->addItems(rows);
    // The first row is selected, so Enter picks it straight away.
    List2->setCurrentRow(0);
    // The tag remembers which address asked, since both share this one list. List2_Pick reads it
    // to know which boxes to fill.
    List2->setProperty("Tag", pro ? QStringLiteral("CodPostPro") : QStringLiteral("CodPostPriv"));
    // Just below the town box, on the page that holds the frame.
    List2->setParent(frame->parentWidget());
    // The town box's position is relative to its frame, so the frame's own position is added to
    // get page coordinates. Qt hides a widget when its parent is set, so the list has to be shown
    // again after this.
    List2->move(frame->x() + town->x(), frame->y() + town->y() + town->height());
    List2->show();
    List2->raise();
    List2->setFocus();
}

// Fills the address named by the list's tag. An unknown tag leaves both pointers null, and the
// list just closes.
void IdentityForm::List2_Pick() {
    const QString tag = List2->property("Tag").toString();
    QLineEdit* code = nullptr;
    QLineEdit* town = nullptr;
    if (tag == QStringLiteral("CodPostPro")) {
        code = txtFields(31);
        town = txtFields(30);
    } else if (tag == QStringLiteral("CodPostPriv")) {
        code = txtFields(10);
        town = txtFields(11);
    }
    if (code && town && List2->currentItem()) {
        // The row holds both code and town, so a code typed in part, such as "75", is replaced by
        // the full one.
        QString c, t;
        splitPostalRow(List2->currentItem()->text(), &c, &t);
        code->setText(c);
        town->setText(t);
        town->setFocus();
    }
    List2->hide();
}

// Opens a map of the private address. Street, postal code and town are required; the second
// address line may be empty.
void IdentityForm::Knobwell1_Click() {
    QLineEdit* town = txtFields(11);
    QLineEdit* code = txtFields(10);
    QLineEdit* street = txtFields(8);
    if (town->text().trimmed().isEmpty() || code->text().trimmed().isEmpty() ||
        street->text().trimmed().isEmpty()) {
        ui::Ui::instance().msgBox(
            QStringLiteral("Veuillez saisir une adresse complète (Adresse, code postal et ville)"),
            ui::vbExclamation, QStringLiteral("Erreur de saisie"));
        return;
    }
    auto page = std::make_unique<MapPageFile>(
        mapTemplatePath(),
        mapAddress(street->text(), txtFields(9)->text(), code->text(), town->text()));
    // The page is tested before it is handed over. An invalid one is destroyed when the method
    // returns; a valid one passes to frmMaps, and page must not be used after the move.
    if (!page->isValid()) {
        ui::Ui::instance().msgBox(page->error(), ui::vbExclamation);
        return;
    }
    frmMaps().showPage(std::move(page), window());
}

// Leaves the card panel for the ordinary view: the panel goes, the tabs move to the window's top
// left corner, and cardDismissed is told before the window is restored.
void IdentityForm::Vitale2_DblClick() {
    window()->setWindowTitle(QStringLiteral("Signalétique"));
    Vitale2->hide();
    Onglets->move(0, 0);
    cardDismissed();
    window()->showNormal();
}

// --- the row as read, and what the user changed since ------------------------------

void IdentityForm::takeLoadedState() {
    // Call this after the row, the sex and the doctor have been shown, or what the form filled in
    // itself would later count as typed. The row is emptied first, so a failed read leaves no
    // values from an earlier patient, and storedRow then refuses to work.
    readRow_.clear();
    try {
        if (data_Sign->hasRecordset() && data_Sign->currentRow() >= 0)
            readRow_ = rowValues(data_Sign->recordset());
    } catch (const jet::JetError&) {
    }
    shownAtLoad_.clear();
    for (QWidget* w : boundControls(window(), bound_))
        shownAtLoad_.insert(w, shownValue(w));
    doctorAtLoad_ = doctorText();
    declaredAtLoad_ = doctorDeclared();
    maleAtLoad_ = shownMale();
}

// Compares present values with those noted at load, not with a record of key presses. A text
// changed from "12" to "13" and back to "12" is therefore not counted as typed.
QList<std::pair<QWidget*, QVariant>> IdentityForm::typedControls() const {
    QList<std::pair<QWidget*, QVariant>> out;
    for (QWidget* w : boundControls(window(), bound_)) {
        const QVariant now = shownValue(w);
        if (now != shownAtLoad_.value(w))
            out.append({w, now});
    }
    return out;
}

// Lists the columns to save, each with a flag telling whether the user changed it. This keeps real
// edits apart from values that differ for another reason, such as one rewritten when it was shown.
QList<ColumnWrite> IdentityForm::columnWrites(bool withSex) const {
    QSet<QString> typed;
    // Names are put in lower case so that a difference in capitals does not hide a match. When two
    // controls share a column, as with the birth date, one of them being changed is enough.
    for (const auto& control : typedControls())
        typed.insert(bound_->fieldOf(control.first).toLower());
    QList<ColumnWrite> out;
    for (const auto& [field, value] : bound_->changedValues())
        out.append({field, value, typed.contains(field.toLower())});
    // Doctor and contract are not bound as such but made up from several controls, so they are
    // added by hand. They are listed even when unchanged, with the flag set to false.
    out.append({QStringLiteral("Sesam_Divers"), doctorText(), doctorText() != doctorAtLoad_});
    out.append({QStringLiteral("Contrat"), doctorDeclared(), doctorDeclared() != declaredAtLoad_});
    if (withSex)
        out.append({QStringLiteral("Sexe"), shownMale(), shownMale() != maleAtLoad_});
    return out;
}

// Reads the patient's row again from the database, to see it as it is stored now. It returns a row
// or throws, so callers need not test for an empty result.
jet::Recordset IdentityForm::storedRow(jet::Database& db) const {
    const QVariant compteur = readRow_.value(QStringLiteral("compteur"));
    // Without a key noted at load there is no row to look for. The names in readRow_ are in lower
    // case, hence "compteur" here.
    if (!compteur.isValid())
        throw jet::JetError(jet::ErrorKind::NoCurrentRecord,
                            QStringLiteral("Signaletiques : aucune ligne lue par la fenêtre"),
                            QStringLiteral("La fenêtre ne montre aucune fiche de patient."));
    jet::Recordset row =
        db.openRecordset(QStringLiteral("SELECT * FROM Signaletiques WHERE Compteur = ") +
                         QString::number(compteur.toLongLong()));
    // The row was there at load but is gone now, so the user is told that it was deleted
    // elsewhere.
    if (row.eof())
        throw jet::JetError(jet::ErrorKind::NoCurrentRecord,
                            QStringLiteral("Signaletiques : la ligne de Compteur %1 n'existe plus")
                                .arg(compteur.toLongLong()),
                            QStringLiteral("Cette fiche a été supprimée sur un autre poste."));
    return row;
}

// Takes a copy of the user's edits together with the row they were made on. It must be taken
// before a reload, because takeLoadedState replaces both the row and the noted values.
IdentityForm::Typing IdentityForm::typing() const {
    Typing t;
    t.read = readRow_;
    for (const auto& [w, now] : typedControls())
        t.bound.append({w, now});
    t.doctor = doctorText() != doctorAtLoad_ || doctorDeclared() != declaredAtLoad_;
    // The number is that of the ticked option. When neither 1 nor 2 is ticked, 4 is assumed.
    t.doctorOption = Option1->isChecked() ? 1 : Option2->isChecked() ? 2 : 4;
    t.doctorName = txt_MTnom->text();
    t.doctorFirstName = txt_MTprenom->text();
    t.sex = shownMale() != maleAtLoad_;
    t.male = shownMale();
    return t;
}

// Tells whether a column still holds what it held when the user typed. If "A" was read and "B"
// typed, a reloaded "A" lets "B" return, while a reloaded "C" means someone else changed it.
bool IdentityForm::storedAsTyped(const Typing& typed, const QString& column) const {
    const QString key = column.toLower();
    return readRow_.value(key) == typed.read.value(key);
}

// Puts the edits back on a freshly loaded row. readRow_ must already hold the new row, as it is
// compared with the one kept in typed. Where the stored column has changed, the stored value
// stays.
void IdentityForm::retype(const Typing& typed) {
    if (typed.sex && storedAsTyped(typed, QStringLiteral("Sexe")))
        showSex(typed.male);
    // The doctor is spread over two columns that belong together, so both must be unchanged before
    // the user's choice is restored.
    if (typed.doctor && storedAsTyped(typed, QStringLiteral("Sesam_Divers")) &&
        storedAsTyped(typed, QStringLiteral("Contrat"))) {
        if (typed.doctorOption == 1) {
            Option1->setChecked(true);
            // The handler comes before the names because it clears them when they still show
            // "MOI-MEME".
            Option1_Click();
            txt_MTnom->setText(typed.doctorName);
            txt_MTprenom->setText(typed.doctorFirstName);
        } else if (typed.doctorOption == 2) {
            Option2->setChecked(true);
            Option2_Click();
        } else {
            Option4->setChecked(true);
            Option4_Click();
        }
    }
    // Bound controls come last, so a date typed by the user replaces the one that the option
    // handlers may just have proposed. A control that no longer exists is skipped.
    for (const auto& [control, value] : typed.bound)
        if (control && storedAsTyped(typed, bound_->fieldOf(control)))
            showValue(control, value);
}

// Asks what to do when the row was changed elsewhere; true means reload. Only an answer of No
// gives up the edits. The busy cursor is taken off first, as a save may have left it on.
bool IdentityForm::askReload() const {
    ui::Ui::instance().setBusyCursor(false);
    const int answer = ui::Ui::instance().msgBox(
        QStringLiteral("Cette fiche patient a été modifiée sur un autre poste depuis son "
                       "ouverture : vos modifications n'ont pas été enregistrées.\r\n\r\n"
                       "Oui : recharger la fiche telle qu'elle est maintenant enregistrée ; vos "
                       "saisies qui ne portent pas sur les mêmes informations y sont "
                       "reportées.\r\n"
                       "Non : abandonner vos modifications et fermer la fiche."),
        ui::vbYesNo | ui::vbExclamation, QStringLiteral("Cadrelle"));
    return answer != ui::vbNo;
}

void IdentityForm::dataError(const QString& text) {
    ui::Ui::instance().msgBox(QStringLiteral("Data error event hit err:") + text, ui::vbOKOnly);
}

// Gives a note line a yellow background as soon as it holds text, so that it stands out. Spaces
// alone count as empty and bring back the application's normal colour. The box's own palette is
// the starting point, so its other colours are kept.
void IdentityForm::colourNoteLine(QLineEdit* box) {
    QPalette p = box->palette();
    p.setColor(QPalette::Base, box->text().trimmed().isEmpty()
                                   ? QApplication::palette().color(QPalette::Base)
                                   : QColor(255, 255, 0));
    box->setPalette(p);
}

} // namespace cadrelle::patients
