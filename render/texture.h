#pragma once
// Cached textures and the counted handles that users hold on them.

#include "core/guid.h"
#include "platform/d3d/d3d9.h"

#include <cstdint>
#include <string>

namespace renderengine::render {

struct Texture {
    Texture() = default;
    ~Texture(); // releases the Direct3D texture
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    std::int32_t refCount = 0;
    std::int32_t palette = -1; // palette number of a palettised texture, -1 none
    IDirect3DTexture9* d3dTexture = nullptr;
    core::Guid guid;      // source asset, null for substitutes
    std::string fileName; // empty for asset textures

    // Level-0 size; false (0, 0) when there is no Direct3D texture.
    bool GetSize(std::uint32_t& width, std::uint32_t& height) const;

    // The static fallback: null Guid, no Direct3D texture, never destroyed.
    static Texture* Fallback();
};

// Raises the count.
void AddTextureRef(Texture* texture);
// Lowers the count and destroys the texture at 0, unless it is the fallback or null.
void DropTextureRef(Texture* texture);

class TextureHandle {
public:
    TextureHandle(); // on the fallback texture (its count raised)
    ~TextureHandle();
    TextureHandle(const TextureHandle&) = delete;
    TextureHandle& operator=(const TextureHandle&) = delete;

    // Drops the reference to the old texture, then refers to (and counts) the new one.
    void Bind(Texture* texture);
    Texture* Get() const { return texture_; }
    // The Direct3D texture, or null.
    IDirect3DTexture9* D3D() const { return texture_ ? texture_->d3dTexture : nullptr; }
    bool IsFallback() const { return texture_ == Texture::Fallback(); }

private:
    Texture* texture_ = nullptr;
};

// A new handle on the fallback texture; DeleteTextureHandle drops its reference and frees it.
TextureHandle* NewTextureHandle();
void DeleteTextureHandle(TextureHandle* handle);

} // namespace renderengine::render
