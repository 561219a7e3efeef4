// The in-process server entry points of the Gaugery library: the class
// factory of VistaProg by class ID or ProgID, the unload check, and the
// registration of the class in the process's control registry.
#include "controls/VistaProg/GaugeryTypeInfo.h"
#include "controls/VistaProg/VistaProg.h"
#include "platform/activex/ControlServer.h"

namespace {

using cadrelle::activex::SingleClassFactory;

SingleClassFactory& factory() {
    static SingleClassFactory instance(
        cadrelle::vistaprog::kProgId, cadrelle::vistaprog::kClassId,
        &cadrelle::vistaprog::gaugeryTypeLibrary,
        &cadrelle::activex::newControl<cadrelle::vistaprog::VistaProg>);
    return instance;
}

} // namespace

CADRELLE_ACTIVEX_SERVER_ENTRY_POINTS(factory)
