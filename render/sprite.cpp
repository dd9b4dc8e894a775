/*
 * Implements sprites drawn through ID3DXSprite, and the global list that ties them to device
 * resets. A sprite takes its texture by Guid, cuts frames from a grid of cells and builds its
 * sprite matrix from scale and rotation. Draw combines that matrix with the position, then either
 * queues the sprite into a batch or draws it at once. The registered hooks release every sprite
 * object of a device before a reset and remake them after it.
 */
#include "render/sprite.h"

#include "platform/d3d/d3dx9_2d.h"
#include "render/render_device.h"
#include "render/sprite_batch.h"
#include "render/sprite_frames.h"
#include "render/texture.h"
#include "render/texture_cache.h"

namespace renderengine::render {

namespace {

Sprite* g_firstSprite = nullptr;

ID3DXSprite* MakeSpriteObject(RenderDevice& device) {
    ID3DXSprite* made = nullptr;
    // A failed creation gives null, which Draw treats as nothing to draw.
    if (FAILED(D3DXCreateSprite(device.GetD3DDevice(), &made))) {
        return nullptr;
    }
    return made;
}

// Built once by a lambda when statics start; the before-buffers members stay null and are skipped.
const DeviceResourceHooks kSpriteHooks = [] {
    DeviceResourceHooks hooks;
    hooks.lostAfterBuffers = ReleaseSpriteObjects;
    hooks.restoredAfterBuffers = RestoreSpriteObjects;
    // The batch sprites hold the device; they go with it.
    hooks.destroyed = [](RenderDevice&) { ReleaseBatchSprites(); };
    return hooks;
}();

D3DXMATRIX ToD3DX(const Matrix4x4& m) {
    // Copies the Direct3D form of the matrix into a D3DX matrix.
    return D3DXMATRIX(*m.AsD3D());
}

} // namespace

Sprite::Sprite(RenderDevice* owner) : device(owner) {
    // Every constructor registers; only the first call adds the hooks, later calls find them
    // present.
    RegisterDeviceResourceHooks(&kSpriteHooks);
    if (device != nullptr) {
        d3dxSprite = MakeSpriteObject(*device);
    }
    // New sprites join at the head of the list.
    next = g_firstSprite;
    if (g_firstSprite != nullptr) {
        g_firstSprite->prev = this;
    }
    g_firstSprite = this;
}

Sprite::~Sprite() {
    SafeRelease(d3dxSprite);
    if (texture != nullptr) {
        DeleteTextureHandle(texture);
        texture = nullptr;
    }
    depthBatch = 0;
    noDepthBatch = 0;
    RemoveFromSpriteBatches(this);
    // Unlinks from the doubly linked list; the head moves on only when this sprite was the head.
    if (prev != nullptr) {
        prev->next = next;
    } else if (g_firstSprite == this) {
        g_firstSprite = next;
    }
    if (next != nullptr) {
        next->prev = prev;
    }
}

Sprite* Sprite::First() {
    return g_firstSprite;
}

void Sprite::SetTexture(const core::Guid& guid) {
    // Kept even when null, since Clone rebuilds the texture from it.
    textureGuid = guid;
    if (texture != nullptr) {
        DeleteTextureHandle(texture);
        texture = nullptr;
    }
    // Without a texture, Draw returns at once.
    if (!guid.IsNull()) {
        texture = NewTextureHandle();
        GetTextureByGuid(device, guid, texture);
    }
}

void Sprite::SetFrameGrid(int columnCount, int rowCount) {
    columns = columnCount;
    rows = rowCount;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // Cell sizes need the texture size, so SetTexture must come first; without a texture, the
    // counts are stored but the cell size and source rectangle stay as they were.
    if (texture != nullptr && texture->Get() != nullptr && texture->Get()->GetSize(width, height)) {
        const FrameSize cell =
            FrameCellSize(static_cast<int>(width), static_cast<int>(height), columnCount, rowCount);
        frameWidth = cell.width;
        frameHeight = cell.height;
        // With no grid, the source rectangle covers one cell from the top-left corner.
        if (columnCount <= 0 || rowCount <= 0) {
            sourceRect = {0, 0, frameWidth, frameHeight};
        }
    }
}

int Sprite::SetFrame(int index) {
    int wrapped = 0;
    // When the index cannot be wrapped, the current frame and rectangle stay.
    if (!WrapFrameIndex(index, columns, rows, &wrapped)) {
        return frame;
    }
    frame = wrapped;
    sourceRect = FrameSourceRect(wrapped, columns, {frameWidth, frameHeight});
    return frame;
}

void Sprite::SetRotation(const Vec3& newAngles) {
    angles = newAngles;
    Matrix4x4 m = Matrix4x4::Identity();
    // Each factor is multiplied on the left, giving S × Rz × Rx × Ry. The scale is read only here,
    // so a changed scale shows only after the next SetRotation.
    m = MultiplyMatrix(RotationY(static_cast<float>(DegreesToRadians(angles.y))), m);
    m = MultiplyMatrix(RotationX(static_cast<float>(DegreesToRadians(angles.x))), m);
    m = MultiplyMatrix(RotationZ(static_cast<float>(DegreesToRadians(angles.z))), m);
    // The y scale is negated.
    m = MultiplyMatrix(Scaling({scale.x, -scale.y, scale.z}), m);
    spriteMatrix = m;
}

int Sprite::Animate(double dt) {
    // A negative result means the frame does not change yet.
    const int next = AdvanceAnimation(&animationTime, columns, rows, dt);
    if (next < 0) {
        return animationFrame;
    }
    SetFrame(next);
    animationFrame = next;
    return animationFrame;
}

void Sprite::Draw(const Vec3& position) {
    if (texture == nullptr) {
        return;
    }
    // Stored on the sprite before any queuing, so a queued sprite carries this call's position,
    // view and world.
    lastPosition = position;
    viewCopy = device->GetView();
    // Scaled and turned about the origin by the sprite matrix, then moved to the position.
    world = MultiplyMatrix(spriteMatrix, Translation(position));
    // The depth batch wins over the no-depth batch, and it is on by default; only with both flags
    // off is the sprite drawn here.
    if (depthBatch) {
        QueueDepthSprite(this);
        return;
    }
    if (noDepthBatch) {
        QueueNoDepthSprite(this);
        return;
    }
    IDirect3DTexture9* d3dTexture = texture->D3D();
    if (d3dxSprite == nullptr || d3dTexture == nullptr) {
        return;
    }
    DWORD flags = spriteFlags;
    // With its own transform, the sprite uses that matrix and its own flags, and the depth-write
    // state is left alone.
    if (ownTransform) {
        const D3DXMATRIX own = ToD3DX(ownTransformMatrix);
        d3dxSprite->SetTransform(&own);
        flags = ownTransformFlags;
    } else {
        const D3DXMATRIX worldMatrix = ToD3DX(world);
        // Billboarded sprites give D3DX both world and view so it can turn them to face the
        // camera.
        if ((spriteFlags & D3DXSPRITE_BILLBOARD) != 0) {
            const D3DXMATRIX view = ToD3DX(viewCopy);
            d3dxSprite->SetWorldViewLH(&worldMatrix, &view);
        } else {
            d3dxSprite->SetTransform(&worldMatrix);
        }
        device->GetDeviceWrapper().SetRenderState(D3DRS_ZWRITEENABLE, depthWrite);
    }
    // Drawn over everything: the depth test is off for this one draw.
    IDirect3DDevice9* d3d = device->GetD3DDevice();
    // Holds the prior depth-test state so exactly that state returns after the draw.
    DWORD depthTestBefore = D3DZB_TRUE;
    const bool overEverything = depthTest == 0 && d3d != nullptr;
    if (overEverything) {
        d3d->GetRenderState(D3DRS_ZENABLE, &depthTestBefore);
        d3d->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    }
    if (SUCCEEDED(d3dxSprite->Begin(flags))) {
        const D3DXVECTOR3 centrePoint(centre.x, centre.y, centre.z);
        const D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f);
        // Drawn at the transform's origin; the centre is the image point that lands there.
        d3dxSprite->Draw(d3dTexture, &sourceRect, &centrePoint, &origin, colour);
        d3dxSprite->End();
    }
    if (overEverything) {
        d3d->SetRenderState(D3DRS_ZENABLE, depthTestBefore);
    }
}

Sprite* Sprite::Clone() const {
    // Order matters: texture before grid, which needs its size; grid before frame; scale before
    // SetRotation, which reads it.
    auto* copy = new Sprite(device);
    copy->SetTexture(textureGuid);
    copy->SetFrameGrid(columns, rows);
    copy->centre = centre;
    copy->SetFrame(frame);
    copy->spriteFlags = spriteFlags;
    copy->depthWrite = depthWrite;
    copy->scale = scale;
    copy->SetRotation(angles);
    copy->depthBatch = depthBatch;
    copy->noDepthBatch = noDepthBatch;
    copy->ownTransform = ownTransform;
    copy->depthTest = depthTest;
    return copy;
}

void ReleaseSpriteObjects(RenderDevice& device) {
    // Only sprites of this device; the batch sprites follow.
    for (Sprite* sprite = g_firstSprite; sprite != nullptr; sprite = sprite->next) {
        if (sprite->device == &device) {
            SafeRelease(sprite->d3dxSprite);
        }
    }
    ReleaseBatchSprites();
}

void RestoreSpriteObjects(RenderDevice& device) {
    for (Sprite* sprite = g_firstSprite; sprite != nullptr; sprite = sprite->next) {
        // Only missing objects are remade, so a sprite whose creation failed earlier gets another
        // try here.
        if (sprite->device == &device && sprite->d3dxSprite == nullptr) {
            sprite->d3dxSprite = MakeSpriteObject(device);
        }
    }
    RestoreBatchSprites(device);
}

} // namespace renderengine::render
