#pragma once
// What the two identity forms share: the identity record on its data
// control data_Sign with bound boxes, and the handlers that both run for
// their controls of the same names (frmSignaletiques_AG for the agenda
// base, frmSignaletiques2_AG for a linked base):
// - birth date: the box DN checked when it is left (an unfinished year of
//   two digits completed, a wrong or future date refused, the age shown);
// - names: the case rules when a box is left;
// - sex: the letter box Text3 (M or F only), the option buttons Option3
//   and the bound check box SexeChk kept in step; the maiden name shown for
//   a woman only;
// - attending doctor: the options "Autre confrère", "Moi-même depuis le : "
//   and "Sans médecin traitant", the two name boxes and the lookup of the
//   names already recorded in the base (Table3);
// - postal codes: the lookup in System/cp.mdb (pick list List2) for the
//   personal and the professional address;
// - the map page of the address (frmMaps);
// - the note lines Text6 to Text8, yellow while they hold text;
// - the card panel Vitale2, dismissed by a double click;
// - the save of a row that another workstation may have saved meanwhile:
//   the row as read, what the user changed since, and the reload that
//   shows her typing again (StoredRow.h).
//
// Controls carry the forms' names ("txtFields(10)", "DN", "Option2"...) as
// object names. Each form builds its own windows from the pieces below.

#include "patients/StoredRow.h"
#include "platform/forms/ControlArray.h"
#include "platform/forms/DataBindings.h"
#include "platform/forms/DataControl.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Designer.h"
#include "platform/forms/Form.h"
#include "platform/forms/MaskedEdit.h"
#include "platform/forms/OptionGroup.h"
#include "platform/forms/TabStrip.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QRadioButton>

#include <cstdint>
#include <utility>

namespace cadrelle::patients {

class IdentityForm : public forms::Form {
    Q_OBJECT
  public:
    // While loaded: the identity record and its bound controls.
    forms::DataControl* dataSign() const { return data_Sign; }
    forms::DataBindings* bound() const { return bound_; }

    // The handlers shared by both forms (public, as the forms had them).
    void DN_LostFocus();
    void Option1_Click();
    void Option2_Click();
    void Option4_Click();
    void Option3_Click(int index);
    void SexeChk_Click();
    void Text3_KeyPress(QChar& key);
    void DoctorLookup();
    void Table3_Pick();
    void LookupPostalCode(int index);
    void List2_Pick();
    void Knobwell1_Click(); // the map page
    void Vitale2_DblClick();
    // txtFields LostFocus and Change: each form has its own.
    virtual void txtFields_LostFocus(int index) = 0;
    virtual void txtFields_Change(int index);

    // --- the hidden tabs: correspondents and free fields ----------------------
    // Nothing shows these tabs, and the agenda's base has neither the
    // directory table Annuatire nor Patients_champslibres: every handler
    // below stays idle in use, and when run it shows the messages of its
    // steps (or returns the storage layer's error) and writes nothing.
    void grdDataGrid_Pick();      // a directory record into the target row
    void adresse_Click(int row);  // the referral mark of a row stored
    void Command6_Click(int row); // a row's correspondent deleted
    void SauveCorrespondant();    // link records for the rows (throws jet::JetError)
    void sauve_champslibres();    // the changed free fields (throws jet::JetError)
    void List1_DblClick();        // a free field's title chosen or freed
    // Some free field changed (kept by the form's single instance).
    bool ChampsLibresModifies = false;

  protected:
    IdentityForm(const QString& name);

    // --- pieces of the windows (positions in twips) ------------------------
    // Frame1 "Etat civil" and Frame2 " Coordonnées personnelles :" of the
    // identity tab; the agenda base's form adds the picture buttons, the
    // up-down box and the family grid.
    void buildIdentityFrames(QWidget* page, bool agendaForm);
    void buildProfessionalFrame(QWidget* parent, const forms::TwipsRect& at);
    void buildAmoFrame(QWidget* parent, const forms::TwipsRect& at, bool withInsured);
    void buildDoctorFrame(QWidget* parent, const forms::TwipsRect& at);
    void buildIdentifiersFrame(QWidget* parent, const forms::TwipsRect& at, bool withInsured);
    void buildNotesFrame(QWidget* parent, const forms::TwipsRect& at);
    void buildCardPanel(QWidget* parent, const forms::TwipsRect& at);
    void buildBottomBar(QWidget* parent, const forms::TwipsRect& at);
    // The Sésam Vitale page: the card's content and names, read only.
    void buildCardPage(QWidget* page);
    // The data controls of the record and the doctor lookup, the bound
    // controls and the handlers of the pieces built.
    void wireCommon(forms::FormWindow& window);

    // Tab 3 (Correspondants) and tab 4 (Champs Libres); the title list
    // List1 is placed on list1Parent. `linked`: frmSignaletiques2_AG's
    // variant of the handlers.
    void buildCorrespondentsPage(QWidget* page, bool linked);
    void buildFreeFieldsPage(QWidget* page, QWidget* list1Parent, bool linked);
    // The patient number a directory pick stores.
    virtual std::int32_t correspondentPatient() const;
    // The database the free fields are saved to (linked form only).
    virtual QString freeFieldsDatabase() const { return {}; }

    // The base of the doctor lookup (the base the form shows).
    virtual QString doctorDatabase() const = 0;
    // After the card panel is dismissed: the window's new size.
    virtual void cardDismissed() {}

    // Shows the sex of the record (male when `male`), as the loads do.
    void showSex(bool male);
    // The sex the form shows ("M" true, "F" false), what a save stores in
    // Sexe: a column left without a value would read as neither.
    bool shownMale() const;
    // Fills the doctor boxes and option from the record's Sesam_Divers.
    void showDoctor();
    // "name@first name", and the contract flag the options give.
    QString doctorText() const;
    bool doctorDeclared() const;
    // "Data error event hit err:" and the error, then it is ignored.
    void dataError(const QString& text);

    // --- the row as read, and what the user changed since ------------------
    // Another workstation may save the same row while the form is open; a
    // save writes what the user changed, checked against the stored row
    // (StoredRow.h). Called once a loading has shown the row: keeps the row
    // as read and the form's values then (what the loading set is not the
    // user's).
    void takeLoadedState();
    // The columns a save of the shown row writes: the bound controls
    // changed, the attending doctor (Sesam_Divers, Contrat) and, withSex,
    // the sex shown (Sexe).
    QList<ColumnWrite> columnWrites(bool withSex) const;
    // The row read at loading, read again in db by its AutoNumber (inside
    // the caller's write transaction). Throws jet::JetError
    // (NoCurrentRecord) when another workstation deleted it.
    jet::Recordset storedRow(jet::Database& db) const;
    // What the user changed since the loading, and on which row.
    struct Typing {
        RowValues read;
        QList<std::pair<QPointer<QWidget>, QVariant>> bound; // bound controls
        bool doctor = false;
        int doctorOption = 4; // 1, 2 or 4: Option1, Option2, Option4
        QString doctorName, doctorFirstName;
        bool sex = false;
        bool male = false;
    };
    Typing typing() const;
    // After a reload (its takeLoadedState() done): shows the typing again
    // where the column it went to is stored as it was when it was typed.
    void retype(const Typing& typed);
    // Whether the stored row has column as typed's row had it.
    bool storedAsTyped(const Typing& typed, const QString& column) const;
    // Says that another workstation changed the file and asks: true to
    // reload it, false to give up.
    bool askReload() const;

    RowValues readRow_; // the row as the form read it
    // A box of the notes lines: yellow while it holds text.
    void colourNoteLine(QLineEdit* box);

    // Controls (null while unloaded).
    QPointer<forms::DataControl> data_Sign;
    QPointer<forms::DataBindings> bound_;
    QPointer<forms::DataControl> Data1; // doctor lookup
    forms::ControlArray<QLineEdit> txtFields{QStringLiteral("txtFields")};
    forms::ControlArray<QLabel> lblLabels{QStringLiteral("lblLabels")};
    forms::ControlArray<QLabel> Image1{QStringLiteral("Image1")};
    QPointer<forms::TabStrip> Onglets;
    QPointer<forms::MaskedEdit> DN, texte2, ALDDebut, ALDFin, SesamMutDebut, SesamMutFin;
    QPointer<QLineEdit> Text3, txt_MTnom, txt_MTprenom, Text4, Text6, Text7, Text8;
    QPointer<QRadioButton> Option1, Option2, Option4;
    QPointer<forms::OptionGroup> Option3;
    QPointer<QCheckBox> SexeChk, Check1;
    QPointer<QComboBox> Combo1;
    QPointer<QGroupBox> Frame1, Frame2, Frame3, Frame10;
    QPointer<forms::DataGrid> Table3;
    QPointer<QListWidget> List2;
    QPointer<QWidget> Knobwell1, Vitale2, Btn_abandon, Btn_enregistrer;
    QPointer<QLabel> V2_Nom, V2_prenom, V2_secu;
    bool updating_ = false; // the form fills its own controls
    // The form's values when the loading was done.
    QHash<const QWidget*, QVariant> shownAtLoad_;
    QString doctorAtLoad_;
    bool declaredAtLoad_ = false;
    bool maleAtLoad_ = false;

    // Hidden tabs.
    bool linkedVariant_ = false;
    forms::ControlArray<QComboBox> adresse{QString::fromUtf8("adressé")};
    forms::ControlArray<QLineEdit> corres_nom{QStringLiteral("corres_nom")};
    forms::ControlArray<QLineEdit> corres_prenom{QStringLiteral("corres_prenom")};
    forms::ControlArray<QLineEdit> corres_pro{QStringLiteral("corres_pro")};
    forms::ControlArray<QLineEdit> corres_no{QStringLiteral("corres_no")};
    forms::ControlArray<QLabel> Label1{QStringLiteral("Label1")};
    forms::ControlArray<QLineEdit> Libre_texte{QStringLiteral("Libre_texte")};
    QPointer<forms::DataControl> Data_coresp, Data_annuaire, Data_Libre;
    QPointer<forms::DataGrid> grdDataGrid;
    QPointer<QListWidget> List1;

  private:
    // The bound controls whose shown value differs from the loading's,
    // with that value.
    QList<std::pair<QWidget*, QVariant>> typedControls() const;
};

} // namespace cadrelle::patients
