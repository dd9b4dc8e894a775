#pragma once
// Four-character codes in the two byte orders the data uses.
//
// FourCC("SND") is the game's own order: written like a multi-character constant, the first
// character is the most significant byte that is used ('SND' == 0x534E44, 'OPAL' == 0x4F50414C).
// Asset types, component ids and allocation tags use it.
//
// DeviceFourCC('D','X','T','1') is the graphics device's order: the first character is the least
// significant byte. Texture formats handed to the device (DXT1/3/5) use it.
//
// This header has no dependencies so the game, the platform layer and the tools can all share it.

#include <cstddef>
#include <cstdint>

namespace core {

template <std::size_t N> constexpr std::uint32_t FourCC(const char (&text)[N]) {
    static_assert(N >= 2 && N <= 5, "a four-character code has one to four characters");
    std::uint32_t value = 0;
    for (std::size_t i = 0; i + 1 < N; ++i) {
        value = (value << 8) | static_cast<std::uint8_t>(text[i]);
    }
    return value;
}

constexpr std::uint32_t DeviceFourCC(char a, char b, char c, char d) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(a)) |
           (static_cast<std::uint32_t>(static_cast<std::uint8_t>(b)) << 8) |
           (static_cast<std::uint32_t>(static_cast<std::uint8_t>(c)) << 16) |
           (static_cast<std::uint32_t>(static_cast<std::uint8_t>(d)) << 24);
}

static_assert(FourCC("SND") == 0x534E44u);
static_assert(FourCC("OPAL") == 0x4F50414Cu);
static_assert(FourCC("CD") == 0x4344u);
static_assert(FourCC("MP3") == 0x4D5033u);
static_assert(DeviceFourCC('D', 'X', 'T', '1') == 0x31545844u);

} // namespace core
