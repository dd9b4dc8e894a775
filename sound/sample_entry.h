#pragma once
// The layout of a sample entry ('SAMP'): after the asset block header, u32 sample rate in Hz,
// u32 format (0 = 8-bit signed, 1 = 16-bit little-endian signed), u32 sample count, then the
// mono PCM. Shared by the sound system and the content tools, so it has no dependencies.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace sound {

enum SampleFormat : std::uint32_t {
    kSample8Bit = 0,
    kSample16Bit = 1,
};

constexpr std::size_t kSampleHeaderBytes = 12;

struct SampleEntryView {
    std::uint32_t rate = 0;
    std::uint32_t format = 0;
    std::uint32_t count = 0;
    const std::uint8_t* pcm = nullptr;
    std::size_t pcmBytes = 0;
};

inline std::uint32_t ReadLe32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline void WriteLe32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

// Reads an entry's data. False when the header is short, the format unknown, the rate zero, or
// the count needs more bytes than the entry holds.
inline bool ParseSampleEntry(const std::uint8_t* data, std::size_t size, SampleEntryView* out) {
    if (data == nullptr || size < kSampleHeaderBytes) {
        return false;
    }
    SampleEntryView v;
    v.rate = ReadLe32(data);
    v.format = ReadLe32(data + 4);
    v.count = ReadLe32(data + 8);
    if (v.rate == 0 || (v.format != kSample8Bit && v.format != kSample16Bit)) {
        return false;
    }
    const std::uint64_t bytes = static_cast<std::uint64_t>(v.count) * (v.format == kSample16Bit ? 2u : 1u);
    if (bytes > size - kSampleHeaderBytes) {
        return false;
    }
    v.pcm = data + kSampleHeaderBytes;
    v.pcmBytes = static_cast<std::size_t>(bytes);
    *out = v;
    return true;
}

} // namespace sound
