#pragma once
// OLE colours: 0x00BBGGRR values, or system-colour references with the top
// bit set (0x80000000 + index). System colours come from one fixed table of
// 31 entries (indexes 0 to 30) that a test or a host may replace; nothing
// here ever asks the desktop, so drawings are the same on every machine.

#include <array>
#include <cstdint>
#include <optional>

namespace cadrelle::activex {

using SystemColorTable = std::array<std::uint32_t, 31>;

// Index names used by the controls.
namespace syscolor {
constexpr int kHighlight = 13;
constexpr int kButtonFace = 15;
constexpr int kButtonShadow = 16;
constexpr int kButtonText = 18;
constexpr int kButtonHighlight = 20;
constexpr int kDarkShadow3D = 21;
constexpr int kLight3D = 22;
} // namespace syscolor

// The built-in table: the classic light-grey desktop scheme (button face
// R240 G240 B240, shadow R160 G160 B160, highlight white, dark shadow
// R105 G105 B105, 3D light R227 G227 B227, selection R51 G153 B255).
const SystemColorTable& defaultSystemColors();

// The table in use; installSystemColors replaces it for the whole process,
// resetSystemColors goes back to the built-in one.
const SystemColorTable& systemColors();
void installSystemColors(const SystemColorTable& table);
void resetSystemColors();

// The colour of a system index; nothing for an index outside 0..30.
std::optional<std::uint32_t> systemColor(int index);

// A system-colour reference for index (0x80000000 + index).
constexpr std::uint32_t systemColorRef(int index) {
    return 0x80000000u | static_cast<std::uint32_t>(index);
}

// The RGB value of an OLE colour: a plain value (top byte 0) comes back
// unchanged, a system reference is looked up, a palette-relative value
// (top byte 2) keeps its low 24 bits. Anything else cannot be translated:
// nothing is returned.
std::optional<std::uint32_t> translateOleColor(std::uint32_t oleColor);

// translateOleColor, with black (0) for a colour that cannot be translated.
std::uint32_t translateOleColorOrBlack(std::uint32_t oleColor);

} // namespace cadrelle::activex
