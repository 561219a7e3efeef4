#pragma once
// "Modifier une date de fin de règle": asks for the end date to change
// and the new end date of the bulk end-date change. "OK" with two valid
// dates (read day/month/year) leaves them in OldRuleEndDate and
// NewRuleEndDate written "yyyy/mm/dd"; a box that does not hold a valid
// date gets the focus and a beep, the first box first. "Retour" empties
// both values. Not counted in ModalFormsRunningCounter.

#include "platform/forms/Form.h"

namespace cadrelle::forms {
class MaskedEdit;
}

namespace cadrelle::settings {

class frmChangeDate : public forms::Form {
    Q_OBJECT
  public:
    frmChangeDate();
    // mebDateFinRegle(0) and (1) while loaded.
    forms::MaskedEdit* mebDateFinRegle(int index) const;

  protected:
    void design(forms::FormWindow& w) override;

  private:
    void ok();
    void back();
};

frmChangeDate& endDateChanger();

} // namespace cadrelle::settings
