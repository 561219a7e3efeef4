/*
 * Asks for a colour through the installed chooser if there is one, else through a QColorDialog,
 * converting VB-packed colours on the way in and out.
 */
#include "ColorDialog.h"

#include "platform/text/VbColor.h"

#include <QColorDialog>

namespace cadrelle::forms {

namespace {
ColorChooser& chooser() {
    static ColorChooser c;
    return c;
}
} // namespace

void setColorChooser(ColorChooser c) {
    chooser() = std::move(c);
}

std::optional<std::uint32_t> chooseColor(QWidget* parent, std::uint32_t startColor,
                                         const QString& title) {
    // The chooser's answer is returned as it is, an empty one included; title is not passed on.
    if (chooser())
        return chooser()(parent, startColor);
    QColorDialog dialog(text::toQColor(startColor), parent);
    dialog.setObjectName(QStringLiteral("ColorDialog"));
    if (!title.isEmpty())
        dialog.setWindowTitle(title);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return text::fromQColor(dialog.selectedColor());
}

} // namespace cadrelle::forms
