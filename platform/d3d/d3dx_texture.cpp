// D3DX texture calls: creation, filling, loading surfaces from memory with conversion and
// scaling, mip filtering and image files.
#include "platform/d3d/d3d_backend.h"
#include "platform/d3d/d3dx9.h"
#include "platform/d3d/pixel_format.h"
#include "platform/d3d/resources.h"
#include "platform/sys/debug_output.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using platform::d3d::AsSurfaceObject;
using platform::d3d::AsTextureObject;
using platform::d3d::TextureObject;

namespace {

// Clamps each channel to 0..1 and rounds it to 8 bits, with A, R, G, B from the high byte down.
// Example: r = 0.5 gives 127.5 + 0.5, truncated to 128, and a = 2 clamps to 255.
std::uint32_t PackArgb(float r, float g, float b, float a) {
    auto channel = [](float v) {
        v = std::clamp(v, 0.0f, 1.0f);
        return static_cast<std::uint32_t>(v * 255.0f + 0.5f);
    };
    return (channel(a) << 24) | (channel(r) << 16) | (channel(g) << 8) | channel(b);
}

// Writes ARGB pixels into a rectangle of a texture level and marks it changed. A DXT texture is
// not compressed again: it keeps its pixels decoded from then on.
void StoreLevel(TextureObject* texture, UINT level, UINT x, UINT y, UINT width, UINT height,
                const std::vector<std::uint32_t>& argb) {
    texture->Uncompress();
    TextureObject::Level& l = texture->MutableLevel(level);
    // bpp turns x into a byte offset and each row uses the level's pitch, so the rectangle may
    // start anywhere inside the level. The caller keeps it in bounds.
    const UINT bpp = platform::d3d::StorageBytesPerPixel(texture->Format());
    for (UINT row = 0; row < height; ++row) {
        // argb holds width-wide rows with no padding; rectangle row r is written to level row y +
        // r.
        platform::d3d::EncodePixels(
            texture->Format(), argb.data() + static_cast<std::size_t>(row) * width, width,
            l.bytes.data() + static_cast<std::size_t>(y + row) * l.pitch + static_cast<std::size_t>(x) * bpp);
    }
    // Marks the texture changed once all rows are written.
    texture->Touch();
}

std::vector<std::uint32_t> ReadLevel(TextureObject* texture, UINT level) {
    const TextureObject::Level& l = texture->LevelData(level);
    std::vector<std::uint32_t> argb;
    // Decodes the whole level to width * height ARGB values, without a palette.
    platform::d3d::DecodePixels(texture->Format(), l.bytes.data(), l.pitch, 0, 0, l.width, l.height, nullptr,
                                argb);
    return argb;
}

// Scales an ARGB image: nearest texel for point filtering, else bilinear between texel centres.
std::vector<std::uint32_t> Scale(const std::vector<std::uint32_t>& src, UINT sw, UINT sh, UINT dw, UINT dh,
                                 bool point) {
    // When the sizes match, the image is returned unchanged whatever the filter.
    if (sw == dw && sh == dh) {
        return src;
    }
    std::vector<std::uint32_t> out(static_cast<std::size_t>(dw) * dh);
    for (UINT y = 0; y < dh; ++y) {
        for (UINT x = 0; x < dw; ++x) {
            // Maps the destination pixel centre into source coordinates, where texel centres are
            // whole numbers. Example: scaling 4 wide to 2 wide, x = 0 gives 0.5 * 4 / 2 - 0.5 =
            // 0.5, halfway between texels 0 and 1.
            const double fx = (x + 0.5) * sw / dw - 0.5;
            const double fy = (y + 0.5) * sh / dh - 0.5;
            if (point) {
                // Rounds to the nearest texel and clamps it into the source; negative positions at
                // upscaled edges become 0.
                const UINT sx =
                    std::min<UINT>(sw - 1, static_cast<UINT>(std::max(0.0, std::floor(fx + 0.5))));
                const UINT sy =
                    std::min<UINT>(sh - 1, static_cast<UINT>(std::max(0.0, std::floor(fy + 0.5))));
                out[static_cast<std::size_t>(y) * dw + x] = src[static_cast<std::size_t>(sy) * sw + sx];
                continue;
            }
            // Clamping keeps both bilinear taps inside the source, so the edges repeat rather than
            // reading outside it.
            const double cx = std::clamp(fx, 0.0, static_cast<double>(sw - 1));
            const double cy = std::clamp(fy, 0.0, static_cast<double>(sh - 1));
            const UINT x0 = static_cast<UINT>(cx), y0 = static_cast<UINT>(cy);
            const UINT x1 = std::min(sw - 1, x0 + 1), y1 = std::min(sh - 1, y0 + 1);
            // tx and ty are the weights given to the right and lower neighbours.
            const double tx = cx - x0, ty = cy - y0;
            std::uint32_t result = 0;
            // Each byte, from B at shift 0 up to A, is interpolated separately and rounded to the
            // nearest value.
            for (int shift = 0; shift < 32; shift += 8) {
                auto c = [&](UINT px, UINT py) {
                    return static_cast<double>((src[static_cast<std::size_t>(py) * sw + px] >> shift) & 0xFF);
                };
                const double v = (c(x0, y0) * (1 - tx) + c(x1, y0) * tx) * (1 - ty) +
                                 (c(x0, y1) * (1 - tx) + c(x1, y1) * tx) * ty;
                result |= static_cast<std::uint32_t>(std::lround(v)) << shift;
            }
            out[static_cast<std::size_t>(y) * dw + x] = result;
        }
    }
    return out;
}

// One mip level from the one above it: the average of each 2 x 2 block (edges repeated).
std::vector<std::uint32_t> Halve(const std::vector<std::uint32_t>& src, UINT sw, UINT sh, UINT dw, UINT dh) {
    // Destination texel (x, y) averages source texels 2x..2x+1 by 2y..2y+1. Indexes past the edge
    // are clamped, which covers odd sizes and levels one texel wide.
    std::vector<std::uint32_t> out(static_cast<std::size_t>(dw) * dh);
    for (UINT y = 0; y < dh; ++y) {
        for (UINT x = 0; x < dw; ++x) {
            const UINT x0 = std::min(sw - 1, 2 * x), x1 = std::min(sw - 1, 2 * x + 1);
            const UINT y0 = std::min(sh - 1, 2 * y), y1 = std::min(sh - 1, 2 * y + 1);
            std::uint32_t result = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                auto c = [&](UINT px, UINT py) {
                    return (src[static_cast<std::size_t>(py) * sw + px] >> shift) & 0xFF;
                };
                // Adding 2 makes the division by 4 round to nearest: bytes 10, 11, 11 and 11 sum
                // to 43, and (43 + 2) / 4 = 11.
                result |= ((c(x0, y0) + c(x1, y0) + c(x0, y1) + c(x1, y1) + 2) / 4) << shift;
            }
            out[static_cast<std::size_t>(y) * dw + x] = result;
        }
    }
    return out;
}

// DXT data of the texture's own format, for a whole level at the same size: the blocks are copied
// as they are, so the texture stays compressed. False when the load needs the pixels.
bool CopyBlocks(TextureObject* texture, UINT level, const RECT& dst, const void* src, D3DFORMAT srcFormat,
                UINT srcPitch, const RECT& srcRect, D3DCOLOR colorKey) {
    const D3DFORMAT format = texture->Format();
    const TextureObject::Level& l = texture->LevelData(level);
    // A raw copy needs every one of these: a DXT texture, the same source format, no colour key,
    // and both rectangles covering the whole level exactly.
    if (!platform::d3d::IsDxt(format) || srcFormat != format || colorKey != 0 || srcRect.left != 0 ||
        srcRect.top != 0 || srcRect.right != static_cast<LONG>(l.width) ||
        srcRect.bottom != static_cast<LONG>(l.height) || dst.left != 0 || dst.top != 0 ||
        dst.right != static_cast<LONG>(l.width) || dst.bottom != static_cast<LONG>(l.height)) {
        return false;
    }
    TextureObject::Level& out = texture->MutableLevel(level);
    const auto* bytes = static_cast<const std::uint8_t*>(src);
    // Each row of blocks is read from the source's pitch, as the decoder reads it.
    for (UINT row = 0; row < out.rows; ++row) {
        // Copies out.pitch bytes per row of blocks; any bytes by which srcPitch exceeds that are
        // skipped.
        std::copy_n(bytes + static_cast<std::size_t>(row) * srcPitch, out.pitch,
                    out.bytes.data() + static_cast<std::size_t>(row) * out.pitch);
    }
    texture->Touch();
    return true;
}

} // namespace

HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT levels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture) {
    if (!device || !texture) {
        return D3DERR_INVALIDCALL;
    }
    *texture = nullptr;
    // A width or height of zero or D3DX_DEFAULT becomes 256. D3DX_DEFAULT levels becomes 0, which
    // Direct3D 9's CreateTexture takes as a full mip chain.
    if (width == 0 || width == D3DX_DEFAULT) {
        width = 256;
    }
    if (height == 0 || height == D3DX_DEFAULT) {
        height = 256;
    }
    if (levels == D3DX_DEFAULT) {
        levels = 0;
    }
    return device->CreateTexture(width, height, levels, usage, format, pool, texture, nullptr);
}

// Calls fill once per texel of every level, passing the texel's centre in 0..1 coordinates and the
// texel size. The returned x, y, z and w become R, G, B and A.
HRESULT D3DXFillTexture(IDirect3DTexture9* texture, LPD3DXFILL2D fill, void* data) {
    TextureObject* t = AsTextureObject(texture);
    if (!t || !fill) {
        return D3DERR_INVALIDCALL;
    }
    for (UINT level = 0; level < t->GetLevelCount(); ++level) {
        const TextureObject::Level& l = t->LevelData(level);
        std::vector<std::uint32_t> argb(static_cast<std::size_t>(l.width) * l.height);
        const D3DXVECTOR2 size(1.0f / static_cast<float>(l.width), 1.0f / static_cast<float>(l.height));
        for (UINT y = 0; y < l.height; ++y) {
            for (UINT x = 0; x < l.width; ++x) {
                // Example: a level 4 texels wide gives a size of 0.25 and x coordinates 0.125,
                // 0.375, 0.625 and 0.875.
                const D3DXVECTOR2 coord((static_cast<float>(x) + 0.5f) * size.x,
                                        (static_cast<float>(y) + 0.5f) * size.y);
                D3DXVECTOR4 out;
                fill(&out, &coord, &size, data);
                argb[static_cast<std::size_t>(y) * l.width + x] = PackArgb(out.x, out.y, out.z, out.w);
            }
        }
        // Each level is written through StoreLevel, so a DXT texture is left decoded afterwards.
        StoreLevel(t, level, 0, 0, l.width, l.height, argb);
    }
    return D3D_OK;
}

HRESULT D3DXLoadSurfaceFromMemory(IDirect3DSurface9* dst, const PALETTEENTRY* dstPalette, const RECT* dstRect,
                                  const void* src, D3DFORMAT srcFormat, UINT srcPitch,
                                  const PALETTEENTRY* srcPalette, const RECT* srcRect, DWORD filter,
                                  D3DCOLOR colorKey) {
    platform::d3d::SurfaceObject* surface = AsSurfaceObject(dst);
    // srcRect is required, must be non-empty and must start at non-negative coordinates.
    if (!surface || !src || !srcRect || srcRect->left < 0 || srcRect->top < 0 ||
        srcRect->right <= srcRect->left || srcRect->bottom <= srcRect->top) {
        return D3DERR_INVALIDCALL;
    }
    // A source format that cannot be decoded fails with E_FAIL before the destination is examined.
    if (!platform::d3d::CanDecode(srcFormat)) {
        return E_FAIL;
    }
    TextureObject* texture = surface->Texture();
    const TextureObject::Level& level = texture->LevelData(surface->Level());
    // A null dstRect means the whole level; a given rectangle must be non-empty and lie inside the
    // level.
    RECT d = dstRect ? *dstRect : RECT{0, 0, static_cast<LONG>(level.width), static_cast<LONG>(level.height)};
    if (d.left < 0 || d.top < 0 || d.right > static_cast<LONG>(level.width) ||
        d.bottom > static_cast<LONG>(level.height) || d.right <= d.left || d.bottom <= d.top) {
        return D3DERR_INVALIDCALL;
    }
    const UINT sw = static_cast<UINT>(srcRect->right - srcRect->left);
    const UINT sh = static_cast<UINT>(srcRect->bottom - srcRect->top);
    // The raw block copy is tried first; when it does not apply, the source is decoded and scaled
    // instead.
    if (CopyBlocks(texture, surface->Level(), d, src, srcFormat, srcPitch, *srcRect, colorKey)) {
        return D3D_OK;
    }
    std::vector<std::uint32_t> argb;
    // The source palette is preferred, with the destination palette as the fallback.
    if (!platform::d3d::DecodePixels(srcFormat, src, srcPitch, static_cast<UINT>(srcRect->left),
                                     static_cast<UINT>(srcRect->top), sw, sh,
                                     srcPalette ? srcPalette : dstPalette, argb)) {
        return E_FAIL;
    }
    // Pixels that exactly match the key, compared as full 32-bit ARGB including alpha, become 0. A
    // key of 0 means no keying.
    if (colorKey != 0) {
        for (auto& c : argb) {
            if (c == colorKey) {
                c = 0;
            }
        }
    }
    const UINT dw = static_cast<UINT>(d.right - d.left);
    const UINT dh = static_cast<UINT>(d.bottom - d.top);
    // D3DX_DEFAULT selects triangle filtering; otherwise the low byte of filter is the filter
    // kind. Only NONE and POINT pick the nearest texel, and every other kind scales bilinearly.
    const DWORD kind = filter == D3DX_DEFAULT ? D3DX_FILTER_TRIANGLE : (filter & 0xFF);
    const bool point = kind == D3DX_FILTER_NONE || kind == D3DX_FILTER_POINT;
    // Scale maps the source rectangle onto the destination rectangle's size, so rectangles of
    // different sizes stretch.
    StoreLevel(texture, surface->Level(), static_cast<UINT>(d.left), static_cast<UINT>(d.top), dw, dh,
               Scale(argb, sw, sh, dw, dh, point));
    return D3D_OK;
}

// The palette and filter arguments are ignored. Each level after srcLevel is rebuilt by a 2x2 box
// average of the level above it.
HRESULT D3DXFilterTexture(IDirect3DBaseTexture9* texture, const PALETTEENTRY*, UINT srcLevel, DWORD) {
    TextureObject* t = AsTextureObject(texture);
    if (!t) {
        return D3DERR_INVALIDCALL;
    }
    if (srcLevel == D3DX_DEFAULT) {
        srcLevel = 0;
    }
    // D3DX_DEFAULT means level 0, and a level past the last is refused. When srcLevel is the last
    // level, the loop does nothing and the call succeeds.
    if (srcLevel >= t->GetLevelCount()) {
        return D3DERR_INVALIDCALL;
    }
    // The source level is decoded once, and each new level is computed from the previous computed
    // ARGB rather than from the stored level. Rounding to the storage format therefore does not
    // build up down the chain.
    std::vector<std::uint32_t> above = ReadLevel(t, srcLevel);
    for (UINT level = srcLevel + 1; level < t->GetLevelCount(); ++level) {
        const TextureObject::Level& prev = t->LevelData(level - 1);
        const TextureObject::Level& cur = t->LevelData(level);
        // Example: with prev 5x3 and cur 2x1, texel (1, 0) averages columns 2 and 3 of rows 0 and
        // 1.
        std::vector<std::uint32_t> next = Halve(above, prev.width, prev.height, cur.width, cur.height);
        StoreLevel(t, level, 0, 0, cur.width, cur.height, next);
        above = std::move(next);
    }
    return D3D_OK;
}

namespace {

HRESULT TextureFromPixels(IDirect3DDevice9* device, const std::vector<std::uint32_t>& pixels, UINT width,
                          UINT height, bool hasAlpha, IDirect3DTexture9** texture) {
    IDirect3DTexture9* made = nullptr;
    // Creates a managed texture with a full mip chain, A8R8G8B8 when the image has alpha and
    // X8R8G8B8 otherwise. Level 0 then receives the pixels and the lower levels are box-filtered
    // from it.
    HRESULT hr = D3DXCreateTexture(device, width, height, D3DX_DEFAULT, 0,
                                   hasAlpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &made);
    if (FAILED(hr)) {
        return hr;
    }
    TextureObject* t = AsTextureObject(made);
    StoreLevel(t, 0, 0, 0, width, height, pixels);
    D3DXFilterTexture(made, nullptr, 0, D3DX_FILTER_BOX);
    *texture = made;
    return D3D_OK;
}

// The reason an image was refused goes to the debugger output, as the D3DX debug messages do.
void ReportRefusal(const char* what, const std::string& reason) {
    // Prefixes the message with D3DX: and the subject, and ends it with a newline.
    const std::string line = std::string("D3DX: ") + what + ": " + reason + "\n";
    OutputDebugStringA(line.c_str());
}

} // namespace

HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice9* device, const char* fileName,
                                   IDirect3DTexture9** texture) {
    // Any loader failure is sent to debug output and returned as D3DERR_NOTAVAILABLE, with
    // *texture left null.
    if (!device || !fileName || !texture) {
        return D3DERR_INVALIDCALL;
    }
    *texture = nullptr;
    std::vector<std::uint32_t> pixels;
    UINT width = 0, height = 0;
    bool hasAlpha = false;
    std::string error;
    if (!platform::d3d::LoadImageFile(fileName, pixels, width, height, hasAlpha, &error)) {
        ReportRefusal(fileName, error);
        return D3DERR_NOTAVAILABLE;
    }
    return TextureFromPixels(device, pixels, width, height, hasAlpha, texture);
}

HRESULT D3DXCreateTextureFromFileInMemory(IDirect3DDevice9* device, const void* data, UINT size,
                                          IDirect3DTexture9** texture) {
    // Works like the file variant but decodes size bytes starting at data; the refusal message
    // names the image in memory.
    if (!device || !data || !texture) {
        return D3DERR_INVALIDCALL;
    }
    *texture = nullptr;
    std::vector<std::uint32_t> pixels;
    UINT width = 0, height = 0;
    bool hasAlpha = false;
    std::string error;
    if (!platform::d3d::LoadImageMemory(data, size, pixels, width, height, hasAlpha, &error)) {
        ReportRefusal("image in memory", error);
        return D3DERR_NOTAVAILABLE;
    }
    return TextureFromPixels(device, pixels, width, height, hasAlpha, texture);
}
