// Writes images of the patient windows, on a practice made in a temporary
// folder (an agenda base and a linked base with a few patients), so that
// their look can be judged:
//   search.png      Recherche_patient_AG after a search in the agenda base
//   identity.png    frmSignaletiques_AG on an existing patient, card shown
//   notes.png       the same, notes tab, with a formatted document
//   linked.png      frmSignaletiques2_AG, tab "Administratif"
//   links.png       frmMB_AG2, the patient-base link dialog
// Run it under a virtual X server:
//   xvfb-run -a -s "-screen 0 1280x1024x24" patient-screens OUTPUT_FOLDER
#include "databases/modCreerBasePatients.h"
#include "foundation/CurrentPatient.h"
#include "foundation/IniFiles.h"
#include "foundation/modCadrelle.h"
#include "patients/GestionType.h"
#include "patients/Recherche_patient.h"
#include "patients/frmMB_AG2.h"
#include "patients/frmSignaletiques2_AG.h"
#include "patients/frmSignaletiques_AG.h"
#include "platform/forms/TabStrip.h"
#include "platform/jet/Database.h"
#include "platform/richtext/NotesEditor.h"
#include "platform/ui/RecordingUi.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QThread>

#include <cstdio>
#include <functional>

using namespace cadrelle;

namespace {

// Opens the base for this one row and lets it go at the end of the scope. The map keys are column
// names of Signaletiques.
void addPatient(const QString& base, const QVariantMap& values) {
    jet::Database db = jet::Database::open(base);
    jet::Recordset rs = db.openRecordset(QStringLiteral("Signaletiques"));
    rs.addNew();
    for (auto it = values.begin(); it != values.end(); ++it)
        rs.setValue(it.key(), it.value());
    rs.update();
}

// Returns the path of the new base, which main uses both to fill it and to tell the two bases
// apart. The folder may come with or without a trailing slash; main passes one of each.
QString makeBase(const QString& folder) {
    QDir().mkpath(folder);
    QString f = folder;
    databases::CreatePatientsDatabase(f);
    return foundation::EnsureBackslash(folder) + QStringLiteral("Patients.mdb");
}

// Twenty rounds of event handling with 20 ms of sleep give a form about 400 ms to lay itself out
// and paint. A single processEvents call would miss timers that fire a little later.
void settle() {
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
}

// Shows the form, runs `then` once it is on screen, and writes its image.
bool shoot(forms::Form& form, const QString& file, const std::function<void()>& then = {}) {
    // The form stays open on return, so main can change it and shoot it again, and has to unload
    // it itself.
    form.show(nullptr);
    settle();
    // An empty function counts as false. After a callback the form has to settle again, or the
    // image could miss its changes.
    if (then) {
        then();
        settle();
    }
    const bool ok = form.window()->grab().save(file);
    std::printf("%s %s\n", ok ? "wrote" : "could not write", file.toUtf8().constData());
    return ok;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Cadrelle"));
    if (argc != 2) {
        std::fputs("usage: patient-screens OUTPUT_FOLDER\n", stderr);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    // The folder and everything made in it are deleted when this object is destroyed at the end of
    // main.
    QTemporaryDir tmp;
    ui::RecordingUi boxes;
    // Set before the program state and the forms are used, so that they work in the temporary
    // folder.
    qputenv("CADRELLE_HOME", QFile::encodeName(tmp.path()));
    auto& p = foundation::program();
    p.AgendaName = QStringLiteral("Cabinet Demo");
    p.PatientFolder = tmp.path() + QStringLiteral("/Patients/");
    const QString agenda = makeBase(p.PatientFolder);
    const QString linked = makeBase(tmp.path() + QStringLiteral("/Mirabeth/Cabinet"));
    p.LinkedBasePath1 = linked;
    p.LinkedBaseIdentity1 = QStringLiteral("Cabinet");
    const struct {
        const char* nom;
        const char* prenom;
        QDate born;
        bool man;
        const char* ville;
    } people[] = {{"DUPONT", "Jeanne", {1970, 4, 2}, false, "LYON"},
                  {"DUPONT", "Louis", {2016, 9, 14}, true, "LYON"},
                  {"DURAND", "Chloé", {1993, 1, 27}, false, "VILLEURBANNE"},
                  {"D'ARC", "Jeanne", {1988, 5, 30}, false, "ORLÉANS"},
                  {"DUBOIS", "Hugo", {1982, 11, 3}, true, "BRON"}};
    // Each person gets the same number in both bases, because n advances only after the inner
    // loop. The forms below rely on it: patient 1 is the first entry of people in either base.
    int n = 1;
    for (const auto& person : people) {
        // Base has to name the base that holds the row: the agenda path gives Agenda, the other
        // Cabinet, the same identity as LinkedBaseIdentity1.
        for (const QString& base : {agenda, linked}) {
            addPatient(base, {{"Nom", QString::fromUtf8(person.nom)},
                              {"Prenom", QString::fromUtf8(person.prenom)},
                              {"Date de Naissance", person.born},
                              {"Numero", n},
                              {"Sexe", person.man},
                              {"Adresse1", QStringLiteral("12 rue des Lilas")},
                              {"Code Postal", QStringLiteral("69003")},
                              {"Ville", QString::fromUtf8(person.ville)},
                              {"Telephone1", QStringLiteral("04 78 12 34 56")},
                              {"Telephone2", QStringLiteral("06 12 34 56 78")},
                              {"Sesam_Divers", QStringLiteral("MARTIN@Paul")},
                              {"Contrat", true},
                              {"Derniere Visite", QDate(2024, 5, 13)},
                              {"Photo", QStringLiteral("12345678|0012|1234567890|||||||31/12/2025|"
                                                       "01/01/2024|00 ; Pas de DRE possible, pas "
                                                       "de flux de rectification|4 ; Service "
                                                       "Tarification FFSA|||||||||§")},
                              {"Base", base == agenda ? QStringLiteral("Agenda")
                                                      : QStringLiteral("Cabinet")}});
        }
        ++n;
    }
    // Each later shoot call stands before && ok, so it runs even after an earlier failure. One
    // unwritten image makes the exit status 1 but does not stop the others.
    bool ok = true;

    patients::PatientSearchDialog& search = patients::Recherche_patient_AG();
    search.load();
    // All five surnames begin with D. The search runs before the form is shown, so its result is
    // there for the image.
    search.control<QLineEdit>(QStringLiteral("Text1"))->setText(QStringLiteral("d"));
    search.Btn_Rechercher_Click(2);
    ok = shoot(search, out + QStringLiteral("/search.png")) && ok;
    search.unload();

    // The identity form is given no patient as an argument: the choice passes through shared
    // state, which has to be complete before load. The birth date is text here, day before month,
    // unlike the QDate stored in the base.
    foundation::PatientChoice() = foundation::PatientChoiceAgendaBase;
    foundation::CurrentPatient().Numero = 1;
    foundation::CurrentPatient().Nom = QStringLiteral("DUPONT");
    foundation::CurrentPatient().Prenom = QStringLiteral("Jeanne");
    foundation::CurrentPatient().DateNaissance = QStringLiteral("02/04/1970");
    foundation::CurrentPatient().Base = QStringLiteral("Agenda");
    patients::AgendaIdentityForm& identity = patients::frmSignaletiques_AG();
    identity.load();
    ok = shoot(identity, out + QStringLiteral("/identity.png")) && ok;
    identity.Vitale2_DblClick();
    identity.control<forms::TabStrip>(QStringLiteral("Onglets"))->setTab(1);
    richtext::NotesEditor* notes = identity.highEdit();
    notes->setText(QStringLiteral("Allergie : pénicilline\nAntécédents : appendicectomie (2004)\n"
                                  "Traitement en cours : aucun"));
    QTextCursor c = notes->textCursor();
    // Positions count characters of the text set above. The first line takes 8 + 3 + 11 = 22, so
    // its line break sits at 22 and the second selection begins at 23. A change to the text means
    // recounting these numbers.
    c.setPosition(0);
    c.setPosition(22, QTextCursor::KeepAnchor);
    // textCursor returns a copy, so a selection takes effect only once it is handed back, before
    // the colour is applied.
    notes->setTextCursor(c);
    identity.ChoixCouleur_Click(8);
    c.setPosition(23);
    c.setPosition(58, QTextCursor::KeepAnchor);
    notes->setTextCursor(c);
    notes->setTextColour(QColor(255, 0, 0));
    ok = shoot(identity, out + QStringLiteral("/notes.png")) && ok;
    identity.unload();

    // Only the number and the base are set again. Name and birth date stay from the agenda form,
    // which fits because patient 1 is the same person in both bases.
    foundation::CurrentPatient().Numero = 1;
    foundation::CurrentPatient().Base = QStringLiteral("Cabinet");
    patients::LinkedIdentityForm& linkedForm = patients::frmSignaletiques2_AG();
    linkedForm.load();
    ok = shoot(linkedForm, out + QStringLiteral("/linked.png"),
               [&] {
                   linkedForm.Vitale2_DblClick();
                   linkedForm.control<forms::TabStrip>(QStringLiteral("Onglets"))->setTab(1);
               }) &&
         ok;
    linkedForm.unload();

    // The entries go under the current agenda's name and are written before the dialog loads. Only
    // the path of cabinet.mrb is stored; the file itself is not created here.
    foundation::WriteAgendaIni(p.AgendaName, QStringLiteral("Path1"), linked);
    foundation::WriteAgendaIni(p.AgendaName, QStringLiteral("Identity1"),
                               QStringLiteral("Cabinet"));
    foundation::WriteAgendaIni(p.AgendaName, QStringLiteral("Mrb1"),
                               tmp.path() + QStringLiteral("/Mirabeth/cabinet.mrb"));
    patients::LinkDialog& links = patients::frmMB_AG2();
    links.load();
    ok = shoot(links, out + QStringLiteral("/links.png")) && ok;
    links.unload();
    for (const auto& box : boxes.messages())
        std::fprintf(stderr, "message: %s\n", box.text.toUtf8().constData());
    return ok ? 0 : 1;
}
