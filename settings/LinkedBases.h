#pragma once
// The user-file chooser of the patient-records program (frm_OuvrirBase_AG,
// which the patient records build) as the settings dialog's old link rows
// call it: the patient records install it; until they do, nothing is
// chosen.

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace cadrelle::settings {

// Shows the chooser modally and gives the chosen user file (".mrb" path),
// or nothing when the user chose none.
using UserFileChooser = std::function<std::optional<QString>(QWidget* owner)>;
void setUserFileChooser(UserFileChooser chooser);
std::optional<QString> chooseLinkedUserFile(QWidget* owner);

} // namespace cadrelle::settings
