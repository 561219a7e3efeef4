/*
 * Builds the in-memory description of a type library with one control class and its two
 * interfaces. gaugeryTypeLibrary is the way in: the first call runs buildLibrary, and later calls
 * return the same object.
 */
#include "controls/VistaProg/GaugeryTypeInfo.h"

namespace cadrelle::vistaprog {

namespace {

// Long is Visual Basic's 32-bit integer, which matches the std::int32_t of the control's lets and
// gets.
activex::PropertyInfo longProperty(const char* name, std::int32_t dispId) {
    activex::PropertyInfo info;
    info.name = QString::fromLatin1(name);
    info.dispId = dispId;
    info.type = QStringLiteral("Long");
    return info;
}

activex::TypeLibrary buildLibrary() {
    activex::TypeLibrary library = activex::controlTypeLibrary(
        QStringLiteral("Gaugery"), kLibraryGuid, QStringLiteral("Trelmark Progress Bar"));

    activex::ClassInfo bar = activex::controlClass(QStringLiteral("VistaProg"), kClassId, kProgId);
    bar.defaultInterface = {QStringLiteral("_VistaProg"),
                            kInterfaceId,
                            {QStringLiteral("dual"), QStringLiteral("hidden"),
                             QStringLiteral("nonextensible"), QStringLiteral("oleautomation")}};
    bar.eventInterface = {
        QStringLiteral("__VistaProg"), kEventInterfaceId, {QStringLiteral("dispinterface")}};
    // Interface order: Value, Max, Min (each a let and a get).
    bar.properties = {longProperty("Value", 0x68030002), longProperty("Max", 0x68030001),
                      longProperty("Min", 0x68030000)};
    library.classes = {bar};
    return library;
}

} // namespace

const activex::TypeLibrary& gaugeryTypeLibrary() {
    // A local static is initialised on the first call, and once only even when threads race, so
    // the reference stays valid until program exit.
    static const activex::TypeLibrary library = buildLibrary();
    return library;
}

} // namespace cadrelle::vistaprog
