// identity_peer PATIENT_FOLDER PREFIX COUNT
//
// A workstation that creates COUNT patients named PREFIX + n through the
// identity form of the agenda base, as a user would (new file, names, birth
// date, notes, save), and prints the number each was given, one a line.
// Exit status 1 when a save failed (its message on stderr).
#include "foundation/CurrentPatient.h"
#include "foundation/modCadrelle.h"
#include "patients/frmSignaletiques_AG.h"
#include "platform/richtext/NotesEditor.h"
#include "platform/ui/RecordingUi.h"

#include <QApplication>
#include <QLineEdit>

#include <cstdio>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 4)
        return 2;
    cadrelle::ui::RecordingUi ui;
    using namespace cadrelle;
    foundation::program().PatientFolder =
        foundation::EnsureBackslash(QString::fromLocal8Bit(argv[1]));
    const QString prefix = QString::fromLocal8Bit(argv[2]);
    const int count = QString::fromLocal8Bit(argv[3]).toInt();
    patients::AgendaIdentityForm& form = patients::frmSignaletiques_AG();
    for (int i = 0; i < count; ++i) {
        foundation::PatientChoice() = foundation::PatientChoiceNewPatient;
        form.load();
        form.control<QLineEdit>(QStringLiteral("txtFields(0)"))
            ->setText(prefix + QString::number(i));
        form.control<QLineEdit>(QStringLiteral("txtFields(1)"))->setText(QStringLiteral("Léa"));
        form.control<forms::MaskedEdit>(QStringLiteral("DN"))
            ->setMaskedText(QStringLiteral("01021990"));
        form.highEdit()->setText(QStringLiteral("Notes de ") + prefix + QString::number(i));
        form.btn_enregistrer_Click();
        if (form.isLoaded()) {
            std::fprintf(stderr, "%s\n",
                         ui.messages().empty() ? "not saved"
                                               : ui.messages().back().text.toUtf8().constData());
            return 1;
        }
        std::printf("%d\n", foundation::CurrentPatient().Numero);
        std::fflush(stdout);
    }
    return 0;
}
