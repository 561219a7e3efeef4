#pragma once
// The rule editor "Règle de plage de Rendez-vous": one booking rule's
// weekday, week parity, first and last date, start and end time,
// practitioner, appointment type and colour. The rule commands of the
// settings dialog open it; it takes the rule from CurrentRule and gives it
// back there ("&OK" sets the twelve members; "&Annuler" and Escape set
// JourNumero to "-1"), and touches no table. It reads the practitioner and
// type names and the type colours from Ini as the settings dialog has just
// saved them.
//
// Decisions of this implementation:
// - The commands tell the editor whether it shows an existing rule
//   (settingsValues().CurrentRuleExists), so that a rule whose colour is
//   black opens filled like any other; without that flag a rule with a
//   colour still opens filled, as before.
// - An empty date or time of a stored rule leaves its box empty.
// Counts in ModalFormsRunningCounter while it is open.

#include "platform/forms/Form.h"

#include <array>
#include <cstdint>

class QComboBox;

namespace cadrelle::forms {
class MaskedEdit;
class OptionGroup;
class PictureBox;
} // namespace cadrelle::forms

namespace cadrelle::settings {

class frmRegles : public forms::Form {
    Q_OBJECT
  public:
    frmRegles();

    // The controls while loaded (null otherwise).
    QComboBox* Combo1() const;
    QComboBox* Combo2() const;
    QComboBox* Combo3() const;
    forms::MaskedEdit* MaskEdBox(int n) const; // 1..4
    forms::PictureBox* PicColor1() const;
    QWidget* cmdOk() const;
    QWidget* cmdCancel() const;
    // The chosen day number (1 Sunday ... 7 Saturday), 0 for none.
    int chosenDay() const;

  protected:
    void design(forms::FormWindow& w) override;
    void onLoad() override;

  private:
    void showSampleColour();
    void ok();
    void cancel();
    bool refuse(const QString& message, QWidget* focus);

    forms::OptionGroup* days_ = nullptr;
    // Colour of (type 0..7, practitioner 1..2), read at each load.
    std::array<std::array<std::uint32_t, 2>, 8> colours_{};
};

// The one rule editor of the program.
frmRegles& rulesEditor();

} // namespace cadrelle::settings
