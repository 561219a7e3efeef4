/*
 * Links the agenda to as many as four patient bases, each described by a path, an identity and a
 * user file. LinkDialog loads these texts from the agenda's ini section, and its row buttons open
 * UserFileChooser, which lists the .mrb files of one folder. The chooser hands its result back
 * through two shared program values, UserFileChosen and ChosenUserFile, and LinkDialog then fills
 * the row from the chosen file. Only Btn_Valider_Click saves: it writes the ini file first, then
 * refreshes the linked base values that the running program holds.
 */
#include "patients/frmMB_AG2.h"

#include "foundation/IniFiles.h"
#include "foundation/modCadrelle.h"
#include "platform/activex/UserControl.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/ControlEvents.h"
#include "platform/forms/Designer.h"
#include "platform/forms/KeyPress.h"
#include "platform/settings/ProfileStrings.h"
#include "platform/ui/Ui.h"

#include <QDir>
#include <QGroupBox>

namespace cadrelle::patients {

namespace {

using forms::TwipsRect;

// The order matters: Btn_Valider_Click indexes its boxes and its program values with the same k.
// The ini keys add the row number counted from 1, so k = 1 and n = 2 give Identity3. onLoad spells
// the same names out by hand, so a change here must be made there too.
const char* const kKeys[] = {"Path", "Identity", "Mrb"};

} // namespace

LinkDialog::LinkDialog() : Form(QStringLiteral("frmMB_AG2"), Counting::Counted) {}

LinkDialog& frmMB_AG2() {
    static LinkDialog dialog;
    return dialog;
}

void LinkDialog::design(forms::FormWindow& w) {
    w.setWindowTitle(QStringLiteral("Liaison avec Mirabeth"));
    w.setCloseBox(false);
    w.setClientSizeTwips(10200, 4800);
    QGroupBox* frame = forms::addFrame(&w, QStringLiteral("Frame3D1"),
                                       QStringLiteral("Liaison avec les bases de données "
                                                      "d'Mirabeth"),
                                       {120, 120, 9960, 3900});
    frame->setToolTip(QStringLiteral("Vous  pouvez associer 2 bases patients à votre Agenda : les "
                                     "coordonnées des patients y seront recherchées et mises à "
                                     "jour"));
    const char* labels[] = {"Base Principale (dans cette configuration, une base d'agenda doit "
                            "être trouvée)  :",
                            "Base Secondaire :", "Base Secondaire 2 :", "Base Secondaire 3 :"};
    activex::PropertyBag narrow;
    narrow.writeFont(QStringLiteral("FONT"),
                     forms::formFont(QStringLiteral("Arial Narrow"), 9, true));
    // Each row takes 880 twips. The last one, n = 3, starts at 330 + 2640 = 2970 and its boxes end
    // at 2970 + 360 + 380 = 3710, inside the frame's height of 3900. The index n given to the
    // control arrays is the one that the other methods use to reach a row.
    for (int n = 0; n < 4; ++n) {
        const double top = 330 + n * 880.0;
        forms::addLabel(frame, QString(), QString::fromUtf8(labels[n]), {180, top, 9500, 330},
                        Qt::AlignLeft | Qt::AlignVCenter);
        DBPath.add(n, forms::addTextBox(frame, QString(), {180, top + 360, 5400, 380}));
        DBIdentity.add(n, forms::addTextBox(frame, QString(), {5640, top + 360, 1300, 380}));
        TextMRB.add(n, forms::addTextBox(frame, QString(), {7000, top + 360, 2300, 380}));
        QWidget* pick =
            forms::addKnobwell(frame, forms::arrayMemberName("DBpathDialog", n),
                               QStringLiteral("..."), {9360, top + 360, 420, 380}, narrow);
        // n is captured by value, so each button keeps its own row after the loop has ended.
        forms::onClick(pick, this, [this, n] { DBpathDialog_Click(n); });
    }
    QWidget* cancel = forms::addKnobwell(&w, QStringLiteral("Btn_Annuler"),
                                         QStringLiteral("&Annuler"), {120, 4140, 2000, 500});
    QWidget* ok = forms::addKnobwell(&w, QStringLiteral("Btn_Valider"), QStringLiteral("&Valider"),
                                     {8080, 4140, 2000, 500});
    forms::onClick(cancel, this, [this] { Btn_Annuler_Click(); });
    forms::onClick(ok, this, [this] { Btn_Valider_Click(); });
}

// The boxes are filled from the ini file, not from the program values. A missing key gives an
// empty box.
void LinkDialog::onLoad() {
    const QString section = foundation::program().AgendaName;
    const QString ini = foundation::agendaIniPath();
    for (int n = 0; n < 4; ++n) {
        const QString k = QString::number(n + 1);
        DBPath(n)->setText(foundation::ReadIniValue(section, "Path" + k, QString(), ini));
        DBIdentity(n)->setText(foundation::ReadIniValue(section, "Identity" + k, QString(), ini));
        TextMRB(n)->setText(foundation::ReadIniValue(section, "Mrb" + k, QString(), ini));
    }
}

void LinkDialog::DBpathDialog_Click(int row) {
    foundation::ProgramValues& p = foundation::program();
    frm_OuvrirBase_AG().showModal(window());
    // False when the user went back or when the chooser found no file; the row then keeps its
    // texts.
    if (!p.UserFileChosen)
        return;
    QString path = foundation::ReadIniValue(QStringLiteral("Base"), QStringLiteral("Patients"),
                                            QString(), p.ChosenUserFile);
    // The file name is added only to a folder that was found, so a user file without that entry
    // leaves the path box empty instead of showing a name with no folder.
    if (!path.isEmpty())
        path = foundation::AddTrailingBackslash(path) + QStringLiteral("Patients.mdb");
    DBPath(row)->setText(path);
    DBIdentity(row)->setText(foundation::ReadIniValue(
        QStringLiteral("Base"), QStringLiteral("IdentifiantBase"), QString(), p.ChosenUserFile));
    // Only the boxes have changed so far; the link takes effect when Btn_Valider_Click stores it.
    TextMRB(row)->setText(p.ChosenUserFile);
}

void LinkDialog::Btn_Valider_Click() {
    foundation::ProgramValues& p = foundation::program();
    const QString ini = foundation::agendaIniPath();
    forms::ControlArray<QLineEdit>* boxes[] = {&DBPath, &DBIdentity, &TextMRB};
    bool written = true;
    // Writes twelve keys, the four paths first, then the identities, then the user files. Both
    // loops test written, so the first failure ends them and no later success can hide it.
    for (int k = 0; k < 3 && written; ++k)
        for (int n = 0; n < 4 && written; ++n)
            written = settings::writeProfileString(
                p.AgendaName, QString::fromLatin1(kKeys[k]) + QString::number(n + 1),
                (*boxes[k])(n)->text(), ini);
    if (!written) {
        ui::Ui::instance().msgBox(QStringLiteral("Impossible d'écrire dans ") + ini +
                                      QStringLiteral(" : la liaison n'a pas été enregistrée."),
                                  ui::vbExclamation);
        // The dialog stays open with the typed texts, and the program values keep the links they
        // had.
        return;
    }
    // Pointers to the program's own fields, rows in the order of kKeys and columns by row of the
    // dialog: values[1][2] is LinkedBaseIdentity3.
    QString* values[3][4] = {
        {&p.LinkedBasePath1, &p.LinkedBasePath2, &p.LinkedBasePath3, &p.LinkedBasePath4},
        {&p.LinkedBaseIdentity1, &p.LinkedBaseIdentity2, &p.LinkedBaseIdentity3,
         &p.LinkedBaseIdentity4},
        {&p.LinkedBaseUserFile1, &p.LinkedBaseUserFile2, &p.LinkedBaseUserFile3,
         &p.LinkedBaseUserFile4}};
    // Read back from the ini file rather than copied from the boxes, so the running program holds
    // what a later read of the same keys would give.
    for (int k = 0; k < 3; ++k)
        for (int n = 0; n < 4; ++n)
            *values[k][n] = foundation::ReadIniValue(
                p.AgendaName, QString::fromLatin1(kKeys[k]) + QString::number(n + 1), QString(),
                ini);
    unload();
}

void LinkDialog::Btn_Annuler_Click() {
    unload();
}

// --- the user-file chooser -----------------------------------------------------------

QString userFileLine(const QString& fileName, const QString& title, const QString& nom,
                     const QString& prenom) {
    // The name is cut at its first dot, then shortened or padded to exactly 8 characters, which
    // lines up the colons in the list's fixed-pitch font: "cabinet.mrb" gives "cabinet" and one
    // space, "secretariat.mrb" gives "secretar".
    const QString stem = fileName.section(QLatin1Char('.'), 0, 0);
    return stem.left(8).leftJustified(8) + QStringLiteral(" : ") + title + QLatin1Char(' ') + nom +
           QLatin1Char(' ') + prenom;
}

UserFileChooser::UserFileChooser() : Form(QStringLiteral("frm_OuvrirBase_AG"), Counting::Counted) {}

UserFileChooser& frm_OuvrirBase_AG() {
    static UserFileChooser chooser;
    return chooser;
}

void UserFileChooser::design(forms::FormWindow& w) {
    w.setWindowTitle(QStringLiteral("Choisir un fichier de configuration d'Mirabeth"));
    w.setCloseBox(false);
    w.setClientSizeTwips(7200, 5400);
    QGroupBox* chosen =
        forms::addFrame(&w, QStringLiteral("Frame1"), QStringLiteral("Utilisateur sélectionné"),
                        {120, 60, 6960, 780});
    Label1 = forms::addLabel(chosen, QStringLiteral("Label1"), QString(), {120, 300, 6720, 380});
    QGroupBox* users =
        forms::addFrame(&w, QStringLiteral("Frame2"), QStringLiteral("Sélectionner un utilisateur"),
                        {120, 900, 6960, 3780});
    List1 = new QListWidget(users);
    forms::place(List1, QStringLiteral("List1"), {120, 300, 6720, 3360});
    List1->setFont(forms::formFont(QStringLiteral("Courier New"), 9.75, true));
    List1->setStyleSheet(QStringLiteral("QListWidget { color: #000080; background: #ffe0c0; }"));
    QWidget* back = forms::addKnobwell(&w, QStringLiteral("btn_Annuler"), QStringLiteral("Retour"),
                                       {120, 4800, 1800, 480});
    QWidget* ok = forms::addKnobwell(&w, QStringLiteral("Btn_Ok"), QStringLiteral("OK"),
                                     {5280, 4800, 1800, 480});
    QWidget* alert = forms::addKnobwell(&w, QStringLiteral("Alert"),
                                        QStringLiteral("&Lancer Mirabeth sans choisir "
                                                       "d'utilisateur"),
                                        {2100, 4800, 3000, 480});
    alert->hide();
    forms::onClick(back, this, [this] { btn_Annuler_Click(); });
    forms::onClick(ok, this, [this] { Btn_Ok_Click(); });
    // Follows moves by keyboard as well as by mouse, so the label keeps showing the current row.
    connect(List1, &QListWidget::currentRowChanged, this, [this] { List1_Click(); });
    // The label is refreshed before the choice is confirmed, because Btn_Ok_Click takes the path
    // from the label and not from the list.
    connect(List1, &QListWidget::itemDoubleClicked, this, [this] {
        List1_Click();
        Btn_Ok_Click();
    });
    forms::KeyPressFilter::onWidget(List1, [this](QWidget*, QChar& key) {
        // Character 13 is the Enter key, which acts like a double click.
        if (key == QChar(13)) {
            List1_Click();
            Btn_Ok_Click();
        }
    });
}

void UserFileChooser::onLoad() {
    foundation::ProgramValues& p = foundation::program();
    const QDir folder(p.MirabethFolder);
    // An empty folder name must not reach entryList, since a QDir built from an empty path stands
    // for the current directory and would list the files there.
    files_ = p.MirabethFolder.isEmpty()
                 ? QStringList()
                 : folder.entryList({QStringLiteral("*.mrb")}, QDir::Files, QDir::Name);
    if (files_.isEmpty()) {
        ui::Ui::instance().msgBox(QStringLiteral("Aucune base n'a été trouvée."), ui::vbInformation,
                                  QStringLiteral("Mirabeth"));
        // The flag is cleared before closing, so the caller leaves its row alone.
        p.UserFileChosen = false;
        unload();
        return;
    }
    Label1->setText(p.ChosenUserFile);
    // Items are added in the order of files_, because List1_Click uses the list's row number as an
    // index into it.
    for (const QString& f : files_) {
        const QString path = folder.filePath(f);
        auto read = [&](const char* key) {
            return foundation::ReadIniValue(QStringLiteral("Medecin"), QString::fromLatin1(key),
                                            QString(), path);
        };
        List1->addItem(userFileLine(f, read("Titre"), read("Nom"), read("Prenom")));
    }
    List1->setCurrentRow(0);
    // Called directly as well, so the label is set even if the row was already current and no
    // signal came.
    List1_Click();
}

void UserFileChooser::List1_Click() {
    const int row = List1->currentRow();
    // The current row is -1 when nothing is selected; the label then keeps its text.
    if (row < 0 || row >= files_.size())
        return;
    Label1->setText(foundation::AddTrailingBackslash(foundation::program().MirabethFolder) +
                    files_[row]);
}

void UserFileChooser::Btn_Ok_Click() {
    foundation::ProgramValues& p = foundation::program();
    // Both values are set before the dialog closes, as DBpathDialog_Click reads them as soon as
    // showModal returns.
    p.ChosenUserFile = Label1->text();
    p.UserFileChosen = true;
    unload();
}

void UserFileChooser::btn_Annuler_Click() {
    // The flag outlasts the dialog, so going back has to clear it: a true left by an earlier
    // choice would make the caller fill its row again. ChosenUserFile keeps its previous value.
    foundation::program().UserFileChosen = false;
    unload();
}

} // namespace cadrelle::patients
