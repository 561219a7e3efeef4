#include "platform/activex/OleColor.h"

namespace cadrelle::activex {

namespace {

constexpr std::uint32_t rgb(int r, int g, int b) {
    return static_cast<std::uint32_t>(r | (g << 8) | (b << 16));
}

constexpr SystemColorTable kDefaultTable = {
    rgb(200, 200, 200), // 0 scroll bar
    rgb(0, 0, 0),       // 1 desktop
    rgb(153, 180, 209), // 2 active caption
    rgb(191, 205, 219), // 3 inactive caption
    rgb(240, 240, 240), // 4 menu
    rgb(255, 255, 255), // 5 window
    rgb(100, 100, 100), // 6 window frame
    rgb(0, 0, 0),       // 7 menu text
    rgb(0, 0, 0),       // 8 window text
    rgb(0, 0, 0),       // 9 caption text
    rgb(180, 180, 180), // 10 active border
    rgb(244, 247, 252), // 11 inactive border
    rgb(171, 171, 171), // 12 application workspace
    rgb(51, 153, 255),  // 13 highlight
    rgb(255, 255, 255), // 14 highlight text
    rgb(240, 240, 240), // 15 button face
    rgb(160, 160, 160), // 16 button shadow
    rgb(109, 109, 109), // 17 grey text
    rgb(0, 0, 0),       // 18 button text
    rgb(67, 78, 84),    // 19 inactive caption text
    rgb(255, 255, 255), // 20 button highlight
    rgb(105, 105, 105), // 21 3D dark shadow
    rgb(227, 227, 227), // 22 3D light
    rgb(0, 0, 0),       // 23 tooltip text
    rgb(255, 255, 225), // 24 tooltip back
    rgb(0, 0, 0),       // 25 unused
    rgb(0, 102, 204),   // 26 hot light
    rgb(185, 209, 234), // 27 gradient active caption
    rgb(215, 228, 242), // 28 gradient inactive caption
    rgb(51, 153, 255),  // 29 menu highlight
    rgb(240, 240, 240), // 30 menu bar
};

SystemColorTable& currentTable() {
    static SystemColorTable table = kDefaultTable;
    return table;
}

} // namespace

const SystemColorTable& defaultSystemColors() {
    return kDefaultTable;
}

const SystemColorTable& systemColors() {
    return currentTable();
}

void installSystemColors(const SystemColorTable& table) {
    currentTable() = table;
}

void resetSystemColors() {
    currentTable() = kDefaultTable;
}

std::optional<std::uint32_t> systemColor(int index) {
    if (index < 0 || index >= static_cast<int>(kDefaultTable.size()))
        return std::nullopt;
    return currentTable()[static_cast<std::size_t>(index)];
}

std::optional<std::uint32_t> translateOleColor(std::uint32_t oleColor) {
    const std::uint32_t top = oleColor >> 24;
    if (top == 0)
        return oleColor;
    if (top == 0x80) {
        if ((oleColor & 0x00FF0000u) != 0)
            return std::nullopt;
        return systemColor(static_cast<int>(oleColor & 0xFFFFu));
    }
    if (top == 0x02)
        return oleColor & 0x00FFFFFFu;
    return std::nullopt;
}

std::uint32_t translateOleColorOrBlack(std::uint32_t oleColor) {
    return translateOleColor(oleColor).value_or(0u);
}

} // namespace cadrelle::activex
