#pragma once
// The two sprite batches that the level flushes after its objects: the depth batch (sprites
// drawn with their own depth-write switch) and the no-depth batch (no depth writes, always
// opaque white modulation). Each queues sprites by texture Guid, in Guid order, and draws them
// with one shared ID3DXSprite of its own.

#include <cstddef>

struct ID3DXSprite;

namespace renderengine::render {

class RenderDevice;
class Sprite;

void QueueDepthSprite(Sprite* sprite);
void QueueNoDepthSprite(Sprite* sprite);
// Takes the sprite out of both queues (a sprite being destroyed).
void RemoveFromSpriteBatches(const Sprite* sprite);
// Number of sprites waiting in each queue.
std::size_t QueuedDepthSprites();
std::size_t QueuedNoDepthSprites();

void FlushSpriteBatch(RenderDevice* device);
void FlushNoDepthSpriteBatch(RenderDevice* device);

// Around a device reset: release both batch sprite objects, then make them again.
void ReleaseBatchSprites();
void RestoreBatchSprites(RenderDevice& device);

} // namespace renderengine::render
