// The in-process server entry points of the Gaugery library: the class
// factory of VistaProg by class ID or ProgID, the unload check, and the
// registration of the class in the process's control registry.
#include "controls/VistaProg/GaugeryTypeInfo.h"
#include "controls/VistaProg/VistaProg.h"
#include "platform/activex/ClassFactory.h"
#include "platform/activex/ControlRegistry.h"

#include <QtGlobal>

namespace {

using cadrelle::activex::ClassFactory;

class VistaProgFactory : public ClassFactory {
  public:
    QString progId() const override { return cadrelle::vistaprog::kProgId; }
    QString classId() const override { return cadrelle::vistaprog::kClassId; }
    const cadrelle::activex::TypeLibrary& typeLibrary() const override {
        return cadrelle::vistaprog::gaugeryTypeLibrary();
    }
    cadrelle::activex::UserControl* createInstance(QWidget* parent) override {
        auto* control = new cadrelle::vistaprog::VistaProg(parent);
        objects.track(control);
        control->initialize();
        return control;
    }

    cadrelle::activex::ServerObjects objects;
};

VistaProgFactory& factory() {
    static VistaProgFactory instance;
    return instance;
}

} // namespace

extern "C" {

Q_DECL_EXPORT ClassFactory* DllGetClassObject(const char* classId) {
    if (!classId)
        return nullptr;
    if (!cadrelle::activex::classIdMatches(QString::fromUtf8(classId),
                                           cadrelle::vistaprog::kClassId,
                                           cadrelle::vistaprog::kProgId))
        return nullptr;
    return &factory();
}

Q_DECL_EXPORT int DllCanUnloadNow() {
    return factory().objects.count() == 0 ? 0 : 1;
}

Q_DECL_EXPORT int DllRegisterServer() {
    const QString file =
        cadrelle::activex::libraryFileOf(reinterpret_cast<const void*>(&DllRegisterServer));
    cadrelle::activex::ControlRegistry::instance().registerClass(
        cadrelle::vistaprog::kProgId, cadrelle::vistaprog::kClassId, file);
    return 0;
}

Q_DECL_EXPORT int DllUnregisterServer() {
    cadrelle::activex::ControlRegistry::instance().unregisterClass(cadrelle::vistaprog::kProgId);
    return 0;
}

} // extern "C"
