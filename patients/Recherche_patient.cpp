/*
 * Runs the modal patient search in its two variants, from the typed names to the choice handed
 * back. design builds the controls and connects buttons and keys to the handlers; onLoad empties
 * the boxes and has the search indexes made. A search sets the database, the linked files and the
 * SQL on data_, refreshes it, and then shows or hides the grid bound to it. The results leave
 * through PatientChoice() and CurrentPatient(), which are shared with the rest of the program, so
 * a handler sets them before it calls unload().
 */
#include "patients/Recherche_patient.h"

#include "foundation/PatientSearch.h"
#include "foundation/modCadrelle.h"
#include "patients/GestionType.h"
#include "patients/LinkedBases.h"
#include "patients/PatientFormKit.h"
#include "platform/activex/UserControl.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/DataControl.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Designer.h"
#include "platform/text/VbColor.h"
#include "platform/text/VbValues.h"
#include "platform/ui/Ui.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>

#include <functional>

namespace cadrelle::patients {

namespace {

using forms::TwipsRect;

// Packs a colour the VB way, with red in the lowest byte: rgb(128, 64, 0) is 128 + 256 * 64 =
// 16512.
constexpr std::uint32_t rgb(int r, int g, int b) {
    return std::uint32_t(r) + 256u * std::uint32_t(g) + 65536u * std::uint32_t(b);
}

// The panel behind the search boxes: a soft wash in place of the picture.
class Panel : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, QColor(246, 244, 236));
        g.setColorAt(1, QColor(226, 232, 243));
        p.fillRect(rect(), g);
    }
};

// Key presses of any control of a window, seen before the control (the
// form's KeyPreview with KeyDown): the handler says whether the key is used
// up.
class WindowKeys : public QObject {
  public:
    // The filter sits on the application because a filter on the window alone would not see keys
    // sent to its child controls. The window is its parent, so it is deleted with the window.
    WindowKeys(QWidget* window, std::function<bool(int)> handler)
        : QObject(window), window_(window), handler_(std::move(handler)) {
        qApp->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Qt also delivers keys to the QWindow behind the widgets; isWidgetType() leaves that one
        // out and makes the cast below valid.
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        // Keys typed in another window, such as a message box opened from this one, pass through
        // untouched.
        if (w->window() != window_)
            return false;
        return handler_(static_cast<QKeyEvent*>(event)->key());
    }

  private:
    QWidget* window_;
    std::function<bool(int)> handler_;
};

// The names that the linked bases' query gives the four bases.
QString linkedName(int n) {
    return QStringLiteral("linked-base-%1").arg(n);
}

// Reads a field of the current row as text and throws when it has no value, so that a caller can
// read several fields in a row and handle a gap in one catch.
QString required(const forms::DataControl& data, const char* field) {
    const QVariant v = data.value(QString::fromUtf8(field));
    if (!v.isValid())
        throw jet::JetError(jet::ErrorKind::Required,
                            QStringLiteral("%1 has no value").arg(QString::fromUtf8(field)));
    // A date and time is shortened to the date in the forms' own format, which toString() would
    // not give.
    if (v.metaType().id() == QMetaType::QDateTime)
        return text::formatDate(v.toDateTime().date());
    return v.toString();
}

} // namespace

PatientSearchDialog::PatientSearchDialog(Variant variant)
    : Form(variant == Variant::Agenda ? QStringLiteral("Recherche_patient_Agenda")
                                      : QStringLiteral("Recherche_patient_AG"),
           Counting::Counted),
      variant_(variant) {}

PatientSearchDialog::~PatientSearchDialog() = default;

PatientSearchDialog& Recherche_patient_Agenda() {
    // Built at the first call and kept until the program ends. The window is loaded and unloaded
    // many times around this one object, which is why onLoad has to clear what the last search
    // left.
    static PatientSearchDialog dialog(PatientSearchDialog::Variant::Agenda);
    return dialog;
}

PatientSearchDialog& Recherche_patient_AG() {
    static PatientSearchDialog dialog(PatientSearchDialog::Variant::AG);
    return dialog;
}

// Builds the controls of both variants, with positions in twips. The ones that later code needs
// are kept in members; search_ is filled at 1 and 2 so that a button's place equals the index
// passed to Btn_Rechercher_Click.
void PatientSearchDialog::design(forms::FormWindow& w) {
    const bool agenda = variant_ == Variant::Agenda;
    w.setWindowTitle(agenda ? QStringLiteral("Base patients de l'AGENDA : gestion des fiches")
                            : QStringLiteral("Recherche d'un patient"));
    // Without a close box the user is led to the buttons, whose handlers record the choice before
    // the window goes.
    w.setCloseBox(false);
    w.setClientSizeTwips(12570, agenda ? 6000 : 6015);
    const QFont buttonFont = forms::formFont(QStringLiteral("MS Sans Serif"), 8.25);
    const QFont boldButtonFont = forms::formFont(QStringLiteral("MS Sans Serif"), 8.25, true);
    const std::uint32_t face = rgb(236, 233, 216);
    // The left column's buttons one under the other down to the window's
    // bottom edge, the panel beside them: none over another, none cut.
    QWidget* create = forms::addKnobwell(&w, QStringLiteral("Btn_Creer_Patient"),
                                         QStringLiteral("Créer la fiche d'un nouveau patient"),
                                         {0, 0, 2130, 2025}, knobLook(face, 0, buttonFont));
    create->setToolTip(QStringLiteral("F11"));
    QWidget* keep = forms::addKnobwell(&w, QStringLiteral("Btn_Lire_carte"),
                                       QStringLiteral("Choisir le patient en cours"),
                                       {0, 2025, 2130, 2025}, knobLook(face, 0, buttonFont));
    keep->setToolTip(QStringLiteral("F12"));
    // The last button fills what is left of the column: 4050 + 1950 = 6000 for the Agenda variant,
    // 4050 + 1965 = 6015 for the other. A change of window height has to be carried over here.
    QWidget* abandon = forms::addKnobwell(
        &w, QStringLiteral("Btn_Abandon"), QStringLiteral("Abandon"),
        {0, 4050, 2130, agenda ? 1950.0 : 1965.0}, knobLook(face, 0, buttonFont));
    forms::onClick(create, this, [this] { Btn_Creer_Patient_Click(); });
    forms::onClick(keep, this, [this] { Btn_Lire_carte_Click(); });
    forms::onClick(abandon, this, [this] { Btn_Abandon_Click(); });

    auto* panel = new Panel(&w);
    // 2130 + 10440 = 12570, the full client width beside the button column.
    forms::place(panel, QStringLiteral("Picture1(0)"), {2130, 0, 10440, 6000});
    const QFont labelFont = forms::formFont(QStringLiteral("MS Sans Serif"), 12, true);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const char* labels[] = {"Nom :", "Prénom :", "Né(e) le :"};
    const double labelTops[] = {135, 630, 1170};
    for (int i = 0; i < 3; ++i) {
        QLabel* l =
            forms::addLabel(panel, QStringLiteral("Label1(%1)").arg(i),
                            QString::fromUtf8(labels[i]), {285, labelTops[i], 1245, 375}, right);
        l->setFont(labelFont);
        forms::setForeColor(l, rgb(128, 64, 0));
        // The third label stays hidden, like the box Text3 that it belongs to.
        l->setVisible(i < 2);
    }
    Text1_ = forms::addTextBox(panel, QStringLiteral("Text1"), {1575, 90, 3750, 420});
    Text2_ = forms::addTextBox(panel, QStringLiteral("Text2"), {1575, 600, 3750, 420});
    QLineEdit* text3 = forms::addTextBox(panel, QStringLiteral("Text3"), {1575, 1125, 3750, 420});
    text3->hide();
    for (QLineEdit* box : {Text1_, Text2_, text3}) {
        box->setFont(labelFont);
        forms::setForeColor(box, rgb(0, 0, 255));
    }
    // Never shown, so never left: the birth date it would check.
    connect(text3, &QLineEdit::editingFinished, this, [text3] {
        if (!text3->text().isEmpty() && !text::parseDate(text3->text()))
            ui::Ui::instance().msgBox(QStringLiteral("Veuillez vérifier la date de naissance "
                                                     "saisie."),
                                      ui::vbExclamation, QStringLiteral("Erreur de saisie"));
    });

    search_[1] = forms::addKnobwell(
        panel, QStringLiteral("Btn_Rechercher(1)"), QStringLiteral("Rechercher dans Mirabeth"),
        {5670, 135, 2040, 1455}, knobLook(face, rgb(192, 0, 0), boldButtonFont, rgb(255, 0, 0)));
    // The right edge is at 9915 in both variants: 7875 + 2040 beside the first button, 5670 + 4245
    // when that button is hidden and this one takes its place.
    search_[2] = forms::addKnobwell(panel, QStringLiteral("Btn_Rechercher(2)"),
                                    QStringLiteral("Rechercher dans la base Agenda"),
                                    agenda ? TwipsRect{5670, 135, 4245, 1455}
                                           : TwipsRect{7875, 135, 2040, 1455},
                                    knobLook(face, 0, boldButtonFont));
    search_[1]->setVisible(!agenda);
    search_[1]->setToolTip(QStringLiteral("F1"));
    search_[2]->setToolTip(QStringLiteral("F1"));
    forms::onClick(search_[1], this, [this] { Btn_Rechercher_Click(1); });
    forms::onClick(search_[2], this, [this] { Btn_Rechercher_Click(2); });

    lb_ = forms::addLabel(panel, QStringLiteral("lb"), QString(), {405, 1560, 2445, 150});
    lb_->setFont(forms::formFont(QStringLiteral("Arial"), 6.75));
    forms::setForeColor(lb_, rgb(128, 0, 0));
    lb_->hide();

    // A child of the window, so it is destroyed along with it; onUnload then clears the pointer.
    data_ = new forms::DataControl(&w);
    data_->setObjectName(QStringLiteral("Data1"));
    data_->setRecordsetType(jet::RecordsetType::Snapshot);
    grid_ = new forms::DataGrid(panel);
    forms::place(grid_, QStringLiteral("DBGrid1"), {405, 1710, 9615, 3420});
    // In each entry the first text is the caption and the second the field name, which has to
    // match the query's: "Dernière Consultation" stands over the field "Derniere Visite".
    grid_->setColumns(
        {{QStringLiteral("Base"), QStringLiteral("Base"), {}},
         {QStringLiteral("Nom"), QStringLiteral("Nom"), {}},
         {QStringLiteral("Prénom"), QStringLiteral("Prenom"), {}},
         {QStringLiteral("Date de Naissance"), QStringLiteral("Date de Naissance"), {}},
         {QStringLiteral("Dernière Consultation"), QStringLiteral("Derniere Visite"), {}},
         {QStringLiteral("Numéro de fiche"), QStringLiteral("Numero"), {}},
         {QStringLiteral("N° Agenda"), QStringLiteral("Agenda"), {}}});
    grid_->setDataControl(data_);
    grid_->horizontalHeader()->setFont(forms::formFont(QStringLiteral("Arial"), 8));
    // All seven columns within the grid, its vertical scroll bar shown: each
    // caption whole, the names widest, "N° Agenda" taking what is left.
    const int widths[] = {58, 100, 86, 98, 110, 86};
    for (int c = 0; c < 6; ++c)
        grid_->setColumnWidth(c, widths[c]);
    grid_->hide();
    connect(grid_, &forms::DataGrid::dblClick, this, [this] { Btn_Ouvrir_Fiche_Click(); });

    open_ =
        forms::addKnobwell(panel, QStringLiteral("Btn_Ouvrir_Fiche"),
                           QStringLiteral("Ouvrir la fiche du patient sélectionné"),
                           {405, 5130, 9630, 825}, knobLook(rgb(192, 255, 192), 0, boldButtonFont));
    open_->hide();
    forms::onClick(open_, this, [this] { Btn_Ouvrir_Fiche_Click(); });

    // This label overlaps the open button, which reaches down to 5130 + 825 = 5955. showResults
    // therefore hides that button before it writes a message here, and a new search clears the
    // text first.
    LabelMessage_ = forms::addLabel(panel, QStringLiteral("LabelMessage"), QString(),
                                    {0, 5670, 7530, 330}, Qt::AlignCenter);
    LabelMessage_->setFont(forms::formFont(QStringLiteral("MS Sans Serif"), 9.75, true));
    forms::setForeColor(LabelMessage_, rgb(192, 0, 0));

    // The window sees these keys before its controls.
    new WindowKeys(&w, [this](int key) { return keyDown(key); });
}

void PatientSearchDialog::onLoad() {
    // Every step runs even when an earlier one fails.
    setDefaultToOpen(false);
    Text1_->clear();
    Text2_->clear();
    control<QLineEdit>(QStringLiteral("Text3"))->clear();
    ui::Ui::instance().setBusyCursor(false);
    // The panel takes the whole width to the right of the button column and the full height,
    // whatever size the window really got.
    if (QWidget* panel = control(QStringLiteral("Picture1(0)")))
        panel->resize(window()->width() - control(QStringLiteral("Btn_Creer_Patient"))->width(),
                      window()->height());
    control(QStringLiteral("Btn_Lire_carte"))->show();
    // The searches go by the beginning of the names: the bases they read
    // get the indexes that serve it when they lack them (made once).
    const foundation::ProgramValues& p = foundation::program();
    // The patient base first, then the linked bases; a path is empty when that link is not set up.
    for (const QString& base : {searchDatabase(2), p.LinkedBasePath1, p.LinkedBasePath2,
                                p.LinkedBasePath3, p.LinkedBasePath4})
        if (!base.isEmpty())
            foundation::EnsurePatientSearchIndexes(base);
}

void PatientSearchDialog::onUnload() {
    // Both objects go with the window. keyDown tests data_ before using it, and the search and
    // open handlers return at once when isLoaded() is false.
    data_ = nullptr;
    grid_ = nullptr;
}

// The index is not used: both searches open Patients.mdb, and the linked search reaches its bases
// through the linked files set beside the query. PatientFolder is joined without a separator, so
// it has to end with one.
QString PatientSearchDialog::searchDatabase(int) const {
    return foundation::program().PatientFolder + QStringLiteral("Patients.mdb");
}

void PatientSearchDialog::setDefaultToOpen(bool open) {
    // The default button is the one that Enter presses: the open button when a patient can be
    // picked, a search button otherwise.
    forms::setDefaultButton(open ? open_ : search_[ownSearch()]);
}

// Index 1 searches the linked bases, any other value the table Signaletiques of the patient base.
// Both branches only prepare sql and linked; the shared part below runs the query. After an error
// the method returns without showResults, so what is visible on the panel is not changed.
void PatientSearchDialog::Btn_Rechercher_Click(int index) {
    if (!isLoaded())
        return;
    const foundation::ProgramValues& p = foundation::program();
    setDefaultToOpen(true);
    LabelMessage_->clear();
    // Btn_Ouvrir_Fiche_Click leaves this value alone, so once a record is opened it still tells
    // which search found it.
    PatientChoice() = std::int16_t(index);
    data_->setDatabaseName(searchDatabase(index));
    QString sql;
    jet::LinkedFiles linked;
    QStringList linkedPaths; // in link order
    if (index == 1) {
        if (variant_ == Variant::AG && p.LinkedBasePath1.isEmpty()) {
            ui::Ui::instance().msgBox(
                QStringLiteral("La configuration de la liason avec Mirabeth n'est pas faite !"),
                ui::vbCritical, QStringLiteral("Erreur..."));
            return;
        }
        // The query names the bases; their paths go to the storage layer
        // beside it.
        const QString paths[] = {p.LinkedBasePath1, p.LinkedBasePath2, p.LinkedBasePath3,
                                 p.LinkedBasePath4};
        linkedPaths = {paths[0], paths[1], paths[2], paths[3]};
        QString names[4];
        // A missing base keeps its place as an empty name. With only the first and third paths
        // set, the names are "linked-base-1", "", "linked-base-3" and "".
        for (int n = 0; n < 4; ++n) {
            if (!paths[n].isEmpty()) {
                names[n] = linkedName(n + 1);
                linked.insert(names[n], paths[n]);
            }
        }
        sql = foundation::BuildPatientSearchSQL(names[0], names[1], names[2], names[3],
                                                foundation::EscapeSqlQuotes(Text1_->text()),
                                                foundation::EscapeSqlQuotes(Text2_->text()), false);
    } else {
        // Both names are matched by their beginning: "DUP" with an empty first name gives Nom LIKE
        // 'DUP*' AND Prenom LIKE '*'. The apostrophes are escaped so that a name such as "D'ARC"
        // does not end the literal early.
        sql = QStringLiteral("SELECT Signaletiques.Base, Signaletiques.Nom, Signaletiques.Prenom, "
                             "Signaletiques.[Date de Naissance], Signaletiques.[Derniere Visite], "
                             "Signaletiques.Numero, Signaletiques.Agenda FROM Signaletiques WHERE "
                             "Nom LIKE '") +
              foundation::EscapeSqlQuotes(Text1_->text()) + QStringLiteral("*' AND Prenom LIKE '") +
              foundation::EscapeSqlQuotes(Text2_->text()) +
              QStringLiteral("*' ORDER BY Nom, Prenom ");
    }
    try {
        // An empty query is thrown as a JetError so that it ends in the same message as a failure
        // of the database.
        if (sql.isEmpty())
            throw jet::JetError(jet::ErrorKind::Syntax,
                                QStringLiteral("the search names no patient base"));
        // Set for both searches: the empty list of the patient-base search removes the files that
        // an earlier linked search left on the control.
        data_->setLinkedFiles(linked);
        data_->setRecordSource(sql);
        data_->refresh();
    } catch (const jet::JetError& e) {
        QString description = e.userText();
        // A linked file of another kind: said once, naming that base.
        if (index == 1 && e.kind() == jet::ErrorKind::NoSuchTable) {
            // This opens the linked bases one by one, so it is done only after a missing table was
            // reported. When each of them has the table, or cannot be opened, the general text
            // stays.
            const QString base = baseWithoutPatients(linkedPaths);
            if (!base.isEmpty())
                description = noPatientTableText(base);
        }
        ui::Ui::instance().msgBox(
            QStringLiteral("Erreur %1 lors de la recherche d'une fiche").arg(e.number()) +
                QStringLiteral("\r\n") + description,
            ui::vbOKOnly);
        return;
    }
    showResults();
}

// Shows the grid, the count and the open button together, or hides all three, so the open button
// is never on view beside an empty list.
void PatientSearchDialog::showResults() {
    const int n = data_->hasRecordset() ? data_->recordCount() : 0;
    if (n == 0) {
        grid_->hide();
        lb_->hide();
        open_->hide();
        LabelMessage_->setText(QStringLiteral("Aucun patient ne correspond à cette sélection"));
        // Back to the name box with the search as default button, so that the user can correct the
        // name and press Enter.
        Text1_->setFocus();
        setDefaultToOpen(false);
        return;
    }
    data_->moveLast();
    // Leaves the first row current, so a patient is already selected when the open button appears.
    data_->moveFirst();
    grid_->show();
    lb_->setText(QString::number(n) + QStringLiteral(" patients"));
    lb_->show();
    open_->show();
    // The focus leaves the text boxes for the list, where the arrows move the selection and Enter
    // opens the record.
    grid_->setFocus();
}

// A quieter search of the patient base alone: it does not touch PatientChoice(), shows no message
// on failure or when nothing is found, and leaves the focus where it is.
void PatientSearchDialog::Search() {
    if (!isLoaded())
        return;
    LabelMessage_->clear();
    data_->setDatabaseName(searchDatabase(2));
    // Drops the links of an earlier search in the linked bases, which this query does not name.
    data_->setLinkedFiles({});
    data_->setRecordSource(
        QStringLiteral("SELECT Nom,prenom,[Date de naissance], numero FROM [signaletiques] WHERE "
                       "nom like '") +
        foundation::EscapeSqlQuotes(Text1_->text()) + QStringLiteral("*' and prenom like '") +
        foundation::EscapeSqlQuotes(Text2_->text()) + QStringLiteral("*' order by nom, prenom"));
    try {
        data_->refresh();
    } catch (const jet::JetError&) {
        // Every step runs: the rows of before stay.
    }
    // Tests the rows the control holds now, which after a failed refresh may be those of the
    // search before.
    if (data_->hasRecordset() && data_->recordCount() > 0) {
        data_->moveLast();
        data_->moveFirst();
        grid_->show();
        lb_->setText(QString::number(data_->recordCount()) + QStringLiteral(" patients"));
        lb_->show();
        open_->show();
        setDefaultToOpen(true);
    } else {
        grid_->hide();
        lb_->hide();
        open_->hide();
        setDefaultToOpen(false);
    }
}

// Copies the selected row into CurrentPatient() and closes the window. When no row is selected,
// the number is unusable or a field is missing, the window stays open for another choice.
void PatientSearchDialog::Btn_Ouvrir_Fiche_Click() {
    if (!isLoaded())
        return;
    if (!data_->hasRecordset() || data_->recordCount() == 0 || data_->currentRow() < 0) {
        ui::Ui::instance().beep();
        return;
    }
    const QVariant numero = data_->value(QStringLiteral("Numero"));
    // The number must be above 0 because a Numero of 0 in CurrentPatient() means that there is no
    // current patient, as Btn_Lire_carte_Click reads it.
    if (!numero.isValid() || numero.toLongLong() <= 0) {
        ui::Ui::instance().msgBox(QStringLiteral("Veuillez sélectionner un patient"), ui::vbOKOnly,
                                  QStringLiteral("Cadrelle"));
        return;
    }
    ClearCurrentPatient();
    try {
        // Filled in a local record and assigned in one go at the end, since required() can throw
        // halfway, for instance on a patient without a birth date.
        foundation::PatientRecord r;
        r.Nom = required(*data_, "Nom");
        r.Prenom = required(*data_, "Prenom");
        r.DateNaissance = required(*data_, "Date de Naissance");
        r.Numero = std::int32_t(numero.toLongLong());
        r.Base = required(*data_, "Base");
        CurrentPatient() = r;
    } catch (const jet::JetError& e) {
        // Nothing half filled: the record stays empty.
        ClearCurrentPatient();
        ui::Ui::instance().msgBox(
            QStringLiteral("Erreur %1 lors de l'ouverture de la fiche").arg(e.number()),
            ui::vbOKOnly);
        return;
    }
    unload();
}

// CurrentPatient() is not cleared here; only the choice tells that a new record is wanted.
void PatientSearchDialog::Btn_Creer_Patient_Click() {
    PatientChoice() = foundation::PatientChoiceNewPatient;
    unload();
}

void PatientSearchDialog::Btn_Lire_carte_Click() {
    // Keeping the current patient makes sense only if there is one; otherwise the message is shown
    // and the window stays.
    if (CurrentPatient().Numero != 0) {
        PatientChoice() = foundation::PatientChoiceKeepCurrent;
        unload();
        return;
    }
    ui::Ui::instance().msgBox(QStringLiteral("Il n'y a pas de patient sélectionné actuellement"),
                              ui::vbExclamation, QStringLiteral("Cadrelle"));
}

void PatientSearchDialog::Btn_Abandon_Click() {
    PatientChoice() = foundation::PatientChoiceAbandoned;
    // Giving up also drops the patient who was current before the window opened, unlike the two
    // buttons above.
    ClearCurrentPatient();
    unload();
}

// Called by WindowKeys before the focused control gets the key. The return value decides whether
// the control still sees it.
bool PatientSearchDialog::keyDown(int key) {
    // Failures here (no result, or not there yet) are ignored.
    try {
        switch (key) {
        case Qt::Key_Down:
            // Stops at the last row: with 3 rows the highest index is 2, and at 2 nothing moves.
            // The first test covers a window already unloaded.
            if (data_ && data_->hasRecordset() && data_->currentRow() >= 0 &&
                data_->currentRow() < data_->recordCount() - 1)
                data_->setCurrentRow(data_->currentRow() + 1);
            break;
        case Qt::Key_Up:
            // At row 0, or at -1 with no row selected, the key changes nothing.
            if (data_ && data_->hasRecordset() && data_->currentRow() > 0)
                data_->setCurrentRow(data_->currentRow() - 1);
            break;
        case Qt::Key_F1:
            Btn_Rechercher_Click(1);
            break;
        case Qt::Key_F2:
            Btn_Rechercher_Click(2);
            break;
        case Qt::Key_F11:
            // This unloads the window, so the code after the switch reads nothing but the local
            // key.
            Btn_Creer_Patient_Click();
            break;
        default:
            break;
        }
    } catch (const jet::JetError&) {
    }
    // The arrows are used up; the other keys go on to the control.
    return key == Qt::Key_Down || key == Qt::Key_Up;
}

} // namespace cadrelle::patients
