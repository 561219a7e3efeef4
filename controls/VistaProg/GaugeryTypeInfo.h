#pragma once
// What the Gaugery library declares about itself: the library, the control
// class VistaProg with its interfaces and the dispatch ids of Value, Max and
// Min; the event interface has no events.

#include "platform/activex/TypeLibrary.h"

namespace cadrelle::vistaprog {

inline const QString kProgId = QStringLiteral("Gaugery.VistaProg");
inline const QString kLibraryGuid = QStringLiteral("{121E71D7-3E41-47DC-AC9D-24B43225807A}");
inline const QString kClassId = QStringLiteral("{7C1A2CA3-37FE-40F5-943D-BFC94C83F255}");
inline const QString kInterfaceId = QStringLiteral("{65840253-E2CA-43F0-85D8-030C1E32E032}");
inline const QString kEventInterfaceId = QStringLiteral("{E0243310-A893-421F-A618-CD9D54FF6B92}");

// The type library "Gaugery" (built once, shared).
const activex::TypeLibrary& gaugeryTypeLibrary();

} // namespace cadrelle::vistaprog
