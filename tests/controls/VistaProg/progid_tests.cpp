// Creation of the progress bar by ProgID from a program that knows only the
// container layer: the library is found, loaded and asked through its
// exported entry points. Nothing of the library is linked in.
#include "platform/activex/ControlRegistry.h"
#include "platform/activex/UserControl.h"

#include "TestSupport.h"

#include <QLibrary>

#include <gtest/gtest.h>

using namespace cadrelle::activex;

namespace {
const QString kProgId = "Gaugery.VistaProg";
}

// Max and Value come from the bag under lower-case keys, while Min is left out and so shows its
// default of 0.
TEST(GaugeryByProgId, CreatesABarWithItsStoredProperties) {
    PropertyBag bag;
    bag.writeLong("max", 3);
    bag.writeLong("value", 1);
    QString error;
    // No parent is passed, so the unique_ptr is the sole owner.
    std::unique_ptr<UserControl> bar(
        ControlRegistry::instance().create(kProgId, nullptr, bag, &error));
    ASSERT_TRUE(bar) << error.toStdString();
    // The class is compared by its meta-object name because its type is not linked into this
    // program.
    EXPECT_STREQ(bar->metaObject()->className(), "cadrelle::vistaprog::VistaProg");
    EXPECT_EQ(bar->property("Max").toInt(), 3);
    EXPECT_EQ(bar->property("Min").toInt(), 0);
    EXPECT_EQ(bar->property("Value").toInt(), 1);
    // Setting an out-of-range value still reports success: 9 is accepted and then clamped to the
    // Max of 3.
    EXPECT_TRUE(bar->setProperty("Value", 9));
    EXPECT_EQ(bar->property("Value").toInt(), 3);
    EXPECT_EQ(ControlRegistry::instance().canUnloadNow(kProgId), 1);
    bar.reset();
    EXPECT_EQ(ControlRegistry::instance().canUnloadNow(kProgId), 0);
}

TEST(GaugeryByProgId, TypeLibraryFacts) {
    const TypeLibrary* library = ControlRegistry::instance().typeLibrary(kProgId);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->name, "Gaugery");
    EXPECT_EQ(library->guid, "{121E71D7-3E41-47DC-AC9D-24B43225807A}");
    EXPECT_EQ(library->description, "Trelmark Progress Bar");
    EXPECT_EQ(library->lcid, 0x0409);
    const ClassInfo* bar = library->findClass("VistaProg");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->clsid, "{7C1A2CA3-37FE-40F5-943D-BFC94C83F255}");
    EXPECT_EQ(bar->defaultInterface.iid, "{65840253-E2CA-43F0-85D8-030C1E32E032}");
    EXPECT_EQ(bar->eventInterface.iid, "{E0243310-A893-421F-A618-CD9D54FF6B92}");
    // This has to be an ASSERT, because the lines below index the list and would read past its end
    // if it were shorter.
    ASSERT_EQ(bar->properties.size(), 3);
    EXPECT_EQ(bar->properties[0].name, "Value");
    // The ids run downwards from the first property to the third, so reordering the list and
    // renumbering it are separate changes.
    EXPECT_EQ(bar->properties[0].dispId, 0x68030002);
    EXPECT_EQ(bar->properties[1].dispId, 0x68030001);
    EXPECT_EQ(bar->properties[2].dispId, 0x68030000);
    EXPECT_TRUE(bar->events.isEmpty());
    EXPECT_TRUE(bar->methods.isEmpty());
}

// Goes round the registry and calls the exported functions directly. The casts must match the
// exported signatures, as resolve() returns an untyped function pointer, or null for a missing
// symbol.
TEST(GaugeryByProgId, EntryPoints) {
    QLibrary library(cadrelle::testing::binFolder() + "/libgaugery.so");
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    auto getClassObject =
        reinterpret_cast<GetClassObjectFunction>(library.resolve("DllGetClassObject"));
    auto registerServer = reinterpret_cast<ServerFunction>(library.resolve("DllRegisterServer"));
    auto unregisterServer =
        reinterpret_cast<ServerFunction>(library.resolve("DllUnregisterServer"));
    auto canUnload = reinterpret_cast<ServerFunction>(library.resolve("DllCanUnloadNow"));
    ASSERT_TRUE(getClassObject && registerServer && unregisterServer && canUnload);
    ClassFactory* factory = getClassObject("{7C1A2CA3-37FE-40F5-943D-BFC94C83F255}");
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->progId(), kProgId);
    // A library answers only for its own classes; another library's ProgID gives null.
    EXPECT_EQ(getClassObject("Bevelon.Frame3D"), nullptr);
    std::unique_ptr<UserControl> bar(factory->createInstance(nullptr));
    // An instance straight from the factory is initialised but not yet started.
    EXPECT_TRUE(bar->isInitialized());
    EXPECT_FALSE(bar->isStarted());
    EXPECT_EQ(canUnload(), 1);
    // The instance has to go first, since the library reports 0 only when no object is left.
    bar.reset();
    EXPECT_EQ(canUnload(), 0);
    EXPECT_EQ(unregisterServer(), 0);
    EXPECT_FALSE(ControlRegistry::instance().isRegistered(kProgId));
    // Puts the registration back, so tests that run later in this process can still create the
    // bar.
    EXPECT_EQ(registerServer(), 0);
    EXPECT_TRUE(ControlRegistry::instance().isRegistered(kProgId));
}
