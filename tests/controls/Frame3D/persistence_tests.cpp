// Frame3D: a newly placed frame, the property bag both ways, and the
// setters' rules.
#include "FrameFixture.h"

#include "controls/Frame3D/CaptionLabel.h"
#include "platform/activex/ActiveXError.h"

#include <QSignalSpy>

using cadrelle::activex::ActiveXError;
using cadrelle::activex::Picture;
using cadrelle::activex::PropertyBag;
using cadrelle::frame3d::Frame3D;

namespace {

// The 33 keys in the order in which writeProperties must put them. The round trip compares this
// list with the bag's keys as a whole, so a new property has to be added at its exact position and
// in this spelling.
const QStringList kKeysInOrder{
    "BorderType",      "BevelWidth",   "BevelInner",        "Caption3D",      "CaptionAlignment",
    "CaptionLocation", "BackColor",    "CornerDiameter",    "FillColor",      "FillStyle",
    "DrawStyle",       "FloodPercent", "FloodShowPct",      "FloodType",      "FloodColor",
    "FillGradient",    "MousePointer", "MouseIcon",         "Picture",        "Border3DHighlight",
    "Border3DShadow",  "Enabled",      "CaptionMAlignment", "Font",           "FontBold",
    "FontItalic",      "FontName",     "FontSize",          "FontStrikethru", "FontUnderline",
    "ForeColor",       "Caption",      "UseMnemonic"};

// Every key with a value unlike its default, in lower case as the web
// client's stored forms hold them.
PropertyBag customBag() {
    PropertyBag bag;
    // Several values lie outside what the setters let through, such as a bevel width of 1 and a
    // percentage of 150, so the round trip can show that reading does not adjust them.
    bag.writeLong("bordertype", 12);
    bag.writeLong("bevelwidth", 1);
    bag.writeLong("bevelinner", 2);
    bag.writeLong("caption3d", 1);
    bag.writeLong("captionalignment", 4);
    bag.writeLong("captionlocation", 1);
    bag.writeLong("backcolor", 0x00123456);
    bag.writeLong("cornerdiameter", 5);
    bag.writeLong("fillcolor", 0x00808080);
    bag.writeInteger("fillstyle", 0);
    bag.writeInteger("drawstyle", 2);
    bag.writeLong("floodpercent", 150);
    // This has to be false: with true the percentage text would replace the caption, and the
    // stored caption could not survive the round trip.
    bag.writeBool("floodshowpct", false);
    bag.writeLong("floodtype", 1);
    bag.writeLong("floodcolor", 0x0000FF00);
    bag.writeLong("fillgradient", 2);
    bag.writeInteger("mousepointer", 2);
    bag.writePicture("mouseicon", Picture::empty());
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    bag.writePicture("picture", Picture::fromImage(image));
    bag.writeLong("border3dhighlight", 0x00FFFFFF);
    bag.writeLong("border3dshadow", 0x00404040);
    bag.writeBool("enabled", false);
    bag.writeInteger("captionmalignment", 2);
    // The font object names another family than "fontname" below, which lets the round trip show
    // that the separate key wins.
    bag.writeFont("font", QFont("Arial"));
    bag.writeBool("fontbold", true);
    bag.writeBool("fontitalic", true);
    bag.writeString("fontname", "Liberation Serif");
    bag.writeSingle("fontsize", 15.75f);
    bag.writeBool("fontstrikethru", true);
    bag.writeBool("fontunderline", true);
    bag.writeLong("forecolor", 0x00C0E0FF);
    bag.writeString("caption", "Connexion & suite");
    bag.writeBool("usemnemonic", true);
    return bag;
}

} // namespace

TEST_F(FrameTest, NewlyPlacedFrameTakesItsDefaults) {
    // The argument is the back colour that the container offers, and the new frame takes it over
    // as its own BackColor.
    auto frame = placeNew(0x00E0E0E0);
    EXPECT_EQ(frame->BorderType(), 1);
    EXPECT_EQ(frame->BevelWidth(), 3);
    EXPECT_EQ(frame->BevelInner(), 0);
    EXPECT_EQ(frame->Caption3D(), 0);
    EXPECT_EQ(frame->CaptionAlignment(), 0);
    EXPECT_EQ(frame->CaptionLocation(), 0);
    EXPECT_EQ(frame->FillGradient(), 0);
    EXPECT_EQ(frame->BackColor(), 0x00E0E0E0u);
    EXPECT_EQ(frame->Border3DHighlight(), 0x80000014u);
    EXPECT_EQ(frame->Border3DShadow(), 0x80000010u);
    EXPECT_TRUE(frame->Enabled());
    EXPECT_EQ(frame->FloodPercent(), 0);
    EXPECT_FALSE(frame->FloodShowPct());
    EXPECT_EQ(frame->FloodType(), 0);
    EXPECT_EQ(frame->FillColor(), 0x00FFC19Fu);
    EXPECT_EQ(frame->FloodColor(), 0x00FFC19Fu);
    // The radius is the stored quantity and the diameter is its double; both are set together for
    // a new frame.
    EXPECT_EQ(frame->CornerRadius(), 7);
    EXPECT_EQ(frame->CornerDiameter(), 14);
    EXPECT_FALSE(frame->UseMnemonic());
    EXPECT_FALSE(frame->lblCaptionShadow()->useMnemonic());
    // The shadow label is coloured with the border highlight from the start, not with the text
    // colour.
    EXPECT_EQ(frame->lblCaptionShadow()->foreColor(), 0x80000014u);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(FrameTest, ContainerWithoutBackColorShowsTheBoxAndLeavesBlack) {
    // With no back colour on offer the request fails with error 438. The colour stays 0 and the
    // error is both shown and logged.
    auto frame = placeNew(std::nullopt);
    EXPECT_EQ(frame->BackColor(), 0u);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains("Function: UserControl_InitProperties"));
    // The handler ran to its end.
    EXPECT_EQ(frame->CornerDiameter(), 14);
    ASSERT_EQ(logLines().size(), 1);
    EXPECT_TRUE(logLines()[0].contains("\"438\""));
}

TEST_F(FrameTest, EmptyBagGivesTheDefaultsOfANewFrameButUseMnemonic) {
    auto fresh = placeNew();
    auto loaded = load(PropertyBag());
    // Goes through Qt's property names so that one loop covers all types. The names must match the
    // declared ones exactly: an unknown name gives an invalid QVariant on both sides, and two of
    // those compare equal.
    for (const char* name :
         {"BorderType", "BevelWidth", "BevelInner", "Caption3D", "CaptionAlignment",
          "CaptionLocation", "BackColor", "Border3DHighlight", "Border3DShadow", "Enabled",
          "CornerRadius", "FloodPercent", "FloodShowPct", "FloodType", "FloodColor", "FillGradient",
          "FillColor", "FillStyle", "DrawStyle"})
        EXPECT_EQ(loaded->property(name), fresh->property(name)) << name;
    EXPECT_EQ(loaded->CornerDiameter(), 14);
    // The labels keep their design-time setting.
    EXPECT_TRUE(loaded->UseMnemonic());
    EXPECT_FALSE(fresh->UseMnemonic());
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(FrameTest, KeysInAnyCaseAndAFullRoundTrip) {
    auto frame = load(customBag());
    ASSERT_TRUE(boxes.isEmpty()) << boxes.join("|").toStdString();
    EXPECT_EQ(frame->BorderType(), 12);
    EXPECT_EQ(frame->BevelWidth(), 1); // no minimum when read
    EXPECT_EQ(frame->BevelInner(), 2);
    EXPECT_EQ(frame->CaptionLocation(), 1);
    EXPECT_EQ(frame->BackColor(), 0x00123456u);
    // The key called CornerDiameter holds the radius, so the stored 5 reads back as radius 5 and
    // diameter 10.
    EXPECT_EQ(frame->CornerRadius(), 5);
    EXPECT_EQ(frame->CornerDiameter(), 10);
    EXPECT_EQ(frame->FloodPercent(), 150); // not clamped when read
    EXPECT_EQ(frame->FillStyle(), 0);
    EXPECT_EQ(frame->DrawStyle(), 2);
    EXPECT_EQ(frame->MousePointer(), 2);
    EXPECT_FALSE(frame->Enabled());
    EXPECT_EQ(frame->CaptionMAlignment(), 2);
    EXPECT_EQ(frame->FontName(), "Liberation Serif");
    EXPECT_TRUE(frame->FontBold());
    // The label keeps the exact 15.75 points, while the FontSize property gives a rounded whole
    // number. The saved value must come from the label, or 15.75 would turn into 16 with the first
    // save.
    EXPECT_EQ(frame->lblCaption()->font().pointSizeF(), 15.75);
    EXPECT_EQ(frame->FontSize(), 16);
    EXPECT_EQ(frame->ForeColor(), 0x00C0E0FFu);
    EXPECT_EQ(frame->Caption(), "Connexion & suite");
    // The shadow label copies the caption label, in the highlight colour.
    const auto* shadow = frame->lblCaptionShadow();
    EXPECT_EQ(shadow->caption(), "Connexion & suite");
    EXPECT_EQ(shadow->font(), frame->lblCaption()->font());
    // The shadow follows CaptionMAlignment, the alignment of lines inside the label, and not
    // CaptionAlignment, which was 4.
    EXPECT_EQ(shadow->captionAlignment(), 2);
    EXPECT_TRUE(shadow->useMnemonic());
    EXPECT_EQ(shadow->foreColor(), 0x00FFFFFFu);

    PropertyBag written;
    frame->writeProperties(written);
    // The bag was read with lower-case keys but is written in the full spelling and in the fixed
    // order.
    EXPECT_EQ(written.keys(), kKeysInOrder);
    const PropertyBag original = customBag();
    for (const QString& key : kKeysInOrder) {
        if (key == "Font" || key == "MouseIcon" || key == "Picture")
            continue; // objects, compared below
        // The original's keys are in lower case, so this comparison also relies on the bag
        // ignoring case when it looks up a value.
        EXPECT_EQ(written.value(key), original.value(key)) << key.toStdString();
    }
    EXPECT_EQ(written.readFont("Font", QFont()).family(), "Liberation Serif");
    EXPECT_TRUE(written.readPicture("MouseIcon", Picture()).isEmpty());
    EXPECT_EQ(written.readPicture("Picture", Picture()).image(),
              original.readPicture("picture", Picture()).image());
    EXPECT_EQ(written.readPicture("Picture", Picture()), frame->Picture());
    // Stored types: 16-bit integers, a single, Booleans.
    EXPECT_EQ(written.value("FillStyle").typeId(), QMetaType::Short);
    EXPECT_EQ(written.value("MousePointer").typeId(), QMetaType::Short);
    EXPECT_EQ(written.value("FontSize").typeId(), QMetaType::Float);
    EXPECT_EQ(written.value("Enabled").typeId(), QMetaType::Bool);
    EXPECT_EQ(written.value("BackColor").typeId(), QMetaType::Int);
}

TEST_F(FrameTest, NoPictureIsStoredAsAnEmptyPicture) {
    auto frame = placeNew();
    PropertyBag bag;
    frame->writeProperties(bag);
    // Without a picture the keys are still written. The count matches the key list, so nothing is
    // left out for being empty.
    ASSERT_EQ(bag.size(), 33);
    EXPECT_TRUE(bag.readPicture("Picture", Picture()).isEmpty());
    EXPECT_TRUE(bag.readPicture("MouseIcon", Picture()).isEmpty());
    // The fallback is 0, so 7 can only come from the bag.
    EXPECT_EQ(bag.readLong("CornerDiameter", 0), 7); // the radius
}

TEST_F(FrameTest, ABadValueIsLoggedAndTheReadingGoesOn) {
    PropertyBag bag;
    // Text that is not a number gives a type mismatch, error 13, for this key alone. The two keys
    // below must still arrive.
    bag.writeString("CornerDiameter", "rond");
    bag.writeLong("FloodPercent", 42);
    bag.writeLong("BorderType", 8);
    auto frame = load(bag);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith("Error occured: 13\r\n"));
    EXPECT_TRUE(boxes[0].endsWith("Function: UserControl_ReadProperties"));
    const QStringList lines = logLines();
    // One bad value makes one box and one log line, so the error is not reported again for the
    // keys that are read afterwards.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains("\"Bevelon\",\"UserControl_ReadProperties\""));
    EXPECT_EQ(frame->FloodPercent(), 42);
    EXPECT_EQ(frame->BorderType(), 8);
}

TEST_F(FrameTest, AStoredRadiusWhoseDoubleOverflowsKeepsTheDiameter) {
    PropertyBag bag;
    // The smallest radius whose double, 2147483648, no longer fits in 32 bits.
    bag.writeLong("CornerDiameter", 1073741824);
    bag.writeLong("FloodPercent", 3);
    auto frame = load(bag);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith("Error occured: 6\r\n"));
    // When reading, the radius is stored before it is doubled, so it keeps the new value while the
    // diameter stays at 0. The setter behaves differently and changes neither.
    EXPECT_EQ(frame->CornerRadius(), 1073741824);
    EXPECT_EQ(frame->CornerDiameter(), 0);
    EXPECT_EQ(frame->FloodPercent(), 3);
}

TEST_F(FrameTest, StoredFontSizesReadRoundedHalfToEven) {
    // 10.5 and 11.5 are the telling cases: both lie half way and go to the even neighbour, 10 and
    // 12. Ordinary rounding would give 11 for the first.
    const std::pair<float, int> cases[] = {{15.75f, 16}, {8.25f, 8}, {10.5f, 10}, {11.5f, 12}};
    for (const auto& [stored, read] : cases) {
        PropertyBag bag;
        bag.writeSingle("FontSize", stored);
        auto frame = load(bag);
        EXPECT_EQ(frame->FontSize(), read) << stored;
        // Only the property is rounded; the font in use keeps the stored size, in the shadow label
        // too.
        EXPECT_FLOAT_EQ(float(frame->lblCaptionShadow()->font().pointSizeF()), stored);
    }
}

TEST_F(FrameTest, StoredPercentageCaptionReplacesTheCaption) {
    PropertyBag bag;
    bag.writeBool("FloodShowPct", true);
    bag.writeLong("FloodPercent", 7);
    bag.writeString("Caption", "Ancien");
    auto frame = load(bag);
    // The caption "Ancien" is lost for good: the percentage takes its place in both labels, and
    // the last check shows that saving writes "7%".
    EXPECT_EQ(frame->Caption(), "7%");
    EXPECT_EQ(frame->lblCaptionShadow()->caption(), "7%");
    PropertyBag written;
    frame->writeProperties(written);
    EXPECT_EQ(written.readString("Caption", {}), "7%");
}

TEST_F(FrameTest, SetterClampsAndConversions) {
    auto frame = placeNew();
    for (const auto& [given, stored] :
         {std::pair{2, 3}, std::pair{0, 3}, std::pair{-4, 3}, std::pair{3, 3}, std::pair{9, 9}}) {
        frame->setBevelWidth(given);
        EXPECT_EQ(frame->BevelWidth(), stored) << given;
    }
    for (const auto& [given, stored] : {std::pair{150, 100}, std::pair{-5, 0}, std::pair{100, 100},
                                        std::pair{0, 0}, std::pair{45, 45}}) {
        frame->setFloodPercent(given);
        EXPECT_EQ(frame->FloodPercent(), stored) << given;
    }
    // 16-bit conversions fail with overflow, values the runtime refuses with
    // 380; nothing changes.
    auto errorOf = [](auto&& call) {
        try {
            call();
        } catch (const ActiveXError& e) {
            return e.number();
        }
        return 0;
    };
    EXPECT_EQ(errorOf([&] { frame->setCaptionMAlignment(40000); }), 6);
    EXPECT_EQ(errorOf([&] { frame->setDrawStyle(-40000); }), 6);
    EXPECT_EQ(errorOf([&] { frame->setFillStyle(70000); }), 6);
    // 32768 is the first value above the 16-bit range, so it pins the exact upper limit.
    EXPECT_EQ(errorOf([&] { frame->setMousePointerProperty(32768); }), 6);
    // 8 fits in 16 bits and so passes the conversion, but it is not a valid fill style. 70000
    // above fails earlier, in the conversion, and so gives 6 and not 380.
    EXPECT_EQ(errorOf([&] { frame->setFillStyle(8); }), 380);
    EXPECT_EQ(errorOf([&] { frame->setCornerRadius(1073741824); }), 6);
    EXPECT_EQ(errorOf([&] { frame->setCornerRadius(-1073741825); }), 6);
    // The doubling is checked before anything is stored, so a refused radius leaves both the
    // radius and the diameter as they were.
    EXPECT_EQ(frame->CornerRadius(), 7);
    EXPECT_EQ(frame->CornerDiameter(), 14);
    EXPECT_EQ(frame->CaptionMAlignment(), 0);
    EXPECT_EQ(frame->FillStyle(), 1);
    EXPECT_TRUE(boxes.isEmpty()); // setters trap nothing
}

TEST_F(FrameTest, SettersNotifyTheContainer) {
    auto frame = placeNew();
    // The spy starts after the frame is placed, so only the setters below are counted. The list
    // comparison then demands exactly one notice from each, in call order.
    QSignalSpy spy(frame.get(), &Frame3D::propertyChanged);
    frame->setCornerRadius(5);
    frame->setBorderType(3);
    frame->setFloodShowPct(true);
    frame->setForeColor(0xFF);
    frame->setFontUnderline(true);
    QStringList names;
    for (const auto& args : spy)
        names << args.at(0).toString();
    // Setting the radius is announced as CornerDiameter, the name under which it is stored, even
    // though the saved value is the radius 5 and the diameter reads 10.
    EXPECT_EQ(names, (QStringList{"CornerDiameter", "BorderType", "FloodShowPct", "ForeColor",
                                  "FontUnderline"}));
    EXPECT_EQ(frame->CornerDiameter(), 10);
    PropertyBag bag;
    frame->writeProperties(bag);
    EXPECT_EQ(bag.readLong("CornerDiameter", 0), 5);
}

TEST_F(FrameTest, CaptionAndPercentageTexts) {
    auto frame = placeNew();
    frame->setCaption("Connexion en cours");
    EXPECT_EQ(frame->lblCaptionShadow()->caption(), "Connexion en cours");
    // The blank patch never takes the text; it only covers the border behind the caption.
    EXPECT_TRUE(frame->lblCaptionBlank()->caption().isEmpty());
    frame->setFloodPercent(7);
    frame->setFloodShowPct(true);
    EXPECT_EQ(frame->Caption(), "7%");
    EXPECT_EQ(frame->lblCaptionShadow()->caption(), "7%");
    frame->setFloodShowPct(false);
    // Switching the percentage off clears the caption. The earlier "Connexion en cours" is not
    // kept anywhere and does not return.
    EXPECT_TRUE(frame->Caption().isEmpty());
    EXPECT_TRUE(frame->lblCaptionShadow()->caption().isEmpty());
    // While shown, every flood drawing rewrites the percentage.
    frame->setFloodShowPct(true);
    frame->setFloodPercent(0);
    // Shows that 0 is written as a text too, and that the caption follows the percentage without a
    // further call to setFloodShowPct.
    EXPECT_EQ(frame->Caption(), "0%");
}

TEST_F(FrameTest, ColoursOfTheLabels) {
    auto frame = placeNew();
    frame->setForeColor(0x000000FF);
    EXPECT_EQ(frame->lblCaption()->foreColor(), 0x000000FFu);
    // The text colour reaches the caption label only. The shadow label takes its colour from the
    // border highlight, whether that is set later or read from a bag.
    EXPECT_EQ(frame->lblCaptionShadow()->foreColor(), 0x80000014u);
    frame->setBorder3DHighlight(0x0000FF00);
    EXPECT_EQ(frame->lblCaptionShadow()->foreColor(), 0x0000FF00u);
    PropertyBag bag;
    bag.writeLong("Border3DHighlight", 0x00ABCDEF);
    auto loaded = load(bag);
    EXPECT_EQ(loaded->lblCaptionShadow()->foreColor(), 0x00ABCDEFu);
}

TEST_F(FrameTest, AmpersandsShowAsTypedWithoutMnemonics) {
    auto frame = placeNew();
    frame->setCaption("R&D && co");
    // A label that read mnemonics itself would swallow the single ampersand, so the text it holds
    // is checked apart from the caption.
    EXPECT_EQ(frame->lblCaption()->text(), "R&D && co");
    frame->setUseMnemonic(true);
    // With mnemonics on, a single ampersand disappears and a double one becomes one. Caption()
    // still returns the text as it was typed, so switching the setting back loses nothing.
    EXPECT_EQ(frame->lblCaption()->text(), "RD & co");
    EXPECT_EQ(frame->Caption(), "R&D && co");
}
