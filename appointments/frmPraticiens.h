#pragma once
// frmPraticiens, "Choisir un Praticien": two buttons, one per practitioner,
// named from the settings ("Praticien 1" and "Praticien 2" when no name is
// set). A click leaves the choice in ChosenPractitioner() and closes the
// chooser. It has no close box and no cancel button; should a window
// manager close it all the same, nothing is chosen (chosen() is false) and
// the new appointment is given up. It does not count as an open modal
// dialog.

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
    // Whether the last showing ended with a practitioner's button.
    bool chosen() const { return chosen_; }

  protected:
    void design(forms::FormWindow& w) override;
    void onLoad() override;

  private:
    void btn_Prat_Click(int index);
    forms::ControlArray<QWidget> btn_Prat{QStringLiteral("btn_Prat")};
    std::array<std::uint32_t, 2> m_vColors{};
    bool chosen_ = false;
};

} // namespace cadrelle::appointments
