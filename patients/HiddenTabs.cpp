// The tabs that both identity forms hide while they load and never show
// again: the patient's correspondents (picked from a directory) and eight
// free fields with titles. Their data controls are given no database by
// the forms, so the handlers, should anything run them, report each step
// that fails and write nothing.

#include "patients/IdentityForm.h"

#include "foundation/CurrentPatient.h"
#include "platform/activex/UserControl.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/ControlEvents.h"
#include "platform/forms/Lists.h"
#include "platform/text/VbValues.h"
#include "platform/ui/Ui.h"

#include <QVariant>

#include <algorithm>
#include <functional>

namespace cadrelle::patients {

namespace {

using forms::TwipsRect;

// The number in a control's tag, 0 when it holds none.
int tagNumber(const QObject* o) {
    // ok starts as false because toInt is not called for a null object. A null object, a missing
    // tag and a text such as "abc" therefore give 0, while " 12 " gives 12. The handlers below
    // read 0 as "no record yet" or "no such row".
    bool ok = false;
    const int n = o ? o->property("Tag").toString().trimmed().toInt(&ok) : 0;
    return ok ? n : 0;
}

// Accepts the English and the French spelling of a true value. The comparison is exact, so "true"
// or "True " counts as not set. The free fields carry this mark when they have to be saved.
bool tagTrue(const QObject* o) {
    const QString t = o ? o->property("Tag").toString() : QString();
    return t == QStringLiteral("True") || t == QStringLiteral("Vrai");
}

// An invalid value becomes an empty text, so an absent column can be shown in a box or copied into
// a record without a test at the call.
QString textOrEmpty(const QVariant& v) {
    return v.isValid() ? v.toString() : QString();
}

// Fills the link record being written with the directory entry found, the
// patient it belongs to and how the correspondent stands to the patient.
void copyDirectoryEntry(forms::DataControl& link, const forms::DataControl& entry,
                        std::int32_t patient, const QString& mark) {
    // This only sets values. The caller must have opened the link with addNew or edit before, and
    // must call update afterwards for them to be stored.
    link.setValue(QStringLiteral("NOM"), textOrEmpty(entry.value(QStringLiteral("Nom"))));
    link.setValue(QStringLiteral("PRENOM"), textOrEmpty(entry.value(QStringLiteral("Prenom"))));
    link.setValue(QStringLiteral("Profession"),
                  textOrEmpty(entry.value(QStringLiteral("Profession"))));
    link.setValue(QString::fromUtf8("adressé"), mark);
    link.setValue(QStringLiteral("No_patient"), patient);
    // The directory key is passed on as read, not turned into text like the columns above. It ties
    // the link to its directory entry.
    link.setValue(QStringLiteral("No_annuaire"), entry.value(QStringLiteral("compteur")));
}

} // namespace

// Gives the patient number that grdDataGrid_Pick writes into a link. SauveCorrespondant reads the
// current patient itself, so a change here does not reach it.
std::int32_t IdentityForm::correspondentPatient() const {
    return foundation::CurrentPatient().Numero;
}

// Builds eight rows whose controls share one index, 0 to 7, across the arrays, so a handler needs
// just the row number. The linked flag is kept in linkedVariant_, which later decides the wording
// of errors and how the free fields are opened and cut.
void IdentityForm::buildCorrespondentsPage(QWidget* page, bool linked) {
    linkedVariant_ = linked;
    forms::addLabel(page, QStringLiteral("Label2"), QString::fromUtf8("Adressé"),
                    {120, 120, 1000, 300});
    // Besides being a caption, this label carries the target row in its tag. grdDataGrid_Pick
    // reads it there, and a label without a tag means row 0.
    lblLabels.add(28,
                  forms::addLabel(page, QString(), QStringLiteral("Nom"), {1200, 120, 2200, 300}));
    lblLabels.add(
        29, forms::addLabel(page, QString(), QString::fromUtf8("Prénom"), {3500, 120, 2200, 300}));
    lblLabels.add(
        6, forms::addLabel(page, QString(), QStringLiteral("Profession"), {5800, 120, 3000, 300}));
    for (int i = 0; i < 8; ++i) {
        // Rows are 420 twips apart and their boxes 360 high. Row 0 starts at 480 and row 7 at
        // 3420, ending at 3780, just above the button placed at 3950.
        const double top = 480 + i * 420.0;
        QComboBox* mark =
            adresse.add(i, forms::addComboBox(page, QString(), forms::ComboStyle::DropDownList,
                                              {120, top, 1000, 360}));
        // The order is relied on elsewhere, where marks are set by position: 0 is "----", 1 is "à
        // " and 2 is "par". Inserting an entry before these would shift the marks the handlers
        // choose.
        for (const char* item : {"----", "à ", "par"})
            forms::addItem(mark, QString::fromUtf8(item));
        // No mark is chosen at first. A later pick gives a default mark to a row whose mark is
        // still empty and keeps one that the user chose.
        forms::setListIndex(mark, -1);
        corres_nom.add(i, forms::addTextBox(page, QString(), {1200, top, 2200, 360}))
            ->setMaxLength(15);
        corres_prenom.add(i, forms::addTextBox(page, QString(), {3500, top, 2200, 360}))
            ->setMaxLength(15);
        corres_pro.add(i, forms::addTextBox(page, QString(), {5800, top, 3000, 360}))
            ->setMaxLength(30);
        // A hidden box per row holds the key of the directory entry. Its first text is not a
        // number, which is how SauveCorrespondant tells that no entry has been picked for the row.
        QLineEdit* no = corres_no.add(i, forms::addTextBox(page, QString(), {0, top, 10, 10}));
        no->setText(QStringLiteral("Text9"));
        no->hide();
        forms::addKnobwell(page, forms::arrayMemberName(QStringLiteral("Command4"), i),
                           QStringLiteral("..."), {8900, top, 420, 360});
        QWidget* del =
            forms::addKnobwell(page, forms::arrayMemberName(QStringLiteral("Command6"), i),
                               QStringLiteral("X"), {9400, top, 420, 360});
        del->setToolTip(QStringLiteral("Supprimer ce correspondant"));
        // The row number is captured by value, since the handler runs long after the loop variable
        // is gone.
        forms::onClick(del, this, [this, i] { Command6_Click(i); });
        // The agenda base's form binds its mark to a text change that a
        // pick-only list never raises.
        if (linked)
            forms::onPick(mark, this, [this, i](int) { adresse_Click(i); });
    }
    forms::addKnobwell(page, QStringLiteral("Command3"), QStringLiteral("Annuaire"),
                       {120, 3950, 1500, 400});
    Data_annuaire = new forms::DataControl(page);
    Data_annuaire->setObjectName(QStringLiteral("Data_annuaire"));
    Data_annuaire->setRecordSource(QStringLiteral("select * from [Signaletiques]"));
    Data_coresp = new forms::DataControl(page);
    Data_coresp->setObjectName(QStringLiteral("Data_coresp"));
    // findKey searches on this column. The numbers given to it come from the tags of the
    // corres_nom boxes, which hold the key of the link shown in the row.
    Data_coresp->setKeyField(QStringLiteral("Numero"));
    grdDataGrid = new forms::DataGrid(page);
    // The grid covers part of the rows. It is created after their boxes, so Qt stacks it above
    // them when it is shown.
    forms::place(grdDataGrid, QStringLiteral("grdDataGrid"), {1200, 900, 6000, 2600});
    grdDataGrid->setColumns({{QStringLiteral("Nom"), QStringLiteral("Nom"), {}},
                             {QString::fromUtf8("Prénom"), QStringLiteral("Prenom"), {}}});
    grdDataGrid->setDataControl(Data_annuaire);
    grdDataGrid->hide();
    connect(grdDataGrid, &forms::DataGrid::dblClick, this, [this] { grdDataGrid_Pick(); });
    forms::onKeyDown(grdDataGrid, this, [this](int key) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            grdDataGrid_Pick(); // the key goes on
        return false;
    });
    forms::onLostFocus(grdDataGrid, this, [this] { grdDataGrid->hide(); });
}

// These arrays run from 1 to 8, unlike the correspondents, and the same number is stored as the
// field's position. List1 gets a parent of its own, so its coordinates are relative to that widget
// and not to the page.
void IdentityForm::buildFreeFieldsPage(QWidget* page, QWidget* list1Parent, bool linked) {
    const QFont bold = forms::formFont(QStringLiteral("Arial"), 9, true);
    for (int i = 1; i <= 8; ++i) {
        // Field 1 starts at 120 and field 8 at 3200, ending at 3580, which leaves room for the
        // button at 3800.
        const double top = 120 + (i - 1) * 440.0;
        QLabel* title = Label1.add(
            i, forms::addLabel(page, QString(), QStringLiteral("----"), {120, top, 2600, 380}));
        title->setFont(bold);
        if (linked)
            title->setToolTip(QStringLiteral("Double click pour modifier le titre du champ"));
        QLineEdit* field =
            Libre_texte.add(i, forms::addTextBox(page, QString(), {2800, top, 7600, 380}));
        field->setFrame(false);
        // A field without a title takes no typing. List1_DblClick enables it once a title is
        // chosen and disables it again for "{libre}".
        field->setEnabled(false);
        // This text is set before textChanged is connected below, so it does not mark the field as
        // changed.
        if (linked && i == 1)
            field->setText(QStringLiteral("----"));
        field->setProperty("Tag", QString());
        // A change made by the user is noted twice: the form's flag tells sauve_champslibres that
        // there is something to do, and the tag tells it which field to write. Changes made while
        // updating_ is set are not noted.
        connect(field, &QLineEdit::textChanged, this, [this, field] {
            if (updating_)
                return;
            ChampsLibresModifies = true;
            field->setProperty("Tag", QStringLiteral("True"));
        });
    }
    List1 = new QListWidget(list1Parent);
    forms::place(List1, QStringLiteral("List1"), {2800, 300, 3000, 2000});
    List1->hide();
    connect(List1, &QListWidget::itemDoubleClicked, this, [this] { List1_DblClick(); });
    forms::onLostFocus(List1, this, [this] { List1->hide(); });
    Data_Libre = new forms::DataControl(page);
    Data_Libre->setObjectName(QStringLiteral("Data_Libre"));
    Data_Libre->setKeyField(QString::fromUtf8("Numéro"));
    if (linked)
        forms::addKnobwell(page, QStringLiteral("CmdQuit"),
                           QStringLiteral("&Définir présentation par defaut"),
                           {120, 3800, 3600, 400});
    else
        forms::addKnobwell(page, QStringLiteral("Command5"),
                           QStringLiteral("Prendre cette configuration par défaut"),
                           {120, 3800, 3600, 400});
}

// Puts the directory entry chosen in the grid into the target row, then adds or edits the matching
// link record. Steps run through the helper report their own failure and let the next ones run; a
// failure to find the existing link ends the pick.
void IdentityForm::grdDataGrid_Pick() {
    auto fail = [this](const jet::JetError& e) {
        QString text =
            QStringLiteral("Erreur %1 lors de l'insertion du correspondant").arg(e.number());
        if (linkedVariant_)
            text += QStringLiteral("\r\n") + e.userText();
        ui::Ui::instance().msgBox(text, ui::vbOKOnly);
    };
    // Only database errors are caught here. Another kind of exception would leave the handler.
    auto step = [&](const std::function<void()>& f) {
        try {
            f();
        } catch (const jet::JetError& e) {
            fail(e);
        }
    };
    // The clamp keeps the row inside the arrays: a tag of 9 gives row 7, and -2 gives row 0.
    const int t = std::clamp(tagNumber(lblLabels(28)), 0, 7);
    step([&] {
        corres_no(t)->setText(textOrEmpty(Data_annuaire->value(QStringLiteral("compteur"))));
        corres_nom(t)->setText(textOrEmpty(Data_annuaire->value(QStringLiteral("Nom"))));
        corres_prenom(t)->setText(textOrEmpty(Data_annuaire->value(QStringLiteral("Prenom"))));
        corres_pro(t)->setText(textOrEmpty(Data_annuaire->value(QStringLiteral("Profession"))));
    });
    grdDataGrid->hide();
    // The first row defaults to entry 2, "par", and the others to entry 1, "à ".
    if (forms::comboText(adresse(t)).isEmpty())
        forms::setListIndex(adresse(t), t == 0 ? 2 : 1);
    // The name box's tag holds the key of the row's link. Below 1 there is no link yet and one is
    // added; otherwise that record is found and edited.
    const int n = tagNumber(corres_nom(t));
    if (n < 1) {
        step([&] {
            // The new record's key is kept in the tag at once, so a second pick into the same row
            // edits this record instead of adding another.
            Data_coresp->addNew();
            corres_nom(t)->setProperty("Tag", Data_coresp->value(QStringLiteral("Numero")));
        });
    } else {
        try {
            Data_coresp->recordset(); // none: the finding fails
            // When the key is no longer found, the pick ends without a message and nothing is
            // written, though the boxes already show the chosen entry.
            if (!Data_coresp->findKey(n))
                return;
        } catch (const jet::JetError& e) {
            fail(e);
            return;
        }
        step([&] { Data_coresp->edit(); });
    }
    // Copying and update share one step, so a copy that fails is not followed by an update.
    step([&] {
        const QString mark = forms::comboText(adresse(t));
        copyDirectoryEntry(*Data_coresp, *Data_annuaire, correspondentPatient(),
                           mark.trimmed().isEmpty() ? QStringLiteral("----") : mark);
        Data_coresp->update();
    });
    // One correspondent at most may be marked "par". When this row has it, other rows showing it
    // go back to entry 0, "----". The comparison is in upper case because the list holds "par".
    if (forms::comboText(adresse(t)).toUpper() == QStringLiteral("PAR"))
        for (int i = 0; i < 8; ++i)
            if (i != t && forms::comboText(adresse(i)).toUpper() == QStringLiteral("PAR"))
                forms::setListIndex(adresse(i), 0);
    // Focus moves on to the next row. Row 7 is the last, and there is no box 8 to go to.
    if (t < 7)
        corres_nom(t + 1)->setFocus();
}

// Stores a newly picked mark in the row's link record. A row whose tag holds no key has no record
// to change and is left alone.
void IdentityForm::adresse_Click(int row) {
    const int n = tagNumber(corres_nom(row));
    if (n <= 0)
        return;
    try {
        Data_coresp->recordset(); // none: the finding fails
        if (!Data_coresp->findKey(n))
            return;
        Data_coresp->edit();
        const QString mark = forms::comboText(adresse(row));
        Data_coresp->setValue(QString::fromUtf8("adressé"),
                              mark.trimmed().isEmpty() ? QStringLiteral("----") : mark);
        Data_coresp->update();
        // This comes after update, so the other rows lose their "par" only if the new mark was
        // stored; an error goes straight to the catch.
        if (mark.toUpper() == QStringLiteral("PAR"))
            for (int i = 0; i < 8; ++i)
                if (i != row && forms::comboText(adresse(i)).toUpper() == QStringLiteral("PAR"))
                    forms::setListIndex(adresse(i), 0);
    } catch (const jet::JetError& e) {
        ui::Ui::instance().msgBox(
            QStringLiteral("Erreur %1 lors de l'insertion du correspondant").arg(e.number()),
            ui::vbOKOnly);
    }
}

// Deletes a row's link after confirmation. A row without a link is ignored before the question is
// asked.
void IdentityForm::Command6_Click(int row) {
    const int n = tagNumber(corres_nom(row));
    if (n <= 0)
        return;
    if (ui::Ui::instance().msgBox(QStringLiteral("Êtes-vous sur de vouloir supprimer ce "
                                                 "correspondant ? "),
                                  ui::vbQuestion + ui::vbYesNo,
                                  QStringLiteral("Suppression d'un correspondant...")) != ui::vbYes)
        return;
    try {
        Data_coresp->recordset(); // none: the finding fails
        if (!Data_coresp->findKey(n))
            return;
        // The record goes first and the boxes are cleared after it. If the deletion fails, the row
        // stays on screen as it was.
        Data_coresp->deleteRecord();
        corres_no(row)->clear();
        corres_nom(row)->clear();
        corres_prenom(row)->clear();
        corres_pro(row)->clear();
        // A tag of "0" makes the row count as unlinked, so the next pick into it adds a new
        // record.
        corres_nom(row)->setProperty("Tag", QStringLiteral("0"));
        forms::setListIndex(adresse(row), 0);
    } catch (const jet::JetError& e) {
        ui::Ui::instance().msgBox(
            QStringLiteral("Erreur %1 lors de la suppression du correspondant").arg(e.number()),
            ui::vbOKOnly);
    }
}

// Adds a link to the current patient for rows that hold a directory key. It catches no database
// error, so the caller has to.
void IdentityForm::SauveCorrespondant() {
    for (int i = 0; i < 8; ++i) {
        bool numeric = false;
        // Just the flag is used. An empty box or "Text9" fails and the row is skipped; "12"
        // passes, so what is joined to the query below is a whole number.
        corres_no(i)->text().trimmed().toInt(&numeric);
        if (!numeric)
            continue;
        Data_annuaire->setRecordSource(QStringLiteral("SELECT * FROM Annuatire WHERE Compteur = ") +
                                       corres_no(i)->text().trimmed() + QStringLiteral(" ;"));
        Data_annuaire->refresh();
        // The row is linked only when its key gives exactly one directory entry; none or several
        // skip it.
        if (Data_annuaire->recordCount() != 1)
            continue;
        Data_coresp->addNew();
        copyDirectoryEntry(*Data_coresp, *Data_annuaire, foundation::CurrentPatient().Numero,
                           forms::comboText(adresse(i)));
        Data_coresp->update();
    }
}

// Writes the free fields whose tag says "True" and does nothing when no change was noted. The
// caller must be ready for database errors, which are not caught here.
void IdentityForm::sauve_champslibres() {
    if (!ChampsLibresModifies)
        return;
    if (linkedVariant_) {
        // The linked form opens the current patient's rows itself. The other form works on the
        // records that Data_Libre already has.
        Data_Libre->setDatabaseName(freeFieldsDatabase());
        Data_Libre->setRecordSource(QStringLiteral("SELECT * from Patients_champslibres WHERE "
                                                   "No_patient = ") +
                                    QString::number(foundation::CurrentPatient().Numero) +
                                    QStringLiteral(" order by position"));
        Data_Libre->refresh();
    } else {
        Data_Libre->recordCount();
    }
    for (int i = 1; i <= 8; ++i) {
        // An empty tag means the field was not touched, and is made an explicit "False".
        if (Libre_texte(i)->property("Tag").toString().isEmpty())
            Libre_texte(i)->setProperty("Tag", QStringLiteral("False"));
        if (!tagTrue(Libre_texte(i)))
            continue;
        const QString title = Label1(i)->text();
        // The title "{libre}" marks a field that was given up: its record is deleted when found,
        // and nothing is written for it.
        if (title.toUpper() == QStringLiteral("{LIBRE}")) {
            Data_Libre->moveFirst();
            if (Data_Libre->findKey(tagNumber(Label1(i))))
                Data_Libre->deleteRecord();
            continue;
        }
        // The title's tag holds the record's key. Without one, 0 comes back and a record is added;
        // with "12", record 12 is looked up and edited.
        const int k = tagNumber(Label1(i));
        if (k < 1) {
            Data_Libre->addNew();
        } else if (!Data_Libre->findKey(k)) {
            ui::Ui::instance().msgBox(
                QStringLiteral("erreur lors du repositionnement sur le champs libre no ") +
                    QString::number(i) + QStringLiteral("\n\rIl ne sera pas sauvegardé"),
                ui::vbOKOnly);
            return;
        } else {
            Data_Libre->edit();
        }
        // The added space means that an empty field is stored as one space and not as an empty
        // text.
        Data_Libre->setValue(QStringLiteral("Texte"), Libre_texte(i)->text() + QLatin1Char(' '));
        Data_Libre->setValue(QStringLiteral("No_patient"), foundation::CurrentPatient().Numero);
        // The title holds an abbreviation and a name. Cutting "(ab) xyz" from offset 5 gives
        // "xyz", and two characters from offset 1 give "ab". The form that is not linked cuts the
        // name one character later.
        Data_Libre->setValue(QStringLiteral("NOM"), linkedVariant_ ? title.mid(5) : title.mid(6));
        Data_Libre->setValue(QString::fromUtf8("abrégé"), title.mid(1, 2));
        Data_Libre->setValue(QStringLiteral("Position"), i);
        Data_Libre->update();
    }
}

// Gives the chosen title to the field whose number is in List1's tag. A tag without a number gives
// 0 and falls outside 1 to 8, so the arrays are not read with a wrong index.
void IdentityForm::List1_DblClick() {
    const int a = tagNumber(List1);
    if (a < 1 || a > 8 || !List1->currentItem())
        return; // no such row: nothing to do
    const QString chosen = List1->currentItem()->text();
    if (chosen == QStringLiteral("{Modifier la liste}"))
        return;
    if (chosen == QStringLiteral("{libre}")) {
        // The question is asked only when there is text to lose. Cancelling leaves the field, its
        // title and the list unchanged.
        if (!Libre_texte(a)->text().isEmpty()) {
            if (ui::Ui::instance().msgBox(QStringLiteral("Effacer le contenu du champs ? "),
                                          ui::vbOKCancel) == ui::vbCancel)
                return;
            Libre_texte(a)->clear();
        }
        Libre_texte(a)->setEnabled(false);
        Label1(a)->setText(QStringLiteral("{libre}"));
    } else {
        // A title may appear once among the eight fields. "{libre}" was handled above, so several
        // fields can be free at the same time. A refused title leaves the list open for another
        // choice.
        for (int i = 1; i <= 8; ++i) {
            if (i != a && Label1(i)->text() == chosen) {
                ui::Ui::instance().msgBox(QStringLiteral("Ce champ est déjà présent !"),
                                          ui::vbOKOnly);
                return;
            }
        }
        Label1(a)->setText(chosen);
        // The field is enabled before it gets the focus, because Qt gives no focus to a disabled
        // widget.
        Libre_texte(a)->setEnabled(true);
        Libre_texte(a)->setFocus();
    }
    List1->hide();
    // A new title alone must also be saved. The text may not have changed, so the textChanged
    // handler cannot be counted on to set these marks.
    ChampsLibresModifies = true;
    Libre_texte(a)->setProperty("Tag", QStringLiteral("True"));
}

} // namespace cadrelle::patients
