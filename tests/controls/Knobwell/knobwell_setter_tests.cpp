/*
 * Calls the property setters directly, through Qt's property system and by interface name, and
 * checks the side effects: which other properties follow, which notices go out, when the button
 * repaints and which error is thrown. Several rules depend on the ambient userMode, so a helper
 * switches between run time (true) and design time (false) on a placed button. A rejected value
 * must leave the property as it was.
 */
#include "KnobwellFixture.h"

#include "platform/activex/ActiveXError.h"

#include <QSignalSpy>

using namespace cadrelle::activex;
using namespace cadrelle::controls;

namespace {
// Changes a copy of the current ambient properties and sets it back, so the display name and the
// font stay as they are.
void setUserMode(Knobwell* k, bool userMode) {
    AmbientProperties a = k->ambient();
    a.userMode = userMode;
    k->setAmbient(a);
}
} // namespace

TEST_F(KnobwellTest, ColoursFollowTheOverColoursOnlyAtDesignTime) {
    place(PropertyBag());
    setUserMode(knob, true);
    // The over colours are set before the base colours, so a base setter that wrongly carried its
    // value over would overwrite the 1 and the 2.
    knob->setBackOver(1);
    knob->setForeOver(2);
    knob->setBackColor(0x112233);
    knob->setForeColor(0x445566);
    EXPECT_EQ(knob->BackOver(), 1u);
    EXPECT_EQ(knob->ForeOver(), 2u);
    setUserMode(knob, false);
    knob->setBackColor(0x778899);
    knob->setForeColor(0xAABBCC);
    EXPECT_EQ(knob->BackOver(), 0x778899u);
    EXPECT_EQ(knob->ForeOver(), 0xAABBCCu);
}

TEST_F(KnobwellTest, JavaMetalMakesTheFontBoldOnlyAtDesignTime) {
    place(PropertyBag());
    knob->setFontBold(false);
    knob->setButtonType(5);
    EXPECT_FALSE(knob->FontBold());
    // Goes back to another look first, so that the second switch to 5 is a real change, this time
    // at design time.
    knob->setButtonType(2);
    setUserMode(knob, false);
    knob->setButtonType(5);
    EXPECT_TRUE(knob->FontBold());
}

TEST_F(KnobwellTest, FontSizeRoundsHalfToEvenAndMousePointerIsSixteenBits) {
    place(PropertyBag());
    // A tie goes to the even neighbour: 10.5 gives 10, but 11.5 gives 12. The other two sizes
    // round to the nearest whole number.
    const std::pair<double, int> sizes[] = {{8.25, 8}, {10.5, 10}, {11.5, 12}, {15.75, 16}};
    for (const auto& [real, whole] : sizes) {
        QFont f = knob->font();
        f.setPointSizeF(real);
        knob->setFontProperty(f);
        EXPECT_EQ(knob->FontSize(), whole) << real;
    }
    knob->setFontSize(12);
    EXPECT_DOUBLE_EQ(knob->font().pointSizeF(), 12.0);
    knob->setMousePointerProperty(11);
    EXPECT_EQ(knob->MousePointer(), 11);
    // Both lie outside the 16-bit range of -32768 to 32767. They must raise an overflow, not wrap
    // round, and the 11 set before has to survive.
    for (int bad : {40000, -40000}) {
        try {
            knob->setMousePointerProperty(bad);
            ADD_FAILURE() << bad;
        } catch (const ActiveXError& e) {
            EXPECT_EQ(e.number(), ActiveXError::kOverflow);
        }
    }
    EXPECT_EQ(knob->MousePointer(), 11);
    EXPECT_EQ(knob->Version(), "2.0.6 B");
}

TEST_F(KnobwellTest, NoticesForStoredPropertiesOnly) {
    place(PropertyBag());
    QSignalSpy spy(knob, &UserControl::propertyChanged);
    knob->setCaption("X");
    knob->setFontBold(true);
    knob->setFontName("Liberation Serif");
    knob->setFontSize(9);
    knob->setFontItalic(true);
    knob->setFontUnderline(true);
    knob->setPicturePosition(1);
    knob->setValue(true);
    QStringList names;
    for (const auto& args : spy)
        names << args.at(0).toString();
    // Eight setters run and three notices come, in the order of the calls; the five font setters
    // raise none.
    EXPECT_EQ(names, (QStringList{"Caption", "PicturePosition", "Value"}));
}

TEST_F(KnobwellTest, ValueRedrawsOnlyAsACheckButton) {
    place(PropertyBag());
    const int painted = knob->paintCount();
    // The value is kept although nothing is repainted: as soon as the button becomes a check
    // button it is drawn down, without a second setValue.
    knob->setValue(true);
    EXPECT_EQ(knob->paintCount(), painted);
    knob->setCheckBoxBehaviour(true);
    EXPECT_EQ(knob->lastState(), 2); // checked shows pressed
    const int after = knob->paintCount();
    knob->setValue(false);
    EXPECT_EQ(knob->paintCount(), after + 1);
    EXPECT_EQ(knob->lastState(), 0);
}

TEST_F(KnobwellTest, HandPointerSetsAndClearsTheCursor) {
    place(PropertyBag());
    knob->setHandPointer(true);
    EXPECT_EQ(knob->MousePointer(), 99);
    // The cursor is made from the icon image, with its hot spot in the top left corner. Clearing
    // the hand pointer drops the icon and brings back the arrow.
    EXPECT_EQ(knob->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(knob->cursor().hotSpot(), QPoint(0, 0));
    knob->setHandPointer(false);
    EXPECT_EQ(knob->MousePointer(), 1);
    EXPECT_TRUE(knob->MouseIcon().isNone());
    EXPECT_EQ(knob->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(KnobwellTest, PropertiesAreReachableByName) {
    place(PropertyBag());
    // setProperty returns true only for a property declared in the class; an unknown name would
    // become a dynamic property and return false.
    EXPECT_TRUE(knob->setProperty("Caption", QStringLiteral("Fermer")));
    EXPECT_EQ(knob->Caption(), "Fermer");
    EXPECT_TRUE(knob->setProperty("ButtonType", 14));
    EXPECT_EQ(knob->property("ButtonType").toInt(), 14);
    EXPECT_EQ(knob->property("Version").toString(), "2.0.6 B");
}

TEST_F(KnobwellTest, MembersByTheirInterfaceNamesWithoutRegardToCase) {
    place(PropertyBag());
    knob->letProperty("caption", QStringLiteral("&Imprimer"));
    EXPECT_EQ(knob->Caption(), "&Imprimer");
    // Text is converted to the type of the member: "14" becomes the number 14 and "True" a
    // Boolean.
    knob->letProperty("BUTTONTYPE", QStringLiteral("14"));
    EXPECT_EQ(knob->ButtonType(), 14);
    knob->letProperty("backcolor", -2147483633); // a system colour reference
    // -2147483648 + 15 has the bit pattern 0x8000000F. The reference itself is stored, not the
    // colour it stands for.
    EXPECT_EQ(knob->BackColor(), 0x8000000Fu);
    knob->letProperty("Value", QStringLiteral("True"));
    EXPECT_TRUE(knob->Value());
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::red);
    const Picture pic = Picture::fromImage(img);
    knob->letProperty("picturenormal", QVariant::fromValue(pic));
    EXPECT_EQ(knob->PictureNormal(), pic);
    EXPECT_EQ(knob->getProperty("VERSION").toString(), "2.0.6 B");
    EXPECT_EQ(knob->getProperty("hWnd").toInt(), knob->windowHandle());
    const std::pair<const char*, int> failures[] = {
        {"NoSuchThing", ActiveXError::kNoSuchMember},
        {"Version", ActiveXError::kNoSuchMember}, // read-only
        {"font", ActiveXError::kTypeMismatch},    // a text is not a font
    };
    for (const auto& [name, number] : failures) {
        try {
            knob->letProperty(name, QStringLiteral("x"));
            // Records the failure without leaving the loop, so the remaining names are still
            // tried.
            ADD_FAILURE() << name;
        } catch (const ActiveXError& e) {
            EXPECT_EQ(e.number(), number) << name;
        }
    }
    try {
        // The range check also holds for access by name: 70000 is above 32767.
        knob->letProperty("MousePointer", 70000);
        ADD_FAILURE() << "no overflow";
    } catch (const ActiveXError& e) {
        EXPECT_EQ(e.number(), ActiveXError::kOverflow);
    }
}
