#pragma once
// The texture cache: one map Guid -> Texture for every texture made, and the palette numbers.
// A texture that cannot be loaded is replaced by an 8 x 8 opaque magenta texture, cached under
// the requested Guid.

#include "core/guid.h"
#include "platform/d3d/d3d9.h"
#include "render/texture.h"

#include <cstddef>
#include <cstdint>

namespace renderengine::render {

class RenderDevice;

// S_OK, or E_FAIL with the handle on the fallback texture when no texture could be made.
HRESULT GetTextureByGuid(RenderDevice* device, const core::Guid& guid, TextureHandle* handle);
HRESULT GetTextureByFile(RenderDevice* device, const core::Guid& guid, const char* fileName,
                         TextureHandle* handle);
HRESULT GetTextureByNameOrGuid(RenderDevice* device, const core::Guid& guid, const char* fileName,
                               TextureHandle* handle);
// Binds the handle only when the cache holds the Guid.
void GetCachedTexture(const core::Guid& guid, TextureHandle* handle);

Texture* CreateTextureByGuid(IDirect3DDevice9* device, const core::Guid& guid);
Texture* CreateTextureFromFile(IDirect3DDevice9* device, const core::Guid& guid, const char* fileName);
IDirect3DTexture9* LoadTextureFromAsset(IDirect3DDevice9* device, const core::Guid& guid,
                                        std::int32_t* palette);
std::int32_t GetPaletteForTexture(const core::Guid& paletteGuid, IDirect3DDevice9* device);

// The 8 x 8 opaque magenta substitute (a new Texture with a null Guid), or null.
Texture* CreateMagentaTexture(IDirect3DDevice9* device);

// Forgets one texture (a picture needed only for a while, such as the intro's): handles that still
// hold it keep it until they let go; a later request makes it anew.
void DropCachedTexture(const core::Guid& guid);
// Drops the cache's references and empties both maps (at exit, and between tests).
void ClearTextureCache();
// Number of cached entries.
std::size_t TextureCacheSize();

} // namespace renderengine::render
