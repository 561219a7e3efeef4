/*
 * Builds the description of the library and its one control class as plain data: enumerations,
 * interfaces, properties, methods and events. The whole structure is filled in one pass with the
 * help of two small helpers, then kept and handed out by reference. The server's class factory
 * takes its program id and class id from the first class in the list, so the list must not be
 * empty.
 */
#include "controls/Knobwell/KnobfestTypeLibrary.h"

namespace cadrelle::controls {

using namespace activex;

namespace {

// A property is assigned either by value or by reference, not both: setRef wins over let. With let
// false and setRef false, as for hwnd and Version, it is read-only.
PropertyInfo prop(const char* name, std::int32_t id, const char* type, bool let = true,
                  QStringList flags = {}, bool setRef = false) {
    PropertyInfo p;
    p.name = QString::fromLatin1(name);
    p.dispId = id;
    p.type = QString::fromLatin1(type);
    p.canLet = let && !setRef;
    p.canSetRef = setRef;
    p.flags = flags;
    return p;
}

// Shared by the three mouse events, so their signatures cannot drift apart.
QList<ArgumentInfo> mouseArgs() {
    return {{"Button", "Integer"}, {"Shift", "Integer"}, {"X", "Single"}, {"Y", "Single"}};
}

TypeLibrary build() {
    TypeLibrary lib = controlTypeLibrary("Knobfest", "{BC56EA88-2458-47F1-B6D0-8CFA96BC9DDD}",
                                         QStringLiteral("Trelmark Bouton étendu"));
    // These numbers are what the button holds in its integer properties and writes to the property
    // bag, so renumbering a member would change the meaning of stored forms. Button type 10 has no
    // name in the list, which goes from 9 to 11.
    lib.enums = {
        {"ButtonTypes",
         "{5A33380F-F557-426A-93E4-63C19ACCE943}",
         {{"Windows 16-bit", 1},
          {"Windows 32-bit", 2},
          {"Windows XP", 3},
          {"Mac", 4},
          {"Java metal", 5},
          {"Netscape 6", 6},
          {"Simple Flat", 7},
          {"Flat Highlight", 8},
          {"Office XP", 9},
          {"Transparent", 11},
          {"3D Hover", 12},
          {"Oval Flat", 13},
          {"KDE 2", 14}}},
        {"ColorTypes",
         "{0A968071-6569-48EB-86CD-4D2D067AC673}",
         {{"Use Windows", 1}, {"Custom", 2}, {"Force Standard", 3}, {"Use Container", 4}}},
        {"PicPositions",
         "{692848BF-58DB-460B-B528-CD374536DD25}",
         {{"cbLeft", 0}, {"cbRight", 1}, {"cbTop", 2}, {"cbBottom", 3}, {"cbBackground", 4}}},
        {"fx",
         "{516D9C03-95D0-4A58-AEA7-600FD654D43D}",
         {{"cbNone", 0}, {"cbEmbossed", 1}, {"cbEngraved", 2}, {"cbShadowed", 3}}},
    };
    // These two identifiers are what the class factory registers under; clients that stored either
    // one find the control through it.
    ClassInfo cls =
        controlClass("Knobwell", "{6CA53788-9351-4277-90BF-68EB88BCBFE0}", "Knobfest.Knobwell");
    cls.defaultInterface = {"_Knobwell",
                            "{E5815C24-280C-41CC-BB0C-407429624E15}",
                            {"dual", "hidden", "nonextensible", "oleautomation"}};
    cls.eventInterface = {"__Knobwell",
                          "{4EF9B4F5-C7AC-41F9-8E97-54DB5ADFB574}",
                          {"dispinterface", "hidden", "nonextensible"}};
    // Marks the five font shortcuts, each of which edits one part of the same font that the Font
    // property exposes whole.
    const QStringList nb{"nonbrowsable"};
    // Negative ids are the standard ones of ActiveX controls, such as -501 for the background
    // colour. The others run without a gap from 0x68030000 (Version) to 0x68030017 (BackOver),
    // each used once. Clients bound early call by number, so an id must stay with its property
    // even if rows are moved.
    cls.properties = {
        prop("BackColor", -501, "OLE_COLOR"),
        prop("BackOver", 0x68030017, "OLE_COLOR"),
        prop("ForeColor", -513, "OLE_COLOR"),
        prop("ForeOver", 0x68030016, "OLE_COLOR"),
        prop("MaskColor", 0x68030015, "OLE_COLOR"),
        prop("ButtonType", 0x68030014, "ButtonTypes"),
        prop("Caption", -518, "String"),
        prop("Enabled", -514, "Boolean"),
        prop("Font", -512, "Font", false, {}, true),
        prop("FontBold", 0x68030013, "Boolean", true, nb),
        prop("FontItalic", 0x68030012, "Boolean", true, nb),
        prop("FontUnderline", 0x68030011, "Boolean", true, nb),
        prop("FontSize", 0x68030010, "Integer", true, nb),
        prop("FontName", 0x6803000F, "String", true, nb),
        prop("ColorScheme", 0x6803000E, "ColorTypes"),
        prop("ShowFocusRect", 0x6803000D, "Boolean"),
        prop("MousePointer", 0x6803000C, "MousePointerConstants"),
        prop("MouseIcon", 0x6803000B, "Picture", false, {}, true),
        prop("HandPointer", 0x6803000A, "Boolean"),
        prop("hwnd", -515, "Long", false),
        prop("SoftBevel", 0x68030009, "Boolean"),
        prop("PictureNormal", 0x68030008, "Picture", false, {}, true),
        prop("PictureOver", 0x68030007, "Picture", false, {}, true),
        prop("PicturePosition", 0x68030006, "PicPositions"),
        prop("UseMaskColor", 0x68030005, "Boolean"),
        prop("UseGreyscale", 0x68030004, "Boolean"),
        prop("SpecialEffect", 0x68030003, "fx"),
        prop("CheckBoxBehaviour", 0x68030002, "Boolean"),
        prop("Value", 0x68030001, "Boolean"),
        prop("Version", 0x68030000, "String", false, {"hidden"}),
    };
    cls.methods = {{"DisableRefresh", 0x6003003A}, {"Refresh", 0x6003003B}};
    // Click uses the standard id -600, while the control's own events are numbered 1 to 8.
    EventInfo click{"Click", -600, {}, true};
    cls.events = {
        click,
        {"MouseDown", 1, mouseArgs()},
        {"MouseMove", 2, mouseArgs()},
        {"MouseUp", 3, mouseArgs()},
        {"KeyPress", 4, {{"KeyAscii", "Integer"}}},
        {"KeyDown", 5, {{"KeyCode", "Integer"}, {"Shift", "Integer"}}},
        {"KeyUp", 6, {{"KeyCode", "Integer"}, {"Shift", "Integer"}}},
        {"MouseOver", 7, {}},
        {"MouseOut", 8, {}},
    };
    lib.classes = {cls};
    return lib;
}

} // namespace

const TypeLibrary& knobfestTypeLibrary() {
    // Built on the first call; C++ guarantees a single initialization even with several threads.
    // The returned reference stays valid until the program ends its static objects.
    static const TypeLibrary lib = build();
    return lib;
}

} // namespace cadrelle::controls
