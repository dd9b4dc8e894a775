/*
 * Collects sprites in two module-level batches, each keyed by texture Guid, and draws them at
 * flush time through one ID3DXSprite per batch. The queue functions only store raw pointers. Each
 * flush makes sure its batch sprite exists, then walks the Guid groups in map order. For every
 * textured sprite it sets the transforms, draws the sprite inside its own Begin/End and then
 * empties the group. A queued pointer must stay valid until a flush or RemoveFromSpriteBatches
 * takes it out.
 */
#include "render/sprite_batch.h"

#include "core/guid.h"
#include "platform/d3d/d3dx9_2d.h"
#include "render/render_device.h"
#include "render/sprite.h"
#include "render/texture.h"

#include <algorithm>
#include <map>
#include <vector>

namespace renderengine::render {

namespace {

struct SpriteBatch {
    // A flush clears each vector but keeps its Guid key, so every Guid that has ever been queued
    // stays in the map.
    std::map<core::Guid, std::vector<Sprite*>, core::GuidLessFn> queue;
    ID3DXSprite* sprite = nullptr;
};

SpriteBatch g_depthBatch;
SpriteBatch g_noDepthBatch;

// Sums the group sizes; for example, groups of 3 and 2 sprites give 5.
std::size_t CountQueued(const SpriteBatch& batch) {
    std::size_t count = 0;
    for (const auto& entry : batch.queue) {
        count += entry.second.size();
    }
    return count;
}

// Makes the batch's sprite object when missing; false (and the queue emptied, so nothing is
// left pointing at sprites) when it cannot be made.
bool EnsureBatchSprite(SpriteBatch& batch, RenderDevice* device) {
    // With a null device no creation is tried. A sprite object that already exists still makes the
    // call succeed.
    if (batch.sprite == nullptr && device != nullptr) {
        ID3DXSprite* made = nullptr;
        if (SUCCEEDED(D3DXCreateSprite(device->GetD3DDevice(), &made))) {
            batch.sprite = made;
        }
    }
    if (batch.sprite == nullptr) {
        for (auto& entry : batch.queue) {
            entry.second.clear();
        }
        return false;
    }
    return true;
}

// Each sprite gets its own Begin with its own flags, so flags may differ from one sprite to the
// next; a failed Begin skips only this sprite. The centre is the texel point placed at the origin
// of the transform that PlaceQueued set.
void DrawQueued(ID3DXSprite* drawer, const Sprite& sprite, ColorArgb colour) {
    if (FAILED(drawer->Begin(sprite.spriteFlags))) {
        return;
    }
    const D3DXVECTOR3 centre(sprite.centre.x, sprite.centre.y, sprite.centre.z);
    const D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f);
    drawer->Draw(sprite.texture->D3D(), &sprite.sourceRect, &centre, &origin, colour);
    drawer->End();
}

// Must run before DrawQueued so that Begin and Draw use this sprite's matrices. Billboard sprites
// pass world and their saved view to SetWorldViewLH with an identity transform; other sprites put
// the world matrix into the sprite transform.
void PlaceQueued(ID3DXSprite* drawer, const Sprite& sprite) {
    const D3DXMATRIX world(*sprite.world.AsD3D());
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    if ((sprite.spriteFlags & D3DXSPRITE_BILLBOARD) != 0) {
        const D3DXMATRIX view(*sprite.viewCopy.AsD3D());
        drawer->SetWorldViewLH(&world, &view);
        drawer->SetTransform(&identity);
    } else {
        drawer->SetWorldViewLH(&identity, &identity);
        drawer->SetTransform(&world);
    }
}

// Sprites that fail this test are skipped but still cleared with their group.
bool HasTexture(const Sprite& sprite) {
    return sprite.texture != nullptr && sprite.texture->D3D() != nullptr;
}

} // namespace

void QueueDepthSprite(Sprite* sprite) {
    g_depthBatch.queue[sprite->textureGuid].push_back(sprite);
}

void QueueNoDepthSprite(Sprite* sprite) {
    g_noDepthBatch.queue[sprite->textureGuid].push_back(sprite);
}

// Erase-remove takes out every copy of the pointer from every group in both batches; the Guid keys
// stay.
void RemoveFromSpriteBatches(const Sprite* sprite) {
    for (SpriteBatch* batch : {&g_depthBatch, &g_noDepthBatch}) {
        for (auto& entry : batch->queue) {
            auto& list = entry.second;
            list.erase(std::remove(list.begin(), list.end(), sprite), list.end());
        }
    }
}

std::size_t QueuedDepthSprites() {
    return CountQueued(g_depthBatch);
}

std::size_t QueuedNoDepthSprites() {
    return CountQueued(g_noDepthBatch);
}

// Depth writes are switched per sprite from its depthWrite, and the last sprite's setting stays on
// the device afterwards.
void FlushSpriteBatch(RenderDevice* device) {
    if (!EnsureBatchSprite(g_depthBatch, device)) {
        return;
    }
    for (auto& entry : g_depthBatch.queue) {
        for (Sprite* sprite : entry.second) {
            if (!HasTexture(*sprite)) {
                continue;
            }
            PlaceQueued(g_depthBatch.sprite, *sprite);
            device->GetDeviceWrapper().SetRenderState(D3DRS_ZWRITEENABLE, sprite->depthWrite);
            DrawQueued(g_depthBatch.sprite, *sprite, sprite->colour);
        }
        entry.second.clear();
    }
}

void FlushNoDepthSpriteBatch(RenderDevice* device) {
    if (!EnsureBatchSprite(g_noDepthBatch, device)) {
        return;
    }
    // Depth writes are switched off once for the whole batch, and the opaque white colour leaves
    // the texture colours as they are.
    device->GetDeviceWrapper().SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    for (auto& entry : g_noDepthBatch.queue) {
        for (Sprite* sprite : entry.second) {
            if (!HasTexture(*sprite)) {
                continue;
            }
            PlaceQueued(g_noDepthBatch.sprite, *sprite);
            DrawQueued(g_noDepthBatch.sprite, *sprite, 0xFFFFFFFF);
        }
        entry.second.clear();
    }
}

void ReleaseBatchSprites() {
    SafeRelease(g_depthBatch.sprite);
    SafeRelease(g_noDepthBatch.sprite);
}

// Only null batch sprites are remade. If creation fails the sprite stays null, and the next flush
// tries again through EnsureBatchSprite.
void RestoreBatchSprites(RenderDevice& device) {
    for (SpriteBatch* batch : {&g_depthBatch, &g_noDepthBatch}) {
        if (batch->sprite == nullptr) {
            ID3DXSprite* made = nullptr;
            if (SUCCEEDED(D3DXCreateSprite(device.GetD3DDevice(), &made))) {
                batch->sprite = made;
            }
        }
    }
}

} // namespace renderengine::render
