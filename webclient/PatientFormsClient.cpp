#include "PatientFormsClient.h"

#include "foundation/modCadrelle.h"
#include "platform/activex/UserControl.h"
#include "platform/ui/Ui.h"

namespace cadrelle::webclient {

PatientSearchClient::PatientSearchClient() : PatientSearchDialog(Variant::AG) {}

void PatientSearchClient::design(forms::FormWindow& w) {
    PatientSearchDialog::design(w);
    // "Rechercher dans Mirabeth" takes the place of "Rechercher dans la base
    // Agenda" too: both read the client's one base, so the covered button is
    // hidden rather than left half under the wide one (F2 still runs it).
    if (auto* linked = w.findChild<activex::UserControl*>(QStringLiteral("Btn_Rechercher(1)")))
        linked->setWidthTwips(4245);
    if (auto* agenda = w.findChild<QWidget*>(QStringLiteral("Btn_Rechercher(2)")))
        agenda->hide();
}

void PatientSearchClient::Btn_Creer_Patient_Click() {
    ui::Ui::instance().msgBox(QStringLiteral("Option non disponible dans un accès à distance"),
                              ui::vbExclamation, QStringLiteral("Cadrelle"));
}

QString PatientSearchClient::searchDatabase(int) const {
    return foundation::program().LinkedBasePath1;
}

QString LinkedIdentityClient::chooseBase() const {
    return foundation::program().LinkedBasePath1;
}

PatientSearchClient& Recherche_patient_AG() {
    static PatientSearchClient dialog;
    return dialog;
}

LinkedIdentityClient& frmSignaletiques2_AG() {
    static LinkedIdentityClient form;
    return form;
}

} // namespace cadrelle::webclient
