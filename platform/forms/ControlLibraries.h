#pragma once
// The control libraries a program places on its forms, checked when the
// program starts: a library that is missing from the program's folder, or
// that cannot be loaded or does not serve its control, is said then, by
// name, and the program stops, rather than a window failing to open (or
// worse) when it first needs the control. A library that was checked stays
// loaded for the life of the process (activex::ControlRegistry).

#include <QString>
#include <QStringList>

namespace cadrelle::forms {

// "" when the library of every ProgID loads and makes its control's
// factory; otherwise, for the first one that does not: "La bibliothèque de
// contrôles libknobfest.so (contrôle Knobfest.Knobwell) manque dans le
// dossier du programme ou ne peut pas être chargée : <the program's
// folder>", a line break (CR LF), "Le programme va s'arrêter.".
QString missingControlLibrary(const QStringList& progIds);

} // namespace cadrelle::forms
