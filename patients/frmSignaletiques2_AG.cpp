/*
 * Edits one patient's row in a linked base and, when writesBack() holds, copies the saved row into
 * the agenda's base. onLoad opens the base and showRow fills the boxes, unpacking the insurance
 * block kept in the Photo column; updating_ is set meanwhile so that this filling does not count
 * as typing. btn_enregistrer_Click reads the row again in a transaction and merges the edits into
 * it; on a collision, reloadStored shows the new row and puts back what was typed. The readings
 * taken at the end of showRow (readRow_, amcAtLoad_) are the basis of both comparisons, so they
 * must always belong to the row last shown.
 */
#include "patients/frmSignaletiques2_AG.h"

#include "foundation/CurrentPatient.h"
#include "foundation/modCadrelle.h"
#include "patients/GestionType.h"
#include "patients/IdentityRules.h"
#include "patients/LinkedBases.h"
#include "patients/PatientFormKit.h"
#include "patients/modMirabeth.h"
#include "platform/activex/UserControl.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/ControlEvents.h"
#include "platform/forms/Lists.h"
#include "platform/text/Files.h"
#include "platform/text/VbValues.h"
#include "platform/ui/Ui.h"

#include <QFileInfo>
#include <QRegularExpressionValidator>

#include <optional>

namespace cadrelle::patients {

namespace {

using forms::TwipsRect;
using foundation::CurrentPatient;
using foundation::PatientChoice;

// The text of a "##/##/####" box with nothing typed; the two Effacer methods give it to the date
// boxes where the other controls get an empty string.
const QString kEmptyDate = QStringLiteral("__/__/____");

// Shared by two refusals of the save: no row was loaded, or the base raised an error on the way.
QString saveMessage() {
    return QStringLiteral("Une erreur est survenue à la sauvegarde du signalétique.\r\n"
                          "Vérifiez votre saisie (notamment la validité des dates).");
}

} // namespace

LinkedIdentityForm::LinkedIdentityForm() : IdentityForm(QStringLiteral("frmSignaletiques2_AG")) {}

LinkedIdentityForm::~LinkedIdentityForm() = default;

LinkedIdentityForm& frmSignaletiques2_AG() {
    static LinkedIdentityForm form;
    return form;
}

// --- design ------------------------------------------------------------------------

void LinkedIdentityForm::design(forms::FormWindow& w) {
    w.setWindowTitle(QStringLiteral("Signaletique"));
    w.setCloseBox(false);
    w.setClientSizeTwips(11025, 9870);
    Onglets = new forms::TabStrip(&w);
    forms::place(Onglets, QStringLiteral("Onglets"), {0, 0, 10920, 7500});
    // Pages are numbered in the order they are added: identity 0, admin 1, card 2, correspondents
    // 3, free fields 4. onLoad hides 3 and 4 by number and Onglets_Click tests for 1, so a page
    // inserted here shifts those numbers.
    QWidget* identity = Onglets->addPage(QStringLiteral("    &Identité"));
    QWidget* admin = Onglets->addPage(QStringLiteral("   &Administratif"));
    QWidget* card = Onglets->addPage(QStringLiteral("   &Sésam Vitale"));
    QWidget* correspondents = Onglets->addPage(QStringLiteral("   &Correspondants"));
    QWidget* free = Onglets->addPage(QStringLiteral("   Champs &Libres"));

    buildIdentityFrames(identity, false);
    buildProfessionalFrame(identity, {5520, 2700, 5280, 2760});

    buildInsuranceStrip(admin, {60, 60, 5400, 5440});
    buildIdentifiersFrame(admin, {60, 5560, 5400, 1160}, false);
    buildDoctorFrame(admin, {5520, 60, 5280, 1960});
    QLabel* visit = lblLabels.add(
        24, forms::addLabel(admin, QString(), QStringLiteral("Derniere Visite:"),
                            {5520, 2100, 1800, 380}, Qt::AlignRight | Qt::AlignVCenter));
    visit->setFont(forms::formFont(QStringLiteral("Arial"), 9.75, true));
    forms::setForeColor(visit, 0x0000FF);
    QLineEdit* lastVisit =
        forms::addTextBox(admin, QStringLiteral("DateVisite"), {7380, 2080, 1600, 400});
    lastVisit->setReadOnly(true);
    lastVisit->setAlignment(Qt::AlignCenter);
    lastVisit->setFont(forms::formFont(QStringLiteral("Arial"), 9.75, true));
    lastVisit->setStyleSheet(QStringLiteral("color: red; background: palette(button);"));
    forms::addLabel(admin, QStringLiteral("Data1Bar"), QStringLiteral("Data1"),
                    {9050, 2080, 1700, 400}, Qt::AlignCenter)
        ->setFrameShape(QFrame::Panel);
    buildAmoFrame(admin, {5520, 2540, 5280, 4200}, true);

    buildCardPage(card);
    buildCorrespondentsPage(correspondents, true);
    buildNotesFrame(&w, {60, 7560, 10800, 1300});
    // Frame7 is looked up by name among the controls built so far. Whatever creates it has to run
    // before this call, or the page is handed a null frame.
    buildFreeFieldsPage(free, w.findChild<QWidget*>(QStringLiteral("Frame7")), true);
    buildBottomBar(&w, {0, 8940, 11025, 720});
    buildCardPanel(&w, {0, 0, 5160, 3285});
    wireCommon(w);
    if (QLineEdit* v = w.findChild<QLineEdit*>(QStringLiteral("DateVisite")))
        bound_->bind(v, QStringLiteral("Derniere Visite"));
    // The number passed on is that of the box clicked, so the lookup knows which of the two postal
    // codes it is working for.
    forms::onDblClick(txtFields(10), this, [this] { LookupPostalCode(10); });
    forms::onDblClick(txtFields(31), this, [this] { LookupPostalCode(31); });
    forms::onClick(Btn_enregistrer, this, [this] { btn_enregistrer_Click(); });
    forms::onClick(Btn_abandon, this, [this] { Btn_abandon_Click(); });
    forms::setCancelButton(Btn_abandon);
    connect(Onglets, &forms::TabStrip::Click, this,
            [this](int previous) { Onglets_Click(previous); });
}

void LinkedIdentityForm::buildInsuranceStrip(QWidget* page, const TwipsRect& at) {
    SSIndexTab1 = new forms::TabStrip(page);
    forms::place(SSIndexTab1, QStringLiteral("SSIndexTab1"), at);
    QWidget* amc = SSIndexTab1->addPage(QStringLiteral("Coordonnées AMC"));
    QWidget* mut = SSIndexTab1->addPage(QStringLiteral("Coordonnées Mutuelle"));
    const QFont narrow = forms::formFont(QStringLiteral("Arial Narrow"), 8.25);
    SSIndexTab1->setFont(narrow);
    // No "|" nor "§" in a box: they would cut the block.
    auto* noSeparators = new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[^|\\x{00A7}]*")), SSIndexTab1);
    // Two numberings meet below. The item is the control's place in the stored block, 0 to 12 on
    // the first page and 13 to 18 on the second; the index is the box's number in txtFields, which
    // dates and lists do not have. Moving a row on screen is harmless, but changing its item
    // changes what existing blocks mean.
    amcControls_.resize(kAmcItems);
    // The running height shared by the helpers below: each row takes its place at top and adds
    // 350. The first page has 13 rows, so its button lands at 120 + 13 * 350 = 4670. The second
    // page starts again from 120.
    double top = 120;
    auto label = [&](QWidget* p, const char* text) {
        if (*text)
            forms::addLabel(p, QString(), QString::fromUtf8(text), {60, top + 20, 2200, 340},
                            Qt::AlignRight | Qt::AlignVCenter)
                ->setFont(narrow);
    };
    auto box = [&](QWidget* p, int item, int index, const char* text, int length) {
        label(p, text);
        QLineEdit* b =
            txtFields.add(index, forms::addTextBox(p, QString(), {2300, top, 2900, 340}));
        b->setMaxLength(length);
        b->setFont(narrow);
        b->setValidator(noSeparators);
        amcControls_[item] = b;
        top += 350;
    };
    // An empty text adds no label, yet the row still takes its height and its item number, as item
    // 15 does.
    auto date = [&](QWidget* p, int item, const char* name, const char* text) {
        label(p, text);
        forms::MaskedEdit* d = forms::addMaskedEdit(
            p, QString::fromLatin1(name), QStringLiteral("##/##/####"), {2300, top, 1300, 340});
        d->setFont(narrow);
        amcControls_[item] = d;
        top += 350;
    };
    auto list = [&](QWidget* p, int item, const char* name, const char* text,
                    const QList<const char*>& entries) {
        label(p, text);
        QComboBox* c = forms::addComboBox(p, QString::fromLatin1(name),
                                          forms::ComboStyle::DropDownCombo, {2300, top, 2900, 340});
        c->setFont(narrow);
        c->setValidator(noSeparators);
        for (const char* e : entries)
            forms::addItem(c, QString::fromUtf8(e));
        // A Qt combo box selects its first entry as soon as an empty list receives one; -1 takes
        // that choice back.
        forms::setListIndex(c, -1);
        amcControls_[item] = c;
        top += 350;
    };
    const QList<const char*> sts = {"", "4 ; Service Tarification FFSA",
                                    "8 ; Service Tarification TCIP",
                                    "M ; Service Tarification FNMF", "R ; Service Traification A8"};
    box(amc, 0, 50, "No organisme comp. :", 30);
    box(amc, 1, 51, "No d'adhérent :", 30);
    box(amc, 2, 52, "N° Identifiant assuré :", 15);
    box(amc, 3, 53, "Code Routage Flux :", 2);
    box(amc, 4, 54, "Identifiant Hôte :", 3);
    box(amc, 5, 55, "Nom de Domaine :", 20);
    box(amc, 6, 56, "N° Complémen. EDI :", 10);
    box(amc, 7, 57, "Type Services Associés :", 1);
    box(amc, 8, 58, "Services associés :", 17);
    date(amc, 9, "MaskEdBox3", "Fin droits :");
    date(amc, 10, "MaskEdBox4", "Debut droits :");
    list(amc, 11, "Combo2", "Indicateur Traitement :",
         {"", "00 ; Pas de DRE possible, pas de flux de rectification",
          "12 ; DRE possible en HTP, pas de flux de rectification",
          "13 ; DRE possible en HTP, flux de rectification possible",
          "12 ; DRE possible en TP, pas de flux de rectification",
          "23 ; DRE possible en TP, flux de rectification possible",
          "32 ; DRE possible en TP et HTP, pas de flux de rectification",
          "33 ; DRE possible en TP et HTP, flux de rectification possible",
          "60 ; CMU Complémentaire, pas de DRE possible, pas de flux de rectification",
          "62 ; CMU Complémentaire, DRE possible, pas de flux de rectification",
          "63 ; CMU Complémentaire, DRE possible,flux de rectification possible",
          "72 ; CMU Complémentaire sortant, DRE possible, pas de flux de rectification",
          "73 ; CMU Complémentaire sortant, DRE possible, flux de rectification possible"});
    list(amc, 12, "Combo3", "Code Aiguillage STS :", sts);
    forms::addKnobwell(amc, QStringLiteral("Knobwell9(0)"), QStringLiteral("Supprimer"),
                       {3800, top, 1400, 340});
    auto* line = new QFrame(amc);
    forms::place(line, QStringLiteral("Line2"), {60, top + 400, 5200, 15});
    line->setStyleSheet(QStringLiteral("background: #d0d0d0;"));
    // Bound boxes that carry their columns, out of sight.
    txtFields.add(40, forms::addTextBox(amc, QString(), {0, 0, 10, 10}))->hide();
    txtFields.add(38, forms::addTextBox(amc, QString(), {0, 0, 10, 10}))->hide();
    SesamMutDebut = forms::addMaskedEdit(amc, QStringLiteral("SesamMutDebut"),
                                         QStringLiteral("##/##/####"), {0, 0, 10, 10});
    SesamMutFin = forms::addMaskedEdit(amc, QStringLiteral("SesamMutFin"),
                                       QStringLiteral("##/##/####"), {0, 0, 10, 10});
    SesamMutDebut->hide();
    SesamMutFin->hide();
    for (forms::MaskedEdit* d : {SesamMutDebut.data(), SesamMutFin.data()})
        forms::onGotFocus(d, this, [d] { forms::selectAllLater(d); });

    top = 120;
    box(mut, 13, 60, "N° Identification :", 8);
    box(mut, 14, 61, "Garanties du contrat :", 15);
    date(mut, 15, "MaskEdBox1", "");
    date(mut, 16, "MaskEdBox2", "Debut droits :");
    list(mut, 17, "Combo4", "Indicateur Traitement :",
         {"", "00 ; Pas de Tiers-Payant complémentaire autorisé",
          "01 ; TP compl. autorisé selon accord PS-AMC",
          "02 ;TP compl. autorisé selon réglementation",
          "62 ; CMU : Tiers payant réglementaire, pas d'éclatement",
          "71 ; Sortant CMU complémentaire, pas d'éclatement"});
    list(mut, 18, "Combo5", "Code Aiguillage STS :", sts);
    forms::addKnobwell(mut, QStringLiteral("Knobwell9(1)"), QStringLiteral("Supprimer"),
                       {3800, top, 1400, 340});
    txtFields.add(39, forms::addTextBox(mut, QString(), {0, 0, 10, 10}))->hide();

    // A change by the user counts (the loading's own filling does not).
    for (QWidget* c : amcControls_) {
        // Connected after the lists have been filled, so building them raises no change. What is
        // recorded is that something changed, not which item; the save compares the items
        // themselves with amcAtLoad_.
        if (auto* combo = qobject_cast<QComboBox*>(c))
            connect(combo, &QComboBox::currentTextChanged, this, [this] {
                if (!updating_)
                    amcChanged_ = true;
            });
        else if (auto* b = qobject_cast<QLineEdit*>(c))
            connect(b, &QLineEdit::textChanged, this, [this] {
                if (!updating_)
                    amcChanged_ = true;
            });
    }
    // Listens on the strip's tab bar, not on its pages: a double click inside a box does not empty
    // the block.
    forms::onDblClick(SSIndexTab1->tabBar(), this, [this] { SSIndexTab1_DblClick(); });
}

// --- loading ----------------------------------------------------------------------------

QString LinkedIdentityForm::chooseBase() const {
    // The current patient's Base is compared with the four link identities in order, case
    // included, and the first equal one gives the path at the same position: a match on
    // LinkedBaseIdentity2 opens LinkedBasePath2. Without a match the agenda's own base is opened.
    // The two arrays must therefore keep the same order.
    const foundation::ProgramValues& p = foundation::program();
    const QString base = CurrentPatient().Base;
    const QString identities[] = {p.LinkedBaseIdentity1, p.LinkedBaseIdentity2,
                                  p.LinkedBaseIdentity3, p.LinkedBaseIdentity4};
    const QString paths[] = {p.LinkedBasePath1, p.LinkedBasePath2, p.LinkedBasePath3,
                             p.LinkedBasePath4};
    for (int i = 0; i < 4; ++i)
        if (base == identities[i])
            return paths[i];
    return p.PatientFolder + QStringLiteral("Patients.mdb");
}

void LinkedIdentityForm::onLoad() {
    // Stays set until the row is shown or the opening has failed. Both ways out must clear it, or
    // later typing in the insurance boxes would go unnoticed.
    updating_ = true;
    // Turned true by showRow alone. After a failed opening it stays false, and the save then
    // refuses to run.
    loaded_ = false;
    amcChanged_ = false;
    photoHeldBlock_ = false;
    basePath_ = chooseBase();
    BasePatient = basePath_;
    // Leaves the folder with its final separator: "D:/Base/Patients.mdb" becomes "D:/Base/". The
    // match is on this exact spelling; a path with another file name stays whole.
    BasePatient.remove(QStringLiteral("Patients.mdb"));
    NouvelleFiche = false;
    // Taken before anything can clear the current patient; it is both the key of the query and the
    // number shown in the messages.
    const std::int32_t numero = CurrentPatient().Numero;
    QString failure;
    try {
        data_Sign->setDatabase(jet::Database::open(text::resolvePath(basePath_)));
        data_Sign->setRecordSource(QStringLiteral("SELECT * FROM [signaletiques] WHERE Numero = ") +
                                   QString::number(numero));
        data_Sign->refresh();
        // A query without rows raises no error, so a missing patient is turned into a failure here
        // and follows the same way out as a base that does not open.
        if (data_Sign->recordCount() == 0)
            failure = QStringLiteral("la base %1 n'a pas de patient numéro %2")
                          .arg(basePath_)
                          .arg(numero);
    } catch (const jet::JetError& e) {
        failure = e.userText();
        // A missing table has a message of its own, used when baseWithoutPatients confirms it for
        // this path; otherwise the error's own text is kept.
        if (e.kind() == jet::ErrorKind::NoSuchTable && !baseWithoutPatients({basePath_}).isEmpty())
            failure = noPatientTableText(basePath_);
    }
    if (!failure.isEmpty()) {
        // Nothing half loaded: no patient shown, nothing to save.
        ClearCurrentPatient();
        for (int tab : {3, 4})
            Onglets->setTabVisible(tab, false);
        updating_ = false;
        ui::Ui::instance().msgBox(QStringLiteral("La fiche du patient ne peut être ouverte : ") +
                                      failure,
                                  ui::vbExclamation, QStringLiteral("Cadrelle"));
        return;
    }
    showRow(numero, false);
    Onglets->setTabVisible(3, false);
    Onglets->setTabVisible(4, false);
    updating_ = false;
    // Onglets_Click does its work when tab 1 is current, so that tab is selected first and the
    // handler called directly. This chooses the insurance page and shows the lists from their
    // start; onActivate then goes to the identity tab.
    Onglets->setTab(1);
    Onglets_Click(0);
}

// Fills the form from the row data_Sign stands on, at the first load and again, with reloading
// set, after a collision. The caller sets updating_ beforehand and clears it afterwards.
// CurrentPatient is loaded first because the card panel below reads from it.
void LinkedIdentityForm::showRow(std::int32_t numero, bool reloading) {
    LoadCurrentPatientFromRow(data_Sign->recordset());
    loaded_ = true;
    // GetAMC writes only the items found in the block. On a reload the boxes still hold earlier
    // text, so they are emptied first; otherwise a shorter or absent block would leave old values
    // standing as if they had been stored.
    if (reloading) {
        EffacerAMC();
        EffacerMutuelle();
        SSIndexTab1->setTab(0);
        amcChanged_ = false;
    }
    QString photo;
    // A column that cannot be read counts as empty and does not stop the loading. The Sesam names
    // and the sex below are read in the same way.
    try {
        photo = data_Sign->value(QStringLiteral("Photo")).toString();
    } catch (const jet::JetError&) {
    }
    // Remembers whether Photo already held a readable block. The save uses it to decide whether
    // the column takes part at all.
    photoHeldBlock_ = !amcBlockParts(photo).isEmpty();
    if (!photo.isEmpty())
        GetAMC();
    // The card panel is filled and brought to the front at the first load only; after a collision
    // the user returns straight to the boxes.
    if (!reloading) {
        V2_Nom->setText(CurrentPatient().Nom);
        V2_prenom->setText(CurrentPatient().Prenom);
        V2_secu->setText(CurrentPatient().DateNaissance);
        Vitale2->show();
        Vitale2->raise();
    }
    // Computed from the date box DN, which txtFields_Change fills from box 2, so it has to come
    // after the row's values have reached the boxes.
    lblLabels(15)->setText(AgeText(DN->maskedText(), formsToday()));
    txt_MTnom->clear();
    txt_MTprenom->clear();
    QString sesamName, sesamFirst;
    // The two columns are read in turn: if the second fails, the name already read is still shown,
    // with an empty first name. If the name is missing or empty, the card is reported as not read.
    try {
        const QVariant n = data_Sign->value(QStringLiteral("Nom_Sesam"));
        sesamName = n.isValid() ? n.toString() : QString();
        const QVariant f = data_Sign->value(QStringLiteral("Prenom_Sesam"));
        sesamFirst = f.isValid() ? f.toString() : QString();
    } catch (const jet::JetError&) {
    }
    if (!sesamName.isEmpty()) {
        lblLabels(32)->setText(sesamName);
        lblLabels(33)->setText(sesamFirst);
    } else {
        lblLabels(32)->setText(QStringLiteral("Carte non lue"));
        lblLabels(33)->clear();
    }
    showDoctor();
    // A number below 1 is left out: 12 gives "No Dossier : 12", 0 gives the label alone.
    lblLabels(26)->setText(QStringLiteral("No Dossier : ") +
                           (numero >= 1 ? QString::number(numero) : QString()));
    bool male = false;
    try {
        male = data_Sign->value(QStringLiteral("Sexe")).toBool();
    } catch (const jet::JetError&) {
    }
    showSex(male);
    // Taken last, once the boxes hold the stored values. Any filling added after this point would
    // look like a user's change at the next save.
    takeLoadedState();
    amcAtLoad_ = amcItems();
}

void LinkedIdentityForm::reloadStored() {
    // The typed values and the readings they started from are copied before the refresh, because
    // showRow overwrites both the boxes and amcAtLoad_.
    const Typing typed = typing();
    const QStringList itemsRead = amcAtLoad_;
    const QStringList itemsTyped = amcItems();
    updating_ = true;
    QString failure;
    try {
        data_Sign->refresh();
        if (data_Sign->recordCount() == 0)
            failure = QStringLiteral("la base %1 n'a pas de patient numéro %2")
                          .arg(basePath_)
                          .arg(typed.read.value(QStringLiteral("numero")).toInt());
    } catch (const jet::JetError& e) {
        failure = e.userText();
    }
    // The row may have gone since it was first read. There is then nothing to put the typing back
    // on, so the form is abandoned after the message.
    if (!failure.isEmpty()) {
        updating_ = false;
        ui::Ui::instance().msgBox(QStringLiteral("La fiche du patient ne peut être ouverte : ") +
                                      failure,
                                  ui::vbExclamation, QStringLiteral("Cadrelle"));
        Btn_abandon_Click();
        return;
    }
    showRow(typed.read.value(QStringLiteral("numero")).toInt(), true);
    // Cleared before the typing is put back, so that retyped insurance text sets amcChanged_
    // again. showRow has just reset that flag, and on a row without a block the save would
    // otherwise leave Photo out.
    updating_ = false;
    retype(typed);
    // The insurance boxes typed again where the stored block holds what
    // they held when they were typed.
    for (int item = 0; item < kAmcItems && item < itemsTyped.size(); ++item)
        if (itemsTyped[item] != itemsRead.value(item) &&
            amcAtLoad_.value(item) == itemsRead.value(item))
            forms::setTextOf(amcControls_[item], itemsTyped[item]);
    Onglets_Click(0);
}

void LinkedIdentityForm::onActivate() {
    Onglets->setTab(0);
}

// --- the insurance block -------------------------------------------------------------------

QStringList LinkedIdentityForm::amcItems() const {
    // Positions in this list are the item numbers, which lets it be compared one by one with
    // amcAtLoad_ and packed by storeAmcBlock without further mapping.
    QStringList items;
    for (QWidget* c : amcControls_)
        items << forms::textOf(c);
    return items;
}

void LinkedIdentityForm::StockerAMC() {
    data_Sign->setValue(QStringLiteral("Photo"), storeAmcBlock(amcItems()));
}

// Unpacks Photo into the controls by position. A short block fills the leading items, parts beyond
// the last item are ignored, and an unreadable column changes nothing. The method clears nothing
// itself.
void LinkedIdentityForm::GetAMC() {
    QString photo;
    try {
        photo = data_Sign->value(QStringLiteral("Photo")).toString();
    } catch (const jet::JetError&) {
        return;
    }
    const QStringList parts = amcBlockParts(photo);
    for (int item = 0; item < kAmcItems && item < parts.size(); ++item) {
        QWidget* c = amcControls_[item];
        if (auto* d = qobject_cast<forms::MaskedEdit*>(c)) {
            // Date boxes can refuse a text, unlike the others. A refusal at item 9 leaves items 0
            // to 8 filled and 9 onward as they were, and the choice of page below is skipped too.
            if (!d->setMaskedText(parts[item]))
                return; // a date its box does not take: the rest stays
        } else {
            forms::setTextOf(c, parts[item]);
        }
    }
    // Part 13 is the first item of the second page, its identification number; when it is filled,
    // that page is brought forward. The size test comes first because a short block has no part
    // 13.
    if (parts.size() > 13 && !parts[13].isEmpty())
        SSIndexTab1->setTab(1);
}

void LinkedIdentityForm::EffacerAMC() {
    // Items 0 to 12 are the first page's controls, and EffacerMutuelle takes over at 13. If an
    // item moves from one page to the other, both bounds must follow.
    for (int item = 0; item <= 12; ++item) {
        QWidget* c = amcControls_[item];
        forms::setTextOf(c, qobject_cast<forms::MaskedEdit*>(c) ? kEmptyDate : QString());
    }
}

void LinkedIdentityForm::EffacerMutuelle() {
    for (int item = 13; item < kAmcItems; ++item) {
        QWidget* c = amcControls_[item];
        forms::setTextOf(c, qobject_cast<forms::MaskedEdit*>(c) ? kEmptyDate : QString());
    }
}

void LinkedIdentityForm::SSIndexTab1_DblClick() {
    EffacerAMC();
    EffacerMutuelle();
    // Set explicitly, so that the emptied block counts as a change whatever the boxes held before.
    amcChanged_ = true;
    SSIndexTab1->setTab(0);
}

void LinkedIdentityForm::txtFields_Change(int index) {
    IdentityForm::txtFields_Change(index);
    // Box 2 carries the birth date and DN shows it, so the text is passed on at each change. The
    // pointer tests here and below cover a change that comes before the controls exist.
    if (index == 2 && DN) {
        DN->setMaskedText(txtFields(2)->text());
    } else if ((index == 50 || index == 60) && txtFields(50) && txtFields(60) &&
               txtFields(50)->text().size() >= 2 && txtFields(60)->text().size() >= 2) {
        // The two insurers exclude each other, and the one being typed wins. With "75" in box 60,
        // the second character typed in box 50 empties the second page. One character is not
        // enough, and an emptied box fails the length test, so one clearing does not set off the
        // other.
        if (index == 50)
            EffacerMutuelle();
        else
            EffacerAMC();
    }
}

void LinkedIdentityForm::txtFields_LostFocus(int index) {
    // Names are put in their final case when the box is left, not during typing: box 0 through
    // upperCaseName, box 1 through firstNameCase unless it is empty. The other boxes stay as
    // typed.
    QLineEdit* b = txtFields(index);
    if (index == 0)
        b->setText(upperCaseName(b->text()));
    else if (index == 1 && !b->text().isEmpty())
        b->setText(firstNameCase(b->text()));
}

void LinkedIdentityForm::Onglets_Click(int) {
    // The tab left is not used, which is why callers can pass 0: what counts is the tab now
    // current.
    if (Onglets->Tab() != 1)
        return;
    // Box 60 decides the page: empty shows the first, filled shows the second.
    SSIndexTab1->setTab(txtFields(60)->text().isEmpty() ? 0 : 1);
    for (const char* name : {"Combo2", "Combo3", "Combo4", "Combo5"}) {
        if (auto* c = control<QComboBox>(QString::fromLatin1(name)); c && c->lineEdit()) {
            c->lineEdit()->deselect();
            c->lineEdit()->setCursorPosition(0); // the text shown from its start
        }
    }
}

// --- save and abandon -------------------------------------------------------------------------

std::int32_t LinkedIdentityForm::saveAgendaRow(jet::Database& db, const QString& schema) {
    // Copies the current patient into the agenda's table and returns the Numero the patient has
    // there. The values come from CurrentPatient, not from the boxes, so the caller must first
    // reload it from the updated row. Several statements follow one another here, and the caller's
    // transaction is what undoes them together if one fails.
    const foundation::PatientRecord p = CurrentPatient();
    const QDate born = dateOfText(p.DateNaissance);
    // The birth date is part of the match below, so a row without a valid one cannot be looked
    // for. Throwing sends the caller to its rollback, which also takes back the write to the
    // linked row.
    if (p.Numero == 0 || !born.isValid())
        throw jet::JetError(jet::ErrorKind::Required,
                            QStringLiteral("the saved row has no name or birth date"));
    const QString table = QStringLiteral("[%1].Signaletiques").arg(schema);
    // The agenda's own row of this patient: equal names (Jet comparison)
    // and birth date, every value bound.
    const QString where = QStringLiteral(" WHERE Nom = ") + jetLiteral(p.Nom) +
                          QStringLiteral(" AND Prenom = ") + jetLiteral(p.Prenom) +
                          QStringLiteral(" AND [Date de Naissance] = ") + jetLiteral(born);
    std::int32_t agendaNo = 0;
    std::int32_t compteur = 0;
    {
        // The braces close the snapshot before the table is written. If several rows match, the
        // first one returned is used; if none does, compteur stays 0 and a new row is inserted.
        jet::Recordset found =
            db.openRecordset(QStringLiteral("SELECT Numero, Compteur FROM ") + table + where,
                             jet::RecordsetType::Snapshot);
        if (!found.eof()) {
            agendaNo = found.value(0).toInt();
            compteur = found.value(1).toInt();
        }
    }
    // The members written: always, or only when not empty.
    struct Column {
        const char* name;
        QVariant value;
        bool always;
    };
    // An empty value marked false is skipped, so the agenda keeps what it has: a linked row
    // without Telephone2 does not erase the number stored there. Those marked true are written
    // whatever they hold.
    const QList<Column> columns = {
        {"Nom", p.Nom, true},
        {"Prenom", p.Prenom, true},
        {"Nom de jeune fille", p.NomJeuneFille, false},
        {"Date de Naissance", born, true},
        {"Sexe", p.Sexe, true},
        {"Nom de l'assuré", p.NomAssure, false},
        {"Nom_Sesam", p.NomSesam, false},
        {"Prenom_Sesam", p.PrenomSesam, false},
        {"Profession", p.Profession, false},
        {"Adresse1", p.Adresse1, false},
        {"Adresse2", p.Adresse2, false},
        {"Code Postal", p.CodePostal, false},
        {"Ville", p.Ville, false},
        {"Telephone1", p.Telephone1, false},
        {"Contrat", p.Contrat == QStringLiteral("Vrai"), true},
        {"Telephone2", p.Telephone2, false},
        {"mèl", p.Mel, false},
        {"Numero de secu", p.NumeroSecu, false},
        {"INS_A", p.INS_A, false},
        {"INS_C", p.INS_C, false},
        {"Base", QStringLiteral("Agenda"), true},
    };
    QStringList names, values;
    for (const Column& c : columns) {
        if (!c.always && c.value.toString().isEmpty())
            continue;
        // Names and values grow in step, so position i is the same column in both lists. The
        // brackets are needed for names with spaces or an apostrophe, and fromUtf8 for the
        // accented ones.
        names << QStringLiteral("[%1]").arg(QString::fromUtf8(c.name));
        values << jetLiteral(c.value);
    }
    // Numero is not among the columns, so an existing agenda patient keeps the number already
    // held, and that number is returned.
    if (compteur > 0) {
        QStringList sets;
        for (int i = 0; i < names.size(); ++i)
            sets << names[i] + QStringLiteral(" = ") + values[i];
        db.execute(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") +
                   sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE Compteur = ") +
                   QString::number(compteur));
        return agendaNo;
    }
    // A new agenda patient: numbered as NextPatientNumber numbers, the larger
    // of its AutoNumber and the highest number in use plus one.
    std::int32_t next = 1;
    {
        jet::Recordset top = db.openRecordset(QStringLiteral("SELECT TOP 1 Numero FROM ") + table +
                                                  QStringLiteral(" ORDER BY Numero DESC"),
                                              jet::RecordsetType::Snapshot);
        // An empty table leaves next at 1; a highest number of 41 gives 42.
        if (!top.eof() && top.value(0).isValid())
            next = top.value(0).toInt() + 1;
    }
    db.execute(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") +
               names.join(QStringLiteral(", ")) + QStringLiteral(", Numero) VALUES (") +
               values.join(QStringLiteral(", ")) + QStringLiteral(", ") + QString::number(next) +
               QStringLiteral(")"));
    {
        // The new row is found again by its provisional number, which is above the highest number
        // in use and so points to this row alone.
        jet::Recordset added =
            db.openRecordset(QStringLiteral("SELECT Compteur FROM ") + table +
                                 QStringLiteral(" WHERE Numero = ") + QString::number(next),
                             jet::RecordsetType::Snapshot);
        compteur = added.value(0).toInt();
    }
    // With 42 as provisional number, a Compteur of 57 renumbers the row to 57, while a Compteur of
    // 40 leaves it at 42.
    agendaNo = std::max(compteur, next);
    if (agendaNo != next)
        db.execute(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET Numero = ") +
                   QString::number(agendaNo) + QStringLiteral(" WHERE Compteur = ") +
                   QString::number(compteur));
    // Comes after the renumbering, so that the notes row carries the final number. An existing
    // patient returned earlier and gets no second one.
    db.execute(QStringLiteral("INSERT INTO [%1].Notes (Numero) VALUES (").arg(schema) +
               QString::number(agendaNo) + QStringLiteral(")"));
    return agendaNo;
}

// Refuses first what cannot be saved, then merges and writes in one transaction. Success closes
// the form, a collision leads to the reload question, and an error leaves the form open with its
// typing.
void LinkedIdentityForm::btn_enregistrer_Click() {
    bool accessFile = false;
    try {
        accessFile = data_Sign && data_Sign->database().isAccessFile();
    } catch (const jet::JetError&) {
        // A base that does not open: the save fails below.
    }
    if (accessFile) {
        ui::Ui::instance().msgBox(QStringLiteral("La base ") + basePath_ +
                                      QStringLiteral(" est un fichier Access en lecture seule : "
                                                     "rien n'a été enregistré."),
                                  ui::vbExclamation, QStringLiteral("Cadrelle"));
        return;
    }
    if (!loaded_) {
        ui::Ui::instance().msgBox(saveMessage(), ui::vbCritical, QStringLiteral("Cadrelle"));
        return;
    }
    // LoadCurrentPatientFromRow overwrites the shared current patient before the commit, so a copy
    // is kept for the error path to restore.
    const foundation::PatientRecord before = CurrentPatient();
    bound_->setHold(true);
    jet::Database& db = data_Sign->database();
    const QString agendaPath =
        text::resolvePath(foundation::program().PatientFolder + QStringLiteral("Patients.mdb"));
    // Canonical paths make two spellings of one file compare equal. A base that is already open is
    // then used as "main" and not attached a second time.
    const bool sameFile =
        QFileInfo(agendaPath).canonicalFilePath() == QFileInfo(db.path()).canonicalFilePath();
    const QString schema = sameFile ? QStringLiteral("main") : QStringLiteral("agenda");
    bool attached = false;
    bool collided = false;
    try {
        if (writesBack() && !sameFile) {
            db.attach(schema, agendaPath);
            // Set once the attach has succeeded, so the error path does not detach a base that was
            // never attached.
            attached = true;
        }
        db.beginTrans();
        // The linked row as now stored, checked and written in this one
        // transaction: no other save comes in between. (Closed before the
        // agenda base is detached, which a statement still open prevents.)
        std::optional<jet::Recordset> stored = storedRow(db);
        jet::Recordset& row = *stored;
        QList<ColumnWrite> columns = columnWrites(false);
        // Photo takes part if it already held a block or the user touched the insurance boxes.
        // Otherwise it is left alone, so a content that is not a block is not replaced by an empty
        // one. The last member tells the merge whether the items differ from those loaded.
        if (photoHeldBlock_ || amcChanged_) {
            const QStringList items = amcItems();
            columns.append({QStringLiteral("Photo"), storeAmcBlock(items), items != amcAtLoad_});
        }
        // Three states meet here: the user's values, the row as it was loaded and the row as it
        // stands now. Without the middle one, a change made elsewhere could not be told from one
        // made in this form.
        const StoredMerge merge = mergeWithStored(columns, readRow_, rowValues(row));
        collided = !merge.collisions.isEmpty();
        if (collided) {
            db.rollback();
        } else {
            std::int32_t agendaNo = row.value(QStringLiteral("Agenda")).toInt();
            // Without changes the linked row is not touched, but the agenda copy below still runs
            // when writesBack() holds.
            if (!merge.writes.isEmpty()) {
                row.edit();
                for (const ColumnWrite& c : merge.writes)
                    row.setValue(c.field, c.value);
                row.update();
            }
            // Read back after the update, so that saveAgendaRow copies the merged row, including
            // values saved elsewhere that this user did not change.
            LoadCurrentPatientFromRow(row);
            if (writesBack()) {
                // The agenda row, then the back-link.
                agendaNo = saveAgendaRow(db, schema);
                // A second edit of the same row, because the agenda number is known only once
                // saveAgendaRow has returned. Both edits and the agenda row are committed
                // together.
                row.edit();
                row.setValue(QStringLiteral("Agenda"), agendaNo);
                row.update();
            }
            db.commitTrans();
            // From here the current patient goes by the agenda's number, no longer by the linked
            // base's; it is switched once the commit has succeeded.
            if (writesBack())
                CurrentPatient().Numero = agendaNo;
        }
        stored.reset();
        if (attached)
            db.detach(schema);
    } catch (const jet::JetError&) {
        // A clean-up step that fails must not prevent the current patient from being restored or
        // the message from being shown, hence the inner try. The stored row has already been
        // closed by the unwinding, so it does not hold up the detach.
        try {
            // An error from the attach comes before any transaction has begun, so the depth is
            // tested first.
            if (db.transactionDepth() > 0)
                db.rollback();
            if (attached)
                db.detach(schema);
            data_Sign->refresh();
        } catch (const jet::JetError&) {
        }
        bound_->setHold(false);
        CurrentPatient() = before;
        foundation::showPatientName(before.Numero ? before.Nom + QLatin1Char(' ') + before.Prenom
                                                  : QString());
        ui::Ui::instance().setBusyCursor(false);
        ui::Ui::instance().msgBox(saveMessage(), ui::vbCritical, QStringLiteral("Cadrelle"));
        return;
    }
    // Lifted before the question is asked, since reloadStored fills the form again; the error path
    // lifts it for itself.
    bound_->setHold(false);
    if (collided) {
        // Another workstation changed what the user changed: nothing written.
        if (askReload())
            reloadStored();
        else
            Btn_abandon_Click();
        return;
    }
    unload();
}

void LinkedIdentityForm::Btn_abandon_Click() {
    unload();
    // Written after the unload, so this is the last value this method leaves for whoever reads the
    // choice. A refused or failed reload ends here as well.
    PatientChoice() = foundation::PatientChoiceAbandoned;
}

} // namespace cadrelle::patients
