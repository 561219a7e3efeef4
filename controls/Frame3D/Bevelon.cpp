// The in-process server entry points of the Bevelon library: the class
// factory of Frame3D by class ID or ProgID, the unload check, and the
// registration of the class in the process's control registry.
#include "controls/Frame3D/Frame3D.h"
#include "controls/Frame3D/FrameTypeInfo.h"
#include "platform/activex/ControlServer.h"

namespace {

using cadrelle::activex::SingleClassFactory;

SingleClassFactory& factory() {
    static SingleClassFactory instance(cadrelle::frame3d::kProgId, cadrelle::frame3d::kClassId,
                                       &cadrelle::frame3d::bevelonTypeLibrary,
                                       &cadrelle::activex::newControl<cadrelle::frame3d::Frame3D>);
    return instance;
}

} // namespace

CADRELLE_ACTIVEX_SERVER_ENTRY_POINTS(factory)
