#pragma once
// The server side of a control library that serves one control class: its
// class factory and the four exported entry points of ClassFactory.h.
//
// A library defines, in one of its own source files, a function returning
// its factory and then the entry points:
//
//   SingleClassFactory& factory() {
//       static SingleClassFactory f(progId, classId, &myTypeLibrary,
//                                   &newControl<MyControl>);
//       return f;
//   }
//   CADRELLE_ACTIVEX_SERVER_ENTRY_POINTS(factory)
//
// The entry points are a macro because they must be compiled into the
// library itself: the C symbols are looked up in that library, and
// DllRegisterServer registers the file that holds it.

#include "platform/activex/ClassFactory.h"

#include <QtGlobal>

namespace cadrelle::activex {

class SingleClassFactory : public ClassFactory {
  public:
    using TypeLibraryFunction = const TypeLibrary& (*)();
    using CreateFunction = UserControl* (*)(QWidget* parent);

    // typeLibrary is called on each typeLibrary() request; create makes a new
    // control owned by parent.
    SingleClassFactory(QString progId, QString classId, TypeLibraryFunction typeLibrary,
                       CreateFunction create);

    QString progId() const override { return progId_; }
    QString classId() const override { return classId_; }
    const TypeLibrary& typeLibrary() const override { return typeLibrary_(); }
    // A new control, counted until destroyed, with its Initialize notice run
    // (once: a control whose constructor already ran it is left alone).
    UserControl* createInstance(QWidget* parent) override;

    // What the entry points answer.
    // DllGetClassObject: this factory when classId names its class (class ID
    // with or without braces, or ProgID, any case); null otherwise, also for
    // a null classId.
    ClassFactory* getClassObject(const char* classId);
    // DllCanUnloadNow: 0 when none of the controls made here is alive, 1 otherwise.
    int canUnloadNow() const { return objects_.count() == 0 ? 0 : 1; }
    // DllRegisterServer: registers the class in this process's ControlRegistry
    // as served by libraryFile; 0.
    int registerServer(const QString& libraryFile);
    // DllUnregisterServer: removes the class from the registry; 0.
    int unregisterServer();

  private:
    QString progId_;
    QString classId_;
    TypeLibraryFunction typeLibrary_;
    CreateFunction create_;
    ServerObjects objects_;
};

// The CreateFunction of a control class constructed from its parent.
template <class Control> UserControl* newControl(QWidget* parent) {
    return new Control(parent);
}

} // namespace cadrelle::activex

// Defines the four exported entry points of a one-class control library;
// factoryFunction names a function (callable without arguments) returning
// its SingleClassFactory&. Use once, at global scope.
#define CADRELLE_ACTIVEX_SERVER_ENTRY_POINTS(factoryFunction)                                      \
    extern "C" {                                                                                   \
    Q_DECL_EXPORT cadrelle::activex::ClassFactory* DllGetClassObject(const char* classId) {        \
        return factoryFunction().getClassObject(classId);                                          \
    }                                                                                              \
    Q_DECL_EXPORT int DllCanUnloadNow() {                                                          \
        return factoryFunction().canUnloadNow();                                                   \
    }                                                                                              \
    Q_DECL_EXPORT int DllRegisterServer() {                                                        \
        return factoryFunction().registerServer(                                                   \
            cadrelle::activex::libraryFileOf(reinterpret_cast<const void*>(&DllRegisterServer)));  \
    }                                                                                              \
    Q_DECL_EXPORT int DllUnregisterServer() {                                                      \
        return factoryFunction().unregisterServer();                                               \
    }                                                                                              \
    }
