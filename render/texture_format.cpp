/*
 * Gives formats their bits per pixel and derives from that the format a texture is created with
 * and the row pitch used to read 'TEX' blocks. ChooseTextureFormat and SourceFormat both map the
 * palette codes to D3DFMT_P8, and LevelRowPitch turns DXT bits per pixel into bytes per row of
 * blocks.
 */
#include "render/texture_format.h"

namespace renderengine::render {

std::uint32_t FormatBitsPerPixel(std::uint32_t format) {
    // Values below 128 are matched as D3DFORMAT values; anything else is compared with
    // four-character formats, and unknown ones, palette codes included, give 0.
    if (format < 128) {
        switch (format) {
        case D3DFMT_R8G8B8:
            return 24;
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
        case D3DFMT_A2B10G10R10:
        case D3DFMT_A8B8G8R8:
        case D3DFMT_X8B8G8R8:
        case D3DFMT_G16R16:
        case D3DFMT_A2R10G10B10:
        case D3DFMT_X8L8V8U8:
        case D3DFMT_Q8W8V8U8:
        case D3DFMT_V16U16:
        case D3DFMT_A2W10V10U10:
        case D3DFMT_D32:
        case D3DFMT_D24S8:
        case D3DFMT_D24X8:
        case D3DFMT_D24X4S4:
        case D3DFMT_D32F_LOCKABLE:
        case D3DFMT_D24FS8:
        case 84: // D32 lockable
        case D3DFMT_INDEX32:
        case D3DFMT_G16R16F:
        case D3DFMT_R32F:
        case 119: // A2B10G10R10 with XR bias
            return 32;
        case D3DFMT_R5G6B5:
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5:
        case D3DFMT_A4R4G4B4:
        case D3DFMT_A8R3G3B2:
        case D3DFMT_X4R4G4B4:
        case D3DFMT_A8P8:
        case D3DFMT_A8L8:
        case D3DFMT_V8U8:
        case D3DFMT_L6V5U5:
        case D3DFMT_D16_LOCKABLE:
        case D3DFMT_D15S1:
        case D3DFMT_D16:
        case D3DFMT_L16:
        case D3DFMT_INDEX16:
        case D3DFMT_R16F:
        case D3DFMT_CxV8U8:
            return 16;
        case D3DFMT_R3G3B2:
        case D3DFMT_A8:
        case D3DFMT_P8:
        case D3DFMT_L8:
        case D3DFMT_A4L4:
        case 85: // S8 lockable
            return 8;
        case D3DFMT_A16B16G16R16:
        case D3DFMT_Q16W16V16U16:
        case D3DFMT_A16B16G16R16F:
        case D3DFMT_G32R32F:
            return 64;
        case D3DFMT_A32B32G32R32F:
            return 128;
        case 118: // A1
            return 1;
        default:
            return 0;
        }
    }
    // DXT1 at 4 bits is 8 bytes per 4 x 4 block; DXT2 to DXT5 at 8 bits are 16 bytes.
    if (format == D3DFMT_DXT1) {
        return 4;
    }
    if (format == D3DFMT_DXT2 || format == D3DFMT_DXT3 || format == D3DFMT_DXT4 || format == D3DFMT_DXT5) {
        return 8;
    }
    if (format == D3DFMT_RGBG || format == D3DFMT_GRGB) {
        return 16;
    }
    return 0;
}

namespace {

// 'P8' and 'P8A' as the data may write them: the game's order or the device's.
bool IsPaletteCode(std::uint32_t format) {
    return format == 0x5038u || format == 0x503841u || format == D3DFourCCFormat('P', '8', 0, 0) ||
           format == D3DFourCCFormat('P', '8', 'A', 0);
}

} // namespace

std::uint32_t ChooseTextureFormat(std::uint32_t blockFormat,
                                  const std::vector<std::uint32_t>* reducedFormats) {
    std::uint32_t chosen = blockFormat;
    // Example: A8R8G8B8 (32) with no list becomes DXT3; with {A8R8G8B8, DXT1} it becomes DXT1;
    // with {R5G6B5} nothing is below 16, so it stays. Formats below 16 bits, palette codes at 0
    // among them, are kept.
    if (FormatBitsPerPixel(blockFormat) >= 16) {
        if (!reducedFormats) {
            chosen = D3DFMT_DXT3;
        } else {
            for (std::uint32_t f : *reducedFormats) {
                if (FormatBitsPerPixel(f) < 16) {
                    chosen = f;
                    break;
                }
            }
        }
    }
    // Checked after the choice, so a palette code taken from the list also becomes P8.
    if (IsPaletteCode(chosen)) {
        chosen = D3DFMT_P8;
    }
    return chosen;
}

std::uint32_t SourceFormat(std::uint32_t blockFormat) {
    return IsPaletteCode(blockFormat) ? D3DFMT_P8 : blockFormat;
}

bool IsDxtFormat(std::uint32_t format) {
    return format == D3DFMT_DXT1 || format == D3DFMT_DXT2 || format == D3DFMT_DXT3 || format == D3DFMT_DXT4 ||
           format == D3DFMT_DXT5;
}

// The factor of 4 covers four pixel rows: DXT1 at width 8 gives 8 * 16 / 8 = 16 bytes, two 8-byte
// blocks; width 2 gives 4 bytes, less than a block, which ReadTexHeader widens for the last row.
std::uint32_t LevelRowPitch(std::uint32_t format, std::uint32_t width) {
    std::uint32_t bpp = FormatBitsPerPixel(format);
    if (format == D3DFMT_DXT1 || format == D3DFMT_DXT3 || format == D3DFMT_DXT5) {
        bpp *= 4;
    }
    return width * bpp / 8;
}

} // namespace renderengine::render
