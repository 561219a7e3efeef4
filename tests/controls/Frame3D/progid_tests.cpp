// Creation of the frame by ProgID from a program that knows only the
// container layer: the library is found, loaded and asked through its
// exported entry points. Nothing of the library is linked in.
#include "platform/activex/ControlRegistry.h"
#include "platform/activex/UserControl.h"

#include "TestSupport.h"

#include <QLibrary>
#include <QMetaObject>
#include <QWidget>

#include <gtest/gtest.h>

using namespace cadrelle::activex;

namespace {

const QString kProgId = "Bevelon.Frame3D";

// Only the entry-point test opens the library by its path; the other tests hand the registry
// nothing but the ProgID.
QString libraryFile() {
    return cadrelle::testing::binFolder() + "/libbevelon.so";
}

} // namespace

// The bag holds just three entries, so whatever else the frame shows has to come from its defaults
// or its container.
TEST(BevelonByProgId, CreatesAFrameWithItsStoredProperties) {
    PropertyBag bag;
    bag.writeString("caption", "Connexion en cours");
    bag.writeLong("bordertype", 8);
    bag.writeLong("cornerdiameter", 4);
    QString error;
    QWidget form; // the container, whose BackColor a new frame takes
    // frame is declared after form and so destroyed before it. A parent widget deletes the
    // children it still has, which the unique_ptr would then delete a second time.
    std::unique_ptr<UserControl> frame(
        ControlRegistry::instance().create(kProgId, &form, bag, &error));
    ASSERT_TRUE(frame) << error.toStdString();
    EXPECT_STREQ(frame->metaObject()->className(), "cadrelle::frame3d::Frame3D");
    EXPECT_EQ(frame->property("Caption").toString(), "Connexion en cours");
    EXPECT_EQ(frame->property("BorderType").toInt(), 8);
    // The stored cornerdiameter and the CornerRadius property carry the same number: 4 is neither
    // halved on reading nor doubled on saving.
    EXPECT_EQ(frame->property("CornerRadius").toInt(), 4);
    const QColor formColour = form.palette().color(form.backgroundRole());
    // BackColor is packed with red in the low byte: R 0x11, G 0x22, B 0x33 gives 0x332211.
    // Comparing with a QRgb directly would swap red and blue.
    EXPECT_EQ(frame->property("BackColor").toUInt(),
              uint(formColour.red() | formColour.green() << 8 | formColour.blue() << 16));
    // Members are reached by name, as a form calls them.
    EXPECT_TRUE(frame->setProperty("FloodPercent", 150));
    // The write of 150 is accepted and limited to 100, not refused.
    EXPECT_EQ(frame->property("FloodPercent").toInt(), 100);
    EXPECT_TRUE(QMetaObject::invokeMethod(frame.get(), "DrawGradiant"));
    PropertyBag saved;
    frame->writeProperties(saved);
    // Three entries went in and 33 come out, so values that were absent from the first bag are
    // saved too.
    EXPECT_EQ(saved.size(), 33);
    EXPECT_EQ(saved.readLong("CornerDiameter", 0), 4);
    // The library counts its live controls.
    EXPECT_EQ(ControlRegistry::instance().canUnloadNow(kProgId), 1);
    // The frame must be gone before the question is asked again, since its destruction is what
    // turns the answer from 1 to 0.
    frame.reset();
    EXPECT_EQ(ControlRegistry::instance().canUnloadNow(kProgId), 0);
}

TEST(BevelonByProgId, TypeLibraryFacts) {
    const TypeLibrary* library = ControlRegistry::instance().typeLibrary(kProgId);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->name, "Bevelon");
    EXPECT_EQ(library->description, "Bevelon");
    EXPECT_EQ(library->majorVersion, 1);
    EXPECT_EQ(library->minorVersion, 0);
    EXPECT_TRUE(library->flags.contains("control"));
    const ClassInfo* frame = library->findClass("Frame3D");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->progId, kProgId);
    EXPECT_EQ(frame->defaultInterface.name, "_Frame3D");
    EXPECT_EQ(frame->eventInterface.name, "__Frame3D");
    EXPECT_EQ(frame->properties.size(), 38);
    // The ids at the two ends differ by 0x25 = 37, which fits 38 properties numbered downwards.
    // Reordering the list breaks these checks even if every id stays the same.
    EXPECT_EQ(frame->properties.first().name, "BackColor");
    EXPECT_EQ(frame->properties.first().dispId, 0x68030025);
    EXPECT_EQ(frame->properties.last().name, "UseMnemonic");
    EXPECT_EQ(frame->properties.last().dispId, 0x68030000);
    const PropertyInfo* inside = findProperty(*frame, "insidewidth");
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(inside->dispId, 0x68030004);
    EXPECT_FALSE(inside->canLet);
    EXPECT_TRUE(findProperty(*frame, "Font")->canSetRef);
    // The size is asserted, not just expected, because the next lines index the list and must not
    // run on an empty one.
    ASSERT_EQ(frame->methods.size(), 1);
    EXPECT_EQ(frame->methods[0].name, "DrawGradiant");
    EXPECT_EQ(frame->methods[0].dispId, 0x6003002A);
    ASSERT_EQ(frame->events.size(), 8);
    const EventInfo* down = findEvent(*frame, "MouseDown");
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(down->dispId, 3);
    ASSERT_EQ(down->arguments.size(), 4);
    EXPECT_EQ(down->arguments[0].name, "Button");
    EXPECT_EQ(down->arguments[0].type, "Integer");
    EXPECT_EQ(down->arguments[3].type, "Single");
    EXPECT_TRUE(down->arguments[3].byRef);
    const EnumInfo* borders = library->findEnum("enuBorderTypes");
    ASSERT_NE(borders, nullptr);
    ASSERT_EQ(borders->members.size(), 14);
    // Members are numbered from 0, so the last of the 14 sits at index 13 and also has the value
    // 13.
    EXPECT_EQ(borders->members[13], qMakePair(QString("rNone Border"), 13));
    EXPECT_EQ(library->findEnum("enuFillGradient")->members[2].first, "Fill Vertical");
}

TEST(BevelonByProgId, EntryPointsRegisterAndUnregister) {
    QLibrary library(libraryFile());
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    auto getClassObject =
        reinterpret_cast<GetClassObjectFunction>(library.resolve("DllGetClassObject"));
    auto registerServer = reinterpret_cast<ServerFunction>(library.resolve("DllRegisterServer"));
    auto unregisterServer =
        reinterpret_cast<ServerFunction>(library.resolve("DllUnregisterServer"));
    ASSERT_TRUE(getClassObject && registerServer && unregisterServer);

    ClassFactory* byProgId = getClassObject("bevelon.frame3d");
    ASSERT_NE(byProgId, nullptr);
    // The ProgID matches in lower case, and the class id must lead to the very same factory
    // object. The temporary byte array lives until the end of the full expression, so the pointer
    // stays valid during the call.
    EXPECT_EQ(getClassObject(byProgId->classId().toUtf8().constData()), byProgId);
    EXPECT_EQ(getClassObject("Knobfest.Knobwell"), nullptr);
    EXPECT_EQ(getClassObject(nullptr), nullptr);

    // Registration is state of the whole process, so the class has to be registered again before
    // the test ends. Up to that point only EXPECT is used: a failing ASSERT would return early and
    // leave the class unregistered for later tests.
    EXPECT_EQ(unregisterServer(), 0);
    EXPECT_FALSE(ControlRegistry::instance().isRegistered(kProgId));
    QString error;
    QWidget form;
    EXPECT_EQ(ControlRegistry::instance().create(kProgId, &form, {}, &error), nullptr);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(registerServer(), 0);
    EXPECT_TRUE(ControlRegistry::instance().isRegistered(kProgId));
    std::unique_ptr<UserControl> frame(ControlRegistry::instance().create(kProgId, &form));
    EXPECT_TRUE(frame);
}

TEST(BevelonByProgId, EventsReachTheHost) {
    QWidget form;
    std::unique_ptr<UserControl> frame(ControlRegistry::instance().create(kProgId, &form));
    ASSERT_TRUE(frame);
    QStringList raised;
    // The argument list arrives by non-const reference, so a handler could change it; this one
    // records only the name.
    QObject::connect(frame.get(), &UserControl::eventRaised,
                     [&](const QString& name, QVariantList&) { raised << name; });
    frame->accessKeyPress('c');
    // Comparing the whole list also catches a second Click or an additional event.
    EXPECT_EQ(raised, QStringList{"Click"});
}
