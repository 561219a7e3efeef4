#pragma once
// What the Bevelon library declares about itself: library and class
// identifiers, the members of `_Frame3D` in interface order with their
// memids, the events of `__Frame3D` and the enumerations with the names a
// property browser shows. Kept as data for hosts and tests.
//
// The identifiers are one fixed set chosen for this library and never
// changed.

#include "platform/activex/TypeLibrary.h"

namespace cadrelle::frame3d {

inline const QString kProgId = QStringLiteral("Bevelon.Frame3D");
inline const QString kLibraryGuid = QStringLiteral("{A72BBAE7-5432-4857-9A10-365D66B7BA75}");
inline const QString kClassId = QStringLiteral("{A0FD823C-2C2E-4153-AD8C-B2584D2CD79A}");
inline const QString kInterfaceId = QStringLiteral("{42FC5B35-BBAA-4285-AEED-D8BE38DB730C}");
inline const QString kEventInterfaceId = QStringLiteral("{F812B144-54E8-4A47-807B-E31CB03EC332}");

// The type library "Bevelon" (built once, shared).
const activex::TypeLibrary& bevelonTypeLibrary();

} // namespace cadrelle::frame3d
