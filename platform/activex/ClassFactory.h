#pragma once
// The in-process server contract of a control library. Each library
// exports four C functions, the stand-ins of the in-process server entry
// points:
//
//   cadrelle::activex::ClassFactory* DllGetClassObject(const char* classId);
//       the factory of the class named by its class ID ("{6CA5...}") or its
//       ProgID ("Knobfest.Knobwell"), matched without regard to case and
//       braces; null when the library has no such class. The factory lives
//       as long as the library.
//   int DllCanUnloadNow();    0 when no object of the library is alive, 1 otherwise
//   int DllRegisterServer();  adds the library's classes to this process's
//                             ControlRegistry; 0 on success
//   int DllUnregisterServer(); removes them; 0 on success
//
// ServerObjects counts a library's live controls for DllCanUnloadNow.
// A library that serves one class gets its factory and the four entry
// points from ControlServer.h.

#include "platform/activex/TypeLibrary.h"

#include <QString>

#include <atomic>

class QWidget;

namespace cadrelle::activex {

class UserControl;

class ClassFactory {
  public:
    virtual ~ClassFactory() = default;
    virtual QString progId() const = 0;
    virtual QString classId() const = 0;
    // The library's type library (shared by its classes).
    virtual const TypeLibrary& typeLibrary() const = 0;
    // A new control, initialised (its Initialize notice has run) but not yet
    // given properties: the host then calls initProperties() or
    // readProperties(). Owned by parent (or by the caller without one).
    virtual UserControl* createInstance(QWidget* parent) = 0;
};

// Live objects of one library.
class ServerObjects {
  public:
    // Counts control until it is destroyed.
    void track(UserControl* control);
    int count() const { return count_.load(); }

  private:
    std::atomic<int> count_{0};
};

// True when id names cls: its class ID (braces optional) or its ProgID,
// without regard to case.
bool classIdMatches(const QString& id, const QString& clsid, const QString& progId);

// The file of the shared library that holds address (dladdr); empty when
// unknown.
QString libraryFileOf(const void* address);

using GetClassObjectFunction = ClassFactory* (*)(const char*);
using ServerFunction = int (*)();

} // namespace cadrelle::activex
