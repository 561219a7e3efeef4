/*
 * Shows one patient's row of the agenda base for editing, or an empty row for a new patient, and
 * writes it back with its notes document. Opening first settles which row belongs to
 * CurrentPatient(), then fills the controls from it and keeps a picture of what was read
 * (readRow_, loadedNotes_, shownRtf_). Saving compares that picture with the row as stored at that
 * moment, inside one transaction covering the row and its notes, and writes nothing when both
 * sides changed the same thing. Then the user either reloads, with the typing put back where it
 * can be, or abandons. A successful save loads CurrentPatient() from the saved row before the
 * window closes.
 */
#include "patients/frmSignaletiques_AG.h"

#include "foundation/CurrentPatient.h"
#include "foundation/modCadrelle.h"
#include "patients/GestionType.h"
#include "patients/IdentityRules.h"
#include "patients/PatientFormKit.h"
#include "patients/modMirabeth.h"
#include "platform/activex/UserControl.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/ColorDialog.h"
#include "platform/forms/ControlEvents.h"
#include "platform/richtext/FormatBar.h"
#include "platform/richtext/NotesEditor.h"
#include "platform/text/Cp1252.h"
#include "platform/text/Files.h"
#include "platform/text/VbColor.h"
#include "platform/text/VbValues.h"
#include "platform/ui/Ui.h"

#include <QPainter>
#include <QToolButton>

#include <optional>

namespace cadrelle::patients {

namespace {

using forms::TwipsRect;
using foundation::CurrentPatient;
using foundation::PatientChoice;

// Sizes in twips. The body's height follows from its last element: the bottom bar starts at 10470
// and is 720 high, so 10470 + 720 = 11190. A change to one of these heights has to be carried to
// the others.
constexpr double kCardHeight = 1100;  // the card panel over the top-left corner
constexpr double kBodyHeight = 11190; // tabs, notes, history and buttons
constexpr double kBodyWidth = 10920;

// The pictures of the four colour buttons.
activex::Picture colourPicture(int index) {
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(12);
    f.setBold(true);
    // The indices are those ChoixCouleur_Click receives, so a picture and its action have to be
    // changed together. The default case serves button 8.
    switch (index) {
    case 0: { // a letter over the colours
        p.setFont(f);
        p.drawText(QRect(0, 0, 16, 12), Qt::AlignCenter, QStringLiteral("A"));
        // Three bands 5 pixels wide start at x = 1, 6 and 11, so they end at 15, inside the
        // 16-pixel picture. They lie under the 12 rows given to the letter.
        const QColor bands[] = {Qt::red, QColor(0, 160, 0), Qt::blue};
        for (int i = 0; i < 3; ++i)
            p.fillRect(1 + i * 5, 12, 5, 3, bands[i]);
        break;
    }
    case 6: // black, struck out
        f.setStrikeOut(true);
        p.setFont(f);
        p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("ab"));
        break;
    case 7: // back to plain black
        p.setFont(f);
        p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("A"));
        break;
    default: // highlighted
        p.fillRect(1, 4, 14, 9, QColor(255, 255, 0));
        p.setFont(f);
        p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("ab"));
        break;
    }
    return activex::Picture::fromImage(img, activex::Picture::Icon);
}

} // namespace

AgendaIdentityForm::AgendaIdentityForm() : IdentityForm(QStringLiteral("frmSignaletiques_AG")) {}

AgendaIdentityForm::~AgendaIdentityForm() = default;

AgendaIdentityForm& frmSignaletiques_AG() {
    // One instance, built at the first call, serves every opening of the window. Members therefore
    // keep their values from one opening to the next unless onLoad, onUnload or a load method
    // resets them.
    static AgendaIdentityForm form;
    return form;
}

QString AgendaIdentityForm::agendaBase() const {
    // No separator is inserted, so PatientFolder has to end with its own.
    return foundation::program().PatientFolder + QStringLiteral("Patients.mdb");
}

QString AgendaIdentityForm::doctorDatabase() const {
    return agendaBase();
}

// --- design -------------------------------------------------------------------

void AgendaIdentityForm::design(forms::FormWindow& w) {
    w.setWindowTitle(QStringLiteral("Signaletique"));
    // Without a close box, the window is left through the save or abandon handlers, which settle
    // the pending row before calling unload().
    w.setCloseBox(false);
    w.setClientSizeTwips(11040, kCardHeight + kBodyHeight);
    // Everything except the card panel sits on this one widget, so loadNew, loadExisting and
    // cardDismissed can shift the whole content up or down with a single move.
    body_ = new QWidget(&w);
    forms::place(body_, QStringLiteral("body"), {0, kCardHeight, kBodyWidth + 120, kBodyHeight});

    Onglets = new forms::TabStrip(body_);
    forms::place(Onglets, QStringLiteral("Onglets"), {0, 0, kBodyWidth, 7100});
    // The order of these calls fixes the page numbers 0 to 5 that onLoad, loadNew and
    // Onglets_Click use. A page inserted in the middle would shift them all.
    QWidget* identity = Onglets->addPage(QStringLiteral("    &Identité"));
    QWidget* notes = Onglets->addPage(QStringLiteral("   &Fiche"));
    QWidget* card = Onglets->addPage(QStringLiteral("   &Sésam Vitale"));
    QWidget* correspondents = Onglets->addPage(QStringLiteral("   &Correspondants"));
    QWidget* free = Onglets->addPage(QStringLiteral("   Champs &Libres"));
    QWidget* tab5 = Onglets->addPage(QStringLiteral("Tab 5"));

    buildIdentityFrames(identity, true);
    buildDoctorFrame(identity, {5520, 2700, 5220, 1960});
    buildIdentifiersFrame(identity, {5520, 4720, 5220, 1900}, true);
    // The list of namesakes lies over the identity page and stays hidden until FamilyLookup has
    // filled it. Frame1 is its parent and must exist by this point.
    Table4 = new forms::DataGrid(Frame1);
    forms::place(Table4, QStringLiteral("Table4"), {1480, 690, 6700, 1800});
    Table4->setColumns({{QStringLiteral("Nom"), QStringLiteral("Nom"), {}},
                        {QStringLiteral("Prenom"), QStringLiteral("Prenom"), {}}});
    Table4->hide();

    // The notes tab: the format bar above the text control, and the colour
    // buttons.
    TXButtonBar1 = new richtext::FormatBar(notes);
    forms::place(TXButtonBar1, QStringLiteral("TXButtonBar1"), {0, 0, 8900, 450});
    HighEdit = new richtext::NotesEditor(notes);
    forms::place(HighEdit, QStringLiteral("HighEdit"), {0, 480, kBodyWidth - 120, 6150});
    const struct {
        int index;
        const char* tip;
    } colours[] = {{0, "Choisir la couleur du texte Maj+Alt+1"},
                   {6, "Mettre le texte en noir barré Maj+Alt+7"},
                   {7, "Rétablir la couleur du texte en noir Maj+Alt+8"},
                   {8, "Surligner le texte Maj+Alt+9"}};
    // The buttons are 390 twips apart: they start at 9000, 9390, 9780 and 10170, and the last one
    // ends at 10500, within the body width of 10920.
    double left = 9000;
    for (const auto& c : colours) {
        activex::PropertyBag bag;
        bag.writeLong(QStringLiteral("BTYPE"), 7);
        bag.writePicture(QStringLiteral("PICN"), colourPicture(c.index));
        QWidget* b = forms::addKnobwell(
            notes, forms::arrayMemberName(QStringLiteral("ChoixCouleur"), c.index), QString(),
            {left, 60, 330, 330}, bag);
        b->setToolTip(QString::fromUtf8(c.tip));
        // The index is copied because the handler runs long after the loop and the local array it
        // refers to are gone.
        const int index = c.index;
        forms::onClick(b, this, [this, index] { ChoixCouleur_Click(index); });
        left += 390;
    }

    buildCardPage(card);
    buildCorrespondentsPage(correspondents, false);
    buildFreeFieldsPage(free, free, false);

    // Tab 5: the professional address and the insurance blocks.
    buildProfessionalFrame(tab5, {60, 60, 5400, 2800});
    buildAmoFrame(tab5, {5520, 60, 5220, 3300}, false);
    auto* amc = forms::addFrame(tab5, QStringLiteral("Frame6"), QStringLiteral("AMC :"),
                                {60, 2940, 5400, 2500});
    const struct {
        int index;
        const char* label;
    } amcRows[] = {{40, "No organisme comp. :"}, {39, "Type de contrat:"}, {38, "No d'adhérent :"}};
    // The three text rows fall at 270, 670 and 1070, which leaves top at 1470 for the first date
    // and 1870 for the second. Another row in the table pushes both dates down by 400 inside a
    // frame 2500 high.
    double top = 270;
    for (const auto& r : amcRows) {
        forms::addLabel(amc, QString(), QString::fromUtf8(r.label), {60, top + 30, 1900, 360},
                        Qt::AlignRight | Qt::AlignVCenter);
        txtFields.add(r.index, forms::addTextBox(amc, QString(), {2000, top, 3200, 380}))
            ->setMaxLength(30);
        top += 400;
    }
    forms::addLabel(amc, QString(), QStringLiteral("Debut droits :"), {60, top + 30, 1900, 360},
                    Qt::AlignRight | Qt::AlignVCenter);
    SesamMutDebut = forms::addMaskedEdit(amc, QStringLiteral("SesamMutDebut"),
                                         QStringLiteral("##/##/####"), {2000, top, 1400, 380});
    top += 400;
    forms::addLabel(amc, QString(), QStringLiteral("Fin droits :"), {60, top + 30, 1900, 360},
                    Qt::AlignRight | Qt::AlignVCenter);
    SesamMutFin = forms::addMaskedEdit(amc, QStringLiteral("SesamMutFin"),
                                       QStringLiteral("##/##/####"), {2000, top, 1400, 380});
    for (int i : {36, 37})
        txtFields.add(i, forms::addTextBox(amc, QString(), {3500, top, 100, 100}))->hide();
    for (forms::MaskedEdit* d : {SesamMutDebut.data(), SesamMutFin.data()})
        forms::onGotFocus(d, this, [d] { forms::selectAllLater(d); });

    buildNotesFrame(body_, {60, 7140, kBodyWidth - 120, 1250});
    auto* history =
        forms::addFrame(body_, QStringLiteral("Frame11"), QStringLiteral("Rendez-vous pris "),
                        {60, 8430, kBodyWidth - 120, 2000});
    DataRDV = new forms::DataControl(&w);
    DataRDV->setObjectName(QStringLiteral("DataRDV"));
    DataRDV->setRecordsetType(jet::RecordsetType::Snapshot);
    TDBGrid1 = new forms::DataGrid(history);
    forms::place(TDBGrid1, QStringLiteral("TDBGrid1"), {60, 240, kBodyWidth - 240, 1700});
    TDBGrid1->setColumns({{QStringLiteral("Date"), QStringLiteral("DateRv"), {}},
                          {QStringLiteral("Heure"), QStringLiteral("HeureRV"), {}},
                          {QStringLiteral("Praticien"), QStringLiteral("Praticien"), {}},
                          {QStringLiteral("Motif"), QStringLiteral("Motif"), {}},
                          {QStringLiteral("Date de Prise"), QStringLiteral("DatePrise"), {}},
                          {QStringLiteral("Dernière modif"), QStringLiteral("DateModif"), {}},
                          {QStringLiteral("Numero"), QStringLiteral("Numero"), {}}});
    TDBGrid1->setDataControl(DataRDV);
    buildBottomBar(body_, {0, 10470, kBodyWidth + 120, 720});
    buildCardPanel(&w, {0, 0, 5160, kCardHeight - 30});

    wireCommon(w);
    Data3 = new forms::DataControl(&w);
    Data3->setObjectName(QStringLiteral("Data3"));
    Data3->setRecordsetType(jet::RecordsetType::Snapshot);
    Table4->setDataControl(Data3);
    forms::onDblClick(txtFields(0), this, [this] { FamilyLookup(); });
    forms::onDblClick(txtFields(10), this, [this] { LookupPostalCode(10); });
    forms::onDblClick(txtFields(31), this, [this] { LookupPostalCode(31); });
    // The button is looked up by its object name. If no such button is found the connection is
    // skipped, and the lookup remains available by double-clicking the name box.
    if (auto* p = w.findChild<QToolButton*>(QStringLiteral("Picture2(1)")))
        connect(p, &QToolButton::clicked, this, [this] { FamilyLookup(); });
    connect(Table4, &forms::DataGrid::dblClick, this, [this] { Table4_Pick(); });
    forms::onKeyDown(Table4, this, [this](int key) {
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        Table4_Pick();
        return true;
    });
    // The list closes itself when the user goes elsewhere. This relies on FamilyLookup giving it
    // the focus; otherwise there would be no focus to lose.
    forms::onLostFocus(Table4, this, [this] { Table4->hide(); });
    forms::onClick(Btn_enregistrer, this, [this] { btn_enregistrer_Click(); });
    forms::onClick(Btn_abandon, this, [this] { Btn_abandon_Click(); });
    connect(Onglets, &forms::TabStrip::Click, this,
            [this](int previous) { Onglets_Click(previous); });
    for (QLineEdit* line : {Text6.data(), Text7.data(), Text8.data()})
        forms::onGotFocus(line, this, [line] { forms::selectAllLater(line); });
}

// --- loading ----------------------------------------------------------------------

std::int32_t AgendaIdentityForm::rowToOpen() {
    // Gives the agenda number of the current patient, or -1 when no agenda row can be identified.
    // A patient with an empty base, or with "Agenda" in any case, keeps its own number without a
    // query.
    const foundation::PatientRecord& p = CurrentPatient();
    if (p.Base.isEmpty() || p.Base.compare(QStringLiteral("Agenda"), Qt::CaseInsensitive) == 0)
        return p.Numero;
    // A patient of a linked base: its number may be another patient's here.
    // The agenda row of the same names and birth date is the patient's own.
    const QDate born = dateOfText(p.DateNaissance);
    // Names alone could designate someone else, so no match is attempted without a valid birth
    // date. The -1 leads onLoad to prepare a new row with the names already filled in.
    if (!born.isValid())
        return -1;
    // A failed query counts as no match and also ends in -1.
    try {
        jet::Recordset rs = data_Sign->database().openRecordset(
            QStringLiteral("SELECT Numero FROM Signaletiques WHERE Nom = ") + jetLiteral(p.Nom) +
                QStringLiteral(" AND Prenom = ") + jetLiteral(p.Prenom) +
                QStringLiteral(" AND [Date de Naissance] = ") + jetLiteral(born),
            jet::RecordsetType::Snapshot);
        if (!rs.eof())
            return rs.value(0).toInt();
    } catch (const jet::JetError&) {
    }
    return -1;
}

void AgendaIdentityForm::onLoad() {
    // The flag covers the whole load, as it does around loadExisting in reloadStored, so that
    // values set by the program can be told from the user's typing.
    updating_ = true;
    TXButtonBar1->setEditor(HighEdit);
    try {
        data_Sign->setDatabase(jet::Database::open(text::resolvePath(agendaBase())));
    } catch (const jet::JetError& e) {
        dataError(e.userText());
    }
    // Only pages 0 and 1 stay visible. The controls of the hidden pages still exist and can be
    // read and filled by code.
    for (int tab : {2, 3, 4, 5})
        Onglets->setTabVisible(tab, false);
    // The order of the two tests matters: a known number means an existing patient, but an
    // explicit choice of a new patient wins over it. With a number of 0 and no such choice,
    // newRecord_ keeps the value it had before.
    if (CurrentPatient().Numero > 0)
        newRecord_ = false;
    if (PatientChoice() == foundation::PatientChoiceNewPatient)
        newRecord_ = true;
    std::int32_t numero = CurrentPatient().Numero;
    bool withNames = false;
    // The number is only translated for an existing patient. For example, patient 12 of a linked
    // base may be 345 here; with no match, the form switches to a new row carrying the current
    // names.
    if (!newRecord_ && numero > 0) {
        numero = rowToOpen();
        if (numero < 0) {
            newRecord_ = true;
            withNames = true;
        }
    }
    if (newRecord_)
        loadNew(withNames);
    else
        loadExisting(numero);
    Onglets->setTab(0);
    updating_ = false;
}

void AgendaIdentityForm::loadNew(bool withCurrentNames) {
    // The table is opened for appending and a pending row is started at once. That row exists only
    // in the edit buffer until update(), and its AddNew state is what tells btn_enregistrer_Click
    // to insert rather than merge.
    data_Sign->setOptions(forms::DataControl::AppendOnly);
    data_Sign->setRecordSource(QStringLiteral("signaletiques"));
    try {
        data_Sign->refresh();
        data_Sign->addNew();
    } catch (const jet::JetError& e) {
        dataError(e.userText());
    }
    window()->setWindowTitle(QStringLiteral("Signalétique"));
    Vitale2->hide();
    // The card panel is not shown for a new patient, so the body takes its place at the top of the
    // window.
    body_->move(0, 0);
    window()->setClientSizeTwips(kBodyWidth + 120, 12000);
    Option4->setChecked(true);
    Option4_Click();
    Onglets->setTabEnabled(3, false);
    Onglets->setTabEnabled(4, false);
    showSex(true);
    HighEdit->clear();
    loadedNotes_.clear();
    TDBGrid1->setDataControl(nullptr);
    TDBGrid1->setDataControl(DataRDV);
    Knobwell1->hide();
    lblLabels(15)->clear();
    lblLabels(26)->clear();
    if (withCurrentNames) {
        // A patient of a linked base, to be created in the agenda base.
        const foundation::PatientRecord& p = CurrentPatient();
        txtFields(0)->setText(p.Nom);
        txtFields(1)->setText(p.Prenom);
        // The birth date is held by two controls, the masked box DN and txtFields(2), and both are
        // filled here. When the new row is saved, DN is the reference and is copied into
        // txtFields(2) again.
        DN->setMaskedText(p.DateNaissance);
        txtFields(2)->setText(p.DateNaissance);
        lblLabels(15)->setText(AgeText(p.DateNaissance, formsToday()));
    }
}

void AgendaIdentityForm::loadExisting(std::int32_t numero, bool reloading) {
    const QString n = QString::number(numero);
    Knobwell1->show();
    // Clears the append-only option that loadNew may have left on this same data control; the
    // existing row has to be read and edited.
    data_Sign->setOptions(0);
    data_Sign->setRecordSource(QStringLiteral("SELECT * FROM [signaletiques] WHERE Numero = ") + n);
    try {
        data_Sign->refresh();
    } catch (const jet::JetError& e) {
        dataError(e.userText());
    }
    // The notes document (errors ignored: an empty document).
    loadedNotes_.clear();
    try {
        jet::Recordset notes = data_Sign->database().openRecordset(
            QStringLiteral("Select * FROM Notes WHERE Numero = ") + n,
            jet::RecordsetType::Snapshot);
        // Kept exactly as stored, because writeNotes compares it with the Texte column at save
        // time to detect a change made elsewhere.
        if (!notes.eof())
            loadedNotes_ = notes.value(QStringLiteral("Texte")).toString();
    } catch (const jet::JetError&) {
    }
    chargetexte(loadedNotes_);
    try {
        // The appointments go through the connection already opened for the patient row. They are
        // listed latest first.
        DataRDV->setDatabase(data_Sign->database());
        DataRDV->setRecordSource(QStringLiteral("Select * FROM Events WHERE Numero = ") + n +
                                 QStringLiteral(" ORDER BY DateRv DESC, HeureRV DESC ;"));
        DataRDV->refresh();
    } catch (const jet::JetError& e) {
        dataError(e.userText());
    }
    // A reload leaves the card panel, the window size and the title alone: the user may already
    // have dismissed the card, and the body would otherwise jump down again.
    if (!reloading) {
        V2_Nom->setText(CurrentPatient().Nom);
        V2_prenom->setText(CurrentPatient().Prenom);
        V2_secu->setText(CurrentPatient().DateNaissance);
        Vitale2->show();
        Vitale2->raise();
        body_->move(0, forms::toPixels({0, kCardHeight, 0, 0}).top());
        window()->setClientSizeTwips(11040, kCardHeight + kBodyHeight);
        window()->setWindowTitle(QStringLiteral("Signaletique"));
    }
    lblLabels(15)->setText(AgeText(DN->maskedText(), formsToday()));
    // The number is padded with zeros to nine digits: 1234 is shown as "No dossier : 000001234".
    lblLabels(26)->setText(QStringLiteral("No dossier : ") +
                           QStringLiteral("%1").arg(numero, 9, 10, QLatin1Char('0')));
    txt_MTnom->clear();
    txt_MTprenom->clear();
    showDoctor();
    // Male is the default when there is no current row or when the column cannot be read. The row
    // test comes first so that no value is asked of an absent row.
    bool male = true;
    try {
        male = data_Sign->currentRow() < 0 || data_Sign->value(QStringLiteral("Sexe")).toBool();
    } catch (const jet::JetError&) {
    }
    showSex(male);
    // These two steps come last because they record the state against which later typing is
    // measured; anything displayed after them would pass for a change by the user. The notes
    // reference is taken from the editor itself, since the RTF it gives back need not equal the
    // text it was given.
    takeLoadedState();
    shownRtf_ = HighEdit->rtf();
}

void AgendaIdentityForm::reloadStored() {
    // All that was typed is captured before loadExisting, which overwrites the controls as well as
    // shownRtf_ and loadedNotes_.
    const Typing typed = typing();
    const bool notesTyped = HighEdit->rtf() != shownRtf_;
    const QByteArray typedRtf = HighEdit->rtf();
    const QString notesRead = loadedNotes_;
    updating_ = true;
    loadExisting(typed.read.value(QStringLiteral("numero")).toInt(), true);
    updating_ = false;
    // The typed notes return only if the stored document is still the one read before; otherwise
    // the newly stored document stays on screen. Once put back they differ from the fresh
    // shownRtf_, so the next save writes them.
    retype(typed);
    if (notesTyped && loadedNotes_ == notesRead)
        HighEdit->loadRtf(typedRtf);
}

void AgendaIdentityForm::onUnload() {
    ui::Ui::instance().setBusyCursor(false);
    // The instance outlives the window, so a new-patient state left here would carry over to the
    // next opening.
    newRecord_ = false;
}

void AgendaIdentityForm::cardDismissed() {
    body_->move(0, 0);
    window()->setClientSizeTwips(11070, kBodyHeight + 60);
}

// The Texte column holds RTF as characters, each standing for one Windows-1252 byte. This
// conversion and the one in noteText must remain the inverse of each other, or a document would
// change merely by being loaded and saved.
void AgendaIdentityForm::chargetexte(const QString& texte) {
    HighEdit->clear();
    if (!texte.isEmpty())
        HighEdit->loadRtf(text::toCp1252(texte));
}

QString AgendaIdentityForm::noteText() const {
    return text::fromCp1252(HighEdit->rtf());
}

// --- save and abandon ----------------------------------------------------------------

void AgendaIdentityForm::btn_enregistrer_Click() {
    // Read before anything else, because update() ends the AddNew state and both the commit and
    // the failure path still need to know which kind of save this was.
    const bool adding = data_Sign->editMode() == jet::EditMode::AddNew;
    bound_->setHold(true); // what the user typed stays shown, whatever happens
    bool collided = false;
    std::optional<jet::Recordset> saved;
    try {
        jet::Database& db = data_Sign->database();
        db.beginTrans();
        std::int32_t numero = 0;
        if (adding) {
            // The number is obtained inside the transaction, so that it and the row that bears it
            // are committed or rolled back together.
            numero = NextPatientNumber(db, data_Sign->value(QStringLiteral("Compteur")).toInt());
            data_Sign->setValue(QStringLiteral("Numero"), numero);
            data_Sign->setValue(QStringLiteral("Sesam_Divers"), doctorText());
            data_Sign->setValue(QStringLiteral("Base"), QStringLiteral("Agenda"));
            txtFields(2)->setText(DN->maskedText());
            data_Sign->setValue(QStringLiteral("Contrat"), doctorDeclared());
            data_Sign->setValue(QStringLiteral("Sexe"), shownMale());
            data_Sign->update();
            // The position matters later: for an added patient, LoadCurrentPatientFromRow reads
            // the current row of data_Sign.
            data_Sign->moveLast(); // the row just added
        } else {
            // The row as now stored, checked and written in this one
            // transaction: no other save comes in between.
            saved = storedRow(db);
            QList<ColumnWrite> columns = columnWrites(true);
            columns.append({QStringLiteral("Base"), QStringLiteral("Agenda"), false});
            // Three states meet here: the values to write, the row as read when shown, and the row
            // as stored now. A single collision withholds all the writes, and an empty list of
            // writes leaves the row untouched.
            const StoredMerge merge = mergeWithStored(columns, readRow_, rowValues(*saved));
            numero = saved->value(QStringLiteral("Numero")).toInt();
            collided = !merge.collisions.isEmpty();
            if (!collided && !merge.writes.isEmpty()) {
                saved->edit();
                for (const ColumnWrite& c : merge.writes)
                    saved->setValue(c.field, c.value);
                saved->update();
            }
        }
        // Sauvetexte: the document and its plain text, in the same write.
        if (!collided)
            collided = !writeNotes(db, numero, adding);
        // writeNotes may report a collision after the patient row has already been updated; the
        // rollback takes that update back as well.
        if (collided) {
            db.rollback();
        } else {
            db.commitTrans();
            // Set only after the commit, so a failed save never announces a number that is not in
            // the base.
            if (adding)
                newNumber_ = numero;
        }
    } catch (const jet::JetError& e) {
        // The error may have come before the transaction was opened, hence the depth test. A
        // failure of the rollback itself is swallowed so that the user still gets the original
        // message.
        try {
            if (data_Sign->hasRecordset() && data_Sign->database().transactionDepth() > 0)
                data_Sign->database().rollback();
        } catch (const jet::JetError&) {
        }
        // The data control is refreshed while the hold is still on; releasing it first would let
        // the refreshed row replace what the user typed.
        restoreAfterFailure(adding);
        bound_->setHold(false);
        ui::Ui::instance().setBusyCursor(false);
        ui::Ui::instance().msgBox(
            QStringLiteral("Cette fiche ne peut être crée : vérifiez votre saisie\r\n") +
                e.userText(),
            ui::vbCritical);
        return;
    }
    // The hold has to end before a reload, which must be able to fill the controls from the stored
    // row.
    bound_->setHold(false);
    if (collided) {
        // Another workstation changed what the user changed: nothing written.
        if (askReload())
            reloadStored();
        else
            Btn_abandon_Click();
        return;
    }
    data_Sign->setOptions(0);
    // After a merge the row just written is in saved; after an insertion saved is empty and the
    // data control stands on the new row.
    LoadCurrentPatientFromRow(saved ? *saved : data_Sign->recordset());
    unload();
}

// Writes the notes within the caller's transaction. False means a collision, with nothing written
// here, and the caller then rolls back the patient row too.
bool AgendaIdentityForm::writeNotes(jet::Database& db, std::int32_t numero, bool adding) {
    jet::Recordset notes = db.openRecordset(QStringLiteral("SELECT * FROM Notes WHERE "
                                                           "Numero = ") +
                                            QString::number(numero));
    const bool typed = adding || HighEdit->rtf() != shownRtf_;
    // A missing Notes row is created even if nothing was typed, so a saved patient has one.
    if (notes.eof()) {
        notes.addNew();
        notes.setValue(QStringLiteral("Numero"), numero);
    } else {
        const QString stored = notes.value(QStringLiteral("Texte")).toString();
        if (!typed)
            return true; // the document as stored stays
        // A stored text that differs from the one read is no collision if it equals what would be
        // written. Having read A and found B, typing C collides, while typing B goes through.
        if (stored != loadedNotes_ && stored != noteText())
            return false; // changed here and on another workstation
        notes.edit();
    }
    // An empty document becomes a single space, so Txt is not written as an empty string. This
    // must precede the two assignments, so that both columns describe the same content.
    if (HighEdit->text().isEmpty())
        HighEdit->setText(QStringLiteral(" "));
    notes.setValue(QStringLiteral("Texte"), noteText());
    notes.setValue(QStringLiteral("Txt"), HighEdit->text());
    notes.update();
    return true;
}

void AgendaIdentityForm::restoreAfterFailure(bool adding) {
    // Nothing was written: the data control starts again from the file,
    // and the controls, left as typed, are written by the next save.
    try {
        data_Sign->refresh();
        // The refresh drops the pending row. Starting another restores the AddNew state, without
        // which the next save would try to merge with an existing row.
        if (adding)
            data_Sign->addNew();
    } catch (const jet::JetError&) {
    }
}

void AgendaIdentityForm::Btn_abandon_Click() {
    try {
        // Discards a pending row or edit; an error raised here must not keep the window from
        // closing.
        data_Sign->cancelUpdate();
    } catch (const jet::JetError&) {
    }
    newRecord_ = false;
    // Set before unload(), so that code running as the window closes already finds the choice.
    PatientChoice() = foundation::PatientChoiceAbandoned;
    unload();
}

// --- other handlers ------------------------------------------------------------------------

void AgendaIdentityForm::txtFields_LostFocus(int index) {
    // The last name, the town (box 11) and box 30 go through upperCaseName, and the first name
    // through its own casing rule. The correction waits for the focus to leave, so it does not
    // disturb typing.
    QLineEdit* b = txtFields(index);
    if (index == 0 || index == 11 || index == 30)
        b->setText(upperCaseName(b->text()));
    else if (index == 1 && !b->text().isEmpty())
        b->setText(firstNameCase(b->text()));
}

void AgendaIdentityForm::FamilyLookup() {
    // With an empty name the pattern would be "*" alone and would list every patient who has a
    // name.
    if (txtFields(0)->text().isEmpty()) {
        ui::Ui::instance().msgBox(
            QStringLiteral("Veuillez saisir au moins la première lettre du nom !"),
            ui::vbExclamation, QStringLiteral("Recherche de patient de la même famille"));
        return;
    }
    ui::Ui::instance().setBusyCursor(true);
    try {
        Data3->setDatabaseName(agendaBase());
        // The asterisk is Jet's wildcard for any ending: "DUP" finds DUPONT as well as DUPUIS.
        // Quotes are escaped because the typed text goes straight into the SQL string.
        Data3->setRecordSource(QStringLiteral("SELECT * FROM Signaletiques WHERE Nom LIKE '") +
                               foundation::EscapeSqlQuotes(txtFields(0)->text()) +
                               QStringLiteral("*' ORDER BY Nom, Prenom"));
        Data3->refresh();
    } catch (const jet::JetError& e) {
        ui::Ui::instance().setBusyCursor(false);
        dataError(e.userText());
        return;
    }
    ui::Ui::instance().setBusyCursor(false);
    Table4->show();
    Table4->raise();
    Table4->setFocus();
}

void AgendaIdentityForm::Table4_Pick() {
    if (Data3->hasRecordset() && Data3->currentRow() >= 0) {
        // Only the address, the town and the telephones are taken from the relative, followed by
        // the attending doctor; the names and birth date remain the patient's own.
        const struct {
            const char* column;
            int box;
        } copied[] = {{"Adresse1", 8}, {"Adresse2", 9},    {"Code Postal", 10},
                      {"Ville", 11},   {"Telephone1", 12}, {"Telephone2", 13}};
        for (const auto& c : copied) {
            // Each column has its own guard, so one that cannot be read leaves its box as it was
            // and the others are still copied. An empty column, on the other hand, clears its box.
            try {
                const QVariant v = Data3->value(QString::fromUtf8(c.column));
                txtFields(c.box)->setText(v.isValid() ? v.toString() : QString());
            } catch (const jet::JetError&) {
            }
        }
        try {
            QString last, first;
            // The doctor's boxes and option change only if the stored text splits into two names;
            // otherwise what was already entered stays.
            if (splitDoctor(Data3->value(QStringLiteral("Sesam_Divers")).toString(), &last,
                            &first)) {
                txt_MTnom->setText(last);
                txt_MTprenom->setText(first);
                Option1->setChecked(true);
                Option1_Click();
            }
        } catch (const jet::JetError&) {
        }
    }
    Table4->hide();
    txtFields(0)->setFocus();
}

// The buttons built in design() pass 0, 6, 7 and 8.
void AgendaIdentityForm::ChoixCouleur_Click(int index) {
    switch (index) {
    case 0: {
        // The dialog receives the last colour chosen, and that memory is updated only on
        // acceptance, so cancelling alters neither it nor the text.
        const auto chosen = forms::chooseColor(window(), lastColour_);
        if (!chosen)
            return; // cancelled: no change
        lastColour_ = *chosen;
        HighEdit->setTextColour(text::toQColor(*chosen));
        break;
    }
    case 1:
        HighEdit->setTextColour(QColor(255, 0, 0));
        break;
    case 2:
        HighEdit->setTextColour(QColor(0, 0, 223));
        break;
    case 3:
        HighEdit->setTextColour(QColor(0, 255, 0));
        break;
    case 4:
        HighEdit->setTextColour(Qt::black);
        break;
    case 5:
        HighEdit->setTextColour(QColor(255, 0, 0));
        HighEdit->setStrikeOut(true);
        break;
    case 6:
        HighEdit->setTextColour(Qt::black);
        HighEdit->setStrikeOut(true);
        break;
    case 7:
        HighEdit->setTextColour(Qt::black);
        // Painting the text background in the editor's own background colour is what removes the
        // highlight set by index 8.
        HighEdit->setTextBackground(HighEdit->backgroundColor());
        HighEdit->setStrikeOut(false);
        break;
    case 8:
        HighEdit->setTextBackground(QColor(255, 255, 0));
        break;
    default:
        // An unknown index leaves without touching the text or the focus.
        return;
    }
    // The click took the focus to the button; giving it back lets the user go on typing. A hidden
    // editor is left alone.
    if (HighEdit->isVisible())
        HighEdit->setFocus();
}

void AgendaIdentityForm::Onglets_Click(int) {
    if (Onglets->Tab() == 1) {
        TXButtonBar1->refresh();
        HighEdit->setFocus();
    }
    // Pending events, repaints among them, are processed before returning, so other handlers of
    // the window may run inside this one.
    for (int i = 0; i < 21; ++i)
        ui::Ui::instance().processEvents();
}

} // namespace cadrelle::patients
