/*
 * Produces the byte payloads for texture entries. Put appends each 32-bit value as its in-memory
 * bytes. BuildTexData writes a five-word header, then reserves width * height * bytes-per-pixel
 * and lets EncodePixels convert the ARGB words into the chosen storage format. BuildMipChain
 * derives each smaller level from the one before it by 2 x 2 averaging. SizeMeta and MipMeta build
 * the small metadata payloads.
 */
#include "tools/texconv/tex_builder.h"

#include "platform/d3d/pixel_format.h"

#include <algorithm>
#include <cstring>

namespace tools {

namespace {

void Put(std::vector<std::uint8_t>& out, std::uint32_t v) {
    const std::size_t at = out.size();
    out.resize(at + 4);
    std::memcpy(out.data() + at, &v, 4);
}

} // namespace

// A linear scan with an exact, case-sensitive match.
D3DFORMAT TexFormatByName(const std::string& name) {
    static const struct {
        const char* name;
        D3DFORMAT format;
    } kFormats[] = {{"argb", D3DFMT_A8R8G8B8}, {"xrgb", D3DFMT_X8R8G8B8}, {"rgb", D3DFMT_R8G8B8},
                    {"565", D3DFMT_R5G6B5},    {"1555", D3DFMT_A1R5G5B5}, {"4444", D3DFMT_A4R4G4B4},
                    {"a8", D3DFMT_A8},         {"l8", D3DFMT_L8},         {"al8", D3DFMT_A8L8}};
    for (const auto& f : kFormats) {
        if (name == f.name) {
            return f.format;
        }
    }
    return D3DFMT_UNKNOWN;
}

std::vector<std::uint8_t> BuildTexData(const TexImage& image, D3DFORMAT format) {
    const UINT bpp = platform::d3d::StorageBytesPerPixel(format);
    std::vector<std::uint8_t> out;
    Put(out, format);
    Put(out, image.width);
    Put(out, image.height);
    Put(out, 0);
    // 20 is the header length, five 4-byte words, so the pixels follow the header directly.
    Put(out, 20);
    const std::size_t at = out.size();
    // With 4 storage bytes per pixel, a 4 x 2 image takes 32 bytes after the header.
    out.resize(at + static_cast<std::size_t>(image.width) * image.height * bpp);
    platform::d3d::EncodePixels(format, image.argb.data(), image.width * image.height, out.data() + at);
    return out;
}

std::vector<TexImage> BuildMipChain(const TexImage& image) {
    std::vector<TexImage> chain{image};
    // Each step halves both sides but keeps at least 1: 5 x 3 becomes 2 x 1, then 1 x 1, giving
    // three levels in all.
    while (chain.back().width > 1 || chain.back().height > 1) {
        // This reference into chain stays valid only until the push_back below, which may
        // reallocate.
        const TexImage& above = chain.back();
        TexImage next;
        next.width = std::max(1u, above.width / 2);
        next.height = std::max(1u, above.height / 2);
        next.argb.resize(static_cast<std::size_t>(next.width) * next.height);
        for (std::uint32_t y = 0; y < next.height; ++y) {
            for (std::uint32_t x = 0; x < next.width; ++x) {
                // Clamping to the last column or row reuses edge pixels when the source side is
                // odd or 1 wide. With width 1, x0 = x1 = 0.
                const std::uint32_t x0 = std::min(above.width - 1, 2 * x),
                                    x1 = std::min(above.width - 1, 2 * x + 1);
                const std::uint32_t y0 = std::min(above.height - 1, 2 * y),
                                    y1 = std::min(above.height - 1, 2 * y + 1);
                std::uint32_t result = 0;
                // Each 8-bit channel is averaged separately, and the + 2 rounds to the nearest
                // value. For example, 10, 11, 11 and 11 give (43 + 2) / 4 = 11. The largest result
                // is (1020 + 2) / 4 = 255, so it never spills into the next channel.
                for (int shift = 0; shift < 32; shift += 8) {
                    auto c = [&](std::uint32_t px, std::uint32_t py) {
                        return (above.argb[static_cast<std::size_t>(py) * above.width + px] >> shift) & 0xFFu;
                    };
                    result |= ((c(x0, y0) + c(x1, y0) + c(x0, y1) + c(x1, y1) + 2) / 4) << shift;
                }
                next.argb[static_cast<std::size_t>(y) * next.width + x] = result;
            }
        }
        chain.push_back(std::move(next));
    }
    return chain;
}

std::vector<std::uint8_t> SizeMeta(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> out;
    Put(out, width);
    Put(out, height);
    return out;
}

std::vector<std::uint8_t> MipMeta(bool fullChain) {
    std::vector<std::uint8_t> out;
    // A single word: 1 for a full chain, 0 for one level.
    Put(out, fullChain ? 1u : 0u);
    return out;
}

} // namespace tools
