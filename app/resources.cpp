#include "app/resources.h"

#include <array>
#include <cstdint>

namespace {

constexpr int kIconSize = 32;

// A small craft seen from above, nose up, in the game's colours on a dark disc.
constexpr std::array<std::uint32_t, kIconSize * kIconSize> MakeIcon() {
    std::array<std::uint32_t, kIconSize * kIconSize> pixels{};
    for (int y = 0; y < kIconSize; ++y) {
        for (int x = 0; x < kIconSize; ++x) {
            const int dx = 2 * x + 1 - kIconSize;
            const int dy = 2 * y + 1 - kIconSize;
            std::uint32_t colour = 0x00000000u;
            if (dx * dx + dy * dy <= kIconSize * kIconSize) {
                colour = 0xFF14233Cu; // the disc
            }
            // The hull: a triangle from the nose (row 4) widening to the tail (row 26).
            const int halfWidth = (y - 4) / 2;
            const int column = x < kIconSize / 2 ? kIconSize / 2 - 1 - x : x - kIconSize / 2;
            if (y >= 4 && y <= 26 && column <= halfWidth) {
                colour = column == halfWidth || y == 26 ? 0xFFF0B428u : 0xFFE8E8F0u;
            }
            // The cockpit.
            if (y >= 14 && y <= 18 && column <= 1) {
                colour = 0xFF3C8CDCu;
            }
            pixels[static_cast<std::size_t>(y * kIconSize + x)] = colour;
        }
    }
    return pixels;
}

constexpr std::array<std::uint32_t, kIconSize* kIconSize> kIcon = MakeIcon();

constexpr platform::StringResource kStrings[] = {
    {101, u"Kestrabol"},
};

constexpr platform::IconResource kIcons[] = {
    {103, kIconSize, kIconSize, kIcon.data()},
};

} // namespace

const platform::ModuleResources& GameResources() {
    static const platform::ModuleResources resources{kStrings, kIcons, BitmapResourceTable()};
    return resources;
}
