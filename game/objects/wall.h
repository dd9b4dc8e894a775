#pragma once
// Wall: a static block of the level (object type 23) standing on the 32 x 32 square round its
// position, 64 units high, its corners at the terrain heights there. Walls are never drawn one by
// one: every frame the wall batch draws all visible walls from one shared vertex buffer with the
// level's wall texture (wall_batch.h). The variant of its level-file record is its face mask:
//
//   bit 0 (1)  no face on the -x side        bit 2 (4)  no face on the -z side
//   bit 3 (8)  -x face from texture rows 0-64 (else 64-128)
//   bit 1 (2)  -z face from texture rows 0-64 (else 64-128)
//   the top face always; its 32 x 32 tile: column mask mod 8, row 4 + mask div 8
//
// The +x and +z sides are never made (the game camera never sees them). WallList holds every
// wall (non-owning) in construction order; after loading it is sorted by depth.

#include "game/objects/base_object.h"

#include <vector>

namespace game::ingame::objects {

class Wall : public BaseObject {
public:
    // Shape type 0; the variant is the face mask. Joins WallList and makes the next
    // SetWallTexture load its texture again.
    Wall(Level* level, float x, float z, std::int32_t mask, const ObjectData* wallData);
    // Leaves WallList.
    ~Wall() override;

    // Slot 29: nothing.
    virtual void Hook29();

    std::int32_t Mask() const { return variant; }

    // Vertices this wall produced in the batch, and its first.
    std::int32_t vertexCount = 0;
    std::int32_t firstVertex = 0;
};

std::vector<Wall*>& WallList();

} // namespace game::ingame::objects
