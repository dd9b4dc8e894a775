/*
 * Counts references to Texture objects held by TextureHandles. A new handle starts on a static
 * fallback texture, and Bind moves the handle's reference to another texture. DropTextureRef
 * deletes a texture whose count falls to zero, unless it is the fallback.
 */
#include "render/texture.h"

namespace renderengine::render {

Texture::~Texture() {
    SafeRelease(d3dTexture);
}

bool Texture::GetSize(std::uint32_t& width, std::uint32_t& height) const {
    // Width and height are zeroed first, so a failure leaves 0 x 0; the size read is that of mip
    // level 0.
    width = height = 0;
    D3DSURFACE_DESC desc;
    if (!d3dTexture || FAILED(d3dTexture->GetLevelDesc(0, &desc))) {
        return false;
    }
    width = desc.Width;
    height = desc.Height;
    return true;
}

Texture* Texture::Fallback() {
    static Texture fallback;
    return &fallback;
}

void AddTextureRef(Texture* texture) {
    if (texture) {
        ++texture->refCount;
    }
}

void DropTextureRef(Texture* texture) {
    if (!texture) {
        return;
    }
    --texture->refCount;
    // The fallback is a function-local static, so it is never deleted, even at zero references.
    if (texture->refCount <= 0 && texture != Texture::Fallback()) {
        delete texture;
    }
}

TextureHandle::TextureHandle() : texture_(Texture::Fallback()) {
    AddTextureRef(texture_);
}

TextureHandle::~TextureHandle() {
    DropTextureRef(texture_);
}

// The reference on the old texture is dropped before the new one is added. A null texture may be
// bound.
void TextureHandle::Bind(Texture* texture) {
    DropTextureRef(texture_);
    texture_ = texture;
    AddTextureRef(texture_);
}

TextureHandle* NewTextureHandle() {
    return new TextureHandle();
}

void DeleteTextureHandle(TextureHandle* handle) {
    delete handle;
}

} // namespace renderengine::render
