#pragma once
// The type library of Knobfest: library, class, interfaces, dispatch ids,
// events and enumerations of the push button, as data.

#include "platform/activex/TypeLibrary.h"

namespace cadrelle::controls {

const activex::TypeLibrary& knobfestTypeLibrary();

} // namespace cadrelle::controls
