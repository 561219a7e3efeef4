// The in-process server entry points of the Bevelon library: the class
// factory of Frame3D by class ID or ProgID, the unload check, and the
// registration of the class in the process's control registry.
#include "controls/Frame3D/Frame3D.h"
#include "controls/Frame3D/FrameTypeInfo.h"
#include "platform/activex/ClassFactory.h"
#include "platform/activex/ControlRegistry.h"

#include <QtGlobal>

namespace {

using cadrelle::activex::ClassFactory;

class Frame3DFactory : public ClassFactory {
  public:
    QString progId() const override { return cadrelle::frame3d::kProgId; }
    QString classId() const override { return cadrelle::frame3d::kClassId; }
    const cadrelle::activex::TypeLibrary& typeLibrary() const override {
        return cadrelle::frame3d::bevelonTypeLibrary();
    }
    cadrelle::activex::UserControl* createInstance(QWidget* parent) override {
        auto* control = new cadrelle::frame3d::Frame3D(parent);
        objects.track(control);
        control->initialize();
        return control;
    }

    cadrelle::activex::ServerObjects objects;
};

Frame3DFactory& factory() {
    static Frame3DFactory instance;
    return instance;
}

} // namespace

extern "C" {

Q_DECL_EXPORT ClassFactory* DllGetClassObject(const char* classId) {
    if (!classId)
        return nullptr;
    const QString id = QString::fromUtf8(classId);
    if (!cadrelle::activex::classIdMatches(id, cadrelle::frame3d::kClassId,
                                           cadrelle::frame3d::kProgId))
        return nullptr;
    return &factory();
}

Q_DECL_EXPORT int DllCanUnloadNow() {
    return factory().objects.count() == 0 ? 0 : 1;
}

Q_DECL_EXPORT int DllRegisterServer() {
    const QString file =
        cadrelle::activex::libraryFileOf(reinterpret_cast<const void*>(&DllRegisterServer));
    cadrelle::activex::ControlRegistry::instance().registerClass(cadrelle::frame3d::kProgId,
                                                                 cadrelle::frame3d::kClassId, file);
    return 0;
}

Q_DECL_EXPORT int DllUnregisterServer() {
    cadrelle::activex::ControlRegistry::instance().unregisterClass(cadrelle::frame3d::kProgId);
    return 0;
}

} // extern "C"
