#pragma once
// The patient-base link dialogs.
//
// frmMB_AG2 "Liaison avec Mirabeth": four rows (the principal base and
// three secondary ones), each with the base's path, its identifier and the
// patient-records user file it came from. "..." chooses a user file
// (frm_OuvrirBase_AG) and fills the row from it; "&Valider" writes the
// twelve keys Path1-4, Identity1-4, Mrb1-4 of the agenda's section of
// Agenda.ini and reads them back into LinkedBasePath1-4,
// LinkedBaseIdentity1-4 and LinkedBaseUserFile1-4, so the searches use the
// links at once. When Agenda.ini cannot be written, "Impossible d'écrire
// dans " + path + " : la liaison n'a pas été enregistrée." and the dialog
// stays open (nothing of the links changes). "&Annuler" writes nothing.
//
// frm_OuvrirBase_AG "Choisir un fichier de configuration d'Mirabeth": the
// user files "*.mrb" of MirabethFolder, one line each (the name up to its
// first ".", on 8 characters, " : ", then the doctor's title, last and
// first names); "OK" leaves ChosenUserFile and UserFileChosen. Without any
// user file it says "Aucune base n'a été trouvée." and closes at once,
// uncounted.

#include "platform/forms/ControlArray.h"
#include "platform/forms/Form.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QStringList>

namespace cadrelle::patients {

class LinkDialog : public forms::Form {
    Q_OBJECT
  public:
    LinkDialog();
    void DBpathDialog_Click(int row);
    void Btn_Valider_Click();
    void Btn_Annuler_Click();

  protected:
    void design(forms::FormWindow& window) override;
    void onLoad() override;

  private:
    forms::ControlArray<QLineEdit> DBPath{QStringLiteral("DBPath")};
    forms::ControlArray<QLineEdit> DBIdentity{QStringLiteral("DBIdentity")};
    forms::ControlArray<QLineEdit> TextMRB{QStringLiteral("TextMRB")};
};

class UserFileChooser : public forms::Form {
    Q_OBJECT
  public:
    UserFileChooser();
    void List1_Click();
    void Btn_Ok_Click();
    void btn_Annuler_Click();
    // The user files listed, in order (while loaded).
    const QStringList& files() const { return files_; }

  protected:
    void design(forms::FormWindow& window) override;
    void onLoad() override;

  private:
    QPointer<QListWidget> List1;
    QPointer<QLabel> Label1;
    QStringList files_;
};

LinkDialog& frmMB_AG2();
UserFileChooser& frm_OuvrirBase_AG();

// A line of the chooser for a user file.
QString userFileLine(const QString& fileName, const QString& title, const QString& nom,
                     const QString& prenom);

} // namespace cadrelle::patients
