// The in-process server entry points of Knobfest (see
// platform/activex/ClassFactory.h for the contract).
#include "controls/Knobwell/KnobfestTypeLibrary.h"
#include "controls/Knobwell/Knobwell.h"

#include "platform/activex/ControlServer.h"

namespace cadrelle::controls {
namespace {

activex::SingleClassFactory& factory() {
    static activex::SingleClassFactory f(knobfestTypeLibrary().classes.first().progId,
                                         knobfestTypeLibrary().classes.first().clsid,
                                         &knobfestTypeLibrary, &activex::newControl<Knobwell>);
    return f;
}

} // namespace
} // namespace cadrelle::controls

CADRELLE_ACTIVEX_SERVER_ENTRY_POINTS(cadrelle::controls::factory)
