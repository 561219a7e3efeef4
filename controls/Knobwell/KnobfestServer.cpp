// The in-process server entry points of Knobfest (see
// platform/activex/ClassFactory.h for the contract).
#include "controls/Knobwell/KnobfestTypeLibrary.h"
#include "controls/Knobwell/Knobwell.h"

#include "platform/activex/ClassFactory.h"
#include "platform/activex/ControlRegistry.h"

namespace cadrelle::controls {
namespace {

activex::ServerObjects& liveObjects() {
    static activex::ServerObjects objects;
    return objects;
}

class KnobwellFactory : public activex::ClassFactory {
  public:
    QString progId() const override { return knobfestTypeLibrary().classes.first().progId; }
    QString classId() const override { return knobfestTypeLibrary().classes.first().clsid; }
    const activex::TypeLibrary& typeLibrary() const override { return knobfestTypeLibrary(); }
    activex::UserControl* createInstance(QWidget* parent) override {
        auto* control = new Knobwell(parent);
        liveObjects().track(control);
        return control;
    }
};

KnobwellFactory& factory() {
    static KnobwellFactory f;
    return f;
}

} // namespace
} // namespace cadrelle::controls

extern "C" {

__attribute__((visibility("default"))) cadrelle::activex::ClassFactory*
DllGetClassObject(const char* classId) {
    using namespace cadrelle::controls;
    auto& f = factory();
    if (!classId ||
        !cadrelle::activex::classIdMatches(QString::fromUtf8(classId), f.classId(), f.progId()))
        return nullptr;
    return &f;
}

__attribute__((visibility("default"))) int DllCanUnloadNow() {
    return cadrelle::controls::liveObjects().count() == 0 ? 0 : 1;
}

__attribute__((visibility("default"))) int DllRegisterServer() {
    using namespace cadrelle::controls;
    const QString file =
        cadrelle::activex::libraryFileOf(reinterpret_cast<const void*>(&DllRegisterServer));
    cadrelle::activex::ControlRegistry::instance().registerClass(factory().progId(),
                                                                 factory().classId(), file);
    return 0;
}

__attribute__((visibility("default"))) int DllUnregisterServer() {
    using namespace cadrelle::controls;
    cadrelle::activex::ControlRegistry::instance().unregisterClass(factory().progId());
    return 0;
}

} // extern "C"
