#pragma once
// The push button's colour arithmetic, on 0x00BBGGRR values with integer
// channel arithmetic ("\" truncating toward zero).

#include "controls/Knobwell/KnobwellTypes.h"

#include <cstdint>

namespace cadrelle::controls {

// Each channel moved by amount (halved toward zero first when softBevel);
// with proportional only blue moves by (amount * blue) \ 192. Channels are
// clipped to 255 for a positive amount and to 0 for a negative one.
std::uint32_t shiftColor(std::uint32_t color, int amount, bool proportional, bool softBevel);

// Each channel moved toward white: amount + ((255 - amount) * channel) \ 255,
// at most 255.
std::uint32_t blendColor(std::uint32_t color, int amount);

struct PaletteInputs {
    int colorScheme = color_type::kUseWindows;
    int buttonType = button_type::kWindows32;
    bool softBevel = false;
    std::uint32_t backColor = 0; // OLE colours
    std::uint32_t foreColor = 0;
    std::uint32_t foreOver = 0;
    std::uint32_t maskColor = 0;
    // "Use Container": the parent's background and text colours (RGB).
    std::uint32_t containerBack = 0;
    std::uint32_t containerText = 0;
};

// SetColors: the palette of a colour scheme, system colours taken from the
// container contract's table. An unknown scheme leaves the scheme-specific
// members black; mask and tone are computed for every scheme.
KnobPalette computePalette(const PaletteInputs& in);

} // namespace cadrelle::controls
