/*
 * Converts texel data between Direct3D 9 pixel formats and 0xAARRGGBB words. DecodePixels reads a
 * rectangle either texel by texel through DecodeOne or, for DXT formats, by decoding 4 x 4 blocks.
 * EncodePixels writes words back in the uncompressed formats IsStorableFormat accepts.
 * StorageFormat keeps a requested format only when it is storable, and LevelPitch and LevelRows
 * give the byte layout of one level, counting DXT levels in rows of blocks. Narrow channels widen
 * by bit replication, and DXT colours interpolate with Mesa's S3TC rounding.
 */
#include "platform/d3d/pixel_format.h"

#include <algorithm>
#include <cstring>

namespace platform::d3d {

namespace {

// Each pass doubles the filled bits by copying them downward. A 5-bit 0x10 starts as 0x80 and
// becomes 0x84, a 5-bit 0x1F becomes 0xFF, and a 2-bit 2 goes 0x80, 0xA0, 0xAA.
std::uint32_t Expand(std::uint32_t value, int bits) {
    // Scale an n-bit channel to 8 bits by replicating its high bits.
    if (bits == 0) {
        return 0;
    }
    std::uint32_t v = value << (8 - bits);
    int filled = bits;
    while (filled < 8) {
        v |= v >> filled;
        filled *= 2;
    }
    return v & 0xFFu;
}

std::uint32_t Argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// These are little-endian reads, byte by byte, so texel data need not be aligned.
std::uint16_t Read16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t Read32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint32_t From565(std::uint16_t c) {
    return Argb(0xFF, Expand((c >> 11) & 0x1F, 5), Expand((c >> 5) & 0x3F, 6), Expand(c & 0x1F, 5));
}

// A null palette gives opaque black for every index. Otherwise the index is masked to the 256
// entries, and peFlags serves as alpha.
std::uint32_t PaletteColor(const PALETTEENTRY* palette, std::uint32_t index) {
    if (!palette) {
        return 0xFF000000u;
    }
    const PALETTEENTRY& e = palette[index & 0xFF];
    return Argb(e.peFlags, e.peRed, e.peGreen, e.peBlue);
}

// Decodes one pixel of an uncompressed format.
bool DecodeOne(D3DFORMAT format, const std::uint8_t* p, const PALETTEENTRY* palette, std::uint32_t& out) {
    switch (format) {
    // Read32 is little-endian, so the stored bytes B, G, R, A already form 0xAARRGGBB.
    case D3DFMT_A8R8G8B8:
        out = Read32(p);
        return true;
    case D3DFMT_X8R8G8B8:
        out = Read32(p) | 0xFF000000u;
        return true;
    // Same layout with red and blue swapped: bits 0-7 move to 16-23 and bits 16-23 to 0-7, while
    // green and alpha stay.
    case D3DFMT_A8B8G8R8: {
        std::uint32_t v = Read32(p);
        out = (v & 0xFF00FF00u) | ((v & 0xFF) << 16) | ((v >> 16) & 0xFF);
        return true;
    }
    case D3DFMT_X8B8G8R8: {
        std::uint32_t v = Read32(p);
        out = 0xFF000000u | (v & 0x0000FF00u) | ((v & 0xFF) << 16) | ((v >> 16) & 0xFF);
        return true;
    }
    // The three bytes are stored B, G, R.
    case D3DFMT_R8G8B8:
        out = Argb(0xFF, p[2], p[1], p[0]);
        return true;
    case D3DFMT_R5G6B5:
        out = From565(Read16(p));
        return true;
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5: {
        std::uint16_t c = Read16(p);
        // A1R5G5B5 takes alpha from the top bit, all or nothing; X1R5G5B5 ignores that bit and is
        // opaque.
        std::uint32_t a = format == D3DFMT_A1R5G5B5 ? ((c & 0x8000) ? 0xFF : 0) : 0xFF;
        out = Argb(a, Expand((c >> 10) & 0x1F, 5), Expand((c >> 5) & 0x1F, 5), Expand(c & 0x1F, 5));
        return true;
    }
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4: {
        std::uint16_t c = Read16(p);
        std::uint32_t a = format == D3DFMT_A4R4G4B4 ? Expand((c >> 12) & 0xF, 4) : 0xFF;
        out = Argb(a, Expand((c >> 8) & 0xF, 4), Expand((c >> 4) & 0xF, 4), Expand(c & 0xF, 4));
        return true;
    }
    case D3DFMT_R3G3B2:
        out = Argb(0xFF, Expand((p[0] >> 5) & 7, 3), Expand((p[0] >> 2) & 7, 3), Expand(p[0] & 3, 2));
        return true;
    case D3DFMT_A8R3G3B2: {
        // Alpha is the whole high byte; the low byte is 3-3-2 colour laid out like R3G3B2.
        std::uint16_t c = Read16(p);
        out = Argb(c >> 8, Expand((c >> 5) & 7, 3), Expand((c >> 2) & 7, 3), Expand(c & 3, 2));
        return true;
    }
    case D3DFMT_A2R10G10B10: {
        // Only the top 8 bits of each 10-bit channel are kept: red is bits 22-29, green 12-19 and
        // blue 2-9. The 2-bit alpha widens to 0, 0x55, 0xAA or 0xFF.
        std::uint32_t v = Read32(p);
        out = Argb(Expand(v >> 30, 2), (v >> 22) & 0xFF, (v >> 12) & 0xFF, (v >> 2) & 0xFF);
        return true;
    }
    case D3DFMT_A2B10G10R10: {
        std::uint32_t v = Read32(p);
        out = Argb(Expand(v >> 30, 2), (v >> 2) & 0xFF, (v >> 12) & 0xFF, (v >> 22) & 0xFF);
        return true;
    }
    case D3DFMT_A8:
        out = Argb(p[0], 0, 0, 0);
        return true;
    case D3DFMT_L8:
        out = Argb(0xFF, p[0], p[0], p[0]);
        return true;
    case D3DFMT_A8L8:
        out = Argb(p[1], p[0], p[0], p[0]);
        return true;
    case D3DFMT_A4L4:
        // The high nibble is alpha; the low nibble is luminance, copied to all three channels.
        out = Argb(Expand(p[0] >> 4, 4), Expand(p[0] & 0xF, 4), Expand(p[0] & 0xF, 4), Expand(p[0] & 0xF, 4));
        return true;
    case D3DFMT_P8:
        out = PaletteColor(palette, p[0]);
        return true;
    case D3DFMT_A8P8:
        // The palette entry gives the colour, and the second byte replaces its alpha.
        out = (PaletteColor(palette, p[0]) & 0x00FFFFFFu) | (static_cast<std::uint32_t>(p[1]) << 24);
        return true;
    default:
        return false;
    }
}

// Returns the bytes per texel for every format DecodeOne handles and 0 for the rest. Both lists
// hold the same twenty formats, so a nonzero size means DecodeOne can read the format.
UINT DecodeBytesPerPixel(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A8B8G8R8:
    case D3DFMT_X8B8G8R8:
    case D3DFMT_A2R10G10B10:
    case D3DFMT_A2B10G10R10:
        return 4;
    case D3DFMT_R8G8B8:
        return 3;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_A8R3G3B2:
    case D3DFMT_A8L8:
    case D3DFMT_A8P8:
        return 2;
    case D3DFMT_R3G3B2:
    case D3DFMT_A8:
    case D3DFMT_L8:
    case D3DFMT_A4L4:
    case D3DFMT_P8:
        return 1;
    default:
        return 0;
    }
}

// A value k/n of the way from a to b (8-bit values): the step (b - a) scaled by floor(k * 255 / n) / 256,
// rounded down. Blocks decode here to the same texels as where the driver samples them compressed
// (Mesa's S3TC), so a texture looks the same uploaded either way.
std::uint32_t Interpolate(std::uint32_t a, std::uint32_t b, std::uint32_t k, std::uint32_t n) {
    // For example, a = 0, b = 255, k = 1, n = 3 gives weight 85 and step 21675, so down is 84 and
    // the result is 84, not 85.
    const int weight = static_cast<int>(k * 255 / n);
    const int step = (static_cast<int>(b) - static_cast<int>(a)) * weight;
    // An arithmetic shift: negative steps round down too.
    const int down = step >= 0 ? step / 256 : -((-step + 255) / 256);
    return static_cast<std::uint32_t>(static_cast<int>(a) + down);
}

// The four colours of a DXT colour block; DXT1 blocks with c0 <= c1 have three (the third the mean,
// rounded half up) and transparent black.
void DxtPalette(const std::uint8_t* block, bool dxt1, std::uint32_t colors[4]) {
    std::uint16_t c0 = Read16(block);
    std::uint16_t c1 = Read16(block + 2);
    std::uint32_t a = From565(c0);
    std::uint32_t b = From565(c1);
    auto between = [&](std::uint32_t k, std::uint32_t n) {
        std::uint32_t c = 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            c |= Interpolate((a >> shift) & 0xFF, (b >> shift) & 0xFF, k, n) << shift;
        }
        return c;
    };
    colors[0] = a;
    colors[1] = b;
    // Four-colour mode applies always for DXT2 to DXT5, and for DXT1 when the raw 16-bit c0 is
    // larger. The third and fourth colours lie one and two thirds of the way from c0 to c1.
    if (!dxt1 || c0 > c1) {
        colors[2] = between(1, 3);
        colors[3] = between(2, 3);
    } else {
        std::uint32_t mean = 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            mean |= ((((a >> shift) & 0xFF) + ((b >> shift) & 0xFF) + 1) / 2) << shift;
        }
        colors[2] = mean;
        colors[3] = 0;
    }
}

// Decodes one 4 x 4 block into 16 pixels (row-major).
void DecodeDxtBlock(D3DFORMAT format, const std::uint8_t* block, std::uint32_t out[16]) {
    const bool dxt1 = format == D3DFMT_DXT1;
    // DXT2 to DXT5 blocks are 16 bytes, with 8 bytes of alpha first and the colour half after
    // them.
    const std::uint8_t* colorBlock = dxt1 ? block : block + 8;
    std::uint32_t colors[4];
    DxtPalette(colorBlock, dxt1, colors);
    // Two bits per texel, texel 0 in the lowest bits, choose one of the four colours.
    std::uint32_t bits = Read32(colorBlock + 4);
    for (int i = 0; i < 16; ++i) {
        out[i] = colors[(bits >> (2 * i)) & 3];
    }
    if (format == D3DFMT_DXT2 || format == D3DFMT_DXT3) {
        for (int i = 0; i < 16; ++i) {
            // Four bits per texel over the first 8 bytes, low nibble first; for example, texel 5
            // is the high nibble of byte 2.
            std::uint32_t a = (block[i / 2] >> ((i & 1) * 4)) & 0xF;
            out[i] = (out[i] & 0x00FFFFFFu) | (Expand(a, 4) << 24);
        }
    } else if (format == D3DFMT_DXT4 || format == D3DFMT_DXT5) {
        std::uint32_t a0 = block[0];
        std::uint32_t a1 = block[1];
        std::uint32_t alphas[8] = {a0, a1};
        // a0 > a1 gives eight levels, six of them interpolated in sevenths. Otherwise there are
        // six (four in fifths), plus 0 and 255 at indices 6 and 7.
        if (a0 > a1) {
            for (std::uint32_t i = 1; i < 7; ++i) {
                alphas[i + 1] = Interpolate(a0, a1, i, 7);
            }
        } else {
            for (std::uint32_t i = 1; i < 5; ++i) {
                alphas[i + 1] = Interpolate(a0, a1, i, 5);
            }
            alphas[6] = 0;
            alphas[7] = 255;
        }
        // The six bytes after the two endpoints form 48 bits, three per texel, with texel 0
        // lowest.
        std::uint64_t abits = 0;
        for (int i = 0; i < 6; ++i) {
            abits |= static_cast<std::uint64_t>(block[2 + i]) << (8 * i);
        }
        for (int i = 0; i < 16; ++i) {
            out[i] = (out[i] & 0x00FFFFFFu) | (alphas[(abits >> (3 * i)) & 7] << 24);
        }
    }
}

} // namespace

// The ten uncompressed formats listed are exactly those EncodePixels writes; the DXT formats count
// as storable too.
bool IsStorableFormat(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_R8G8B8:
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_A8:
    case D3DFMT_L8:
    case D3DFMT_A8L8:
        return true;
    default:
        return IsDxt(format);
    }
}

// Any other format, such as X4R4G4B4 or P8, is kept as A8R8G8B8 instead.
D3DFORMAT StorageFormat(D3DFORMAT requested) {
    return IsStorableFormat(requested) ? requested : D3DFMT_A8R8G8B8;
}

// Returns 0 for DXT formats, which LevelPitch measures in blocks instead.
UINT StorageBytesPerPixel(D3DFORMAT format) {
    return DecodeBytesPerPixel(format);
}

bool IsDxt(D3DFORMAT format) {
    return format == D3DFMT_DXT1 || format == D3DFMT_DXT2 || format == D3DFMT_DXT3 || format == D3DFMT_DXT4 ||
           format == D3DFMT_DXT5;
}

UINT DxtBlockBytes(D3DFORMAT format) {
    return format == D3DFMT_DXT1 ? 8 : 16;
}

// A DXT row is one row of 4 x 4 blocks: width 10 in DXT1 is 3 blocks of 8 bytes, 24 bytes, and
// even width 0 counts one block.
UINT LevelPitch(D3DFORMAT format, UINT width) {
    if (IsDxt(format)) {
        return std::max(1u, (width + 3) / 4) * DxtBlockBytes(format);
    }
    return width * StorageBytesPerPixel(format);
}

// DXT levels have one row per four texel rows, and always at least one.
UINT LevelRows(D3DFORMAT format, UINT height) {
    return IsDxt(format) ? std::max(1u, (height + 3) / 4) : height;
}

bool CanDecode(D3DFORMAT format) {
    return IsDxt(format) || DecodeBytesPerPixel(format) != 0;
}

// pitch is the byte distance from one row to the next (a row of blocks for DXT), and (x, y) is the
// top-left texel read. out is sized and zeroed first, so on a false return it holds width * height
// zeros.
bool DecodePixels(D3DFORMAT format, const void* data, UINT pitch, UINT x, UINT y, UINT width, UINT height,
                  const PALETTEENTRY* palette, std::vector<std::uint32_t>& out) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out.assign(static_cast<std::size_t>(width) * height, 0);
    if (IsDxt(format)) {
        const UINT blockBytes = format == D3DFMT_DXT1 ? 8 : 16;
        std::uint32_t block[16];
        for (UINT row = 0; row < height; ++row) {
            const UINT sy = y + row;
            for (UINT col = 0; col < width; ++col) {
                const UINT sx = x + col;
                // Decode the block once per 4 x 4 cell visited at its top-left sample or edge.
                const std::uint8_t* b =
                    bytes + static_cast<std::size_t>(sy / 4) * pitch + (sx / 4) * blockBytes;
                DecodeDxtBlock(format, b, block);
                out[static_cast<std::size_t>(row) * width + col] = block[(sy % 4) * 4 + (sx % 4)];
            }
        }
        return true;
    }
    const UINT bpp = DecodeBytesPerPixel(format);
    if (bpp == 0) {
        return false;
    }
    for (UINT row = 0; row < height; ++row) {
        const std::uint8_t* line =
            bytes + static_cast<std::size_t>(y + row) * pitch + static_cast<std::size_t>(x) * bpp;
        std::uint32_t* dst = out.data() + static_cast<std::size_t>(row) * width;
        for (UINT col = 0; col < width; ++col) {
            // DecodeOne's result goes unchecked because bpp is nonzero only for formats it
            // handles.
            DecodeOne(format, line + static_cast<std::size_t>(col) * bpp, palette, dst[col]);
        }
    }
    return true;
}

// argb holds count words, and count texels are written packed with no pitch. Formats outside the
// switch, the DXT ones among them, leave out untouched. Narrower channels keep their high bits
// without rounding: 0xFF2010 in R5G6B5 becomes 31, 8, 2.
void EncodePixels(D3DFORMAT format, const std::uint32_t* argb, UINT count, void* out) {
    auto* dst = static_cast<std::uint8_t*>(out);
    for (UINT i = 0; i < count; ++i) {
        const std::uint32_t c = argb[i];
        const std::uint32_t a = c >> 24, r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
        switch (format) {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8: {
            // X8R8G8B8 stores its unused byte as 0xFF; memcpy writes the word in native byte
            // order.
            const std::uint32_t v = format == D3DFMT_X8R8G8B8 ? (c | 0xFF000000u) : c;
            std::memcpy(dst + 4 * i, &v, 4);
            break;
        }
        case D3DFMT_R8G8B8:
            dst[3 * i] = static_cast<std::uint8_t>(b);
            dst[3 * i + 1] = static_cast<std::uint8_t>(g);
            dst[3 * i + 2] = static_cast<std::uint8_t>(r);
            break;
        case D3DFMT_R5G6B5: {
            const std::uint16_t v = static_cast<std::uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
            std::memcpy(dst + 2 * i, &v, 2);
            break;
        }
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5: {
            // The top bit is always set for X1R5G5B5, and for A1R5G5B5 only when alpha is at least
            // 0x80, matching DecodeOne's all-or-nothing read of that bit.
            const std::uint32_t top = format == D3DFMT_X1R5G5B5 || a >= 0x80 ? 0x8000u : 0u;
            const std::uint16_t v =
                static_cast<std::uint16_t>(top | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
            std::memcpy(dst + 2 * i, &v, 2);
            break;
        }
        case D3DFMT_A4R4G4B4: {
            const std::uint16_t v =
                static_cast<std::uint16_t>(((a >> 4) << 12) | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4));
            std::memcpy(dst + 2 * i, &v, 2);
            break;
        }
        case D3DFMT_A8:
            dst[i] = static_cast<std::uint8_t>(a);
            break;
        case D3DFMT_L8:
            // Luminance from the three channels with the usual video weights.
            dst[i] = static_cast<std::uint8_t>((r * 77 + g * 150 + b * 29 + 128) >> 8);
            break;
        case D3DFMT_A8L8:
            // This is the same luminance as L8: the weights sum to 256 and the added 128 rounds,
            // so white stays 255, since (255 * 256 + 128) >> 8 = 255.
            dst[2 * i] = static_cast<std::uint8_t>((r * 77 + g * 150 + b * 29 + 128) >> 8);
            dst[2 * i + 1] = static_cast<std::uint8_t>(a);
            break;
        default:
            break;
        }
    }
}

} // namespace platform::d3d
