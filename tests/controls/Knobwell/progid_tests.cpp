// Creation by ProgID from a program that links only Qt and the container
// contract: every control library is loaded at run time.
#include "platform/activex/ControlRegistry.h"
#include "platform/activex/UserControl.h"

#include <QApplication>
#include <QLibrary>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

using namespace cadrelle::activex;

// The control is driven purely through the container contract: create() finds the class by ProgID,
// fills it from the bag, and the test then uses named properties and a generic event signal. The
// odd casing of the ProgID shows that lookup ignores case.
TEST(ControlByProgId, KnobwellIsCreatedFromItsLibrary) {
    QWidget form;
    QString error;
    PropertyBag bag;
    // Stored keys differ from property names: "tx" comes back as Caption and "btype" as
    // ButtonType.
    bag.writeString("tx", "&Ouvrir");
    bag.writeLong("btype", 14);
    UserControl* control =
        ControlRegistry::instance().create("knobfest.KNOBWELL", &form, bag, &error);
    ASSERT_NE(control, nullptr) << error.toStdString();
    EXPECT_EQ(control->property("Caption").toString(), "&Ouvrir");
    EXPECT_EQ(control->property("ButtonType").toInt(), 14);
    EXPECT_EQ(control->property("Version").toString(), "2.0.6 B");
    // The access key is taken from the letter after the ampersand and is expected in lower case,
    // so "&Ouvrir" gives "o".
    EXPECT_EQ(control->accessKeys(), "o");
    EXPECT_TRUE(control->setProperty("Caption", QStringLiteral("Fermer")));
    EXPECT_EQ(control->property("Caption").toString(), "Fermer");

    // Events reach a host that knows only the container contract.
    QStringList events;
    // The handler writes into a local list by reference, so the control must be gone before that
    // list is; the explicit delete below sees to that.
    QObject::connect(control, &UserControl::eventRaised,
                     [&events](const QString& name, QVariantList&) { events << name; });
    control->setGeometry(0, 0, 80, 24);
    form.show();
    QApplication::processEvents();
    // For a press, the buttons argument already includes the button going down; for the release it
    // no longer does. Both points lie inside the 80 x 24 control, and Click is expected only after
    // MouseUp.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(control, &press);
    QApplication::sendEvent(control, &release);
    EXPECT_EQ(events, (QStringList{"MouseDown", "MouseUp", "Click"}));

    // The answer follows the COM convention: 1 while an instance is alive, 0 once none is left.
    EXPECT_EQ(ControlRegistry::instance().canUnloadNow("Knobfest.Knobwell"), 1);
    // The form owns the control, but it would destroy it only at the end of the test, too late for
    // the check that follows. Deleting a child by hand also detaches it from its parent, so it is
    // not deleted twice.
    delete control;
    EXPECT_EQ(ControlRegistry::instance().canUnloadNow("Knobfest.Knobwell"), 0);
}

TEST(ControlByProgId, KnobfestTypeLibraryFacts) {
    QString error;
    const TypeLibrary* lib = ControlRegistry::instance().typeLibrary("Knobfest.Knobwell", &error);
    ASSERT_NE(lib, nullptr) << error.toStdString();
    EXPECT_EQ(lib->name, "Knobfest");
    EXPECT_EQ(lib->guid, "{BC56EA88-2458-47F1-B6D0-8CFA96BC9DDD}");
    EXPECT_EQ(lib->description, QStringLiteral("Trelmark Bouton étendu"));
    const ClassInfo* cls = lib->findClass("Knobwell");
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->clsid, "{6CA53788-9351-4277-90BF-68EB88BCBFE0}");
    EXPECT_EQ(cls->defaultInterface.iid, "{E5815C24-280C-41CC-BB0C-407429624E15}");
    EXPECT_EQ(cls->eventInterface.iid, "{4EF9B4F5-C7AC-41F9-8E97-54DB5ADFB574}");
    EXPECT_EQ(cls->properties.size(), 30);
    EXPECT_EQ(cls->properties.first().name, "BackColor");
    // Property lookup by name ignores case as well.
    EXPECT_EQ(findProperty(*cls, "backover")->dispId, 0x68030017);
    EXPECT_EQ(findProperty(*cls, "Version")->dispId, 0x68030000);
    EXPECT_FALSE(findProperty(*cls, "hwnd")->canLet);
    EXPECT_EQ(findEvent(*cls, "Click")->dispId, -600);
    EXPECT_EQ(findEvent(*cls, "MouseOut")->dispId, 8);
    EXPECT_EQ(findEvent(*cls, "MouseDown")->arguments.size(), 4);
    const EnumInfo* types = lib->findEnum("ButtonTypes");
    ASSERT_NE(types, nullptr);
    EXPECT_EQ(types->members.size(), 13);
    // No member has the value 10 although the last one is 14, so a member's position in the list
    // cannot stand in for its value.
    for (const auto& member : types->members)
        EXPECT_NE(member.second, 10);
    EXPECT_EQ(types->members.last(), (QPair<QString, int>("KDE 2", 14)));
}

TEST(ControlByProgId, ServerEntryPointsRegisterAndUnregister) {
    QString error;
    // Asking for the factory first makes the registry load and register the library, so that the
    // unregistering below has something to remove.
    ASSERT_NE(ControlRegistry::instance().factory("Knobfest.Knobwell", &error), nullptr);
    QLibrary lib("knobfest");
    // The full path replaces the bare name, which makes the load independent of the system's
    // library search path.
    lib.setFileName(QCoreApplication::applicationDirPath() + "/libknobfest.so");
    ASSERT_TRUE(lib.load()) << lib.errorString().toStdString();
    auto unregisterServer = reinterpret_cast<ServerFunction>(lib.resolve("DllUnregisterServer"));
    auto registerServer = reinterpret_cast<ServerFunction>(lib.resolve("DllRegisterServer"));
    auto getClassObject =
        reinterpret_cast<GetClassObjectFunction>(lib.resolve("DllGetClassObject"));
    ASSERT_TRUE(unregisterServer && registerServer && getClassObject);
    // The CLSID is accepted in lower case here, while the type library spells it in upper case.
    EXPECT_NE(getClassObject("{6ca53788-9351-4277-90bf-68eb88bcbfe0}"), nullptr);
    EXPECT_EQ(getClassObject("Gaugery.VistaProg"), nullptr);

    EXPECT_EQ(unregisterServer(), 0);
    EXPECT_FALSE(ControlRegistry::instance().isRegistered("Knobfest.Knobwell"));
    QWidget form;
    EXPECT_EQ(ControlRegistry::instance().create("Knobfest.Knobwell", &form, {}, &error), nullptr);
    EXPECT_FALSE(error.isEmpty());
    // Registering again does more than test the entry point: the registry is shared by the whole
    // process, and later tests that create this ProgID depend on it.
    EXPECT_EQ(registerServer(), 0);
    EXPECT_TRUE(ControlRegistry::instance().isRegistered("Knobfest.Knobwell"));
    EXPECT_NE(ControlRegistry::instance().create("Knobfest.Knobwell", &form, {}, &error), nullptr);
}

// A failed creation returns null and reports through the error string, which must name the ProgID
// that was asked for.
TEST(ControlByProgId, UnknownProgIdIsAClearError) {
    QString error;
    QWidget form;
    EXPECT_EQ(ControlRegistry::instance().create("Nowhere.Button", &form, {}, &error), nullptr);
    EXPECT_TRUE(error.contains("Nowhere.Button"));
}

#ifdef HAVE_BEVELON
// Built only when HAVE_BEVELON is defined, since the test needs that library at run time.
TEST(ControlByProgId, Frame3DIsCreatedFromItsLibrary) {
    QWidget form;
    QString error;
    UserControl* control = ControlRegistry::instance().create("Bevelon.Frame3D", &form, {}, &error);
    ASSERT_NE(control, nullptr) << error.toStdString();
    const TypeLibrary* lib = ControlRegistry::instance().typeLibrary("Bevelon.Frame3D", &error);
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(lib->name, "Bevelon");
    ASSERT_NE(lib->findClass("Frame3D"), nullptr);
}
#endif

#ifdef HAVE_GAUGERY
TEST(ControlByProgId, VistaProgIsCreatedFromItsLibrary) {
    QWidget form;
    QString error;
    // The form is the parent, so the control is destroyed with it and needs no delete here.
    UserControl* control =
        ControlRegistry::instance().create("Gaugery.VistaProg", &form, {}, &error);
    ASSERT_NE(control, nullptr) << error.toStdString();
    const TypeLibrary* lib = ControlRegistry::instance().typeLibrary("Gaugery.VistaProg", &error);
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(lib->name, "Gaugery");
    ASSERT_NE(lib->findClass("VistaProg"), nullptr);
}
#endif
