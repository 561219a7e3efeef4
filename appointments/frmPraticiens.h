#pragma once
// frmPraticiens, "Choisir un Praticien": two buttons, one per practitioner,
// named from the settings ("Praticien 1" and "Praticien 2" when no name is
// set). A click leaves the choice in ChosenPractitioner() and closes the
// chooser, which has no other way to close. It does not count as an open
// modal dialog.

#include "platform/forms/ControlArray.h"
#include "platform/forms/Form.h"

#include <array>
#include <cstdint>

namespace cadrelle::appointments {

class frmPraticiens : public forms::Form {
    Q_OBJECT
  public:
    // The one chooser of the run.
    static frmPraticiens& instance();
    frmPraticiens();

  protected:
    void design(forms::FormWindow& w) override;
    void onLoad() override;

  private:
    void btn_Prat_Click(int index);
    forms::ControlArray<QWidget> btn_Prat{QStringLiteral("btn_Prat")};
    std::array<std::uint32_t, 2> m_vColors{};
};

} // namespace cadrelle::appointments
