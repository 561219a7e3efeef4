#pragma once
// Qt's own texts in French: the buttons of message boxes ("&Oui", "&Non",
// "Annuler"), the colour chooser, the print dialog, the print preview and
// every other standard dialog. The programs speak French whatever the
// machine's language, so the translation is chosen, not taken from the
// locale. The numbers and dates the program writes keep their fixed forms
// (platform/text): only Qt's texts change.

namespace cadrelle::ui {

// Installs Qt's French translations (the "qt_fr" catalogue of Qt's
// translations folder, Debian package qt6-translations-l10n) into the
// application. True when they were found and installed; false, with Qt's
// English texts left in place, when the catalogue is missing. Installing
// twice installs once.
bool installQtFrenchTexts();

// Removes them again (tests that must see both).
void removeQtFrenchTexts();

} // namespace cadrelle::ui
