#pragma once
// The common colour dialog: it opens on a colour and gives back the colour
// chosen, or nothing when the user cancelled (so a cancel is never taken
// for black). Colours are VB-packed (red + 256 green + 65536 blue).
//
// Hosts without a user (tests, automation) replace the dialog with their
// own chooser through setColorChooser().

#include <cstdint>
#include <functional>
#include <optional>

#include <QString>

class QWidget;

namespace cadrelle::forms {

std::optional<std::uint32_t> chooseColor(QWidget* parent, std::uint32_t startColor,
                                         const QString& title = {});

using ColorChooser =
    std::function<std::optional<std::uint32_t>(QWidget* parent, std::uint32_t startColor)>;
// Replaces the dialog (an empty function restores it).
void setColorChooser(ColorChooser chooser);

} // namespace cadrelle::forms
