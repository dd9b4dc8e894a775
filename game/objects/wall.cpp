/*
 * Registers each wall in the shared WallList when it is built and removes it when it is destroyed.
 * The list is a function-local static, so it exists before the first wall joins.
 */
#include "game/objects/wall.h"

#include "game/objects/wall_batch.h"

#include <algorithm>

namespace game::ingame::objects {

std::vector<Wall*>& WallList() {
    static std::vector<Wall*> list;
    return list;
}

Wall::Wall(Level* level, float x, float z, std::int32_t mask, const ObjectData* wallData)
    : BaseObject(level, x, z, 0, wallData, mask) {
    WallList().push_back(this);
    ForgetWallTexture();
}

Wall::~Wall() {
    auto& list = WallList();
    auto found = std::find(list.begin(), list.end(), this);
    if (found != list.end()) {
        list.erase(found);
    }
}

void Wall::Hook29() {}

} // namespace game::ingame::objects
