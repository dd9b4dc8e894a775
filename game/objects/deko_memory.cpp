/*
 * Memory stone behavior on top of DekoObject: ShowLayer switches the "layer" renderers and their
 * effects and rewards the player on each show, while SetCompletedClean clears effects before the
 * usual completion.
 */
#include "game/objects/deko_memory.h"

namespace game::ingame::objects {

DekoMemory::DekoMemory(Level* level, float x, float z, std::int32_t variantIndex, std::int32_t shape,
                       const ObjectData* objectData)
    : DekoObject(level, x, z, variantIndex, shape, objectData) {}

ObjectKind DekoMemory::GetKind() const {
    return kKindDekoMemory;
}

void DekoMemory::ShowLayer(bool flag) {
    if (completed || flag == layerShown) {
        return;
    }
    layerShown = flag;
    // Hiding also drops the effects of every other renderer, and showing rebuilds only the
    // layer's.
    DeleteEffects();
    for (auto& renderer : renderers) {
        if (renderer->type != "layer") {
            continue;
        }
        renderer->enabled = flag ? 1 : 0;
        if (flag) {
            AddRendererEffects(*renderer);
        }
    }
    if (flag) {
        // The reward comes on every show, so show, hide, show pays twice.
        RewardPlayer();
    }
}

void DekoMemory::SetCompletedClean(bool flag) {
    if (completed) {
        return;
    }
    DeleteEffects();
    SetCompleted(flag);
}

} // namespace game::ingame::objects
