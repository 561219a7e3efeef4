#pragma once
// The installed controls of this process, and their creation by ProgID.
//
// The three control libraries are known from the start: "Bevelon.Frame3D"
// in library "bevelon", "Knobfest.Knobwell" in "knobfest",
// "Gaugery.VistaProg" in "gaugery". A library's DllRegisterServer may add
// its classes with the file it was loaded from; DllUnregisterServer removes
// them (a removed ProgID can no longer be created until registered again).
//
// A library is looked for as lib<name>.so in the program folder
// (text::programFolder(): CADRELLE_HOME when set), then in the folder of
// the running executable, then by name on the system's library path. A
// registered file is tried first. Libraries stay loaded for the life of
// the process: their controls may live that long. ProgIDs are matched
// without regard to case.

#include "platform/activex/ClassFactory.h"
#include "platform/activex/PropertyBag.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

class QLibrary;

namespace cadrelle::activex {

class ControlRegistry {
  public:
    static ControlRegistry& instance();

    // Adds or replaces a class: its ProgID, class ID and library file.
    void registerClass(const QString& progId, const QString& classId, const QString& libraryFile);
    // Forgets the ProgID (also a built-in one).
    void unregisterClass(const QString& progId);
    bool isRegistered(const QString& progId) const;
    // The file name of the ProgID's library ("libknobfest.so"; a registered
    // file's own name); empty for an unknown ProgID.
    QString libraryFileName(const QString& progId) const;
    QStringList progIds() const;

    // The factory of a ProgID, loading its library when needed. Null with a
    // message in *error when the ProgID is unknown, the library cannot be
    // loaded or does not export DllGetClassObject, or the library has no
    // such class.
    ClassFactory* factory(const QString& progId, QString* error = nullptr);

    // A new control of progId placed in parent: created, initialised, and
    // started with readProperties(bag) (an empty bag when none is given).
    // Null with *error set when creation fails; the reading's ActiveXError
    // is let through to the caller (the control is deleted first).
    UserControl* create(const QString& progId, QWidget* parent, const PropertyBag& bag = {},
                        QString* error = nullptr);

    // The type library of the ProgID's library; null when it cannot load.
    const TypeLibrary* typeLibrary(const QString& progId, QString* error = nullptr);

    // DllCanUnloadNow of the ProgID's library when loaded; -1 otherwise.
    int canUnloadNow(const QString& progId);

  private:
    ControlRegistry();
    struct Entry {
        QString progId;
        QString classId;
        QString libraryName;
        QString libraryFile;
    };
    struct Loaded {
        // Never unloaded (deleting a QLibrary leaves its library loaded):
        // its controls may live as long as the process.
        std::shared_ptr<QLibrary> library;
        GetClassObjectFunction getClassObject = nullptr;
        ServerFunction canUnloadNow = nullptr;
    };
    const Entry* find(const QString& progId) const;
    const Loaded* load(const Entry& entry, QString* error);

    QList<Entry> entries_;
    QHash<QString, Loaded> loaded_; // by library name or file
};

} // namespace cadrelle::activex
