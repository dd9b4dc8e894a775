#pragma once
// DekoMemory: a memory stone (level object type 13). Touching a stone shows its layer (the
// symbol of its pair, by variant index) and rewards the player; touching the other stone of the
// pair completes both.

#include "game/objects/deko_object.h"

namespace game::ingame::objects {

class DekoMemory : public DekoObject {
public:
    DekoMemory(Level* level, float x, float z, std::int32_t variant, std::int32_t shapeType,
               const ObjectData* data);

    ObjectKind GetKind() const override;
    // Slot 29: shows or hides the "layer" renderers with their effects; showing rewards the
    // player. Nothing once completed or when the layer already is so.
    virtual void ShowLayer(bool flag);
    // Slot 30: unless completed, drops the effects and SetCompleted(flag).
    virtual void SetCompletedClean(bool flag);

    bool layerShown = false;
};

} // namespace game::ingame::objects
