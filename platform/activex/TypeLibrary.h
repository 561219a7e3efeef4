#pragma once
// What a control library declares about itself in its type library: the
// library, its control classes with their interfaces, dispatch ids,
// properties, methods and events, and its enumerations. The libraries keep
// these facts as data so that hosts and tests can read them.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace cadrelle::activex {

struct PropertyInfo {
    QString name;
    std::int32_t dispId = 0;
    QString type; // "OLE_COLOR", "Long", "Boolean", "String", "Font", "Picture", an enum name...
    bool canGet = true;
    bool canLet = true;     // set by value
    bool canSetRef = false; // set by reference (objects)
    QStringList flags;      // "hidden", "nonbrowsable"
};

struct MethodInfo {
    QString name;
    std::int32_t dispId = 0;
};

struct ArgumentInfo {
    QString name;
    QString type; // "Integer" (16-bit), "Single", "Long" ...
    bool byRef = true;
};

struct EventInfo {
    QString name;
    std::int32_t dispId = 0;
    QList<ArgumentInfo> arguments;
    bool isDefault = false;
};

struct EnumInfo {
    QString name;
    QString guid;
    QList<QPair<QString, int>> members;
};

struct InterfaceInfo {
    QString name;
    QString iid;
    QStringList flags; // "dual", "hidden", "nonextensible", "oleautomation", "dispinterface"
};

struct ClassInfo {
    QString name;
    QString clsid;
    QString progId;
    QStringList flags; // "control"
    InterfaceInfo defaultInterface;
    InterfaceInfo eventInterface;
    QList<PropertyInfo> properties; // interface order
    QList<MethodInfo> methods;      // after the properties
    QList<EventInfo> events;
};

struct TypeLibrary {
    QString name;
    QString guid;
    int majorVersion = 1;
    int minorVersion = 0;
    int lcid = 0x0409;
    QString description;
    QStringList flags; // "control"
    QList<ClassInfo> classes;
    QList<EnumInfo> enums;

    // Look-ups without regard to case; null when missing.
    const ClassInfo* findClass(const QString& name) const;
    const EnumInfo* findEnum(const QString& name) const;
};

// The frame every control library starts from: name, guid and description,
// version 1.0, the default locale, flagged "control"; no class or enumeration.
TypeLibrary controlTypeLibrary(const QString& name, const QString& guid,
                               const QString& description);

// A control class: name, class ID and ProgID, flagged "control"; its
// interfaces and members are left for the library to fill.
ClassInfo controlClass(const QString& name, const QString& clsid, const QString& progId);

const PropertyInfo* findProperty(const ClassInfo& cls, const QString& name);
const EventInfo* findEvent(const ClassInfo& cls, const QString& name);

} // namespace cadrelle::activex
