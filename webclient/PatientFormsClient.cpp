#include "PatientFormsClient.h"

#include "foundation/modCadrelle.h"
#include "platform/activex/UserControl.h"
#include "platform/ui/Ui.h"

namespace cadrelle::webclient {

PatientSearchClient::PatientSearchClient() : PatientSearchDialog(Variant::AG) {}

void PatientSearchClient::design(forms::FormWindow& w) {
    PatientSearchDialog::design(w);
    if (auto* linked = w.findChild<activex::UserControl*>(QStringLiteral("Btn_Rechercher(1)")))
        linked->setWidthTwips(4245);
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
