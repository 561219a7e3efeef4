// identity_edit_peer PATIENT_FOLDER LINKED_BASE FORM NUMERO [EDIT...]
//
// A workstation that opens patient NUMERO in an identity form as a user
// would, makes the edits and saves. FORM is "agenda" (the agenda base's
// form, patient of the agenda base) or "linked" (the form of a linked
// base: LINKED_BASE, identity "Cabinet"). Edits, in the order given:
//   box:INDEX=TEXT      the box txtFields(INDEX) (also the insurance boxes)
//   append:INDEX=TEXT   TEXT added at the end of txtFields(INDEX)
//   notes=TEXT          the notes document of the "Fiche" tab (agenda form)
//   sex=M or sex=F      the sex letter typed
//   doctor=NAME@FIRST   "Autre confrère" with that doctor
//   repeat=N            the whole run N times (each run opens the form anew)
//   pause=MS            the time the user takes to type, before each save
// When another workstation changed a box it edits, the form says so and
// the peer takes the reload, then makes its edits again on what it now
// shows (at most 50 tries). Prints "saved" per save; exit status 1 when a
// save failed otherwise (the message on stderr).
#include "foundation/CurrentPatient.h"
#include "foundation/modCadrelle.h"
#include "patients/frmSignaletiques2_AG.h"
#include "patients/frmSignaletiques_AG.h"
#include "platform/forms/MaskedEdit.h"
#include "platform/richtext/NotesEditor.h"
#include "platform/ui/RecordingUi.h"

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QThread>

#include <cstdio>

using namespace cadrelle;

namespace {

void applyEdits(patients::IdentityForm& form, const QStringList& edits) {
    for (const QString& edit : edits) {
        const qsizetype eq = edit.indexOf(QLatin1Char('='));
        const QString key = edit.left(eq);
        const QString text = edit.mid(eq + 1);
        if (key.startsWith(QStringLiteral("box:")) || key.startsWith(QStringLiteral("append:"))) {
            QLineEdit* b = form.control<QLineEdit>(
                QStringLiteral("txtFields(%1)").arg(key.section(QLatin1Char(':'), 1)));
            b->setText(key.startsWith(QStringLiteral("append:")) ? b->text() + text : text);
        } else if (key == QStringLiteral("notes")) {
            static_cast<patients::AgendaIdentityForm&>(form).highEdit()->setText(text);
        } else if (key == QStringLiteral("sex")) {
            QChar letter = text.at(0);
            form.Text3_KeyPress(letter);
        } else if (key == QStringLiteral("doctor")) {
            form.control<QRadioButton>(QStringLiteral("Option1"))->setChecked(true);
            form.control<QLineEdit>(QStringLiteral("txt_MTnom"))->setText(text.section('@', 0, 0));
            form.control<QLineEdit>(QStringLiteral("txt_MTprenom"))->setText(text.section('@', 1));
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 5)
        return 2;
    ui::RecordingUi ui;
    // Another workstation's change: the reload.
    ui.onMessage([](const ui::RecordingUi::Call& call) {
        return call.text.contains(QStringLiteral("autre poste")) ? ui::vbYes : 0;
    });
    foundation::ProgramValues& program = foundation::program();
    program.PatientFolder = foundation::EnsureBackslash(QString::fromLocal8Bit(argv[1]));
    program.LinkedBasePath1 = QString::fromLocal8Bit(argv[2]);
    program.LinkedBaseIdentity1 = QStringLiteral("Cabinet");
    const bool linked = QString::fromLocal8Bit(argv[3]) == QStringLiteral("linked");
    const int numero = QString::fromLocal8Bit(argv[4]).toInt();
    QStringList edits;
    int runs = 1;
    unsigned long pause = 0;
    for (int i = 5; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith(QStringLiteral("repeat=")))
            runs = arg.mid(7).toInt();
        else if (arg.startsWith(QStringLiteral("pause=")))
            pause = arg.mid(6).toULong();
        else
            edits << arg;
    }
    patients::IdentityForm& form =
        linked ? static_cast<patients::IdentityForm&>(patients::frmSignaletiques2_AG())
               : patients::frmSignaletiques_AG();
    for (int run = 0; run < runs; ++run) {
        foundation::CurrentPatient() = foundation::PatientRecord();
        foundation::CurrentPatient().Numero = numero;
        foundation::CurrentPatient().Base =
            linked ? QStringLiteral("Cabinet") : QStringLiteral("Agenda");
        foundation::PatientChoice() =
            linked ? foundation::PatientChoiceLinkedBase : foundation::PatientChoiceAgendaBase;
        form.load();
        bool saved = false;
        for (int attempt = 0; attempt < 50 && !saved; ++attempt) {
            applyEdits(form, edits);
            QThread::msleep(pause);
            const std::size_t said = ui.messages().size();
            if (linked)
                patients::frmSignaletiques2_AG().btn_enregistrer_Click();
            else
                patients::frmSignaletiques_AG().btn_enregistrer_Click();
            saved = !form.isLoaded();
            if (!saved && ui.messages().size() == said) {
                std::fprintf(stderr, "not saved, nothing said\n");
                return 1;
            }
            if (!saved && !ui.messages().back().text.contains(QStringLiteral("autre poste"))) {
                std::fprintf(stderr, "%s\n", ui.messages().back().text.toUtf8().constData());
                return 1;
            }
        }
        if (!saved) {
            std::fprintf(stderr, "never saved\n");
            return 1;
        }
        std::printf("saved\n");
        std::fflush(stdout);
    }
    return 0;
}
