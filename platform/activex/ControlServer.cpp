/*
 * Implements the one-class factory behind a library's entry points: it makes and counts controls,
 * answers requests for its class, and enters or removes that class in the process's registry.
 */
#include "platform/activex/ControlServer.h"

#include "platform/activex/ControlRegistry.h"
#include "platform/activex/UserControl.h"

#include <utility>

namespace cadrelle::activex {

SingleClassFactory::SingleClassFactory(QString progId, QString classId,
                                       TypeLibraryFunction typeLibrary, CreateFunction create)
    : progId_(std::move(progId)), classId_(std::move(classId)), typeLibrary_(typeLibrary),
      create_(create) {}

UserControl* SingleClassFactory::createInstance(QWidget* parent) {
    UserControl* control = create_(parent);
    // Counting comes before initialize(), so canUnloadNow() already answers 1 while the Initialize
    // notice runs. A null control is ignored by track() and returned as null.
    objects_.track(control);
    if (control)
        control->initialize();
    return control;
}

ClassFactory* SingleClassFactory::getClassObject(const char* classId) {
    if (!classId || !classIdMatches(QString::fromUtf8(classId), classId_, progId_))
        return nullptr;
    return this;
}

int SingleClassFactory::registerServer(const QString& libraryFile) {
    ControlRegistry::instance().registerClass(progId_, classId_, libraryFile);
    return 0;
}

int SingleClassFactory::unregisterServer() {
    ControlRegistry::instance().unregisterClass(progId_);
    return 0;
}

} // namespace cadrelle::activex
