/*
 * Fills property bags by hand, lets the button read them and compares its properties, then lets it
 * write a bag and checks the keys, their order and the stored types. Reading goes key by key and
 * ends with a step that derives the access key from the caption; a value that cannot be converted
 * ends the read at that key. A new instance takes another path, initProperties, which draws
 * caption and font from the ambient properties instead of a bag. The fixture supplies the button
 * and its parent form.
 */
#include "KnobwellFixture.h"

#include "platform/activex/ActiveXError.h"

#include <QSignalSpy>

using namespace cadrelle::activex;
using namespace cadrelle::controls;

// Apart from HAND, the plain values differ from the read defaults (BTYPE 7 instead of 2, COLTYPE 2
// instead of 1, FOCUSR False instead of True), so a key the reader skips shows up as a failed
// check.
TEST_F(KnobwellTest, EveryKeyRoundTripsAndIsFoundInLowerCase) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(9.75);
    font.setBold(true);
    const Picture normal = solidPicture(16, 16, Qt::red);
    const Picture over = solidPicture(16, 16, Qt::blue);
    const Picture icon = solidPicture(32, 32, Qt::green);
    PropertyBag bag; // lower-case keys, as the programs' forms store them
    bag.writeLong("btype", 7);
    bag.writeString("tx", "&Valider");
    bag.writeBool("enab", false);
    bag.writeFont("font", font);
    bag.writeLong("coltype", 2);
    bag.writeBool("focusr", false);
    // The five colours are all different, so two keys swapped in the reader or the writer cannot
    // pass unnoticed.
    bag.writeLong("bcol", 0x00E0FFFF);
    bag.writeLong("bcolo", 0x0000FF00);
    bag.writeLong("fcol", 0x00000080);
    bag.writeLong("fcolo", 0x00FF0000);
    bag.writeLong("mcol", 0x00FF00FF);
    bag.writeInteger("mptr", 2);
    bag.writePicture("micon", icon);
    bag.writePicture("picn", normal);
    bag.writePicture("pich", over);
    bag.writeBool("umcol", false);
    bag.writeBool("soft", true);
    bag.writeLong("picpos", 2);
    bag.writeBool("ngrey", true);
    bag.writeLong("fx", 3);
    bag.writeBool("hand", false);
    bag.writeBool("check", true);
    bag.writeBool("value", true);
    knob->readProperties(bag);

    EXPECT_EQ(knob->ButtonType(), 7);
    EXPECT_EQ(knob->Caption(), "&Valider");
    EXPECT_FALSE(knob->Enabled());
    EXPECT_FALSE(knob->isEnabled()); // the surface follows
    EXPECT_EQ(knob->FontName(), "Liberation Sans");
    EXPECT_TRUE(knob->FontBold());
    EXPECT_EQ(knob->ColorScheme(), 2);
    EXPECT_FALSE(knob->ShowFocusRect());
    EXPECT_EQ(knob->BackColor(), 0x00E0FFFFu);
    EXPECT_EQ(knob->BackOver(), 0x0000FF00u);
    EXPECT_EQ(knob->ForeColor(), 0x00000080u);
    EXPECT_EQ(knob->ForeOver(), 0x00FF0000u);
    EXPECT_EQ(knob->MaskColor(), 0x00FF00FFu);
    EXPECT_EQ(knob->PictureNormal(), normal);
    EXPECT_EQ(knob->PictureOver(), over);
    EXPECT_EQ(knob->pictureSize(), QSize(16, 16));
    EXPECT_FALSE(knob->UseMaskColor());
    EXPECT_TRUE(knob->SoftBevel());
    EXPECT_EQ(knob->PicturePosition(), 2);
    EXPECT_TRUE(knob->UseGreyscale());
    EXPECT_EQ(knob->SpecialEffect(), 3);
    EXPECT_TRUE(knob->CheckBoxBehaviour());
    EXPECT_TRUE(knob->Value());
    // The letter after the ampersand, in lower case: "&Valider" gives "v".
    EXPECT_EQ(knob->accessKeys(), "v");
    // HAND False overrides MPTR and MICON.
    EXPECT_FALSE(knob->HandPointer());
    EXPECT_EQ(knob->MousePointer(), 1);
    EXPECT_TRUE(knob->MouseIcon().isNone());

    PropertyBag out;
    knob->writeProperties(out);
    // The list comparison is sensitive to order, so it fixes the writing order as well as the
    // upper-case spelling. 23 keys went in and 22 come out: MICON is left out because HAND False
    // cleared the icon.
    EXPECT_EQ(out.keys(),
              (QStringList{"BTYPE",  "TX",    "ENAB", "FONT", "COLTYPE", "FOCUSR", "BCOL",  "BCOLO",
                           "FCOL",   "FCOLO", "MCOL", "MPTR", "PICN",    "PICH",   "UMCOL", "SOFT",
                           "PICPOS", "NGREY", "FX",   "HAND", "CHECK",   "VALUE"}));
    // Read back into a second button: the same values.
    auto* second = new Knobwell(form.get());
    second->readProperties(out);
    EXPECT_EQ(second->ButtonType(), 7);
    EXPECT_EQ(second->Caption(), "&Valider");
    EXPECT_EQ(second->BackOver(), 0x0000FF00u);
    EXPECT_EQ(second->PictureNormal(), normal);
    EXPECT_EQ(second->MousePointer(), 1);
    // The width of the stored value counts, not just the number: BTYPE must stay an Int and MPTR a
    // Short.
    EXPECT_EQ(out.value("BTYPE").typeId(), QMetaType::Int);
    EXPECT_EQ(out.value("MPTR").typeId(), QMetaType::Short);
    EXPECT_EQ(out.value("ENAB").typeId(), QMetaType::Bool);
}

TEST_F(KnobwellTest, MissingKeysGiveTheReadDefaults) {
    const QFont before = knob->font();
    knob->readProperties(PropertyBag());
    EXPECT_EQ(knob->ButtonType(), 2);
    EXPECT_EQ(knob->Caption(), "");
    EXPECT_TRUE(knob->Enabled());
    // Without a FONT key the button keeps an equal font; there is no fixed default to compare
    // with.
    EXPECT_EQ(knob->font(), before);
    EXPECT_EQ(knob->ColorScheme(), 1);
    EXPECT_TRUE(knob->ShowFocusRect());
    EXPECT_EQ(knob->BackColor(), *systemColor(15));
    EXPECT_EQ(knob->BackOver(), *systemColor(15));
    EXPECT_EQ(knob->ForeColor(), *systemColor(18));
    EXPECT_EQ(knob->ForeOver(), *systemColor(18));
    // 12632256 is 0xC0C0C0: 192 * 65536 + 192 * 256 + 192.
    EXPECT_EQ(knob->MaskColor(), 12632256u);
    EXPECT_TRUE(knob->PictureNormal().isNone());
    EXPECT_TRUE(knob->UseMaskColor());
    EXPECT_FALSE(knob->SoftBevel());
    EXPECT_EQ(knob->PicturePosition(), 0);
    EXPECT_FALSE(knob->UseGreyscale());
    EXPECT_EQ(knob->SpecialEffect(), 0);
    EXPECT_FALSE(knob->CheckBoxBehaviour());
    EXPECT_FALSE(knob->Value());
    EXPECT_EQ(knob->MousePointer(), 1); // through HAND False
    // BCOLO defaults to the BackColor just read.
    PropertyBag bag;
    bag.writeLong("BCOL", 0x123456);
    bag.writeLong("FCOL", 0x000099);
    // The button still holds the system colours of the first read, so this shows that a missing
    // BCOLO takes the new BCOL and not the previous BackOver. FCOLO follows FCOL in the same way.
    knob->readProperties(bag);
    EXPECT_EQ(knob->BackOver(), 0x123456u);
    EXPECT_EQ(knob->ForeOver(), 0x000099u);
    // Nothing is written for pictures that are not set.
    PropertyBag out;
    knob->writeProperties(out);
    EXPECT_FALSE(out.contains("PICN"));
    EXPECT_FALSE(out.contains("PICH"));
    EXPECT_FALSE(out.contains("MICON"));
    // The full set of 22 keys less PICN and PICH. MICON is not in that set while HAND is False.
    EXPECT_EQ(out.size(), 20);
}

TEST_F(KnobwellTest, ABadValueStopsTheReadingThere) {
    // PICPOS 3 and SOFT True differ both from the defaults and from the values in the second bag,
    // so "unchanged" can be told from "reset" and from "read".
    PropertyBag first;
    first.writeLong("PICPOS", 3);
    first.writeBool("SOFT", true);
    knob->readProperties(first);
    knob->setCaption("&Avant");

    PropertyBag bag;
    bag.writeLong("BTYPE", 14);
    bag.writeString("TX", "&Suite");
    bag.writeString("COLTYPE", "deux"); // cannot become a number
    bag.writeLong("PICPOS", 1);
    bag.writeBool("SOFT", false);
    try {
        knob->readProperties(bag);
        FAIL() << "no error";
    } catch (const ActiveXError& e) {
        EXPECT_EQ(e.number(), ActiveXError::kTypeMismatch);
    }
    // Nothing is rolled back: after the error the button holds a mixture of new and old
    // properties.
    EXPECT_EQ(knob->ButtonType(), 14); // read before the bad key
    EXPECT_EQ(knob->Caption(), "&Suite");
    EXPECT_EQ(knob->PicturePosition(), 3); // after it: unchanged
    EXPECT_TRUE(knob->SoftBevel());
    // Still the "a" of "&Avant", although the caption is already "&Suite".
    EXPECT_EQ(knob->accessKeys(), "a"); // the final step did not run
}

TEST_F(KnobwellTest, HandTrueGivesTheHandPointerAndANotice) {
    QSignalSpy spy(knob, &UserControl::propertyChanged);
    PropertyBag bag;
    bag.writeInteger("MPTR", 3);
    bag.writeBool("HAND", true);
    knob->readProperties(bag);
    // 99 replaces the 3 stored under MPTR, and the icon is supplied by the button, as the bag
    // holds no MICON.
    EXPECT_EQ(knob->MousePointer(), 99);
    EXPECT_EQ(knob->MouseIcon().type(), Picture::Icon);
    EXPECT_EQ(knob->MouseIcon().image().size(), QSize(32, 32));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), "HandPointer");
}

TEST_F(KnobwellTest, NewInstanceTakesTheAmbientNameAndFont) {
    AmbientProperties amb;
    amb.displayName = "Knobwell1";
    amb.font = QFont(QStringLiteral("Liberation Serif"), 11);
    amb.userMode = false;
    // The ambient properties must be in place before initProperties, which takes the caption and
    // the font from them.
    knob->setAmbient(amb);
    knob->initProperties();
    EXPECT_EQ(knob->Caption(), "Knobwell1");
    EXPECT_EQ(knob->FontName(), "Liberation Serif");
    EXPECT_EQ(knob->ButtonType(), 2);
    EXPECT_EQ(knob->ColorScheme(), 1);
    EXPECT_EQ(knob->BackColor(), *systemColor(15));
    EXPECT_EQ(knob->ForeOver(), *systemColor(18));
    EXPECT_EQ(knob->MaskColor(), 0xC0C0C0u);
}
