/*
 * Turns a colour scheme and a few input colours into the set of shades the button is painted with,
 * handling red, green and blue as separate integers. The face colour is settled first, because the
 * custom and container schemes derive their bevel shades from it, and the tone is derived from it
 * under every scheme. No state is kept here, so equal inputs and an equal system colour table give
 * an equal palette.
 */
#include "controls/Knobwell/ColorMath.h"

#include "platform/activex/OleColor.h"

namespace cadrelle::controls {

namespace {
int red(std::uint32_t c) {
    return static_cast<int>(c & 255u);
}
int green(std::uint32_t c) {
    return static_cast<int>((c >> 8) & 255u);
}
int blue(std::uint32_t c) {
    return static_cast<int>((c >> 16) & 255u);
}
// Adds the channels without masking, so each must already lie in 0 to 255; a value outside would
// carry into or borrow from its neighbour.
std::uint32_t pack(int r, int g, int b) {
    return static_cast<std::uint32_t>(r) + static_cast<std::uint32_t>(g) * 256u +
           static_cast<std::uint32_t>(b) * 65536u;
}
std::uint32_t sys(int index) {
    return activex::systemColor(index).value_or(0u);
}
} // namespace

std::uint32_t shiftColor(std::uint32_t color, int amount, bool proportional, bool softBevel) {
    // Integer halving drops the fraction: 31 becomes 15 and -64 becomes -32.
    if (softBevel)
        amount = amount / 2;
    int r = red(color) + amount;
    int g = green(color) + amount;
    // With amount 48 and proportional set, a blue of 192 rises by 48, a blue of 64 by 16, and a
    // blue of 0 stays put.
    int b = proportional ? blue(color) + (amount * blue(color)) / 192 : blue(color) + amount;
    auto clip = [amount](int& ch) {
        // The sign of amount tells which bound can be crossed, so one test per direction is enough
        // to satisfy pack.
        if (amount > 0 && ch > 255)
            ch = 255;
        if (amount < 0 && ch < 0)
            ch = 0;
    };
    clip(r);
    clip(g);
    clip(b);
    return pack(r, g, b);
}

std::uint32_t blendColor(std::uint32_t color, int amount) {
    auto ch = [amount](int v) {
        // For amount 176, a channel of 0 becomes 176, 128 becomes 176 + 39 = 215, and 255 stays
        // 255.
        const int out = amount + ((255 - amount) * v) / 255;
        return out > 255 ? 255 : out;
    };
    return pack(ch(red(color)), ch(green(color)), ch(blue(color)));
}

KnobPalette computePalette(const PaletteInputs& in) {
    using activex::translateOleColorOrBlack;
    auto S = [&](std::uint32_t c, int a) { return shiftColor(c, a, false, in.softBevel); };
    KnobPalette p;
    switch (in.colorScheme) {
    case color_type::kUseWindows:
        p.face = sys(activex::syscolor::kButtonFace);
        p.light = sys(activex::syscolor::kLight3D);
        p.highlight = sys(activex::syscolor::kButtonHighlight);
        p.shadow = sys(activex::syscolor::kButtonShadow);
        p.darkShadow = sys(activex::syscolor::kDarkShadow3D);
        p.text = sys(activex::syscolor::kButtonText);
        p.textOver = sys(activex::syscolor::kButtonText);
        p.hotFrame = sys(activex::syscolor::kHighlight);
        p.hotFill = blendColor(sys(activex::syscolor::kHighlight), 176);
        break;
    case color_type::kCustom:
        // The OLE colour is resolved to plain RGB before S uses it, because S reads the low three
        // bytes as channels. A face channel of 192 then gives 223, 239, 128 and 0 for the four
        // bevel shades without softBevel.
        p.face = translateOleColorOrBlack(in.backColor);
        p.light = S(p.face, 31);
        p.highlight = S(p.face, 47);
        p.shadow = S(p.face, -64);
        p.darkShadow = S(p.face, -192);
        p.text = translateOleColorOrBlack(in.foreColor);
        p.textOver = translateOleColorOrBlack(in.foreOver);
        p.hotFrame = S(p.face, -128);
        p.hotFill = p.face;
        break;
    case color_type::kForceStandard:
        p.face = 12632256u;
        p.light = 14671839u;
        p.highlight = 16777215u;
        p.shadow = 8421504u;
        p.darkShadow = 0u;
        p.text = 0u;
        p.textOver = 0u;
        p.hotFrame = 8388608u;
        p.hotFill = 13741485u;
        break;
    case color_type::kUseContainer:
        // The container's colours arrive as RGB already, so they are used without translation.
        p.face = in.containerBack;
        p.light = S(p.face, 31);
        p.highlight = S(p.face, 47);
        p.shadow = S(p.face, -64);
        p.darkShadow = S(p.face, -192);
        p.text = in.containerText;
        p.textOver = in.containerText;
        p.hotFrame = sys(activex::syscolor::kHighlight);
        p.hotFill = blendColor(sys(activex::syscolor::kHighlight), 176);
        break;
    default:
        break;
    }
    p.maskRgb = translateOleColorOrBlack(in.maskColor);
    p.tone = shiftColor(p.face, 48, in.buttonType == button_type::kWindowsXP, in.softBevel);
    return p;
}

} // namespace cadrelle::controls
