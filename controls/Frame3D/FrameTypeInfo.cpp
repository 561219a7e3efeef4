/*
 * Builds the type description of the Bevelon library in memory from tables written out as code.
 * Small helpers turn plain rows into property, event and enumeration records, buildLibrary hangs
 * them on one class and one library object, and bevelonTypeLibrary hands out the result. The rows
 * are data that must agree with the control: memids identify members to callers, and an
 * enumeration's values come from the order of its names. The library is built on the first request
 * and is constant from then on, so callers share one object.
 */
#include "controls/Frame3D/FrameTypeInfo.h"

namespace cadrelle::frame3d {

namespace {

using activex::ArgumentInfo;
using activex::EnumInfo;
using activex::EventInfo;
using activex::PropertyInfo;

// How a property can be assigned: by value, not at all, or by object reference.
enum Access { ReadWrite, ReadOnly, ByReference };

// Leaving out the access gives an ordinary read and write property, so the table names it just for
// the exceptions. Names and types are read as Latin-1, which plain ASCII text satisfies.
PropertyInfo property(const char* name, std::int32_t memid, const char* type,
                      Access access = ReadWrite) {
    PropertyInfo info;
    info.name = QString::fromLatin1(name);
    info.dispId = memid;
    info.type = QString::fromLatin1(type);
    // The two flags exclude each other. ReadWrite sets canLet, ByReference sets canSetRef, and
    // ReadOnly leaves both false, as for hWnd.
    info.canLet = access == ReadWrite;
    info.canSetRef = access == ByReference;
    return info;
}

// The memids fall by one from row to row, from 0x68030025 for BackColor to 0x68030000 for
// UseMnemonic. A row put in the middle would break the run, and renumbering the rest would change
// the identity of existing members.
QList<PropertyInfo> properties() {
    return {
        property("BackColor", 0x68030025, "OLE_COLOR"),
        property("BevelInner", 0x68030024, "enuBevelInner"),
        property("BevelWidth", 0x68030023, "Long"),
        property("BorderType", 0x68030022, "enuBorderTypes"),
        property("Border3DHighlight", 0x68030021, "OLE_COLOR"),
        property("Border3DShadow", 0x68030020, "OLE_COLOR"),
        property("Caption", 0x6803001F, "String"),
        property("CaptionAlignment", 0x6803001E, "enuCaptionAlignment"),
        property("CaptionMAlignment", 0x6803001D, "AlignmentConstants"),
        property("CaptionLocation", 0x6803001C, "enuCaptionLocation"),
        property("Caption3D", 0x6803001B, "enuCaption3D"),
        property("CornerRadius", 0x6803001A, "Long"),
        // DrawGradiant (0x6003002A) stands here in interface order; it is
        // listed among the methods.
        property("DrawStyle", 0x68030019, "DrawStyleConstants"),
        property("Enabled", 0x68030018, "Boolean"),
        property("FillColor", 0x68030017, "OLE_COLOR"),
        property("FillGradient", 0x68030016, "enuFillGradient"),
        property("FillStyle", 0x68030015, "FillStyleConstants"),
        property("FloodColor", 0x68030014, "OLE_COLOR"),
        property("FloodPercent", 0x68030013, "Long"),
        property("FloodShowPct", 0x68030012, "Boolean"),
        property("FloodType", 0x68030011, "enuFloodType"),
        property("Font", 0x68030010, "Font", ByReference),
        property("FontBold", 0x6803000F, "Boolean"),
        property("FontItalic", 0x6803000E, "Boolean"),
        property("FontName", 0x6803000D, "String"),
        property("FontSize", 0x6803000C, "Long"),
        property("FontUnderline", 0x6803000B, "Boolean"),
        property("ForeColor", 0x6803000A, "OLE_COLOR"),
        property("hdc", 0x68030009, "Long", ReadOnly),
        property("hWnd", 0x68030008, "Long", ReadOnly),
        property("InsideHeight", 0x68030007, "Long", ReadOnly),
        property("InsideLeft", 0x68030006, "Long", ReadOnly),
        property("InsideTop", 0x68030005, "Long", ReadOnly),
        property("InsideWidth", 0x68030004, "Long", ReadOnly),
        property("MouseIcon", 0x68030003, "Picture", ByReference),
        property("MousePointer", 0x68030002, "MousePointerConstants"),
        property("Picture", 0x68030001, "Picture", ByReference),
        property("UseMnemonic", 0x68030000, "Boolean"),
    };
}

QList<EventInfo> events() {
    // One argument list serves the three mouse events, so they keep the same signature; a change
    // here reaches all three. The names are part of the description, including their mixed case.
    const QList<ArgumentInfo> mouse{{QStringLiteral("Button"), QStringLiteral("Integer")},
                                    {QStringLiteral("Shift"), QStringLiteral("Integer")},
                                    {QStringLiteral("X"), QStringLiteral("Single")},
                                    {QStringLiteral("y"), QStringLiteral("Single")}};
    const QList<ArgumentInfo> key{{QStringLiteral("KeyCode"), QStringLiteral("Integer")},
                                  {QStringLiteral("Shift"), QStringLiteral("Integer")}};
    // The second value is the event's id, running from 1 to 8. It is written out rather than
    // counted, so moving a row does not change it. Click and DblClick carry no arguments.
    return {
        {QStringLiteral("Click"), 1, {}},
        {QStringLiteral("DblClick"), 2, {}},
        {QStringLiteral("MouseDown"), 3, mouse},
        {QStringLiteral("MouseMove"), 4, mouse},
        {QStringLiteral("MouseUp"), 5, mouse},
        {QStringLiteral("KeyPress"), 6, {{QStringLiteral("KeyAscii"), QStringLiteral("Integer")}}},
        {QStringLiteral("KeyDown"), 7, key},
        {QStringLiteral("KeyUp"), 8, key},
    };
}

// Numbers the names by position, starting at 0. There is no way to skip a value, so this suits
// enumerations without gaps.
EnumInfo enumeration(const char* name, std::initializer_list<const char*> members) {
    EnumInfo info;
    info.name = QString::fromLatin1(name);
    int value = 0;
    for (const char* member : members)
        info.members.append({QString::fromLatin1(member), value++});
    return info;
}

// Position is meaning here: a name inserted in the middle would shift those after it away from the
// numbers held in saved properties. In enuBorderTypes, "Frame Inserted" is 1, the default border,
// and "rFrame Inserted" is 7, the first type for which the painter rounds the inner bevel.
QList<EnumInfo> enumerations() {
    return {
        enumeration("enuBorderTypes",
                    {"None Border", "Frame Inserted", "Frame Raised", "Panel Flat Shadow",
                     "Panel Flat Highlight", "Panel Raised", "Panel Inserted", "rFrame Inserted",
                     "rFrame Raised", "rPanel Flat Shadow", "rPanel Flat Highlight",
                     "rPanel Raised", "rPanel Inserted", "rNone Border"}),
        enumeration("enuBevelInner", {"None Bevel", "Inserted Bevel", "Raised Bevel", "Flat Shadow",
                                      "Flat Highlight"}),
        enumeration("enuCaption3D", {"Flat Caption", "Inserted Caption", "Raised Caption"}),
        enumeration("enuCaptionLocation", {"Inside Frame", "In Frame"}),
        enumeration("enuFloodType", {"Left To Right", "Bottom To Top"}),
        enumeration("enuCaptionAlignment",
                    {"Top Left", "Top Center", "Top Right", "Middle Left", "Middle Center",
                     "Middle Right", "Bottom Left", "Bottom Center", "Bottom Right"}),
        enumeration("enuFillGradient", {"None Gradient", "Fill Horizontal", "Fill Vertical"}),
    };
}

// Starts from the general control library and class records, then fills in what is particular to
// this control. The identifiers come from the header, so they are written down once.
activex::TypeLibrary buildLibrary() {
    activex::TypeLibrary library = activex::controlTypeLibrary(
        QStringLiteral("Bevelon"), kLibraryGuid, QStringLiteral("Bevelon"));

    activex::ClassInfo frame = activex::controlClass(QStringLiteral("Frame3D"), kClassId, kProgId);
    frame.defaultInterface = {
        QStringLiteral("_Frame3D"),
        kInterfaceId,
        {QStringLiteral("dual"), QStringLiteral("hidden"), QStringLiteral("nonextensible")}};
    frame.eventInterface = {QStringLiteral("__Frame3D"),
                            kEventInterfaceId,
                            {QStringLiteral("dispinterface"), QStringLiteral("hidden")}};
    // Assignment replaces the class's whole list, so anything controlClass had put there would be
    // dropped.
    frame.properties = properties();
    frame.methods = {{QStringLiteral("DrawGradiant"), 0x6003002A}};
    frame.events = events();
    // The class is copied into the list, so it must be complete by this point; later changes to
    // frame would not reach the library.
    library.classes = {frame};
    library.enums = enumerations();
    return library;
}

} // namespace

// The reference stays valid until the program shuts down, so callers can hold on to it without a
// copy.
const activex::TypeLibrary& bevelonTypeLibrary() {
    // A local static is initialised once even when several threads make the first call together.
    // If building throws, the next call tries again.
    static const activex::TypeLibrary library = buildLibrary();
    return library;
}

} // namespace cadrelle::frame3d
