/*
 * Loads textures from 'TEX' assets or image files into Direct3D, caches them in one process-wide
 * map keyed by Guid, and hands them out through counted handles. GetTextureByGuid and
 * GetTextureByFile both go through GetTexture, which either reuses the cached entry or calls a
 * maker. Makers substitute an 8 x 8 magenta texture when loading fails, and the static fallback is
 * cached only when a maker returns null. LoadTextureFromAsset checks the block header and metadata
 * items, chooses the format to create, uploads level 0 and any DXT mip variants, then filters the
 * remaining levels. Each cache entry holds one reference, which DropCachedTexture or
 * ClearTextureCache gives back.
 */
#include "render/texture_cache.h"

#include "core/fourcc.h"
#include "core/trace.h"
#include "platform/d3d/d3dx9.h"
#include "render/asset_access.h"
#include "render/render_device.h"
#include "render/texture_format.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <vector>

namespace renderengine::render {

namespace {

// Block types, variant and metadata identifiers as four-character codes; kMip0 + n names the
// variant holding mip level n, and kMaxSize bounds both sides of level 0 and of a 'SIZE' item.
constexpr std::uint32_t kTex = core::FourCC("TEX");
constexpr std::uint32_t kPal = core::FourCC("PAL");
constexpr std::uint32_t kMip0 = core::FourCC("MIP0");
constexpr std::uint32_t kMetaSize = core::FourCC("SIZE");
constexpr std::uint32_t kMetaMip = core::FourCC("MIP");
constexpr std::uint32_t kMetaReduced = core::FourCC("RDN2");
constexpr std::uint32_t kMetaPalette = core::FourCC("PAL");
constexpr std::uint32_t kMaxSize = 8192;

// textures holds one counted reference per requested Guid, and several Guids may share the
// fallback; palettes records -1 for palettes that failed, so each palette Guid is loaded at most
// once.
struct Cache {
    std::map<core::Guid, Texture*, core::GuidLessFn> textures;
    std::map<core::Guid, std::int32_t, core::GuidLessFn> palettes;
    std::int32_t nextPalette = 0;

    // At static teardown the remaining references are dropped here.
    ~Cache() { Clear(); }
    void Clear() {
        // Each entry's reference comes from GetTexture's AddTextureRef; dropping it destroys
        // textures that no handle still holds, while the fallback survives.
        for (auto& entry : textures) {
            DropTextureRef(entry.second);
        }
        textures.clear();
        palettes.clear();
        // Numbers restart at 0, so after a Clear they are handed to palettes again from the start.
        nextPalette = 0;
    }
};

// A function-local static, built on first use and shared by every function below.
Cache& TheCache() {
    static Cache cache;
    return cache;
}

// Copies four bytes in the machine's byte order through memcpy, so the data needs no alignment.
std::uint32_t Word(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The header of a 'TEX' block, checked against the block's size.
struct TexHeader {
    std::uint32_t format = 0, width = 0, height = 0, pitch = 0;
    const std::uint8_t* pixels = nullptr;
};

// Reads the format at byte 0, width at 4, height at 8 and the pixel offset at 16 of the block
// data; bytes 12 to 15 are not read, hence the 20-byte minimum.
bool ReadTexHeader(const void* block, TexHeader& h) {
    const std::uint32_t size = BlockDataSize(block);
    if (size < 20) {
        return false;
    }
    const std::uint8_t* data = BlockData(block);
    h.format = Word(data);
    h.width = Word(data + 4);
    h.height = Word(data + 8);
    const std::uint32_t offset = Word(data + 16);
    // An offset past the end is refused here so that size - offset below cannot wrap.
    if (h.width == 0 || h.height == 0 || h.width > kMaxSize || h.height > kMaxSize || offset > size) {
        return false;
    }
    const std::uint32_t source = SourceFormat(h.format);
    // Palette codes are measured as P8, one byte per pixel; for DXT formats the pitch covers one
    // row of 4 x 4 blocks.
    h.pitch = LevelRowPitch(source == D3DFMT_P8 ? D3DFMT_P8 : h.format, h.width);
    // DXT rows are block rows, e.g. a height of 10 gives 3.
    const std::uint64_t rows = IsDxtFormat(h.format) ? (h.height + 3) / 4 : h.height;
    // The last row is read in full: for DXT data that is every block the row touches, which for a
    // level narrower than a block (or not a multiple of 4 wide) is more than the pitch.
    std::uint64_t lastRow = h.pitch;
    if (IsDxtFormat(h.format)) {
        const std::uint64_t blockBytes = h.format == D3DFMT_DXT1 ? 8 : 16;
        lastRow = std::max<std::uint64_t>(lastRow, (h.width + 3) / 4 * blockBytes);
    }
    // Worked example, DXT1 at 2 x 2: pitch 4, rows 1, lastRow max(4, 8) = 8, so 8 bytes must
    // follow the offset; 64-bit arithmetic keeps the largest sizes from overflowing.
    if ((rows - 1) * h.pitch + lastRow > size - offset) {
        return false;
    }
    h.pixels = data + offset;
    return true;
}

// The formats whose further levels come from the 'MIP1', 'MIP2' ... variants; every other
// texture has its levels filtered from level 0.
bool LoadsMipVariants(std::uint32_t format) {
    return format == D3DFMT_DXT1 || format == D3DFMT_DXT3 || format == D3DFMT_DXT5;
}

// One level from a block: false when the upload failed.
bool LoadLevel(IDirect3DTexture9* texture, UINT level, const TexHeader& h, const PALETTEENTRY* palette) {
    IDirect3DSurface9* surface = nullptr;
    // The surface reference from GetSurfaceLevel is released after the upload, whether it
    // succeeded or not.
    if (FAILED(texture->GetSurfaceLevel(level, &surface))) {
        return false;
    }
    // The source rectangle is the block's own size; when the level's surface differs, such as one
    // created at a 'SIZE' item's dimensions, D3DX scales with the linear filter.
    const RECT source{0, 0, static_cast<LONG>(h.width), static_cast<LONG>(h.height)};
    const HRESULT hr = D3DXLoadSurfaceFromMemory(surface, palette, nullptr, h.pixels, SourceFormat(h.format),
                                                 h.pitch, nullptr, &source, D3DX_FILTER_LINEAR, 0);
    surface->Release();
    return SUCCEEDED(hr);
}

// A metadata item of the expected minimum size. bad is set when it is there but too small.
const std::uint8_t* Meta(const core::Guid& guid, std::uint32_t id, std::uint32_t minSize, std::uint32_t* size,
                         bool& bad) {
    // A missing item returns null and leaves bad untouched; bad is only ever set, so one flag can
    // pass through several calls and be tested once.
    std::uint32_t s = 0;
    const void* item = Assets().FindMeta(guid, id, &s);
    if (!item) {
        return nullptr;
    }
    if (s < minSize) {
        bad = true;
        return nullptr;
    }
    if (size) {
        *size = s;
    }
    return static_cast<const std::uint8_t*>(item);
}

// D3DXFillTexture callback: every texel becomes opaque magenta, and the coordinates are ignored.
void FillMagenta(D3DXVECTOR4* out, const D3DXVECTOR2*, const D3DXVECTOR2*, void*) {
    *out = D3DXVECTOR4(1.0f, 0.0f, 1.0f, 1.0f);
}

void TraceBadEntry(const core::Guid& guid) {
    core::debug::TraceError("display.dx: texture %s is damaged\n", guid);
}

// Trace: a first request for a Guid whose maker returns null caches the fallback and returns
// E_FAIL; a second request finds that entry and returns S_OK on the same fallback.
template <typename Make> HRESULT GetTexture(const core::Guid& guid, TextureHandle* handle, Make make) {
    if (!handle) {
        return E_FAIL;
    }
    // The handle lets go of its previous texture before the lookup, so it never keeps its old
    // texture whatever the outcome.
    handle->Bind(nullptr);
    Cache& cache = TheCache();
    auto found = cache.textures.find(guid);
    if (found != cache.textures.end()) {
        handle->Bind(found->second);
        return S_OK;
    }
    Texture* texture = make();
    HRESULT result = S_OK;
    if (!texture) {
        texture = Texture::Fallback();
        result = E_FAIL;
    }
    // The cache's own reference; Bind then adds the handle's.
    AddTextureRef(texture);
    cache.textures[guid] = texture;
    handle->Bind(texture);
    return result;
}

} // namespace

// One level of A8R8G8B8 in the managed pool; the new Texture has refCount 0 and a null Guid, so
// its first reference is the caller's.
Texture* CreateMagentaTexture(IDirect3DDevice9* device) {
    IDirect3DTexture9* d3d = nullptr;
    if (FAILED(D3DXCreateTexture(device, 8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &d3d)) || !d3d) {
        return nullptr;
    }
    D3DXFillTexture(d3d, FillMagenta, nullptr);
    Texture* texture = new (std::nothrow) Texture();
    if (!texture) {
        d3d->Release();
        return nullptr;
    }
    texture->d3dTexture = d3d;
    return texture;
}

std::int32_t GetPaletteForTexture(const core::Guid& paletteGuid, IDirect3DDevice9* device) {
    Cache& cache = TheCache();
    auto found = cache.palettes.find(paletteGuid);
    if (found != cache.palettes.end()) {
        return found->second;
    }
    // Reached only on the first request for this palette Guid.
    const void* block = Assets().Load(paletteGuid, kPal, 0);
    // 256 entries are required; a missing or short block is recorded as -1 and never retried.
    if (!block || BlockDataSize(block) < 256 * sizeof(PALETTEENTRY)) {
        cache.palettes[paletteGuid] = -1;
        return -1;
    }
    // A number is used up even without a device, in which case no entries are set on it.
    const std::int32_t number = cache.nextPalette++;
    if (device) {
        PALETTEENTRY entries[256];
        std::memcpy(entries, BlockData(block), sizeof(entries));
        device->SetPaletteEntries(static_cast<UINT>(number), entries);
    }
    cache.palettes[paletteGuid] = number;
    return number;
}

// Returns a new Direct3D texture or null; *palette is -1 unless a P8 texture names a palette
// through its 'PAL' item, and every return after a block loads calls assets.Free(guid).
IDirect3DTexture9* LoadTextureFromAsset(IDirect3DDevice9* device, const core::Guid& guid,
                                        std::int32_t* palette) {
    if (palette) {
        *palette = -1;
    }
    AssetAccess& assets = Assets();
    // The 'MIP0' variant is preferred; variant 0 is the fallback.
    const void* block = assets.Load(guid, kTex, kMip0);
    if (!block) {
        block = assets.Load(guid, kTex, 0);
    }
    if (!block) {
        core::debug::TraceError("display.dx: texture %s not found\n", guid);
        return nullptr;
    }
    TexHeader level0;
    // The header and all three items are checked before one decision, so a damaged entry is traced
    // once.
    bool bad = !ReadTexHeader(block, level0);
    const std::uint8_t* sizeMeta = Meta(guid, kMetaSize, 8, nullptr, bad);
    const std::uint8_t* mipMeta = Meta(guid, kMetaMip, 4, nullptr, bad);
    std::uint32_t reducedSize = 0;
    const std::uint8_t* reducedMeta = Meta(guid, kMetaReduced, 4, &reducedSize, bad);
    std::vector<std::uint32_t> reduced;
    if (reducedMeta) {
        const std::uint32_t count = Word(reducedMeta);
        // The item is a count word followed by count 8-byte entries whose first word is a format;
        // e.g. reducedSize 20 allows 2, and Meta's minimum of 4 keeps the subtraction from
        // wrapping.
        if (count > (reducedSize - 4) / 8) {
            bad = true;
        } else {
            for (std::uint32_t i = 0; i < count; ++i) {
                reduced.push_back(Word(reducedMeta + 4 + 8 * i));
            }
        }
    }
    // The texture is created at the 'SIZE' item's dimensions when there is one, else at level 0's.
    std::uint32_t width = level0.width, height = level0.height;
    if (sizeMeta) {
        width = Word(sizeMeta);
        height = Word(sizeMeta + 4);
        if (width == 0 || height == 0 || width > kMaxSize || height > kMaxSize) {
            bad = true;
        }
    }
    if (bad) {
        TraceBadEntry(guid);
        assets.Free(guid);
        return nullptr;
    }
    // A 'MIP' item of 0 gives a single level; otherwise D3DX_DEFAULT asks for the full chain.
    const UINT levels = mipMeta && Word(mipMeta) == 0 ? 1 : D3DX_DEFAULT;
    // Without a reduced list ChooseTextureFormat turns 16-bit-and-above formats into DXT3.
    const std::uint32_t format = ChooseTextureFormat(level0.format, reducedMeta ? &reduced : nullptr);

    IDirect3DTexture9* texture = nullptr;
    if (FAILED(D3DXCreateTexture(device, width, height, levels, 0, format, D3DPOOL_MANAGED, &texture)) ||
        !texture) {
        core::debug::TraceError("display.dx: texture %s (format %o) could not be created\n", guid, format);
        assets.Free(guid);
        return nullptr;
    }

    // Palettised: the palette asset named by 'PAL' gives the entries and the palette number.
    const PALETTEENTRY* entries = nullptr;
    if (format == D3DFMT_P8) {
        bool badPalette = false;
        // The item is a 16-byte palette Guid; a separate flag is used because bad is already known
        // to be false here.
        const std::uint8_t* palMeta = Meta(guid, kMetaPalette, 16, nullptr, badPalette);
        if (badPalette) {
            TraceBadEntry(guid);
            texture->Release();
            assets.Free(guid);
            return nullptr;
        }
        if (palMeta) {
            core::Guid paletteGuid;
            std::memcpy(paletteGuid.w, palMeta, 16);
            const void* paletteBlock = assets.Load(paletteGuid, kPal, 0);
            // Entries are used for the upload only when the palette block has all 256; the number
            // still comes from GetPaletteForTexture.
            if (paletteBlock && BlockDataSize(paletteBlock) >= 256 * sizeof(PALETTEENTRY)) {
                entries = reinterpret_cast<const PALETTEENTRY*>(BlockData(paletteBlock));
            }
            const std::int32_t number = GetPaletteForTexture(paletteGuid, device);
            if (palette) {
                *palette = number;
            }
        }
    }

    // Level 0 is uploaded before any other variant is loaded: loading one frees the block before.
    if (!LoadLevel(texture, 0, level0, entries)) {
        core::debug::TraceError("display.dx: texture %s could not be uploaded\n", guid);
    }
    UINT extraLevels = 0;
    // Only DXT1, DXT3 and DXT5 textures with more than one level read variants.
    if (LoadsMipVariants(format) && texture->GetLevelCount() > 1) {
        for (UINT level = 1; level < texture->GetLevelCount(); ++level) {
            // Level n reads variant kMip0 + n, falling back to variant 0.
            const void* mip = assets.Load(guid, kTex, kMip0 + level);
            if (!mip) {
                mip = assets.Load(guid, kTex, 0);
            }
            // The first missing, damaged or failed level stops the loop, so extraLevels counts the
            // consecutive levels loaded from 1 on.
            if (!mip) {
                break;
            }
            TexHeader h;
            if (!ReadTexHeader(mip, h)) {
                TraceBadEntry(guid);
                break;
            }
            if (!LoadLevel(texture, level, h, entries)) {
                core::debug::TraceError("display.dx: texture %s could not be uploaded\n", guid);
                break;
            }
            ++extraLevels;
        }
    }
    // Levels below source level extraLevels are regenerated from it: with 5 levels, 1 and 2 loaded
    // and 3 missing, extraLevels is 2 and levels 3 and 4 come from level 2; with 0, all come from
    // level 0.
    D3DXFilterTexture(texture, entries, extraLevels, D3DX_FILTER_BOX);
    assets.Free(guid);
    return texture;
}

// A null Guid or an asset that is not 'TEX' gives the magenta substitute with a null Guid, which
// GetTexture still caches under the requested Guid; null comes back only when allocation or the
// substitute fails.
Texture* CreateTextureByGuid(IDirect3DDevice9* device, const core::Guid& guid) {
    if (guid.IsNull() || Assets().GetType(guid) != kTex) {
        return CreateMagentaTexture(device);
    }
    Texture* texture = new (std::nothrow) Texture();
    if (!texture) {
        return nullptr;
    }
    std::int32_t palette = -1;
    texture->d3dTexture = LoadTextureFromAsset(device, guid, &palette);
    if (!texture->d3dTexture) {
        delete texture;
        return CreateMagentaTexture(device);
    }
    texture->guid = guid;
    texture->palette = palette;
    return texture;
}

// A file texture keeps the Guid it is cached under; a file that fails to load gives the magenta
// substitute.
Texture* CreateTextureFromFile(IDirect3DDevice9* device, const core::Guid& guid, const char* fileName) {
    Texture* texture = new (std::nothrow) Texture();
    if (!texture) {
        return nullptr;
    }
    texture->guid = guid;
    texture->fileName = fileName ? fileName : "";
    if (FAILED(D3DXCreateTextureFromFileA(device, fileName, &texture->d3dTexture)) || !texture->d3dTexture) {
        delete texture;
        return CreateMagentaTexture(device);
    }
    return texture;
}

HRESULT GetTextureByGuid(RenderDevice* device, const core::Guid& guid, TextureHandle* handle) {
    IDirect3DDevice9* d3d = device ? device->GetD3DDevice() : nullptr;
    // d3d and guid are captured by reference; the lambda runs only inside GetTexture.
    return GetTexture(guid, handle, [&] { return CreateTextureByGuid(d3d, guid); });
}

HRESULT GetTextureByFile(RenderDevice* device, const core::Guid& guid, const char* fileName,
                         TextureHandle* handle) {
    IDirect3DDevice9* d3d = device ? device->GetD3DDevice() : nullptr;
    return GetTexture(guid, handle, [&] { return CreateTextureFromFile(d3d, guid, fileName); });
}

// Because the file maker substitutes magenta, the Guid path runs only when GetTextureByFile
// returns E_FAIL; both share the Guid key, so whichever texture is made first answers both.
HRESULT GetTextureByNameOrGuid(RenderDevice* device, const core::Guid& guid, const char* fileName,
                               TextureHandle* handle) {
    if (fileName && *fileName) {
        const HRESULT hr = GetTextureByFile(device, guid, fileName, handle);
        if (SUCCEEDED(hr)) {
            return hr;
        }
    }
    return GetTextureByGuid(device, guid, handle);
}

// Unlike GetTexture, a miss leaves the handle on whatever it held.
void GetCachedTexture(const core::Guid& guid, TextureHandle* handle) {
    if (!handle) {
        return;
    }
    auto found = TheCache().textures.find(guid);
    if (found != TheCache().textures.end()) {
        handle->Bind(found->second);
    }
}

void DropCachedTexture(const core::Guid& guid) {
    Cache& cache = TheCache();
    auto found = cache.textures.find(guid);
    if (found != cache.textures.end()) {
        Texture* texture = found->second;
        // Erased before the drop so the map never holds a destroyed pointer.
        cache.textures.erase(found);
        DropTextureRef(texture);
    }
}

void ClearTextureCache() {
    TheCache().Clear();
}

std::size_t TextureCacheSize() {
    return TheCache().textures.size();
}

} // namespace renderengine::render
