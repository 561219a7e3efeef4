/*
 * Starts off and searches the descriptions of a control library. The lookups scan their list in
 * order, ignore case and give null for an unknown name. controlTypeLibrary and controlClass fill
 * in only the identifying fields and the "control" flag; classes, enums, properties and events are
 * left for the caller to add.
 */
#include "platform/activex/TypeLibrary.h"

namespace cadrelle::activex {

const ClassInfo* TypeLibrary::findClass(const QString& n) const {
    // The result points into classes, so it is good only while this library lives and the list is
    // left unchanged.
    for (const ClassInfo& c : classes) {
        if (c.name.compare(n, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

const EnumInfo* TypeLibrary::findEnum(const QString& n) const {
    for (const EnumInfo& e : enums) {
        if (e.name.compare(n, Qt::CaseInsensitive) == 0)
            return &e;
    }
    return nullptr;
}

TypeLibrary controlTypeLibrary(const QString& name, const QString& guid,
                               const QString& description) {
    TypeLibrary library;
    library.name = name;
    library.guid = guid;
    library.majorVersion = 1;
    library.minorVersion = 0;
    library.lcid = 0x0409;
    library.description = description;
    library.flags = {QStringLiteral("control")};
    return library;
}

ClassInfo controlClass(const QString& name, const QString& clsid, const QString& progId) {
    ClassInfo cls;
    cls.name = name;
    cls.clsid = clsid;
    cls.progId = progId;
    cls.flags = {QStringLiteral("control")};
    return cls;
}

const PropertyInfo* findProperty(const ClassInfo& cls, const QString& name) {
    // The result points into cls, so a temporary ClassInfo passed here would leave it dangling
    // once the calling expression ends; findEvent has the same limit.
    for (const PropertyInfo& p : cls.properties) {
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    }
    return nullptr;
}

const EventInfo* findEvent(const ClassInfo& cls, const QString& name) {
    for (const EventInfo& e : cls.events) {
        if (e.name.compare(name, Qt::CaseInsensitive) == 0)
            return &e;
    }
    return nullptr;
}

} // namespace cadrelle::activex
