/*
 * Keeps three process-wide registries: D3DX fonts keyed by Guid, the font files and memory fonts
 * added to the system so their faces can be found, and one lazily made text sprite shared by all
 * text. Creating a font or the sprite registers the device hooks, which forward lost, reset and
 * destroyed events to every font and to the sprite. Drawing and measuring look up the Guid's
 * entry, except that 'FONT' assets bypass the registry and go to the bitmap renderer.
 */
#include "render/font.h"

#include "core/fourcc.h"
#include "platform/d3d/d3dx9_2d.h"
#include "platform/d3d/font_registry.h"
#include "render/asset_access.h"
#include "render/bitmap_font.h"
#include "render/render_device.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace renderengine::render {

namespace {

constexpr std::size_t kMaxFaceName = 260;

struct FontResource {
    void* memoryHandle = nullptr; // AddFontMemResourceEx result; null for a font file
    int fileCount = 0;            // AddFontResourceA result; 0 for a memory font
    core::Guid guid;              // null for a font file
    std::string path;             // empty for a memory font
};

std::map<core::Guid, FontEntry, core::GuidLessFn> g_fonts;
std::vector<FontResource> g_fontResources;
ID3DXSprite* g_textSprite = nullptr;

// Built once at static initialisation by the immediately invoked lambda; its address is what gets
// registered.
const DeviceResourceHooks kFontHooks = [] {
    DeviceResourceHooks hooks;
    hooks.lostBeforeBuffers = [](RenderDevice&) { FontsOnLostDevice(); };
    hooks.restoredBeforeBuffers = [](RenderDevice&) { FontsOnResetDevice(); };
    hooks.destroyed = [](RenderDevice&) { ReleaseAllFonts(); };
    return hooks;
}();

// Counts UTF-16 units up to the terminator; text must be non-null.
std::size_t TextLength(const char16_t* text) {
    std::size_t n = 0;
    while (text[n] != 0) {
        ++n;
    }
    return n;
}

void EnsureTextSprite(RenderDevice* device) {
    if (g_textSprite != nullptr || device == nullptr) {
        return;
    }
    // The hooks are registered before the sprite is made; when creation fails, the sprite stays
    // null and the next call tries again.
    RegisterDeviceResourceHooks(&kFontHooks);
    ID3DXSprite* made = nullptr;
    if (SUCCEEDED(D3DXCreateSprite(device->GetD3DDevice(), &made))) {
        g_textSprite = made;
    }
}

} // namespace

FontEntry* FindFont(const core::Guid& font) {
    auto it = g_fonts.find(font);
    return it != g_fonts.end() ? &it->second : nullptr;
}

FontEntry* CreateFontEntry(RenderDevice* device, const char* faceName, const core::Guid& font, int height,
                           int weight, int width, int italic) {
    // The length check runs before the lookup, so a face name of 260 characters or more gives null
    // even for a Guid that is already registered.
    if (faceName == nullptr || std::strlen(faceName) >= kMaxFaceName) {
        return nullptr;
    }
    if (FontEntry* existing = FindFont(font)) {
        return existing;
    }
    if (device == nullptr) {
        return nullptr;
    }
    D3DXFONT_DESCA desc{};
    desc.Height = height;
    desc.Width = static_cast<UINT>(width);
    desc.Weight = static_cast<UINT>(weight);
    desc.MipLevels = 0;
    desc.Italic = italic;
    desc.CharSet = DEFAULT_CHARSET;
    // desc is zero-initialised and at most LF_FACESIZE - 1 characters are copied, so the D3DX face
    // name stays terminated. Longer names are cut at that point, while the entry keeps the full
    // name.
    std::strncpy(desc.FaceName, faceName, LF_FACESIZE - 1);
    ID3DXFont* made = nullptr;
    if (FAILED(D3DXCreateFontIndirectA(device->GetD3DDevice(), &desc, &made)) || made == nullptr) {
        return nullptr;
    }
    RegisterDeviceResourceHooks(&kFontHooks);
    // Hooks are registered only once a font exists; operator[] inserts the entry that the
    // following lines fill.
    FontEntry& entry = g_fonts[font];
    std::strncpy(entry.faceName, faceName, sizeof(entry.faceName) - 1);
    entry.font = made;
    entry.height = height;
    entry.weight = weight;
    entry.width = width;
    entry.italic = italic;
    return &entry;
}

bool RegisterMemoryFont(const core::Guid& font) {
    // Only memory records can match here, because file records have a null handle.
    for (const FontResource& record : g_fontResources) {
        if (record.guid == font && record.memoryHandle != nullptr) {
            return true;
        }
    }
    AssetAccess& assets = Assets();
    const void* block = assets.Load(font, core::FourCC("DATA"), 0);
    if (block == nullptr) {
        return false;
    }
    DWORD count = 0;
    void* handle = AddFontMemResourceEx(BlockData(block), BlockDataSize(block), nullptr, &count);
    // The font bytes were copied: the asset block can go.
    assets.FreeBlock(block);
    if (handle == nullptr) {
        return false;
    }
    g_fontResources.push_back({handle, 0, font, std::string()});
    return true;
}

void RegisterFontFile(const char* path) {
    if (path == nullptr) {
        return;
    }
    for (const FontResource& record : g_fontResources) {
        if (record.memoryHandle == nullptr && record.path == path) {
            return;
        }
    }
    // The record is kept even when no font was added (count 0), so the path is not retried, and
    // UnregisterFonts then skips removing it.
    const int count = AddFontResourceA(path);
    g_fontResources.push_back({nullptr, count, core::Guid(), std::string(path)});
}

void UnregisterFonts() {
    for (const FontResource& record : g_fontResources) {
        if (record.memoryHandle != nullptr) {
            RemoveFontMemResourceEx(record.memoryHandle);
        } else if (record.fileCount != 0) {
            RemoveFontResourceA(record.path.c_str());
        }
    }
    g_fontResources.clear();
}

int FontResourceCount() {
    return static_cast<int>(g_fontResources.size());
}

ID3DXSprite* TextSprite() {
    return g_textSprite;
}

HRESULT DrawFontText(FontEntry* entry, const char16_t* text, RECT* rect, DWORD format, ColorArgb colour) {
    if (entry == nullptr || entry->font == nullptr || g_textSprite == nullptr || text == nullptr) {
        return E_FAIL;
    }
    entry->font->PreloadTextW(text, static_cast<INT>(TextLength(text)));
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // Identity, so the text is placed only by rect and not by any transform left on the shared
    // sprite.
    g_textSprite->SetTransform(&identity);
    // The text sprite leaves the states it sets behind, except stage 0's filtering: left linear, it
    // would blur every screen quad drawn at its size after the text.
    static constexpr D3DSAMPLERSTATETYPE kFilters[3] = {D3DSAMP_MAGFILTER, D3DSAMP_MINFILTER,
                                                        D3DSAMP_MIPFILTER};
    // The filters are saved and restored only when GetDevice succeeds; that call also adds a
    // reference, which is released after the restore.
    DWORD filters[3] = {D3DTEXF_POINT, D3DTEXF_POINT, D3DTEXF_NONE};
    IDirect3DDevice9* device = nullptr;
    if (SUCCEEDED(g_textSprite->GetDevice(&device))) {
        for (int i = 0; i < 3; ++i) {
            device->GetSamplerState(0, kFilters[i], &filters[i]);
        }
    }
    HRESULT result = E_FAIL;
    // DONOTSAVESTATE stops the sprite from saving and restoring device state. The result returned
    // is End's, not DrawTextW's, and a count of -1 has DrawTextW read up to the terminator.
    if (SUCCEEDED(g_textSprite->Begin(D3DXSPRITE_ALPHABLEND | D3DXSPRITE_DONOTSAVESTATE))) {
        entry->font->DrawTextW(g_textSprite, text, -1, rect, format, colour);
        result = g_textSprite->End();
    }
    if (device != nullptr) {
        for (int i = 0; i < 3; ++i) {
            device->SetSamplerState(0, kFilters[i], filters[i]);
        }
        device->Release();
    }
    return result;
}

HRESULT RenderTextOnDevice(RenderDevice* device, const core::Guid& font, const char16_t* text, RECT* rect,
                           DWORD format, ColorArgb colour) {
    // A bitmap font always reports S_OK; its format and colour arguments are passed in the
    // opposite order to this call's.
    if (Assets().GetType(font) == core::FourCC("FONT")) {
        RenderBitmapFontText(device, font, text, rect, colour, format);
        return S_OK;
    }
    FontEntry* entry = FindFont(font);
    // The sprite is made only for a known font. Without one, an existing sprite still leads to
    // DrawFontText, which gives E_FAIL for the null entry.
    if (entry != nullptr) {
        EnsureTextSprite(device);
    }
    if (g_textSprite == nullptr) {
        return E_FAIL;
    }
    return DrawFontText(entry, text, rect, format, colour);
}

int MeasureTextOnDevice(RenderDevice* device, const core::Guid& font, const char16_t* text, DWORD format,
                        int* width, int* height) {
    FontEntry* entry = FindFont(font);
    if (entry != nullptr) {
        EnsureTextSprite(device);
    }
    if (entry == nullptr || entry->font == nullptr || text == nullptr) {
        return E_FAIL;
    }
    // Every character measures as the font draws it, spaces (leading and trailing ones included) as
    // wide as a drawn space: the edit box puts its caret, selection and clicks by these widths.
    RECT rect{0, 0, 0, 0};
    // DT_CALCRECT with no sprite only measures. The rect starts at 0,0, so right and bottom come
    // back as width and height, and the return value is the text height.
    const int result = entry->font->DrawTextW(nullptr, text, static_cast<INT>(TextLength(text)), &rect,
                                              format | DT_CALCRECT, 0);
    if (width != nullptr) {
        *width = rect.right;
    }
    if (height != nullptr) {
        *height = rect.bottom;
    }
    return result;
}

void FontsOnLostDevice() {
    for (auto& entry : g_fonts) {
        if (entry.second.font != nullptr) {
            entry.second.font->OnLostDevice();
        }
    }
    if (g_textSprite != nullptr) {
        g_textSprite->OnLostDevice();
    }
}

void FontsOnResetDevice() {
    for (auto& entry : g_fonts) {
        if (entry.second.font != nullptr) {
            entry.second.font->OnResetDevice();
        }
    }
    if (g_textSprite != nullptr) {
        g_textSprite->OnResetDevice();
    }
}

void ReleaseAllFonts() {
    // Afterwards FindFont finds nothing and TextSprite is null, so the next text makes a new
    // sprite; the registered font resources remain.
    for (auto& entry : g_fonts) {
        SafeRelease(entry.second.font);
    }
    g_fonts.clear();
    SafeRelease(g_textSprite);
}

} // namespace renderengine::render
