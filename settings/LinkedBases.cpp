/*
 * Keeps one program-wide chooser function, installed from outside, and answers nullopt while none
 * is set.
 */
#include "settings/LinkedBases.h"

namespace cadrelle::settings {

namespace {
// Built at first use, so installation may come at any time.
UserFileChooser& chooser() {
    static UserFileChooser installed;
    return installed;
}
} // namespace

void setUserFileChooser(UserFileChooser c) {
    chooser() = std::move(c);
}

std::optional<QString> chooseLinkedUserFile(QWidget* owner) {
    if (!chooser())
        return std::nullopt;
    return chooser()(owner);
}

} // namespace cadrelle::settings
